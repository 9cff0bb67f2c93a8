// Families of the framework tests' dictionary at any size, for the framework benchmarks:
// parents with a fixed number of children each and an empty grandchildren file, made in
// the working directory and kept while the size stays.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace bench {

// The code of parent n: "P" and six digits, so codes sort as the numbers do.
std::string FamilyCode(int32_t parent);

struct FamilySize {
  int32_t children = 1000;
  int32_t perParent = 1000;  // the last parent takes what is left

  int32_t Parents() const { return (children + perParent - 1) / perParent; }
  // Parent p's first child number.
  int32_t FirstChild(int32_t parent) const { return (parent - 1) * perParent + 1; }
};

// Adds parents and children through prepared statements on a connection that has the
// parents' and children's record tables under the given (qualified) names; the caller
// frames the transaction.
class FamilyWriter {
 public:
  FamilyWriter(sqlite3* db, const std::string& parents, const std::string& children);
  ~FamilyWriter();
  FamilyWriter(const FamilyWriter&) = delete;
  FamilyWriter& operator=(const FamilyWriter&) = delete;

  // Parent `number` with `count` children numbered from firstChild, sequences 1..count.
  bool AddFamily(int32_t number, int32_t firstChild, int32_t count);
  // Every child of the code and the parent holding it.
  bool RemoveFamily(const std::string& code);
  const std::string& Error() const { return error_; }

 private:
  bool Step(sqlite3_stmt* statement);

  sqlite3* db_;
  sqlite3_stmt* addParent_ = nullptr;
  sqlite3_stmt* addChild_ = nullptr;
  sqlite3_stmt* removeParent_ = nullptr;
  sqlite3_stmt* removeChildren_ = nullptr;
  std::string error_;
};

// Leaves the working directory holding the families of this size: kept when its stamp and
// record counts agree, else made again. The files are closed afterwards. False with the
// reason when making them fails.
bool EnsureFamilyData(const FamilySize& size, std::string& error);

}  // namespace bench
