// Data the benchmarks write with raw SQLite into the driver's files in the working
// directory, kept from run to run while its stamp (what was generated, at what size) and
// its record counts agree.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/files/declaration.h"

namespace bench {

// A connection of its own on files the driver made: the first as main, each other attached
// under its schema name, with the driver's collations. Writes are not synced: data lost is
// made again.
class RawFiles {
 public:
  RawFiles(const rt::FileDeclaration& main,
           const std::vector<std::pair<const rt::FileDeclaration*, std::string>>& attached);
  ~RawFiles();
  RawFiles(const RawFiles&) = delete;
  RawFiles& operator=(const RawFiles&) = delete;

  bool Ok() const { return ok_; }
  sqlite3* Handle() const { return db_; }
  std::string Error() const;

  bool Exec(const std::string& sql);
  // The records of a schema's file; -1 on an error.
  int64_t Count(std::string_view schema);
  // A statement finalized with the connection; null on an error.
  sqlite3_stmt* Prepare(const std::string& sql);

 private:
  sqlite3* db_ = nullptr;
  bool ok_ = false;
  std::vector<sqlite3_stmt*> statements_;
};

// What one kind of data is: its files, its stamp file and the stamp of this size, whether
// the files hold this size, and how to write it into the files the driver made empty.
struct GeneratedData {
  std::vector<const rt::FileDeclaration*> files;
  const char* stampName;
  std::string stamp;
  std::function<bool()> countsMatch;
  std::function<bool(std::string& error)> generate;
};

// Leaves the working directory holding the data: kept when its stamp and record counts
// agree, else made again. The files are closed afterwards. False with the reason when
// making them fails.
bool EnsureData(const GeneratedData& data, std::string& error);

// The same for a size: its files' counts checked and its data written by the functions given.
template <typename Size>
bool EnsureData(const std::vector<const rt::FileDeclaration*>& files, const char* stampName,
                const std::string& stamp, const Size& size, bool (*countsMatch)(const Size&),
                bool (*generate)(const Size&, std::string&), std::string& error) {
  return EnsureData({files, stampName, stamp, [&] { return countsMatch(size); },
                     [&](std::string& failed) { return generate(size, failed); }},
                    error);
}

// Makes the directory and leaves the data in it (`ensure` runs there), printing what the
// data is and how long that took; false with the reason printed.
bool EnsureDataIn(const std::filesystem::path& directory, const std::string& what,
                  const std::function<bool(std::string& error)>& ensure);

}  // namespace bench
