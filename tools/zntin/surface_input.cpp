/*
 * Reads input files into surfaces, point lists and solid models, and turns every failure into a
 * Failure that names the path. LoadSurface chooses by format: point lists are read and
 * triangulated, surface and segment files are loaded, and DXF, mesh and grid files are imported.
 * Solid formats are refused with a pointer to 'convert'. A HeldConsole holds the library's
 * warnings and shows them only when a load succeeds. LoadSolid checks model files for cut records
 * before the reader runs and watches the reader's console for the same trouble.
 */
#include "surface_input.h"

#include "failure.h"
#include "output_file.h"
#include "point_list.h"
#include "progress.h"
#include "tin/console.h"

namespace zntin {

namespace {

// A model file cut short is unreadable input: the model reader would keep
// the part before the cut without a word to the caller.
void RequireWholeRecords(const std::string& path) {
  std::string bytes = ReadFileText(path);
  long long cut = FirstCutRecord(bytes);
  if (cut >= 0)
    Fail(kUsageError, "zntin: " + path + ": cut short: the record at byte " + std::to_string(cut) +
                          " runs past the end of the file (" + std::to_string(bytes.size()) + " bytes)");
}

}  // namespace

// Each record is one byte, then a length byte, then that many bytes. Returns the offset of the
// first record whose header or body runs past the end, or -1 when the records fill the bytes
// exactly, including when there are none. For 5 bytes whose second byte is 2, the first record
// takes 4 bytes, and the 1 byte left is too short for a header, so the result is 4.
long long FirstCutRecord(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 2) return static_cast<long long>(at);
    std::size_t length = static_cast<unsigned char>(bytes[at + 1]);
    if (bytes.size() - at - 2 < length) return static_cast<long long>(at);
    at += 2 + length;
  }
  return -1;
}

std::unique_ptr<ZnTIN> NewSurface(double tolerance) {
  auto surface = std::make_unique<ZnTIN>();
  surface->SetTolerance(tolerance);
  // Every surface made here reports to the progress bar.
  surface->SetProgressSink(&Progress::Sink);
  return surface;
}

std::vector<ZnPoint3> ReadInputPoints(const std::string& path, InputFormat format, const ReadOptions& options) {
  if (format == InputFormat::kPointList) {
    Progress::Begin("Reading " + path);
    std::vector<ZnPoint3> points = ReadPointList(path, [&](uint64_t done, uint64_t total) {
      // The last total shown outlives the call, so a new phase begins only when the reported total
      // differs from it, even across separate reads.
      static uint64_t shownTotal = 0;
      if (total != shownTotal) Progress::Begin("Reading", shownTotal = total);
      Progress::Update(done);
    });
    Progress::End();
    return points;
  }
  // Other formats go through a full surface load, and its points are taken in id order.
  std::unique_ptr<ZnTIN> surface = LoadSurface(path, format, options);
  std::vector<ZnPoint3> points;
  for (int id = surface->Points().Next(0); id; id = surface->Points().Next(id))
    points.push_back(surface->GetPoint(id)->Location());
  return points;
}

TriangulationOutcome TriangulatePoints(ZnTIN& surface, const std::vector<ZnPoint3>& points,
                                       const std::vector<Segment>& breaklines, bool keepFrame) {
  if (points.empty() && breaklines.empty()) Fail(kFailed, "zntin: no points: nothing to triangulate");
  Progress::Begin("Adding points", points.size());
  std::size_t done = 0;
  for (const ZnPoint3& p : points) {
    surface.AddPoint(p.x, p.y, p.z);
    // The bar moves every 65536 points, which keeps drawing cheap.
    if (++done % 65536 == 0) Progress::Update(done);
  }
  for (const Segment& segment : breaklines) {
    int32_t a = surface.AddPoint(segment.first.x, segment.first.y, segment.first.z);
    int32_t b = surface.AddPoint(segment.second.x, segment.second.y, segment.second.z);
    // A segment adds no edge when either end fails to resolve to a point id or both ends resolve
    // to the same point.
    if (a <= 0 || b <= 0 || a == b) continue;
    int32_t edge = surface.AddEdge(a, b);
    // Only an edge that the surface accepted, with a positive id, is marked hard.
    if (edge > 0) surface.SetEdgeHard(edge);
  }
  Progress::End();
  // Memory is checked before triangulation starts.
  if (surface.IsLowMemory()) Fail(kFailed, "zntin: out of memory while adding points");
  Progress::Begin("Triangulating", uint64_t(surface.CountPoints()));
  int ok = surface.triangulate(1, keepFrame ? 1 : 0, 0, 0, 0);
  Progress::End();
  // Zero triangles, for example from points that all lie on one line, is reported as spanning no
  // area.
  if (!ok || surface.CountTriangles() == 0)
    Fail(kFailed, "zntin: nothing to triangulate: the " + std::to_string(surface.CountPoints()) +
                      " point(s) span no area");
  TriangulationOutcome outcome;
  outcome.failedBreaklines = surface.failedBreaklines;
  outcome.crossingBreaklines = surface.crossingBreaklines;
  return outcome;
}

std::unique_ptr<ZnTIN> LoadSurface(const std::string& path, InputFormat format, const ReadOptions& options) {
  switch (format) {
    case InputFormat::kPointList: {
      std::vector<ZnPoint3> points = ReadInputPoints(path, format, options);
      std::unique_ptr<ZnTIN> surface = NewSurface(options.tolerance);
      TriangulatePoints(*surface, points, {}, false);
      return surface;
    }
    // Solid model formats are refused here, before the surface loaders are tried.
    case InputFormat::kModel:
    case InputFormat::kStlAscii:
    case InputFormat::kStlBinary:
      Fail(kUsageError, "zntin: " + path + ": is a solid model (" + FormatName(format) +
                            "), not a surface; 'convert' turns solids into .stl, .mdl or .obj");
    default:
      break;
  }
  switch (format) {
    case InputFormat::kSurfaceText:
    case InputFormat::kSurfaceBinary:
    case InputFormat::kSegmentList: {
      std::unique_ptr<ZnTIN> surface = NewSurface(options.tolerance);
      // If Fail throws, the held console's destructor drops the held warnings, so only the failure
      // line reaches the user.
      HeldConsole held;
      Progress::Begin("Loading " + path);
      bool loaded = surface->LoadTIN(path.c_str(), 1);
      Progress::End();
      // A file read only in part is unreadable input, whatever was kept.
      if (!loaded || surface->loadError) {
        const std::string& why = surface->FileErrorText();
        Fail(kUsageError, "zntin: " + path + ": " + (why.empty() ? std::string("cannot be read as a surface") : why));
      }
      held.Release();
      return surface;
    }
    case InputFormat::kDxf:
    case InputFormat::kMesh:
    case InputFormat::kGridBinary:
    case InputFormat::kGridText: {
      std::unique_ptr<ZnTIN> surface = NewSurface(options.tolerance);
      HeldConsole held;
      Progress::Begin("Importing " + path);
      int imported = 0;
      if (format == InputFormat::kDxf) {
        imported = surface->ImportDxfFaces(path.c_str(), 1);
      } else if (format == InputFormat::kMesh) {
        imported = surface->ImportMesh(path.c_str());
      } else {
        // Centre points of warped cells take the chosen interpolation.
        imported = surface->ImportGrid(path.c_str(), 1, 0, 1, options.gridMethod);
      }
      Progress::End();
      const std::string& why = surface->LastImportError();
      // An import fails on a zero result, on a load error, or on any error text, even when
      // something was imported.
      if (!imported || surface->loadError || !why.empty()) {
        // The importer's texts start with the path already.
        std::string text = why.empty() ? path + ": cannot be read as " + FormatName(format) : why;
        Fail(kUsageError, "zntin: " + text);
      }
      held.Release();
      return surface;
    }
    default:
      break;
  }
  // Formats named in neither switch end here.
  Fail(kUsageError, "zntin: " + path + ": not a surface zntin reads (" + FormatName(format) + ")");
}

std::unique_ptr<ZnModel> LoadSolid(const std::string& path, InputFormat format) {
  if (!IsSolidFormat(format))
    Fail(kUsageError, "zntin: " + path + ": is a " + FormatName(format) + ", not a solid model");
  std::string extension = LowerExtension(path);
  // STL content is accepted only from a file whose extension is "stl".
  if ((format == InputFormat::kStlAscii || format == InputFormat::kStlBinary) && extension != "stl")
    Fail(kUsageError, "zntin: " + path + ": STL content is read from files named *.stl only");
  // Only kModel files are checked for whole records, and the check runs before the reader.
  if (format == InputFormat::kModel) RequireWholeRecords(path);
  auto model = std::make_unique<ZnModel>();
  bool cut = false;
  {
    // The reader tells of cut records only on its console.
    static bool* seen = nullptr;
    seen = &cut;
    auto previous = SetConsolePrintHook([](const char* text) {
      if (text && std::string(text).find("Unable to read") != std::string::npos && seen) *seen = true;
    });
    bool opened = model->LoadModel(path.c_str(), 1.0, 256, false, 1);
    // The previous hook is restored before any Fail, so a failed load does not leave this hook in
    // place.
    SetConsolePrintHook(previous);
    seen = nullptr;
    if (!opened) Fail(kUsageError, "zntin: " + path + ": cannot be read as a " + FormatName(format));
  }
  if (cut) Fail(kUsageError, "zntin: " + path + ": a record is cut short or unreadable");
  // A model that loads but holds no shapes is refused as well.
  if (model->CountShapes() == 0)
    Fail(kUsageError, "zntin: " + path + ": holds no faces (not a " + std::string(FormatName(format)) + "?)");
  return model;
}

}  // namespace zntin
