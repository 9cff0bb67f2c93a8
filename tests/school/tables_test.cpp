// What each school table hands the framework: the name its messages use, which key numbers
// new records, and the names filters may use.
#include "runtime/filter/binding.h"
#include "tests/school/school_fixture.h"

namespace school::test {
namespace {

class TablesTest : public SchoolTest {};

struct TableFacts {
  fw::FileManager* (*table)();
  const char* label;     // the name in messages until the first use
  const char* physical;  // and after it
  int32_t newNumber;     // the primary key's number a new record gets
};

const std::vector<TableFacts>& Facts() {
  static const std::vector<TableFacts> facts = {
      {[]() -> fw::FileManager* { return DeptTableRef; }, "Dept", "majors.wxm", 0},
      {[]() -> fw::FileManager* { return MajorsTableRef; }, "Majors", "majors.wxm", 1},
      {[]() -> fw::FileManager* { return CoursesTableRef; }, "Courses", "COURSES", 1},
      {[]() -> fw::FileManager* { return EnrollmentTableRef; }, "Enrollment", "Enrollment.wxm", 0},
      {[]() -> fw::FileManager* { return ClassesTableRef; }, "Classes", "CLASSES", 0},
      {[]() -> fw::FileManager* { return TeachersTableRef; }, "Teachers", "TEACHERS", 0},
      {[]() -> fw::FileManager* { return StudentsTableRef; }, "Students", "STUDENTS", 0},
  };
  return facts;
}

TEST_F(TablesTest, ATableNamesItsFileByLabelUntilTheFirstUseAndNumbersOnlyWhereDeclared) {
  std::vector<std::string> before;
  std::vector<std::string> after;
  std::vector<int64_t> numbers;
  OnThread([&] {
    for (const TableFacts& facts : Facts()) {
      fw::FileManager& table = *facts.table();
      before.push_back(table.FILENAMEVALUE);
      ASSERT_EQ(table.PrepareNewRecord(false), fw::LevelContinue);
      after.push_back(table.FILENAMEVALUE);
      numbers.push_back(rt::AsInteger(
          table.FILE->Field(table.FILE->FieldCount() - table.BUFFER->Count() + 1).Read()));
      table.CancelAutoNumber();
    }
  });
  ASSERT_EQ(numbers.size(), Facts().size());
  for (std::size_t n = 0; n < Facts().size(); ++n) {
    SCOPED_TRACE(Facts()[n].label);
    EXPECT_EQ(before[n], Facts()[n].label);
    EXPECT_EQ(after[n], Facts()[n].physical);
    EXPECT_EQ(numbers[n], Facts()[n].newNumber);
  }
}

TEST_F(TablesTest, FiltersMayUseTheCourseDescriptionMemo) {
  OnThread([] {
    // Filter texts reach the table by upper-cased names.
    const auto resolves = [](const char* name) { return rt::BindingResolver()(name) != nullptr; };
    StudentsTableRef->RegisterFieldNames();
    EXPECT_TRUE(resolves("STU:LASTNAME"));
    EXPECT_FALSE(resolves("COU:COMPLETEDESCRIPTION"));
    CoursesTableRef->RegisterFieldNames();
    EXPECT_TRUE(resolves("COU:DESCRIPTION"));
    EXPECT_TRUE(resolves("COU:COMPLETEDESCRIPTION"));
  });
}

}  // namespace
}  // namespace school::test
