/*
 * Formatted console text goes to an optional hook and then to Trace. The hook is held atomically,
 * so it can be swapped while other threads print.
 */
#include "tin/console.h"

#include <atomic>

#include "qs_string/format.h"
#include "qs_string/qs_string.h"
#include "shell/user_message.h"

namespace {
std::atomic<ZnPrintHook> printHook{nullptr};
}

ZnPrintHook SetConsolePrintHook(ZnPrintHook hook) { return printHook.exchange(hook); }

void ZnConsolePrintV(const char* format, va_list args) {
  qsString text;
  // A failed format prints nothing at all.
  if (!FormatV(text, format, args)) return;
  const char* bytes = text.GetText();
  if (ZnPrintHook hook = printHook.load()) hook(bytes);
  Trace("%s", bytes);
}

void ZnConsolePrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ZnConsolePrintV(format, args);
  va_end(args);
}

void ZnMessageOutput(const char* text) {
  qsString message;
  message = text;
  ShowMessage(message);
}
