// What the operating-system files of the process service share with the
// portable part: the store of the process arguments, filled by InitProcess.
#pragma once

#include <string>
#include <vector>

namespace platform::internal {

std::vector<std::u16string>& CommandLineArgs();

}  // namespace platform::internal
