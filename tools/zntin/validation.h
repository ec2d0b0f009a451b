// The validation checks' verdict on a surface, for info and check.
#pragma once

#include <string>
#include <vector>

class ZnTIN;

namespace zntin {

struct Verdict {
  bool checked = false;  // false when this build has no checks to run
  std::vector<std::string> defects;
};

Verdict ValidateForReport(ZnTIN& surface);

}  // namespace zntin
