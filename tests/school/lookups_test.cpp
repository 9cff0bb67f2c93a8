// Lookups across threads as a user runs them: a form starts a lookup list on a thread of its
// own for an entry, the list hands the chosen number back as a drop, and each side keeps
// its record of the other only while that is true.
#include <atomic>
#include <barrier>
#include <string>
#include <vector>

#include "runtime/ui/events/drag_drop.h"
#include "school/windows/select_window.h"
#include "school/windows/update_forms.h"
#include "tests/school/caller_fixture.h"

namespace school::test {
namespace {

using Strings = std::vector<std::string>;
namespace enr = enrollment_form;
namespace cla = classes_form;
namespace tea = teachers_form;

class LookupsTest : public CallerTest {
 public:
  // Each helper returns true only when the driver action succeeded and the event queues then went
  // idle, so the checks that follow read settled windows. The row is looked up by its text through
  // RowOf in the list's kSelectList control, then dragged onto the given entry of the form.
  bool Drag(const std::string& list, const std::string& row, const std::string& form, int entry) {
    return driver.DragRow(list, kSelectList, RowOf(list, row), form, entry) && driver.WaitIdle();
  }
  // The row is double-clicked rather than dropped, so no target entry is named and the list itself
  // must hand the number to the form that started it.
  bool DoubleClick(const std::string& list, const std::string& row) {
    return driver.DoubleClickRow(list, kSelectList, RowOf(list, row)) && driver.WaitIdle();
  }
  bool Key(const std::string& caption, int code) {
    return driver.Key(caption, code) && driver.WaitIdle();
  }
};

// How a row reaches the form: dragged onto the entry, or double-clicked.
class DeliveryTest : public LookupsTest, public ::testing::WithParamInterface<bool> {};

// The parameter chooses the delivery, true for a drag and false for a double-click. Every check
// after the pick is the same for both, so the two paths must leave identical forms and files.
TEST_P(DeliveryTest, AnEnrollmentInsertRunsFromTheStudentListToTheClassListToTheGrades) {
  const bool dragged = GetParam();
  // Request 1 primed by NewEnrollment is an insert: the student list opens at once without any
  // key, on a thread other than the caller's.
  Call(*caller, 1, NewEnrollment, UpdateEnrollment);
  ASSERT_TRUE(Shows(kStudentList));
  EXPECT_NE(ThreadOf(kStudentList), caller->Thread());
  EXPECT_EQ(Focus(kAddEnrollment), enr::kStudentNumber);
  // Tab 2 of kSelectSheet is chosen and the queue drained before any row is picked.
  ASSERT_TRUE(driver.ChooseTab(kStudentList, kSelectSheet, 2));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(dragged ? Drag(kStudentList, "Jones", kAddEnrollment, enr::kStudentNumber)
                      : DoubleClick(kStudentList, "Jones"));
  // The drop fills the number in its shown form with dashes, fills the last name from the student
  // record, closes the list and moves the focus on to the class number, where the next list opens.
  EXPECT_EQ(Shown(kAddEnrollment, enr::kStudentNumber), "234-56-7890");
  EXPECT_EQ(Shown(kAddEnrollment, enr::kStudentLastName), "Jones");
  EXPECT_FALSE(Shows(kStudentList));
  EXPECT_EQ(Focus(kAddEnrollment), enr::kClassNumber);
  ASSERT_TRUE(Shows(kClassList));
  ASSERT_TRUE(dragged ? Drag(kClassList, "12-00002", kAddEnrollment, enr::kClassNumber)
                      : DoubleClick(kClassList, "12-00002"));
  // The class number is shown with its dash and its course description is filled the same way,
  // after which the focus moves to the first grade.
  EXPECT_EQ(Shown(kAddEnrollment, enr::kClassNumber), "12-00002");
  EXPECT_EQ(Shown(kAddEnrollment, enr::kCourseDescription), "Poetry");
  EXPECT_FALSE(Shows(kClassList));
  EXPECT_EQ(Focus(kAddEnrollment), enr::kMidterm);
  // Each grade is typed as 70 and tabbed past, which is what the stored row at the end reflects.
  for (const int grade : {enr::kMidterm, enr::kFinal, enr::kTermPaper})
    ASSERT_TRUE(TypeAndTab(kAddEnrollment, grade, "70"));
  // The answer is queued before OK, because the "Record Added" message shows during the press.
  AnswerMessage(kNo, "Record Added");
  ASSERT_TRUE(Press(kAddEnrollment, enr::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  // The row already stored stays first. The new one carries the student and class numbers without
  // dashes, for example 234-56-7890 becomes 234567890 and 12-00002 becomes 1200002.
  EXPECT_EQ(Enrollments(), (Strings{"123456789 1200001 80 80 80", "234567890 1200002 70 70 70"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, DeliveryTest, ::testing::Bool(), [](const auto& param) {
  return param.param ? "Dragged" : "DoubleClicked";
});

TEST_F(LookupsTest, ARunningLookupIsNeverStartedTwiceAndClosingItByHandFreesTheEntry) {
  Call(*caller, 1, NewEnrollment, UpdateEnrollment);
  ASSERT_EQ(Count(kStudentList), 1);
  // Back into the empty entry, and F10 there: still the one list.
  ASSERT_TRUE(Press(kAddEnrollment, enr::kMidterm));
  ASSERT_TRUE(Press(kAddEnrollment, enr::kStudentNumber));
  ASSERT_TRUE(Key(kAddEnrollment, rt::key::F10));
  ASSERT_TRUE(Press(kAddEnrollment, enr::kStudentButton));
  EXPECT_EQ(Count(kStudentList), 1);
  // Closed by hand, F10 opens it again, and so does "..." after the next close.
  ASSERT_TRUE(driver.Close(kStudentList));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_EQ(Count(kStudentList), 0);
  ASSERT_TRUE(Press(kAddEnrollment, enr::kStudentNumber));
  ASSERT_TRUE(Key(kAddEnrollment, rt::key::F10));
  EXPECT_EQ(Count(kStudentList), 1);
  ASSERT_TRUE(driver.Close(kStudentList));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Press(kAddEnrollment, enr::kStudentButton));
  EXPECT_EQ(Count(kStudentList), 1);
  // With the record untouched, Cancel asks nothing, closes the open list along with the form and
  // answers 2.
  ASSERT_TRUE(Press(kAddEnrollment, enr::kCancel));
  EXPECT_EQ(Count(kStudentList), 0);
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
}

TEST_F(LookupsTest, AChangeOpensNoLookupByItselfAndTheRecallKeyRestoresTheValueAndStartsOne) {
  // Request 2 is a change: no list opens with the form, unlike an insert.
  Call(*caller, 2, SmithsEnrollment, UpdateEnrollment);
  EXPECT_EQ(Count(kStudentList), 0);
  ASSERT_TRUE(Press(kChangeEnrollment, enr::kStudentNumber));
  // Nothing was completed on this thread: the recall brings zeros back.
  ASSERT_TRUE(RecallKey(kChangeEnrollment));
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kStudentNumber), "000-00-0000");
  EXPECT_EQ(Count(kStudentList), 1);
  // "Save Record" is answered No ahead of Cancel because the recall left the record changed.
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kChangeEnrollment, enr::kCancel));
  EXPECT_EQ(Count(kStudentList), 0);
}

TEST_F(LookupsTest, ClosingTheFormClosesItsLookupsAlsoWhenCancelKeepsTheForm) {
  Call(*caller, 1, NewEnrollment, UpdateEnrollment);
  // Moving to the class number starts the class list while the student list is still open, so the
  // form has two lookups running.
  ASSERT_TRUE(Press(kAddEnrollment, enr::kClassNumber));
  ASSERT_EQ(Count(kStudentList), 1);
  ASSERT_EQ(Count(kClassList), 1);
  // The thread is kept to prove afterwards that any student list still showing is a new one.
  const int studentList = ThreadOf(kStudentList);
  // Typing a grade makes the record dirty, so Cancel asks "Save Record". kCancelButton keeps the
  // form open, but its class list is closed anyway.
  ASSERT_TRUE(TypeAndTab(kAddEnrollment, enr::kMidterm, "50"));
  AnswerMessage(kCancelButton, "Save Record");
  ASSERT_TRUE(Press(kAddEnrollment, enr::kCancel));
  EXPECT_TRUE(Shows(kAddEnrollment));
  EXPECT_EQ(Count(kClassList), 0);
  // The form is back on its first field, the empty student entry of an insert: a new list
  // opens for it when the old one had already cleared the record, else none.
  EXPECT_EQ(Focus(kAddEnrollment), enr::kStudentNumber);
  EXPECT_LE(Count(kStudentList), 1);
  // Whether one list or none shows, the list that ran on the saved thread is gone.
  EXPECT_NE(ThreadOf(kStudentList), studentList);
  // This time No lets the form close, and it takes any remaining student list with it.
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kAddEnrollment, enr::kCancel));
  EXPECT_EQ(Count(kStudentList), 0);
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
}

TEST_F(LookupsTest, ADropFromAnotherFormsLookupFillsTheEntryAndClosesNothing) {
  Call(*caller, 1, NewEnrollment, UpdateEnrollment);
  ASSERT_EQ(Count(kStudentList), 1);
  // A second caller runs a change form at the same time as the first caller's insert.
  Caller& other = StartCaller("Other caller");
  Call(other, 2, SmithsEnrollment, UpdateEnrollment);
  // The list belongs to the first form, yet its row is dropped on the second form's entry: the
  // entry is filled, and the list stays open because it is not that form's lookup.
  ASSERT_TRUE(Drag(kStudentList, "Jones", kChangeEnrollment, enr::kStudentNumber));
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kStudentNumber), "234-56-7890");
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kStudentLastName), "Jones");
  EXPECT_EQ(Count(kStudentList), 1);
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kChangeEnrollment, enr::kCancel));
  // Only cancelling the form that owns the list brings the count to 0.
  ASSERT_TRUE(Press(kAddEnrollment, enr::kCancel));
  EXPECT_EQ(Count(kStudentList), 0);
}

TEST_F(LookupsTest, AClassInsertRunsFromTheCourseListToTheTeacherListToTheRoom) {
  Call(*caller, 1, NewClass, UpdateClasses);
  // In a class insert the course list waits until the class number has been typed and tabbed past.
  EXPECT_EQ(Count(kCourseList), 0);
  ASSERT_TRUE(TypeAndTab(kAddClass, cla::kClassNumber, "5600006"));
  ASSERT_TRUE(Shows(kCourseList));
  // The drop puts the course's number, 2, into the entry and its description beside it.
  ASSERT_TRUE(Drag(kCourseList, "Poetry", kAddClass, cla::kCourseNumber));
  EXPECT_EQ(Shown(kAddClass, cla::kCourseNumber), "2");
  EXPECT_EQ(Shown(kAddClass, cla::kCourseDescription), "Poetry");
  EXPECT_FALSE(Shows(kCourseList));
  EXPECT_EQ(Focus(kAddClass), cla::kTeacherNumber);
  ASSERT_TRUE(Shows(kTeacherList));
  // The teacher row is double-clicked instead, and the focus then moves on to the room.
  ASSERT_TRUE(DoubleClick(kTeacherList, "Hale"));
  EXPECT_EQ(Shown(kAddClass, cla::kTeacherNumber), "111-22-3333");
  EXPECT_EQ(Shown(kAddClass, cla::kTeacherLastName), "Hale");
  EXPECT_FALSE(Shows(kTeacherList));
  EXPECT_EQ(Focus(kAddClass), cla::kRoomNumber);
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kAddClass, cla::kCancel));
}

TEST_F(LookupsTest, TypingACourseNumberWithItsListOpenClosesTheList) {
  Call(*caller, 1, NewClass, UpdateClasses);
  ASSERT_TRUE(TypeAndTab(kAddClass, cla::kClassNumber, "5600006"));
  ASSERT_TRUE(Shows(kCourseList));
  // Typing a valid number with the list open is enough: the Tab closes the list and the
  // description follows the typed number 1.
  ASSERT_TRUE(driver.Type(kAddClass, cla::kCourseNumber, "1"));
  ASSERT_TRUE(Key(kAddClass, rt::key::Tab));
  EXPECT_FALSE(Shows(kCourseList));
  EXPECT_EQ(Shown(kAddClass, cla::kCourseDescription), "Algebra");
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kAddClass, cla::kCancel));
}

TEST_F(LookupsTest, ATeacherInsertOpensTheMajorListOnReachingTheEmptyDepartment) {
  Call(*caller, 1, NewTeacher, UpdateTeachers);
  EXPECT_EQ(Count(kMajorList), 0);
  // Tabbing past the telephone reaches the still-empty department, and that is what opens the
  // major list.
  ASSERT_TRUE(TypeAndTab(kAddTeacher, tea::kTelephone, "555-0101"));
  EXPECT_EQ(Focus(kAddTeacher), tea::kDepartment);
  ASSERT_TRUE(Shows(kMajorList));
  EXPECT_NE(ThreadOf(kMajorList), caller->Thread());
  ASSERT_TRUE(Drag(kMajorList, "History", kAddTeacher, tea::kDepartment));
  EXPECT_EQ(Shown(kAddTeacher, tea::kDepartment), "2");
  EXPECT_EQ(Shown(kAddTeacher, tea::kMajorDescription), "History");
  EXPECT_FALSE(Shows(kMajorList));
  // After the department is filled the focus goes to OK, since no lookup entry follows.
  EXPECT_EQ(Focus(kAddTeacher), tea::kOk);
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kAddTeacher, tea::kCancel));
}

class EmptySchoolTest : public LookupsTest {
 public:
  // withSchool is cleared before the base SetUp runs so the fixture builds files without the
  // school's records, leaving every list empty.
  void SetUp() override {
    withSchool = false;
    LookupsTest::SetUp();
  }
};

TEST_F(EmptySchoolTest, ADoubleClickInAnEmptyListDoesNothing) {
  Call(*caller, 1, NewClass, UpdateClasses);
  ASSERT_TRUE(TypeAndTab(kAddClass, cla::kClassNumber, "5600006"));
  ASSERT_TRUE(Shows(kCourseList));
  // The press falls inside the empty list, where no row can be hit.
  ASSERT_TRUE(driver.Press(kCourseList, kSelectList, 20, 30, 1, true));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(Shows(kCourseList));
  // Nothing is delivered: the course number keeps 0, the focus stays on it and the list stays
  // open.
  EXPECT_EQ(Shown(kAddClass, cla::kCourseNumber), "0");
  EXPECT_EQ(Focus(kAddClass), cla::kCourseNumber);
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kAddClass, cla::kCancel));
  // Cancelling the form still closes its list.
  EXPECT_FALSE(Shows(kCourseList));
}

}  // namespace
}  // namespace school::test
