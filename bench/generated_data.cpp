/*
 * Keeps generated benchmark data from run to run. EnsureData compares the stamp file's text and
 * then the caller's count check; only when one of them disagrees does it remove the files and
 * their SQLite side files, have the driver create them empty, run the caller's generator and write
 * the stamp last. RawFiles gives a generator its own connection on those files, with each further
 * file attached under its schema name, and finalizes the statements it prepared. EnsureDataIn runs
 * one such check inside a directory and reports how long it took or why it failed.
 */
#include "bench/generated_data.h"

#include <errno.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench/bench_main.h"
#include "runtime/data/error.h"
#include "runtime/files/collation.h"
#include "runtime/files/file.h"

namespace bench {
namespace {

// A missing stamp file reads as an empty string rather than raising an error.
std::string ReadStamp(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Errors are ignored so that files absent on a first run do not stop the rebuild. The journal, WAL
// and shared-memory companions are removed too, so no leftover from the old data stays beside a
// new file.
void RemoveData(const GeneratedData& data) {
  std::error_code ignored;
  std::filesystem::remove(data.stampName, ignored);
  for (const rt::FileDeclaration* file : data.files) {
    const std::string path = rt::DataFilePath(file->Name());
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
      std::filesystem::remove(path + suffix, ignored);
  }
}

// The driver makes the files with their layouts and indexes; nothing is written into them.
bool CreateFiles(const GeneratedData& data, std::string& error) {
  bool made = true;
  // Stops at the first file that fails to open and keeps its error. The thread's files are closed
  // in both cases.
  for (const rt::FileDeclaration* file : data.files) {
    if (!rt::ThreadFile(*file).Open()) {
      error = "creating " + file->Name() + ": " + rt::ErrorText();
      made = false;
      break;
    }
  }
  rt::CloseThreadFiles();
  return made;
}

}  // namespace

RawFiles::RawFiles(
    const rt::FileDeclaration& main,
    const std::vector<std::pair<const rt::FileDeclaration*, std::string>>& attached) {
  const std::string path = rt::DataFilePath(main.Name());
  // On failure ok_ stays false, and any handle SQLite returned is still closed by the destructor.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
  rt::RegisterCollations(db_);
  ok_ = true;
  // Each step runs only while every earlier one succeeded, so Error reports the message of the
  // first failure.
  for (const auto& [file, schema] : attached)
    ok_ = ok_ && Exec("ATTACH '" + rt::DataFilePath(file->Name()) + "' AS " + schema);
  ok_ = ok_ && Exec("PRAGMA synchronous = OFF");
}

RawFiles::~RawFiles() {
  for (sqlite3_stmt* statement : statements_)
    sqlite3_finalize(statement);
  sqlite3_close(db_);
}

std::string RawFiles::Error() const {
  return db_ ? sqlite3_errmsg(db_) : "no connection";
}

bool RawFiles::Exec(const std::string& sql) {
  return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

int64_t RawFiles::Count(std::string_view schema) {
  sqlite3_stmt* statement = nullptr;
  const std::string sql = "SELECT count(*) FROM " + std::string(schema) + ".rz_records";
  // -1 marks a failed prepare or step, which keeps it apart from an empty table's 0.
  int64_t count = -1;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    count = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  return count;
}

sqlite3_stmt* RawFiles::Prepare(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return nullptr;
  // Kept so the destructor finalizes it before sqlite3_close, which does not close a connection
  // that still has unfinalized statements.
  statements_.push_back(statement);
  return statement;
}

bool EnsureData(const GeneratedData& data, std::string& error) {
  // The stamp is checked first, so countsMatch runs only when the stamp agrees.
  if (ReadStamp(data.stampName) == data.stamp && data.countsMatch()) return true;
  RemoveData(data);
  if (!CreateFiles(data, error) || !data.generate(error)) return false;
  // Written only after generation succeeds, so an interrupted run leaves no stamp and the data is
  // made again next time.
  std::ofstream(data.stampName, std::ios::binary) << data.stamp;
  return true;
}

bool EnsureDataIn(const std::filesystem::path& directory, const std::string& what,
                  const std::function<bool(std::string& error)>& ensure) {
  std::error_code failed;
  std::filesystem::create_directories(directory, failed);
  std::string error;
  if (!failed) {
    // ensure runs within inData's scope and is timed from just before it starts.
    const InDirectory inData(directory);
    const auto start = std::chrono::steady_clock::now();
    if (ensure(error)) {
      std::printf("data: %s, in %s (%.1f s)\n", what.c_str(), directory.c_str(),
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      return true;
    }
  }
  // Reports the directory's creation error if there was one, else the message ensure left.
  std::fprintf(stderr, "%s: data in %s: %s\n", program_invocation_short_name, directory.c_str(),
               failed ? failed.message().c_str() : error.c_str());
  return false;
}

}  // namespace bench
