// A known surface drawn offscreen and read back: a plane rising along x,
// coloured by elevation, seen from above at an angle. The picture is kept
// in the build folder (render_artifacts/) to be looked at.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "render/camera.h"
#include "render/mesh_gl.h"
#include "render/mesh_picture.h"
#include "render/offscreen_target.h"
#include "render/png_file.h"
#include "render/render_object_gl.h"
#include "render_fixture.h"

namespace {

using render_test::RealGl;

constexpr int kWidth = 320;
constexpr int kHeight = 200;
// 20 cells per side give 21 × 21 = 441 vertices and 2 × 20 × 20 = 800 triangles.
constexpr int kCells = 20;
constexpr float kSize = 100.0f;
constexpr float kRise = 0.3f;  // height gained per unit of x

// Lays a grid from 0 to 100 in steps of 5 in x and y, with height z = 0.3x, so the far edge at x =
// 100 stands at z = 30; vertex (i, j) has index j × 21 + i.
MeshArrays TiltedPlane() {
  MeshArrays mesh;
  for (int j = 0; j <= kCells; ++j)
    for (int i = 0; i <= kCells; ++i) {
      float x = kSize * float(i) / kCells, y = kSize * float(j) / kCells;
      mesh.positions.insert(mesh.positions.end(), {x, y, kRise * x});
    }
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      // a is the cell's corner, b the next vertex in x, c the next in y and d the diagonal;
      // triangles a-b-d and a-d-c split the cell along a-d. For the first cell a = 0, b = 1, c =
      // 21 and d = 22.
      uint32_t a = uint32_t(j * (kCells + 1) + i), b = a + 1, c = a + kCells + 1, d = c + 1;
      mesh.triangles.insert(mesh.triangles.end(), {a, b, d, a, d, c});
    }
  return mesh;
}

struct Pixel {
  int r, g, b;
};

// Four bytes per pixel with rows of kWidth pixels; alpha is read but ignored.
Pixel At(const std::vector<uint8_t>& rgba, int x, int y) {
  std::size_t at = (std::size_t(y) * kWidth + std::size_t(x)) * 4;
  return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

// Where a point of the plane lands in the picture, for the camera the
// picture is drawn with.
std::array<int, 2> PictureCoordinates(float x, float y, float z, const PictureOptions& options) {
  // Rebuilds the same view from the bounding corners of the plane, with aspect 320/200 = 1.6 and
  // the options' angles, so that the expected points follow any change to those options.
  ViewMatrices camera =
      LookDownAtAngle({0, 0, 0}, {kSize, kSize, kRise * kSize}, float(kWidth) / kHeight,
                      options.elevationDegrees, options.azimuthDegrees);
  Matrix4 mvp = Multiply(camera.projection, camera.view);
  float clip[4];
  for (int row = 0; row < 4; ++row)
    clip[row] = mvp.at(row, 0) * x + mvp.at(row, 1) * y + mvp.at(row, 2) * z + mvp.at(row, 3);
  // Divides by w to get coordinates from -1 to 1, then maps them to pixels with y flipped so that
  // row 0 is the top; for example x/w = 0 gives column 160 and y/w = 0 gives row 100.
  return {int((clip[0] / clip[3] + 1) / 2 * kWidth), int((1 - clip[1] / clip[3]) / 2 * kHeight)};
}

class Picture : public RealGl {};

TEST_F(Picture, TiltedPlaneIsBlueLowAndRedHighOnTheBackground) {
  SceneGL scene;
  PictureOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.background = {1.0f, 1.0f, 1.0f};
  std::vector<uint8_t> rgba = RenderMeshPicture(scene, TiltedPlane(), options);
  // 320 × 200 × 4 = 256000 bytes; DebugOutput is printed to explain a failed render.
  ASSERT_EQ(rgba.size(), std::size_t(kWidth) * kHeight * 4) << DebugOutput();

  std::string artifacts = std::string(ZN_BINARY_DIR) + "/render_artifacts";
  std::filesystem::create_directories(artifacts);
  std::string png = artifacts + "/tilted_plane_by_elevation.png";
  ASSERT_TRUE(WritePng(png.c_str(), kWidth, kHeight, rgba.data()));
  std::string bytes = ReadWholeFile(png);
  // The signature (8 bytes) plus IHDR's length, tag, 13 data bytes and CRC come to 33 bytes, and
  // width and height start at byte 16.
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // IHDR: width and height, big-endian, after the chunk's length and tag.
  EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xc8", 8));

  // Nothing is drawn in the picture's corners: the background shows.
  for (auto [x, y] : {std::array<int, 2>{0, 0}, {kWidth - 1, 0}}) {
    Pixel p = At(rgba, x, y);
    // A white pixel sums to 3 × 255 = 765.
    EXPECT_EQ(p.r + p.g + p.b, 3 * 255) << x << "," << y;
  }
  // The low edge (x = 0) is blue, the high edge (x = 100) red.
  auto low = PictureCoordinates(3, kSize / 2, kRise * 3, options);
  // The sample points sit 3 units inside the edges, so they land on the surface itself rather than
  // on the pixels at its border.
  auto high = PictureCoordinates(kSize - 3, kSize / 2, kRise * (kSize - 3), options);
  for (auto point : {low, high}) {
    // The points must lie inside the picture before At indexes rgba.
    ASSERT_GE(point[0], 0);
    ASSERT_LT(point[0], kWidth);
    ASSERT_GE(point[1], 0);
    ASSERT_LT(point[1], kHeight);
  }
  Pixel lowColour = At(rgba, low[0], low[1]);
  Pixel highColour = At(rgba, high[0], high[1]);
  // A margin of 60 lets lighting shift the colour while the dominant channel still decides.
  EXPECT_GT(lowColour.b, lowColour.r + 60)
      << lowColour.r << "," << lowColour.g << "," << lowColour.b;
  EXPECT_GT(highColour.r, highColour.b + 60)
      << highColour.r << "," << highColour.g << "," << highColour.b;
  // Half-way up the ramp is green.
  auto middle = PictureCoordinates(kSize / 2, kSize / 2, kRise * kSize / 2, options);
  Pixel middleColour = At(rgba, middle[0], middle[1]);
  EXPECT_GT(middleColour.g, middleColour.r + 60);
  EXPECT_GT(middleColour.g, middleColour.b + 60);
}

TEST_F(Picture, MalformedMeshGivesNoPicture) {
  SceneGL scene;
  MeshArrays mesh = TiltedPlane();
  // positions.size() counts floats (3 × 441 = 1323), so this index is far past vertex 440; a
  // single bad triangle must empty the whole result.
  mesh.triangles.push_back(uint32_t(mesh.positions.size()));  // past the last vertex
  mesh.triangles.push_back(0);
  mesh.triangles.push_back(1);
  PictureOptions options;
  options.width = kWidth;
  options.height = kHeight;
  EXPECT_TRUE(RenderMeshPicture(scene, mesh, options).empty());
}

// Sizes come from callers (a command line, later): impossible ones make
// nothing.
TEST_F(Picture, OffscreenTargetRefusesImpossibleSizes) {
  SceneGL scene;
  // The program is loaded so that GLEW is set up before any GL call below.
  ASSERT_NE(scene.GetProgram("Color1.vertexshader", "Color1.fragmentshader"), 0u);  // GLEW ready
  GLint largest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  OffscreenTarget target;
  // Zero width, negative height and one more than GL_MAX_RENDERBUFFER_SIZE are refused, and each
  // refusal leaves the target uncreated with nothing to read.
  for (auto [width, height] : {std::array<int, 2>{0, 10}, {10, -1}, {largest + 1, 10}}) {
    EXPECT_FALSE(target.Create(width, height)) << width << "x" << height;
    EXPECT_FALSE(target.IsCreated());
    EXPECT_TRUE(target.ReadPixels().empty());
  }
  // The same object still works after the refusals: 3 × 2 pixels × 4 bytes = 24.
  ASSERT_TRUE(target.Create(3, 2));
  EXPECT_EQ(target.ReadPixels().size(), 3u * 2u * 4u);
}

struct MalformedMesh {
  const char* name;
  void (*spoil)(MeshArrays&);
};

class MeshUpload : public RealGl, public ::testing::WithParamInterface<MalformedMesh> {};

// A good upload comes first, so the test also proves that a refused upload throws away the earlier
// buffers instead of keeping the old 800 triangles.
TEST_P(MeshUpload, MalformedArraysAreRefused) {
  SceneGL scene;
  ASSERT_NE(scene.GetProgram("Color1.vertexshader", "Color1.fragmentshader"), 0u);
  MeshArrays mesh = TiltedPlane();
  mesh.normals = VertexNormals(mesh);
  MeshGL buffers;
  ASSERT_TRUE(buffers.Upload(mesh));
  // 20 × 20 cells × 2 triangles = 800.
  EXPECT_EQ(buffers.TriangleCount(), std::size_t(kCells) * kCells * 2);
  GetParam().spoil(mesh);
  EXPECT_FALSE(buffers.Upload(mesh));
  EXPECT_FALSE(buffers.IsUploaded());
  EXPECT_EQ(buffers.TriangleCount(), 0u);
}

// Each case's name becomes its test name, which is why the lambda returns info.param.name.
INSTANTIATE_TEST_SUITE_P(
    Spoilt, MeshUpload,
    ::testing::Values(
        MalformedMesh{"IndexPastTheLastVertex",
                      [](MeshArrays& m) { m.triangles.back() = uint32_t(m.positions.size() / 3); }},
        MalformedMesh{"IndicesNotInThrees", [](MeshArrays& m) { m.triangles.pop_back(); }},
        MalformedMesh{"PositionsNotInThrees", [](MeshArrays& m) { m.positions.pop_back(); }},
        MalformedMesh{"NormalsShort", [](MeshArrays& m) { m.normals.resize(3); }},
        MalformedMesh{"ColoursOfAnotherLength",
                      [](MeshArrays& m) {
                        // A single colour triple against 441 vertices.
                        m.colours = {1, 1, 1};
                      }},
        MalformedMesh{"CutFillOfAnotherLength", [](MeshArrays& m) { m.cutFill = {0.5f}; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing folder, a zero width and null pixels each make WritePng return false.
TEST(PngFile, RefusesWhatCannotBeWritten) {
  uint8_t pixel[4] = {1, 2, 3, 4};
  EXPECT_FALSE(WritePng("/nonexistent-folder/x.png", 1, 1, pixel));
  EXPECT_FALSE(WritePng("/tmp/never.png", 0, 1, pixel));
  EXPECT_FALSE(WritePng("/tmp/never.png", 1, 1, nullptr));
}

}  // namespace
