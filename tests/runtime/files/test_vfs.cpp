/*
 * A SQLite VFS that replaces the default one by wrapping it, so tests can stop or fail file work
 * at a chosen moment. Each open file is a File wrapper followed, in the same block, by the wrapped
 * VFS's own file, and every I/O method forwards to that inner file. Writes, syncs and deletes move
 * one shared step counter; at one step the process raises a signal, and from another step on,
 * writes fail with a chosen code. Opens can be refused for new files in one directory, one path
 * can fail to open or fail every read, and super-journal names are recorded. Install runs once,
 * the setters arm it and Reset disarms it.
 */
#include "tests/runtime/files/test_vfs.h"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace rt::test_vfs {
namespace {

// Steps taken by every connection and thread since CountSteps, FailWritesFrom or Reset zeroed it.
std::atomic<long> steps = 0;
// 0 means never stop; 0 also means never fail for failFrom.
std::atomic<long> stopAt = 0;
std::atomic<int> stopSignal = SIGKILL;
std::atomic<long> failFrom = 0;
std::atomic<int> failCode = SQLITE_OK;
std::mutex stateMutex;
std::string refusedDirectory;
std::string unreadablePath;
Unreadable unreadableHow = Unreadable::NoPermission;
std::vector<std::string> superJournals;

// The VFS that was the default when Install ran; every call forwards to it.
sqlite3_vfs* base = nullptr;

// Counts one step; true when it is to fail.
bool Step(bool isWrite) {
  const long step = ++steps;
  if (stopAt != 0 && step == stopAt) raise(stopSignal);
  return isWrite && failFrom != 0 && step >= failFrom;
}

// base must come first, so SQLite's sqlite3_file pointer can be cast to File.
struct File {
  sqlite3_file base;
  sqlite3_file* real;  // the default VFS's file, just after this struct
  bool failReads;
};

sqlite3_file* Real(sqlite3_file* file) {
  return reinterpret_cast<File*>(file)->real;
}

int Close(sqlite3_file* file) {
  return Real(file)->pMethods->xClose(Real(file));
}
int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
  // Set at open for a path made unreadable as a device error; the read never reaches the inner
  // file.
  if (reinterpret_cast<File*>(file)->failReads) return SQLITE_IOERR_READ;
  return Real(file)->pMethods->xRead(Real(file), data, amount, offset);
}
int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  // A failing write returns before the inner file is touched.
  if (Step(true)) return failCode;
  return Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  return Real(file)->pMethods->xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags) {
  Step(false);
  return Real(file)->pMethods->xSync(Real(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  return Real(file)->pMethods->xFileSize(Real(file), size);
}
int Lock(sqlite3_file* file, int level) {
  return Real(file)->pMethods->xLock(Real(file), level);
}
int Unlock(sqlite3_file* file, int level) {
  return Real(file)->pMethods->xUnlock(Real(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
  return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
  return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}
int SectorSize(sqlite3_file* file) {
  return Real(file)->pMethods->xSectorSize(Real(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
  return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}
int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
  return Real(file)->pMethods->xShmMap(Real(file), page, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
  Real(file)->pMethods->xShmBarrier(Real(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
  return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  return Real(file)->pMethods->xFetch(Real(file), offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
}

// Version 3 lists the shared-memory and memory-map methods too, all forwarded.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

bool Refused(const char* name, int flags) {
  // Only creating a file that does not exist yet is refused; a null name never is.
  if (name == nullptr || (flags & SQLITE_OPEN_CREATE) == 0 || access(name, F_OK) == 0) {
    return false;
  }
  std::lock_guard lock(stateMutex);
  // The trailing '/' check also matches deeper subdirectories, but not a sibling whose name only
  // starts the same.
  return !refusedDirectory.empty() &&
         std::strncmp(name, refusedDirectory.c_str(), refusedDirectory.size()) == 0 &&
         name[refusedDirectory.size()] == '/';
}

bool IsUnreadable(const char* name, Unreadable how) {
  std::lock_guard lock(stateMutex);
  return name != nullptr && !unreadablePath.empty() && unreadablePath == name &&
         unreadableHow == how;
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* wrapper = reinterpret_cast<File*>(file);
  // SQLite closes a file only when pMethods is set, so a refused open is never closed.
  wrapper->base.pMethods = nullptr;
  wrapper->failReads = IsUnreadable(name, Unreadable::DeviceError);
  if (Refused(name, flags)) return SQLITE_CANTOPEN;
  if (IsUnreadable(name, Unreadable::NoPermission)) {
    // Sets errno as a denied permission would.
    errno = EACCES;
    return SQLITE_CANTOPEN;
  }
  if ((flags & SQLITE_OPEN_SUPER_JOURNAL) != 0) {
    std::lock_guard lock(stateMutex);
    superJournals.emplace_back(name);
  }
  // The inner file sits right after the wrapper, in the room szOsFile reserves in Install.
  wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
  const int rc = base->xOpen(base, name, wrapper->real, flags, outFlags);
  // The wrapper gets methods only if the inner open set its own, so Close never forwards to a file
  // that was never opened.
  if (wrapper->real->pMethods != nullptr) wrapper->base.pMethods = &kMethods;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDirectory) {
  // A delete counts a step but never fails.
  Step(false);
  return base->xDelete(base, name, syncDirectory);
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return base->xAccess(base, name, flags, out);
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return base->xFullPathname(base, name, size, out);
}

}  // namespace

void Install() {
  // Runs once, even across threads; the static copy keeps the default's other methods, and
  // registering with 1 makes this VFS the default.
  static const bool installed = [] {
    base = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs vfs = *base;
    vfs.zName = "rztest";
    vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
    vfs.pAppData = nullptr;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
  }();
  (void)installed;
}

void CountSteps(long at, int signal) {
  steps = 0;
  stopSignal = signal;
  // stopAt is set last, after steps and the signal, so no step can stop on the old count or
  // signal.
  stopAt = at;
}

long Steps() {
  return steps;
}

void FailWritesFrom(long step, int code) {
  steps = 0;
  failCode = code;
  // failFrom is set last, after steps and the code, likewise.
  failFrom = step;
}

void RefuseCreatingIn(const std::string& directory) {
  std::lock_guard lock(stateMutex);
  refusedDirectory = directory;
}

void MakeUnreadable(const std::string& path, Unreadable how) {
  std::lock_guard lock(stateMutex);
  unreadablePath = path;
  unreadableHow = how;
}

std::vector<std::string> SuperJournals() {
  std::lock_guard lock(stateMutex);
  return superJournals;
}

// Disarms the stop and the failures before zeroing steps; stopSignal and unreadableHow keep their
// values.
void Reset() {
  stopAt = 0;
  failFrom = 0;
  failCode = SQLITE_OK;
  steps = 0;
  std::lock_guard lock(stateMutex);
  refusedDirectory.clear();
  unreadablePath.clear();
  superJournals.clear();
}

}  // namespace rt::test_vfs
