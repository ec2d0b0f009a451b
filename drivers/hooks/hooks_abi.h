// Binary contract of the hook library "ZezaVidazi.dll" (libZezaVidazi.so
// here): a registry of hooks that the library's components call at events.
#pragma once

#include <stdint.h>

extern "C" {

// A hook receives the four arguments of the dispatch; non-zero lets the
// event go on, 0 objects to it.
typedef int32_t (*ZnHookFunction)(int32_t event, int32_t b, int32_t c, int32_t d);

// Registers `hook` for dispatches whose first argument equals `event`
// (event 0: every dispatch). Returns a handle > 0, or 0 when `hook` is null
// or the handles are used up. Handles are never reused.
typedef int32_t (*HookRegisterFn)(int32_t event, ZnHookFunction hook);
// 1 when the handle was registered and is now removed, else 0.
typedef int32_t (*HookUnRegisterFn)(int32_t handle);
// Calls every hook registered for the event, in registration order, each
// once; 1 when none matched or all returned non-zero, else 0.
typedef int32_t (*CallRegisteredHooksFn)(int32_t event, int32_t b, int32_t c, int32_t d);

}  // extern "C"
