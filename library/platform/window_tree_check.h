// A full check of the window tree's invariants (window_system.cpp states
// them), for tests.
#pragma once

#include <string>

namespace platform {

// True when the tree of live windows keeps its rules; otherwise false with
// the first broken rule in *why.
bool WindowTreeIsConsistent(std::string* why);

}  // namespace platform
