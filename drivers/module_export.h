// How a stand-in library marks the functions callers look up by name: a DLL
// export on Windows, a visible symbol of the shared object elsewhere.
#pragma once

#ifdef _WIN32
#define ZN_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define ZN_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
