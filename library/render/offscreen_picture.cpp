#include "render/offscreen_picture.h"

#include <GL/glew.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/gl/gl_context.h"
#include "render/offscreen_target.h"
#include "render/opengl_startup.h"
#include "render/png_file.h"
#include "render/render_object_builder.h"
#include "render/render_object_companions.h"
#include "render/scene_model_objects.h"
#include "tin/zn_model.h"
#include "tin/zn_tin.h"

namespace {

// Drops the render object's reference (so the object goes) at scope end.
struct RenderObjectHold {
  RenderObject* object;
  explicit RenderObjectHold(RenderObject* made) : object(made) {
    if (object) object->AddRef();
  }
  ~RenderObjectHold() {
    if (object) object->Release();
  }
};

// A solid model's companion that draws a model owned by the caller.
class BorrowedModelGL : public ModelRenderObjectGL {
 public:
  BorrowedModelGL(RenderObject* owner, ZnModel& model)
      : ModelRenderObjectGL(owner), model_(model) {}
  bool MakeMesh(SurfaceMesh* out) const override {
    *out = MeshOfModel(model_);
    return !out->mesh.triangles.empty();
  }

 private:
  ZnModel& model_;
};

// GLEW's initialisation resolves the context's entry points first and only
// then looks for a GLX display, which an EGL context does not have: that
// error is no failure when the entry points came.
std::string ResolveEntryPoints() {
  if (glCreateShader) return "";
  GLenum error = glewInit();
  if (error != GLEW_OK && !(error == GLEW_ERROR_NO_GLX_DISPLAY && glCreateShader))
    return std::string("the OpenGL extension loader failed: ") +
           reinterpret_cast<const char*>(glewGetErrorString(error));
  if (!ShaderEntryPointsResolved()) return "the OpenGL driver offers no shader programs";
  return "";
}

// Draws with the companion into a new target and reads it back.
std::string DrawAndRead(SceneGL& scene, ModelRenderObjectGL& companion,
                        const OffscreenPictureOptions& options, std::vector<uint8_t>* pixels) {
  companion.SetParent(&scene);
  if (!companion.Prepare()) return "there are no triangles to draw";
  OffscreenTarget target;
  if (!target.Create(options.width, options.height))
    return "an offscreen picture of " + std::to_string(options.width) + " x " +
           std::to_string(options.height) + " pixels cannot be made";
  const MeshBounds& box = companion.Bounds();
  ViewMatrices camera =
      LookDownAtAngle(box.low, box.high, float(options.width) / float(options.height),
                      options.elevationDegrees, options.azimuthDegrees);
  target.Bind();
  glClearColor(options.background[0], options.background[1], options.background[2], 1.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  bool drawn = companion.Draw(camera, options.colouring);
  glFinish();
  if (drawn) *pixels = target.ReadPixels();
  target.Unbind();
  if (!drawn) return "the shader programs could not be loaded (see the debugger output)";
  return "";
}

// The context of the pictures, made on first use and kept for the process:
// making one costs more than a picture, and Mesa's software rasteriser
// leaves a little memory behind whenever a context that has drawn goes.
// Current on one picture's thread at a time.
std::mutex pictureContextGuard;
platform::OffscreenGlContext* pictureContext = nullptr;

// Runs `draw` on a thread of its own with the pictures' context and a fresh
// scene.
std::string OnOwnContext(
    const OffscreenPictureOptions& options,
    const std::function<std::string(SceneGL&, std::vector<uint8_t>*)>& draw,
    std::vector<uint8_t>* pixels) {
  if (options.width <= 0 || options.height <= 0)
    return "an offscreen picture of " + std::to_string(options.width) + " x " +
           std::to_string(options.height) + " pixels cannot be made";
  std::lock_guard<std::mutex> hold(pictureContextGuard);
  std::string result;
  std::thread worker([&] {
    if (pictureContext) {
      if (!pictureContext->MakeCurrent()) {
        result = "no OpenGL context can be had: the pictures' context cannot be made current";
        return;
      }
    } else {
      std::string why;
      pictureContext = platform::CreateOffscreenGlContext(&why).release();
      if (!pictureContext) {
        result = why;
        return;
      }
    }
    result = ResolveEntryPoints();
    if (result.empty()) {
      SceneGL scene;
      result = draw(scene, pixels);
    }
    pictureContext->ReleaseCurrent();
  });
  worker.join();
  return result;
}

std::string WriteResult(const std::string& failure, const char* path,
                        const OffscreenPictureOptions& options,
                        const std::vector<uint8_t>& pixels) {
  if (!failure.empty()) return failure;
  if (!path || !WritePng(path, options.width, options.height, pixels.data()))
    return std::string("the picture cannot be written to ") + (path ? path : "(no file)");
  return "";
}

}  // namespace

std::string RenderPicture(ZnTIN& surface, const OffscreenPictureOptions& options,
                          std::vector<uint8_t>* pixels) {
  return OnOwnContext(
      options,
      [&](SceneGL& scene, std::vector<uint8_t>* out) -> std::string {
        // The caller's surface gets a reference of ours for the drawing, so
        // that the surface object's release cannot free it.
        surface.AddRef();
        std::string failure;
        {
          auto* object = new SurfaceModelObject;
          object->SetSurface(&surface);
          object->shadeMode = options.flat ? 1 : 0;
          RenderObjectBuilderGL companions;
          RenderObjectBuilder builder(companions);
          RenderObjectHold made(builder.CreateRenderObject(object, nullptr));
          auto* companion = made.object
                                ? dynamic_cast<ModelRenderObjectGL*>(made.object->GetImp())
                                : nullptr;
          if (!made.object) delete object;
          if (!companion)
            failure = "the surface's render object could not be made";
          else
            failure = DrawAndRead(scene, *companion, options, out);
        }
        surface.DropRef();
        return failure;
      },
      pixels);
}

std::string RenderPicture(ZnModel& model, const OffscreenPictureOptions& options,
                          std::vector<uint8_t>* pixels) {
  return OnOwnContext(
      options,
      [&](SceneGL& scene, std::vector<uint8_t>* out) {
        auto* object = new ModelObject;
        object->shadeMode = options.flat ? 1 : 0;
        RenderObjectHold made(new RenderObject(object));
        made.object->SetImp(std::make_unique<BorrowedModelGL>(made.object, model));
        auto* companion = static_cast<BorrowedModelGL*>(made.object->GetImp());
        return DrawAndRead(scene, *companion, options, out);
      },
      pixels);
}

std::string RenderPictureToPng(ZnTIN& surface, const char* path,
                               const OffscreenPictureOptions& options) {
  std::vector<uint8_t> pixels;
  std::string failure = RenderPicture(surface, options, &pixels);
  return WriteResult(failure, path, options, pixels);
}

std::string RenderPictureToPng(ZnModel& model, const char* path,
                               const OffscreenPictureOptions& options) {
  std::vector<uint8_t> pixels;
  std::string failure = RenderPicture(model, options, &pixels);
  return WriteResult(failure, path, options, pixels);
}
