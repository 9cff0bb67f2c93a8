/*
 * Runs one SQLite connection on which every data file is attached as its own schema, named f0, f1
 * and so on, and shared by absolute path among its users with a count. Acquire attaches a file and
 * has Inspect create its tables if it is empty and creatable, check its identity and layout,
 * switch off a write-ahead log and refresh its case-folded indexes; any failure detaches it again.
 * Each AttachedFile caches its prepared statements. Before preparing a read it lets the connection
 * hold or renew a read batch, a plain BEGIN kept while a read-batch scope is open; a write, an
 * Exec or an attach commits that batch first. Writes are counted per attachment and per path
 * across the process.
 */
#include "runtime/files/connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/collation.h"
#include "runtime/files/declaration.h"
#include "runtime/files/read_batch.h"
#include "runtime/files/super_journal.h"

namespace rt {
namespace {

// Process-wide change counters per physical file; entries live as long as the process.
std::atomic<uint64_t>& ProcessChanges(const std::string& path) {
  // The mutex guards only the map; each counter is an atomic used without it. Entries are never
  // erased, so the returned reference stays valid for the rest of the process.
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<std::atomic<uint64_t>>> counters;
  std::lock_guard lock(mutex);
  auto& counter = counters[path];
  if (!counter) counter = std::make_unique<std::atomic<uint64_t>>(0);
  return *counter;
}

// Numbers every attachment of a file in the process, so that a file closed and attached
// again never passes for the one whose reads were kept.
uint64_t NextAttachment() {
  static std::atomic<uint64_t> attachments{0};
  // Adding one makes the first attachment 1, so 0 is never handed out.
  return attachments.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::string Quoted(const std::string& schema) {
  return QuoteIdentifier(schema);
}

// The first column of every row of a query.
bool QueryColumn(sqlite3* db, const std::string& sql, std::vector<std::string>& rows, int& rc) {
  sqlite3_stmt* statement = nullptr;
  rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  if (rc != SQLITE_OK) return false;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    // A NULL column becomes an empty string.
    rows.emplace_back(text == nullptr ? "" : text);
  }
  sqlite3_finalize(statement);
  // On failure rc keeps the SQLite code and rows may be partly filled.
  if (rc != SQLITE_DONE) return false;
  // The loop left SQLITE_DONE in rc; callers test it against SQLITE_OK.
  rc = SQLITE_OK;
  return true;
}

// A trailing newline adds no empty last line: "a", newline, "b", newline gives two lines, while
// two newlines in a row give an empty line between.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    // find returns npos on the last line; min turns that into the text's end.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Reports the first line that differs; a side that ran out reads as "nothing", so a stored layout
// of two lines against a declared one of three gives "the file has nothing, declared" followed by
// the third line.
std::string FirstDifference(const std::string& stored, const std::string& declared) {
  const std::vector<std::string> a = Lines(stored);
  const std::vector<std::string> b = Lines(declared);
  for (std::size_t n = 0; n < std::max(a.size(), b.size()); ++n) {
    const std::string has = n < a.size() ? a[n] : "nothing";
    const std::string wants = n < b.size() ? b[n] : "nothing";
    if (has != wants) return "the file has " + has + ", declared " + wants;
  }
  return "the same layout";
}

}  // namespace

int ErrorOfSqlite(int rc) {
  // Extended result codes are on (see Open), so the low byte selects the primary code:
  // SQLITE_BUSY_SNAPSHOT, 517, masks to 5, SQLITE_BUSY, and maps to RecordHeld.
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return NoError;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return RecordHeld;
    case SQLITE_CONSTRAINT:
      return DuplicateKey;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
      return InvalidDataFile;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
      return AccessDenied;
    default:
      return FileSystemError;
  }
}

FileReason ReasonOfSqlite(int rc) {
  // Masked the same way; codes without a specific reason give FileReason::None.
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
      return FileReason::Damaged;
    case SQLITE_NOTADB:
      return FileReason::Foreign;
    case SQLITE_FULL:
      return FileReason::DiskFull;
    case SQLITE_IOERR:
      return FileReason::Io;
    default:
      return FileReason::None;
  }
}

FileFailure SqliteFailure(sqlite3* db, int rc) {
  return {ErrorOfSqlite(rc), sqlite3_errmsg(db), ReasonOfSqlite(rc)};
}

StatementUse::~StatementUse() {
  // Resets the statement when the use ends, so a cached statement left mid-step is not still
  // active when it is next bound or stepped.
  if (statement_ != nullptr) sqlite3_reset(statement_);
}

// attachment_ numbers this attachment alone; processChanges_ is the counter every attachment of
// the same path shares.
AttachedFile::AttachedFile(Connection& connection, std::string path, std::string schema,
                           const FileSchema& layout)
    : connection_(connection),
      db_(connection.Handle()),
      path_(std::move(path)),
      schema_(std::move(schema)),
      layout_(layout),
      processChanges_(ProcessChanges(path_)),
      attachment_(NextAttachment()) {}

AttachedFile::~AttachedFile() {
  FinalizeStatements();
}

sqlite3_stmt* AttachedFile::Prepared(const StatementId& id, FileFailure& failure) {
  // Statements that write commit any held read batch first, so the write does not run inside the
  // batch's BEGIN; reads may open or renew one.
  const bool writes = id.kind == StatementKind::Insert || id.kind == StatementKind::Update ||
                      id.kind == StatementKind::Delete;
  if (writes) {
    connection_.EndReadBatch();
  } else {
    connection_.BeforeRead();
  }
  // The map slot exists before preparing; on failure it is set back to null, so the next call with
  // the same id tries again.
  auto& slot = statements_[id.Code()];
  if (slot != nullptr) return slot;
  const std::string sql = layout_.Sql(id, schema_);
  const int rc =
      sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
  if (rc != SQLITE_OK) {
    failure = SqliteFailure(db_, rc);
    sqlite3_finalize(slot);
    slot = nullptr;
  }
  return slot;
}

sqlite3_stmt* AttachedFile::PreparedText(const std::string& sql, FileFailure& failure) {
  connection_.BeforeRead();
  if (const auto found = textStatements_.find(sql); found != textStatements_.end())
    return found->second;
  // A full cache is emptied whole rather than trimmed, which finalizes every statement it handed
  // out before; a returned pointer must not be kept across another call.
  if (textStatements_.size() >= kMaxTextStatements) {
    for (auto& [text, statement] : textStatements_)
      sqlite3_finalize(statement);
    textStatements_.clear();
  }
  sqlite3_stmt* statement = nullptr;
  const int rc =
      sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (rc != SQLITE_OK) {
    failure = SqliteFailure(db_, rc);
    sqlite3_finalize(statement);
    return nullptr;
  }
  textStatements_.emplace(sql, statement);
  return statement;
}

void AttachedFile::FinalizeStatements() {
  for (auto& [code, statement] : statements_)
    sqlite3_finalize(statement);
  statements_.clear();
  for (auto& [text, statement] : textStatements_)
    sqlite3_finalize(statement);
  textStatements_.clear();
}

void AttachedFile::NoteWrite() {
  // localChanges_ counts this attachment's writes; the shared process counter counts those of
  // every attachment of the path.
  ++localChanges_;
  processChanges_.fetch_add(1, std::memory_order_acq_rel);
}

std::unique_ptr<Connection> Connection::Open(FileFailure& failure) {
  // NOMUTEX leaves the connection unlocked by SQLite, so one Connection must not be used from two
  // threads at once.
  constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  bool anchored = true;
  int rc = sqlite3_open_v2(kAnchorName, &db, kFlags, nullptr);
  if (rc != SQLITE_OK) {
    // No anchor possible (a read-only directory): nothing can be written there either,
    // so a commit over several files never needs the super-journal.
    sqlite3_close(db);
    db = nullptr;
    anchored = false;
    // An empty name gives a private temporary database that exists only for this connection.
    rc = sqlite3_open_v2("", &db, kFlags, nullptr);
  }
  if (rc == SQLITE_OK) rc = sqlite3_extended_result_codes(db, 1);
  // Super-journals left behind are removed only on an anchored connection.
  if (rc == SQLITE_OK && anchored) RemoveStaleSuperJournals(db);
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, kLockTimeoutMs);
  if (rc == SQLITE_OK) rc = RegisterCollations(db);
  if (rc != SQLITE_OK) {
    // db is null here only when SQLite could not allocate the handle, hence the fixed message.
    failure = {ErrorOfSqlite(rc), db != nullptr ? sqlite3_errmsg(db) : "out of memory"};
    sqlite3_close(db);
    return nullptr;
  }
  return std::unique_ptr<Connection>(new Connection(db, anchored));
}

Connection::~Connection() {
  // The batch is committed and any open transaction rolled back before detaching. Each
  // AttachedFile is destroyed, finalizing its statements, before its schema is detached; the
  // schema name is copied first because erasing destroys it.
  EndReadBatch();
  if (InTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  while (!files_.empty()) {
    const std::string schema = files_.begin()->second->SchemaName();
    files_.erase(files_.begin());
    Detach(schema);
  }
  sqlite3_finalize(batchBegin_);
  sqlite3_finalize(batchCommit_);
  sqlite3_close(db_);
}

bool Connection::InTransaction() const {
  // A transaction SQLite reports that is only the read batch does not count.
  return transaction_.open || (sqlite3_get_autocommit(db_) == 0 && !batchHeld_);
}

// SQLite may have ended the batch by itself (an I/O error rolls a transaction back).
bool Connection::BatchHeld() const {
  return batchHeld_ && sqlite3_get_autocommit(db_) == 0;
}

void Connection::BeforeRead() {
  // Returns at once when no batch is held and no read-batch scope is open.
  if (!batchHeld_ && !detail::ReadBatchScopeOpen()) return;
  const auto now = std::chrono::steady_clock::now();
  // A live batch younger than kReadBatchHold is kept. An older one, or one SQLite already ended,
  // is committed, and a new one begun only if a scope is still open and no other transaction runs,
  // so one batch lasts about that long at most.
  if (BatchHeld() && now - batchSince_ < kReadBatchHold) return;
  EndReadBatch();
  if (!detail::ReadBatchScopeOpen() || InTransaction()) return;
  if (!RunBatchStatement(batchBegin_, "BEGIN")) return;
  batchHeld_ = true;
  batchSince_ = now;
  detail::SetReadBatchHolder(this);
}

void Connection::EndReadBatch() {
  if (!batchHeld_) return;
  // Commits only while SQLite still has the transaction open; a failed commit is rolled back.
  if (sqlite3_get_autocommit(db_) == 0 && !RunBatchStatement(batchCommit_, "COMMIT"))
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  batchHeld_ = false;
  detail::SetReadBatchHolder(nullptr);
}

bool Connection::RunBatchStatement(sqlite3_stmt*& statement, const char* sql) {
  // BEGIN and COMMIT are prepared once, on first use, and kept until the destructor finalizes
  // them; a failed prepare leaves the pointer null to retry later. The reset after the step makes
  // the statement reusable.
  if (statement == nullptr && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT,
                                                 &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    statement = nullptr;
    return false;
  }
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc == SQLITE_DONE;
}

FileFailure StatementFailure(sqlite3_stmt* statement, int rc) {
  return SqliteFailure(sqlite3_db_handle(statement), rc);
}

FileFailure Connection::FailureOf(int rc) const {
  return SqliteFailure(db_, rc);
}

bool Connection::Exec(const std::string& sql, FileFailure& failure) {
  // Commits any held read batch first, so the given SQL, a BEGIN above all, never runs inside it.
  EndReadBatch();
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  failure = FailureOf(rc);
  return false;
}

AttachedFile* Connection::Acquire(const FileDeclaration& declaration, FileFailure& failure) {
  std::error_code error;
  // Made absolute and normalised so different relative spellings of one file share an entry and a
  // schema.
  const std::filesystem::path absolute = std::filesystem::absolute(declaration.Path(), error);
  const std::string path = absolute.lexically_normal().string();
  if (auto found = files_.find(path); found != files_.end()) {
    // An attached file is shared only with a declaration of the identical layout text; otherwise
    // the first differing line is reported.
    if (found->second->Schema().LayoutText() != declaration.Schema().LayoutText()) {
      failure = {LayoutMismatch, FirstDifference(found->second->Schema().LayoutText(),
                                                 declaration.Schema().LayoutText())};
      return nullptr;
    }
    ++found->second->users;
    return found->second.get();
  }
  // SQLite's attached-database limit caps how many files one connection holds; a -1 argument only
  // reads it.
  if (static_cast<int>(files_.size()) >= sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1)) {
    failure = {TooManyOpenFiles, "at most " +
                                     std::to_string(sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1)) +
                                     " files per thread"};
    return nullptr;
  }
  const bool exists = std::filesystem::exists(absolute, error);
  const bool create = (declaration.Attributes() & FileCreate) != 0;
  if (!exists && !create) {
    failure = {FileNotFound, declaration.Path()};
    return nullptr;
  }
  // Schema names are never reused on this connection, even after a failed attach.
  const std::string schema = "f" + std::to_string(nextSchema_++);
  // The batch is committed before the attach so the new schema is not added inside it.
  EndReadBatch();
  failure = Attach(path, schema, create);
  if (!failure) failure = Inspect(declaration, schema);
  if (failure) {
    // Any failure after the attach undoes it; a DETACH of a schema that never attached only fails,
    // unreported.
    Detach(schema);
    return nullptr;
  }
  auto file = std::make_unique<AttachedFile>(*this, path, schema, declaration.Schema());
  file->users = 1;
  return files_.emplace(path, std::move(file)).first->second.get();
}

void Connection::Release(AttachedFile* file) {
  // A file whose count drops to zero inside a transaction stays attached with no users;
  // DetachUnused, or a later Acquire of the same path raising the count again, picks it up.
  if (--file->users > 0 || InTransaction()) return;
  EndReadBatch();
  // The schema name is copied because erasing the entry destroys the file.
  const std::string schema = file->SchemaName();
  files_.erase(file->Path());
  Detach(schema);
}

void Connection::DetachUnused() {
  EndReadBatch();
  // Detaches every file left with no users, such as those Release kept during a transaction.
  for (auto it = files_.begin(); it != files_.end();) {
    if (it->second->users > 0) {
      ++it;
      continue;
    }
    const std::string schema = it->second->SchemaName();
    it = files_.erase(it);
    Detach(schema);
  }
}

FileFailure Connection::Attach(const std::string& path, const std::string& schema, bool create) {
  sqlite3_stmt* statement = nullptr;
  // The path is bound as a parameter, so it needs no quoting; only the schema name is quoted into
  // the SQL.
  int rc = sqlite3_prepare_v2(db_, ("ATTACH DATABASE ?1 AS " + Quoted(schema)).c_str(), -1,
                              &statement, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(statement, 1, path.c_str(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(statement);
  }
  FileFailure failure;
  if (rc != SQLITE_DONE && rc != SQLITE_OK) failure = FailureOf(rc);
  sqlite3_finalize(statement);
  // An existing file that opens for nobody (a directory) is no data file; one this
  // process may not read is refused access.
  const int system = sqlite3_system_errno(db_);
  if (failure.code == AccessDenied && !create && system != EACCES && system != EPERM) {
    failure = {InvalidDataFile, failure.detail, FileReason::Foreign};
  }
  return failure;
}

void Connection::Detach(const std::string& schema) {
  sqlite3_exec(db_, ("DETACH DATABASE " + Quoted(schema)).c_str(), nullptr, nullptr, nullptr);
}

// A database with no tables is ours to initialise; one with tables must be a data file
// of this program with the declared layout. Nothing is written before that is known.
FileFailure Connection::Inspect(const FileDeclaration& declaration, const std::string& schema) {
  // Steps run in order: create if empty, check identity and layout, drop any write-ahead log, set
  // full sync, then refresh NOCASE indexes. A file just created is still checked, which also
  // covers one made meanwhile by another creator.
  std::vector<std::string> tables;
  int rc = SQLITE_OK;
  if (!QueryColumn(db_, "SELECT name FROM " + Quoted(schema) + ".sqlite_master", tables, rc)) {
    return FailureOf(rc);
  }
  if (tables.empty()) {
    if ((declaration.Attributes() & FileCreate) == 0) {
      return {InvalidDataFile, "an empty database without CREATE", FileReason::Foreign};
    }
    if (FileFailure failure = CreateTables(declaration, schema)) return failure;
  }
  if (FileFailure failure = CheckLayout(declaration, schema)) return failure;
  if (FileFailure failure = UseRollbackJournal(schema)) return failure;
  FileFailure failure;
  // synchronous is a setting of the connection, not stored in the file, so it is set on every
  // attach.
  Exec("PRAGMA " + Quoted(schema) + ".synchronous = FULL", failure);
  if (failure) return failure;
  return RebuildNoCaseIndexes(declaration, schema);
}

// One write transaction on this file alone; the first statement takes its write lock,
// and the emptiness is checked again under it, so concurrent creators make one file.
FileFailure Connection::CreateTables(const FileDeclaration& declaration,
                                     const std::string& schema) {
  const std::string prefix = Quoted(schema) + ".";
  FileFailure failure;
  if (!Exec("BEGIN", failure)) return failure;
  std::vector<std::string> others;
  std::vector<std::string> layoutRows;
  int rc = SQLITE_OK;
  // Creating the layout table first takes the file's write lock; then any other object or any
  // layout row means another creator got there first.
  const bool checked =
      Exec("CREATE TABLE IF NOT EXISTS " + prefix + std::string(kLayoutTable) +
               "(format INTEGER NOT NULL, layout TEXT NOT NULL, folding TEXT NOT NULL)",
           failure) &&
      QueryColumn(db_,
                  "SELECT name FROM " + prefix + "sqlite_master WHERE name <> '" +
                      std::string(kLayoutTable) + "'",
                  others, rc) &&
      QueryColumn(db_, "SELECT format FROM " + prefix + std::string(kLayoutTable), layoutRows, rc);
  // When another creator won, failure is still empty: the rollback leaves their file alone and no
  // failure is returned, so Inspect's layout check judges it.
  if (!checked || !others.empty() || !layoutRows.empty()) {
    // A failed query leaves failure empty but rc set, so the code comes from rc.
    if (!failure && rc != SQLITE_OK) failure = FailureOf(rc);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
  }
  // The first failing statement stops creation; everything is rolled back below.
  for (const std::string& sql : declaration.Schema().CreateSql(schema)) {
    if (!Exec(sql, failure)) break;
  }
  if (!failure) {
    sqlite3_stmt* insert = nullptr;
    rc = sqlite3_prepare_v2(
        db_, ("INSERT INTO " + prefix + std::string(kLayoutTable) + " VALUES(?1, ?2, ?3)").c_str(),
        -1, &insert, nullptr);
    if (rc == SQLITE_OK) {
      const std::string& layout = declaration.Schema().LayoutText();
      sqlite3_bind_int(insert, 1, kLayoutFormat);
      // SQLITE_STATIC holds because the layout text and FoldingVersion outlive the step.
      sqlite3_bind_text(insert, 2, layout.c_str(), static_cast<int>(layout.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, FoldingVersion().c_str(), -1, SQLITE_STATIC);
      rc = sqlite3_step(insert);
    }
    sqlite3_finalize(insert);
    if (rc != SQLITE_DONE) failure = FailureOf(rc);
  }
  if (!failure) {
    // The application id is written last; CheckLayout takes it as the mark of this program's
    // files.
    Exec("PRAGMA " + prefix + "application_id = " + std::to_string(kApplicationId), failure);
  }
  // Any failure, COMMIT included, rolls back every table, leaving the file empty.
  if (!failure && Exec("COMMIT", failure)) return {};
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return failure;
}

FileFailure Connection::CheckLayout(const FileDeclaration& declaration, const std::string& schema) {
  const std::string prefix = Quoted(schema) + ".";
  std::vector<std::string> id;
  std::vector<std::string> tables;
  int rc = SQLITE_OK;
  // application_id comes back as text and is compared with kApplicationId's decimal form; both the
  // layout and the record table must exist.
  if (!QueryColumn(db_, "PRAGMA " + prefix + "application_id", id, rc) ||
      !QueryColumn(db_, "SELECT name FROM " + prefix + "sqlite_master WHERE type = 'table'", tables,
                   rc)) {
    return FailureOf(rc);
  }
  const std::set<std::string> names(tables.begin(), tables.end());
  if (id.empty() || id[0] != std::to_string(kApplicationId) ||
      names.count(std::string(kLayoutTable)) == 0 || names.count(std::string(kRecordTable)) == 0) {
    return {InvalidDataFile, "not a data file of this program", FileReason::Foreign};
  }
  sqlite3_stmt* statement = nullptr;
  rc = sqlite3_prepare_v2(
      db_, ("SELECT format, layout, folding FROM " + prefix + std::string(kLayoutTable)).c_str(),
      -1, &statement, nullptr);
  if (rc != SQLITE_OK) return FailureOf(rc);
  // Only the first layout row is read: no row or an unknown format number makes the file foreign,
  // and a layout text not byte-equal to the declared one is a mismatch naming the first differing
  // line.
  rc = sqlite3_step(statement);
  FileFailure failure;
  if (rc != SQLITE_ROW) {
    failure = rc == SQLITE_DONE ? FileFailure{InvalidDataFile, "no layout", FileReason::Foreign}
                                : FailureOf(rc);
  } else if (sqlite3_column_int(statement, 0) != kLayoutFormat) {
    failure = {InvalidDataFile, "unknown layout format", FileReason::Foreign};
  } else {
    const auto* stored = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    const std::string layout = stored == nullptr ? "" : stored;
    if (layout != declaration.Schema().LayoutText()) {
      failure = {LayoutMismatch, FirstDifference(layout, declaration.Schema().LayoutText())};
    }
  }
  sqlite3_finalize(statement);
  return failure;
}

FileFailure Connection::UseRollbackJournal(const std::string& schema) {
  std::vector<std::string> mode;
  int rc = SQLITE_OK;
  const std::string pragma = "PRAGMA " + Quoted(schema) + ".journal_mode";
  if (!QueryColumn(db_, pragma, mode, rc)) return FailureOf(rc);
  // Only a write-ahead log is switched off; other journal modes are left as they are. SQLite
  // commits across attached files atomically only outside WAL mode.
  if (mode.empty() || mode[0] != "wal") return {};
  mode.clear();
  if (!QueryColumn(db_, pragma + " = DELETE", mode, rc) || mode.empty() || mode[0] != "delete") {
    return {InvalidDataFile, "the file's write-ahead log cannot be switched off"};
  }
  return {};
}

FileFailure Connection::RebuildNoCaseIndexes(const FileDeclaration& declaration,
                                             const std::string& schema) {
  const std::string prefix = Quoted(schema) + ".";
  std::vector<std::string> folding;
  int rc = SQLITE_OK;
  if (!QueryColumn(db_, "SELECT folding FROM " + prefix + std::string(kLayoutTable), folding, rc)) {
    return FailureOf(rc);
  }
  // Nothing to do when the stored folding matches. A missing row or another version has every
  // NOCASE index rebuilt and the current version stored in one transaction, all rolled back on
  // failure.
  if (!folding.empty() && folding[0] == FoldingVersion()) return {};
  FileFailure failure;
  if (!Exec("BEGIN", failure)) return failure;
  for (const std::string& index : declaration.Schema().NoCaseIndexes()) {
    if (!Exec("REINDEX " + prefix + index, failure)) break;
  }
  if (!failure) {
    Exec("UPDATE " + prefix + std::string(kLayoutTable) + " SET folding = '" + FoldingVersion() +
             "'",
         failure);
  }
  if (!failure && Exec("COMMIT", failure)) return {};
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return failure;
}

}  // namespace rt
