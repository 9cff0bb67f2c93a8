// A thread's SQLite connection: the anchor database it opens as main, every data file
// the thread uses attached once, and each file's cache of prepared statements.
// Used by its thread only (SQLite's own mutex is off). It closes with the thread's last
// file (outside a transaction), so the next one opens the anchor of the working directory
// of that time. The transaction, view and filter code builds on these pieces:
//  - AttachedFile::Prepared gives a cached statement; wrap each use in StatementUse so
//    it is reset (and its locks dropped) before the runtime call returns;
//  - AttachedFile::NoteWrite after every successful write, so other readers' batches
//    read ahead of a change are dropped;
//  - Connection::Exec for transaction control ("BEGIN", "SAVEPOINT x", ...).
// A thread's read batch (read_batch.h) is a read transaction on its connection: Prepared
// and PreparedText begin or renew it for a read and end it for a write; Exec, attach and
// detach end it first. It never counts as a transaction (InTransaction).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/files/schema.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

class FileDeclaration;

// Never change: the anchor's name in the data files' directory.
constexpr const char* kAnchorName = "rudazaro.anchor";
// Lock waits end after the framework's transaction timeout.
constexpr int kLockTimeoutMs = 2000;
constexpr std::size_t kMaxTextStatements = 64;

// The runtime error code of an SQLite result code (0 for success).
int ErrorOfSqlite(int rc);

// Why a file failed where its code alone does not tell (105, 111).
enum class FileReason {
  None,
  Damaged,   // the database's structure is broken: a truncated or overwritten file
  Foreign,   // no data file of this program: another program's database, or none at all
  DiskFull,  // no room for a write
  Io,        // the device failed a read or a write
};

// The reason of an SQLite result code, read from its extended code.
FileReason ReasonOfSqlite(int rc);

// A failure with the code of the error table, its detail (SQLite's message, a key label,
// a layout difference) and its reason.
struct FileFailure {
  int code = 0;
  std::string detail;
  FileReason reason = FileReason::None;
  explicit operator bool() const { return code != 0; }
};

// The failure of an SQLite call on a connection: the code and reason of rc and the
// connection's message.
FileFailure SqliteFailure(sqlite3* db, int rc);
// The failure of a statement's step.
FileFailure StatementFailure(sqlite3_stmt* statement, int rc);

// Resets a statement when the use ends, so no read keeps a lock between two calls.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  ~StatementUse();
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_;
};

// What a batch read ahead remembers, to know whether a write has touched its file since.
struct ChangeStamp {
  uint64_t attachment = 0;  // which attachment of the file: one closed and opened again differs
  uint64_t process = 0;     // commits in this process to the physical file
  uint64_t local = 0;       // writes through this connection
  friend bool operator==(const ChangeStamp&, const ChangeStamp&) = default;
};

class Connection;

class AttachedFile {
 public:
  AttachedFile(Connection& connection, std::string path, std::string schema,
               const FileSchema& layout);
  AttachedFile(const AttachedFile&) = delete;
  AttachedFile& operator=(const AttachedFile&) = delete;
  ~AttachedFile();  // finalizes the statements

  const std::string& Path() const { return path_; }          // absolute
  const std::string& SchemaName() const { return schema_; }  // "f1"
  const FileSchema& Schema() const { return layout_; }

  // The statement, prepared on first use; null with failure set when it cannot be. Call
  // it for every run of the statement: it takes or ends the thread's read batch.
  sqlite3_stmt* Prepared(const StatementId& id, FileFailure& failure);
  // A statement built elsewhere (a view's reads with its filter pushed down), cached by
  // its text; the cache is emptied when it grows past kMaxTextStatements.
  sqlite3_stmt* PreparedText(const std::string& sql, FileFailure& failure);
  void FinalizeStatements();

  // Read for every row served from what was read ahead: kept inline.
  ChangeStamp Stamp() const {
    return {attachment_, processChanges_.load(std::memory_order_acquire), localChanges_};
  }
  void NoteWrite();
  sqlite3* Handle() const { return db_; }

  int users = 0;  // open instances using it

 private:
  Connection& connection_;
  sqlite3* db_;
  std::string path_;
  std::string schema_;
  const FileSchema& layout_;
  std::atomic<uint64_t>& processChanges_;
  const uint64_t attachment_;
  uint64_t localChanges_ = 0;
  std::unordered_map<uint32_t, sqlite3_stmt*> statements_;
  std::unordered_map<std::string, sqlite3_stmt*> textStatements_;
};

class Connection {
 public:
  // Opens the anchor in the working directory (a temporary main database where it
  // cannot be created), removes the stale super-journals beside it (super_journal.h) and
  // registers the collations.
  static std::unique_ptr<Connection> Open(FileFailure& failure);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();  // rolls back an open transaction, detaches, closes

  sqlite3* Handle() const { return db_; }
  bool HasAnchor() const { return anchored_; }
  bool IsEmpty() const { return files_.empty(); }
  // A runtime transaction is open (even one SQLite has rolled back by itself), or an
  // SQLite one other than the read batch is.
  bool InTransaction() const;

  // Before a read: inside a ReadBatch scope, begins the batch or, once held past
  // kReadBatchHold, commits it and begins the next. Outside a scope it does nothing.
  void BeforeRead();
  // Commits the batch if one is held.
  void EndReadBatch();

  // The thread's runtime transaction (transaction.h).
  struct Transaction {
    bool open = false;
    int savepoints = 0;
    std::vector<AttachedFile*> written;  // attached until the transaction ends
  };
  Transaction& CurrentTransaction() { return transaction_; }

  // The file attached and checked (created if missing and allowed); a second
  // instance over the same path shares it.
  AttachedFile* Acquire(const FileDeclaration& declaration, FileFailure& failure);
  // Detached after its last user; inside a transaction only when it ends, since SQLite
  // cannot detach a file in one (DetachUnused).
  void Release(AttachedFile* file);
  void DetachUnused();

  // Runs SQL without results; failure set on error.
  bool Exec(const std::string& sql, FileFailure& failure);
  FileFailure FailureOf(int rc) const;  // the code and SQLite's message

 private:
  explicit Connection(sqlite3* db, bool anchored) : db_(db), anchored_(anchored) {}

  FileFailure Attach(const std::string& path, const std::string& schema, bool create);
  FileFailure Inspect(const FileDeclaration& declaration, const std::string& schema);
  FileFailure CreateTables(const FileDeclaration& declaration, const std::string& schema);
  FileFailure CheckLayout(const FileDeclaration& declaration, const std::string& schema);
  FileFailure UseRollbackJournal(const std::string& schema);
  FileFailure RebuildNoCaseIndexes(const FileDeclaration& declaration, const std::string& schema);
  void Detach(const std::string& schema);

  bool BatchHeld() const;
  // Runs the batch's BEGIN or COMMIT, prepared on first use.
  bool RunBatchStatement(sqlite3_stmt*& statement, const char* sql);

  sqlite3* db_;
  bool anchored_;
  bool batchHeld_ = false;
  sqlite3_stmt* batchBegin_ = nullptr;
  sqlite3_stmt* batchCommit_ = nullptr;
  std::chrono::steady_clock::time_point batchSince_;
  int nextSchema_ = 1;
  std::map<std::string, std::unique_ptr<AttachedFile>> files_;  // by absolute path
  Transaction transaction_;
};

}  // namespace rt
