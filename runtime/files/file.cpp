/*
 * Keeps one SQLite connection per thread, plus one FileInstance per declared file, and builds each
 * instance's opens, keyed and cursor reads, version-checked writes, counts and positions on top of
 * them. A thread_local ThreadFiles holds the connection, the instances and the file, key and
 * reason of the last file error. Operations report through Succeed or Fail, which clear or set
 * that error together with the general error state. Open acquires an AttachedFile from the
 * connection; the last close releases it and drops the connection once it holds nothing and no
 * transaction is open. Writes join the thread's transaction through WriteStatement, and Put and
 * Delete match on both id and version.
 */
#include "runtime/files/file.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "runtime/data/error.h"
#include "runtime/files/numbering.h"
#include "runtime/files/position.h"
#include "runtime/files/transaction.h"
#include "runtime/files/view.h"
#include "runtime/threads/thread.h"

namespace rt {
namespace {

// A thread's connection and instances. Destroyed at OS thread exit: closing there sets
// no error state, since the error state's own thread storage may already be gone.
struct ThreadFiles {
  // Created lazily by OpenThreadConnection and dropped by CloseIdleConnection; null whenever the
  // thread has no attached file.
  std::unique_ptr<Connection> connection;
  // Keyed by the declaration's address, so a thread has at most one instance per declaration;
  // ThreadFile fills it on first use.
  std::unordered_map<const FileDeclaration*, std::unique_ptr<FileInstance>> instances;
  std::string errorFile;
  std::string errorKey;  // the unique key that refused the last write
  FileReason errorReason = FileReason::None;

  // Runs when the OS thread exits, which covers threads that never called CloseThreadFiles.
  ~ThreadFiles() { CloseAll(); }

  // Order matters: any open transaction is rolled back first, views are closed before the
  // instances, and every instance is released before the connection itself is dropped. Reserved
  // numbers are given back last.
  void CloseAll() {
    if (connection && connection->InTransaction()) {
      // The result is ignored, since nothing here may set the error state.
      sqlite3_exec(connection->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    CloseThreadViews();
    for (auto& [declaration, instance] : instances)
      instance->CloseCompletely();
    connection.reset();
    ReleaseThreadReservations();
  }
};

thread_local ThreadFiles threadFiles;

// Reuses the thread's connection; when there is none, it opens one, and it returns null if
// Connection::Open gave none.
Connection* OpenThreadConnection(FileFailure& failure) {
  if (!threadFiles.connection) threadFiles.connection = Connection::Open(failure);
  return threadFiles.connection.get();
}

// The anchor goes where the data files are when the thread next opens one.
void CloseIdleConnection() {
  // Drops the connection only when no file is attached and no transaction is open, so a thread
  // that closes its last file starts afresh on its next Open.
  if (threadFiles.connection && threadFiles.connection->IsEmpty() &&
      !threadFiles.connection->InTransaction()) {
    threadFiles.connection.reset();
  }
}

}  // namespace

// The cleanup hook is registered once per process, not once per thread. The map's operator[] makes
// an empty slot on the first lookup, which is then filled, so later calls return the same
// instance.
FileInstance& ThreadFile(const FileDeclaration& declaration) {
  // Runtime threads close their files when they end, before their data goes.
  static std::once_flag registered;
  std::call_once(registered, [] { AddThreadCleanup(CloseThreadFiles); });
  auto& instance = threadFiles.instances[&declaration];
  if (!instance) instance = std::make_unique<FileInstance>(declaration);
  return *instance;
}

void CloseThreadFiles() {
  threadFiles.CloseAll();
}

const std::string& ErrorFile() {
  return threadFiles.errorFile;
}

const std::string& ErrorKey() {
  return threadFiles.errorKey;
}

FileReason ErrorReason() {
  return threadFiles.errorReason;
}

Connection* ThreadConnection() {
  return threadFiles.connection.get();
}

// The message is the code's text, followed by ": detail" when a detail is given. The refused key
// is cleared here, so WriteFailed has to store it after calling Fail.
void SetFileError(const FileFailure& failure, std::string_view file) {
  std::string text(ErrorMessage(failure.code));
  if (!failure.detail.empty()) text += ": " + failure.detail;
  SetError(failure.code, text);
  threadFiles.errorFile = file;
  threadFiles.errorKey.clear();
  threadFiles.errorReason = failure.reason;
}

// The strings are only cleared when they are not already empty, which avoids touching them on the
// success path.
void ClearFileError() {
  ClearError();
  if (!threadFiles.errorFile.empty()) threadFiles.errorFile.clear();
  if (!threadFiles.errorKey.empty()) threadFiles.errorKey.clear();
  threadFiles.errorReason = FileReason::None;
}

// Called after a transaction ends: files that were closed inside it are detached now, and the
// connection is dropped if that leaves it idle.
void DetachClosedFiles() {
  if (!threadFiles.connection) return;
  threadFiles.connection->DetachUnused();
  CloseIdleConnection();
}

const KeyDeclaration& KeyInstance::Declaration() const {
  return file_->Declaration().Key(number_);
}

bool KeyInstance::ComponentAscending(int component) const {
  // Component numbers start at 1, while the vector starts at 0.
  return Declaration().Components()[component - 1].ascending;
}

ValueRef KeyInstance::ComponentField(int component) const {
  return file_->Buffer().Field(Declaration().Components()[component - 1].field);
}

const std::string& KeyInstance::ComponentLabel(int component) const {
  return file_->Declaration()
      .RecordLayout()
      .Field(Declaration().Components()[component - 1].field)
      .label;
}

// The memo starts as MemoSize blanks. Keys are numbered from 1 in declaration order, and each of
// them points back at this instance.
FileInstance::FileInstance(const FileDeclaration& declaration)
    : declaration_(declaration),
      buffer_(declaration.MakeRecord()),
      slots_(RowSlots(declaration, *buffer_)),
      memo_(declaration.MemoSize(), ' ') {
  for (int k = 1; k <= declaration.KeyCount(); ++k)
    keys_.emplace_back(*this, k);
  for (int n = 1; n <= buffer_->Count(); ++n) {
    const ValueRef field = buffer_->Field(n);
    // Each field's address and storage size in the buffer, which SaveRow and RestoreRow copy byte
    // for byte.
    fieldBytes_.emplace_back(static_cast<char*>(field.Data()), StorageSize(field.Type()));
  }
}

FileInstance::~FileInstance() {
  CloseCompletely();
}

KeyInstance& FileInstance::Key(std::string_view label) {
  // FindKey answers 0 when no key has that label.
  const int number = declaration_.FindKey(label);
  if (number == 0) {
    throw DeclarationError("file " + Label() + " has no key " + std::string(label));
  }
  return keys_[number - 1];
}

ValueRef FileInstance::Memo() {
  if (!declaration_.HasMemo()) return {};
  return ValueRef(TextType(Kind::String, declaration_.MemoSize()), memo_.data());
}

int FileInstance::FieldCount() const {
  return buffer_->Count() + (declaration_.HasMemo() ? 1 : 0) + (declaration_.HasBlob() ? 1 : 0);
}

// The memo and blob come before the record's fields. With both present, 1 is the memo, 2 the blob
// and 3 the record's first field; with only a blob, 1 is the blob and 2 the first field. A number
// of 0 or below gives a null reference.
ValueRef FileInstance::Field(int number) {
  const int large = (declaration_.HasMemo() ? 1 : 0) + (declaration_.HasBlob() ? 1 : 0);
  if (number >= 1 && number <= large) {
    return number == 1 && declaration_.HasMemo() ? Memo()
                                                 : ValueRef(SimpleType(Kind::Blob), &blob_);
  }
  return number > large ? buffer_->Field(number - large) : ValueRef();
}

ValueRef FileInstance::Field(std::string_view label) {
  // A case-insensitive match of equal lengths. An empty label never matches, so a file without a
  // memo or blob falls through to the record's fields.
  const auto same = [&](const std::string& name) {
    return !name.empty() && name.size() == label.size() &&
           strncasecmp(name.data(), label.data(), name.size()) == 0;
  };
  if (same(declaration_.MemoLabel())) return Memo();
  if (same(declaration_.BlobLabel())) return ValueRef(SimpleType(Kind::Blob), &blob_);
  return buffer_->Field(label);
}

bool FileInstance::Succeed() {
  ClearFileError();
  return true;
}

bool FileInstance::Fail(int code, std::string detail) {
  return Fail(FileFailure{code, std::move(detail)});
}

bool FileInstance::Fail(const FileFailure& failure) {
  SetFileError(failure, Name());
  return false;
}

bool FileInstance::Ready() {
  // Fail always returns false, so this yields false with error 106 set when the file is not open.
  return file_ != nullptr || Fail(FileNotOpen);
}

bool FileInstance::ReadKeyForm(const KeyInstance& key) {
  if (!Ready()) return false;
  // A key of another file is a program error and throws, whereas a dynamic key is an ordinary
  // failure with 80.
  if (&key.File() != this) throw DeclarationError("key " + key.Label() + " is not of " + Label());
  return !key.IsDynamic() || Fail(FunctionNotSupported, "dynamic key " + key.Label());
}

sqlite3_stmt* FileInstance::Prepared(const StatementId& id, FileFailure& failure) {
  return file_->Prepared(id, failure);
}

bool FileInstance::Open() {
  // Nested opens only raise the count; the file is acquired only on the first one.
  if (file_ != nullptr) {
    ++openCount_;
    return Succeed();
  }
  // Files attach outside transactions only: a transaction's files are all open first.
  if (threadFiles.connection && threadFiles.connection->InTransaction()) {
    return Fail(TransactionError, "a file cannot be opened inside a transaction");
  }
  FileFailure failure;
  Connection* connection = OpenThreadConnection(failure);
  // The connection may have been created just now. If Acquire fails, CloseIdleConnection drops it
  // again when nothing else is attached.
  if (connection != nullptr) file_ = connection->Acquire(declaration_, failure);
  if (file_ == nullptr) {
    CloseIdleConnection();
    return Fail(failure);
  }
  // A fresh open starts with no current record and a cursor that remembers no place.
  openCount_ = 1;
  currentId_ = 0;
  cursor_.Forget();
  return Succeed();
}

void FileInstance::Close() {
  // A Close with the count already at 0 does nothing but clear the error.
  if (openCount_ > 0 && --openCount_ == 0) CloseCompletely();
  Succeed();
}

// The instance state is reset first, and file_ is nulled before Release. If the connection is
// already gone, there is nothing to release.
void FileInstance::CloseCompletely() {
  openCount_ = 0;
  currentId_ = 0;
  cursor_.Forget();
  if (file_ == nullptr) return;
  AttachedFile* file = file_;
  file_ = nullptr;
  if (threadFiles.connection) {
    threadFiles.connection->Release(file);
    CloseIdleConnection();
  }
}

// With no row, the buffer, memo and blob are blanked and the current record is cleared, but the
// read position is left alone.
void FileInstance::TakeViewRow(const StoredRow* row) {
  if (row != nullptr) return Deliver(*row);
  buffer_->Clear();
  memo_.assign(memo_.size(), ' ');
  blob_.clear();
  currentId_ = 0;
}

void FileInstance::Deliver(const StoredRow& row) {
  RowToBuffer(declaration_, slots_, row, memo_, blob_);
  currentId_ = row.id;
  currentVersion_ = row.version;
}

// The buffer is copied into scratch_ so the key's values can be bound. No row gives 35 with the
// key's label. On success the cursor moves to the row, so Next and Previous continue from it.
bool FileInstance::Get(const KeyInstance& key) {
  if (!ReadKeyForm(key)) return false;
  FileFailure failure;
  sqlite3_stmt* statement = Prepared({StatementKind::Get, key.Number(), false, 0}, failure);
  if (statement == nullptr) return Fail(failure);
  StatementUse use(statement);
  RowFromBuffer(declaration_, *buffer_, memo_, blob_, scratch_);
  BindKey(statement, key.Declaration(), scratch_);
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) return Fail(RecordNotFound, key.Label());
  if (rc != SQLITE_ROW) return Fail(StatementFailure(statement, rc));
  ReadRow(statement, declaration_, scratch_);
  Deliver(scratch_);
  cursor_.MoveTo(scratch_);
  return Succeed();
}

bool FileInstance::Reget(std::string_view position) {
  if (!Ready()) return false;
  // A blank position also clears the current record; a malformed one leaves it as it was.
  if (IsBlankPosition(position)) {
    currentId_ = 0;
    return Fail(RecordNotFound, "blank position");
  }
  const std::optional<int64_t> id = ParsePosition(position);
  if (!id) return Fail(RecordNotFound, "malformed position " + std::string(position));
  FileFailure failure;
  sqlite3_stmt* statement = Prepared({StatementKind::ReadById, 0, false, 0}, failure);
  if (statement == nullptr) return Fail(failure);
  StatementUse use(statement);
  sqlite3_bind_int64(statement, 1, *id);
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) return Fail(RecordNotFound, "no record at " + std::string(position));
  if (rc != SQLITE_ROW) return Fail(StatementFailure(statement, rc));
  ReadRow(statement, declaration_, scratch_);
  Deliver(scratch_);
  cursor_.MoveTo(scratch_);
  return Succeed();
}

bool FileInstance::Set() {
  if (!Ready()) return false;
  // Order 0 reads without any key.
  cursor_.SetOrder(0);
  return Succeed();
}

bool FileInstance::Set(const KeyInstance& key) {
  if (!ReadKeyForm(key)) return false;
  cursor_.SetOrder(key.Number());
  return Succeed();
}

bool FileInstance::SetFrom(const KeyInstance& key) {
  if (!ReadKeyForm(key)) return false;
  // The bound is taken from the key's values as they stand in the buffer now.
  RowFromBuffer(declaration_, *buffer_, memo_, blob_, scratch_);
  cursor_.SetBound(key.Number(), scratch_);
  return Succeed();
}

bool FileInstance::Reset(std::string_view position) {
  if (!Ready()) return false;
  // A valid id is only made pending here; the next Next or Previous reads from it. An invalid
  // position leaves the cursor unpositioned and fails with RecordNotAvailable, unlike Reget's
  // RecordNotFound.
  const std::optional<int64_t> id = ParsePosition(position);
  if (!id) {
    cursor_.SetOrder(0);
    cursor_.Unposition();
    return Fail(RecordNotAvailable,
                IsBlankPosition(position) ? "blank position" : "malformed position");
  }
  cursor_.SetPending(0, *id);
  return Succeed();
}

bool FileInstance::Reset(const KeyInstance& key, std::string_view position) {
  if (!ReadKeyForm(key)) return false;
  const std::optional<int64_t> id = ParsePosition(position);
  if (!id) {
    cursor_.SetOrder(key.Number());
    cursor_.Unposition();
    return Fail(RecordNotAvailable,
                IsBlankPosition(position) ? "blank position" : "malformed position");
  }
  cursor_.SetPending(key.Number(), *id);
  return Succeed();
}

bool FileInstance::Next() {
  return Read(false);
}

bool FileInstance::Previous() {
  return Read(true);
}

bool FileInstance::Read(bool backward) {
  if (!Ready()) return false;
  FileFailure failure;
  // The cursor owns the returned row; null means failure has been filled.
  const StoredRow* row = cursor_.Read(*file_, declaration_, backward, failure);
  if (row == nullptr) return Fail(failure);
  Deliver(*row);
  return Succeed();
}

// Only after a constraint error: the unique keys are probed for the one refused.
std::string FileInstance::DuplicateKeyLabel(const StoredRow& row, int64_t except) {
  for (const KeyInstance& key : keys_) {
    if (!key.IsUnique()) continue;
    FileFailure failure;
    sqlite3_stmt* statement = Prepared({StatementKind::Probe, key.Number(), false, 0}, failure);
    if (statement == nullptr) continue;
    StatementUse use(statement);
    BindKey(statement, key.Declaration(), row);
    // The excluded id is bound after the key's components.
    sqlite3_bind_int64(statement, key.ComponentCount() + 1, except);
    if (sqlite3_step(statement) == SQLITE_ROW) return key.Label();
  }
  return {};
}

bool FileInstance::WriteFailed(int rc, const StoredRow& row, int64_t except) {
  // Masking with 0xff reduces an extended result code, such as a unique-constraint failure, to its
  // primary SQLITE_CONSTRAINT.
  if ((rc & 0xff) == SQLITE_CONSTRAINT) {
    std::string key = DuplicateKeyLabel(row, except);
    Fail(DuplicateKey, key);
    threadFiles.errorKey = std::move(key);
    return false;
  }
  return Fail(SqliteFailure(threadFiles.connection->Handle(), rc));
}

// The statement of a write, the write having joined the thread's transaction; every
// write but an insert acts on the current record. Null once the error is set.
sqlite3_stmt* FileInstance::WriteStatement(StatementKind kind) {
  if (!Ready()) return nullptr;
  FileFailure failure = JoinTransaction(*file_);
  if (!failure && kind != StatementKind::Insert && currentId_ == 0)
    failure = {RecordNotAvailable, "no current record"};
  if (!failure) {
    if (sqlite3_stmt* statement = Prepared({kind, 0, false, 0}, failure)) return statement;
  }
  Fail(failure);
  return nullptr;
}

bool FileInstance::Add() {
  sqlite3_stmt* statement = WriteStatement(StatementKind::Insert);
  if (statement == nullptr) return false;
  RowFromBuffer(declaration_, *buffer_, memo_, blob_, scratch_);
  int rc;
  {
    StatementUse use(statement);
    BindRecord(statement, declaration_, scratch_);
    rc = sqlite3_step(statement);
    sqlite3_clear_bindings(statement);
  }
  // A failed insert leaves the current record and the reservations untouched.
  if (rc != SQLITE_DONE) return WriteFailed(rc, scratch_, 0);
  file_->NoteWrite();
  // The new record becomes current with version 1, but the cursor stays where it was.
  currentId_ = sqlite3_last_insert_rowid(sqlite3_db_handle(statement));
  currentVersion_ = 1;
  // The row's auto-numbers are now stored, so their reservations are removed.
  DropStoredReservations(*this, scratch_);
  return Succeed();
}

// After a write that matched no (id, version): gone is 33, otherwise it changed.
bool FileInstance::CheckVersionFailure() {
  FileFailure failure;
  sqlite3_stmt* statement = Prepared({StatementKind::VersionOf, 0, false, 0}, failure);
  if (statement == nullptr) return Fail(failure);
  StatementUse use(statement);
  sqlite3_bind_int64(statement, 1, currentId_);
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) {
    currentId_ = 0;
    return Fail(RecordNotAvailable, "the record was deleted");
  }
  if (rc != SQLITE_ROW) return Fail(StatementFailure(statement, rc));
  return Fail(RecordChanged);
}

bool FileInstance::Put() {
  sqlite3_stmt* statement = WriteStatement(StatementKind::Update);
  if (statement == nullptr) return false;
  RowFromBuffer(declaration_, *buffer_, memo_, blob_, scratch_);
  // The bound values are the record's fields plus the memo and blob when present. For example, 5
  // fields and a memo make 6 values, so the id is bound at 7 and the version at 8.
  const int values = static_cast<int>(declaration_.RecordLayout().Count()) +
                     (declaration_.HasMemo() ? 1 : 0) + (declaration_.HasBlob() ? 1 : 0);
  int rc;
  {
    StatementUse use(statement);
    BindRecord(statement, declaration_, scratch_);
    sqlite3_bind_int64(statement, values + 1, currentId_);
    sqlite3_bind_int64(statement, values + 2, currentVersion_);
    rc = sqlite3_step(statement);
    sqlite3_clear_bindings(statement);
  }
  if (rc != SQLITE_DONE) return WriteFailed(rc, scratch_, currentId_);
  // No row changed, so the (id, version) pair no longer matches any record.
  if (sqlite3_changes(sqlite3_db_handle(statement)) == 0) return CheckVersionFailure();
  file_->NoteWrite();
  // The stored version was raised by the update, so the local copy follows it. scratch_ then
  // carries the new identity so the cursor can move to the row.
  ++currentVersion_;
  scratch_.id = currentId_;
  scratch_.version = currentVersion_;
  cursor_.MoveTo(scratch_);
  return Succeed();
}

bool FileInstance::Delete() {
  sqlite3_stmt* statement = WriteStatement(StatementKind::Delete);
  if (statement == nullptr) return false;
  int rc;
  {
    StatementUse use(statement);
    sqlite3_bind_int64(statement, 1, currentId_);
    sqlite3_bind_int64(statement, 2, currentVersion_);
    rc = sqlite3_step(statement);
  }
  // A failed delete reports the statement's failure, never a duplicate key.
  if (rc != SQLITE_DONE) return Fail(StatementFailure(statement, rc));
  if (sqlite3_changes(sqlite3_db_handle(statement)) == 0) return CheckVersionFailure();
  file_->NoteWrite();
  currentId_ = 0;
  return Succeed();
}

// The current record is kept, so a Put after Clear still writes the record read last.
void FileInstance::Clear() {
  buffer_->Clear();
  memo_.assign(memo_.size(), ' ');
  blob_.clear();
  Succeed();
}

// The number a count statement answers; -1 once the error is set.
int64_t FileInstance::Count(const StatementId& id) {
  FileFailure failure;
  sqlite3_stmt* statement = Prepared(id, failure);
  if (statement == nullptr) return Fail(failure), -1;
  StatementUse use(statement);
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_ROW) return Fail(StatementFailure(statement, rc)), -1;
  const int64_t count = sqlite3_column_int64(statement, 0);
  Succeed();
  return count;
}

int64_t FileInstance::Records() {
  if (!Ready()) return -1;
  return Count({StatementKind::CountAll, 0, false, 0});
}

int64_t FileInstance::Records(const KeyInstance& key) {
  if (!ReadKeyForm(key)) return -1;
  // Only an OPT key leaves records out; a count of the others is the file's count.
  return Count(key.IsOptional() ? StatementId{StatementKind::CountKey, key.Number(), false, 0}
                                : StatementId{StatementKind::CountAll, 0, false, 0});
}

std::string FileInstance::Position() {
  std::string text;
  AppendPosition(text);
  return text;
}

std::string FileInstance::Position(const KeyInstance& key) {
  std::string text;
  AppendPosition(key, text);
  return text;
}

// The error is cleared before the position's text is appended, so the append itself cannot fail.
bool FileInstance::AppendPosition(std::string& text) {
  if (!Ready()) return false;
  if (currentId_ == 0) return Fail(RecordNotAvailable, "no current record");
  Succeed();
  AppendPositionText(text, currentId_);
  return true;
}

bool FileInstance::AppendPosition(const KeyInstance& key, std::string& text) {
  return ReadKeyForm(key) && AppendPosition(text);
}

bool FileInstance::Watch() {
  return Ready() && Succeed();
}

// Each field is copied by its storage size, while the cursor's place is kept as the cursor reports
// it.
FileState FileInstance::SaveState() const {
  FileState state;
  state.fields.resize(static_cast<std::size_t>(buffer_->Count()));
  for (int n = 1; n <= buffer_->Count(); ++n) {
    const ValueRef field = buffer_->Field(n);
    state.fields[n - 1].assign(static_cast<const char*>(field.Data()), StorageSize(field.Type()));
  }
  state.memo = memo_;
  state.blob = blob_;
  state.currentId = currentId_;
  state.currentVersion = currentVersion_;
  state.place = cursor_.GetPlace();
  return state;
}

void FileInstance::RestoreState(const FileState& state) {
  // Only as many fields are restored as both the buffer and the state have.
  for (int n = 1; n <= buffer_->Count() && n <= static_cast<int>(state.fields.size()); ++n) {
    const std::string& bytes = state.fields[n - 1];
    std::memcpy(buffer_->Field(n).Data(), bytes.data(), bytes.size());
  }
  // At most the memo's current length is taken from the saved memo.
  memo_.replace(0, memo_.size(), state.memo, 0, memo_.size());
  blob_ = state.blob;
  currentId_ = state.currentId;
  currentVersion_ = state.currentVersion;
  cursor_.SetPlace(state.place);
}

// Lays every field's bytes end to end in a single string, reusing its storage from the previous
// save.
void FileInstance::SaveRow(FileRowState& state) const {
  std::size_t size = 0;
  for (const auto& [data, bytes] : fieldBytes_)
    size += bytes;
  state.bytes.resize(size);
  char* out = state.bytes.data();
  for (const auto& [data, bytes] : fieldBytes_) {
    std::memcpy(out, data, bytes);
    out += bytes;
  }
  state.memo = memo_;
  state.blob = blob_;
  state.currentId = currentId_;
  state.currentVersion = currentVersion_;
}

// Expects bytes saved by SaveRow of this same instance, since they are read back with the same
// field sizes. The cursor is not touched.
void FileInstance::RestoreRow(const FileRowState& state) {
  const char* in = state.bytes.data();
  for (const auto& [data, bytes] : fieldBytes_) {
    std::memcpy(data, in, bytes);
    in += bytes;
  }
  memo_.replace(0, memo_.size(), state.memo, 0, memo_.size());
  blob_ = state.blob;
  currentId_ = state.currentId;
  currentVersion_ = state.currentVersion;
}

}  // namespace rt
