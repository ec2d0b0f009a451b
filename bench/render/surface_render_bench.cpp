// A one-million-triangle surface (ZnTIN) drawn by its companion offscreen at
// 1280 x 800, the time from a scene's first program requests to its first
// frame of that surface, and the whole entry point (own context, buffers,
// programs, frame, PNG file) for the same surface.
//
// Mesa's on-disk shader cache is switched off so that "cold" means
// compiled from the sources.
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "gl_context.h"
#include "render/offscreen_picture.h"
#include "render/offscreen_target.h"
#include "render/opengl_startup.h"
#include "render/program_catalogue.h"
#include "render/render_object_builder.h"
#include "render/render_object_companions.h"
#include "render/scene_model_objects.h"
#include "tin/zn_tin.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kSide = 709;  // points a side: about 2 * 708 * 708 = 1,002,528 triangles

// Rolling hills over a 1000 x 1000 square at survey coordinates; the grid
// is jittered a little so that no four points share a circle.
ZnTIN* Hills() {
  auto* tin = new ZnTIN;
  tin->SetQuiet(true);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> jitter(-0.2, 0.2);
  for (int j = 0; j < kSide; ++j)
    for (int i = 0; i < kSide; ++i) {
      double x = 1000.0 * i / (kSide - 1) + jitter(rng), y = 1000.0 * j / (kSide - 1) + jitter(rng);
      double z = 40.0 * std::sin(x / 90.0) * std::cos(y / 70.0) + 0.05 * x;
      tin->AddPoint(500000 + x, 4200000 + y, z);
    }
  tin->triangulate(1, 0, 0, 0, 0);
  tin->AddRef();
  return tin;
}

struct SurfaceStage {
  gl_test::GlContext* context = nullptr;
  std::string failure;
  ZnTIN* surface = nullptr;
  RenderObjectBuilderGL companions;
  RenderObjectBuilder builder{companions};
  RenderObject* object = nullptr;
  SurfaceRenderObjectGL* companion = nullptr;
  std::unique_ptr<OffscreenTarget> target;
  ViewMatrices camera;
};

SurfaceStage& TheSurfaceStage() {
  static SurfaceStage stage;
  static bool made = false;
  if (made) return stage;
  made = true;
  ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  stage.context = gl_test::SharedContext(&stage.failure);
  if (!stage.context) return stage;
  if (!EnsureShaderSupport()) {
    stage.context = nullptr;
    stage.failure = "no shader support";
    return stage;
  }
  stage.surface = Hills();
  auto* model = new SurfaceModelObject;
  model->SetSurface(stage.surface);
  model->shadeMode = 0;
  stage.object = stage.builder.CreateRenderObject(model, nullptr);
  stage.object->AddRef();
  stage.companion = dynamic_cast<SurfaceRenderObjectGL*>(stage.object->GetImp());
  stage.target = std::make_unique<OffscreenTarget>();
  if (!stage.companion || !stage.companion->Prepare() ||
      !stage.target->Create(kWidth, kHeight)) {
    stage.context = nullptr;
    stage.failure = "the surface's buffers or the framebuffer could not be made";
    return stage;
  }
  const MeshBounds& box = stage.companion->Bounds();
  stage.camera = LookDownAtAngle(box.low, box.high, float(kWidth) / kHeight, 35, -60);
  return stage;
}

bool DrawFrame(SurfaceStage& stage, Colouring colouring) {
  stage.target->Bind();
  glEnable(GL_DEPTH_TEST);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  bool drawn = stage.companion->Draw(stage.camera, colouring);
  glFinish();
  return drawn;
}

void BM_SurfaceFrame(benchmark::State& state, Colouring colouring) {
  SurfaceStage& stage = TheSurfaceStage();
  if (!stage.context) {
    state.SkipWithError(("no OpenGL: " + stage.failure).c_str());
    return;
  }
  SceneGL scene;
  stage.companion->SetParent(&scene);
  if (!DrawFrame(stage, colouring)) {  // compiles llvmpipe's variants once
    state.SkipWithError("no program");
    return;
  }
  for (auto _ : state) DrawFrame(stage, colouring);
  stage.companion->SetParent(nullptr);
  state.counters["frames_per_second"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["triangles"] = double(stage.surface->CountTriangles());
}
BENCHMARK_CAPTURE(BM_SurfaceFrame, elevation, Colouring::kElevation)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_CAPTURE(BM_SurfaceFrame, normal, Colouring::kNormal)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_CAPTURE(BM_SurfaceFrame, slope, Colouring::kSlope)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// A fresh scene: every program the companions ask for (read, compiled,
// linked), then the surface's first frame.
void BM_SurfaceColdProgramsToFirstFrame(benchmark::State& state) {
  SurfaceStage& stage = TheSurfaceStage();
  if (!stage.context) {
    state.SkipWithError(("no OpenGL: " + stage.failure).c_str());
    return;
  }
  std::vector<ProgramPair> all = ModelPrograms();
  for (bool flat : {true, false})
    for (const ProgramPair& pair : MipMappedPrograms(flat)) all.push_back(pair);
  for (auto _ : state) {
    SceneGL scene;
    stage.companion->SetParent(&scene);
    for (const ProgramPair& pair : all)
      benchmark::DoNotOptimize(
          stage.companion->GetProgram(pair.vertexFile.c_str(), pair.fragmentFile.c_str()));
    DrawFrame(stage, Colouring::kElevation);
    stage.companion->SetParent(nullptr);
    state.counters["programs"] = double(scene.Programs().GetCount());
  }
}
BENCHMARK(BM_SurfaceColdProgramsToFirstFrame)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// What a command-line picture costs: the entry point end to end.
void BM_SurfacePictureToPng(benchmark::State& state) {
  SurfaceStage& stage = TheSurfaceStage();
  if (!stage.surface) {
    state.SkipWithError(("no surface: " + stage.failure).c_str());
    return;
  }
  std::string path = std::string(P_tmpdir) + "/bench_surface_picture.png";
  OffscreenPictureOptions options;
  for (auto _ : state) {
    std::string failure = RenderPictureToPng(*stage.surface, path.c_str(), options);
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      break;
    }
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_SurfacePictureToPng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
