// A test-only SQLite VFS over the default one, registered as the default: it counts the
// writes, syncs and deletes of every file and can kill or stop the process at one of them
// (the crash test, a commit caught under way) or fail writes from one on (a full disk, a
// dying device), can refuse to create files in one directory, as a read-only directory
// does even for root, and can make one file unreadable.
#pragma once

#include <signal.h>

#include <string>
#include <vector>

namespace rt::test_vfs {

// Registers the VFS as the process's default; later calls do nothing.
void Install();

// From now on, counts the I/O steps; at step stopAt (from 1) the process sends itself
// signal before doing it: SIGKILL ends it there, SIGSTOP holds it until continued. 0 only
// counts.
void CountSteps(long stopAt = 0, int signal = SIGKILL);
long Steps();

// From now on, the step-th write and every later one fail with code (SQLITE_FULL,
// SQLITE_IOERR_WRITE) until Reset.
void FailWritesFrom(long step, int code);

// The super-journals opened since the last Reset, by full path.
std::vector<std::string> SuperJournals();

// Files that do not exist yet cannot be created in directory (an absolute path).
void RefuseCreatingIn(const std::string& directory);

// How the file MakeUnreadable names fails: its opening is refused as the system refuses
// a file this process may not read (errno EACCES, even for root), or every read of it
// fails as a dying device's does (SQLITE_IOERR_READ).
enum class Unreadable { NoPermission, DeviceError };
// Until Reset, the file at path (absolute) cannot be read.
void MakeUnreadable(const std::string& path, Unreadable how);

void Reset();

}  // namespace rt::test_vfs
