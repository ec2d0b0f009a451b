/*
 * Binds the settings library's thirteen exports behind one process-wide object that loads the
 * library on first use. Each member operation runs EnsureLoaded, which resolves every export and
 * clears them all on any failure, then forwards its arguments and result unchanged; the free
 * functions at the end forward to Instance(). ReadIniStringOr adds a fallback that copies a
 * default text into the caller's buffer.
 */
#include "bindings/settings_binding.h"

#include <cstring>

#include "platform/optional_library.h"

QsSettingsBinding& QsSettingsBinding::Instance() {
  static QsSettingsBinding binding;
  return binding;
}

// Shared by the failed load and TearDown, so no pointer outlives the module it was resolved from.
void QsSettingsBinding::ClearExports() {
  initIni_ = nullptr;
  openIni_ = nullptr;
  storeIniString_ = nullptr;
  storeIniDouble_ = nullptr;
  storeIniLong_ = nullptr;
  readIniString_ = nullptr;
  getIniStringLength_ = nullptr;
  readIniDouble_ = nullptr;
  readIniLong_ = nullptr;
  categoryStorageIni_ = nullptr;
  commitIni_ = nullptr;
  loadIni_ = nullptr;
  unLoadIni_ = nullptr;
}

// shutDown_ is never cleared, so from here on EnsureLoaded returns false before any lookup and
// every operation returns 0.
void QsSettingsBinding::TearDown() {
  if (module_) platform::FreeLibrary(module_);
  module_ = nullptr;
  ClearExports();
  loaded_ = 0;
  shutDown_ = true;
}

bool QsSettingsBinding::EnsureLoaded() {
  if (shutDown_) return false;
  if (loaded_) return true;
  // Counted before the lookup, so each retried failure appears in LoadAttempts; a loaded binding
  // has already returned above without counting.
  ++loadAttempts_;
  // Every export is looked up, so a partial library leaves no stale pointer.
  auto resolveAll = [this](platform::LibraryHandle module) {
    bool all = platform::ResolveExport(module, "InitIni", initIni_);
    all = platform::ResolveExport(module, "OpenIni", openIni_) && all;
    all = platform::ResolveExport(module, "StoreIniString", storeIniString_) && all;
    all = platform::ResolveExport(module, "StoreIniDouble", storeIniDouble_) && all;
    all = platform::ResolveExport(module, "StoreIniLong", storeIniLong_) && all;
    all = platform::ResolveExport(module, "ReadIniString", readIniString_) && all;
    all = platform::ResolveExport(module, "GetIniStringLength", getIniStringLength_) && all;
    all = platform::ResolveExport(module, "ReadIniDouble", readIniDouble_) && all;
    all = platform::ResolveExport(module, "ReadIniLong", readIniLong_) && all;
    all = platform::ResolveExport(module, "CategoryStorageIni", categoryStorageIni_) && all;
    all = platform::ResolveExport(module, "CommitIni", commitIni_) && all;
    all = platform::ResolveExport(module, "LoadIni", loadIni_) && all;
    all = platform::ResolveExport(module, "UnLoadIni", unLoadIni_) && all;
    return all;
  };
  // Anything short of every export resolving leaves loaded_ at 0, so the next operation looks
  // again.
  if (platform::LoadOptionalLibrary("QsSettings.dll", resolveAll, &module_) !=
      platform::OptionalLoad::Loaded) {
    ClearExports();
    return false;
  }
  loaded_ = 1;
  return true;
}

// A 0 result here can mean either that the library is missing or that the export itself returned
// 0.
int32_t QsSettingsBinding::InitIni() { return EnsureLoaded() ? initIni_() : 0; }

int32_t QsSettingsBinding::OpenIni(const char* nameA, const char* nameB, const char* path) {
  return EnsureLoaded() ? openIni_(nameA, nameB, path) : 0;
}

int32_t QsSettingsBinding::StoreIniString(const char* key, const char* text) {
  return EnsureLoaded() ? storeIniString_(key, text) : 0;
}

int32_t QsSettingsBinding::StoreIniDouble(const char* key, double value) {
  return EnsureLoaded() ? storeIniDouble_(key, value) : 0;
}

int32_t QsSettingsBinding::StoreIniLong(const char* key, int32_t value) {
  return EnsureLoaded() ? storeIniLong_(key, value) : 0;
}

int32_t QsSettingsBinding::ReadIniString(const char* key, char* buffer, int32_t size) {
  return EnsureLoaded() ? readIniString_(key, buffer, size) : 0;
}

int32_t QsSettingsBinding::GetIniStringLength(const char* key) {
  return EnsureLoaded() ? getIniStringLength_(key) : 0;
}

int32_t QsSettingsBinding::ReadIniDouble(const char* key, double* value) {
  return EnsureLoaded() ? readIniDouble_(key, value) : 0;
}

int32_t QsSettingsBinding::ReadIniLong(const char* key, int32_t* value) {
  return EnsureLoaded() ? readIniLong_(key, value) : 0;
}

int32_t QsSettingsBinding::CategoryStorageIni(const char* category) {
  return EnsureLoaded() ? categoryStorageIni_(category) : 0;
}

int32_t QsSettingsBinding::CommitIni() { return EnsureLoaded() ? commitIni_() : 0; }

int32_t QsSettingsBinding::LoadIni() { return EnsureLoaded() ? loadIni_() : 0; }

int32_t QsSettingsBinding::UnLoadIni() { return EnsureLoaded() ? unLoadIni_() : 0; }

int32_t QsSettingsBinding::ReadIniStringOr(const char* key, char* buffer, const char* defaultText,
                                           const char* /*description*/, int32_t size) {
  // The default is used only when the read returns 0, which includes the case where the library is
  // missing.
  int32_t found = ReadIniString(key, buffer, size);
  // A null buffer or a size of 0 or less gets nothing copied; only the read's result is passed on.
  if (!found && buffer && size > 0) {
    // The default is the caller's text and may be longer than its buffer.
    const char* text = defaultText ? defaultText : "";
    std::size_t n = std::strlen(text);
    // Cut so the terminator fits: with size 8 and a 12-byte default, 7 bytes are copied and
    // buffer[7] becomes 0.
    if (n >= static_cast<std::size_t>(size)) n = static_cast<std::size_t>(size) - 1;
    // memmove copies correctly even when the default text lies inside the buffer itself.
    std::memmove(buffer, text, n);
    buffer[n] = '\0';
  }
  // The read's own result is returned even after the default was copied, so a 0 still marks a
  // failed read.
  return found;
}

// The first call to any of these constructs the binding and may load the library.
int32_t OpenIni(const char* nameA, const char* nameB, const char* path) {
  return QsSettingsBinding::Instance().OpenIni(nameA, nameB, path);
}

int32_t ReadIniString(const char* key, char* buffer, int32_t size) {
  return QsSettingsBinding::Instance().ReadIniString(key, buffer, size);
}

int32_t StoreIniString(const char* key, const char* text) {
  return QsSettingsBinding::Instance().StoreIniString(key, text);
}

int32_t StoreIniDouble(const char* key, double value) {
  return QsSettingsBinding::Instance().StoreIniDouble(key, value);
}

int32_t StoreIniLong(const char* key, int32_t value) {
  return QsSettingsBinding::Instance().StoreIniLong(key, value);
}

int32_t GetIniStringLength(const char* key) {
  return QsSettingsBinding::Instance().GetIniStringLength(key);
}

int32_t ReadIniDouble(const char* key, double* value) {
  return QsSettingsBinding::Instance().ReadIniDouble(key, value);
}

int32_t ReadIniLong(const char* key, int32_t* value) {
  return QsSettingsBinding::Instance().ReadIniLong(key, value);
}

int32_t CommitIni() { return QsSettingsBinding::Instance().CommitIni(); }

int32_t ReadIniStringOr(const char* key, char* buffer, const char* defaultText,
                        const char* description, int32_t size) {
  return QsSettingsBinding::Instance().ReadIniStringOr(key, buffer, defaultText, description, size);
}
