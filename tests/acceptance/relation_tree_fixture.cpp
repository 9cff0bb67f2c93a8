/*
 * Writes the school's records through the table managers and reads the tree list back as the user
 * sees it. Each record helper clears the table's record, fills the fields and adds it, and they
 * can be called only on a thread that can take the tables into use. WriteSchool does this on a
 * single helper thread in non-key order. The row readers go through the entries shown and take
 * each one's column 1 cell; Outline turns a negative level into a "+ " mark, and EntryOf returns
 * the first entry that matches, or 0.
 */
#include "tests/acceptance/relation_tree_fixture.h"

#include <cstdlib>

#include "runtime/text/text.h"
#include "school/dictionary/dictionary.h"

namespace school::test {
namespace {

void Add(fw::FileManager& table) {
  // The table stays in use until the calling thread ends. If the table cannot be taken into use,
  // the assert returns from this function before anything is added.
  ASSERT_EQ(table.EnsureInUse(fw::UseUntilThreadEnds), fw::LevelContinue);
  EXPECT_TRUE(table.FILE->Add()) << rt::ErrorText();
}

}  // namespace

void RelationTreeTest::AddCourse(int32_t number, std::string_view description) {
  // Clearing first keeps fields not set here from carrying over from the record added before.
  CoursesTableRef->FILE->Clear();
  CoursesTableRef->Rec().Number = number;
  CoursesTableRef->Rec().Description = description;
  Add(*CoursesTableRef);
}

void RelationTreeTest::AddClass(int32_t number, int32_t course, std::string_view time) {
  ClassesTableRef->FILE->Clear();
  ClassRecord& klass = ClassesTableRef->Rec();
  klass.ClassNumber = number;
  klass.CourseNumber = course;
  // Teacher 77 is written first in WriteSchool, so every class names a teacher on file.
  klass.TeacherNumber = 77;
  klass.ScheduledTime = time;
  Add(*ClassesTableRef);
}

void RelationTreeTest::AddStudent(int32_t number, std::string_view last, std::string_view first) {
  StudentsTableRef->FILE->Clear();
  StudentRecord& student = StudentsTableRef->Rec();
  student.Number = number;
  student.LastName = last;
  student.FirstName = first;
  Add(*StudentsTableRef);
}

void RelationTreeTest::AddEnrollment(int32_t student, int32_t klass, int16_t midterm, int16_t final,
                                     int16_t paper) {
  EnrollmentTableRef->FILE->Clear();
  EnrollmentRecord& enrollment = EnrollmentTableRef->Rec();
  enrollment.StudentNumber = student;
  enrollment.ClassNumber = klass;
  enrollment.MidtermExam = midterm;
  enrollment.FinalExam = final;
  enrollment.TermPaper = paper;
  Add(*EnrollmentTableRef);
}

void RelationTreeTest::DeleteClass(int32_t number) {
  ASSERT_EQ(ClassesTableRef->EnsureInUse(fw::UseUntilThreadEnds), fw::LevelContinue);
  ClassesTableRef->Rec().ClassNumber = number;
  // The delete acts on the record just fetched, so the class has to be found by its key first.
  ASSERT_TRUE(ClassesTableRef->FILE->Get(ClassesTableRef->FILE->Key("CLA:KeyClassNumber")));
  EXPECT_TRUE(ClassesTableRef->FILE->Delete()) << rt::ErrorText();
}

void RelationTreeTest::WriteSchool() {
  OnAThread([] {
    TeachersTableRef->FILE->Clear();
    TeachersTableRef->Rec().Number = 77;
    TeachersTableRef->Rec().LastName = "Hale";
    Add(*TeachersTableRef);
    AddCourse(30, "Zoology");
    AddCourse(10, "Algebra");
    AddCourse(20, "Botany");
    AddCourse(40, "Chemistry");
    AddClass(502, 30, "MWF 9:00");
    AddClass(501, 30, "TTh 10:00");
    AddClass(503, 20, "Mon 13:00");
    // Class -7 and the enrollments naming 999, -3, 888 and -2 give the trees links to records that
    // are not on file, or unusual numbers, to show.
    AddClass(-7, 40, "Never");
    AddStudent(300, "Young", "Amy");
    AddStudent(100, "Adams", "Carl");
    AddStudent(200, "Miller", "Beth");
    AddStudent(400, "Zed", "Dan");
    AddEnrollment(300, 501, 70, 70, 70);
    AddEnrollment(100, 501, 90, 69, 90);
    AddEnrollment(200, 501, 80, 80, -1);
    AddEnrollment(999, 502, 90, 90, 90);
    AddEnrollment(-3, 502, 90, 90, 90);
    AddEnrollment(100, 888, 75, 75, 75);
    AddEnrollment(400, -2, 75, 75, 75);
  });
}

std::vector<ShownRow> RelationTreeTest::Rows(const char* caption) const {
  std::vector<ShownRow> rows;
  for (const int64_t entry : driver.ListShownEntries(caption, kTreeList)) {
    const auto cell = driver.ListCell(caption, kTreeList, entry, 1);
    // Entries without a cell in column 1 are left out.
    if (!cell) continue;
    rows.push_back({std::string(rt::Clip(cell->text)), cell->level, cell->icon, cell->colors});
  }
  return rows;
}

std::vector<std::string> RelationTreeTest::Outline(const char* caption) const {
  std::vector<std::string> lines;
  for (const ShownRow& row : Rows(caption)) {
    // The sign of the level tells whether the branch is closed, and its size gives the indent;
    // level -1 with "Zoology" becomes "  + Zoology".
    lines.push_back(std::string(2 * static_cast<std::size_t>(std::abs(row.level)), ' ') +
                    (row.level < 0 ? "+ " : "") + row.text);
  }
  return lines;
}

std::string RelationTreeTest::SelectedText(const char* caption) const {
  const int64_t selected = driver.ListSelection(caption, kTreeList);
  const auto cell = driver.ListCell(caption, kTreeList, selected, 1);
  return cell ? std::string(rt::Clip(cell->text)) : std::string("(none)");
}

int64_t RelationTreeTest::EntryOf(const char* caption, std::string_view text) const {
  for (const int64_t entry : driver.ListShownEntries(caption, kTreeList)) {
    const auto cell = driver.ListCell(caption, kTreeList, entry, 1);
    // The first match wins, so if two rows show the same text, the upper one is returned.
    if (cell && rt::Clip(cell->text) == text) return entry;
  }
  return 0;
}

bool RelationTreeTest::Select(const char* caption, std::string_view text) {
  const int64_t entry = EntryOf(caption, text);
  EXPECT_NE(entry, 0) << text;
  return entry != 0 && driver.SelectRow(caption, kTreeList, entry) && driver.WaitIdle();
}

}  // namespace school::test
