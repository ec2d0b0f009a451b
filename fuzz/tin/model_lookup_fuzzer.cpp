// A load's own look-ups against the full searches over random files: both
// must give the very same model, element by element.
//
// Input: one byte of options (bits 5 and 6 pick the form: 0 a model file,
// 1 binary STL, 2 ASCII STL; bit 0 quiet), then the file's bytes (for binary
// STL the facets, behind a header and count made here).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tin/zn_model.h"

namespace {

std::string Dump(ZnModel& m) {
  std::string out;
  char line[160];
  for (int id = m.Points().Next(0); id; id = m.Points().Next(id)) {
    const ZnPoint* p = m.GetPoint(id);
    std::snprintf(line, sizeof line, "P%d %a %a %a:", id, p->x, p->y, p->z);
    out += line;
    for (int s = p->connect.Next(0); s; s = p->connect.Next(s))
      out += " " + std::to_string(p->connect.Get(s));
    out += "\n";
  }
  for (int id = m.Edges().Next(0); id; id = m.Edges().Next(id)) {
    const ZnEdge* e = m.GetModelEdge(id);
    std::snprintf(line, sizeof line, "E%d %d %d %a:", id, e->first, e->second, e->value);
    out += line;
    for (int s = e->shapes.Next(0); s; s = e->shapes.Next(s))
      out += " " + std::to_string(e->shapes.Get(s)->GetId());
    out += "\n";
  }
  for (int id = m.Shapes().Next(0); id; id = m.Shapes().Next(id)) {
    const ZnShape* s = m.GetModelShape(id);
    std::snprintf(line, sizeof line, "S%d %d %d %d:", id, s->kind, s->group, s->colour);
    out += line;
    for (int k = s->edges.Next(0); k; k = s->edges.Next(k)) out += " " + std::to_string(s->edges.Get(k));
    out += "\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 100000) return 0;
  const int form = (data[0] >> 5) & 3;
  const char* extension = form == 0 ? ".mdl" : ".stl";
  static const std::string base = "/tmp/zn_fuzz_lookup_" + std::to_string(getpid());
  const std::string path = base + extension;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (form == 1) {
    uint32_t count = uint32_t((size - 1) / 50);
    uint8_t header[84] = {};
    for (int i = 0; i < 4; ++i) header[80 + i] = uint8_t(count >> (8 * i));
    std::fwrite(header, 1, sizeof header, f);
    std::fwrite(data + 1, 1, std::size_t(count) * 50, f);
  } else {
    std::fwrite(data + 1, 1, size - 1, f);
  }
  std::fclose(f);
  ZnModel full, fast;
  full.SetLoadLookups(false);
  full.LoadModel(path.c_str(), 1, 0, data[0] & 1, 0);
  fast.LoadModel(path.c_str(), 1, 0, data[0] & 1, 0);
  if (Dump(full) != Dump(fast)) {
    std::fprintf(stderr, "the look-ups gave another model\n");
    std::abort();
  }
  return 0;
}
