// Stops the shared context's Xvfb when the test program ends.
#include <gtest/gtest.h>

#include "gl_context.h"

namespace {

class SharedContextEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { gl_test::StopSharedDisplay(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SharedContextEnvironment);

}  // namespace
