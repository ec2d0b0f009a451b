// Folders and plain-text files.
#pragma once

// 1 when the path names an existing folder.
int IsDirectory(const char* path);

// Creates the folders of a path one after the other and reports whether
// the whole path is a folder afterwards. The first separator (the first
// three for a network path starting with two separators) ends a prefix that
// is kept as it is; every later separator, '\' or '/', ends one folder to
// create. So "/x/y/z" creates /x, /x/y and /x/y/z, while the relative
// "a/b" creates only a/b (a counts as the kept prefix).
int MakeDirectoryPath(const char* path);

// 1 when the first 12200 bytes of the file hold only printable ASCII, tab,
// line feed, carriage return and NUL; 0 for any other byte or when the file
// cannot be opened.
int IsTextFile(const char* path);
