// Binding of the hook library "ZezaVidazi.dll", loaded on first use.
//
// CallRegisteredHooks returns 1 without doing anything while the library (or
// one of its three exports) is missing, and tries again on the next call.
// After TearDown nothing is loaded again and the call returns 1. Not locked.
#pragma once

#include <cstdint>

#include "drivers/hooks/hooks_abi.h"
#include "platform/dynamic_library.h"

class HookBinding {
 public:
  HookBinding() = default;
  ~HookBinding() { TearDown(); }
  HookBinding(const HookBinding&) = delete;
  HookBinding& operator=(const HookBinding&) = delete;

  // The process-wide binding, constructed on the first call and torn down at
  // process exit.
  static HookBinding& Instance();

  void TearDown();
  bool EnsureLoaded();
  bool IsLoaded() const { return loaded_ != 0; }
  bool IsShutDown() const { return shutDown_; }
  int32_t LoadAttempts() const { return loadAttempts_; }

  // The library's exports; without the library HookRegister and
  // HookUnRegister return 0, CallRegisteredHooks returns 1.
  int32_t HookRegister(int32_t event, ZnHookFunction hook);
  int32_t HookUnRegister(int32_t handle);
  int32_t CallRegisteredHooks(int32_t a, int32_t b, int32_t c, int32_t d);

 private:
  void ClearExports();

  HookRegisterFn hookRegister_ = nullptr;
  HookUnRegisterFn hookUnRegister_ = nullptr;
  CallRegisteredHooksFn callRegisteredHooks_ = nullptr;
  platform::LibraryHandle module_ = nullptr;
  int32_t loaded_ = 0;
  bool shutDown_ = false;
  int32_t loadAttempts_ = 0;
};

// The dispatcher of the process-wide binding.
int32_t CallRegisteredHooks(int32_t a, int32_t b, int32_t c, int32_t d);
