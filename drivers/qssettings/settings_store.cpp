/*
 * Backs the single store that the exports address: Open reads the file (a missing one is an empty
 * document) and selects a section, Store edits the in-memory document and appends to pending_, and
 * Find reads that document. Commit takes the folder lock, parses what is on disk now, replays
 * pending_ in order and replaces the file, adopting the merged document only after the write
 * succeeds. Close commits and then resets whatever the outcome, logging a debug line when the
 * commit failed.
 */
#include "drivers/qssettings/settings_store.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "include/ascii.h"
#include "platform/debug_output.h"
#include "platform/file_system.h"
#include "platform/folders.h"

namespace qssettings {
namespace {

// Paths written the Windows way still name the same file here.
std::string NormalisePath(const char* path) {
  std::string out = path;
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

// Examples: "a.ini" gives ".", "/a.ini" gives "/", "cfg/a.ini" gives "cfg".
std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) { return EqualAsciiNoCase(a, b); }

// Serialises commits of every process on the folder.
class FolderLock {
 public:
  // The lock is held for the object's lifetime, so every return from Commit after taking it
  // releases it.
  explicit FolderLock(const std::string& folder) : lock_(platform::LockFolder(folder.c_str())) {}
  ~FolderLock() { platform::UnlockFolder(lock_); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  platform::FolderLock* lock_;
};

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Checked before opening so that a missing file reports Missing, which Open and Commit treat as
  // empty, rather than Failed.
  if (platform::GetFileAttributesA(path.c_str()) == platform::INVALID_FILE_ATTRIBUTES)
    return ReadStatus::Missing;
  std::FILE* file = platform::OpenFile(path.c_str(), "rb");
  if (!file) return ReadStatus::Failed;
  // The file may grow or shrink while it is read; read what is there, up to
  // the limit.
  char block[4096];
  bool failed = false;
  for (;;) {
    std::size_t n = std::fread(block, 1, sizeof block, file);
    bytes.append(block, n);
    // Stops as soon as more than kMaxFileBytes have arrived, holding at most one block past the
    // limit.
    if (bytes.size() > kMaxFileBytes) break;
    if (n < sizeof block) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  std::fclose(file);
  if (failed || bytes.size() > kMaxFileBytes) {
    bytes.clear();
    return ReadStatus::Failed;
  }
  return ReadStatus::Ok;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  return platform::ReplaceFileAtomically(path.c_str(), bytes.data(), bytes.size());
}

std::string SettingsStore::SectionName(const std::string& application, const char* category) {
  // Examples: ("Game", null or "") and ("Game", "GAME") give "Game"; ("Game", "audio") gives
  // "Game/audio".
  if (!category || !*category || EqualIgnoringCase(application, category)) return application;
  return application + '/' + category;
}

bool SettingsStore::Open(const char* application, const char* category, const char* path) {
  // The previous store is committed and closed first, so a call with bad arguments still leaves
  // nothing open.
  if (open_) Close();
  if (!application || !path || !*path) return false;
  std::string section = SectionName(application, category);
  if (!IniDocument::IsValidSection(section)) return false;
  std::string normalised = NormalisePath(path);
  std::string bytes;
  if (ReadWholeFile(normalised, bytes) == ReadStatus::Failed) return false;
  path_ = std::move(normalised);
  application_ = application;
  section_ = std::move(section);
  document_ = IniDocument::Parse(bytes);
  pending_.clear();
  open_ = true;
  return true;
}

bool SettingsStore::SetCategory(const char* category) {
  if (!open_) return false;
  std::string section = SectionName(application_, category);
  if (!IniDocument::IsValidSection(section)) return false;
  section_ = std::move(section);
  return true;
}

bool SettingsStore::Store(const char* key, const std::string& value) {
  if (!open_ || !key || !IniDocument::IsValidKey(key)) return false;
  document_.Set(section_, key, value);
  pending_.push_back({section_, key, value});
  return true;
}

const std::string* SettingsStore::Find(const char* key) const {
  if (!open_ || !key) return nullptr;
  return document_.Find(section_, key);
}

bool SettingsStore::Commit() {
  if (!open_) return false;
  // With nothing pending no folder is created and the file is not touched.
  if (pending_.empty()) return true;
  std::string folder = FolderOf(path_);
  if (!platform::CreateFolderChain(folder)) return false;
  FolderLock lock(folder);
  std::string bytes;
  // Replay onto what is on disk now: another process may have committed
  // other keys since this store was opened.
  if (ReadWholeFile(path_, bytes) == ReadStatus::Failed) return false;
  // A missing file parses to an empty document, so the first commit creates the file.
  IniDocument merged = IniDocument::Parse(bytes);
  for (const auto& p : pending_) merged.Set(p.section, p.key, p.value);
  // On a failed write document_ and pending_ stay as they were, so a later Commit or Close retries
  // the same stores.
  if (!WriteFileAtomically(path_, merged.Serialize())) return false;
  document_ = std::move(merged);
  pending_.clear();
  return true;
}

bool SettingsStore::Reload() {
  if (!open_) return false;
  std::string bytes;
  if (ReadWholeFile(path_, bytes) == ReadStatus::Failed) return false;
  // A failed read leaves the document and pending stores untouched; a successful one drops the
  // pending stores without writing them.
  document_ = IniDocument::Parse(bytes);
  pending_.clear();
  return true;
}

bool SettingsStore::Close() {
  if (!open_) return false;
  bool ok = Commit();
  if (!ok) {
    std::string line = "QsSettings: pending settings could not be written to " + path_;
    platform::OutputDebugStringA(line.c_str());
  }
  // The store is closed even when the commit failed, and its pending stores are lost.
  open_ = false;
  pending_.clear();
  document_ = IniDocument();
  return ok;
}

}  // namespace qssettings
