// Reading the native text form: PNT, EDG and TRI lines, numbered by their
// order in the file (the numbers on the lines are ignored).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/tin_file_format.h"
#include "tin/tin_line_fields.h"
#include "tin/tin_line_pieces.h"
#include "tin/tin_progress_meter.h"
#include "tin/zn_tin.h"

using namespace tinfile;


// Edges are given signed, but only the magnitude picks the edge. Example: (1,2),(2,3),(3,1) list
// each end twice and close. (1,2),(2,3),(3,4) list 1 and 4 once and fail.
bool ZnTIN::EdgesCloseTriangle(int32_t a, int32_t b, int32_t c) const {
  const ZnUniEdge* e[3] = {GetUniEdge(std::abs(a)), GetUniEdge(std::abs(b)), GetUniEdge(std::abs(c))};
  if (!e[0] || !e[1] || !e[2] || e[0] == e[1] || e[1] == e[2] || e[0] == e[2]) return false;
  // Three distinct edges close when each end is shared by exactly two.
  int32_t ends[6] = {e[0]->first, e[0]->second, e[1]->first, e[1]->second, e[2]->first, e[2]->second};
  for (int32_t end : ends) {
    int uses = 0;
    for (int32_t other : ends) uses += other == end;
    if (uses != 2) return false;
  }
  return true;
}

// Every PNT and EDG line adds one entry to pointIds or edgeIds in file order, with 0 for a line
// left out. Later lines then refer by position, and a line naming a left-out entry is left out in
// turn. Bad lines set loadError and are noted, but reading goes on. Only low memory stops it, and
// then the result is false.
bool ZnTIN::ReadTextTIN(std::FILE* file, long size) {
  ZnConsoleProgressMeter meter;
  if (!quiet_) meter.Start("Loading TIN...", 0, 100);
  std::vector<int32_t> pointIds, edgeIds;
  TinLinePieces pieces(file);
  const char* line;
  std::size_t length;
  long lineNumber = 1;  // the header line is read already
  bool lineStart = true;
  while (pieces.Next(line, length)) {
    // A line longer than a piece arrives in pieces; count it once.
    if (lineStart) ++lineNumber;
    // Only a piece ending in a newline lets the next piece start a new line, so the later pieces
    // of a long line leave lineNumber alone.
    lineStart = length && line[length - 1] == '\n';
    const TinTextTags tags = FindTinTextTags(line, length);
    if (const char* at = tags.point) {
      // Fields start four characters after the tag; the leading number is read but not used.
      LineFields f(at + 4);
      int64_t number;
      double x, y, z;
      int32_t id = 0;
      if (!(f.Integer(number) && f.Comma() && f.Real(x) && f.Comma() && f.Real(y) && f.Comma() && f.Real(z))) {
        loadError = 1;
        NoteFileError("line %ld: unreadable point", lineNumber);
      } else if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        char text[128];
        // A non-finite coordinate is reported through FileProgress as well as the error note. It
        // still takes a slot, holding 0.
        std::snprintf(text, sizeof text, Translate("Internal Error: Bad point elevation at (%f,%f)\n"), x, y);
        FileProgress(text, "%s");
        loadError = 1;
        NoteFileError("line %ld: point with a coordinate that is not a finite number left out", lineNumber);
      } else {
        id = AddPoint(x, y, z, 1.0);
        // A 0 from AddPoint while memory is fine notes nothing and leaves a 0 slot.
        if (!id && IsLowMemory()) {
          loadError = 1;
          NoteFileError("line %ld: memory too low", lineNumber);
          break;
        }
      }
      pointIds.push_back(id);
    }
    if (const char* at = tags.edge) {
      LineFields f(at + 4);
      int64_t number, a, b;
      double value;
      int32_t id = 0;
      if (f.Integer(number) && f.Comma() && f.Integer(a) && f.Comma() && f.Integer(b) && f.Comma() &&
          f.Real(value)) {
        int32_t pa = Lookup(pointIds, a), pb = Lookup(pointIds, b);
        if (pa && pb && pa != pb) id = AddEdge(pa, pb, value);
        // A negative result from AddEdge counts as a failure, the same as 0.
        if (id <= 0) id = 0;
      }
      if (!id) {
        if (IsLowMemory()) {
          loadError = 1;
          NoteFileError("line %ld: memory too low", lineNumber);
          break;
        }
        loadError = 1;
        NoteFileError("line %ld: edge without two distinct points left out", lineNumber);
      }
      edgeIds.push_back(id);
    }
    if (const char* at = tags.triangle) {
      LineFields f(at + 4);
      int64_t e1, e2, e3, colour;
      int32_t id = 0;
      if (f.Integer(e1) && f.Comma() && f.Integer(e2) && f.Comma() && f.Integer(e3) && f.Comma() &&
          f.Integer(colour)) {
        // Triangle fields are signed edge positions resolved by LookupSigned. EdgesCloseTriangle
        // then compares only their magnitudes.
        int32_t r1 = LookupSigned(edgeIds, e1), r2 = LookupSigned(edgeIds, e2), r3 = LookupSigned(edgeIds, e3);
        if (r1 && r2 && r3 && EdgesCloseTriangle(r1, r2, r3)) id = AddTriangle(r1, r2, r3, 0, 0);
        // Only the low 16 bits of the colour are kept: 65537 gives 1, and -1 stays -1.
        if (ZnTri* t = GetTriangle(id)) t->colour = int16_t(uint16_t(uint64_t(colour)));
      }
      if (!id) {
        if (IsLowMemory()) {
          loadError = 1;
          NoteFileError("line %ld: memory too low", lineNumber);
          break;
        }
        loadError = 1;
        NoteFileError("line %ld: triangle whose edges are missing or do not close left out", lineNumber);
      }
    }
    // Reports only when a piece completes a line whose count is a multiple of 5000, so a long line
    // split into pieces reports once.
    if (lineNumber % 5000 == 0 && lineStart) {
      ReportTextLoadProgress(*this, pieces.Position(), long(size), meter);
    }
  }
  meter.End();
  return !IsLowMemory();
}
