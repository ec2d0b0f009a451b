// Small surfaces for the surface tests, and a capture of the console.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tin/console.h"
#include "tin/zn_tin.h"

// Everything printed through the library's console while it lives.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    Text().clear();
    previous_ = SetConsolePrintHook([](const char* text) { Text() += text; });
  }
  ~ConsoleCapture() { SetConsolePrintHook(previous_); }
  static std::string& Text() {
    static std::string text;
    return text;
  }

 private:
  ZnPrintHook previous_;
};

// Two triangles over the unit square: points 1 (0,0) 2 (1,0) 3 (1,1)
// 4 (0,1), diagonal 1-3.
struct SquareSurface {
  explicit SquareSurface(ZnTIN& tin) : tin(tin) {
    p[0] = tin.AddPoint(0, 0, 0);
    p[1] = tin.AddPoint(1, 0, 1);
    p[2] = tin.AddPoint(1, 1, 2);
    p[3] = tin.AddPoint(0, 1, 3);
    bottom = tin.AddEdge(p[0], p[1]);
    right = tin.AddEdge(p[1], p[2]);
    top = tin.AddEdge(p[2], p[3]);
    left = tin.AddEdge(p[3], p[0]);
    diagonal = tin.AddEdge(p[0], p[2]);
    lower = tin.AddTriangle(bottom, right, diagonal, 0, 1);
    upper = tin.AddTriangle(diagonal, top, left, 0, 1);
  }
  ZnTIN& tin;
  int32_t p[4];
  int32_t bottom, right, top, left, diagonal, lower, upper;
};

// An interior triangle: each of its edges has a triangle on both sides; 0
// when there is none.
inline int32_t InteriorTriangle(ZnTIN& tin) {
  for (int id = tin.Shapes().Next(0); id; id = tin.Shapes().Next(id)) {
    bool inner = true;
    for (int32_t ref : tin.GetTriangle(id)->edges) {
      ZnUniEdge* e = tin.GetUniEdge(std::abs(ref));
      inner = inner && e->positive && e->negative;
    }
    if (inner) return id;
  }
  return 0;
}
