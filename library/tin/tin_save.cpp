// Saving a surface to a path: the extension rules, the selection of what
// goes out, and the fault file or one of the native forms.
#include <cstdio>
#include <cstring>
#include <vector>

#include "fileutil/buffered_file.h"
#include "platform/file_system.h"
#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/tin_file_format.h"
#include "tin/zn_tin.h"

using namespace tinfile;

namespace {

// The extension after the last dot of the file name, lower-cased; "" when
// there is none.
std::string Extension(const char* path) {
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  // A dot before the last slash or backslash belongs to a directory, so "dir.v2/file" has no
  // extension. Only A to Z are lowered, by adding 32, so "a.TIN" gives "tin".
  if (!dot || (slash && slash > dot) || (backslash && backslash > dot)) return "";
  std::string ext;
  for (const char* c = dot + 1; *c; ++c) ext += char(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c);
  return ext;
}

void Tell(const char* format, const char* path) {
  char text[1024];
  std::snprintf(text, sizeof text, Translate(format), path);
  ZnMessageOutput(text);
}

}  // namespace

// Returns 1 on success and 0 on any failure, with the reason left through NoteFileError. Format 0,
// or a path ending in .flt, writes the fault file. Format 1 writes native text, and formats 2 and
// 3 write native binary, passed to WriteTIN as 2 and 1.
int ZnTIN::SaveTIN(const char* path, int keepCategory1, int keepCategory0, int keepCategoryPoints,
                   int everything, int format) {
  fileErrorText_.clear();
  if (!path) path = "";
  std::string ext = Extension(path);
  bool fault = format == 0 || ext == "flt";
  // Example: format 2 with "a.txt" is refused here, before any file is opened. Any format with
  // "a.flt" falls through to the fault file.
  if (ext != (fault ? "flt" : "tin")) {
    const char* message = fault ? "Invalid extension for FLT format: %s" : "Invalid extension for TIN format: %s";
    Tell(message, path);
    NoteFileError(fault ? "'%s' needs the extension .flt" : "'%s' needs the extension .tin", path);
    return 0;
  }
  // Codes other than the three native forms write the fault file.
  if (format < 1 || format > 3) fault = true;
  // Only formats 2 and 3 open in binary mode. Text output uses "w", as the standard library
  // defines it.
  bool binary = !fault && format != 1;
  std::FILE* file = platform::OpenFile(path, binary ? "wb" : "w");
  if (!file) {
    Tell("Unable to save TIN file \"%s\".", path);
    NoteFileError("unable to create '%s'", path);
    return 0;
  }

  bool written;
  if (fault) {
    written = WriteFaultFile(file, keepCategory1, keepCategory0, keepCategoryPoints, everything) == 1;
  } else {
    std::vector<uint8_t> exported;
    SelectSavedEdges(exported, keepCategory1, keepCategory0, keepCategoryPoints, everything);
    // Marks are cleared on every point and edge first. Then only the exported edges and their ends
    // are marked, so a stale mark from an earlier save cannot leak in.
    for (int id = points_.Next(0); id; id = points_.Next(id)) points_.Get(id)->outputMark = 0;
    for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
      ZnUniEdge* edge = GetUniEdge(id);
      edge->mark = 0;
      // exported is indexed by edge id, so SelectSavedEdges has to size it beyond the largest live
      // id.
      if (!exported[std::size_t(id)]) continue;
      edge->mark = 1;
      GetPoint(edge->first)->outputMark = 1;
      GetPoint(edge->second)->outputMark = 1;
    }
    for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
      ZnTri* t = GetTriangle(id);
      t->outputMark = 0;
      // Triangles whose corners cannot be found stay unmarked, even when everything is set.
      if (!GetTriangleVertices(id, nullptr, nullptr, nullptr)) continue;
      if (everything) {
        t->outputMark = 1;
        continue;
      }
      bool categoryVertex = false, noElevation = false;
      for (const ZnPoint* v : t->vertices) {
        categoryVertex = categoryVertex || v->category != 0;
        noElevation = noElevation || v->z == kNoElevation;
      }
      // Kind 3 is a category-1 triangle, kind 2 has a vertex of nonzero category, and kind 1 is
      // any other. Example: a category-0 triangle with one category-2 vertex is left out when
      // keepCategoryPoints is 0. Any vertex without elevation drops the triangle.
      int kind = t->category == 1 ? 3 : categoryVertex ? 2 : 1;
      bool out = !noElevation && !(kind == 3 && keepCategory1 == 0) && !(kind == 2 && keepCategoryPoints == 0) &&
                 !(kind == 1 && keepCategory0 == 0);
      t->outputMark = out ? 1 : 0;
    }
    {
      // The block ends the BufferedFile before fclose. Binary output goes through the stream, and
      // text goes straight to the FILE.
      BufferedFile stream(file);
      WriteTIN(binary ? nullptr : file, binary ? &stream : nullptr, format == 1 ? 0 : format == 2 ? 2 : 1, 1, 0);
      stream.Flush();
    }
    written = !std::ferror(file);
  }
  // Buffered data is written at fclose, so its failure also counts as a failed save.
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    Tell("Unable to save TIN file \"%s\".", path);
    NoteFileError("writing '%s' failed", path);
    return 0;
  }
  return 1;
}
