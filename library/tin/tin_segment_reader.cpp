// Reading a segment list (the fault file): pairs of lines, each a type
// character and x, y, z; every pair becomes an edge between two points.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/tin_line_fields.h"
#include "tin/tin_line_pieces.h"
#include "tin/tin_progress_meter.h"
#include "tin/zn_tin.h"

namespace {

bool ReadLocation(const char* line, ZnPoint3* out) {
  LineFields f(line);
  return f.Skip() && f.Real(out->x) && f.Real(out->y) && f.Real(out->z) && std::isfinite(out->x) &&
         std::isfinite(out->y) && std::isfinite(out->z);
}

}  // namespace

bool ZnTIN::ReadSegmentList(std::FILE* file, long size) {
  ZnConsoleProgressMeter meter;
  if (!quiet_) meter.Start("Loading TIN...", 0, 100);
  TinLinePieces pieces(file);
  const char* line;
  std::size_t length;
  long lineNumber = 1;  // the first line is read already
  while (pieces.Next(line, length)) {
    // A piece holds until the next is taken: the start is read first.
    ZnPoint3 a, b;
    bool startRead = ReadLocation(line, &a);
    if (!pieces.Next(line, length)) break;
    lineNumber += 2;
    if (!startRead || !ReadLocation(line, &b)) {
      loadError = 1;
      NoteFileError("line %ld: unreadable segment left out", lineNumber - 1);
      continue;
    }
    int32_t pa = AddPoint(a.x, a.y, a.z, 1.0);
    int32_t pb = AddPoint(b.x, b.y, b.z, 1.0);
    if (pa && pb) AddEdge(pa, pb);
    if (IsLowMemory()) {
      loadError = 1;
      NoteFileError("line %ld: memory too low", lineNumber - 1);
      break;
    }
    if ((lineNumber - 1) % 5000 == 0) {
      ReportTextLoadProgress(*this, pieces.Position(), long(size), meter);
    }
  }
  meter.End();
  return !IsLowMemory();
}
