#include "drivers/qssettings/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "include/ascii.h"
#include "platform/debug_output.h"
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

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) { return EqualAsciiNoCase(a, b); }

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Serialises commits of every process on the folder (flock on the folder
// itself, so no lock file is left behind).
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
    ::close(fd);
    return ReadStatus::Failed;
  }
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // The file may grow or shrink while it is read; read what is there, up to
  // the limit.
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > kMaxFileBytes) break;
      bytes.resize(bytes.size() + 4096);
    }
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      bytes.clear();
      return ReadStatus::Failed;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > kMaxFileBytes) {
    bytes.clear();
    return ReadStatus::Failed;
  }
  bytes.resize(got);
  return ReadStatus::Ok;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  std::string folder = FolderOf(path);
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  std::string temp = folder + "/." + name + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  mode_t mode = 0644;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk before the commit counts.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::string SettingsStore::SectionName(const std::string& application, const char* category) {
  if (!category || !*category || EqualIgnoringCase(application, category)) return application;
  return application + '/' + category;
}

bool SettingsStore::Open(const char* application, const char* category, const char* path) {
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
  if (pending_.empty()) return true;
  std::string folder = FolderOf(path_);
  if (!platform::CreateFolderChain(folder)) return false;
  FolderLock lock(folder);
  std::string bytes;
  // Replay onto what is on disk now: another process may have committed
  // other keys since this store was opened.
  if (ReadWholeFile(path_, bytes) == ReadStatus::Failed) return false;
  IniDocument merged = IniDocument::Parse(bytes);
  for (const auto& p : pending_) merged.Set(p.section, p.key, p.value);
  if (!WriteFileAtomically(path_, merged.Serialize())) return false;
  document_ = std::move(merged);
  pending_.clear();
  return true;
}

bool SettingsStore::Reload() {
  if (!open_) return false;
  std::string bytes;
  if (ReadWholeFile(path_, bytes) == ReadStatus::Failed) return false;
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
  open_ = false;
  pending_.clear();
  document_ = IniDocument();
  return ok;
}

}  // namespace qssettings
