#include "tin/exact_predicates.h"

#include <cmath>
#include <cstddef>

namespace {
// Error-free transformations: a + b = s + e and a * b = p + e exactly.
inline void TwoSum(double a, double b, double& s, double& e) {
  s = a + b;
  double bv = s - a;
  double av = s - bv;
  e = (a - av) + (b - bv);
}

inline void TwoProduct(double a, double b, double& p, double& e) {
  p = a * b;
  e = std::fma(a, b, -p);
}

// Adds b to the non-overlapping expansion e (length n, smallest first);
// zero components are dropped. Returns the new length.
std::size_t Grow(double* e, std::size_t n, double b) {
  double q = b;
  std::size_t out = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double s, err;
    TwoSum(q, e[i], s, err);
    q = s;
    if (err != 0) e[out++] = err;
  }
  if (q != 0 || out == 0) e[out++] = q;
  return out;
}
}  // namespace

double Orient2DExact(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c, double det) {
  // Exact: ax*by - ax*cy - ay*bx + ay*cx + bx*cy - by*cx.
  const double terms[6][2] = {{a.x, b.y},  {-a.x, c.y}, {-a.y, b.x},
                              {a.y, c.x},  {b.x, c.y},  {-b.y, c.x}};
  double e[16];
  std::size_t n = 0;
  for (const auto& t : terms) {
    double p, err;
    TwoProduct(t[0], t[1], p, err);
    n = Grow(e, n, err);
    n = Grow(e, n, p);
  }
  // The largest component carries the sign.
  double sign = e[n - 1];
  if (sign == 0) return 0;
  // Keep the rounded magnitude where it agrees, else a token of the sign.
  if ((sign > 0) == (det > 0) && det != 0) return det;
  return sign > 0 ? 1e-300 : -1e-300;
}
