#include "bindings/hook_binding.h"

HookBinding& HookBinding::Instance() {
  static HookBinding binding;
  return binding;
}

void HookBinding::ClearExports() {
  hookRegister_ = nullptr;
  hookUnRegister_ = nullptr;
  callRegisteredHooks_ = nullptr;
}

void HookBinding::TearDown() {
  if (module_) platform::FreeLibrary(module_);
  module_ = nullptr;
  ClearExports();
  loaded_ = 0;
  shutDown_ = true;
}

bool HookBinding::EnsureLoaded() {
  if (shutDown_) return false;
  if (loaded_) return true;
  ++loadAttempts_;
  module_ = platform::LoadLibraryA("ZezaVidazi.dll");
  if (!module_) {
    ClearExports();
    return false;
  }
  hookRegister_ =
      reinterpret_cast<HookRegisterFn>(platform::GetProcAddress(module_, "HookRegister"));
  hookUnRegister_ =
      reinterpret_cast<HookUnRegisterFn>(platform::GetProcAddress(module_, "HookUnRegister"));
  callRegisteredHooks_ = reinterpret_cast<CallRegisteredHooksFn>(
      platform::GetProcAddress(module_, "CallRegisteredHooks"));
  if (!hookRegister_ || !hookUnRegister_ || !callRegisteredHooks_) {
    // Incomplete counts as missing; release it so the next attempt starts clean.
    platform::FreeLibrary(module_);
    module_ = nullptr;
    ClearExports();
    return false;
  }
  loaded_ = 1;
  return true;
}

int32_t HookBinding::HookRegister(int32_t event, ZnHookFunction hook) {
  return EnsureLoaded() ? hookRegister_(event, hook) : 0;
}

int32_t HookBinding::HookUnRegister(int32_t handle) {
  return EnsureLoaded() ? hookUnRegister_(handle) : 0;
}

int32_t HookBinding::CallRegisteredHooks(int32_t a, int32_t b, int32_t c, int32_t d) {
  return EnsureLoaded() ? callRegisteredHooks_(a, b, c, d) : 1;
}

int32_t CallRegisteredHooks(int32_t a, int32_t b, int32_t c, int32_t d) {
  return HookBinding::Instance().CallRegisteredHooks(a, b, c, d);
}
