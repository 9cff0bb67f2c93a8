#include "bench/framework_data.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "runtime/data/error.h"
#include "runtime/files/collation.h"
#include "runtime/files/declaration.h"
#include "runtime/files/file.h"
#include "tests/framework/test_dictionary.h"

namespace bench {
namespace {

// Part of the stamp: a change to what is generated must make old data stale.
constexpr int kGeneratorVersion = 1;
constexpr const char* kStampName = "family.stamp";

const rt::FileDeclaration* const kFiles[] = {&fw::test::Parents(), &fw::test::Children(),
                                             &fw::test::Grandchildren()};

std::string StampText(const FamilySize& size) {
  return "families " + std::to_string(kGeneratorVersion) + " " + std::to_string(size.children) +
         " " + std::to_string(size.perParent) + "\n";
}

std::string ReadStamp() {
  std::ifstream in(kStampName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RemoveData() {
  std::error_code ignored;
  std::filesystem::remove(kStampName, ignored);
  for (const rt::FileDeclaration* file : kFiles) {
    const std::string path = rt::DataFilePath(file->Name());
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
      std::filesystem::remove(path + suffix, ignored);
  }
}

// The driver makes the files with their layouts and indexes; nothing is written into them.
bool CreateFiles(std::string& error) {
  bool made = true;
  for (const rt::FileDeclaration* file : kFiles) {
    if (!rt::ThreadFile(*file).Open()) {
      error = "creating " + file->Name() + ": " + rt::ErrorText();
      made = false;
      break;
    }
  }
  rt::CloseThreadFiles();
  return made;
}

// A connection of its own on the three files: children as main, parents as "par",
// grandchildren as "gra", with the driver's collations.
class RawFamily {
 public:
  RawFamily() {
    const std::string children = rt::DataFilePath(fw::test::Children().Name());
    if (sqlite3_open_v2(children.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      return;
    rt::RegisterCollations(db_);
    ok_ = Exec("ATTACH '" + rt::DataFilePath(fw::test::Parents().Name()) + "' AS par") &&
          Exec("ATTACH '" + rt::DataFilePath(fw::test::Grandchildren().Name()) + "' AS gra") &&
          Exec("PRAGMA synchronous = OFF");
  }
  ~RawFamily() { sqlite3_close(db_); }
  RawFamily(const RawFamily&) = delete;
  RawFamily& operator=(const RawFamily&) = delete;

  bool Ok() const { return ok_; }
  sqlite3* Handle() const { return db_; }
  std::string Error() const { return db_ ? sqlite3_errmsg(db_) : "no connection"; }

  bool Exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  int64_t Count(std::string_view schema) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "SELECT count(*) FROM " + std::string(schema) + ".rz_records";
    int64_t count = -1;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return count;
  }

 private:
  sqlite3* db_ = nullptr;
  bool ok_ = false;
};

bool CountsMatch(const FamilySize& size) {
  RawFamily raw;
  return raw.Ok() && raw.Count("main") == size.children && raw.Count("par") == size.Parents() &&
         raw.Count("gra") == 0;
}

bool Generate(const FamilySize& size, std::string& error) {
  RawFamily raw;
  if (!raw.Ok()) {
    error = "opening the files: " + raw.Error();
    return false;
  }
  bool made = raw.Exec("BEGIN");
  {
    FamilyWriter writer(raw.Handle(), "par.rz_records", "main.rz_records");
    for (int32_t parent = 1; made && parent <= size.Parents(); ++parent) {
      const int32_t first = size.FirstChild(parent);
      made = writer.AddFamily(parent, first, std::min(size.perParent, size.children - first + 1));
    }
    if (!made) error = writer.Error();
  }
  if (made && !raw.Exec("COMMIT")) {
    error = "committing: " + raw.Error();
    made = false;
  }
  return made;
}

}  // namespace

std::string FamilyCode(int32_t parent) {
  char code[16];
  std::snprintf(code, sizeof code, "P%06d", static_cast<int>(parent));
  return code;
}

FamilyWriter::FamilyWriter(sqlite3* db, const std::string& parents, const std::string& children)
    : db_(db) {
  const auto prepare = [this](const std::string& sql, sqlite3_stmt*& statement) {
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK &&
        error_.empty()) {
      error_ = std::string(sqlite3_errmsg(db_)) + ": " + sql;
    }
  };
  prepare("INSERT INTO " + parents +
              R"((version, "Number", "Code", "Name", "Grade") VALUES(1, ?1, ?2, ?3, 50))",
          addParent_);
  prepare("INSERT INTO " + children +
              R"((version, "ChildNo", "ParentCode", "Seq", "Tag") VALUES(1, ?1, ?2, ?3, ?4))",
          addChild_);
  prepare("DELETE FROM " + parents + R"( WHERE "Code" = ?1 AND "Code" <> '')", removeParent_);
  prepare("DELETE FROM " + children +
              R"( WHERE "ParentCode" = ?1 AND ("ParentCode" <> '' OR "Seq" <> 0))",
          removeChildren_);
}

FamilyWriter::~FamilyWriter() {
  for (sqlite3_stmt* statement : {addParent_, addChild_, removeParent_, removeChildren_})
    sqlite3_finalize(statement);
}

bool FamilyWriter::Step(sqlite3_stmt* statement) {
  const bool done = statement != nullptr && sqlite3_step(statement) == SQLITE_DONE;
  if (!done && error_.empty()) error_ = sqlite3_errmsg(db_);
  if (statement != nullptr) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
  return done;
}

bool FamilyWriter::AddFamily(int32_t number, int32_t firstChild, int32_t count) {
  const std::string code = FamilyCode(number);
  const std::string name = "Parent " + std::to_string(number);
  sqlite3_bind_int(addParent_, 1, number);
  sqlite3_bind_text(addParent_, 2, code.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(addParent_, 3, name.c_str(), -1, SQLITE_TRANSIENT);
  if (!Step(addParent_)) return false;
  for (int32_t seq = 1; seq <= count; ++seq) {
    const int32_t child = firstChild + seq - 1;
    const std::string tag = "T" + std::to_string(child % 100);
    sqlite3_bind_int(addChild_, 1, child);
    sqlite3_bind_text(addChild_, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(addChild_, 3, seq);
    sqlite3_bind_text(addChild_, 4, tag.c_str(), -1, SQLITE_TRANSIENT);
    if (!Step(addChild_)) return false;
  }
  return true;
}

bool FamilyWriter::RemoveFamily(const std::string& code) {
  sqlite3_bind_text(removeChildren_, 1, code.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(removeParent_, 1, code.c_str(), -1, SQLITE_TRANSIENT);
  return Step(removeChildren_) && Step(removeParent_);
}

bool EnsureFamilyData(const FamilySize& size, std::string& error) {
  const std::string stamp = StampText(size);
  if (ReadStamp() == stamp && CountsMatch(size)) return true;
  RemoveData();
  if (!CreateFiles(error) || !Generate(size, error)) return false;
  std::ofstream(kStampName, std::ios::binary) << stamp;
  return true;
}

}  // namespace bench
