// render: PNG pictures of surfaces and solids, drawn offscreen.
#include <cmath>

#include "zntin_fixture.h"

namespace {

// Width and height from a PNG's header chunk; {0, 0} when it is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes) {
  // Width and height sit at bytes 16 and 20, right after the 8-byte signature, a 4-byte chunk
  // length and the "IHDR" tag at 12. Fewer than 24 bytes cannot hold them.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  // PNG stores integers big-endian. Each char goes through uint8_t first, so a byte with its top
  // bit set is not sign-extended before the shift.
  auto big = [&](std::size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {big(16), big(20)};
}

std::string Hill() {
  std::string text;
  char line[96];
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) {
      double x = i * 10.0, y = j * 10.0;
      // An 11 x 11 grid of 121 points spaced 10 apart over 0..100, with a bump of height 40 at
      // (50, 50). At (80, 50) the exponent is -900/900, so z = 40·e⁻¹ ≈ 14.7.
      std::snprintf(line, sizeof line, "%g %g %.6f\n", x, y, 40 * std::exp(-((x - 50) * (x - 50) + (y - 50) * (y - 50)) / 900));
      text += line;
    }
  return text;
}

class ZntinRenderTest : public ZntinTest {
 protected:
  // Runs render; skips the test when this machine has no OpenGL at all.
  ProgramRun Render(const std::vector<std::string>& arguments) {
    ProgramRun run = Run(arguments);
    // Only status 1 with this message counts as a machine without OpenGL. Any other failure
    // reaches the test's own assertions.
    if (run.status == 1 && run.err.find("no OpenGL context") != std::string::npos)
      skip_ = run.err;
    return run;
  }
  std::string skip_;
};

TEST_F(ZntinRenderTest, SurfacesAndSolidsBecomePicturesOfTheAskedSize) {
  Write("hill.xyz", Hill());
  const std::vector<std::string> colourings = {"elevation", "normal", "slope"};
  std::vector<std::string> pictures;
  for (const std::string& colour : colourings) {
    ProgramRun run = Render({"render", "hill.xyz", colour + ".png", "--size", "96x64", "--colour", colour});
    // This is tested after every render, so a machine without OpenGL ends the test before the
    // status is asserted.
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_EQ(run.status, 0) << run.err;
    pictures.push_back(Read(colour + ".png"));
    EXPECT_EQ(PngSize(pictures.back()), (std::pair<uint32_t, uint32_t>{96, 64})) << colour;
  }
  // Each colouring must change the picture; identical bytes would mean --colour had no effect.
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[0], pictures[2]);
  Write("face.stl", "solid f\nfacet normal 0 0 1\n outer loop\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n endloop\nendfacet\nendsolid f\n");
  // The "--size=WxH" spelling is accepted too, and an ASCII STL solid renders as well as a
  // surface.
  ProgramRun solid = Render({"render", "face.stl", "face.png", "--size=40x30"});
  ASSERT_EQ(solid.status, 0) << solid.err;
  EXPECT_EQ(PngSize(Read("face.png")), (std::pair<uint32_t, uint32_t>{40, 30}));
}

TEST_F(ZntinRenderTest, BadOptionsAreRefusedBeforeDrawing) {
  Write("hill.xyz", Hill());
  // Each case must fail with status 2 and its message before anything is drawn or written.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"render", "hill.xyz", "x.png", "--size", "0x5"}, "--size wants WIDTHxHEIGHT in pixels (1 to 16384), not '0x5'"},
      {{"render", "hill.xyz", "x.png", "--size", "640"}, "--size wants WIDTHxHEIGHT"},
      {{"render", "hill.xyz", "x.png", "--size", "64x64x2"}, "--size wants WIDTHxHEIGHT"},
      {{"render", "hill.xyz", "x.png", "--colour", "pink"}, "--colour wants elevation, normal or slope, not 'pink'"},
      {{"render", "hill.xyz", "x.jpg"}, "render writes .png pictures"},
  };
  for (const auto& [arguments, message] : cases) {
    ProgramRun run = Run(arguments);
    EXPECT_EQ(run.status, 2) << message;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }
  // No x.png, or anything else, may appear for any of the refused runs.
  EXPECT_EQ(Entries(), std::vector<std::string>{"hill.xyz"});
}

}  // namespace
