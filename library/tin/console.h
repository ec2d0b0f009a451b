// The surface library's console: formatted texts go to the registered print
// hook (a command window, a test) and to the debugger output. Messages that
// must reach the user go through ShowMessage instead.
#pragma once

#include <cstdarg>

using ZnPrintHook = void (*)(const char* text);

// Replaces the print hook; null removes it. Returns the previous hook.
ZnPrintHook SetConsolePrintHook(ZnPrintHook hook);

// Formats with the library's format engine and prints the text.
void ZnConsolePrint(const char* format, ...);
void ZnConsolePrintV(const char* format, va_list args);

// Tells the user (the message output routine).
void ZnMessageOutput(const char* text);
