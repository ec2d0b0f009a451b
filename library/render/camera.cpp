/*
 * Builds column-major 4x4 matrices for a perspective camera and hands them to a shader program.
 * LookDownAtAngle takes the box's bounding sphere and moves the eye out along the elevation and
 * azimuth until the sphere fits the view. It then combines LookAt with Perspective.
 * SetViewUniforms multiplies projection by view into MVP and sets that matrix on the program,
 * together with the view matrix and the lighting constants.
 */
#include "render/camera.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFieldOfView = 45.0f;

std::array<float, 3> Normalised(std::array<float, 3> v) {
  float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector comes back as it is rather than being divided by zero.
  if (length == 0) return v;
  return {v[0] / length, v[1] / length, v[2] / length};
}

std::array<float, 3> Cross(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float Dot(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

Matrix4 IdentityMatrix() {
  Matrix4 out;
  for (int i = 0; i < 4; ++i) out.at(i, i) = 1;
  return out;
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 out;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.at(row, k) * b.at(k, column);
      out.at(row, column) = sum;
    }
  return out;
}

Matrix4 Perspective(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane) {
  // f is the cotangent of half the field of view: 45 degrees gives 1/tan(22.5°) ≈ 2.414.
  float f = 1.0f / std::tan(fieldOfViewDegrees * kPi / 360.0f);
  Matrix4 out;
  out.at(0, 0) = f / aspect;
  out.at(1, 1) = f;
  // The camera looks along -z, so w takes -z (row 3) and depth maps the near plane to -1 and the
  // far plane to +1.
  out.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
  out.at(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
  out.at(3, 2) = -1;
  return out;
}

Matrix4 LookAt(const std::array<float, 3>& eye, const std::array<float, 3>& centre,
               const std::array<float, 3>& up) {
  std::array<float, 3> forward =
      Normalised({centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]});
  std::array<float, 3> side = Normalised(Cross(forward, up));
  // upward needs no normalising, being the cross product of two perpendicular unit vectors.
  std::array<float, 3> upward = Cross(side, forward);
  Matrix4 out = IdentityMatrix();
  for (int k = 0; k < 3; ++k) {
    out.at(0, k) = side[std::size_t(k)];
    out.at(1, k) = upward[std::size_t(k)];
    out.at(2, k) = -forward[std::size_t(k)];
  }
  // The translation is the rotation applied to -eye. Row 2 holds -forward, so its dot product with
  // eye keeps a plus sign.
  out.at(0, 3) = -Dot(side, eye);
  out.at(1, 3) = -Dot(upward, eye);
  out.at(2, 3) = Dot(forward, eye);
  return out;
}

ViewMatrices LookDownAtAngle(const std::array<float, 3>& boxMin, const std::array<float, 3>& boxMax,
                             float aspect, float elevationDegrees, float azimuthDegrees) {
  std::array<float, 3> centre;
  float radius = 0;
  for (int k = 0; k < 3; ++k) {
    centre[std::size_t(k)] = (boxMin[std::size_t(k)] + boxMax[std::size_t(k)]) / 2;
    float half = (boxMax[std::size_t(k)] - boxMin[std::size_t(k)]) / 2;
    radius += half * half;
  }
  // Half the box diagonal: a unit cube gives sqrt(0.75) ≈ 0.866. The 1e-3 floor keeps a
  // single-point box from giving a zero distance.
  radius = std::max(std::sqrt(radius), 1e-3f);
  // The bounding sphere fits the narrower of the two fields of view.
  float halfView = kFieldOfView * kPi / 360.0f;
  // In a portrait view the horizontal half angle is the narrower one: aspect 0.5 gives
  // atan(tan(22.5°) × 0.5) ≈ 11.7°.
  if (aspect < 1) halfView = std::atan(std::tan(halfView) * aspect);
  // At this distance the sphere touches the view's edges: radius 1 at 22.5 degrees gives about
  // 2.61.
  float distance = radius / std::sin(halfView);
  float elevation = elevationDegrees * kPi / 180.0f;
  float azimuth = azimuthDegrees * kPi / 180.0f;
  ViewMatrices out;
  // The eye sits on a sphere around the centre: elevation 0 and azimuth 0 put it on the +x side,
  // and elevation 90 puts it straight above.
  out.eye = {centre[0] + distance * std::cos(elevation) * std::cos(azimuth),
             centre[1] + distance * std::cos(elevation) * std::sin(azimuth),
             centre[2] + distance * std::sin(elevation)};
  out.view = LookAt(out.eye, centre, {0, 0, 1});
  // The near and far planes bracket the sphere with 1% slack. A near plane that would be zero or
  // behind the eye becomes distance/100, and a non-positive aspect becomes 1.
  out.projection =
      Perspective(kFieldOfView, aspect > 0 ? aspect : 1,
                  distance - radius * 1.01f > 0 ? distance - radius * 1.01f : distance / 100,
                  distance + radius * 1.01f);
  return out;
}

void SetViewUniforms(uint32_t program, const ViewMatrices& camera,
                     const std::array<float, 3>& light) {
  // MV gets the view alone, so the mesh's coordinates are taken as world coordinates.
  Matrix4 mvp = Multiply(camera.projection, camera.view);
  auto location = [program](const char* name) { return glGetUniformLocation(program, name); };
  glUniformMatrix4fv(location("MVP"), 1, GL_FALSE, mvp.m.data());
  glUniformMatrix4fv(location("MV"), 1, GL_FALSE, camera.view.m.data());
  glUniform3f(location("LightPosition_worldspace"), light[0], light[1], light[2]);
  glUniform1f(location("Alpha"), 1.0f);
  glUniform1f(location("Ambient"), 0.35f);
  glUniform1f(location("Diffuse"), 0.65f);
  glUniform1f(location("Specular"), 0.1f);
}
