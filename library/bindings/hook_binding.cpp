/*
 * Resolves the hook library's three exports lazily behind one process-wide binding. Each member
 * call first runs EnsureLoaded, which loads the library and resolves every export, clearing all of
 * them on any failure so that the next call tries again; the free CallRegisteredHooks forwards to
 * Instance(). TearDown frees the module and sets shutDown_, which EnsureLoaded checks before
 * anything else.
 */
#include "bindings/hook_binding.h"

#include "platform/optional_library.h"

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
  // Counted before the load, so every failed try shows in LoadAttempts.
  ++loadAttempts_;
  // Every export is looked up, so a partial library leaves no stale pointer.
  auto resolveAll = [this](platform::LibraryHandle module) {
    bool all = platform::ResolveExport(module, "HookRegister", hookRegister_);
    all = platform::ResolveExport(module, "HookUnRegister", hookUnRegister_) && all;
    return platform::ResolveExport(module, "CallRegisteredHooks", callRegisteredHooks_) && all;
  };
  if (platform::LoadOptionalLibrary("ZezaVidazi.dll", resolveAll, &module_) !=
      platform::OptionalLoad::Loaded) {
    ClearExports();
    return false;
  }
  loaded_ = 1;
  return true;
}

int32_t HookBinding::HookRegister(int32_t event, ZnHookFunction hook) {
  // While the library is missing, each call costs one load attempt.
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
