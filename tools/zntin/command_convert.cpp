/*
 * Converts one input to one output. Solid inputs go through LoadSolid and WriteSolid; all others
 * are loaded as surfaces with the grid method and written through WriteSurface.
 */
#include "commands.h"
#include "failure.h"
#include "surface_input.h"
#include "surface_output.h"

namespace zntin {

int RunConvert(const CommandLine& line) {
  const std::string& input = line.files[0];
  ReadOptions options;
  if (line.Has("method")) {
    std::string method = *line.Value("method");
    // Only the exact texts "1", "2" and "3" pass, so method[0] - '0' is always 1, 2 or 3.
    if (method != "1" && method != "2" && method != "3")
      Fail(kUsageError, "zntin: --method wants 1, 2 or 3, not '" + method + "'");
    options.gridMethod = method[0] - '0';
  }
  InputFormat format = DetectFileFormat(input);
  OutputFile output(line.files[1], {input});
  // Solids never receive the read options, so a valid --method is accepted but has no effect on
  // them.
  if (IsSolidFormat(format)) {
    if (line.Has("format")) Fail(kUsageError, "zntin: --format applies to .tin outputs only");
    std::unique_ptr<ZnModel> model = LoadSolid(input, format);
    WriteSolid(output, *model);
    return kDone;
  }
  // The output is checked before loading, so an unfit output is reported without reading the
  // input.
  CheckSurfaceOutput(output, line);
  std::unique_ptr<ZnTIN> surface = LoadSurface(input, format, options);
  WriteSurface(output, *surface, line);
  return kDone;
}

}  // namespace zntin
