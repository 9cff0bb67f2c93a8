// The course tree under the headless display: hand-made records written through the
// driver on a thread of their own, the window opened from the frame's menu, and its cells
// read back as the user sees them.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "runtime/text/text.h"
#include "school/dictionary/dictionary.h"
#include "school/frame/frame_commands.h"
#include "school/windows/quillmark_tree.h"
#include "tests/acceptance/program_fixture.h"

namespace school::test {

inline constexpr char kCourseTree[] = "Quillmark of Classes and Enrollments";

// Records as the driver stores them, without the forms' checks (grades above 100 too).
struct SchoolRecords {
  static void Major(int32_t number, const std::string& description) {
    MajorRecord& r = MajorsTableRef->Rec();
    MajorsTableRef->FILE->Clear();
    r.Number = number;
    r.Description = description;
    EXPECT_TRUE(MajorsTableRef->FILE->Add()) << rt::ErrorText();
  }
  static void Course(int32_t number, const std::string& description) {
    CourseRecord& r = CoursesTableRef->Rec();
    CoursesTableRef->FILE->Clear();
    r.Number = number;
    r.Description = description;
    EXPECT_TRUE(CoursesTableRef->FILE->Add()) << rt::ErrorText();
  }
  static void Teacher(int32_t number, const std::string& first, const std::string& last,
                      int32_t department = 0) {
    TeacherRecord& r = TeachersTableRef->Rec();
    TeachersTableRef->FILE->Clear();
    r.Number = number;
    r.FirstName = first;
    r.LastName = last;
    r.Department = department;
    EXPECT_TRUE(TeachersTableRef->FILE->Add()) << rt::ErrorText();
  }
  static void Class(int32_t number, int32_t course, int32_t teacher, int32_t room,
                    const std::string& time) {
    ClassRecord& r = ClassesTableRef->Rec();
    ClassesTableRef->FILE->Clear();
    r.ClassNumber = number;
    r.CourseNumber = course;
    r.TeacherNumber = teacher;
    r.RoomNumber = room;
    r.ScheduledTime = time;
    EXPECT_TRUE(ClassesTableRef->FILE->Add()) << rt::ErrorText();
  }
  static void Student(int32_t number, const std::string& first, const std::string& last,
                      int32_t major = 1, int32_t gradYear = 2027,
                      const std::string& telephone = "555-0100") {
    StudentRecord& r = StudentsTableRef->Rec();
    StudentsTableRef->FILE->Clear();
    r.Number = number;
    r.FirstName = first;
    r.LastName = last;
    r.Major = major;
    r.GradYear = gradYear;
    r.Telephone = telephone;
    EXPECT_TRUE(StudentsTableRef->FILE->Add()) << rt::ErrorText();
  }
  static void Enrolled(int32_t student, int32_t klass, int midterm, int final, int paper) {
    EnrollmentRecord& r = EnrollmentTableRef->Rec();
    EnrollmentTableRef->FILE->Clear();
    r.StudentNumber = student;
    r.ClassNumber = klass;
    r.MidtermExam = static_cast<int16_t>(midterm);
    r.FinalExam = static_cast<int16_t>(final);
    r.TermPaper = static_cast<int16_t>(paper);
    EXPECT_TRUE(EnrollmentTableRef->FILE->Add()) << rt::ErrorText();
  }
};

// Three courses (one without classes), two classes of biology (one without enrollments) and
// three students in the other, two of them of one last name in two cases.
inline void WriteThreeCourses() {
  SchoolRecords::Major(1, "Physics");
  SchoolRecords::Major(2, "History");
  SchoolRecords::Teacher(7, "Ada", "Lovelace");
  SchoolRecords::Teacher(8, "Alan", "Turing");
  SchoolRecords::Course(1, "biology");
  SchoolRecords::Course(2, "Algebra");
  SchoolRecords::Course(3, "Chemistry");
  SchoolRecords::Class(30, 1, 7, 101, "MWF 9:00");
  SchoolRecords::Class(20, 1, 8, 102, "TTh 10:00");
  SchoolRecords::Class(40, 2, 7, 7, "Mon 8:00");
  SchoolRecords::Student(102, "Bob", "Adams", 1, 2025, "555-0102");
  SchoolRecords::Student(101, "Ann", "Baker", 2, 2026, "555-0101");
  SchoolRecords::Student(100, "Zoe", "adams", 1, 2027, "555-0100");
  SchoolRecords::Enrolled(101, 30, 91, 0, 0);
  SchoolRecords::Enrolled(102, 30, 0, 0, 65);
  SchoolRecords::Enrolled(100, 30, 80, 0, 95);
}

// Either Quillmark tree, named by its caption and the frame's item that starts it.
class CourseTreeTest : public ProgramTest {
 protected:
  explicit CourseTreeTest(std::string caption = kCourseTree, int item = menu::kCourseTree)
      : tree_(std::move(caption)), item_(item) {}

  // Runs the body on a thread of its own with the school's files open, and waits for it.
  void Write(const std::function<void()>& body) {
    rt::StartThread(
        [body] {
          const std::vector<fw::FileManager*> tables = {MajorsTableRef,   CoursesTableRef,
                                                        TeachersTableRef, ClassesTableRef,
                                                        StudentsTableRef, EnrollmentTableRef};
          for (fw::FileManager* table : tables)
            EXPECT_EQ(table->Open(), fw::LevelContinue);
          body();
          for (fw::FileManager* table : tables)
            table->Close();
        },
        0);
    ASSERT_TRUE(driver.WaitIdle());
  }

  // The frame's item of the tree in the running program.
  void OpenTree() {
    ASSERT_TRUE(driver.MenuItem(item_));
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_NE(driver.FindWindow(tree_), nullptr);
  }
  // The tree's window made tall enough for every row a test opens.
  void Enlarge() {
    const rt::WindowSnapshotPtr window = driver.FindWindow(tree_);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(driver.Resize(tree_, window->place.width, 420));
    ASSERT_TRUE(driver.WaitIdle());
  }
  // Opens the node on that row with its expand box, as the user does.
  void Expand(int64_t entry) {
    ASSERT_TRUE(driver.ClickExpandBox(tree_, quillmark::kList, entry));
    ASSERT_TRUE(driver.WaitIdle());
  }

  std::optional<rt::TestDriver::ListCellView> Cell(int64_t entry, int column) const {
    return driver.ListCell(tree_, quillmark::kList, entry, column);
  }
  // The nine column texts of a row, trailing blanks cut.
  std::vector<std::string> Texts(int64_t entry) const {
    std::vector<std::string> texts;
    for (int column = 1; column <= 9; ++column) {
      const auto cell = Cell(entry, column);
      texts.push_back(cell ? std::string(rt::Clip(cell->text)) : "?");
    }
    return texts;
  }
  // Column 1 of every row shown.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const int64_t entry : driver.ListShownEntries(tree_, quillmark::kList))
      names.push_back(Texts(entry)[0]);
    return names;
  }

  // The list's nine columns as its format draws them: widths 150, 50, 80, 20, 50, 28, 28,
  // 28 and 4; columns 1-5 left with indent 2, the grade columns right with the window's
  // indent, column 9 left; a border right of columns 1-8, all resizable, the icon on
  // column 1.
  void ExpectColumns(int gradeIndent) const {
    const rt::ControlSnapshotPtr list = driver.FindControl(tree_, quillmark::kList);
    ASSERT_TRUE(list && list->list && list->list->looks);
    const std::vector<int> widths = {150, 50, 80, 20, 50, 28, 28, 28, 4};
    const rt::ListColumnLooks& looks = *list->list->looks;
    ASSERT_EQ(looks.size(), widths.size());
    std::vector<int> shownWidths;
    for (const rt::ListColumnPlace& place : list->list->geometry.columns)
      shownWidths.push_back(place.width);
    EXPECT_EQ(shownWidths, widths);
    for (size_t c = 0; c < looks.size(); ++c) {
      SCOPED_TRACE(c + 1);
      const bool grade = c >= 5 && c <= 7;
      EXPECT_EQ(looks[c].align, grade ? rt::ListAlign::Right : rt::ListAlign::Left);
      EXPECT_EQ(looks[c].indent, grade ? gradeIndent : c < 5 ? 2 : 0);
      EXPECT_EQ(looks[c].rightBorder, c < 8);
      EXPECT_TRUE(looks[c].resizable);
      EXPECT_EQ(looks[c].hasIcon, c == 0);
    }
    EXPECT_EQ(list->list->treeColumn, 1);
  }

  const std::string tree_;
  const int item_;
};

}  // namespace school::test
