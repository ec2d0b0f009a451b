/*
 * Writes doubles as their shortest round-trip text with std::to_chars, and writes "0" for zero,
 * for non-finite values and whenever the conversion reports an error.
 */
#include "number_text.h"

#include <charconv>
#include <cmath>

namespace zntin {

void AppendNumber(std::string& text, double value) {
  if (!std::isfinite(value) || value == 0) {
    text += '0';
    return;
  }
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) {
    text += '0';
    return;
  }
  text.append(buffer, end);
}

std::string NumberText(double value) {
  std::string text;
  AppendNumber(text, value);
  return text;
}

}  // namespace zntin
