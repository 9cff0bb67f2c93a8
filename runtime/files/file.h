// The indexed-file driver: each thread's instances of the declared files over SQLite
// databases, their keys, reads in key order, writes checked against the version read,
// and record positions. Every operation sets the thread's error code (0 on success);
// a failed one changes no buffer, memo, blob or current record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/data/record.h"
#include "runtime/files/cursor.h"
#include "runtime/files/declaration.h"

namespace rt {

class FileInstance;

// A key of a thread's file instance: its declaration, read against the instance's buffer.
class KeyInstance {
 public:
  KeyInstance(FileInstance& file, int number) : file_(&file), number_(number) {}

  FileInstance& File() const { return *file_; }
  int Number() const { return number_; }  // from 1, in declaration order
  const KeyDeclaration& Declaration() const;

  const std::string& Label() const { return Declaration().Label(); }
  bool IsPrimary() const { return Declaration().IsPrimary(); }
  bool IsUnique() const { return Declaration().IsUnique(); }
  bool IsOptional() const { return Declaration().IsOptional(); }
  bool IsNoCase() const { return Declaration().IsNoCase(); }
  bool IsDynamic() const { return Declaration().IsDynamic(); }

  int ComponentCount() const { return static_cast<int>(Declaration().Components().size()); }
  bool ComponentAscending(int component) const;  // from 1
  // The component's field in this thread's buffer (comparable by identity).
  ValueRef ComponentField(int component) const;
  const std::string& ComponentLabel(int component) const;
  bool ComponentIgnoresCase(int component) const { return Declaration().IgnoresCase(component); }

 private:
  FileInstance* file_;
  int number_;
};

// SaveState: buffer, memo, blob, current record and version, read position and order.
struct FileState {
  std::vector<std::string> fields;
  std::string memo;
  std::string blob;
  int64_t currentId = 0;  // 0: no current record
  int64_t currentVersion = 0;
  ReadCursor::Place place;
};

// What a view's row replaces, for taking it back: the buffer's field bytes one after
// another, memo, blob and the current record (a view's row leaves the read position alone).
struct FileRowState {
  std::string bytes;
  std::string memo;
  std::string blob;
  int64_t currentId = 0;
  int64_t currentVersion = 0;
};

class FileInstance {
 public:
  explicit FileInstance(const FileDeclaration& declaration);
  FileInstance(const FileInstance&) = delete;
  FileInstance& operator=(const FileInstance&) = delete;
  ~FileInstance();

  // Properties.
  const FileDeclaration& Declaration() const { return declaration_; }
  const std::string& Name() const { return declaration_.Name(); }  // "STUDENTS"
  const std::string& Label() const { return declaration_.Label(); }
  const std::string& Prefix() const { return declaration_.Prefix(); }
  int KeyCount() const { return static_cast<int>(keys_.size()); }  // the dynamic key included
  KeyInstance& Key(int number) { return keys_[number - 1]; }       // from 1
  KeyInstance& Key(std::string_view label);  // throws DeclarationError when none

  // The record buffer, the memo (a blank-padded STRING(n)) and the blob's bytes (what
  // a report image loads; writable, stored with the next Add or Put).
  Record& Buffer() { return *buffer_; }
  template <typename R>
  R& BufferAs() {
    return static_cast<R&>(*buffer_);
  }
  ValueRef Memo();
  std::string& Blob() { return blob_; }
  // Fields by dictionary number (the memo or blob first, then the record's fields)
  // and by label; a null reference when there is none.
  int FieldCount() const;
  ValueRef Field(int number);
  ValueRef Field(std::string_view label);

  // Open and close; they count. After the last close every operation fails with 106.
  bool Open();
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  int OpenCount() const { return openCount_; }

  // Reads.
  bool Get(const KeyInstance& key);
  bool Reget(std::string_view position);
  bool Set();
  bool Set(const KeyInstance& key);
  bool SetFrom(const KeyInstance& key);  // from the buffer's values of the key
  bool Reset(std::string_view position);
  bool Reset(const KeyInstance& key, std::string_view position);
  bool Next();
  bool Previous();

  // Writes.
  bool Add();
  bool Put();
  bool Delete();
  void Clear();  // numbers 0, texts blank, memo and blob empty

  // Counts (-1 on failure) and positions ("" on failure).
  int64_t Records();
  int64_t Records(const KeyInstance& key);
  std::string Position();
  std::string Position(const KeyInstance& key);
  // The same appended to text, without a text of its own; false, nothing appended, on failure.
  bool AppendPosition(std::string& text);
  bool AppendPosition(const KeyInstance& key, std::string& text);
  bool Watch();

  FileState SaveState() const;
  void RestoreState(const FileState& state);
  // Into state's storage, which each save reuses.
  void SaveRow(FileRowState& state) const;
  void RestoreRow(const FileRowState& state);

  // For the transaction and view code.
  AttachedFile* Attached() const { return file_; }
  int64_t CurrentId() const { return currentId_; }
  // A view's row: the record becomes current with its version, so a Put after it is
  // checked; none clears buffer, memo and blob and leaves no current record.
  void TakeViewRow(const StoredRow* row);
  void CloseCompletely();  // the thread is ending: every open undone, no error state set

 private:
  bool Ready();
  bool Succeed();
  bool Fail(const FileFailure& failure);
  bool Fail(int code, std::string detail = {});
  bool ReadKeyForm(const KeyInstance& key);  // 80 for a dynamic key
  void Deliver(const StoredRow& row);
  bool Read(bool backward);
  std::string DuplicateKeyLabel(const StoredRow& row, int64_t except);
  bool WriteFailed(int rc, const StoredRow& row, int64_t except);
  bool CheckVersionFailure();
  sqlite3_stmt* Prepared(const StatementId& id, FileFailure& failure);
  sqlite3_stmt* WriteStatement(StatementKind kind);
  int64_t Count(const StatementId& id);

  const FileDeclaration& declaration_;
  std::unique_ptr<Record> buffer_;
  std::vector<RowSlot> slots_;  // where a stored row's values go in buffer_
  std::vector<std::pair<char*, std::size_t>> fieldBytes_;  // each field's storage in buffer_
  std::string memo_;
  std::string blob_;
  std::vector<KeyInstance> keys_;
  AttachedFile* file_ = nullptr;
  int openCount_ = 0;
  int64_t currentId_ = 0;
  int64_t currentVersion_ = 0;
  ReadCursor cursor_;
  StoredRow scratch_;
};

// The calling thread's instance of a file, made on first use without touching the disk.
FileInstance& ThreadFile(const FileDeclaration& declaration);

// Thread end: rolls back an open transaction, closes the thread's files, then its
// connection, and gives back its reserved numbers. Runs by itself when an OS thread
// exits without it.
void CloseThreadFiles();

// The declared name of the file the calling thread's last file error concerns (%File).
const std::string& ErrorFile();
// The label, as declared, of the unique key that refused the calling thread's last add or
// change (107); empty after any other outcome of a file, view or transaction operation,
// or when no key could be named.
const std::string& ErrorKey();
// Why the calling thread's last file error happened, where its code alone does not tell
// (105, 111: a damaged file, another program's, a full disk, a failing device); None after
// success and for failures without one.
FileReason ErrorReason();

// The calling thread's connection; null while it has no file open.
Connection* ThreadConnection();

// For the transaction and view code: sets the thread's error from a failure of the named
// file (empty: none; no key refused), or clears it, and once a transaction has ended,
// detaches the files closed during it.
void SetFileError(const FileFailure& failure, std::string_view file);
void ClearFileError();
void DetachClosedFiles();

}  // namespace rt
