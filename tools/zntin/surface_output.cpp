/*
 * Writes surfaces and solids in the format their output extension picks. CheckSurfaceOutput can
 * refuse an unfit extension or --format before any work. WriteSurface turns .obj and .stl into a
 * triangle mesh for WriteMesh, and saves .tin and .flt through the surface's own SaveTIN. Every
 * path writes to the output's temporary file and calls Commit only after writing succeeded.
 */
#include "surface_output.h"

#include "failure.h"
#include "mesh_output.h"
#include "progress.h"

namespace zntin {

namespace {

void WriteMesh(OutputFile& output, const TriangleMesh& mesh, const std::string& extension) {
  Progress::Begin("Writing " + output.path());
  // Only "obj" picks WriteObj; any other extension goes to WriteStl, so callers pass nothing but
  // "obj" or "stl".
  bool ok = extension == "obj" ? WriteObj(output.Stream(), mesh) : WriteStl(output.Stream(), mesh);
  Progress::End();
  // This failure comes before Commit, so a failed write never replaces the target.
  if (!ok) Fail(kFailed, "zntin: " + output.path() + ": writing failed (disk full?); nothing written");
  output.Commit();
}

}  // namespace

void CheckSurfaceOutput(const OutputFile& output, const CommandLine& line) {
  std::string extension = output.Extension();
  if (extension != "tin" && extension != "flt" && extension != "obj" && extension != "stl")
    Fail(kUsageError, "zntin: " + output.path() + ": a surface is written as .tin, .flt, .obj or .stl, not '." +
                          extension + "'");
  // --format is refused for .flt, .obj and .stl, even when its value is valid.
  if (line.Has("format")) {
    if (extension != "tin") Fail(kUsageError, "zntin: --format applies to .tin outputs only");
    std::string format = *line.Value("format");
    if (format != "text" && format != "binary" && format != "compact")
      Fail(kUsageError, "zntin: --format wants text, binary or compact, not '" + format + "'");
  }
}

void WriteSurface(OutputFile& output, ZnTIN& surface, const CommandLine& line) {
  CheckSurfaceOutput(output, line);
  std::string extension = output.Extension();
  if (extension == "obj" || extension == "stl") {
    WriteMesh(output, MeshFromSurface(surface), extension);
    return;
  }
  // .tin in the form asked for (full binary unless said), .flt the fault
  // file; every point, edge and triangle goes out.
  int code = 0;
  if (extension == "tin") {
    std::string form = line.Value("format").value_or("binary");
    // No --format gives "binary", which maps to 3, and "compact" gives 2; .flt skips this block
    // and keeps code 0.
    code = form == "text" ? 1 : form == "compact" ? 2 : 3;
  }
  Progress::Begin("Writing " + output.path());
  int saved = surface.SaveTIN(output.TemporaryPath().c_str(), 1, 1, 1, 1, code);
  Progress::End();
  if (!saved) {
    // When the surface reports no error text, a generic message stands in.
    const std::string& why = surface.FileErrorText();
    Fail(kFailed, "zntin: " + output.path() + ": " + (why.empty() ? std::string("writing failed") : why) +
                      "; nothing written");
  }
  output.Commit();
}

void WriteSolid(OutputFile& output, ZnModel& model) {
  std::string extension = output.Extension();
  if (extension == "obj" || extension == "stl") {
    int skipped = 0;
    TriangleMesh mesh = MeshFromModel(model, &skipped);
    // Shapes that are not triangle faces only bring a warning; the rest of the mesh is still
    // written.
    if (skipped)
      std::fprintf(stderr, "zntin: warning: %d shape(s) that are not triangle faces left out of %s\n", skipped,
                   output.path().c_str());
    WriteMesh(output, mesh, extension);
    return;
  }
  // Unlike surfaces, solids get no early extension check, so an unfit extension is refused only
  // here at write time.
  if (extension == "mdl") {
    if (!model.SaveModel(output.TemporaryPath().c_str(), false))
      Fail(kFailed, "zntin: " + output.path() + ": writing failed; nothing written");
    output.Commit();
    return;
  }
  Fail(kUsageError, "zntin: " + output.path() + ": a solid is written as .stl, .mdl or .obj, not '." + extension +
                        "'");
}

}  // namespace zntin
