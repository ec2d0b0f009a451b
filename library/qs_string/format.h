// The library's own printf-like format engine.
//
// Beside the usual conversions it has three text extensions: q (single
// quotes doubled; null gives "(NULL)"), Q (as q, in single quotes; null gives
// NULL) and z (as s, and the heap text is released with free). Floating-point
// output takes at most 16 significant digits from the value; an infinite
// value prints "NaN". 'l' reads a 32-bit argument, "ll" a 64-bit one.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "qs_string/qs_string.h"

using FormatReallocFunction = void* (*)(void* block, std::size_t size);

// Where the engine's output goes.
struct FormatSink {
  char* initialBlock;   // supplied by the caller
  char* text;           // the initial block or a heap block
  std::size_t used;     // bytes written
  std::size_t total;    // bytes offered, including those that did not fit
  std::size_t allocated;
  FormatReallocFunction reallocate;  // null for a fixed block
  bool failed;                       // a heap block could not be had
};

// Initialises a sink over a caller block of `size` bytes (at least 1).
void InitFormatSink(FormatSink& sink, char* block, std::size_t size,
                    FormatReallocFunction reallocate);

// Runs the engine; returns the number of bytes produced, or -1 when a heap
// block for a q or Q conversion cannot be had.
int FormatToSink(FormatSink& sink, bool allowExtensions, const char* format, va_list args);

// With a reallocation function: always a heap text the caller releases with
// free, or null when memory runs out. Without one: the initial block, cut at
// its size.
char* FormatToHeap(FormatReallocFunction reallocate, bool allowExtensions, char* initialBlock,
                   std::size_t blockSize, const char* format, va_list args);

// The string's text becomes the output; 1, or 0 with the text unchanged when
// the engine produced nothing.
int Format(qsString& out, const char* format, ...);
int FormatV(qsString& out, const char* format, va_list args);

// Formats and writes the text to the debugger output; no line end is added.
int Trace(const char* format, ...);
