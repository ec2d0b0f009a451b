#include "platform/kernel_objects.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/folders.h"
#include "platform/last_error.h"
#include "platform/process.h"
#include "platform/text.h"

namespace platform {
namespace {

enum class Kind : uint32_t { Mutex = 1, Semaphore = 2, Event = 3 };

constexpr uint32_t kMagic = 0x4f4b4e5a;  // "ZNKO"
constexpr uint32_t kLayoutVersion = 2;  // 2: the name is kept in the block
constexpr const char* kObjectPrefix = "obj-";
constexpr const char* kLockFileName = ".lock";
// The longest name the platform allows, in UTF-16 units.
constexpr std::size_t kMaxNameUnits = 260;
// Encoded names longer than this are shortened and given a digest.
constexpr std::size_t kMaxPlainFileName = 200;

// The object itself. Named objects keep it in a file mapped by every process
// that holds them; unnamed ones on the heap.
struct SharedBlock {
  uint32_t magic;
  uint32_t version;
  uint32_t kind;
  uint32_t reserved;
  // Mutex kind: a robust recursive mutex is the object, so the system tells
  // us when its owner ends (EOWNERDEAD) and keeps the recursion count.
  pthread_mutex_t mutex;
  // Semaphore count or event state (0 or 1); waiters sleep on it with a
  // futex, which leaves no waiter bookkeeping behind when a process dies.
  int32_t value;
  int32_t maximum;
  int32_t manualReset;
  // Mutex kind: who owns it and how often, written only by the owner. Lets
  // ReleaseMutex refuse a non-owner and lets a closing process see whether
  // one of its live threads still owns the mutex.
  int32_t ownerPid;
  int32_t ownerTid;
  int32_t recursion;
  // The object's full name: long names share a file name only through their
  // digest, and this tells them apart.
  uint32_t nameUnits;
  char16_t name[kMaxNameUnits];
};

// One per object per process: all handles of this process share it, so the
// object is mapped once (the robust mutex's bookkeeping needs one address).
struct ObjectState {
  Kind kind = Kind::Mutex;
  std::string filePath;  // empty for unnamed objects
  std::u16string name;
  int fd = -1;
  SharedBlock* block = nullptr;
  ~ObjectState();
};

struct Registry {
  std::mutex lock;
  uintptr_t nextHandle = 0x10;
  std::unordered_map<uintptr_t, std::shared_ptr<ObjectState>> handles;
  std::map<std::string, std::weak_ptr<ObjectState>> named;
  // Objects whose handles are all closed while a thread still owns the mutex.
  std::vector<std::shared_ptr<ObjectState>> retained;
};

// Never destroyed, so exit actions that close handles still find it.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

timespec MonotonicDeadline(unsigned long milliseconds) {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += time_t(milliseconds / 1000);
  t.tv_nsec += long(milliseconds % 1000) * 1000000;
  if (t.tv_nsec >= 1000000000) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000;
  }
  return t;
}

// Sleeps while *word == expected, at most `ms` milliseconds (negative: no limit).
void FutexWait(int32_t* word, int32_t expected, int64_t ms) {
  timespec relative{};
  timespec* timeout = nullptr;
  if (ms >= 0) {
    relative.tv_sec = time_t(ms / 1000);
    relative.tv_nsec = long(ms % 1000) * 1000000;
    timeout = &relative;
  }
  syscall(SYS_futex, word, FUTEX_WAIT, expected, timeout, nullptr, 0);
}

void FutexWakeAll(int32_t* word) {
  syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

int32_t ThisThread() { return int32_t(::gettid()); }

// Bookkeeping right after the calling thread acquired the mutex.
void NoteAcquired(SharedBlock* block, bool abandoned) {
  if (abandoned) block->recursion = 0;
  ++block->recursion;
  std::atomic_ref<int32_t>(block->ownerPid).store(int32_t(::getpid()));
  std::atomic_ref<int32_t>(block->ownerTid).store(ThisThread());
}

bool OwnedByCallingThread(SharedBlock* block) {
  return std::atomic_ref<int32_t>(block->ownerPid).load() == int32_t(::getpid()) &&
         std::atomic_ref<int32_t>(block->ownerTid).load() == ThisThread() && block->recursion > 0;
}

// True when a live thread of this process owns the mutex.
bool OwnedByThisProcess(SharedBlock* block) {
  int32_t pid = std::atomic_ref<int32_t>(block->ownerPid).load();
  int32_t tid = std::atomic_ref<int32_t>(block->ownerTid).load();
  return pid == int32_t(::getpid()) && tid != 0 && ::syscall(SYS_tgkill, pid, tid, 0) == 0;
}

bool InitMutex(pthread_mutex_t* mutex, bool shared) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutexattr_setpshared(&attr, shared ? PTHREAD_PROCESS_SHARED : PTHREAD_PROCESS_PRIVATE);
  int rc = pthread_mutex_init(mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  return rc == 0;
}

struct CreateParams {
  Kind kind;
  bool initialOwner = false;
  long initialCount = 0;
  long maximumCount = 0;
  bool manualReset = false;
  bool initialState = false;
};

bool InitBlock(SharedBlock* block, const CreateParams& params, bool shared,
               std::u16string_view name = {}) {
  block->version = kLayoutVersion;
  block->nameUnits = uint32_t(name.size());
  std::copy(name.begin(), name.end(), block->name);
  block->kind = uint32_t(params.kind);
  if (!InitMutex(&block->mutex, shared)) return false;
  block->value =
      params.kind == Kind::Semaphore ? int32_t(params.initialCount) : (params.initialState ? 1 : 0);
  block->maximum = int32_t(params.maximumCount);
  block->manualReset = params.manualReset ? 1 : 0;
  std::atomic_ref<uint32_t>(block->magic).store(kMagic, std::memory_order_release);
  return true;
}

// ---- the folder of named objects -------------------------------------------

bool OwnedPrivateFolder(const std::string& path) {
  ::mkdir(path.c_str(), 0700);
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// Serialises creation, opening and removal of named objects among all
// processes (and threads: each lock has its own open file). The lock file is
// removed with the last object, so re-check after locking that the file
// locked is still the one in the folder.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : folder_(folder), path_(folder + "/" + kLockFileName) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd_ < 0 && errno == ENOENT && attempt == 0) {
        // The folder went away since it was looked up (someone tidied it): again.
        ::mkdir(folder_.c_str(), 0700);
        continue;
      }
      if (fd_ < 0) return;
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
      struct stat locked {
      }, current{};
      if (::fstat(fd_, &locked) == 0 && ::stat(path_.c_str(), &current) == 0 &&
          locked.st_dev == current.st_dev && locked.st_ino == current.st_ino)
        return;
      ::close(fd_);
      fd_ = -1;
    }
  }
  // Removes the lock file too when no object is left in the folder.
  ~FolderLock() {
    if (fd_ < 0) return;
    RemoveIfFolderEmpty();
    ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

 private:
  void RemoveIfFolderEmpty() {
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return;
    bool empty = true;
    while (dirent* entry = ::readdir(dir)) {
      if (std::string(entry->d_name).rfind(kObjectPrefix, 0) == 0) {
        empty = false;
        break;
      }
    }
    ::closedir(dir);
    if (empty) ::unlink(path_.c_str());
  }

  std::string folder_;
  std::string path_;
  int fd_ = -1;
};

std::string FolderOf(const std::string& filePath) {
  return filePath.substr(0, filePath.rfind('/'));
}

ObjectState::~ObjectState() {
  if (filePath.empty()) {
    if (block) {
      pthread_mutex_destroy(&block->mutex);
      delete block;
    }
    return;
  }
  std::string folder = FolderOf(filePath);
  FolderLock folderLock(folder);
  if (block) ::munmap(block, sizeof(SharedBlock));
  if (fd >= 0) {
    // Every holder keeps a shared lock; taking the exclusive one proves that
    // this process was the last.
    bool last = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (last && folderLock.ok()) ::unlink(filePath.c_str());
    ::close(fd);
  }
}

// A 128-bit digest of a long name (two independent 64-bit hashes): only
// needed to keep file names short, the name in the block settles identity.
std::string NameDigest(const std::string& utf8) {
  auto hash = [&](uint64_t h, uint64_t multiplier) {
    for (unsigned char c : utf8) {
      h = (h ^ c) * multiplier;
      h ^= h >> 29;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
  };
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (uint64_t h : {hash(0xcbf29ce484222325ULL, 0x100000001b3ULL),
                     hash(0x84222325cbf29ce4ULL, 0x9e3779b97f4a7c15ULL)}) {
    for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(h >> shift) & 15];
  }
  return out;
}

// Names become file names: bytes other than letters, digits, '-', '_' and
// '.' are written as %XX, so no name can reach outside the folder. Names
// whose encoding is too long for a file name keep its start and add '~' and
// a digest of the whole name ('~' never appears in an encoded name).
bool FileNameFor(const char16_t* name, std::string* fileName) {
  std::size_t units = WideLength(name);
  if (units > kMaxNameUnits) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  bool ok = false;
  std::string utf8 = ToUtf8(std::u16string_view(name, units), &ok);
  if (!ok) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = kObjectPrefix;
  for (unsigned char c : utf8) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (out.size() > kMaxPlainFileName) {
    std::size_t keep = 100;
    // Never cut inside a %XX.
    if (out[keep - 1] == '%') keep -= 1;
    else if (out[keep - 2] == '%') keep -= 2;
    out = out.substr(0, keep) + "~" + NameDigest(utf8);
  }
  *fileName = out;
  return true;
}

KernelHandle NewHandle(Registry& registry, std::shared_ptr<ObjectState> state) {
  uintptr_t value = registry.nextHandle++;
  registry.handles.emplace(value, std::move(state));
  return reinterpret_cast<KernelHandle>(value);
}

std::shared_ptr<ObjectState> LookUp(KernelHandle handle) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto it = registry.handles.find(reinterpret_cast<uintptr_t>(handle));
  if (it == registry.handles.end()) return nullptr;
  return it->second;
}

KernelHandle CreateUnnamed(const CreateParams& params) {
  auto state = std::make_shared<ObjectState>();
  state->kind = params.kind;
  state->block = new SharedBlock{};
  if (!InitBlock(state->block, params, false)) {
    delete state->block;
    state->block = nullptr;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (params.kind == Kind::Mutex && params.initialOwner) {
    pthread_mutex_lock(&state->block->mutex);
    NoteAcquired(state->block, false);
  }
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  SetLastError(ERROR_SUCCESS);
  return NewHandle(registry, std::move(state));
}

bool MapBlock(ObjectState& state) {
  void* address =
      ::mmap(nullptr, sizeof(SharedBlock), PROT_READ | PROT_WRITE, MAP_SHARED, state.fd, 0);
  if (address == MAP_FAILED) return false;
  state.block = static_cast<SharedBlock*>(address);
  return true;
}

// Opens (create == false) or creates-or-opens a named object. `params.kind`
// is the kind asked for.
KernelHandle OpenNamed(const char16_t* name, const CreateParams& params, bool create) {
  std::string fileName;
  if (!FileNameFor(name, &fileName)) return nullptr;
  std::string folder = KernelObjectFolder();
  if (folder.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::string path = folder + "/" + fileName;
  std::u16string fullName(name, WideLength(name));

  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto known = registry.named.find(path);
  if (known != registry.named.end()) {
    if (auto state = known->second.lock()) {
      if (state->kind != params.kind || state->name != fullName) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      SetLastError(create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
      return NewHandle(registry, std::move(state));
    }
  }

  FolderLock folderLock(folder);
  if (!folderLock.ok()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto state = std::make_shared<ObjectState>();
  state->kind = params.kind;
  state->filePath = path;
  state->name = fullName;
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
  state->fd = ::open(path.c_str(), flags, 0600);
  if (state->fd < 0) {
    state->filePath.clear();
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Failures below clean up here: the state's destructor would take the
  // folder lock a second time.
  auto discard = [&](bool removeFile, unsigned long error) {
    if (state->block) ::munmap(state->block, sizeof(SharedBlock));
    state->block = nullptr;
    if (removeFile) ::unlink(path.c_str());
    ::close(state->fd);
    state->fd = -1;
    state->filePath.clear();
    SetLastError(error);
    return nullptr;
  };
  struct stat file {};
  if (::fstat(state->fd, &file) != 0 || !S_ISREG(file.st_mode))
    return discard(false, ERROR_INVALID_HANDLE);  // something else took the name's file
  bool nobodyHoldsIt = ::flock(state->fd, LOCK_EX | LOCK_NB) == 0;
  bool created = false;
  if (nobodyHoldsIt) {
    // Without a holder the file is new or left by a process that ended
    // without closing it: opening finds nothing, creating starts afresh.
    if (!create) return discard(true, ERROR_FILE_NOT_FOUND);
    if (::ftruncate(state->fd, 0) != 0 || ::ftruncate(state->fd, sizeof(SharedBlock)) != 0 ||
        !MapBlock(*state) || !InitBlock(state->block, params, true, fullName))
      return discard(true, ERROR_NOT_ENOUGH_MEMORY);
    created = true;
  } else {
    struct stat st {};
    if (::fstat(state->fd, &st) != 0 || st.st_size < off_t(sizeof(SharedBlock)) ||
        !MapBlock(*state) ||
        std::atomic_ref<uint32_t>(state->block->magic).load(std::memory_order_acquire) != kMagic ||
        state->block->version != kLayoutVersion || state->block->kind != uint32_t(params.kind) ||
        std::u16string_view(state->block->name,
                            std::min<std::size_t>(state->block->nameUnits, kMaxNameUnits)) !=
            fullName)
      return discard(false, ERROR_INVALID_HANDLE);
  }
  // Hold the object for as long as this process has it open.
  ::flock(state->fd, LOCK_SH);
  if (created && params.kind == Kind::Mutex && params.initialOwner) {
    pthread_mutex_lock(&state->block->mutex);
    NoteAcquired(state->block, false);
  }
  registry.named[path] = state;
  SetLastError(create && !created ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return NewHandle(registry, std::move(state));
}

KernelHandle CreateOrOpen(const char16_t* name, const CreateParams& params) {
  if (name == nullptr || name[0] == 0) return CreateUnnamed(params);
  return OpenNamed(name, params, true);
}

KernelHandle OpenExisting(const char16_t* name, Kind kind) {
  if (name == nullptr || name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  CreateParams params{kind};
  return OpenNamed(name, params, false);
}

std::shared_ptr<ObjectState> LookUpKind(KernelHandle handle, Kind kind) {
  auto state = LookUp(handle);
  if (!state || state->kind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return state;
}

unsigned long WaitMutex(ObjectState& state, unsigned long milliseconds) {
  pthread_mutex_t* mutex = &state.block->mutex;
  int rc;
  if (milliseconds == INFINITE) {
    rc = pthread_mutex_lock(mutex);
  } else if (milliseconds == 0) {
    rc = pthread_mutex_trylock(mutex);
  } else {
    timespec deadline = MonotonicDeadline(milliseconds);
    rc = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
  }
  if (rc == 0) {
    NoteAcquired(state.block, false);
    return WAIT_OBJECT_0;
  }
  if (rc == EOWNERDEAD) {
    pthread_mutex_consistent(mutex);
    NoteAcquired(state.block, true);
    return WAIT_ABANDONED;
  }
  if (rc == EBUSY || rc == ETIMEDOUT) return WAIT_TIMEOUT;
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

// Semaphores and events: take the value when `take` says it is signalled.
template <typename TryTake>
unsigned long WaitValue(ObjectState& state, unsigned long milliseconds, TryTake take) {
  int32_t* word = &state.block->value;
  int64_t deadline = milliseconds == INFINITE ? -1 : NowMs() + int64_t(milliseconds);
  for (;;) {
    std::atomic_ref<int32_t> value(*word);
    if (take(value)) return WAIT_OBJECT_0;
    int64_t remaining = -1;
    if (deadline >= 0) {
      remaining = deadline - NowMs();
      if (remaining <= 0) return WAIT_TIMEOUT;
    }
    FutexWait(word, 0, remaining);
  }
}

}  // namespace

std::string KernelObjectFolder() {
  std::string folder = GetEnvironmentVariable("ZN_KERNEL_DIR");
  if (!folder.empty()) {
    CreateFolderChain(folder);
    return folder;
  }
  std::string runtime = GetEnvironmentVariable("XDG_RUNTIME_DIR");
  std::string uid = std::to_string(::getuid());
  // The runtime folder only when it is there and ours: after su, or once its
  // session has ended, it names a folder that is missing or someone else's.
  if (!runtime.empty()) {
    struct stat st {};
    if (::stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
      folder = runtime + "/zn-kernel";
      if (OwnedPrivateFolder(folder)) return folder;
    }
  }
  struct stat st {};
  bool shm = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode);
  folder = (shm ? std::string("/dev/shm") : GetFolderPath(Folder::Temp)) + "/zn-" + uid;
  // A shared parent: accept only a folder of our own that nobody else can use.
  return OwnedPrivateFolder(folder) ? folder : std::string();
}

KernelHandle CreateMutexW(const SecurityAttributes*, bool initialOwner, const char16_t* name) {
  CreateParams params{Kind::Mutex};
  params.initialOwner = initialOwner;
  return CreateOrOpen(name, params);
}

KernelHandle CreateSemaphoreW(const SecurityAttributes*, long initialCount, long maximumCount,
                              const char16_t* name) {
  if (maximumCount <= 0 || maximumCount > INT32_MAX || initialCount < 0 ||
      initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  CreateParams params{Kind::Semaphore};
  params.initialCount = initialCount;
  params.maximumCount = maximumCount;
  return CreateOrOpen(name, params);
}

KernelHandle CreateEventW(const SecurityAttributes*, bool manualReset, bool initialState,
                          const char16_t* name) {
  CreateParams params{Kind::Event};
  params.manualReset = manualReset;
  params.initialState = initialState;
  return CreateOrOpen(name, params);
}

KernelHandle OpenMutexW(unsigned long, bool, const char16_t* name) {
  return OpenExisting(name, Kind::Mutex);
}

KernelHandle OpenSemaphoreW(unsigned long, bool, const char16_t* name) {
  return OpenExisting(name, Kind::Semaphore);
}

KernelHandle OpenEventW(unsigned long, bool, const char16_t* name) {
  return OpenExisting(name, Kind::Event);
}

bool ReleaseMutex(KernelHandle mutex) {
  auto state = LookUpKind(mutex, Kind::Mutex);
  if (!state) return false;
  SharedBlock* block = state->block;
  if (!OwnedByCallingThread(block)) {
    SetLastError(ERROR_NOT_OWNER);
    return false;
  }
  if (--block->recursion == 0) {
    std::atomic_ref<int32_t>(block->ownerTid).store(0);
    std::atomic_ref<int32_t>(block->ownerPid).store(0);
  }
  pthread_mutex_unlock(&block->mutex);
  return true;
}

bool ReleaseSemaphore(KernelHandle semaphore, long releaseCount, long* previousCount) {
  auto state = LookUpKind(semaphore, Kind::Semaphore);
  if (!state) return false;
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::atomic_ref<int32_t> value(state->block->value);
  int32_t current = value.load();
  for (;;) {
    if (int64_t(current) + releaseCount > state->block->maximum) {
      SetLastError(ERROR_TOO_MANY_POSTS);
      return false;
    }
    if (value.compare_exchange_weak(current, int32_t(current + releaseCount))) break;
  }
  if (previousCount) *previousCount = current;
  FutexWakeAll(&state->block->value);
  return true;
}

bool SetEvent(KernelHandle event) {
  auto state = LookUpKind(event, Kind::Event);
  if (!state) return false;
  std::atomic_ref<int32_t>(state->block->value).store(1);
  FutexWakeAll(&state->block->value);
  return true;
}

bool ResetEvent(KernelHandle event) {
  auto state = LookUpKind(event, Kind::Event);
  if (!state) return false;
  std::atomic_ref<int32_t>(state->block->value).store(0);
  return true;
}

unsigned long WaitForSingleObject(KernelHandle handle, unsigned long milliseconds) {
  auto state = LookUp(handle);
  if (!state) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  switch (state->kind) {
    case Kind::Mutex:
      return WaitMutex(*state, milliseconds);
    case Kind::Semaphore:
      return WaitValue(*state, milliseconds, [](std::atomic_ref<int32_t>& value) {
        int32_t current = value.load();
        while (current > 0) {
          if (value.compare_exchange_weak(current, current - 1)) return true;
        }
        return false;
      });
    case Kind::Event: {
      bool manual = state->block->manualReset != 0;
      return WaitValue(*state, milliseconds, [manual](std::atomic_ref<int32_t>& value) {
        if (manual) return value.load() != 0;
        int32_t expected = 1;
        return value.compare_exchange_strong(expected, 0);
      });
    }
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

bool CloseHandle(KernelHandle handle) {
  std::shared_ptr<ObjectState> state;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto it = registry.handles.find(reinterpret_cast<uintptr_t>(handle));
  if (it == registry.handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  state = std::move(it->second);
  registry.handles.erase(it);
  // An owned mutex must stay mapped: its owner's thread still refers to it.
  if (state.use_count() == 1 && state->kind == Kind::Mutex && OwnedByThisProcess(state->block))
    registry.retained.push_back(state);
  state.reset();  // the last reference removes the object (under the lock, see OpenNamed)
  return true;
}

}  // namespace platform
