// Drawing a one-million-triangle surface offscreen at 1280 x 800, and the
// time from a scene's first program requests (nothing compiled yet) to its
// first finished frame.
//
// Mesa's on-disk shader cache is switched off so that "cold" means
// compiled from the sources.
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gl_context.h"
#include "render/camera.h"
#include "render/mesh_gl.h"
#include "render/offscreen_target.h"
#include "render/opengl_startup.h"
#include "render/program_catalogue.h"
#include "render/render_object_gl.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kSide = 709;  // vertices a side: 2 * 708 * 708 = 1,002,528 triangles

// Rolling hills over a 1000 x 1000 square.
MeshArrays Hills() {
  MeshArrays mesh;
  // Three floats per vertex: 709 * 709 * 3 = 1,508,043 floats, reserved so the loop never
  // reallocates.
  mesh.positions.reserve(std::size_t(kSide) * kSide * 3);
  for (int j = 0; j < kSide; ++j)
    for (int i = 0; i < kSide; ++i) {
      // The step is 1000 / 708, so index 0 lands on 0 and index 708 lands on exactly 1000.
      float x = 1000.0f * float(i) / (kSide - 1), y = 1000.0f * float(j) / (kSide - 1);
      // The swell spans -40 to 40 and the tilt adds 0 to 50, so z stays within -40 to 90. That is
      // the box given to the camera and the ElevationMin/ElevationMax uniforms.
      float z = 40.0f * std::sin(x / 90.0f) * std::cos(y / 70.0f) + 0.05f * x;
      mesh.positions.insert(mesh.positions.end(), {x, y, z});
    }
  mesh.triangles.reserve(std::size_t(kSide - 1) * (kSide - 1) * 6);
  for (int j = 0; j + 1 < kSide; ++j)
    for (int i = 0; i + 1 < kSide; ++i) {
      // These are the corners of one grid cell: a is lower left, b is right of it, c is above it
      // and d is diagonal. For example, j = 0, i = 0 gives a = 0, b = 1, c = 709, d = 710.
      uint32_t a = uint32_t(j * kSide + i), b = a + 1, c = a + kSide, d = c + 1;
      // The two triangles share the diagonal a-d and are listed with the same winding.
      mesh.triangles.insert(mesh.triangles.end(), {a, b, d, a, d, c});
    }
  // This runs only after both positions and triangles are filled, because the normals are computed
  // from the whole mesh.
  mesh.normals = VertexNormals(mesh);
  return mesh;
}

// This state is shared by every benchmark here. A null context means setup failed, and failure
// then holds the reason.
struct Stage {
  gl_test::GlContext* context = nullptr;
  std::string failure;
  std::unique_ptr<MeshGL> mesh;
  std::unique_ptr<OffscreenTarget> target;
  ViewMatrices camera;

  ~Stage() { gl_test::StopSharedDisplay(); }
};

// The state is built on the first call only. `made` is set before any step, so a failed setup is
// not retried, and every later call sees the same null context and failure text.
Stage& TheStage() {
  static Stage stage;
  static bool made = false;
  if (made) return stage;
  made = true;
  ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  stage.context = gl_test::SharedContext(&stage.failure);
  if (!stage.context) return stage;
  if (!EnsureShaderSupport()) {
    // Clearing the context turns the failure into a skip in each benchmark.
    stage.context = nullptr;
    stage.failure = "no shader support";
    return stage;
  }
  MeshArrays hills = Hills();
  stage.mesh = std::make_unique<MeshGL>();
  stage.target = std::make_unique<OffscreenTarget>();
  // The || stops early, so the framebuffer is not made if the upload fails.
  if (!stage.mesh->Upload(hills) || !stage.target->Create(kWidth, kHeight)) {
    stage.context = nullptr;
    stage.failure = "buffers or framebuffer could not be made";
    return stage;
  }
  // The camera frames the hills' full box, (0, 0, -40) to (1000, 1000, 90), at an aspect of 1.6.
  stage.camera = LookDownAtAngle({0, 0, -40}, {1000, 1000, 90}, float(kWidth) / kHeight, 35, -60);
  return stage;
}

void DrawFrame(Stage& stage, uint32_t program) {
  stage.target->Bind();
  glEnable(GL_DEPTH_TEST);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(program);
  SetViewUniforms(program, stage.camera, {stage.camera.eye[0], stage.camera.eye[1], 2000});
  glUniform1f(glGetUniformLocation(program, "ElevationMin"), -40);
  glUniform1f(glGetUniformLocation(program, "ElevationMax"), 90);
  stage.mesh->Draw();
  // This blocks until the frame is finished, so the timing covers the drawing and not just the
  // issuing of commands.
  glFinish();
}

void BM_MillionTriangleFrame(benchmark::State& state) {
  Stage& stage = TheStage();
  if (!stage.context) {
    state.SkipWithError(("no OpenGL: " + stage.failure).c_str());
    return;
  }
  SceneGL scene;
  uint32_t program =
      scene.GetProgram("ColorByElevation.vertexshader", "ColorByElevation.fragmentshader");
  DrawFrame(stage, program);  // compiles llvmpipe's variants once
  for (auto _ : state) DrawFrame(stage, program);
  // kIsRate divides the iteration count by the elapsed time, which gives frames per second.
  state.counters["frames_per_second"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["triangles"] = double(stage.mesh->TriangleCount());
}
BENCHMARK(BM_MillionTriangleFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The model programs come first, then the mip-mapped programs with flat true and then flat false.
std::vector<ProgramPair> EveryProgram() {
  std::vector<ProgramPair> all = ModelPrograms();
  for (bool flat : {true, false})
    for (const ProgramPair& pair : MipMappedPrograms(flat)) all.push_back(pair);
  return all;
}

// Every program the companions ask for, in a fresh scene: read, compiled
// and linked.
void BM_ColdProgramLoads(benchmark::State& state) {
  Stage& stage = TheStage();
  if (!stage.context) {
    state.SkipWithError(("no OpenGL: " + stage.failure).c_str());
    return;
  }
  // The list is built outside the loop, so only program loading is timed.
  std::vector<ProgramPair> all = EveryProgram();
  for (auto _ : state) {
    // A new scene each iteration means every request starts with nothing compiled.
    SceneGL scene;
    for (const ProgramPair& pair : all)
      benchmark::DoNotOptimize(
          scene.GetProgram(pair.vertexFile.c_str(), pair.fragmentFile.c_str()));
    // This waits for the driver to finish the compiles and links before the iteration ends.
    glFinish();
  }
}
BENCHMARK(BM_ColdProgramLoads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The same, then one frame with the elevation program.
void BM_ColdProgramsToFirstFrame(benchmark::State& state) {
  Stage& stage = TheStage();
  if (!stage.context) {
    state.SkipWithError(("no OpenGL: " + stage.failure).c_str());
    return;
  }
  std::vector<ProgramPair> all = EveryProgram();
  for (auto _ : state) {
    SceneGL scene;
    for (const ProgramPair& pair : all)
      benchmark::DoNotOptimize(
          scene.GetProgram(pair.vertexFile.c_str(), pair.fragmentFile.c_str()));
    DrawFrame(stage,
              scene.GetProgram("ColorByElevation.vertexshader", "ColorByElevation.fragmentshader"));
    // The counter is overwritten each iteration, so the last scene's count is the one reported.
    state.counters["programs"] = double(scene.Programs().GetCount());
  }
}
BENCHMARK(BM_ColdProgramsToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
