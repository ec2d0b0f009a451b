// The two render-object builders of the 3D scene: the OpenGL builder makes
// the drawing companions, the render-object builder makes the render objects
// and asks the OpenGL builder for each companion. Creation operations come
// with the render objects.
#pragma once

class RenderObjectBuilderImp {
 public:
  virtual ~RenderObjectBuilderImp() = default;
};

class RenderObjectBuilderGL : public RenderObjectBuilderImp {
 public:
  RenderObjectBuilderGL() = default;
  ~RenderObjectBuilderGL() override = default;
};

class RenderObjectBuilder {
 public:
  // The OpenGL builder is used, not owned; it outlives this builder.
  explicit RenderObjectBuilder(RenderObjectBuilderImp& imp) : imp_(&imp) {}
  RenderObjectBuilder(const RenderObjectBuilder&) = delete;
  RenderObjectBuilder& operator=(const RenderObjectBuilder&) = delete;

  RenderObjectBuilderImp* GetImp() const { return imp_; }

 private:
  RenderObjectBuilderImp* imp_;
};
