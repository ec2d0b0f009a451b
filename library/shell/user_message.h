// The library's one way of telling the user something, and the directory
// part of a path.
#pragma once

#include <cstddef>

#include "qs_string/qs_string.h"

// Names the application in message captions; empty unless a program fills it.
extern char applicationTitle[260];

// Shows the text in an OK-only, top-most, task-modal message box owned by the
// window the user is looking at. Blocks until it is closed; always 1.
int ShowMessage(const qsString& text);

// The directory part of `path`, separator included, into `out` (outSize
// bytes). False, with `out` empty, when the path has no '\' or '/' or the
// part does not fit.
bool GetDirectoryPart(const char* path, char* out, std::size_t outSize);
