// The headless script reader must take any bytes: either steps or a one-line
// error, and the steps it gives must read back the same when written out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/headless/script.h"

using platform::headless::DescribeStep;
using platform::headless::ParseScript;
using platform::headless::ScriptStep;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptStep> steps;
  std::string error;
  bool ok = ParseScript(bytes, &steps, &error);
  if (!ok && (error.empty() || error.find('\n') != std::string::npos)) std::abort();
  if (ok) {
    std::string written;
    for (const ScriptStep& step : steps) written += DescribeStep(step) + "\n";
    std::vector<ScriptStep> again;
    std::string againError;
    if (!ParseScript(written, &again, &againError) || again.size() != steps.size()) std::abort();
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const ScriptStep& a = steps[i];
      const ScriptStep& b = again[i];
      if (a.kind != b.kind || a.button != b.button || a.milliseconds != b.milliseconds ||
          a.key.virtualKey != b.key.virtualKey || a.key.shift != b.key.shift ||
          a.key.alt != b.key.alt || a.key.control != b.key.control)
        std::abort();
      if (a.kind != ScriptStep::Kind::Key && a.kind != ScriptStep::Kind::FileCancel &&
          a.text != b.text)
        std::abort();
    }
  }
  // Transcript escaping never leaves a raw line break or quote.
  std::string escaped = platform::headless::EscapeForTranscript(bytes);
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    char c = escaped[i];
    if (c == '\n' || c == '\r') std::abort();
    if (c == '"' && (i == 0 || escaped[i - 1] != '\\')) std::abort();
  }
  return 0;
}
