// Surfaces and solid models drawn by their companions: through the library
// entry point (a context of its own, no display needed) and on the tests'
// shared context. The tilted plane's picture is kept in the build folder
// (render_artifacts/) to be looked at.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "render/camera.h"
#include "render/offscreen_picture.h"
#include "render/offscreen_target.h"
#include "render/opengl_startup.h"
#include "render/render_object_builder.h"
#include "render/render_object_companions.h"
#include "render/scene_model_objects.h"
#include "render/surface_mesh.h"
#include "render_fixture.h"
#include "tests/support/child_process.h"
#include "tin/zn_model.h"
#include "tin/zn_tin.h"

namespace {

using render_test::FolderAndTrace;
using render_test::RealGl;

// At and Projected assume this size, so every picture here is made through SmallPicture, which
// sets it.
constexpr int kWidth = 320;
constexpr int kHeight = 200;
// Points lie far from the origin; the companion draws relative to the middle of the plan (kEast +
// 50, kNorth + 50, as the companion test checks), so Projected subtracts the mesh origin.
constexpr double kEast = 500000, kNorth = 4200000;  // survey coordinates
constexpr double kSize = 100;

// One reference to a surface, dropped at scope end.
struct TinHold {
  // Takes over one reference already counted, such as the one TiltedPlane returns, rather than
  // adding one; the destructor drops it.
  explicit TinHold(ZnTIN* held) : tin(held) {}
  ~TinHold() { tin->Release(); }
  ZnTIN& operator*() const { return *tin; }
  ZnTIN* tin;
};

// A plane over kSize x kSize rising by `rise` per unit of x, triangulated
// from an 11 x 11 grid of points, with one reference for the caller.
ZnTIN* TiltedPlane(double rise) {
  auto* tin = new ZnTIN;
  tin->SetQuiet(true);
  for (int j = 0; j <= 10; ++j)
    for (int i = 0; i <= 10; ++i) {
      // The grid step is kSize / 10 = 10 units: point (i, j) lies at (kEast + 10i, kNorth + 10j)
      // with height rise * x, e.g. i = 5 and rise 0.3 give z = 15.
      double x = kSize * i / 10, y = kSize * j / 10;
      tin->AddPoint(kEast + x, kNorth + y, rise * x);
    }
  // The test expects 1 from triangulate for this grid.
  EXPECT_EQ(tin->triangulate(1, 0, 0, 0, 0), 1);
  // The reference handed to the caller, dropped later by TinHold.
  tin->AddRef();
  return tin;
}

// Alpha is ignored; the background is pure white, the colour the companion test also clears to.
struct Pixel {
  int r, g, b;
  bool IsBackground() const { return r == 255 && g == 255 && b == 255; }
};
std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "(" << p.r << "," << p.g << "," << p.b << ")";
}

// Four bytes per pixel, row after row of kWidth pixels: (10, 2) is at byte (2 * 320 + 10) * 4 =
// 2600.
Pixel At(const std::vector<uint8_t>& rgba, std::array<int, 2> at) {
  std::size_t i = (std::size_t(at[1]) * kWidth + std::size_t(at[0])) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

// Where a surface point lands in a picture drawn with `options`: the same
// camera over the same box of drawn positions.
std::array<int, 2> Projected(ZnTIN& tin, double x, double y, double z,
                             const OffscreenPictureOptions& options) {
  // Rebuilds the mesh, its bounds and the camera from the same angles and aspect as the picture,
  // so the computed spot matches the drawn one.
  SurfaceMesh made = MeshOfSurface(tin);
  MeshBounds box = BoundsOf(made.mesh);
  ViewMatrices camera = LookDownAtAngle(box.low, box.high, float(kWidth) / kHeight,
                                        options.elevationDegrees, options.azimuthDegrees);
  Matrix4 mvp = Multiply(camera.projection, camera.view);
  // Only the plan is shifted by the mesh origin; z is used as is, which is why the companion test
  // finds a high z of 30 for a rise of 0.3 over 100 units.
  float p[3] = {float(x - made.origin[0]), float(y - made.origin[1]), float(z)};
  float clip[4];
  // clip = MVP times (p, 1); the fourth column is added as the term for the 1.
  for (int row = 0; row < 4; ++row)
    clip[row] = mvp.at(row, 0) * p[0] + mvp.at(row, 1) * p[1] + mvp.at(row, 2) * p[2] +
                mvp.at(row, 3);
  // Divides by w, then maps x from [-1, 1] to [0, kWidth) and y flipped so clip y = 1 is row 0:
  // x/w = 0 gives column 160, y/w = 0.5 gives row 50.
  std::array<int, 2> at = {int((clip[0] / clip[3] + 1) / 2 * kWidth),
                           int((1 - clip[1] / clip[3]) / 2 * kHeight)};
  EXPECT_TRUE(at[0] >= 0 && at[0] < kWidth && at[1] >= 0 && at[1] < kHeight)
      << at[0] << "," << at[1];
  return at;
}

// All other options keep their defaults, including the elevation and azimuth that Projected reads
// back.
OffscreenPictureOptions SmallPicture(Colouring colouring) {
  OffscreenPictureOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.colouring = colouring;
  return options;
}

class EntryPoint : public FolderAndTrace {
 protected:
  // The picture, or a skip when this machine has no OpenGL without a window.
  std::vector<uint8_t> Render(ZnTIN& tin, const OffscreenPictureOptions& options) {
    // On "no OpenGL context" this records the reason in skipped_ and returns nothing; the caller
    // must check skipped_ and skip itself, since GTEST_SKIP only leaves the function it is in.
    std::vector<uint8_t> rgba;
    std::string failure = RenderPicture(tin, options, &rgba);
    // rfind with position 0 tests whether failure starts with the text.
    if (failure.rfind("no OpenGL context can be had", 0) == 0) {
      skipped_ = failure;
      return {};
    }
    EXPECT_EQ(failure, "") << DebugOutput();
    // 320 * 200 * 4 = 256000 bytes.
    EXPECT_EQ(rgba.size(), std::size_t(kWidth) * kHeight * 4);
    return rgba;
  }
  std::string skipped_;
};

TEST_F(EntryPoint, TiltedSurfaceIsBlueLowAndRedHighOnTheBackground) {
  TinHold tin(TiltedPlane(0.3));
  OffscreenPictureOptions options = SmallPicture(Colouring::kElevation);
  std::vector<uint8_t> rgba = Render(*tin, options);
  if (!skipped_.empty()) GTEST_SKIP() << skipped_;
  ASSERT_FALSE(rgba.empty());

  // The same picture as a file, kept to be looked at.
  std::string artifacts = std::string(ZN_BINARY_DIR) + "/render_artifacts";
  // ZN_BINARY_DIR puts the file in the build folder, so it stays after the test's own folder is
  // removed.
  std::filesystem::create_directories(artifacts);
  std::string png = artifacts + "/surface_tilted_plane_by_elevation.png";
  EXPECT_EQ(RenderPictureToPng(*tin, png.c_str(), options), "");
  std::string bytes = ReadWholeFile(png);
  // At least the 8-byte signature plus the 25-byte IHDR chunk that PNG requires first.
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // Bytes 16 to 23 are IHDR's width and height, each 4 bytes big-endian: 0x140 is 320, 0xc8 is
  // 200.
  EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xc8", 8));  // 320 x 200

  // The two top corners are expected to show no surface.
  for (std::array<int, 2> corner : {std::array<int, 2>{0, 0}, {kWidth - 1, 0}})
    EXPECT_TRUE(At(rgba, corner).IsBackground()) << At(rgba, corner);
  // Three spots along y = 50, kept 3 units in from the edges, at heights 0.9, 15 and 29.1: blue
  // must lead low, green in the middle and red high, each by more than 60.
  Pixel low = At(rgba, Projected(*tin, kEast + 3, kNorth + 50, 0.3 * 3, options));
  Pixel middle = At(rgba, Projected(*tin, kEast + 50, kNorth + 50, 0.3 * 50, options));
  Pixel high = At(rgba, Projected(*tin, kEast + 97, kNorth + 50, 0.3 * 97, options));
  EXPECT_GT(low.b, low.r + 60) << low;
  EXPECT_GT(middle.g, middle.r + 60) << middle;
  EXPECT_GT(middle.g, middle.b + 60) << middle;
  EXPECT_GT(high.r, high.b + 60) << high;
}

TEST_F(EntryPoint, SlopeShadingPicksTheTextureOfTheSlope) {
  struct {
    // rise is the tangent of the slope: atan 0.1 is 5.7 degrees, atan 0.4 is 21.8 and atan 2.0 is
    // 63.4.
    double rise;  // 0.1 is 5.7 degrees (flat), 0.4 is 21.8 (hill), 2.0 is 63.4 (cliff)
    std::array<int, 3> texture;
  } cases[] = {{0.1, {86, 140, 60}}, {0.4, {140, 104, 70}}, {2.0, {128, 128, 128}}};
  for (const auto& slope : cases) {
    SCOPED_TRACE(slope.rise);
    TinHold tin(TiltedPlane(slope.rise));
    OffscreenPictureOptions options = SmallPicture(Colouring::kSlope);
    std::vector<uint8_t> rgba = Render(*tin, options);
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_FALSE(rgba.empty());
    // The middle of the plane, where z = rise * 50, e.g. 20 for a rise of 0.4.
    Pixel p = At(rgba, Projected(*tin, kEast + 50, kNorth + 50, slope.rise * 50, options));
    std::string artifacts = std::string(ZN_BINARY_DIR) + "/render_artifacts";
    std::filesystem::create_directories(artifacts);
    // Names use rise * 10, giving 1, 4 and 20.
    std::string png = artifacts + "/plane_slope_shading_" + std::to_string(int(slope.rise * 10)) + ".png";
    EXPECT_EQ(RenderPictureToPng(*tin, png.c_str(), options), "");
    // Lighting scales the texture's colour: compare the proportions.
    const auto& t = slope.texture;
    // Ratio of the pixel's channel sum to the texture's: a texture summing 286 and a pixel summing
    // 143 give 0.5, so each channel should be within 12 of half the texture's.
    double scale = double(p.r + p.g + p.b) / (t[0] + t[1] + t[2]);
    EXPECT_NEAR(p.r, t[0] * scale, 12) << p;
    EXPECT_NEAR(p.g, t[1] * scale, 12) << p;
    EXPECT_NEAR(p.b, t[2] * scale, 12) << p;
  }
}

TEST_F(EntryPoint, SolidModelFacesAreDrawn) {
  // A pyramid on a square base, faces turned outwards.
  ZnModel model;
  int32_t base[4] = {model.AddPoint(0, 0, 0), model.AddPoint(10, 0, 0), model.AddPoint(10, 10, 0),
                     model.AddPoint(0, 10, 0)};
  int32_t top = model.AddPoint(5, 5, 8);
  // Each side runs base[i], base[i+1], top, counter-clockwise from outside; the base's two
  // triangles run the other way, so they face down. A zero result means the face was refused.
  for (int i = 0; i < 4; ++i) ASSERT_NE(model.AddTriangleFace(base[i], base[(i + 1) % 4], top, true), 0);
  ASSERT_NE(model.AddTriangleFace(base[0], base[2], base[1], true), 0);
  ASSERT_NE(model.AddTriangleFace(base[0], base[3], base[2], true), 0);
  OffscreenPictureOptions options = SmallPicture(Colouring::kNormal);
  std::vector<uint8_t> rgba;
  std::string failure = RenderPicture(model, options, &rgba);
  if (failure.rfind("no OpenGL context can be had", 0) == 0) GTEST_SKIP() << failure;
  ASSERT_EQ(failure, "") << DebugOutput();
  // Only the middle and one corner are checked: something is drawn, and the background shows
  // around it.
  EXPECT_FALSE(At(rgba, {kWidth / 2, kHeight / 2}).IsBackground());
  EXPECT_TRUE(At(rgba, {0, 0}).IsBackground());
  std::string artifacts = std::string(ZN_BINARY_DIR) + "/render_artifacts";
  std::filesystem::create_directories(artifacts);
  EXPECT_EQ(RenderPictureToPng(model, (artifacts + "/pyramid_by_normal.png").c_str(), options), "");
}

TEST_F(EntryPoint, FailuresAreSaidInWords) {
  TinHold plane(TiltedPlane(0.3));
  // The empty surface gets one reference so TinHold's Release is balanced.
  TinHold empty(new ZnTIN);
  empty.tin->AddRef();
  OffscreenPictureOptions zero = SmallPicture(Colouring::kElevation);
  zero.width = 0;
  // png lies in the test folder, so a file left behind by any case would show in the last check.
  std::string png = folder_ + "/picture.png";
  struct {
    const char* label;
    ZnTIN* surface;
    std::string path;
    OffscreenPictureOptions options;
    std::string failure;
  } cases[] = {
      {"no size", plane.tin, png, zero, "an offscreen picture of 0 x 200 pixels cannot be made"},
      {"no triangles", empty.tin, png, SmallPicture(Colouring::kElevation),
       "there are no triangles to draw"},
      {"a folder for a file", plane.tin, folder_, SmallPicture(Colouring::kElevation),
       "the picture cannot be written to " + folder_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string failure = RenderPictureToPng(*c.surface, c.path.c_str(), c.options);
    // A skip here ends the whole test, not only this case.
    if (failure.rfind("no OpenGL context can be had", 0) == 0) GTEST_SKIP() << failure;
    EXPECT_EQ(failure, c.failure);
  }
  // None of the three failures may leave a file at png.
  EXPECT_FALSE(std::filesystem::exists(png));
}

// Runs in a child process so the environment is set before that process's OpenGL start-up; exit
// status 3 is the one this test expects for a context that cannot be had.
TEST_F(EntryPoint, WithoutOpenGLTheCallerIsToldWhy) {
  std::string png = folder_ + "/picture.png", result = folder_ + "/result.txt";
  // No EGL vendor library and no X display: no context of any kind.
  ChildProcess probe(RENDER_PICTURE_PROBE, {png, result},
                     {{"__EGL_VENDOR_LIBRARY_FILENAMES", folder_ + "/no-such-vendor.json"},
                      {"__EGL_VENDOR_LIBRARY_DIRS", folder_},
                      {"DISPLAY", std::nullopt}});
  ASSERT_TRUE(probe.started());
  EXPECT_EQ(probe.Wait(), 3);
  EXPECT_EQ(ReadWholeFile(result).rfind("no OpenGL context can be had: ", 0), 0u)
      << ReadWholeFile(result);
  EXPECT_FALSE(std::filesystem::exists(png));
}

// The companions' own draw path, on the shared context of the tests.
class CompanionDrawing : public RealGl {};

TEST_F(CompanionDrawing, SurfaceCompanionDrawsItsSurfaceWithTheSceneProgram) {
  RenderObjectBuilderGL companions;
  RenderObjectBuilder builder(companions);
  auto* object = new SurfaceModelObject;
  // The temporary TinHold releases TiltedPlane's reference at the end of this statement, after
  // SetSurface has run.
  object->SetSurface(TinHold(TiltedPlane(0.3)).tin);  // the surface object holds it now
  RenderObject* made = builder.CreateRenderObject(object, nullptr);
  // Taken by hand here instead of through Held, and given back by the Release at the end.
  made->AddRef();
  auto* companion = dynamic_cast<SurfaceRenderObjectGL*>(made->GetImp());
  ASSERT_NE(companion, nullptr);

  // Without a scene there are no programs.
  ViewMatrices camera =
      LookDownAtAngle({-50, -50, 0}, {50, 50, 30}, float(kWidth) / kHeight, 35, -60);
  // With no scene set, no program can be asked for, so Draw fails and writes only the parent
  // message.
  EXPECT_FALSE(companion->Draw(camera, Colouring::kElevation));
  EXPECT_EQ(DebugOutput(), "Must set parent before loading shaders.\n");

  SceneGL scene;
  companion->SetParent(&scene);
  OffscreenTarget target;
  // The first program request starts OpenGL; the target needs it too.
  ASSERT_TRUE(EnsureShaderSupport());
  ASSERT_TRUE(target.Create(kWidth, kHeight));
  // Drawing goes to the bound target; it is cleared to white with depth testing on, so untouched
  // pixels read as background.
  target.Bind();
  glClearColor(1, 1, 1, 1);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The three colourings draw over each other into the same target, each with its own program,
  // which is why the scene ends up holding three.
  for (Colouring colouring : {Colouring::kElevation, Colouring::kNormal, Colouring::kSlope})
    EXPECT_TRUE(companion->Draw(camera, colouring)) << ColouringProgram(colouring);
  // Drawing must finish before the pixels are read back.
  glFinish();
  std::vector<uint8_t> rgba = target.ReadPixels();
  target.Unbind();
  EXPECT_FALSE(At(rgba, {kWidth / 2, kHeight / 2}).IsBackground());
  // Drawn relative to the middle of the surface's plan.
  const MeshBounds& box = companion->Bounds();
  EXPECT_FLOAT_EQ(box.low[0], -50);
  EXPECT_FLOAT_EQ(box.high[0], 50);
  EXPECT_FLOAT_EQ(box.high[2], 30);
  EXPECT_DOUBLE_EQ(companion->Origin()[0], kEast + 50);
  EXPECT_DOUBLE_EQ(companion->Origin()[1], kNorth + 50);
  // The shade mode's flat bit (set by default) picks the flat programs.
  ASSERT_EQ(scene.Programs().GetCount(), 3u);
  EXPECT_STREQ(scene.Programs().GetEntry(0).vertexFile.GetText(),
               "ColorByElevationFlat.vertexshader");
  EXPECT_STREQ(scene.Programs().GetEntry(2).vertexFile.GetText(), "SlopeShadingFlat.vertexshader");
  made->Release();
}

TEST_F(CompanionDrawing, ModelCompanionWithoutAModelHasNothingToDraw) {
  RenderObjectBuilderGL companions;
  RenderObjectBuilder builder(companions);
  RenderObject* made = builder.CreateRenderObject(new ModelModelObject, nullptr);
  made->AddRef();
  auto* companion = dynamic_cast<ModelRenderObjectGL*>(made->GetImp());
  ASSERT_NE(companion, nullptr);
  SceneGL scene;
  companion->SetParent(&scene);
  // A solid-model object with no model gives Prepare nothing to draw, and no program is asked for.
  EXPECT_FALSE(companion->Prepare());
  EXPECT_EQ(scene.Programs().GetCount(), 0u);
  made->Release();
}

TEST_F(CompanionDrawing, CompanionsAskForTheProgramsOfTheirKind) {
  RenderObjectBuilderGL companions;
  RenderObjectBuilder builder(companions);
  SceneGL scene;
  auto* textured = new TexturedModelObj;
  textured->mipMap = true;
  RenderObject* mipMapped = builder.CreateRenderObject(textured, nullptr);
  RenderObject* model = builder.CreateRenderObject(new ModelModelObject, nullptr);
  mipMapped->AddRef();
  model->AddRef();
  auto* mipMappedGL = dynamic_cast<MipMappedRenderObjectGL*>(mipMapped->GetImp());
  auto* modelGL = dynamic_cast<ModelRenderObjectGL*>(model->GetImp());
  ASSERT_TRUE(mipMappedGL && modelGL);
  mipMappedGL->SetParent(&scene);
  modelGL->SetParent(&scene);

  // The flat bit is set by default: the flat forms and cut-and-fill.
  ASSERT_TRUE(mipMappedGL->LoadPrograms());
  EXPECT_TRUE(mipMappedGL->Programs().IsFlat());
  EXPECT_EQ(scene.Programs().GetCount(), 6u);
  ASSERT_TRUE(mipMappedGL->LoadPrograms());
  EXPECT_EQ(scene.Programs().GetCount(), 6u);
  // With the flat bit cleared, the next load picks the non-flat forms, adding five programs (6 to
  // 11).
  textured->shadeMode = 0;
  ASSERT_TRUE(mipMappedGL->LoadPrograms());
  EXPECT_FALSE(mipMappedGL->Programs().IsFlat());
  EXPECT_EQ(scene.Programs().GetCount(), 11u);

  // The solid model's eight programs are all among those eleven.
  ASSERT_TRUE(modelGL->LoadPrograms());
  // The solid model's requests all hit the cache, so the count stays at 11.
  EXPECT_EQ(scene.Programs().GetCount(), 11u);
  // Both render objects are released before the scene, which is declared earlier and so is
  // destroyed last.
  mipMapped->Release();
  model->Release();
}

}  // namespace
