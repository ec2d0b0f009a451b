/*
 * Runs the validation checks on one input, printing each defect as "FILE: defect" on stdout and a
 * count on stderr. It returns kFailed when any defect was found, and otherwise kDone.
 */
#include <cstdio>

#include "commands.h"
#include "failure.h"
#include "surface_input.h"
#include "validation.h"

namespace zntin {

int RunCheck(const CommandLine& line) {
  const std::string& input = line.files[0];
  InputFormat format = DetectFileFormat(input);
  std::unique_ptr<ZnTIN> surface = LoadSurface(input, format, ReadOptions{});
  Verdict verdict = ValidateForReport(*surface);
  for (const std::string& defect : verdict.defects) std::printf("%s: %s\n", input.c_str(), defect.c_str());
  if (!verdict.defects.empty()) {
    // Flushing stdout first keeps the defect lines ahead of the stderr summary when both streams
    // go to one terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "zntin: %s: %zu defect(s)\n", input.c_str(), verdict.defects.size());
    return kFailed;
  }
  if (!line.quiet) std::printf("%s: all checks pass\n", input.c_str());
  return kDone;
}

}  // namespace zntin
