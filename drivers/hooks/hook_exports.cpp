// The hook registry. Hooks are called outside the registry's lock, so a hook
// may register or unregister hooks (the change applies from the next
// dispatch) and hooks on several threads do not wait for each other.
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <vector>

#include "drivers/hooks/hooks_abi.h"
#include "drivers/module_export.h"

#define ZN_HOOK_EXPORT ZN_MODULE_EXPORT

namespace {

struct RegisteredHook {
  int32_t handle;
  int32_t event;
  ZnHookFunction hook;
};

struct Registry {
  std::mutex lock;
  std::vector<RegisteredHook> hooks;  // in registration order
  int32_t lastHandle = 0;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

ZN_HOOK_EXPORT int32_t HookRegister(int32_t event, ZnHookFunction hook) {
  if (!hook) return 0;
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  if (r.lastHandle == INT32_MAX) return 0;
  int32_t handle = ++r.lastHandle;
  r.hooks.push_back({handle, event, hook});
  return handle;
}

ZN_HOOK_EXPORT int32_t HookUnRegister(int32_t handle) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  for (auto it = r.hooks.begin(); it != r.hooks.end(); ++it) {
    if (it->handle == handle) {
      r.hooks.erase(it);
      return 1;
    }
  }
  return 0;
}

ZN_HOOK_EXPORT int32_t CallRegisteredHooks(int32_t event, int32_t b, int32_t c, int32_t d) {
  std::vector<ZnHookFunction> due;
  {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    for (const auto& h : r.hooks)
      if (h.event == 0 || h.event == event) due.push_back(h.hook);
  }
  int32_t result = 1;
  for (ZnHookFunction hook : due)
    if (hook(event, b, c, d) == 0) result = 0;
  return result;
}

static_assert(std::is_same_v<decltype(&HookRegister), HookRegisterFn>);
static_assert(std::is_same_v<decltype(&HookUnRegister), HookUnRegisterFn>);
static_assert(std::is_same_v<decltype(&CallRegisteredHooks), CallRegisteredHooksFn>);
