/*
 * Draws a surface or solid model into a PNG picture, with options from --size and --colour and the
 * input kind detected from the file. Solid formats are loaded with LoadSolid and every other kind
 * with LoadSurface. The picture is written to the output's temporary path, and Commit runs only
 * after drawing has reported no error.
 */
#include <charconv>
#include <cstdio>

#include "commands.h"
#include "failure.h"
#include "output_file.h"
#include "progress.h"
#include "render/offscreen_picture.h"
#include "surface_input.h"

namespace zntin {

namespace {

// "WxH", each side 1 to 16384 pixels.
void ParseSize(const std::string& text, int* width, int* height) {
  // Splits at the first x or X, so "800x600" gives width 800 and height 600; text with no x at all
  // fails.
  std::size_t x = text.find_first_of("xX");
  auto number = [&](std::string_view part, int* value) {
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), *value);
    // Rejects an empty side, trailing characters and values out of range, so "0x10", "10x" and
    // "10x10px" all fail.
    return !part.empty() && error == std::errc() && end == part.data() + part.size() && *value >= 1 && *value <= 16384;
  };
  if (x == std::string::npos || !number(std::string_view(text).substr(0, x), width) ||
      !number(std::string_view(text).substr(x + 1), height))
    Fail(kUsageError, "zntin: --size wants WIDTHxHEIGHT in pixels (1 to 16384), not '" + text + "'");
}

}  // namespace

int RunRender(const CommandLine& line) {
  const std::string& input = line.files[0];
  OffscreenPictureOptions options;
  if (line.Has("size")) ParseSize(*line.Value("size"), &options.width, &options.height);
  if (line.Has("colour") && !ParseColouring(line.Value("colour")->c_str(), &options.colouring))
    Fail(kUsageError, "zntin: --colour wants elevation, normal or slope, not '" + *line.Value("colour") + "'");
  InputFormat format = DetectFileFormat(input);
  OutputFile output(line.files[1], {input});
  if (output.Extension() != "png") Fail(kUsageError, "zntin: " + output.path() + ": render writes .png pictures");
  std::string error;
  if (IsSolidFormat(format)) {
    std::unique_ptr<ZnModel> model = LoadSolid(input, format);
    Progress::Begin("Drawing");
    error = RenderPictureToPng(*model, output.TemporaryPath().c_str(), options);
  } else {
    std::unique_ptr<ZnTIN> surface = LoadSurface(input, format, ReadOptions{});
    Progress::Begin("Drawing");
    error = RenderPictureToPng(*surface, output.TemporaryPath().c_str(), options);
  }
  // Runs before the error check, so the progress display is ended on failure as well as on
  // success.
  Progress::End();
  if (!error.empty()) Fail(kFailed, "zntin: render: " + error);
  output.Commit();
  return kDone;
}

}  // namespace zntin
