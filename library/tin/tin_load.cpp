// Loading a surface file: recognising its form, reading it (restarting a
// binary read that passed the load limit), and the work that follows a
// load: triangles from edges, loose edges, the overview and the outline.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/tin_block_reader.h"
#include "tin/tin_file_format.h"
#include "tin/zn_tin.h"

using namespace tinfile;

namespace {

// The library's own importers: a ".grd" file is a grid (imported as a
// triangulated surface, no centre points, linear interpolation), anything
// else is offered to the triangle-mesh importer.
int LibraryImporter(ZnTIN& tin, const char* path, bool grid) {
  return grid ? tin.ImportGrid(path, 1, 0, 0, 1) : tin.ImportMesh(path);
}

ZnTIN::ForeignImporter& Importer() {
  static ZnTIN::ForeignImporter importer = &LibraryImporter;
  return importer;
}

bool HasExtension(const char* path, const char* extension) {
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  if (!dot || (slash && slash > dot) || (backslash && backslash > dot)) return false;
  const char* a = dot + 1;
  const char* b = extension;
  for (; *a && *b; ++a, ++b)
    if ((*a | 0x20) != (*b | 0x20)) return false;
  return !*a && !*b;
}

std::string Formatted(const char* format, long value) {
  char text[256];
  std::snprintf(text, sizeof text, Translate(format), value);
  return text;
}

std::string Formatted(const char* format, long first, long second) {
  char text[256];
  std::snprintf(text, sizeof text, Translate(format), first, second);
  return text;
}

}  // namespace

ZnTIN::ForeignImporter ZnTIN::SetForeignImporter(ForeignImporter importer) {
  ForeignImporter previous = Importer();
  Importer() = importer;
  return previous;
}

void ZnTIN::FileProgress(const char* text, const char* consoleFormat) {
  char formatted[512];
  std::snprintf(formatted, sizeof formatted, consoleFormat, text);
  if (progressSink_) progressSink_(formatted);
  if (!quiet_) ZnConsolePrint("%s", formatted);
}

void ZnTIN::NoteFileError(const char* format, ...) {
  if (!fileErrorText_.empty()) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  fileErrorText_ = text;
}

bool ZnTIN::LoadTIN(const char* path, int triangulate) {
  fileErrorText_.clear();
  loadError = 0;
  if (!path) path = "";
  if (CountTriangles() && !quiet_)
    ZnConsolePrint("%s", Translate("\nWarning: LoadTIN called on a non-empty triangulation!"));

  // Only a regular file opens: a FIFO or a device would hang the reader.
  std::FILE* file = platform::OpenFile(path, "rb");
  if (!file) {
    ZnConsolePrint("\n%s '%s'.", Translate("Error: unable to open file"), path);
    NoteFileError("unable to open file '%s'", path);
    return false;
  }
  // The binary header record needs 257 bytes; a text file may be shorter,
  // and is still a whole surface.
  char head[258] = {};
  std::size_t got = std::fread(head, 1, 257, file);
  long size = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  std::fclose(file);
  if (got == 0) {
    NoteFileError("'%s' is empty", path);
    return false;
  }

  bool text = head[0] == '#';
  HistoryStep* absorbing = OpenStep(true);
  if (!text) {
    head[257] = 0;
    bool native = got > 2 && std::strstr(head + 2, kNativeMark);
    if (!native) {
      ForeignImporter importer = Importer();
      int imported = importer ? importer(*this, path, HasExtension(path, "grd")) : 0;
      CloseStep(absorbing);
      if (imported == 1) return true;
      ZnConsolePrint(Translate("TIN file '%s' is not in Morwick TIN format or has become corrupted. If you "
                               "believe you have received this message in error, please send this file to "
                               "Morwick Support.\n"),
                     path);
      NoteFileError("'%s' is not a surface file in a known form", path);
      return false;
    }
  }
  CloseStep(absorbing);

  fileName_ = path;
  const long pointsBefore = CountPoints(), edgesBefore = CountEdges(), trianglesBefore = CountTriangles();
  bool triangulateAfter = false;
  FileProgress(Translate("Loading edges"), "\n%s...\n");

  if (text) {
    file = platform::OpenFile(path, "r");
    if (!file) {
      NoteFileError("unable to open file '%s'", path);
      return false;
    }
    char first[256] = {};
    if (!std::fgets(first, 255, file)) first[0] = 0;
    if (std::strstr(first, "#Morwick")) {
      ReadTextTIN(file, size);
    } else {
      tolerance_ = 1e-4;
      triangulateAfter = triangulate != 0;
      ReadSegmentList(file, size);
    }
    std::fclose(file);
  } else {
    file = platform::OpenFile(path, "rb");
    if (!file) {
      NoteFileError("unable to open file '%s'", path);
      return false;
    }
    triangulateAfter = triangulate != 0;
    for (;;) {
      long consumed;
      {
        TinBlockReader stream(file, size);
        consumed = ReadBinaryTIN(stream, size);
      }
      if (consumed != -1) break;
      // Over the load limit: start again with the smaller radius, keeping
      // the budget and the recorder that Clear would reset.
      ZnPoint3 reference = loadReference;
      double radius = loadRadius;
      int32_t limit = loadLimit;
      auto recorder = std::move(history_);
      Clear();
      history_ = std::move(recorder);
      loadReference = reference;
      loadRadius = radius;
      loadLimit = limit;
      loadError = 1;
      std::rewind(file);
    }
    std::fclose(file);
  }

  const char* report = pointsBefore ? "Added %ld points and %ld edges\n" : "Loaded %ld points and %ld edges\n";
  FileProgress(Formatted(report, CountPoints() - pointsBefore, CountEdges() - edgesBefore).c_str(), "%s");

  if (triangulateAfter && !IsLowMemory()) FinishLoad(trianglesBefore);

  if (IsLowMemory()) {
    ZnConsolePrint("%s", Translate("\nError: memory too low"));
    NoteFileError("memory too low");
    return false;
  }
  if (true3D_) {
    ZnConsolePrint("%s", Translate("Loaded TIN contains vertical or overhang faces (true 3D), some functions are "
                                   "not available to work with it.\n"));
  } else if (!keepStructure) {
    // Tracing the outline for the checks clears the edges' mark bytes; the
    // marks read from the file (few are set) are put back.
    std::vector<std::pair<int32_t, uint8_t>> marks;
    for (int id = edges_.Next(0); id; id = edges_.Next(id))
      if (uint8_t mark = GetUniEdge(id)->mark) marks.emplace_back(id, mark);
    bool passes = PassesStructureChecks();
    for (const auto& [id, mark] : marks)
      if (ZnUniEdge* edge = GetUniEdge(id)) edge->mark = mark;
    if (!passes) {
      ZnConsolePrint("%s", Translate("Warning: Loaded TIN fails internal checks. Rebuilding TIN to avoid "
                                     "corruption.\n"));
      Rebuild();
    }
  }
  return true;
}

void ZnTIN::FinishLoad(int trianglesBefore) {
  if (progressSink_) progressSink_((std::string(Translate("Creating Triangles")) + "...\n").c_str());
  CreateTriangles(0);
  const char* made = trianglesBefore ? "Added %ld triangles\n" : "Created %ld triangles\n";
  FileProgress(Formatted(made, CountTriangles() - trianglesBefore).c_str(), "%s");
  int loose = 0;
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) loose += !GetUniEdge(id)->HasTriangle();
  if (loose) {
    RemoveDisconnectedEdges();
    ZnConsolePrint(Translate("Removed %d disconnected edge(s).\n"), loose);
    CreateTriangles(0);
  }
  if (!true3D_) {
    CheckRepairTinyHeightTriangles(5.0);
    BuildOverview(100, 0, 0, 0);
    ComputeOutline();
  }
}

