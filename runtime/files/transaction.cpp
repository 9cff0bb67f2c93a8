#include "runtime/files/transaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/files/super_journal.h"

namespace rt {
namespace {

constexpr const char* kAbandoned =
    "the transaction was undone after an earlier failure; Rollback ends it";

bool Succeed() {
  ClearFileError();
  return true;
}

bool Fail(const FileFailure& failure, std::string_view file = {}) {
  SetFileError(failure, file);
  return false;
}

bool Fail(int code, std::string detail) {
  return Fail(FileFailure{code, std::move(detail)});
}

// The thread's open transaction; null with 109 set when there is none.
Connection* OpenTransaction() {
  Connection* connection = ThreadConnection();
  if (connection == nullptr || !connection->CurrentTransaction().open) {
    Fail(TransactionError, "no transaction is open");
    return nullptr;
  }
  return connection;
}

// SQLite ends a transaction by itself after some failures (an I/O error, a full disk).
bool Abandoned(const Connection& connection) {
  return sqlite3_get_autocommit(connection.Handle()) != 0;
}

// Batches read ahead of what the transaction wrote, here or in other threads, are stale.
void NoteWritten(Connection& connection) {
  for (AttachedFile* file : connection.CurrentTransaction().written)
    file->NoteWrite();
}

// Ends the transaction: what SQLite still holds of it is rolled back (nothing after a
// commit); files closed inside are detached now.
void End(Connection& connection) {
  if (!Abandoned(connection))
    sqlite3_exec(connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  NoteWritten(connection);
  connection.CurrentTransaction() = {};
  DetachClosedFiles();
}

// A statement that merely opens a write transaction on one attached file.
std::string LockStatement(const AttachedFile& file) {
  return "UPDATE " + QuoteIdentifier(file.SchemaName()) + "." + std::string(kLayoutTable) +
         " SET format = format WHERE 0";
}

// Locks in path order, so two transactions over the same files never wait for each other
// in a circle; one deadline for all of them. The anchor comes first, held shared to the
// end, so that no connection takes this transaction's super-journal for a crash's.
FileFailure LockInOrder(Connection& connection, std::vector<AttachedFile*>& files,
                        std::chrono::milliseconds timeout, const AttachedFile*& refused) {
  std::sort(files.begin(), files.end(),
            [](const AttachedFile* a, const AttachedFile* b) { return a->Path() < b->Path(); });
  files.erase(std::unique(files.begin(), files.end()), files.end());
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const auto waitUntilDeadline = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    sqlite3_busy_timeout(connection.Handle(), static_cast<int>(std::max<int64_t>(left.count(), 0)));
  };
  FileFailure failure;
  waitUntilDeadline();
  if (!connection.HasAnchor() || connection.Exec(kHoldAnchor, failure)) {
    for (AttachedFile* file : files) {
      waitUntilDeadline();
      if (!connection.Exec(LockStatement(*file), failure)) {
        refused = file;
        break;
      }
    }
  }
  sqlite3_busy_timeout(connection.Handle(), kLockTimeoutMs);
  return failure;
}

// The open transaction for a savepoint statement: 109 without one (or without a
// savepoint where one is needed), 111 once SQLite has rolled it back.
Connection* SavepointTransaction(bool needsSavepoint) {
  Connection* connection = OpenTransaction();
  if (connection == nullptr) return nullptr;
  if (needsSavepoint && connection->CurrentTransaction().savepoints == 0) {
    Fail(TransactionError, "no savepoint is open");
    return nullptr;
  }
  if (Abandoned(*connection)) {
    Fail(FileSystemError, kAbandoned);
    return nullptr;
  }
  return connection;
}

std::string SavepointName(int depth) {
  return "rz_savepoint" + std::to_string(depth);
}

}  // namespace

bool BeginTransaction(std::chrono::milliseconds timeout, std::span<FileInstance* const> files) {
  Connection* connection = ThreadConnection();
  if (connection != nullptr && connection->InTransaction()) {
    return Fail(TransactionError, "a transaction is already open");
  }
  std::vector<AttachedFile*> attached;
  for (FileInstance* file : files) {
    if (!file->IsOpen()) return Fail(FileFailure{FileNotOpen, {}}, file->Name());
    attached.push_back(file->Attached());
  }
  if (connection == nullptr) return Fail(FileNotOpen, "no file is open");
  FileFailure failure;
  if (!connection->Exec("BEGIN", failure)) return Fail(failure);
  const AttachedFile* refused = nullptr;
  failure = LockInOrder(*connection, attached, timeout, refused);
  if (failure) {
    sqlite3_exec(connection->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    std::string name;
    for (FileInstance* file : files) {
      if (file->Attached() == refused) name = file->Name();
    }
    return Fail(failure, name);
  }
  connection->CurrentTransaction().open = true;
  return Succeed();
}

bool BeginTransaction(std::chrono::milliseconds timeout,
                      std::initializer_list<FileInstance*> files) {
  return BeginTransaction(timeout, std::span<FileInstance* const>(files.begin(), files.size()));
}

bool Commit() {
  Connection* connection = OpenTransaction();
  if (connection == nullptr) return false;
  if (Abandoned(*connection)) {
    End(*connection);
    return Fail(FileSystemError, kAbandoned);
  }
  FileFailure failure;
  connection->Exec("COMMIT", failure);
  End(*connection);
  return failure ? Fail(failure) : Succeed();
}

bool Rollback() {
  Connection* connection = OpenTransaction();
  if (connection == nullptr) return false;
  End(*connection);
  return Succeed();
}

bool Savepoint() {
  Connection* connection = SavepointTransaction(false);
  if (connection == nullptr) return false;
  int& depth = connection->CurrentTransaction().savepoints;
  FileFailure failure;
  if (!connection->Exec("SAVEPOINT " + SavepointName(depth + 1), failure)) return Fail(failure);
  ++depth;
  return Succeed();
}

bool RollbackTo() {
  Connection* connection = SavepointTransaction(true);
  if (connection == nullptr) return false;
  int& depth = connection->CurrentTransaction().savepoints;
  const std::string name = SavepointName(depth);
  FileFailure failure;
  if (!connection->Exec("ROLLBACK TO " + name + "; RELEASE " + name, failure)) {
    return Fail(failure);
  }
  --depth;
  NoteWritten(*connection);
  return Succeed();
}

bool Release() {
  Connection* connection = SavepointTransaction(true);
  if (connection == nullptr) return false;
  int& depth = connection->CurrentTransaction().savepoints;
  FileFailure failure;
  if (!connection->Exec("RELEASE " + SavepointName(depth), failure)) return Fail(failure);
  --depth;
  return Succeed();
}

bool InTransaction() {
  const Connection* connection = ThreadConnection();
  return connection != nullptr && connection->InTransaction();
}

FileFailure JoinTransaction(AttachedFile& file) {
  Connection* connection = ThreadConnection();
  if (connection == nullptr || !connection->CurrentTransaction().open) return {};
  if (Abandoned(*connection)) return {FileSystemError, kAbandoned};
  auto& written = connection->CurrentTransaction().written;
  if (std::find(written.begin(), written.end(), &file) == written.end()) written.push_back(&file);
  return {};
}

}  // namespace rt
