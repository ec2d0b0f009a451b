// Renders a small surface to a PNG file in a process of its own, so that a
// test can take OpenGL away from it through the environment:
//   render_picture_probe PICTURE RESULT
// writes the entry point's answer ("" on success) to the file RESULT and
// ends with status 0 on success, 3 otherwise.
#include <fstream>
#include <string>

#include "platform/process.h"
#include "render/offscreen_picture.h"
#include "tin/zn_tin.h"

int main(int argc, char** argv) {
  platform::InitProcess(argc, argv);
  if (argc != 3) return 1;
  ZnTIN tin;
  tin.SetQuiet(true);
  for (double x : {0.0, 10.0})
    for (double y : {0.0, 10.0}) tin.AddPoint(x, y, x / 2);
  tin.triangulate(1, 0, 0, 0, 0);
  tin.AddRef();  // the probe's own reference: the surface lives on the stack
  OffscreenPictureOptions options;
  options.width = 64;
  options.height = 48;
  std::string result = RenderPictureToPng(tin, argv[1], options);
  std::ofstream(argv[2], std::ios::binary) << result;
  return result.empty() ? 0 : 3;
}
