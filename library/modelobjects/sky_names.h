// The names of the 3D scene's sky boxes, in their fixed order.
#pragma once

#include "qs_string/qs_string.h"

struct SkyNames {
  static constexpr int kCount = 12;
  SkyNames();
  qsString names[kCount];
};
