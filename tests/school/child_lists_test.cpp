// The lists of a form's children on its tabs, as a user runs them: only the record's
// children in their order, the child forms they start on the form's thread, and the
// form's own record kept whatever the child form did.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/school/record_forms_fixture.h"

namespace school::test {
namespace {

// Opens History's major form for change, types a new description, then adds a teacher through the
// child form started from the Teachers tab. The child shows the major's number and its stored
// description, while the parent keeps showing and then saves what was typed.
TEST_F(RecordFormsTest, AChildListPrimesItsLinkAndThePrentsTypedValuesSurvive) {
  const std::string change = "Changing a Majors Record";
  // The priming lambda reads History into the caller's buffer before the form starts with request
  // 2.
  Call(
      *caller, 2, [] { Major(kHistory); }, UpdateMajors);
  ASSERT_TRUE(TypeAndTab(change, maj::kDescription, "Old History"));
  // The third argument is the tab; the second tab holds the teachers list.
  ASSERT_TRUE(driver.ChooseTab(change, 1, 2) && driver.WaitIdle());
  // Column 2 is the last name; Hale belongs to major 1, so only Ortiz shows.
  EXPECT_EQ(Rows(change, maj::kTeachers, 2), (Strings{"Ortiz"}));
  const std::string add = "Adding a Teachers Record";
  ASSERT_TRUE(Press(change, maj::kInsertTeacher));
  ASSERT_TRUE(Shows(add));
  // The link is primed from the parent's number: History is major 2.
  EXPECT_EQ(Shown(add, tea::kDepartment), "2");
  // The description is read from the majors file, so it shows the stored "History" and not the
  // unsaved "Old History" typed in the parent.
  EXPECT_EQ(Shown(add, tea::kMajorDescription), "History");
  ASSERT_TRUE(TypeAndTab(add, tea::kNumber, "333445555"));
  ASSERT_TRUE(TypeAndTab(add, tea::kLastName, "Baker"));
  // The answer is queued before the press because the message box appears while OK is handled;
  // with No the form closes, as the next check expects.
  AnswerMessage(kNo, "Record Added");
  ASSERT_TRUE(Press(add, tea::kOk));
  EXPECT_FALSE(Shows(add));
  // The list is read again when the child form closes, so the new teacher appears without any
  // action on the parent.
  EXPECT_EQ(Rows(change, maj::kTeachers, 2), (Strings{"Ortiz", "Baker"}));
  EXPECT_EQ(Shown(change, maj::kDescription), "Old History");
  ASSERT_TRUE(Press(change, maj::kOk));
  // The major form, closed by OK, answers 1 to the caller.
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(Majors(), (Strings{"1 Biology", "2 Old History"}));
  // Baker is stored with department 2 only because the child form's link was primed; the test
  // never typed it.
  EXPECT_EQ(Teachers(), (Strings{"111223333 Hale 1", "222334444 Ortiz 2", "333445555 Baker 2"}));
}

// Opens Smith's student form for change and checks the major description found by lookup and the
// enrollments tab, then cancels.
TEST_F(RecordFormsTest, AStudentsEnrollmentsShowInTwoLineRows) {
  const std::string change = "Changing a Students Record";
  Call(
      *caller, 2, [] { Student(kSmith); }, UpdateStudents);
  ASSERT_TRUE(Shows(change));
  EXPECT_EQ(Shown(change, stu::kMajorDescription), "Biology");
  ASSERT_TRUE(driver.ChooseTab(change, 1, 2) && driver.WaitIdle());
  // The class is stored as 1200001 and shown through its picture as 12-00001.
  EXPECT_EQ(Rows(change, stu::kEnrollment), (Strings{"12-00001"}));
  ASSERT_TRUE(Press(change, stu::kCancel));
  // Cancel answers 2, unlike OK's 1.
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
}

// Every list: only the record's children, in the order's sequence; Insert opens the child's
// form with request 1 on the link primed, Change with 2, Delete with 3, and the list is read
// again at the record afterwards; the parent's own record is as it was.

// The list's shown row whose `column` reads `text`.
int64_t RowWith(const RecordFormsTest& t, const std::string& title, int list, int column,
                const std::string& text) {
  // Only the shown entries are searched, and the clipped text must equal `text` exactly (RowOf in
  // the caller fixture matches a substring of column 1 instead).
  for (const int64_t entry : t.driver.ListShownEntries(title, list)) {
    const auto cell = t.driver.ListCell(title, list, entry, column);
    if (cell && Clip(cell->text) == text) return entry;
  }
  // The failure is not fatal and 0 is returned, so the caller's SelectRow is then given entry 0.
  ADD_FAILURE() << text << " not shown in " << title;
  return 0;
}

// `act` runs while the child form shows and must leave it closed, as the parameterized test checks
// afterwards.
struct ChildStep {
  std::string title;  // the child form's
  std::function<void(RecordFormsTest&)> act;
};

// Filled positionally by the kChildLists initializers, so the fields must keep this order; a
// reordered field silently shifts every case.
struct ChildListCase {
  const char* name;
  // The parent's window procedure, started with request 2 and later with 6 to view.
  WindowProcedure form;
  void (*children)();  // besides the school's
  void (*parent)();    // reads the parent into the caller's buffer
  std::string title;
  // The tab to choose, the list's control, the column compared by Shown and Select, and the
  // parent's three buttons.
  int tab, list, column, insertButton, changeButton, deleteButton;
  int typedEntry;  // the parent's, typed before any child form runs
  std::string typed;
  Strings rows;        // shown at first
  // The control in the child form that must show `primed` when the insert form opens.
  int link;            // the child form's entry of the link
  std::string primed;  // what it shows on an insert
  ChildStep add;       // ends with OK and No to "Record Added"
  Strings added;
  std::string changing;  // the row changed
  ChildStep change;      // ends with OK
  std::string changed;   // the row's text afterwards, selected
  Strings afterChange;
  std::string removing;  // the row deleted
  Strings removed;
  // Pressed on a second insert form to show that a cancelled child leaves the list as it was.
  int childCancel;  // the insert form's Cancel
};

// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const ChildListCase& c, std::ostream* os) {
  *os << c.name;
}

// Children of other parents come between, so a list that is not ranged shows them.
void TwoMoreClasses() {
  // 5600006 belongs to Hale and lies between Ortiz's classes by number, so Ortiz's list must leave
  // it out.
  ASSERT_EQ(AddClass(5600006, kPoetry, kHale), 0);
  ASSERT_EQ(AddClass(7800008, kAlgebra, kOrtiz), 0);
}
void TwoMoreTeachers() {
  // Quinn joins History beside Ortiz; Neal, of Biology, must not show in History's list.
  ASSERT_EQ(AddTeacher(444556666, "Quinn", kHistory), 0);
  ASSERT_EQ(AddTeacher(555667777, "Neal", kBiology), 0);
}
// Added out of their order; Yates, of another major, would be found first by a last name.
void ThreeMoreStudents() {
  // Baker sorts before Smith and Young within Biology by STU:MajorKey.
  ASSERT_EQ(AddStudent(456789012, "Young", "Al", kBiology), 0);
  ASSERT_EQ(AddStudent(567890123, "Baker", "Bo", kBiology), 0);
  // In last-name order Yates comes before Young, so the locate test finds Young only if the search
  // stays within the major.
  ASSERT_EQ(AddStudent(678901234, "Yates", "Cy", kHistory), 0);
}
// Added out of their order, with another student's between.
void ThreeMoreEnrollments() {
  // 7800008 is the class the change step later moves an enrollment to.
  ASSERT_EQ(AddClass(5600006, kPoetry, kHale), 0);
  ASSERT_EQ(AddClass(7800008, kAlgebra, kHale), 0);
  ASSERT_EQ(AddEnrollment(kSmith, 5600006), 0);
  // Jones's enrollment in the same class lies between Smith's own, so the list must be ranged on
  // the student.
  ASSERT_EQ(AddEnrollment(kJones, kLateClass), 0);
  ASSERT_EQ(AddEnrollment(kSmith, kLateClass), 0);
}

// The No is queued before OK is pressed, since the message appears while the press is handled.
void SaveNoMore(RecordFormsTest& t, const std::string& title, int ok) {
  t.AnswerMessage(kNo, "Record Added");
  ASSERT_TRUE(t.Press(title, ok));
}

// In each case the insert lands inside or at the end of the list, the change moves or keeps the
// row, and the delete removes a row. The expected lists trace these steps: the classes case
// renumbers 34-00003 to 34-00004, which keeps its place between 12 and 78.
const ChildListCase kChildLists[] = {
    {"ClassesOfATeacher",
     UpdateTeachers,
     TwoMoreClasses,
     [] { Teacher(kOrtiz); },
     kChangeTeacher,
     2,
     tea::kClasses,
     1,
     tea::kInsert,
     tea::kChange,
     tea::kDelete,
     tea::kFirstName,
     "Rosa",
     {"12-00002", "34-00003", "78-00008"},
     classes_form::kTeacherNumber,
     "222-33-4444",
     {kAddClass,
      [](RecordFormsTest& t) {
        // Only the class and course numbers are typed; the teacher number comes from the primed
        // link.
        ASSERT_TRUE(t.TypeAndTab(kAddClass, classes_form::kClassNumber, "9000009"));
        ASSERT_TRUE(t.TypeAndTab(kAddClass, classes_form::kCourseNumber, "2"));
        SaveNoMore(t, kAddClass, classes_form::kOk);
      }},
     {"12-00002", "34-00003", "78-00008", "90-00009"},
     "34-00003",
     {kChangeClass,
      [](RecordFormsTest& t) {
        // The class number is the row's key, so the list reads the row again under its new number,
        // 34-00004.
        ASSERT_TRUE(t.TypeAndTab(kChangeClass, classes_form::kClassNumber, "3400004"));
        ASSERT_TRUE(t.Press(kChangeClass, classes_form::kOk));
      }},
     "34-00004",
     {"12-00002", "34-00004", "78-00008", "90-00009"},
     "90-00009",
     {"12-00002", "34-00004", "78-00008"},
     classes_form::kCancel},
    {"TeachersOfAMajor",
     UpdateMajors,
     TwoMoreTeachers,
     [] { Major(kHistory); },
     kChangeMajor,
     2,
     maj::kTeachers,
     2,
     maj::kInsertTeacher,
     maj::kChangeTeacher,
     maj::kDeleteTeacher,
     maj::kDescription,
     "Old History",
     {"Ortiz", "Quinn"},
     tea::kDepartment,
     "2",
     {kAddTeacher,
      [](RecordFormsTest& t) {
        // The department is not typed; it comes primed as 2.
        ASSERT_TRUE(t.TypeAndTab(kAddTeacher, tea::kNumber, "333445555"));
        ASSERT_TRUE(t.TypeAndTab(kAddTeacher, tea::kLastName, "Baker"));
        SaveNoMore(t, kAddTeacher, tea::kOk);
      }},
     {"Ortiz", "Quinn", "Baker"},
     "Quinn",
     {kChangeTeacher,
      [](RecordFormsTest& t) {
        // The renamed teacher keeps the second place, after Ortiz and before Baker.
        ASSERT_TRUE(t.TypeAndTab(kChangeTeacher, tea::kLastName, "Quist"));
        ASSERT_TRUE(t.Press(kChangeTeacher, tea::kOk));
      }},
     "Quist",
     {"Ortiz", "Quist", "Baker"},
     "Baker",
     {"Ortiz", "Quist"},
     tea::kCancel},
    {"StudentsOfAMajor",
     UpdateMajors,
     ThreeMoreStudents,
     [] { Major(kBiology); },
     kChangeMajor,
     3,
     maj::kStudents,
     2,
     maj::kInsertStudent,
     maj::kChangeStudent,
     maj::kDeleteStudent,
     maj::kDescription,
     "Life Sciences",
     {"Baker", "Smith", "Young"},
     stu::kMajor,
     "1",
     {kAddStudent,
      [](RecordFormsTest& t) {
        // Moss sorts between Baker and Smith by last name within the major.
        ASSERT_TRUE(t.TypeAndTab(kAddStudent, stu::kLastName, "Moss"));
        ASSERT_TRUE(t.TypeAndTab(kAddStudent, stu::kNumber, "789012345"));
        SaveNoMore(t, kAddStudent, stu::kOk);
      }},
     {"Baker", "Moss", "Smith", "Young"},
     "Young",
     {kChangeStudent,
      [](RecordFormsTest& t) {
        // Renaming Young to Abel moves the row to the front of the list, and the selection follows
        // it there.
        ASSERT_TRUE(t.TypeAndTab(kChangeStudent, stu::kLastName, "Abel"));
        ASSERT_TRUE(t.Press(kChangeStudent, stu::kOk));
      }},
     "Abel",
     {"Abel", "Baker", "Moss", "Smith"},
     "Moss",
     {"Abel", "Baker", "Smith"},
     stu::kCancel},
    {"EnrollmentsOfAStudent",
     UpdateStudents,
     ThreeMoreEnrollments,
     [] { Student(kSmith); },
     kChangeStudent,
     2,
     stu::kEnrollment,
     1,
     stu::kInsert,
     stu::kChange,
     stu::kDelete,
     stu::kFirstName,
     "Annie",
     {"12-00001", "34-00003", "56-00006"},
     enrollment_form::kStudentNumber,
     "123-45-6789",
     {kAddEnrollment,
      [](RecordFormsTest& t) {
        // Class 1200002 sorts between 12-00001 and 34-00003.
        ASSERT_TRUE(t.TypeAndTab(kAddEnrollment, enrollment_form::kClassNumber, "1200002"));
        SaveNoMore(t, kAddEnrollment, enrollment_form::kOk);
      }},
     {"12-00001", "12-00002", "34-00003", "56-00006"},
     "56-00006",
     {kChangeEnrollment,
      [](RecordFormsTest& t) {
        // The enrollment moves from 56-00006 to the end of the list as 78-00008.
        ASSERT_TRUE(t.TypeAndTab(kChangeEnrollment, enrollment_form::kClassNumber, "7800008"));
        ASSERT_TRUE(t.Press(kChangeEnrollment, enrollment_form::kOk));
      }},
     "78-00008",
     {"12-00001", "12-00002", "34-00003", "78-00008"},
     "12-00002",
     {"12-00001", "34-00003", "78-00008"},
     enrollment_form::kCancel},
};

// The fixture's list helpers for the case's own list; Shown here hides
// RecordFormsTest::Shown(title, entry), so the test names the base explicitly when it reads an
// entry.
class ChildListTest : public RecordFormsTest, public ::testing::WithParamInterface<ChildListCase> {
 public:
  Strings Shown() const { return Rows(GetParam().title, GetParam().list, GetParam().column); }
  std::string Selected() const {
    const ChildListCase& c = GetParam();
    const auto cell =
        driver.ListCell(c.title, c.list, driver.ListSelection(c.title, c.list), c.column);
    return cell ? Clip(cell->text) : "<none>";
  }
  // Select fails when the row is not shown, since RowWith then yields entry 0.
  bool Select(const std::string& row) {
    const ChildListCase& c = GetParam();
    return driver.SelectRow(c.title, c.list, RowWith(*this, c.title, c.list, c.column, row)) &&
           driver.WaitIdle();
  }
};

// Runs Insert, Change and Delete on one list, then a cancelled Insert, checking the rows after
// each step; closes the parent without saving and finally views it to show that the list starts
// nothing there.
TEST_P(ChildListTest, ShowsTheRecordsChildrenInOrderAndRunsTheirFormByRequest) {
  const ChildListCase& c = GetParam();
  Call(
      *caller, 2,
      [&c] {
        // The extra children are added before the parent is read, so they exist when the list is
        // first shown.
        c.children();
        c.parent();
      },
      c.form);
  // Typed before the tab is chosen and before any child runs, so the later check shows that every
  // child form left it in place.
  ASSERT_TRUE(TypeAndTab(c.title, c.typedEntry, c.typed));
  ASSERT_TRUE(driver.ChooseTab(c.title, 1, c.tab) && driver.WaitIdle());
  EXPECT_EQ(Shown(), c.rows);

  ASSERT_TRUE(Press(c.title, c.insertButton));
  ASSERT_TRUE(Shows(c.add.title));
  EXPECT_EQ(RecordFormsTest::Shown(c.add.title, c.link), c.primed);
  c.add.act(*this);
  EXPECT_FALSE(Shows(c.add.title));
  EXPECT_EQ(Shown(), c.added);

  // Change acts on the selected row, so the row is selected first.
  ASSERT_TRUE(Select(c.changing));
  ASSERT_TRUE(Press(c.title, c.changeButton));
  ASSERT_TRUE(Shows(c.change.title));
  c.change.act(*this);
  EXPECT_FALSE(Shows(c.change.title));
  EXPECT_EQ(Shown(), c.afterChange);
  // The selection follows the changed row to its new place, for example 56-00006 becoming 78-00008
  // at the end.
  EXPECT_EQ(Selected(), c.changed);

  ASSERT_TRUE(Select(c.removing));
  // Yes confirms the delete; the answer is queued before the button is pressed.
  AnswerMessage(kYes, "Delete Record");
  ASSERT_TRUE(Press(c.title, c.deleteButton));
  EXPECT_EQ(Shown(), c.removed);

  ASSERT_TRUE(Press(c.title, c.insertButton));
  // A cancelled insert adds nothing, so the list still equals `removed`.
  ASSERT_TRUE(Press(c.add.title, c.childCancel));
  EXPECT_FALSE(Shows(c.add.title));
  EXPECT_EQ(Shown(), c.removed);

  // What the user typed in the parent survived every child form.
  EXPECT_EQ(RecordFormsTest::Shown(c.title, c.typedEntry), c.typed);
  // The typed value is unsaved, so closing asks "Save Record"; No closes the form, which answers
  // 2.
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(driver.Close(c.title) && driver.WaitIdle());
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));

  // Viewed, the list shows the same rows and its buttons, keys and popup start nothing.
  Call(*caller, 6, c.parent, c.form);
  // Request 6 opens the form under the "View Record" caption.
  ASSERT_TRUE(driver.ChooseTab(kView, 1, c.tab) && driver.WaitIdle());
  EXPECT_EQ(Rows(kView, c.list, c.column), c.removed);
  for (const int button : {c.insertButton, c.changeButton, c.deleteButton})
    ASSERT_TRUE(Press(kView, button));
  // Every case's `removed` list is non-empty, so there is a first shown entry.
  const int64_t first = driver.ListShownEntries(kView, c.list).front();
  ASSERT_TRUE(driver.SelectRow(kView, c.list, first) && driver.WaitIdle());
  // The list's keys for insert, delete and change, sent while a row is selected.
  for (const int key : {rt::key::Insert, rt::key::Delete, rt::key::CtrlEnter})
    ASSERT_TRUE(driver.Key(kView, key) && driver.WaitIdle());
  // No popup shows (an unanswered one fails the test) and a double-click changes nothing.
  ASSERT_TRUE(driver.RightClickRow(kView, c.list, first) && driver.WaitIdle());
  ASSERT_TRUE(driver.DoubleClickRow(kView, c.list, first) && driver.WaitIdle());
  EXPECT_FALSE(Shows(c.add.title));
  EXPECT_FALSE(Shows(c.change.title));
  ASSERT_TRUE(driver.Close(kView) && driver.WaitIdle());
  // Answers() took the earlier answer, so this is the view form's own answer on closing.
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
}

// Test names come from each case's name.
INSTANTIATE_TEST_SUITE_P(Lists, ChildListTest, ::testing::ValuesIn(kChildLists),
                         [](const auto& param) { return std::string(param.param.name); });

// Selects Baker in Biology's students and types letters to move the selection.
TEST_F(RecordFormsTest, TypedLettersLocateALastNameWithinTheMajor) {
  Call(
      *caller, 2,
      [] {
        ThreeMoreStudents();
        Major(kBiology);
      },
      UpdateMajors);
  ASSERT_TRUE(driver.ChooseTab(kChangeMajor, 1, 3) && driver.WaitIdle());
  const auto selected = [this] {
    const auto cell = driver.ListCell(kChangeMajor, maj::kStudents,
                                      driver.ListSelection(kChangeMajor, maj::kStudents), 2);
    return cell ? Clip(cell->text) : "<none>";
  };
  ASSERT_TRUE(driver.SelectRow(kChangeMajor, maj::kStudents,
                               RowWith(*this, kChangeMajor, maj::kStudents, 2, "Baker")) &&
              driver.WaitIdle());
  // Y finds Young; Yates has the same first letter but belongs to History.
  ASSERT_TRUE(driver.Key(kChangeMajor, 'Y') && driver.WaitIdle());
  EXPECT_EQ(selected(), "Young");
  // With the clock moved 200 between keys, the S is taken as a new search and finds Smith.
  driver.AdvanceClock(200);
  ASSERT_TRUE(driver.Key(kChangeMajor, 'S') && driver.WaitIdle());
  EXPECT_EQ(selected(), "Smith");
  // Locating only moves the selection; the rows stay as they were.
  EXPECT_EQ(Rows(kChangeMajor, maj::kStudents, 2), (Strings{"Baker", "Smith", "Young"}));
  ASSERT_TRUE(Press(kChangeMajor, maj::kCancel));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
}

// Major, teacher and class forms are opened one from another; each child's answer refreshes its
// parent's list.
TEST_F(RecordFormsTest, AMajorATeacherAndAClassFormStackOnOneThreadEachAnsweringItsCaller) {
  Call(
      *caller, 2, [] { Major(kHistory); }, UpdateMajors);
  ASSERT_TRUE(driver.ChooseTab(kChangeMajor, 1, 2) && driver.WaitIdle());
  ASSERT_TRUE(driver.SelectRow(kChangeMajor, maj::kTeachers,
                               RowWith(*this, kChangeMajor, maj::kTeachers, 2, "Ortiz")) &&
              driver.WaitIdle());
  ASSERT_TRUE(Press(kChangeMajor, maj::kChangeTeacher));
  ASSERT_TRUE(Shows(kChangeTeacher));
  ASSERT_TRUE(driver.ChooseTab(kChangeTeacher, 1, 2) && driver.WaitIdle());
  EXPECT_EQ(Rows(kChangeTeacher, tea::kClasses), (Strings{"12-00002", "34-00003"}));
  ASSERT_TRUE(driver.SelectRow(kChangeTeacher, tea::kClasses,
                               RowWith(*this, kChangeTeacher, tea::kClasses, 1, "34-00003")) &&
              driver.WaitIdle());
  ASSERT_TRUE(Press(kChangeTeacher, tea::kChange));
  ASSERT_TRUE(Shows(kChangeClass));
  // All three forms run on the caller's thread rather than one thread each.
  for (const char* title : {kChangeMajor, kChangeTeacher, kChangeClass})
    EXPECT_EQ(driver.FindWindow(title)->thread, caller->Thread()) << title;
  ASSERT_TRUE(TypeAndTab(kChangeClass, classes_form::kRoomNumber, "44"));
  ASSERT_TRUE(Press(kChangeClass, classes_form::kOk));
  EXPECT_FALSE(Shows(kChangeClass));
  // The class form answered 1 to the teacher form, whose list reads the change; the
  // teacher form, cancelled, answers 2 to the major form.
  EXPECT_EQ(Rows(kChangeTeacher, tea::kClasses, 3), (Strings{"0", "44"}));
  ASSERT_TRUE(driver.ChooseTab(kChangeTeacher, 1, 1) && driver.WaitIdle());
  ASSERT_TRUE(TypeAndTab(kChangeTeacher, tea::kLastName, "Ortega"));
  ASSERT_TRUE(Press(kChangeTeacher, tea::kOk));
  EXPECT_FALSE(Shows(kChangeTeacher));
  // The teacher form's OK saved the new last name, and the major's list reads it again.
  EXPECT_EQ(Rows(kChangeMajor, maj::kTeachers, 2), (Strings{"Ortega"}));
  ASSERT_TRUE(Press(kChangeMajor, maj::kCancel));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
  // The major form's Cancel undoes nothing its children saved: the room and the name stay stored.
  EXPECT_EQ(Classes(),
            (Strings{"1200001 1 111223333 0", "1200002 2 222334444 0", "3400003 1 222334444 44"}));
  EXPECT_EQ(Teachers(), (Strings{"111223333 Hale 1", "222334444 Ortega 2"}));
}

// A parent not yet added: the child form reads the parent's file for its display fields and
// finds nothing there, yet what the user typed stays and is saved.
struct NewParentCase {
  // One form opened with request 1 for a record not yet added.
  const char* name;
  WindowProcedure form;
  // Prepares a fresh record in the parent's buffer before the form starts.
  void (*prime)();
  std::string title;
  // Control and text pairs typed in order; `shown` is indexed in parallel with them.
  std::vector<std::pair<int, std::string>> typed;
  std::vector<std::string> shown;  // the typed entries afterwards, through their pictures
  int tab, list, insert;           // the list, ranged on the number the new record holds, is empty
  std::string child;
  int childCancel, ok;
  // Member function that lists the stored records of the parent's file, called on the fixture.
  Strings (RecordFormsTest::*stored)();
  Strings expected;
};

void PrintTo(const NewParentCase& c, std::ostream* os) {
  *os << c.name;
}

// Each case types the parent's fields, opens and cancels one child insert, then saves the parent.
const NewParentCase kNewParents[] = {
    {"Major",
     UpdateMajors,
     NewMajor,
     kAddMajor,
     {{maj::kDescription, "Chemistry"}},
     {"Chemistry"},
     2,
     maj::kTeachers,
     maj::kInsertTeacher,
     kAddTeacher,
     tea::kCancel,
     maj::kOk,
     &RecordFormsTest::Majors,
     {"1 Biology", "2 History", "3 Chemistry"}},
    {"Teacher",
     UpdateTeachers,
     NewTeacher,
     kAddTeacher,
     {{tea::kNumber, "333445555"}, {tea::kLastName, "Baker"}, {tea::kDepartment, "1"}},
     {"333-44-5555", "Baker", "1"},
     2,
     tea::kClasses,
     tea::kInsert,
     kAddClass,
     classes_form::kCancel,
     tea::kOk,
     &RecordFormsTest::Teachers,
     {"111223333 Hale 1", "222334444 Ortiz 2", "333445555 Baker 1"}},
    {"Student",
     UpdateStudents,
     NewStudent,
     kAddStudent,
     {{stu::kLastName, "Brown"}, {stu::kNumber, "456789012"}, {stu::kMajor, "2"}},
     {"Brown", "456-78-9012", "2"},
     2,
     stu::kEnrollment,
     stu::kInsert,
     kAddEnrollment,
     enrollment_form::kCancel,
     stu::kOk,
     &RecordFormsTest::Students,
     {"123456789 Smith 1", "234567890 Jones 2", "345678901 Adams 9", "456789012 Brown 2"}},
};

class NewParentTest : public RecordFormsTest,
                      public ::testing::WithParamInterface<NewParentCase> {};

// Runs the form for a record not yet added, cancels one child insert, checks that the typed
// entries are still shown, then saves.
TEST_P(NewParentTest, KeepsWhatWasTypedThroughAChildFormAndSavesIt) {
  const NewParentCase& c = GetParam();
  Call(*caller, 1, c.prime, c.form);
  for (const auto& [entry, text] : c.typed)
    ASSERT_TRUE(TypeAndTab(c.title, entry, text));
  ASSERT_TRUE(driver.ChooseTab(c.title, 1, c.tab) && driver.WaitIdle());
  // The new record's number is not yet stored, so the ranged list has no rows.
  EXPECT_TRUE(driver.ListShownEntries(c.title, c.list).empty());
  ASSERT_TRUE(Press(c.title, c.insert));
  ASSERT_TRUE(Shows(c.child));
  ASSERT_TRUE(Press(c.child, c.childCancel));
  EXPECT_FALSE(Shows(c.child));
  // Entries are read back through their pictures, for example the typed 456789012 showing as
  // 456-78-9012.
  for (std::size_t i = 0; i < c.typed.size(); ++i)
    EXPECT_EQ(Shown(c.title, c.typed[i].first), c.shown[i]);
  // No to "Record Added" closes the form after the add, so it answers 1.
  AnswerMessage(kNo, "Record Added");
  ASSERT_TRUE(Press(c.title, c.ok));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  // Calls the case's member function on this fixture to list what is stored.
  EXPECT_EQ((this->*c.stored)(), c.expected);
}

// Test names come from each case's name.
INSTANTIATE_TEST_SUITE_P(Forms, NewParentTest, ::testing::ValuesIn(kNewParents),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace school::test
