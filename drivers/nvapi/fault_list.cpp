/*
 * Parses the test fault list into Fault records and counts calls per operation, so a caller knows
 * when to return an injected status instead of acting. ParseFaultList splits the text on commas
 * and hands each piece to ParseEntry. ParseEntry trims spaces, checks the name, and reads a signed
 * 32-bit status and an optional call number. A bad piece is dropped without stopping the others.
 * FaultInjector::Configure rebuilds the list only when its text changes, and OnCall then counts
 * the call and returns the status of the first matching fault. PauseListAsFaultList rewrites pause
 * entries into the same syntax.
 */
#include "drivers/nvapi/fault_list.h"

#include <cctype>
#include <limits>

namespace nvapi::driver {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Decimal digits only; false on overflow past `limit`.
bool ParseUnsigned(std::string_view s, std::uint64_t limit, std::uint64_t* value) {
  // The limit is checked after every digit, and no limit passed here exceeds 2^32, so v never
  // wraps. Text longer than 20 characters is rejected outright, even when it is all leading zeros.
  if (s.empty() || s.size() > 20) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > limit) return false;
  }
  *value = v;
  return true;
}

bool ParseStatus(std::string_view s, std::int32_t* status) {
  bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  std::uint64_t magnitude = 0;
  // The negative range is one larger: "-2147483648" is accepted, while "2147483648" is rejected.
  std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  if (!ParseUnsigned(s, limit, &magnitude)) return false;
  *status = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
  return true;
}

bool IsOperationName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

std::optional<Fault> ParseEntry(std::string_view entry) {
  auto eq = entry.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  Fault fault;
  std::string_view name = Trim(entry.substr(0, eq));
  std::string_view rest = Trim(entry.substr(eq + 1));
  if (!IsOperationName(name)) return std::nullopt;
  fault.operation = std::string(name);
  // Without '@', substr(0, npos) takes all of the rest. For example, "SaveSettings = -107 @ 2"
  // gives status -107 on the second call only. "@0" is rejected because nthCall 0 means every
  // call.
  auto at = rest.find('@');
  std::string_view status = Trim(rest.substr(0, at));
  if (!ParseStatus(status, &fault.status)) return std::nullopt;
  if (at != std::string_view::npos) {
    std::uint64_t nth = 0;
    if (!ParseUnsigned(Trim(rest.substr(at + 1)), std::numeric_limits<std::uint32_t>::max(),
                       &nth) ||
        nth == 0)
      return std::nullopt;
    fault.nthCall = static_cast<std::uint32_t>(nth);
  }
  return fault;
}

}  // namespace

std::vector<Fault> ParseFaultList(std::string_view text) {
  std::vector<Fault> faults;
  while (!text.empty()) {
    auto comma = text.find(',');
    // Empty pieces, such as the one between ",,", have no '=' and are skipped like any other
    // malformed entry.
    if (auto fault = ParseEntry(text.substr(0, comma))) faults.push_back(std::move(*fault));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return faults;
}

void FaultInjector::Configure(std::string_view text) {
  if (text == text_) return;
  text_ = std::string(text);
  faults_ = ParseFaultList(text);
  calls_.clear();
}

std::optional<std::int32_t> FaultInjector::OnCall(const std::string& operation) {
  if (faults_.empty()) return std::nullopt;
  // The counter is raised before matching, so the first call is number 1. Once any fault is
  // listed, every operation is counted, including ones no fault names.
  std::uint64_t call = ++calls_[operation];
  for (const Fault& f : faults_) {
    // The first match in list order wins. With "X=-1@2,X=-5", the second call of X returns -1 and
    // every other call returns -5.
    if (f.operation == operation && (f.nthCall == 0 || f.nthCall == call)) return f.status;
  }
  return std::nullopt;
}

std::string PauseListAsFaultList(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::string_view entry = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    std::size_t at = entry.find('@');
    if (!out.empty()) out += ',';
    // "SaveSettings@3,LoadSettings" becomes "SaveSettings=0@3,LoadSettings=0". Entries are not
    // checked here; ParseFaultList drops the malformed ones later.
    out += std::string(entry.substr(0, at)) + "=0";
    if (at != std::string_view::npos) out += std::string(entry.substr(at));
  }
  return out;
}

}  // namespace nvapi::driver
