// The enrollment and class forms as a user runs them from a list: requests and their
// answers, validation, display fields, recall and the frame's toolbar.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "school/windows/update_forms.h"
#include "tests/framework/frame_tips.h"
#include "tests/school/caller_fixture.h"

namespace school::test {
namespace {

using Strings = std::vector<std::string>;
namespace enr = enrollment_form;
namespace cla = classes_form;

// Rows as Enrollments() lists them: student number, class number, then the midterm, final and
// term-paper grades, as TypeJonesInPoetry's 70, 75 and 80 show.
const std::string kSmithRow = "123456789 1200001 80 80 80";
const std::string kJonesRow = "234567890 1200002 70 75 80";
// Class rows hold class number, course number, teacher number and room, followed by the scheduled
// time when one is set, as ClassInserted's expected row shows.
const Strings kClassRows = {"1200001 1 111223333 0", "1200002 2 222334444 0",
                            "3400003 1 222334444 0"};

// Prime for the class form: fetches the poetry class by its number key and requires the fetch to
// return 0.
void PoetryClass() {
  ClassesTableRef->Rec().ClassNumber = kPoetryClass;
  ASSERT_EQ(ClassesTableRef->FetchQuietly(ClassesTableRef->FILE->Key("CLA:KeyClassNumber")), 0);
}

class UpdateFormsTest : public CallerTest {
 public:
  // Types Jones into the poetry class with three grades.
  void TypeJonesInPoetry(const std::string& caption) {
    // Each value is tabbed out so it validates before the next is typed; class 1200002 is the
    // class whose course shows as Poetry.
    ASSERT_TRUE(TypeAndTab(caption, enr::kStudentNumber, "234567890"));
    ASSERT_TRUE(TypeAndTab(caption, enr::kClassNumber, "1200002"));
    ASSERT_TRUE(TypeAndTab(caption, enr::kMidterm, "70"));
    ASSERT_TRUE(TypeAndTab(caption, enr::kFinal, "75"));
    ASSERT_TRUE(TypeAndTab(caption, enr::kTermPaper, "80"));
  }
  // Numbers of the toolbar buttons the frame reports as not disabled.
  std::set<int> EnabledButtons() const {
    std::set<int> enabled;
    for (const rt::ToolbarButtonState& b : driver.Toolbar()) {
      if (!b.disabled) enabled.insert(b.number);
    }
    return enabled;
  }
  // Each toolbar button's tip keyed by its number, for comparison with kFrameTips overlaid by a
  // case's tips.
  std::map<int, std::string> Tips() const {
    std::map<int, std::string> tips;
    for (const rt::ToolbarButtonState& b : driver.Toolbar())
      tips[b.number] = b.tip;
    return tips;
  }
};

// Requests and their answers

struct RequestCase {
  const char* name;
  WindowProcedure form;
  // The cases pair 1 with an insert title, 2 with a change, 3 with a delete that opens no window
  // and 6 with the view.
  int request;
  // Runs before the form to set the table record it starts from; act then drives the open window,
  // and answer, enrollments and classes are what the caller and the files hold afterwards.
  void (*prime)();
  std::string title;  // empty: no window opens
  std::function<void(UpdateFormsTest&)> act;
  std::string answer;
  Strings enrollments;
  Strings classes;
};

void PrintTo(const RequestCase& c, std::ostream* os) {
  *os << c.name;
}

const RequestCase kRequests[] = {
    {"InsertSavedThenNoMore",
     UpdateEnrollment,
     1,
     NewEnrollment,
     kAddEnrollment,
     [](UpdateFormsTest& t) {
       t.TypeJonesInPoetry(kAddEnrollment);
       // No to "Record Added" ends the insert; the next case answers Yes to stay on a fresh
       // record.
       t.AnswerMessage(kNo, "Record Added");
       ASSERT_TRUE(t.Press(kAddEnrollment, enr::kOk));
     },
     "response 1 navigation 0",
     {kSmithRow, kJonesRow},
     kClassRows},
    {"InsertSavedThenAnotherStartedAndCancelled",
     UpdateEnrollment,
     1,
     NewEnrollment,
     kAddEnrollment,
     [](UpdateFormsTest& t) {
       t.TypeJonesInPoetry(kAddEnrollment);
       t.AnswerMessage(kYes, "Record Added");
       ASSERT_TRUE(t.Press(kAddEnrollment, enr::kOk));
       // Still an insert, on a new record, with the first field selected.
       ASSERT_TRUE(t.Shows(kAddEnrollment));
       EXPECT_EQ(t.Focus(kAddEnrollment), enr::kStudentNumber);
       // A fresh record's midterm shows 0.
       EXPECT_EQ(t.Shown(kAddEnrollment, enr::kMidterm), "0");
       // Cancelling the second, untouched record asks nothing, and the caller still gets response
       // 1 for the record already saved.
       ASSERT_TRUE(t.Press(kAddEnrollment, enr::kCancel));
     },
     "response 1 navigation 0",
     {kSmithRow, kJonesRow},
     kClassRows},
    {"InsertCancelledUnchangedAsksNothing",
     UpdateEnrollment,
     1,
     NewEnrollment,
     kAddEnrollment,
     [](UpdateFormsTest& t) { ASSERT_TRUE(t.Press(kAddEnrollment, enr::kCancel)); },
     "response 2 navigation 0",
     {kSmithRow},
     kClassRows},
    {"ChangeSaved",
     UpdateEnrollment,
     2,
     SmithsEnrollment,
     kChangeEnrollment,
     [](UpdateFormsTest& t) {
       ASSERT_TRUE(t.TypeAndTab(kChangeEnrollment, enr::kMidterm, "90"));
       ASSERT_TRUE(t.Press(kChangeEnrollment, enr::kOk));
     },
     "response 1 navigation 0",
     {"123456789 1200001 90 80 80"},
     kClassRows},
    {"ChangedThenCancelledYesSaves",
     UpdateEnrollment,
     2,
     SmithsEnrollment,
     kChangeEnrollment,
     [](UpdateFormsTest& t) {
       ASSERT_TRUE(t.TypeAndTab(kChangeEnrollment, enr::kMidterm, "90"));
       // Yes to "Save Record" saves the midterm of 90 and answers response 1, though the form was
       // cancelled.
       t.AnswerMessage(kYes, "Save Record");
       ASSERT_TRUE(t.Press(kChangeEnrollment, enr::kCancel));
     },
     "response 1 navigation 0",
     {"123456789 1200001 90 80 80"},
     kClassRows},
    {"ChangedThenCancelledNoLeavesTheFile",
     UpdateEnrollment,
     2,
     SmithsEnrollment,
     kChangeEnrollment,
     [](UpdateFormsTest& t) {
       ASSERT_TRUE(t.TypeAndTab(kChangeEnrollment, enr::kMidterm, "90"));
       t.AnswerMessage(kNo, "Save Record");
       ASSERT_TRUE(t.Press(kChangeEnrollment, enr::kCancel));
     },
     "response 2 navigation 0",
     {kSmithRow},
     kClassRows},
    {"ChangedThenCancelledCancelKeepsTheForm",
     UpdateEnrollment,
     2,
     SmithsEnrollment,
     kChangeEnrollment,
     [](UpdateFormsTest& t) {
       ASSERT_TRUE(t.TypeAndTab(kChangeEnrollment, enr::kMidterm, "90"));
       // Answering Cancel to "Save Record" leaves the form open with the first field focused and
       // nothing answered; closing it later with No gives response 2.
       t.AnswerMessage(kCancelButton, "Save Record");
       ASSERT_TRUE(t.Press(kChangeEnrollment, enr::kCancel));
       ASSERT_TRUE(t.Shows(kChangeEnrollment));
       EXPECT_EQ(t.Focus(kChangeEnrollment), enr::kStudentNumber);
       EXPECT_TRUE(t.Answers().empty());
       t.AnswerMessage(kNo, "Save Record");
       ASSERT_TRUE(t.driver.Close(kChangeEnrollment));
       ASSERT_TRUE(t.driver.WaitIdle());
     },
     "response 2 navigation 0",
     {kSmithRow},
     kClassRows},
    {"ChangeCancelledUnchangedAsksNothing",
     UpdateEnrollment,
     2,
     SmithsEnrollment,
     kChangeEnrollment,
     [](UpdateFormsTest& t) { ASSERT_TRUE(t.Press(kChangeEnrollment, enr::kCancel)); },
     "response 2 navigation 0",
     {kSmithRow},
     kClassRows},
    {"DeleteConfirmed",
     UpdateEnrollment,
     3,
     SmithsEnrollment,
     "",
     {},
     "response 1 navigation 0",
     {},
     kClassRows},
    {"DeleteDeclined",
     UpdateEnrollment,
     3,
     SmithsEnrollment,
     "",
     {},
     "response 2 navigation 0",
     {kSmithRow},
     kClassRows},
    {"ViewClosesOnOkAndWritesNothing",
     UpdateEnrollment,
     6,
     SmithsEnrollment,
     kView,
     [](UpdateFormsTest& t) {
       // The view takes the typed 99 but writes nothing, so the file keeps Smith's 80.
       ASSERT_TRUE(t.TypeAndTab(kView, enr::kMidterm, "99"));
       ASSERT_TRUE(t.Press(kView, enr::kOk));
     },
     "response 2 navigation 0",
     {kSmithRow},
     kClassRows},
    {"ClassInserted",
     UpdateClasses,
     1,
     NewClass,
     kAddClass,
     [](UpdateFormsTest& t) {
       ASSERT_TRUE(t.TypeAndTab(kAddClass, cla::kClassNumber, "5600006"));
       ASSERT_TRUE(t.TypeAndTab(kAddClass, cla::kCourseNumber, "2"));
       ASSERT_TRUE(t.TypeAndTab(kAddClass, cla::kTeacherNumber, "111223333"));
       ASSERT_TRUE(t.TypeAndTab(kAddClass, cla::kRoomNumber, "12"));
       ASSERT_TRUE(t.TypeAndTab(kAddClass, cla::kScheduledTime, "TTh 10:00"));
       t.AnswerMessage(kNo, "Record Added");
       // The new class is stored with room 12 and time "TTh 10:00", the fourth row of the expected
       // classes.
       ASSERT_TRUE(t.Press(kAddClass, cla::kOk));
     },
     "response 1 navigation 0",
     {kSmithRow},
     {"1200001 1 111223333 0", "1200002 2 222334444 0", "3400003 1 222334444 0",
      "5600006 2 111223333 12 TTh 10:00"}},
    {"ClassChanged",
     UpdateClasses,
     2,
     PoetryClass,
     kChangeClass,
     [](UpdateFormsTest& t) {
       // Room 33 becomes the fourth field of the poetry class's row.
       ASSERT_TRUE(t.TypeAndTab(kChangeClass, cla::kRoomNumber, "33"));
       ASSERT_TRUE(t.Press(kChangeClass, cla::kOk));
     },
     "response 1 navigation 0",
     {kSmithRow},
     {"1200001 1 111223333 0", "1200002 2 222334444 33", "3400003 1 222334444 0"}},
    {"ClassDeleted",
     UpdateClasses,
     3,
     PoetryClass,
     "",
     {},
     "response 1 navigation 0",
     {kSmithRow},
     {"1200001 1 111223333 0", "3400003 1 222334444 0"}},
};

class RequestsTest : public UpdateFormsTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestsTest, TheFormRunsByItsRequestAndAnswersItsCaller) {
  const RequestCase& c = GetParam();
  if (c.title.empty()) {
    // A delete never opens the form; the confirmation alone decides.
    const bool confirmed = c.answer == "response 1 navigation 0";
    // A delete's answer is queued before the call and chosen from the expected answer: Yes for
    // response 1, No otherwise.
    AnswerMessage(confirmed ? kYes : kNo, "Delete Record");
  }
  Call(*caller, c.request, c.prime, c.form);
  if (!c.title.empty()) {
    ASSERT_TRUE(Shows(c.title));
    c.act(*this);
  }
  // A delete has no title of its own, so the check uses kAddEnrollment.
  EXPECT_FALSE(Shows(c.title.empty() ? kAddEnrollment : c.title));
  // No form window at all, under any caption.
  EXPECT_FALSE(Shows("Update the Enrollment File"));
  EXPECT_FALSE(Shows("Update the Classes File"));
  // Exactly one answer reaches the caller.
  EXPECT_EQ(Answers(), (Strings{c.answer}));
  EXPECT_EQ(Enrollments(), c.enrollments);
  EXPECT_EQ(Classes(), c.classes);
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestsTest, ::testing::ValuesIn(kRequests),
                         [](const auto& param) { return std::string(param.param.name); });

// Validation

struct ValidationCase {
  const char* name;
  WindowProcedure form;
  void (*prime)();
  std::string title;
  // The control typed into, which must keep the focus after the value is refused.
  int entry;
  std::string value;
};

void PrintTo(const ValidationCase& c, std::ostream* os) {
  *os << c.name;
}

// Each value breaks a different rule: a student, course or teacher number with no record, or a
// grade above 100.
const ValidationCase kInvalid[] = {
    {"StudentNotStored", UpdateEnrollment, SmithsEnrollment, kChangeEnrollment, enr::kStudentNumber,
     "999999999"},
    {"MidtermOver100", UpdateEnrollment, SmithsEnrollment, kChangeEnrollment, enr::kMidterm, "150"},
    {"FinalOver100", UpdateEnrollment, SmithsEnrollment, kChangeEnrollment, enr::kFinal, "150"},
    {"TermPaperOver100", UpdateEnrollment, SmithsEnrollment, kChangeEnrollment, enr::kTermPaper,
     "150"},
    {"CourseNotStored", UpdateClasses, PoetryClass, kChangeClass, cla::kCourseNumber, "99"},
    {"TeacherNotStored", UpdateClasses, PoetryClass, kChangeClass, cla::kTeacherNumber,
     "999999999"},
};

class ValidationTest : public UpdateFormsTest,
                       public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(ValidationTest, AnInvalidEntryKeepsTheFocusQuietlyAndStopsTheOkPassThere) {
  const ValidationCase& c = GetParam();
  const Strings enrollments = Enrollments();
  const Strings classes = Classes();
  Call(*caller, 2, c.prime, c.form);
  // Unanswered messages fail the test: none may show.
  ASSERT_TRUE(TypeAndTab(c.title, c.entry, c.value));
  // A refused entry keeps the focus instead of letting the tab move on.
  EXPECT_EQ(Focus(c.title), c.entry);
  // OK runs a pass over the entries that stops at the same entry and leaves both files as they
  // were snapshotted.
  ASSERT_TRUE(Press(c.title, c.form == UpdateEnrollment ? enr::kOk : cla::kOk));
  EXPECT_TRUE(Shows(c.title));
  EXPECT_EQ(Focus(c.title), c.entry);
  EXPECT_EQ(Enrollments(), enrollments);
  EXPECT_EQ(Classes(), classes);
  // The typed value counts as a change, so Cancel asks "Save Record", answered No.
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(c.title, c.form == UpdateEnrollment ? enr::kCancel : cla::kCancel));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
}

INSTANTIATE_TEST_SUITE_P(Entries, ValidationTest, ::testing::ValuesIn(kInvalid),
                         [](const auto& param) { return std::string(param.param.name); });

// Smith is already enrolled in 1200001, so saving the same pair is refused under key ENR:StuSeq;
// the form stays open on the student number and the file keeps one row.
TEST_F(UpdateFormsTest, ADuplicateEnrollmentIsRefusedOnSaveNamingTheKey) {
  Call(*caller, 1, NewEnrollment, UpdateEnrollment);
  ASSERT_TRUE(TypeAndTab(kAddEnrollment, enr::kStudentNumber, "123456789"));
  ASSERT_TRUE(TypeAndTab(kAddEnrollment, enr::kClassNumber, "1200001"));
  driver.AnswerButton(kOkButton, "Duplicate Key Error",
                      "Adding this record creates a duplicate entry for the key: ENR:StuSeq");
  ASSERT_TRUE(Press(kAddEnrollment, enr::kOk));
  ASSERT_TRUE(Shows(kAddEnrollment));
  EXPECT_EQ(Focus(kAddEnrollment), enr::kStudentNumber);
  EXPECT_EQ(Enrollments(), (Strings{kSmithRow}));
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kAddEnrollment, enr::kCancel));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
}

// Display fields

TEST_F(UpdateFormsTest, DisplayFieldsFollowTheNumbersTypedAndGoBlankForAMissingRecord) {
  // Smith's enrollment shows his last name and Algebra, the course of class 1200001.
  Call(*caller, 2, SmithsEnrollment, UpdateEnrollment);
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kStudentLastName), "Smith");
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kCourseDescription), "Algebra");
  ASSERT_TRUE(TypeAndTab(kChangeEnrollment, enr::kStudentNumber, "234567890"));
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kStudentLastName), "Jones");
  // A student number with no record blanks the last name rather than keeping Jones.
  ASSERT_TRUE(TypeAndTab(kChangeEnrollment, enr::kStudentNumber, "999999999"));
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kStudentLastName), "");
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kChangeEnrollment, enr::kCancel));

  Call(*caller, 2, PoetryClass, UpdateClasses);
  EXPECT_EQ(Shown(kChangeClass, cla::kCourseDescription), "Poetry");
  EXPECT_EQ(Shown(kChangeClass, cla::kTeacherLastName), "Ortiz");
  // Course 1 shows Algebra and teacher 111223333 shows Hale, replacing the poetry class's Poetry
  // and Ortiz.
  ASSERT_TRUE(TypeAndTab(kChangeClass, cla::kCourseNumber, "1"));
  ASSERT_TRUE(TypeAndTab(kChangeClass, cla::kTeacherNumber, "111223333"));
  EXPECT_EQ(Shown(kChangeClass, cla::kCourseDescription), "Algebra");
  EXPECT_EQ(Shown(kChangeClass, cla::kTeacherLastName), "Hale");
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kChangeClass, cla::kCancel));
}

TEST_F(UpdateFormsTest, AnOkPassReadsNoDisplayFieldAgain) {
  // The caller's record holds a grade no save accepts, so the pass stops at it.
  Call(
      *caller, 2,
      [] {
        SmithsEnrollment();
        // A midterm of 150 fails validation, so the OK pass stops there and the form stays open.
        EnrollmentTableRef->Rec().MidtermExam = 150;
      },
      UpdateEnrollment);
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kStudentLastName), "Smith");
  // Smith is renamed Smythe behind the form, on the frame's thread, so any fresh read would show
  // the new name.
  OnFrame([] {
    StudentsTableRef->Rec().Number = kSmith;
    ASSERT_EQ(StudentsTableRef->FetchQuietly(StudentsTableRef->FILE->Key("STU:KeyStudentNumber")),
              0);
    StudentsTableRef->Rec().LastName = "Smythe";
    ASSERT_EQ(StudentsTableRef->Update(), 0);
  });
  ASSERT_TRUE(Press(kChangeEnrollment, enr::kOk));
  EXPECT_EQ(Focus(kChangeEnrollment), enr::kMidterm);
  // Still Smith: the pass did not read the display field again.
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kStudentLastName), "Smith");
  // Outside the pass an accepted entry reads them again.
  ASSERT_TRUE(TypeAndTab(kChangeEnrollment, enr::kMidterm, "90"));
  // Tabbing out of an accepted midterm reads the student again, now Smythe.
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kStudentLastName), "Smythe");
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kChangeEnrollment, enr::kCancel));
}

// Recall

TEST_F(UpdateFormsTest, RecallGivesBlanksBeforeAnyCompletionThenTheValuesJustSavedPerThread) {
  Call(*caller, 1, NewEnrollment, UpdateEnrollment);
  ASSERT_TRUE(TypeAndTab(kAddEnrollment, enr::kStudentNumber, "234567890"));
  ASSERT_TRUE(driver.Click(kAddEnrollment, enr::kStudentNumber));
  // Before any completion on this thread, recall gives a blank number, shown as 000-00-0000.
  ASSERT_TRUE(RecallKey(kAddEnrollment));
  EXPECT_EQ(Shown(kAddEnrollment, enr::kStudentNumber), "000-00-0000");
  TypeJonesInPoetry(kAddEnrollment);
  AnswerMessage(kYes, "Record Added");
  // Yes keeps the form on a fresh insert, and the saved values become what recall gives on this
  // thread.
  ASSERT_TRUE(Press(kAddEnrollment, enr::kOk));
  // The next record of the same run: the key on one field, the toolbar on another.
  ASSERT_TRUE(RecallKey(kAddEnrollment));
  EXPECT_EQ(Shown(kAddEnrollment, enr::kStudentNumber), "234-56-7890");
  // The form is activated and the Final entry clicked so the History toolbar button acts on that
  // entry; it recalls 75 there and leaves the midterm at the fresh record's 0.
  ASSERT_TRUE(driver.Activate(kAddEnrollment));
  ASSERT_TRUE(driver.Click(kAddEnrollment, enr::kFinal));
  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarHistory));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Shown(kAddEnrollment, enr::kFinal), "75");
  EXPECT_EQ(Shown(kAddEnrollment, enr::kMidterm), "0");
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kAddEnrollment, enr::kCancel));

  // Another thread has completed nothing yet; the first keeps its values between calls.
  Caller& other = StartCaller("Other caller");
  Call(other, 1, NewEnrollment, UpdateEnrollment);
  // A form on another thread that has completed nothing recalls blanks.
  ASSERT_TRUE(RecallKey(kAddEnrollment));
  EXPECT_EQ(Shown(kAddEnrollment, enr::kStudentNumber), "000-00-0000");
  ASSERT_TRUE(Press(kAddEnrollment, enr::kCancel));
  // The first caller's next run still recalls 234-56-7890.
  Call(*caller, 1, NewEnrollment, UpdateEnrollment);
  ASSERT_TRUE(RecallKey(kAddEnrollment));
  EXPECT_EQ(Shown(kAddEnrollment, enr::kStudentNumber), "234-56-7890");
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kAddEnrollment, enr::kCancel));
  // The first caller got response 1 from the run that saved, then response 2; the other caller got
  // only response 2.
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0", "response 2 navigation 0"}));
  EXPECT_EQ(other.answers.Take(), (Strings{"response 2 navigation 0"}));
}

// The frame's toolbar

struct ToolbarCase {
  const char* name;
  int request;
  void (*prime)();
  std::string title;
  // Numbers of the buttons expected enabled; every other button must be disabled.
  std::set<int> enabled;
  std::map<int, std::string> tips;  // those that differ from the frame's own
};

void PrintTo(const ToolbarCase& c, std::ostream* os) {
  *os << c.name;
}

using fw::test::kFrameTips;

// An insert or a change relabels the record buttons as saves; the view enables 3013 only and keeps
// the frame's own tips.
const ToolbarCase kToolbars[] = {
    {"Insert",
     1,
     NewEnrollment,
     kAddEnrollment,
     {3001, 3009, 3012, 3013},
     {{3001, "Save record and add another"}, {3009, "Save record and add another"}}},
    {"Change",
     2,
     SmithsEnrollment,
     kChangeEnrollment,
     {3001, 3005, 3006, 3007, 3008, 3009, 3010, 3012, 3013},
     {{3001, "Save record and add another"},
      {3005, "Save changes and go to last record"},
      {3006, "Save changes and go to first record"},
      {3007, "Save changes and page down to record"},
      {3008, "Save changes and page up to record"},
      {3009, "Save changes and go to next record"},
      {3010, "Save changes and go to previous record"}}},
    {"View", 6, SmithsEnrollment, kView, {3013}, {}},
};

class FormToolbarTest : public UpdateFormsTest,
                        public ::testing::WithParamInterface<ToolbarCase> {};

TEST_P(FormToolbarTest, TheButtonsFollowTheRequestAndHelpShowsTheFormsTopic) {
  const ToolbarCase& c = GetParam();
  Call(*caller, c.request, c.prime, UpdateEnrollment);
  // An insert's first lookup list opened beside the form; the user comes back to it.
  ASSERT_TRUE(driver.Activate(c.title));
  ASSERT_TRUE(driver.WaitIdle());
  // Starts from the frame's tips and overrides only the numbers the case lists.
  std::map<int, std::string> tips = kFrameTips;
  for (const auto& [number, tip] : c.tips)
    tips[number] = tip;
  EXPECT_EQ(EnabledButtons(), c.enabled);
  EXPECT_EQ(Tips(), tips);
  // The Help button names the form's topic; its answer is queued before the press.
  driver.AnswerButton(kOkButton, "Help",
                      "Help file \"RIVIZO.HLP\" is not available (topic \"~UpdateEnrollment\").");
  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarHelp));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Press(c.title, enr::kCancel));
}

INSTANTIATE_TEST_SUITE_P(Requests, FormToolbarTest, ::testing::ValuesIn(kToolbars),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(UpdateFormsTest, ARecordButtonSavesAndLeavesItsNumberUnlessTheSaveIsRefused) {
  Call(*caller, 2, SmithsEnrollment, UpdateEnrollment);
  // 150 is refused, so the Down button saves nothing, keeps the form open and returns the focus to
  // the midterm.
  ASSERT_TRUE(TypeAndTab(kChangeEnrollment, enr::kMidterm, "150"));
  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarDown));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Focus(kChangeEnrollment), enr::kMidterm);
  ASSERT_TRUE(TypeAndTab(kChangeEnrollment, enr::kMidterm, "95"));
  // Once 95 is typed, OK saves and answers navigation 0.
  ASSERT_TRUE(Press(kChangeEnrollment, enr::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));

  Call(*caller, 2, SmithsEnrollment, UpdateEnrollment);
  // 85 is accepted, so Down saves it and answers navigation 3009, the number whose Change tip is
  // "Save changes and go to next record".
  ASSERT_TRUE(TypeAndTab(kChangeEnrollment, enr::kMidterm, "85"));
  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarDown));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 3009"}));
  EXPECT_EQ(Enrollments(), (Strings{"123456789 1200001 85 80 80"}));
}

// A class number typed

TEST_F(UpdateFormsTest, AClassNumberNoClassHasOpensTheClassListOnTheFormsThread) {
  Call(*caller, 2, SmithsEnrollment, UpdateEnrollment);
  // Class 3400003 exists, so no list opens and the course shows Algebra, course 1 of that class in
  // kClassRows.
  ASSERT_TRUE(TypeAndTab(kChangeEnrollment, enr::kClassNumber, "3400003"));
  EXPECT_FALSE(Shows(kClassList));
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kCourseDescription), "Algebra");

  // A number no class has opens the class list on the caller's thread, and the form refuses input
  // while the list shows.
  ASSERT_TRUE(TypeAndTab(kChangeEnrollment, enr::kClassNumber, "9999999"));
  ASSERT_TRUE(Shows(kClassList));
  EXPECT_EQ(driver.FindWindow(kClassList)->thread, caller->Thread());
  EXPECT_TRUE(driver.RefusesInput(*driver.FindWindow(kChangeEnrollment)));
  const std::vector<int64_t> rows = driver.ListShownEntries(kClassList, 1);
  ASSERT_EQ(rows.size(), 3u);
  // The second row is class 1200002; choosing it closes the list, fills the number, shown as
  // 12-00002, and shows its course, Poetry.
  ASSERT_TRUE(driver.DoubleClickRow(kClassList, 1, rows[1]));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kClassList));
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kClassNumber), "12-00002");
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kCourseDescription), "Poetry");

  // Closed without a choice: the number stays as typed and the entry keeps the focus.
  ASSERT_TRUE(TypeAndTab(kChangeEnrollment, enr::kClassNumber, "8888888"));
  ASSERT_TRUE(Shows(kClassList));
  ASSERT_TRUE(driver.Close(kClassList));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Focus(kChangeEnrollment), enr::kClassNumber);
  // The typed number is kept and shown through the same picture, as 88-88888.
  EXPECT_EQ(Shown(kChangeEnrollment, enr::kClassNumber), "88-88888");
  // An OK pass looks nothing up: the number only fails validation.
  ASSERT_TRUE(Press(kChangeEnrollment, enr::kOk));
  EXPECT_FALSE(Shows(kClassList));
  // The pass stops at the class number without opening the list again.
  EXPECT_EQ(Focus(kChangeEnrollment), enr::kClassNumber);
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kChangeEnrollment, enr::kCancel));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
  // The cancelled change leaves Smith's row as it was.
  EXPECT_EQ(Enrollments(), (Strings{kSmithRow}));
}

}  // namespace
}  // namespace school::test
