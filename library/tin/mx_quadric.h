// The quadric of squared distances to a set of planes, with the weight of
// the planes it sums.
#pragma once

#include <cmath>

struct MxQuadric {
  // The symmetric 4 x 4 matrix [a b c d]^T [a b c d], upper triangle.
  double aa = 0, ab = 0, ac = 0, ad = 0, bb = 0, bc = 0, bd = 0, cc = 0, cd = 0, dd = 0;
  double weight = 0;

  // The plane a x + b y + c z + d = 0 with a unit normal, counted `w` times.
  static MxQuadric FromPlane(double a, double b, double c, double d, double w) {
    MxQuadric q;
    q.aa = a * a * w, q.ab = a * b * w, q.ac = a * c * w, q.ad = a * d * w;
    q.bb = b * b * w, q.bc = b * c * w, q.bd = b * d * w;
    q.cc = c * c * w, q.cd = c * d * w, q.dd = d * d * w;
    q.weight = w;
    return q;
  }
  MxQuadric& operator+=(const MxQuadric& o) {
    aa += o.aa, ab += o.ab, ac += o.ac, ad += o.ad, bb += o.bb, bc += o.bc, bd += o.bd;
    cc += o.cc, cd += o.cd, dd += o.dd, weight += o.weight;
    return *this;
  }
  double Evaluate(double x, double y, double z) const {
    return x * x * aa + 2 * x * y * ab + 2 * x * z * ac + 2 * x * ad + y * y * bb + 2 * y * z * bc + 2 * y * bd +
           z * z * cc + 2 * z * cd + dd;
  }
  // The point of least error; false when the 3 x 3 system is singular.
  bool Optimize(double* x, double* y, double* z) const {
    double m00 = aa, m01 = ab, m02 = ac, m11 = bb, m12 = bc, m22 = cc;
    double c00 = m11 * m22 - m12 * m12, c01 = m02 * m12 - m01 * m22, c02 = m01 * m12 - m02 * m11;
    double det = m00 * c00 + m01 * c01 + m02 * c02;
    double size = std::abs(m00) + std::abs(m11) + std::abs(m22);
    if (!(std::abs(det) > 1e-12 * size * size * size)) return false;
    double c11 = m00 * m22 - m02 * m02, c12 = m01 * m02 - m00 * m12, c22 = m00 * m11 - m01 * m01;
    double inv = 1 / det;
    *x = -(c00 * ad + c01 * bd + c02 * cd) * inv;
    *y = -(c01 * ad + c11 * bd + c12 * cd) * inv;
    *z = -(c02 * ad + c12 * bd + c22 * cd) * inv;
    return std::isfinite(*x) && std::isfinite(*y) && std::isfinite(*z);
  }
};
