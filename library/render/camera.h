// The matrices of a camera that looks down at a model from an angle.
#pragma once

#include <array>
#include <cstdint>

// Column-major, as OpenGL takes it.
struct Matrix4 {
  std::array<float, 16> m{};
  float& at(int row, int column) { return m[std::size_t(column * 4 + row)]; }
  float at(int row, int column) const { return m[std::size_t(column * 4 + row)]; }
};

Matrix4 IdentityMatrix();
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
// Vertical field of view in degrees.
Matrix4 Perspective(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane);
Matrix4 LookAt(const std::array<float, 3>& eye, const std::array<float, 3>& centre,
               const std::array<float, 3>& up);

struct ViewMatrices {
  Matrix4 view;
  Matrix4 projection;
  std::array<float, 3> eye{};
};

// A camera over the box (z up): looking at its centre from `elevation`
// degrees above the horizon and `azimuth` degrees anticlockwise from the
// +x axis, far enough for the whole box to show in a 45-degree view of the
// given aspect (width / height).
ViewMatrices LookDownAtAngle(const std::array<float, 3>& boxMin, const std::array<float, 3>& boxMax,
                             float aspect, float elevationDegrees, float azimuthDegrees);

// Sets "MVP", "MV", "LightPosition_worldspace" (the light), "Alpha" 1,
// "Ambient", "Diffuse", "Specular" on the program in use; a uniform the
// program lacks is passed over.
void SetViewUniforms(uint32_t program, const ViewMatrices& camera,
                     const std::array<float, 3>& light);
