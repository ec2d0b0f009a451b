// A hook library that lacks "HookUnRegister"; its dispatcher answers 7, so
// a binding that wrongly used it would show.
#include <cstdint>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int32_t HookRegister(int32_t, void*) { return 1; }
EXPORT int32_t CallRegisteredHooks(int32_t, int32_t, int32_t, int32_t) { return 7; }
