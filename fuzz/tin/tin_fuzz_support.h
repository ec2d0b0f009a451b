// What the surface-file fuzz targets share: the input written to a file of
// this process, loaded, and the surface written again in every form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "fileutil/buffered_file.h"
#include "tin/zn_tin.h"

inline std::string FuzzPath(const char* name) {
  return "/tmp/zn_fuzz_" + std::to_string(getpid()) + "_" + name;
}

inline void LoadAndWriteBack(const std::string& bytes, int triangulate) {
  static const std::string path = FuzzPath("in.tin"), out = FuzzPath("out.tin");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  ZnTIN tin;
  tin.SetQuiet(true);
  tin.LoadTIN(path.c_str(), triangulate);
  for (int form = 0; form < 3; ++form) {
    std::FILE* o = std::fopen(out.c_str(), "wb");
    if (!o) return;
    {
      BufferedFile stream(o);
      tin.WriteTIN(o, &stream, form, 0, 0);
    }
    std::fclose(o);
  }
}

// The binary forms' records with each tag outside `tags` replaced by one (so
// that the fuzzer spends its time on the records of one form), behind a
// valid header.
inline std::string BinaryWithTags(const uint8_t* data, size_t size, const uint8_t* tags, size_t count) {
  std::string bytes(257, '\0');
  bytes[1] = char(0xff);
  const char header[] = "#Morwick DTM $Revision: 21435 $\n";
  bytes.replace(2, sizeof header - 1, header);
  std::string body(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at + 1 < body.size();) {
    uint8_t tag = uint8_t(body[at]);
    bool known = false;
    for (size_t i = 0; i < count; ++i) known = known || tags[i] == tag;
    if (!known) tag = tags[tag % count];
    body[at] = char(tag);
    // Tags 7 and 8 have no payload whatever their length says.
    at += tag == 7 || tag == 8 ? 2 : 2 + uint8_t(body[at + 1]);
  }
  return bytes + body;
}
