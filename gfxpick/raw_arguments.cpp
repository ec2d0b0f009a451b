/*
 * Copies main's argument bytes into one function-local vector and returns pointers into it by
 * index.
 */
#include "gfxpick/raw_arguments.h"

#include <vector>

namespace {

std::vector<std::string>& Kept() {
  static std::vector<std::string> kept;
  return kept;
}

}  // namespace

void KeepRawArguments(int argc, char** argv) {
  auto& kept = Kept();
  kept.clear();
  // A null argv or entry becomes an empty string, so indexes stay aligned with argc.
  for (int i = 0; i < argc; ++i) kept.emplace_back(argv && argv[i] ? argv[i] : "");
}

const std::string* RawArgument(std::size_t index) {
  const auto& kept = Kept();
  return index < kept.size() ? &kept[index] : nullptr;
}
