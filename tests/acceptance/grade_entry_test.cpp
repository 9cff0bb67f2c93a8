// Grade entry over a generated school: "Update Grades" from the frame's menu, a class's
// midterm grades typed top to bottom with Down, and the file holding them afterwards, as
// another program reads it.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "program_fixture.h"
#include "runtime/files/collation.h"
#include "school/dictionary/sample_data.h"
#include "school/frame/frame_commands.h"
#include "school/windows/update_grades.h"

namespace school::test {
namespace {

// Together with the seed, sets how large a school EnsureSchoolData generates in SetUp.
constexpr int32_t kStudents = 60;
constexpr uint64_t kSeed = 5;

// One value per row of the SQL, as text.
std::vector<std::string> Column(const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> values;
  // Reads the data file directly as an SQLite database from the fixture's working directory; if
  // opening or preparing fails, the result is empty.
  if (sqlite3_open_v2("Enrollment.wxm", &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // Registers the runtime's collations so that SQL using columns declared with them can run.
    rt::RegisterCollations(db);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW)
        values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    // Runs even when prepare failed; SQLite treats finalizing a null statement as a no-op.
    sqlite3_finalize(statement);
  }
  // Also runs when open failed, because SQLite can return a handle that must still be released.
  sqlite3_close(db);
  return values;
}

class GradeEntryTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    std::string error;
    ASSERT_TRUE(EnsureSchoolData(SchoolSize::ForStudents(kStudents), kSeed, error)) << error;
  }
};

TEST_F(GradeEntryTest, AClassesGradesTypedTopToBottomWithDownAreStored) {
  const std::vector<std::string> classes =
      Column(R"(SELECT DISTINCT "ClassNumber" FROM rz_records ORDER BY "ClassNumber")");
  ASSERT_FALSE(classes.empty());
  const std::string first = classes.front();
  const std::vector<std::string> before =
      Column(R"(SELECT "MidtermExam" FROM rz_records WHERE "ClassNumber" = )" + first +
             R"( ORDER BY "StudentNumber")");
  // At least two rows are needed so that Down has a next row to move to.
  ASSERT_GE(before.size(), 2U);

  StartProgram();
  ASSERT_TRUE(driver.MenuItem(menu::kUpdateGrades));
  ASSERT_TRUE(driver.WaitIdle());
  const std::string caption = kUpdateGradesCaption;
  ASSERT_NE(driver.FindWindow(caption), nullptr);
  using namespace grades_window;
  const auto page = static_cast<int64_t>(driver.ListShownEntries(caption, kList).size());
  ASSERT_GT(static_cast<int64_t>(before.size()), page);  // the page scrolls on the way down
  ASSERT_TRUE(driver.Click(caption, kChange));
  ASSERT_TRUE(driver.WaitIdle());
  std::vector<std::string> typed;
  for (std::size_t n = 0; n < before.size(); ++n) {
    const auto window = driver.FindWindow(caption);
    ASSERT_NE(window->focus, kList) << "row " << n + 1 << " is not in editing";
    // Grades cycle from 40 to 99: row 0 gets "40" and row 61 gets "41".
    typed.push_back(std::to_string(40 + static_cast<int>(n) % 60));
    ASSERT_TRUE(driver.Type(caption, window->focus, typed.back()));
    const bool last = n + 1 == before.size();
    // Down moves on to the next row, and Enter on the last row ends editing.
    ASSERT_TRUE(driver.Key(caption, last ? rt::key::Enter : rt::key::Down));
    ASSERT_TRUE(driver.WaitIdle());
    // The selection is 1-based within the page. After Down it moves to row n+2, or to n+1 after
    // Enter. It is capped at the page size while the list scrolls: with a page of 10, n=3 gives 5
    // and n=9 gives 10.
    EXPECT_EQ(driver.ListSelection(caption, kList),
              std::min<int64_t>(static_cast<int64_t>(n) + (last ? 1 : 2), page));
  }
  EXPECT_EQ(driver.FindWindow(caption)->focus, kList);
  // An empty request list means no message interrupted the typing.
  EXPECT_TRUE(driver.Requests().empty());
  ASSERT_TRUE(driver.Click(caption, kClose));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.FindWindow(caption), nullptr);
  // The program ends before the file is read again, so every row is read back after the program's
  // writes.
  EndProgram();
  EXPECT_EQ(Column(R"(SELECT "MidtermExam" FROM rz_records WHERE "ClassNumber" = )" + first +
                   R"( ORDER BY "StudentNumber")"),
            typed);
}

}  // namespace
}  // namespace school::test
