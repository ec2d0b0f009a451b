// Injected failures for tests: GFXPICK_DRIVER_FAULTS holds a comma-separated
// list of `Operation=status[@n]`. A matching operation returns the status
// without acting: on every call, or only on its n-th call (from 1) when @n
// is given. Malformed entries are skipped one by one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nvapi::driver {

struct Fault {
  std::string operation;
  std::int32_t status = 0;
  std::uint32_t nthCall = 0;  // 0: every call
};

std::vector<Fault> ParseFaultList(std::string_view text);

// GFXPICK_DRIVER_PAUSE lists `Operation[@n]` entries the same way; this gives
// them as a fault list (status 0) so that one counter serves both.
std::string PauseListAsFaultList(std::string_view text);

class FaultInjector {
 public:
  // Re-reads the list when `text` differs from the last one (call counts
  // start again then).
  void Configure(std::string_view text);
  // Counts one call of `operation`; the status to return instead of acting.
  std::optional<std::int32_t> OnCall(const std::string& operation);

 private:
  std::string text_;
  std::vector<Fault> faults_;
  std::map<std::string, std::uint64_t> calls_;
};

}  // namespace nvapi::driver
