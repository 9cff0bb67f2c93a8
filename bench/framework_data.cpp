/*
 * Generates the parent and child rows the benchmarks read, and regenerates them when they are
 * stale. EnsureFamilyData passes EnsureData the three file declarations, a stamp built from the
 * generator version and the sizes, a row-count check and the generator. Generate opens its own
 * connection and adds every family inside one transaction through FamilyWriter; grandchildren are
 * never written. FamilyWriter prepares its statements once, keeps only the first error it sees,
 * and resets each statement after every step so it can be reused.
 */
#include "bench/framework_data.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/generated_data.h"
#include "tests/framework/test_dictionary.h"

namespace bench {
namespace {

// Part of the stamp: a change to what is generated must make old data stale.
constexpr int kGeneratorVersion = 1;
constexpr const char* kStampName = "family.stamp";

const std::vector<const rt::FileDeclaration*> kFiles = {&fw::test::Parents(), &fw::test::Children(),
                                                        &fw::test::Grandchildren()};

// With children 1000 and perParent 10 the stamp reads "families 1 1000 10" plus a newline.
std::string StampText(const FamilySize& size) {
  return "families " + std::to_string(kGeneratorVersion) + " " + std::to_string(size.children) +
         " " + std::to_string(size.perParent) + "\n";
}

// A connection of its own on the three files: children as main, parents as "par",
// grandchildren as "gra".
class RawFamily : public RawFiles {
 public:
  RawFamily()
      : RawFiles(fw::test::Children(),
                 {{&fw::test::Parents(), "par"}, {&fw::test::Grandchildren(), "gra"}}) {}
};

// Data counts as current only if there are exactly the expected children and parents, and the
// grandchildren file is empty.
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
    // The block ends the writer, finalizing its statements, before COMMIT runs.
    FamilyWriter writer(raw.Handle(), "par.rz_records", "main.rz_records");
    for (int32_t parent = 1; made && parent <= size.Parents(); ++parent) {
      const int32_t first = size.FirstChild(parent);
      // The last family may be short: with first child 21, children 25 and perParent 10, it gets
      // min(10, 5) = 5 children.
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
  // Parent 42 gives "P000042".
  std::snprintf(code, sizeof code, "P%06d", static_cast<int>(parent));
  return code;
}

FamilyWriter::FamilyWriter(sqlite3* db, const std::string& parents, const std::string& children)
    : db_(db) {
  // A failed prepare leaves its statement null, and only the first failure's message is kept.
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
  // With an empty code, no parent row matches.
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
  // A null statement counts as a failure, so a failed prepare shows up on first use.
  const bool done = statement != nullptr && sqlite3_step(statement) == SQLITE_DONE;
  if (!done && error_.empty()) error_ = sqlite3_errmsg(db_);
  if (statement != nullptr) {
    // Reset and clear even after a failure, so the next call starts with fresh bindings.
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
    // The tag comes from the child's last two digits: child 1234 gets "T34".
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
  // Children are deleted first; if that fails, the parent delete does not run.
  return Step(removeChildren_) && Step(removeParent_);
}

bool EnsureFamilyData(const FamilySize& size, std::string& error) {
  return EnsureData(kFiles, kStampName, StampText(size), size, CountsMatch, Generate, error);
}

}  // namespace bench
