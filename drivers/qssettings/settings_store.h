// The store that the settings library's exports address: one INI file and a
// section in it, with the stores made since the last commit.
//
// Stores change the in-memory document at once (reads see them) and are
// remembered as pending; a commit takes the folder's lock, reads the file
// again, replays the pending stores onto it (so that concurrent writers of
// other keys lose nothing), writes a temporary file in the same folder,
// syncs it and renames it over the file. A crash before the rename leaves
// the old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "drivers/qssettings/ini_document.h"

namespace qssettings {

// Larger files are refused rather than read whole.
constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;

enum class ReadStatus { Ok, Missing, Failed };

// Reads a whole file of at most kMaxFileBytes. A missing file (or a missing
// folder on the way) is Missing; a folder, a device, a larger file or an I/O
// error is Failed.
ReadStatus ReadWholeFile(const std::string& path, std::string& bytes);

// Replaces `path` with `bytes` atomically: a temporary file in the same
// folder, synced, then renamed over it. The folder must exist.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

class SettingsStore {
 public:
  SettingsStore() = default;
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;
  ~SettingsStore() { Close(); }

  // Commits the current store, then selects the new one and reads its file.
  bool Open(const char* application, const char* category, const char* path);
  bool SetCategory(const char* category);
  bool Store(const char* key, const std::string& value);
  const std::string* Find(const char* key) const;
  bool Commit();
  bool Reload();
  // Commits and closes; false when nothing was open or the commit failed.
  bool Close();

  bool IsOpen() const { return open_; }

 private:
  struct PendingStore {
    std::string section, key, value;
  };

  static std::string SectionName(const std::string& application, const char* category);

  bool open_ = false;
  std::string path_;
  std::string application_;
  std::string section_;
  IniDocument document_;
  std::vector<PendingStore> pending_;
};

}  // namespace qssettings
