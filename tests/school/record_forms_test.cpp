// The course, teacher, major and student forms as a user runs them from a list: requests
// and what the files hold afterwards, lookups, validation, places and sizes.
#include <functional>
#include <string>
#include <vector>

#include "tests/school/record_forms_fixture.h"

namespace school::test {
namespace {

// Requests: titles, answers and what the files hold

constexpr char kRestricted[] = "Referential Integrity Delete Error";

// Expected file contents in the formats that Courses, Teachers, Majors and Students produce, used
// wherever a request must leave a file unchanged.
const Strings kCourses = {"1 Algebra", "2 Poetry"};
const Strings kTeachers = {"111223333 Hale 1", "222334444 Ortiz 2"};
const Strings kMajors = {"1 Biology", "2 History"};
const Strings kStudents = {"123456789 Smith 1", "234567890 Jones 2", "345678901 Adams 9"};

// A teacher who gives no class, read into the caller's buffer.
void Neal() {
  // AddTeacher returns 0 on success. Teacher then reads the new record into the caller's buffer,
  // so the delete request acts on it.
  ASSERT_EQ(AddTeacher(444556666, "Neal", kBiology), 0);
  Teacher(444556666);
}

// A third major, without teachers, read into the caller's buffer.
void Physics() {
  // Biology and History hold numbers 1 and 2, so the new major is read back as 3.
  ASSERT_EQ(AddMajor("Physics"), 0);
  Major(3);
}
// The same with one student and no teacher.
void PhysicsWithAStudent() {
  ASSERT_EQ(AddMajor("Physics"), 0);
  ASSERT_EQ(AddStudent(456789012, "Brown", "Di", 3), 0);
  Major(3);
}

// One form request. The request codes used here are 1 add, 2 change, 3 delete and 6 view. prime
// readies the caller's buffer, stored names the reader for the resulting file, and expected is
// what that reader must return.
struct RequestCase {
  const char* name;
  WindowProcedure form;
  int request;
  void (*prime)();
  std::string title;                          // empty: no window opens
  std::function<void(RecordFormsTest&)> act;  // for a delete: the answers queued before it
  std::string answer;
  Strings (RecordFormsTest::*stored)();
  Strings expected;
  std::string caption;  // the form's resource caption, never shown
};

// Only the name is printed, so a failing parameter is reported by its name rather than as raw
// bytes.
void PrintTo(const RequestCase& c, std::ostream* os) {
  *os << c.name;
}

// Queues Yes for the delete confirmation.
void ConfirmDelete(RecordFormsTest& t) {
  t.AnswerMessage(kYes, "Delete Record");
}
// Also queues OK for the integrity error that refuses the delete.
void ConfirmRefusedDelete(RecordFormsTest& t) {
  t.AnswerMessage(kYes, "Delete Record");
  t.AnswerMessage(kOkButton, kRestricted);
}

const RequestCase kRequests[] = {
    {"CourseAdded",
     UpdateCourses,
     1,
     NewCourse,
     kAddCourse,
     [](RecordFormsTest& t) {
       // An add ends on a "Record Added" message, which is answered No before OK; the new course
       // is stored as 3.
       ASSERT_TRUE(t.TypeAndTab(kAddCourse, cou::kDescription, "Geometry"));
       t.AnswerMessage(kNo, "Record Added");
       ASSERT_TRUE(t.Press(kAddCourse, cou::kOk));
     },
     "response 1 navigation 0",
     &RecordFormsTest::Courses,
     {"1 Algebra", "2 Poetry", "3 Geometry"},
     "Update the Courses File"},
    {"CourseChanged",
     UpdateCourses,
     2,
     [] { Course(kPoetry); },
     kChangeCourse,
     [](RecordFormsTest& t) {
       // A change shows no "Record Added" message, so OK needs no queued answer.
       ASSERT_TRUE(t.TypeAndTab(kChangeCourse, cou::kDescription, "Verse"));
       ASSERT_TRUE(t.Press(kChangeCourse, cou::kOk));
     },
     "response 1 navigation 0",
     &RecordFormsTest::Courses,
     {"1 Algebra", "2 Verse"},
     "Update the Courses File"},
    {"CourseWithClassesNotDeleted", UpdateCourses, 3, [] { Course(kAlgebra); }, "",
     ConfirmRefusedDelete, "response 2 navigation 0", &RecordFormsTest::Courses, kCourses,
     "Update the Courses File"},
    {"CourseViewed", UpdateCourses, 6, [] { Course(kPoetry); }, kView,
     [](RecordFormsTest& t) {
       // In a view the typed text is never stored: the form answers 2 and the file stays as
       // kCourses.
       ASSERT_TRUE(t.TypeAndTab(kView, cou::kDescription, "Verse"));
       ASSERT_TRUE(t.Press(kView, cou::kOk));
     },
     "response 2 navigation 0", &RecordFormsTest::Courses, kCourses, "Update the Courses File"},
    {"TeacherChanged",
     UpdateTeachers,
     2,
     [] { Teacher(kHale); },
     kChangeTeacher,
     [](RecordFormsTest& t) {
       ASSERT_TRUE(t.TypeAndTab(kChangeTeacher, tea::kLastName, "Hall"));
       ASSERT_TRUE(t.Press(kChangeTeacher, tea::kOk));
     },
     "response 1 navigation 0",
     &RecordFormsTest::Teachers,
     {"111223333 Hall 1", "222334444 Ortiz 2"},
     "Update the Teachers File"},
    {"TeacherDeleted", UpdateTeachers, 3, Neal, "", ConfirmDelete, "response 1 navigation 0",
     &RecordFormsTest::Teachers, kTeachers, "Update the Teachers File"},
    {"TeacherWhoGivesClassesNotDeleted", UpdateTeachers, 3, [] { Teacher(kOrtiz); }, "",
     ConfirmRefusedDelete, "response 2 navigation 0", &RecordFormsTest::Teachers, kTeachers,
     "Update the Teachers File"},
    {"TeacherViewed", UpdateTeachers, 6, [] { Teacher(kHale); }, kView,
     [](RecordFormsTest& t) {
       ASSERT_TRUE(t.TypeAndTab(kView, tea::kLastName, "Hall"));
       ASSERT_TRUE(t.Press(kView, tea::kOk));
     },
     "response 2 navigation 0", &RecordFormsTest::Teachers, kTeachers, "Update the Teachers File"},
    {"MajorAddedWithTheNextNumber",
     UpdateMajors,
     1,
     NewMajor,
     kAddMajor,
     [](RecordFormsTest& t) {
       // The new major receives the next number, 3, after Biology 1 and History 2.
       ASSERT_TRUE(t.TypeAndTab(kAddMajor, maj::kDescription, "Chemistry"));
       t.AnswerMessage(kNo, "Record Added");
       ASSERT_TRUE(t.Press(kAddMajor, maj::kOk));
     },
     "response 1 navigation 0",
     &RecordFormsTest::Majors,
     {"1 Biology", "2 History", "3 Chemistry"},
     "Update the Majors File"},
    {"MajorChanged",
     UpdateMajors,
     2,
     [] { Major(kBiology); },
     kChangeMajor,
     [](RecordFormsTest& t) {
       ASSERT_TRUE(t.TypeAndTab(kChangeMajor, maj::kDescription, "Zoology"));
       ASSERT_TRUE(t.Press(kChangeMajor, maj::kOk));
     },
     "response 1 navigation 0",
     &RecordFormsTest::Majors,
     {"1 Zoology", "2 History"},
     "Update the Majors File"},
    {"MajorDeleted", UpdateMajors, 3, Physics, "", ConfirmDelete, "response 1 navigation 0",
     &RecordFormsTest::Majors, kMajors, "Update the Majors File"},
    {"MajorWithAStudentNotDeleted",
     UpdateMajors,
     3,
     PhysicsWithAStudent,
     "",
     ConfirmRefusedDelete,
     "response 2 navigation 0",
     &RecordFormsTest::Majors,
     {"1 Biology", "2 History", "3 Physics"},
     "Update the Majors File"},
    {"StudentAdded",
     UpdateStudents,
     1,
     NewStudent,
     kAddStudent,
     [](RecordFormsTest& t) {
       ASSERT_TRUE(t.TypeAndTab(kAddStudent, stu::kFirstName, "Di"));
       ASSERT_TRUE(t.TypeAndTab(kAddStudent, stu::kLastName, "Brown"));
       ASSERT_TRUE(t.TypeAndTab(kAddStudent, stu::kNumber, "456789012"));
       ASSERT_TRUE(t.TypeAndTab(kAddStudent, stu::kMajor, "2"));
       t.AnswerMessage(kNo, "Record Added");
       ASSERT_TRUE(t.Press(kAddStudent, stu::kOk));
     },
     "response 1 navigation 0",
     &RecordFormsTest::Students,
     {"123456789 Smith 1", "234567890 Jones 2", "345678901 Adams 9", "456789012 Brown 2"},
     "Update the Students File"},
    {"StudentChanged",
     UpdateStudents,
     2,
     [] { Student(kJones); },
     kChangeStudent,
     [](RecordFormsTest& t) {
       ASSERT_TRUE(t.TypeAndTab(kChangeStudent, stu::kLastName, "Johns"));
       ASSERT_TRUE(t.TypeAndTab(kChangeStudent, stu::kMajor, "1"));
       ASSERT_TRUE(t.Press(kChangeStudent, stu::kOk));
     },
     "response 1 navigation 0",
     &RecordFormsTest::Students,
     {"123456789 Smith 1", "234567890 Johns 1", "345678901 Adams 9"},
     "Update the Students File"},
    {"StudentsNumberChangedCarriesIntoHisEnrollments",
     UpdateStudents,
     2,
     [] { Student(kSmith); },
     kChangeStudent,
     [](RecordFormsTest& t) {
       // The student's number changes, and his only enrollment row carries the new number
       // 123456780.
       ASSERT_TRUE(t.TypeAndTab(kChangeStudent, stu::kNumber, "123456780"));
       ASSERT_TRUE(t.Press(kChangeStudent, stu::kOk));
     },
     "response 1 navigation 0",
     &RecordFormsTest::Enrollments,
     {"123456780 1200001 80 80 80"},
     "Update the Students File"},
    {"StudentDeleted",
     UpdateStudents,
     3,
     [] { Student(kJones); },
     "",
     ConfirmDelete,
     "response 1 navigation 0",
     &RecordFormsTest::Students,
     {"123456789 Smith 1", "345678901 Adams 9"},
     "Update the Students File"},
    {"StudentWithEnrollmentsNotDeleted", UpdateStudents, 3, [] { Student(kSmith); }, "",
     ConfirmRefusedDelete, "response 2 navigation 0", &RecordFormsTest::Students, kStudents,
     "Update the Students File"},
    {"StudentViewed", UpdateStudents, 6, [] { Student(kJones); }, kView,
     [](RecordFormsTest& t) {
       ASSERT_TRUE(t.TypeAndTab(kView, stu::kLastName, "Johns"));
       ASSERT_TRUE(t.Press(kView, stu::kOk));
     },
     "response 2 navigation 0", &RecordFormsTest::Students, kStudents, "Update the Students File"},
};

class FormRequestsTest : public RecordFormsTest,
                         public ::testing::WithParamInterface<RequestCase> {};

// For deletes, where title is empty, no window opens, so the answers must be queued before Call.
// For the others the titled window must be up and the caption never shown, act runs, and the
// window must be gone afterwards.
TEST_P(FormRequestsTest, TheFormRunsByItsRequestAndAnswersItsCaller) {
  const RequestCase& c = GetParam();
  if (c.title.empty()) c.act(*this);
  Call(*caller, c.request, c.prime, c.form);
  if (!c.title.empty()) {
    ASSERT_TRUE(Shows(c.title));
    EXPECT_FALSE(Shows(c.caption));
    c.act(*this);
    EXPECT_FALSE(Shows(c.title));
  }
  EXPECT_FALSE(Shows(c.caption));
  // Exactly one answer reaches the caller, and the file reader is then called through the member
  // pointer.
  EXPECT_EQ(Answers(), (Strings{c.answer}));
  EXPECT_EQ((this->*c.stored)(), c.expected);
}

// Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(Forms, FormRequestsTest, ::testing::ValuesIn(kRequests),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(RecordFormsTest, ATeacherAddedTypedAndChangedCarriesHisNumberIntoHisClasses) {
  const std::string add = "Adding a Teachers Record";
  // The insert is primed by preparing a new record directly instead of through a helper.
  Call(
      *caller, 1, [] { ASSERT_EQ(TeachersTableRef->PrepareNewRecord(false), 0); }, UpdateTeachers);
  ASSERT_TRUE(Shows(add));
  ASSERT_TRUE(TypeAndTab(add, tea::kNumber, "333445555"));
  ASSERT_TRUE(TypeAndTab(add, tea::kLastName, "Baker"));
  // Typing department 2 fills the description from the major record, giving "History".
  ASSERT_TRUE(TypeAndTab(add, tea::kDepartment, "2"));
  EXPECT_EQ(Shown(add, tea::kMajorDescription), "History");
  AnswerMessage(kNo, "Record Added");
  ASSERT_TRUE(Press(add, tea::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(Teachers(), (Strings{"111223333 Hale 1", "222334444 Ortiz 2", "333445555 Baker 2"}));

  const std::string change = "Changing a Teachers Record";
  Call(
      *caller, 2, [] { Teacher(kOrtiz); }, UpdateTeachers);
  // Ortiz gives two classes, and both carry his new number after OK, while Hale's class keeps
  // 111223333.
  EXPECT_EQ(Rows(change, tea::kClasses), (Strings{"12-00002", "34-00003"}));
  ASSERT_TRUE(TypeAndTab(change, tea::kNumber, "999887777"));
  ASSERT_TRUE(Press(change, tea::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(Classes(),
            (Strings{"1200001 1 111223333 0", "1200002 2 999887777 0", "3400003 1 999887777 0"}));
}

TEST_F(RecordFormsTest, AViewAnswersTwoAndItsListsStartNothing) {
  Call(
      *caller, 6, [] { Major(kBiology); }, UpdateMajors);
  ASSERT_TRUE(Shows(kView));
  // Column 1 of the teachers list reads as a single empty row.
  EXPECT_EQ(Rows(kView, maj::kTeachers), (Strings{""}));
  // Tab 3 of control 1 shows the students, whose column 2 holds the last name.
  ASSERT_TRUE(driver.ChooseTab(kView, 1, 3) && driver.WaitIdle());
  EXPECT_EQ(Rows(kView, maj::kStudents, 2), (Strings{"Smith"}));
  // In a view the insert and change buttons open no student form.
  ASSERT_TRUE(Press(kView, maj::kInsertStudent));
  ASSERT_TRUE(Press(kView, maj::kChangeStudent));
  EXPECT_FALSE(Shows("Adding a Students Record"));
  EXPECT_FALSE(Shows("Changing a Students Record"));
  ASSERT_TRUE(Press(kView, maj::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
}

TEST_F(RecordFormsTest, ADeletedMajorWithTeachersIsRefused) {
  // Both answers are queued before Call because the delete runs inside it. The integrity message
  // is answered by button rather than by caption. History has Ortiz in department 2, so the delete
  // is refused, the file is unchanged and the answer is 2.
  AnswerMessage(rt::DisplayRequest::kYes, "Delete Record");
  driver.AnswerButton(kOkButton);
  Call(
      *caller, 3, [] { Major(kHistory); }, UpdateMajors);
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
  EXPECT_EQ(Majors(), (Strings{"1 Biology", "2 History"}));
}

TEST_F(RecordFormsTest, ACourseKeepsItsWholeDescriptionAndAThousandCharacterMemo) {
  // A 40-character description is written straight to the file on the frame thread, bypassing the
  // form.
  OnFrame([] {
    ASSERT_EQ(CoursesTableRef->Open(), 0);
    Course(kAlgebra);
    CoursesTableRef->Rec().Description = std::string(40, 'd');
    ASSERT_TRUE(CoursesTableRef->FILE->Put());
    CoursesTableRef->Close();
  });
  const std::string change = "Changing a Courses Record";
  Call(
      *caller, 2, [] { Course(kAlgebra); }, UpdateCourses);
  ASSERT_TRUE(Shows(change));
  // The entry shows only the first 30 characters. The stored 40 survive OK, and of the 1001 typed
  // memo characters 1000 are kept.
  EXPECT_EQ(Shown(change, cou::kDescription), std::string(30, 'd'));
  ASSERT_TRUE(driver.Click(change, cou::kCompleteDescription));
  ASSERT_TRUE(driver.Type(change, cou::kCompleteDescription, std::string(1001, 'm')));
  ASSERT_TRUE(Press(change, cou::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(StoredCourse(kAlgebra), std::make_pair(std::string(40, 'd'), std::string(1000, 'm')));
}

TEST_F(RecordFormsTest, ACancelledCourseInsertGivesItsNumberBack) {
  // Cancelling the first insert gives back the number it had taken, so the second insert still
  // receives 3.
  Call(*caller, 1, NewCourse, UpdateCourses);
  ASSERT_TRUE(Shows(kAddCourse));
  ASSERT_TRUE(Press(kAddCourse, cou::kCancel));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
  Call(*caller, 1, NewCourse, UpdateCourses);
  ASSERT_TRUE(TypeAndTab(kAddCourse, cou::kDescription, "Geometry"));
  AnswerMessage(kNo, "Record Added");
  ASSERT_TRUE(Press(kAddCourse, cou::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(Courses(), (Strings{"1 Algebra", "2 Poetry", "3 Geometry"}));
}

// Lookups and validation

TEST_F(RecordFormsTest, AStudentInsertOpensTheMajorListAndADropLeavesTheFocusOnItsButton) {
  Call(*caller, 1, NewStudent, UpdateStudents);
  EXPECT_EQ(Count(kMajorList), 0);
  // Tabbing past the student number lands on the empty major, which opens the major list on
  // another thread.
  ASSERT_TRUE(TypeAndTab(kAddStudent, stu::kNumber, "456789012"));
  EXPECT_EQ(Focus(kAddStudent), stu::kMajor);
  ASSERT_TRUE(Shows(kMajorList));
  EXPECT_NE(driver.FindWindow(kMajorList)->thread, caller->Thread());
  ASSERT_TRUE(driver.DragRow(kMajorList, kSelectList, RowOf(kMajorList, "Biology"), kAddStudent,
                             stu::kMajor) &&
              driver.WaitIdle());
  EXPECT_EQ(Shown(kAddStudent, stu::kMajor), "1");
  EXPECT_EQ(Shown(kAddStudent, stu::kMajorDescription), "Biology");
  EXPECT_FALSE(Shows(kMajorList));
  // After the drop the focus rests on the major's "..." button, not on the next entry.
  EXPECT_EQ(Focus(kAddStudent), stu::kMajorButton);
  // The "..." button opens it again; a typed number is followed as well.
  ASSERT_TRUE(Press(kAddStudent, stu::kMajorButton));
  EXPECT_TRUE(Shows(kMajorList));
  // Typing a number while the reopened list is up shows that number's description, and Cancel then
  // closes the list as well.
  ASSERT_TRUE(TypeAndTab(kAddStudent, stu::kMajor, "2"));
  EXPECT_EQ(Shown(kAddStudent, stu::kMajorDescription), "History");
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kAddStudent, stu::kCancel));
  EXPECT_FALSE(Shows(kMajorList));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
}

// entry is where the number is typed, display is the description beside it, and ok and cancel are
// the form's buttons.
struct UnstoredMajorCase {
  const char* name;
  WindowProcedure form;
  void (*prime)();
  std::string title;
  int entry, display, ok, cancel;
  Strings (RecordFormsTest::*stored)();
  Strings expected;
};

void PrintTo(const UnstoredMajorCase& c, std::ostream* os) {
  *os << c.name;
}

const UnstoredMajorCase kUnstoredMajors[] = {
    {"Department", UpdateTeachers, [] { Teacher(kHale); }, kChangeTeacher, tea::kDepartment,
     tea::kMajorDescription, tea::kOk, tea::kCancel, &RecordFormsTest::Teachers, kTeachers},
    {"Major", UpdateStudents, [] { Student(kSmith); }, kChangeStudent, stu::kMajor,
     stu::kMajorDescription, stu::kOk, stu::kCancel, &RecordFormsTest::Students, kStudents},
};

class UnstoredMajorTest : public RecordFormsTest,
                          public ::testing::WithParamInterface<UnstoredMajorCase> {};

// Major 7 is not stored, since only 1 and 2 are. Any message would go unanswered, so the test
// proves the entry keeps the focus, the description blanks and OK leaves the form open.
TEST_P(UnstoredMajorTest, KeepsTheFocusQuietlyBlanksTheDescriptionAndStopsTheOkPass) {
  const UnstoredMajorCase& c = GetParam();
  Call(*caller, 2, c.prime, c.form);
  EXPECT_EQ(Shown(c.title, c.display), "Biology");
  // Unanswered messages fail the test: none may show.
  ASSERT_TRUE(TypeAndTab(c.title, c.entry, "7"));
  EXPECT_EQ(Focus(c.title), c.entry);
  EXPECT_EQ(Shown(c.title, c.display), "");
  ASSERT_TRUE(Press(c.title, c.ok));
  EXPECT_TRUE(Shows(c.title));
  EXPECT_EQ(Focus(c.title), c.entry);
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(c.title, c.cancel));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
  EXPECT_EQ((this->*c.stored)(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Entries, UnstoredMajorTest, ::testing::ValuesIn(kUnstoredMajors),
                         [](const auto& param) { return std::string(param.param.name); });

// Places and sizes

struct PlaceCase {
  const char* name;
  WindowProcedure form;
  void (*prime)();
  std::string title;
  int cancel;
  bool kept;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.name;
}

// kept is false only for courses, whose form opens at its first place again after a restart.
const PlaceCase kPlaces[] = {
    {"Teachers", UpdateTeachers, [] { Teacher(kHale); }, kChangeTeacher, tea::kCancel, true},
    {"Majors", UpdateMajors, [] { Major(kBiology); }, kChangeMajor, maj::kCancel, true},
    {"Students", UpdateStudents, [] { Student(kSmith); }, kChangeStudent, stu::kCancel, true},
    {"Courses", UpdateCourses, [] { Course(kAlgebra); }, kChangeCourse, cou::kCancel, false},
};

class PlaceTest : public RecordFormsTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceTest, AFormThatKeepsItsPlaceOpensThereAfterARestart) {
  const PlaceCase& c = GetParam();
  Call(*caller, 2, c.prime, c.form);
  const rt::Rect first = driver.FindWindow(c.title)->place;
  // The form is moved by 30,20 and grown by 40,30, and the new place must differ from the first.
  ASSERT_TRUE(driver.Move(c.title, first.x + 30, first.y + 20) && driver.WaitIdle());
  ASSERT_TRUE(driver.Resize(c.title, first.width + 40, first.height + 30) && driver.WaitIdle());
  const rt::Rect moved = driver.FindWindow(c.title)->place;
  ASSERT_NE(moved, first);
  ASSERT_TRUE(Press(c.title, c.cancel));
  // The program starts again: the INI file is read afresh from the disk.
  fw::AppIniFile.TearDown();
  fw::AppIniFile.SetUp(kIniFileName);
  Call(*caller, 2, c.prime, c.form);
  EXPECT_EQ(driver.FindWindow(c.title)->place, c.kept ? moved : first);
  ASSERT_TRUE(Press(c.title, c.cancel));
  // Each of the two cancels answers 2.
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0", "response 2 navigation 0"}));
}

INSTANTIATE_TEST_SUITE_P(Forms, PlaceTest, ::testing::ValuesIn(kPlaces),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(RecordFormsTest, TheStudentFormKeepsItsMinimumSizeAndItsListGrowsWithIt) {
  Call(
      *caller, 2, [] { Student(kSmith); }, UpdateStudents);
  // Tab 2 shows the enrollment list, whose size is measured before and after the window grows by
  // 100 by 60.
  ASSERT_TRUE(driver.ChooseTab(kChangeStudent, 1, 2) && driver.WaitIdle());
  const rt::Rect window = driver.FindWindow(kChangeStudent)->place;
  const rt::Rect list = driver.FindControl(kChangeStudent, stu::kEnrollment)->place;
  ASSERT_TRUE(driver.Resize(kChangeStudent, window.width + 100, window.height + 60) &&
              driver.WaitIdle());
  const rt::Rect grown = driver.FindControl(kChangeStudent, stu::kEnrollment)->place;
  EXPECT_GT(grown.width, list.width);
  EXPECT_GT(grown.height, list.height);
  EXPECT_EQ(Rows(kChangeStudent, stu::kEnrollment), (Strings{"12-00001"}));
  // A resize to 20 by 20 is clamped to the form's minimum of 160 by 204.
  ASSERT_TRUE(driver.Resize(kChangeStudent, 20, 20) && driver.WaitIdle());
  const auto smallest = driver.FindWindow(kChangeStudent);
  EXPECT_EQ(smallest->minWidth, 160);
  EXPECT_EQ(smallest->minHeight, 204);
  EXPECT_EQ(smallest->place.width, 160);
  EXPECT_EQ(smallest->place.height, 204);
  ASSERT_TRUE(Press(kChangeStudent, stu::kCancel));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
}

}  // namespace
}  // namespace school::test
