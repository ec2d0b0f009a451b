// Binary contract of the settings library "QsSettings.dll" (libQsSettings.so
// here): the thirteen exports with C linkage, narrow UTF-8 texts, 32-bit
// integers. Every export returns 1 on success and 0 on failure, except where
// noted; failures never write past a caller's buffer.
#pragma once

#include <stdint.h>

extern "C" {

// Closes the current store after committing its pending stores; 1.
typedef int32_t (*QsInitIniFn)();
// Selects the store that later calls address: file `path`, section
// `application` (or "application/category" when the category is given and
// differs from the application, ignoring case). Commits the pending stores of
// the previously selected store first. 0 when an argument is null or the file
// exists but cannot be read (later calls then fail until the next open).
typedef int32_t (*QsOpenIniFn)(const char* application, const char* category, const char* path);
// Stores take effect for reads at once and become durable on CommitIni.
typedef int32_t (*QsStoreIniStringFn)(const char* key, const char* text);
typedef int32_t (*QsStoreIniDoubleFn)(const char* key, double value);
typedef int32_t (*QsStoreIniLongFn)(const char* key, int32_t value);
// Copies the value and its terminator into `buffer`; 0 (with `buffer`
// emptied when size >= 1) when the key is missing or the value needs more
// than `size` bytes. Never truncates.
typedef int32_t (*QsReadIniStringFn)(const char* key, char* buffer, int32_t size);
// The buffer size the value needs (its length + 1); 0 when it is missing.
typedef int32_t (*QsGetIniStringLengthFn)(const char* key);
// 1 and the value when the whole text is a number of that type, else 0.
typedef int32_t (*QsReadIniDoubleFn)(const char* key, double* value);
typedef int32_t (*QsReadIniLongFn)(const char* key, int32_t* value);
// Changes the category of the current store (same file and application).
typedef int32_t (*QsCategoryStorageIniFn)(const char* category);
// Writes the pending stores atomically; 1 when nothing was pending.
typedef int32_t (*QsCommitIniFn)();
// Reads the current store's file again, dropping pending stores.
typedef int32_t (*QsLoadIniFn)();
// Commits the pending stores and closes the current store; 0 when none was
// open or the commit failed (the store is closed all the same).
typedef int32_t (*QsUnLoadIniFn)();

}  // extern "C"
