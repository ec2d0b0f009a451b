// Binding of the settings library "QsSettings.dll", loaded on first use.
//
// Every operation returns 0 without doing anything while the library (or
// any of its thirteen exports) is missing, and tries to load it again on the
// next call, without limit. After TearDown nothing is loaded again and every
// operation returns 0. Not locked: callers on several threads serialise
// their calls.
#pragma once

#include <cstdint>

#include "drivers/qssettings/qssettings_abi.h"
#include "platform/dynamic_library.h"

class QsSettingsBinding {
 public:
  // Everything null: nothing is loaded until the first operation.
  QsSettingsBinding() = default;
  ~QsSettingsBinding() { TearDown(); }
  QsSettingsBinding(const QsSettingsBinding&) = delete;
  QsSettingsBinding& operator=(const QsSettingsBinding&) = delete;

  // The process-wide binding: constructed on the first call (the start-up
  // objects call it in their order) and torn down at process exit.
  static QsSettingsBinding& Instance();

  // Releases the library and sets the shut-down flag.
  void TearDown();

  // Loads the library unless it is loaded or the binding was torn down;
  // true when it is loaded with all thirteen exports.
  bool EnsureLoaded();
  bool IsLoaded() const { return loaded_ != 0; }
  bool IsShutDown() const { return shutDown_; }
  // How many times the library was looked for (for tests and diagnostics).
  int32_t LoadAttempts() const { return loadAttempts_; }

  // The library's exports, arguments and results unchanged
  // (drivers/qssettings/qssettings_abi.h describes them).
  int32_t InitIni();
  int32_t OpenIni(const char* nameA, const char* nameB, const char* path);
  int32_t StoreIniString(const char* key, const char* text);
  int32_t StoreIniDouble(const char* key, double value);
  int32_t StoreIniLong(const char* key, int32_t value);
  int32_t ReadIniString(const char* key, char* buffer, int32_t size);
  int32_t GetIniStringLength(const char* key);
  int32_t ReadIniDouble(const char* key, double* value);
  int32_t ReadIniLong(const char* key, int32_t* value);
  int32_t CategoryStorageIni(const char* category);
  int32_t CommitIni();
  int32_t LoadIni();
  int32_t UnLoadIni();

  // ReadIniString; when it fails the default text goes into the buffer (cut
  // to size - 1 bytes and terminated). The description is not used.
  int32_t ReadIniStringOr(const char* key, char* buffer, const char* defaultText,
                          const char* description, int32_t size);

 private:
  void ClearExports();

  QsInitIniFn initIni_ = nullptr;
  QsOpenIniFn openIni_ = nullptr;
  QsStoreIniStringFn storeIniString_ = nullptr;
  QsStoreIniDoubleFn storeIniDouble_ = nullptr;
  QsStoreIniLongFn storeIniLong_ = nullptr;
  QsReadIniStringFn readIniString_ = nullptr;
  QsGetIniStringLengthFn getIniStringLength_ = nullptr;
  QsReadIniDoubleFn readIniDouble_ = nullptr;
  QsReadIniLongFn readIniLong_ = nullptr;
  QsCategoryStorageIniFn categoryStorageIni_ = nullptr;
  QsCommitIniFn commitIni_ = nullptr;
  QsLoadIniFn loadIni_ = nullptr;
  QsUnLoadIniFn unLoadIni_ = nullptr;
  platform::LibraryHandle module_ = nullptr;
  int32_t loaded_ = 0;
  // Kept beside the fields, in the same object, so that a test can use a
  // fresh binding of its own.
  bool shutDown_ = false;
  int32_t loadAttempts_ = 0;
};

// The operations of the process-wide binding, for the library's callers.
int32_t OpenIni(const char* nameA, const char* nameB, const char* path);
int32_t ReadIniString(const char* key, char* buffer, int32_t size);
int32_t StoreIniString(const char* key, const char* text);
int32_t StoreIniDouble(const char* key, double value);
int32_t StoreIniLong(const char* key, int32_t value);
int32_t GetIniStringLength(const char* key);
int32_t ReadIniDouble(const char* key, double* value);
int32_t ReadIniLong(const char* key, int32_t* value);
int32_t CommitIni();
int32_t ReadIniStringOr(const char* key, char* buffer, const char* defaultText,
                        const char* description, int32_t size);
