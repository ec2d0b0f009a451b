// Splitting and changing file names. Both '\' and '/' separate folders.
//
// Every function that writes into a caller's buffer takes the buffer's size
// in bytes (terminator included) and never writes past it: a result that
// does not fit is not cut short (a cut name could name another file) but
// replaced by the empty text, or, for ChangeExtension, not written at all.
#pragma once

#include <cstddef>

// The part after the last separator, or the whole path when it has none.
char* GetFileNamePart(const char* path, char* out, std::size_t outSize);

// GetFileNamePart without the text from its last '.' on.
char* GetFileTitle(const char* path, char* out, std::size_t outSize);

// The text after the last '.' anywhere in the path, up to the next separator
// (a dot in a folder name counts too: "C:\dir.old\file" gives "old"). 1
// with that text in `out`; 0 with "" when there is no dot, when the text is
// longer than maxLength (-1: no limit) or when it does not fit.
int GetExtension(const char* path, char* out, std::size_t outSize, int maxLength = -1);

// Replaces the extension of the file name at the end of `path` (the text
// after a '.' that comes after the last separator) by `extension`, or adds
// "." and `extension` when the name has none. 1 when done; 0, with `path`
// unchanged, when the result would not fit in pathSize bytes.
int ChangeExtension(char* path, std::size_t pathSize, const char* extension);
