// The validation checks' verdict on a surface, for info and check.
#pragma once

#include <string>
#include <vector>

class ZnTIN;

namespace zntin {

struct Verdict {
  std::vector<std::string> defects;
};

Verdict ValidateForReport(ZnTIN& surface);

}  // namespace zntin
