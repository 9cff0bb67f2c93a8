/*
 * Keeps a process-wide table of reserved numbers, keyed by physical file path and key label
 * without prefix, with each entry tagged by the thread that reserved it. ReserveNumber, working
 * under the table's mutex, takes the larger of the largest stored value and the largest reserved
 * number and reserves one more. ReleaseNumber, DropStoredReservations (after an Add) and
 * ReleaseThreadReservations (at thread end) remove entries. Outcomes are reported through the
 * thread's general error state.
 */
#include "runtime/files/numbering.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "runtime/data/error.h"
#include "runtime/files/file.h"

namespace rt {
namespace {

struct Reservations {
  std::mutex mutex;
  // (physical path, key without prefix) -> reserved number -> reserving thread
  std::map<std::pair<std::string, std::string>, std::map<int32_t, std::thread::id>> numbers;
};

// Never destroyed: a thread still ending while the process exits releases its numbers here.
Reservations& Table() {
  static Reservations* table = new Reservations;
  return *table;
}

// Applies only to a key with one component that is not text and whose field is a Long.
bool IsNumberKey(const KeyDeclaration& key, const Layout& layout) {
  return key.Components().size() == 1 && !key.Components()[0].text &&
         layout.Field(key.Components()[0].field).type.kind == Kind::Long;
}

void Fail(int code, const std::string& detail) {
  SetError(code, std::string(ErrorMessage(code)) + ": " + detail);
}

// The largest stored value, records outside an OPT key included (they hold 0).
bool LargestStored(FileInstance& file, const KeyInstance& key, int64_t& largest) {
  FileFailure failure;
  sqlite3_stmt* statement =
      file.Attached()->Prepared({StatementKind::MaxOf, key.Number(), false, 0}, failure);
  if (statement == nullptr) {
    Fail(failure.code, failure.detail);
    return false;
  }
  StatementUse use(statement);
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_ROW) {
    Fail(ErrorOfSqlite(rc), sqlite3_errmsg(sqlite3_db_handle(statement)));
    return false;
  }
  // A negative or absent maximum counts as 0, so an empty file's first number is 1.
  largest = std::max<int64_t>(0, sqlite3_column_int64(statement, 0));
  return true;
}

}  // namespace

// For example, a stored maximum of 41 with 42 and 43 already reserved gives 44, which is then
// reserved for this thread.
int32_t ReserveNumber(FileInstance& file, const KeyInstance& key) {
  if (!file.IsOpen()) {
    SetError(FileNotOpen);
    return 0;
  }
  if (!IsNumberKey(key.Declaration(), file.Declaration().RecordLayout())) {
    Fail(FunctionNotSupported, key.Label() + " is not a one-number key");
    return 0;
  }
  Reservations& table = Table();
  // Held across the read of the largest value: two threads never get one number.
  std::lock_guard lock(table.mutex);
  int64_t largest = 0;
  if (!LargestStored(file, key, largest)) return 0;
  auto& reserved = table.numbers[{file.Attached()->Path(), key.Declaration().BareLabel()}];
  if (!reserved.empty()) largest = std::max<int64_t>(largest, reserved.rbegin()->first);
  // The next number would no longer fit in an int32_t, so the key's range is reported as used up.
  if (largest >= std::numeric_limits<int32_t>::max()) {
    Fail(DuplicateKey, key.Label());
    return 0;
  }
  const auto number = static_cast<int32_t>(largest + 1);
  reserved.emplace(number, std::this_thread::get_id());
  ClearError();
  return number;
}

// When the file is closed, nothing is removed, but the error is cleared either way.
void ReleaseNumber(FileInstance& file, const KeyInstance& key, int32_t number) {
  if (file.IsOpen()) {
    Reservations& table = Table();
    std::lock_guard lock(table.mutex);
    table.numbers[{file.Attached()->Path(), key.Declaration().BareLabel()}].erase(number);
  }
  ClearError();
}

// Removes the row's value of each one-number key, whichever thread reserved it.
void DropStoredReservations(const FileInstance& file, const StoredRow& row) {
  const FileDeclaration& declaration = file.Declaration();
  Reservations& table = Table();
  std::lock_guard lock(table.mutex);
  // Skips the per-key lookups when nothing is reserved at all.
  if (table.numbers.empty()) return;
  for (int k = 1; k <= declaration.KeyCount(); ++k) {
    const KeyDeclaration& key = declaration.Key(k);
    if (!IsNumberKey(key, declaration.RecordLayout())) continue;
    const auto found = table.numbers.find({file.Attached()->Path(), key.BareLabel()});
    if (found == table.numbers.end()) continue;
    found->second.erase(static_cast<int32_t>(row.numbers[key.Components()[0].field - 1]));
  }
}

// Empties this thread's entries but keeps the per-file maps, even when they become empty.
void ReleaseThreadReservations() {
  Reservations& table = Table();
  const std::thread::id self = std::this_thread::get_id();
  std::lock_guard lock(table.mutex);
  for (auto& [file, numbers] : table.numbers) {
    std::erase_if(numbers, [&](const auto& entry) { return entry.second == self; });
  }
}

}  // namespace rt
