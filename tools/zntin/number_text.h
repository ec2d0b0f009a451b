// Doubles as the shortest text that reads back as the same double.
#pragma once

#include <string>

namespace zntin {

// Appends the shortest round-trip form of `value` ("0" for -0 too, "1e+300"
// forms kept); NaN and infinities, which no output here may carry, as "0".
void AppendNumber(std::string& text, double value);
std::string NumberText(double value);

}  // namespace zntin
