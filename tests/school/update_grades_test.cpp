// The grade entry window as a user types grades into it: the rows it lists, the keys that
// start, move and end the editing of a row, what is written (read back through SQLite, as
// another program sees the file), the messages, closing with a changed row, and other
// threads changing the records meanwhile.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "runtime/files/collation.h"
#include "runtime/ui/list/list_geometry.h"
#include "school/windows/update_grades.h"
#include "tests/school/window_fixture.h"

namespace school::test {
namespace {

using Strings = std::vector<std::string>;
using namespace grades_window;

// Every driver call finds the window by this caption, so a change to the window's title must be
// made here too, or every lookup in these tests fails.
constexpr char kCaption[] = "Update Grades for a Class";
// Keys of the rows AddGrades writes raw: a student with no student record, a class with no class
// record, and a class whose course is not stored.
constexpr int32_t kGoneStudent = 999000001, kGoneClass = 5600005, kNoCourseClass = 7800007;
// The pupils are numbered kFirstPupil to kFirstPupil + 19, and their zero-padded names Pupil01 to
// Pupil20 sort in that same order.
constexpr int32_t kFirstPupil = 400000001;
constexpr int kPupils = 20;
// Colours the list gives its read-only cells, compared as they stand with what TextColour reads.
constexpr int64_t kReadOnlyText = 0x80000003, kGreyText = 0x80000011;
// The list's column widths, from its format: where the editor sits tells its column.
constexpr int kColumnWidths[] = {67, 44, 51, 33, 25, 41, 4};

// Added past validation, as another tool might have left them.
void AddRaw(fw::FileManager& table) {
  // Writes whatever the table's record buffer holds, so the caller fills Rec() first; a refused
  // add fails the test with the runtime's error text, though the ASSERT returns only from this
  // helper.
  ASSERT_TRUE(table.FILE->Add()) << rt::ErrorText();
}

void AddEnrollmentRaw(int32_t student, int32_t klass, int16_t grade) {
  // Cleared before the fields below are set, so that no field of an earlier record is added with
  // this one.
  EnrollmentTableRef->FILE->Clear();
  EnrollmentRecord& r = EnrollmentTableRef->Rec();
  r.StudentNumber = student;
  r.ClassNumber = klass;
  // One value for all three grades, so StoredGrades reads this enrollment as "g g g", e.g. grade
  // 10 as "10 10 10".
  r.MidtermExam = r.FinalExam = r.TermPaper = grade;
  AddRaw(*EnrollmentTableRef);
}

// Beside the small school's Smith in Algebra (80): Jones (70) and Adams (60) in Algebra;
// Smith (50) and a student not stored (10) in Poetry; twenty pupils in the late class; an
// enrollment of a class not stored; and Jones in a class whose course is not stored.
// In the list's order (class, then student): rows 1-3 Algebra, 4-5 Poetry, 6-25 the
// pupils, 26 the class without course.
void AddGrades() {
  // The validated helpers return 0 on success; Smith's 80 in Algebra comes from the fixture's own
  // records.
  ASSERT_EQ(AddEnrollment(kJones, kAlgebraClass, 70), 0);
  ASSERT_EQ(AddEnrollment(kAdams, kAlgebraClass, 60), 0);
  ASSERT_EQ(AddEnrollment(kSmith, kPoetryClass, 50), 0);
  // This student has no student record, so its row shows the name as "," with both name parts
  // empty.
  AddEnrollmentRaw(kGoneStudent, kPoetryClass, 10);
  for (int n = 0; n < kPupils; ++n) {
    // Zero-pads the one-digit numbers: n = 0 gives "Pupil01", n = 8 gives "Pupil09", n = 9 gives
    // "Pupil10".
    const std::string name = "Pupil" + std::string(n < 9 ? "0" : "") + std::to_string(n + 1);
    ASSERT_EQ(AddStudent(kFirstPupil + n, name, "Kid", kBiology), 0);
    // Pupil k gets grade k - 1, so the late class holds the grades 0 to 19.
    ASSERT_EQ(AddEnrollment(kFirstPupil + n, kLateClass, static_cast<int16_t>(n)), 0);
  }
  // This class has no class record, and the list leaves the enrollment out.
  AddEnrollmentRaw(kJones, kGoneClass, 20);
  // A class record written raw, because its course number has no course behind it and validation
  // would refuse it.
  ClassesTableRef->FILE->Clear();
  ClassRecord& klass = ClassesTableRef->Rec();
  klass.ClassNumber = kNoCourseClass;
  klass.CourseNumber = 99;
  klass.TeacherNumber = kHale;
  klass.ScheduledTime = "MWF 9:00";
  AddRaw(*ClassesTableRef);
  // Jones's enrollment in that class becomes the list's last row, with an empty class name, the
  // time "MWF 9:00" and grade 30.
  AddEnrollmentRaw(kJones, kNoCourseClass, 30);
}

// A class's stored grades, "midterm final paper" per student in number order, read through
// a connection of the test's own.
Strings StoredGrades(int32_t klass) {
  // A separate read-only connection sees only what the window has written to the file, not what
  // sits in its buffers or editor.
  sqlite3* db = nullptr;
  Strings rows;
  // On failure the handle is closed anyway, since sqlite3_open_v2 can hand one back even when it
  // fails; the "<no file>" row makes every comparison fail plainly.
  if (sqlite3_open_v2("Enrollment.wxm", &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return {"<no file>"};
  }
  // The runtime's collations are registered on this connection so that statements over its columns
  // can be prepared here.
  rt::RegisterCollations(db);
  sqlite3_stmt* statement = nullptr;
  // Ordering by student number gives Smith, Jones, Adams for Algebra, the same order as list rows
  // 1 to 3.
  const std::string sql =
      R"(SELECT "MidtermExam", "FinalExam", "TermPaper" FROM rz_records WHERE "ClassNumber" = )" +
      std::to_string(klass) + R"( ORDER BY "StudentNumber")";
  // If the statement cannot be prepared, the result is empty; finalizing a null statement does
  // nothing.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      // One string per enrollment, e.g. "90 80 80" after the midterm is changed to 90.
      rows.push_back(std::to_string(sqlite3_column_int(statement, 0)) + " " +
                     std::to_string(sqlite3_column_int(statement, 1)) + " " +
                     std::to_string(sqlite3_column_int(statement, 2)));
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

// The Algebra grades as AddGrades leaves them: Smith, Jones, Adams, the list's first three rows.
const Strings kAlgebra = {"80 80 80", "70 70 70", "60 60 60"};

class UpdateGradesTest : public SchoolWindowTest {
 protected:
  // The grades are added on the frame's thread before any test opens the window, so its first fill
  // lists all 26 rows.
  void SetUp() override {
    SchoolWindowTest::SetUp();
    OnFrame(AddGrades);
  }

  // Starts the window on a thread of its own, as the frame does; its answer lands in
  // `answer` when it ends.
  void Open() {
    // A pointer to the atomic is captured because the window's thread writes it while the test's
    // thread reads it.
    std::atomic<int>* answer = &answer_;
    // The window runs UpdateGrades to its end on the new thread, and LastResponse is read right
    // after it returns.
    rt::test::RunOn(frameThread, [answer] {
      rt::StartThread(
          [answer] {
            UpdateGrades();
            *answer = LastResponse;
          },
          25000);
    });
    // The test waits until the window is idle, so it is drawn and filled before anything is
    // checked.
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_TRUE(Shows(kCaption));
  }

  // Leading spaces are cut because numbers are padded; min clamps npos for an all-blank cell, so "
  // " gives "" rather than an out-of-range substr, and "   80" gives "80".
  std::string Cell(int64_t row, int column) const {
    const auto cell = driver.ListCell(kCaption, kList, row, column);
    return cell ? Clip(cell->text.substr(
                      std::min(cell->text.size(), cell->text.find_first_not_of(' '))))
                : "<not shown>";
  }
  // Gives 0 for a cell that is not shown, so any colour check on it fails.
  int64_t TextColour(int64_t row, int column) const {
    const auto cell = driver.ListCell(kCaption, kList, row, column);
    return cell ? cell->colors[rt::kListText] : 0;
  }
  int64_t Selected() const { return driver.ListSelection(kCaption, kList); }
  int64_t PageRows() const {
    return static_cast<int64_t>(driver.ListShownEntries(kCaption, kList).size());
  }
  // The list column whose cell the editor is over; 0 when no cell is edited.
  int EditedColumn() const {
    const auto window = driver.FindWindow(kCaption);
    // When the list or nothing has the focus, no cell is being edited.
    if (!window || window->focus == kList || window->focus == 0) return 0;
    const auto editor = driver.FindControl(kCaption, window->focus);
    const auto list = driver.FindControl(kCaption, kList);
    if (!editor || !list || editor->kind != rt::ControlKind::Entry) return 0;
    int x = list->place.x + rt::kListFrame;
    for (int c = 1; c <= 7; ++c) {
      if (editor->place.x == x) return c;
      x += kColumnWidths[c - 1];
    }
    return -1;
  }
  // Each key is waited on, so the window has handled it before the next step or check.
  bool Key(int code) { return driver.Key(kCaption, code) && driver.WaitIdle(); }
  // Types into whatever control has the focus, which is the cell editor while a row is edited.
  bool TypeInEditor(const std::string& text) {
    const auto window = driver.FindWindow(kCaption);
    return window && driver.Type(kCaption, window->focus, text) && driver.WaitIdle();
  }
  bool SelectRow(int64_t row) {
    return driver.SelectRow(kCaption, kList, row) && driver.WaitIdle();
  }
  // The captions of the messages shown so far.
  Strings Captions() const {
    Strings captions;
    for (const auto& request : driver.AskedRequests()) {
      // Only messages are counted; popups are left out, so a script's messages list holds just the
      // captions of the messages, in the order they were shown.
      if (request->kind == rt::DisplayRequest::Kind::Message) captions.push_back(request->caption);
    }
    return captions;
  }
  void CloseWindow() {
    // Esc first ends any editing, which drops typed text, so the Close press raises no Save Record
    // question; ClosingWhileEditing tests that question itself.
    if (EditedColumn() != 0) {
      ASSERT_TRUE(Key(rt::key::Escape));
    }
    ASSERT_TRUE(Press(kCaption, kClose));
  }

  // Stays -1 until the window's thread ends and stores its LastResponse.
  std::atomic<int> answer_{-1};
};

// ---- grade entry by keys

enum class Start { ChangeButton, DoubleClick, Enter, CtrlEnter, Popup, ToolbarChange };

// One scripted session: select and start editing a row, run the steps, then check the edited
// column, the selection, the messages and the stored Algebra grades.
struct Script {
  const char* name;
  int64_t row;  // the row selected first
  Start start;
  int clicked;  // the column double-clicked
  // Digits are typed into the editor; "Tab", "ShiftTab", "Down", "Up", "Enter", "Esc",
  // "Delete" are keys; "Yes", "No", "Cancel", "Ok" answer the next message.
  Strings steps;
  Strings algebra;  // the Algebra class's grades stored afterwards
  Strings messages;
  int column;  // the column edited afterwards; 0 none
  int64_t selected;
};

// gtest prints the case's name in failures instead of its bytes.
void PrintTo(const Script& s, std::ostream* os) {
  *os << s.name;
}

// An answer step comes before the key that raises its message, because AnswerButton only queues an
// answer: in TabInTermPaperAsksYes, Tab and Tab move from Midterm to TermPaper, 44 is typed, Yes
// is queued, and the last Tab asks "Save Record", writes "80 80 44" and ends the editing.
const Script kScripts[] = {
    {"NinetyAndDownEditsTheNextMidterm",
     1,
     Start::ChangeButton,
     0,
     {"90", "Down"},
     {"90 80 80", "70 70 70", "60 60 60"},
     {},
     kMidtermColumn,
     2},
    {"DownKeepsTheColumn",
     1,
     Start::DoubleClick,
     kFinalColumn,
     {"55", "Down", "56", "Down"},
     {"80 55 80", "70 56 70", "60 60 60"},
     {},
     kFinalColumn,
     3},
    {"UpWritesAndGoesBack",
     3,
     Start::CtrlEnter,
     0,
     {"61", "Up"},
     {"80 80 80", "70 70 70", "61 60 60"},
     {},
     kMidtermColumn,
     2},
    {"OutOfRangeKeepsTheRow",
     1,
     Start::Enter,
     0,
     {"150", "Ok", "Down"},
     kAlgebra,
     {"Range Error"},
     kMidtermColumn,
     1},
    {"OutOfRangeCorrected",
     1,
     Start::Enter,
     0,
     {"150", "Ok", "Down", "100", "Down"},
     {"100 80 80", "70 70 70", "60 60 60"},
     {"Range Error"},
     kMidtermColumn,
     2},
    {"TabAndShiftTabMoveAmongTheGrades",
     2,
     Start::ChangeButton,
     0,
     {"ShiftTab", "11", "Tab", "22", "Tab", "33", "ShiftTab", "ShiftTab", "Enter"},
     {"80 80 80", "11 22 33", "60 60 60"},
     {},
     0,
     2},
    {"TabInTermPaperAsksYes",
     1,
     Start::ChangeButton,
     0,
     {"Tab", "Tab", "44", "Yes", "Tab"},
     {"80 80 44", "70 70 70", "60 60 60"},
     {"Save Record"},
     0,
     1},
    {"TabInTermPaperAsksNo",
     1,
     Start::ChangeButton,
     0,
     {"Tab", "Tab", "44", "No", "Tab"},
     kAlgebra,
     {"Save Record"},
     0,
     1},
    {"TabInTermPaperAsksCancel",
     1,
     Start::ChangeButton,
     0,
     {"Tab", "Tab", "44", "Cancel", "Tab"},
     kAlgebra,
     {"Save Record"},
     kTermPaperColumn,
     1},
    {"TabInAnUnchangedTermPaperEndsQuietly",
     1,
     Start::ChangeButton,
     0,
     {"Tab", "Tab", "Tab"},
     kAlgebra,
     {},
     0,
     1},
    {"EscDropsTheRow", 2, Start::ChangeButton, 0, {"12", "Tab", "13", "Esc"}, kAlgebra, {}, 0, 2},
    {"DeleteEditsTheText",
     2,
     Start::ChangeButton,
     0,
     {"77", "Delete", "Enter"},
     {"80 80 80", "77 70 70", "60 60 60"},
     {},
     0,
     2},
    {"EnterOnAnUnchangedRowEnds", 1, Start::Enter, 0, {"Enter"}, kAlgebra, {}, 0, 1},
    {"DoubleClickOnTheStudentEditsTheNearestGrade",
     3,
     Start::DoubleClick,
     kStudentColumn,
     {"12", "Enter"},
     {"80 80 80", "70 70 70", "12 60 60"},
     {},
     0,
     3},
    {"DoubleClickOnTheDummyColumnEditsTheTermPaper",
     3,
     Start::DoubleClick,
     kDummyColumn,
     {"13", "Enter"},
     {"80 80 80", "70 70 70", "60 60 13"},
     {},
     0,
     3},
    {"DoubleClickOnTheClassEditsTheMidterm",
     1,
     Start::DoubleClick,
     kClassColumn,
     {},
     kAlgebra,
     {},
     kMidtermColumn,
     1},
    {"PopupChange",
     2,
     Start::Popup,
     0,
     {"66", "Enter"},
     {"80 80 80", "66 70 70", "60 60 60"},
     {},
     0,
     2},
    {"ToolbarChange",
     3,
     Start::ToolbarChange,
     0,
     {"62", "Up"},
     {"80 80 80", "70 70 70", "62 60 60"},
     {},
     kMidtermColumn,
     2},
    {"UpOnTheFirstRecordWritesNothing",
     1,
     Start::ChangeButton,
     0,
     {"10", "Up"},
     kAlgebra,
     {},
     kMidtermColumn,
     1},
    {"UpOnTheFirstRecordThenEnterWrites",
     1,
     Start::ChangeButton,
     0,
     {"10", "Up", "Enter"},
     {"10 80 80", "70 70 70", "60 60 60"},
     {},
     0,
     1},
};

// Editing starts in Midterm, or in the grade cell nearest the one double-clicked.
int FirstColumn(const Script& s) {
  // Relies on the column numbers rising left to right: the Student column lies before Midterm and
  // gives Midterm, the Dummy column lies past TermPaper and min gives TermPaper, and Final stays
  // Final.
  if (s.start != Start::DoubleClick || s.clicked < kMidtermColumn) return kMidtermColumn;
  return std::min(s.clicked, kTermPaperColumn);
}

class GradeScripts : public UpdateGradesTest, public testing::WithParamInterface<Script> {
 protected:
  // Each start ends in WaitIdle, or in SelectRow and a press that wait, so EditedColumn is read
  // after the editor is placed.
  bool StartEditing(const Script& s) {
    switch (s.start) {
      case Start::ChangeButton:
        return SelectRow(s.row) && Press(kCaption, kChange);
      case Start::DoubleClick:
        return driver.DoubleClickRow(kCaption, kList, s.row, s.clicked) && driver.WaitIdle();
      case Start::Enter:
        return SelectRow(s.row) && Key(rt::key::Enter);
      case Start::CtrlEnter:
        return SelectRow(s.row) && Key(rt::key::CtrlEnter);
      case Start::Popup:
        // The popup answer is queued before the right-click that shows the popup, whose only item
        // is Change.
        driver.AnswerPopup(1);
        return driver.RightClickRow(kCaption, kList, s.row) && driver.WaitIdle();
      case Start::ToolbarChange:
        return SelectRow(s.row) && driver.ToolbarButton(fw::kToolbarChange) && driver.WaitIdle();
    }
    // Reached only for a value outside the enum; false makes the test's ASSERT fail.
    return false;
  }
  // Keys are matched first, then answers; any other step is typed as text, so a misspelled key
  // name is typed into the editor.
  bool Step(const std::string& step) {
    static const std::vector<std::pair<std::string, int>> keys = {
        {"Tab", rt::key::Tab},      {"ShiftTab", rt::key::ShiftTab}, {"Down", rt::key::Down},
        {"Up", rt::key::Up},        {"Enter", rt::key::Enter},       {"Esc", rt::key::Escape},
        {"Delete", rt::key::Delete}};
    static const std::vector<std::pair<std::string, int>> answers = {
        {"Yes", rt::DisplayRequest::kYes},
        {"No", rt::DisplayRequest::kNo},
        {"Cancel", rt::DisplayRequest::kCancel},
        {"Ok", rt::DisplayRequest::kOk}};
    for (const auto& [name, code] : keys) {
      if (step == name) return Key(code);
    }
    for (const auto& [name, button] : answers) {
      if (step == name) {
        driver.AnswerButton(button);
        // An answer only queues, so there is nothing to wait for until the step that raises the
        // message.
        return true;
      }
    }
    return TypeInEditor(step);
  }
};

TEST_P(GradeScripts, StoreWhatTheKeysWrite) {
  const Script& s = GetParam();
  Open();
  ASSERT_TRUE(StartEditing(s));
  // The first column is checked before any step, so a wrong start fails here rather than in the
  // stored grades.
  ASSERT_EQ(EditedColumn(), FirstColumn(s));
  for (const std::string& step : s.steps)
    ASSERT_TRUE(Step(step)) << step;
  EXPECT_EQ(EditedColumn(), s.column);
  EXPECT_EQ(Selected(), s.selected);
  EXPECT_EQ(Captions(), s.messages);
  EXPECT_EQ(StoredGrades(kAlgebraClass), s.algebra);
  // Only once editing has ended do the list cells hold stored values; while a row is edited they
  // may show typed text.
  if (s.column == 0) {
    // The list shows what is stored.
    for (int64_t row = 1; row <= 3; ++row) {
      EXPECT_EQ(Cell(row, kMidtermColumn) + " " + Cell(row, kFinalColumn) + " " +
                    Cell(row, kTermPaperColumn),
                s.algebra[static_cast<std::size_t>(row - 1)]);
    }
  }
  CloseWindow();
}

// Each case's name becomes part of the test name, so it must stay a valid identifier and be
// unique.
INSTANTIATE_TEST_SUITE_P(Table, GradeScripts, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<Script>& p) { return p.param.name; });

TEST_F(UpdateGradesTest, TheRangeErrorNamesTheRange) {
  Open();
  ASSERT_TRUE(SelectRow(1) && Press(kCaption, kChange));
  ASSERT_TRUE(TypeInEditor("150"));
  driver.AnswerButton(rt::DisplayRequest::kOk);
  ASSERT_TRUE(Key(rt::key::Down));
  // Exactly one message is expected, and its text must name the allowed range.
  const Strings messages = driver.Requests();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_NE(messages[0].find("0 .. 100"), std::string::npos) << messages[0];
  CloseWindow();
}

// The file layer refuses the row of a student no longer stored: its message, the row kept
// in editing with what was typed, nothing written until Esc drops it.
TEST_F(UpdateGradesTest, TheRowOfAStudentNotStoredIsRefusedAndKeptInEditing) {
  Open();
  // The stored student-less row shows an empty name, as a check that the fixture's data is in
  // place.
  ASSERT_EQ(Cell(5, kStudentColumn), ",");
  ASSERT_TRUE(SelectRow(5) && Press(kCaption, kChange));
  ASSERT_TRUE(TypeInEditor("55"));
  driver.AnswerButton(rt::DisplayRequest::kOk);
  // Enter tries to write the row, and the queued Ok answers the message the file layer shows.
  ASSERT_TRUE(Key(rt::key::Enter));
  EXPECT_EQ(Captions(), Strings{"Field contents error"});
  EXPECT_EQ(EditedColumn(), kMidtermColumn);
  EXPECT_EQ(Selected(), 5);
  EXPECT_EQ(StoredGrades(kPoetryClass), (Strings{"50 50 50", "10 10 10"}));
  ASSERT_TRUE(Key(rt::key::Escape));
  EXPECT_EQ(EditedColumn(), 0);
  // After Esc the cell shows the stored 10 again, not the 55 that was typed.
  EXPECT_EQ(Cell(5, kMidtermColumn), "10");
  EXPECT_EQ(StoredGrades(kPoetryClass), (Strings{"50 50 50", "10 10 10"}));
  CloseWindow();
}

TEST_F(UpdateGradesTest, DownOnThePagesLastRowScrollsAndOnTheLastRecordKeepsTheRow) {
  Open();
  const int64_t page = PageRows();
  // A page of more than 6 and fewer than 26 rows means its last row is neither the first pupil nor
  // the last record, so Down from it must scroll.
  ASSERT_GT(page, 6);
  ASSERT_LT(page, 26);
  ASSERT_TRUE(SelectRow(page) && Press(kCaption, kChange));
  const std::string edited = Cell(page, kStudentColumn);
  ASSERT_TRUE(TypeInEditor("90"));
  ASSERT_TRUE(Key(rt::key::Down));
  EXPECT_EQ(EditedColumn(), kMidtermColumn);
  // Down wrote the row and scrolled by one: the edited row moved up to page - 1, and the selection
  // stays on the bottom row, now the next record.
  EXPECT_EQ(Selected(), page);
  EXPECT_EQ(Cell(page - 1, kStudentColumn), edited);
  EXPECT_EQ(Cell(page - 1, kMidtermColumn), "90");
  // Esc ends the editing of the next row, into which nothing was typed, so nothing more is
  // written.
  ASSERT_TRUE(Key(rt::key::Escape));
  // The last record: Down writes nothing and the row stays in editing; Enter writes it.
  ASSERT_TRUE(driver.ScrollList(kCaption, kList, rt::ListScrollAction::Bottom));
  ASSERT_TRUE(driver.WaitIdle());
  const int64_t last = PageRows();
  ASSERT_TRUE(SelectRow(last) && Press(kCaption, kChange));
  EXPECT_EQ(Cell(last, kStudentColumn), "Jones, Bob");
  ASSERT_TRUE(TypeInEditor("31"));
  // On the last record Down has no row to move to, so it writes nothing and the row stays in
  // editing.
  ASSERT_TRUE(Key(rt::key::Down));
  EXPECT_EQ(EditedColumn(), kMidtermColumn);
  EXPECT_EQ(Selected(), last);
  // The stored grade is still 30 until Enter writes the 31.
  EXPECT_EQ(StoredGrades(kNoCourseClass), Strings{"30 30 30"});
  ASSERT_TRUE(Key(rt::key::Enter));
  EXPECT_EQ(StoredGrades(kNoCourseClass), Strings{"31 30 30"});
  EXPECT_TRUE(Captions().empty());
  CloseWindow();
}

// ---- the rows

TEST_F(UpdateGradesTest, RowsShowTheClassTimeAndStudentInReadOnlyColours) {
  // When opened, the list has the focus and the first row is selected, with no cell being edited.
  Open();
  EXPECT_EQ(Focus(kCaption), kList);
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(Cell(1, kClassColumn), "Algebra");
  EXPECT_EQ(Cell(1, kStudentColumn), "Smith, Ann");
  EXPECT_EQ(Cell(1, kMidtermColumn), "80");
  EXPECT_EQ(Cell(3, kStudentColumn), "Adams, Cy");
  EXPECT_EQ(Cell(4, kClassColumn), "Poetry");
  EXPECT_EQ(Cell(5, kStudentColumn), ",");  // a student not stored
  EXPECT_EQ(Cell(6, kStudentColumn), "Pupil01, Kid");
  EXPECT_EQ(Cell(1, kDummyColumn), "");
  // The enrollment of a class not stored is not listed; a class without course is.
  ASSERT_TRUE(driver.ScrollList(kCaption, kList, rt::ListScrollAction::Bottom));
  ASSERT_TRUE(driver.WaitIdle());
  const int64_t last = PageRows();
  // The list ends with the twenty pupils and then the class without course; the enrollment of the
  // class not stored is not listed.
  EXPECT_EQ(Cell(last - 1, kStudentColumn), "Pupil20, Kid");
  EXPECT_EQ(Cell(last, kStudentColumn), "Jones, Bob");
  EXPECT_EQ(Cell(last, kClassColumn), "");
  EXPECT_EQ(Cell(last, kTimeColumn), "MWF 9:00");
  EXPECT_EQ(Cell(last, kMidtermColumn), "30");
  ASSERT_TRUE(driver.ScrollList(kCaption, kList, rt::ListScrollAction::Top));
  ASSERT_TRUE(driver.WaitIdle());
  // The read-only cells: grey while their row is edited, as before afterwards.
  for (const int column : {kClassColumn, kTimeColumn, kStudentColumn}) {
    // Rows 1 and 2 are checked before editing, so the change to grey on row 2 below is not a
    // colour the row already had.
    EXPECT_EQ(TextColour(1, column), kReadOnlyText) << column;
    EXPECT_EQ(TextColour(2, column), kReadOnlyText) << column;
  }
  EXPECT_EQ(TextColour(2, kMidtermColumn), rt::kListDefaultColor);
  ASSERT_TRUE(SelectRow(2) && Press(kCaption, kChange));
  for (const int column : {kClassColumn, kTimeColumn, kStudentColumn}) {
    // Only the edited row turns grey; row 1 keeps its read-only colour.
    EXPECT_EQ(TextColour(2, column), kGreyText) << column;
    EXPECT_EQ(TextColour(1, column), kReadOnlyText) << column;
  }
  ASSERT_TRUE(Key(rt::key::Escape));
  for (const int column : {kClassColumn, kTimeColumn, kStudentColumn})
    EXPECT_EQ(TextColour(2, column), kReadOnlyText) << column;
  CloseWindow();
}

TEST_F(UpdateGradesTest, DigitsLocateTheFirstEnrollmentOfAClass) {
  Open();
  // The digits are sent back to back and waited on once at the end, and they should select the
  // first enrollment of the late class, Pupil01.
  for (const char digit : std::to_string(kLateClass))
    ASSERT_TRUE(driver.Key(kCaption, static_cast<unsigned char>(digit)));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Cell(Selected(), kStudentColumn), "Pupil01, Kid");
  EXPECT_EQ(EditedColumn(), 0);
  CloseWindow();
}

// No insert or delete: the keys, the frame's Insert and Delete buttons and the popup offer
// nothing of the kind.
TEST_F(UpdateGradesTest, InsertAndDeleteDoNothing) {
  Open();
  // With row 2 selected, none of the keys, buttons or popup below may start editing, add a row or
  // open a window.
  ASSERT_TRUE(SelectRow(2));
  ASSERT_TRUE(Key(rt::key::Insert));
  ASSERT_TRUE(Key(rt::key::Delete));
  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarInsert) && driver.WaitIdle());
  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarDelete) && driver.WaitIdle());
  // Answer 0 is queued for the popup, so it is closed without choosing its single item.
  driver.AnswerPopup(0);
  ASSERT_TRUE(driver.RightClickRow(kCaption, kList, 2) && driver.WaitIdle());
  // The popup must be the only request asked, so the keys and buttons before it showed nothing.
  ASSERT_EQ(driver.AskedRequests().size(), 1U);
  ASSERT_EQ(driver.AskedRequests()[0]->kind, rt::DisplayRequest::Kind::Popup);
  EXPECT_EQ(driver.AskedRequests()[0]->items.size(), 1U);  // "&Change" alone
  EXPECT_EQ(EditedColumn(), 0);
  EXPECT_EQ(Selected(), 2);
  EXPECT_TRUE(Captions().empty());
  std::size_t windows = 0;
  for (const auto& w : driver.Windows())
    windows += w->caption == kCaption ? 1 : 0;
  EXPECT_EQ(windows, 1U);
  // Two windows in all, so the Insert and Delete buttons opened nothing.
  EXPECT_EQ(driver.Windows().size(), 2U);  // the frame and the grades
  EXPECT_EQ(Cell(2, kStudentColumn), "Jones, Bob");
  EXPECT_EQ(StoredGrades(kAlgebraClass), kAlgebra);
  CloseWindow();
}

TEST_F(UpdateGradesTest, ShowsItsTexts) {
  Open();
  EXPECT_EQ(driver.FindControl(kCaption, kList)->message, "Browsing Records");
  EXPECT_EQ(driver.FindControl(kCaption, kChange)->text, "&Change");
  EXPECT_EQ(driver.FindControl(kCaption, kClose)->text, "Close");
  EXPECT_EQ(driver.FindControl(kCaption, kHelp)->text, "Help");
  CloseWindow();
}

// The window keeps no place: moved and closed, it opens where it was designed.
TEST_F(UpdateGradesTest, KeepsNoPlace) {
  Open();
  // The place the window opens at, compared after a move, a close and a new open.
  const rt::Rect designed = driver.FindWindow(kCaption)->place;
  ASSERT_TRUE(driver.Move(kCaption, designed.x + 30, designed.y + 20));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_EQ(driver.FindWindow(kCaption)->place.x, designed.x + 30);
  CloseWindow();
  ASSERT_TRUE(driver.WaitIdle());
  Open();
  EXPECT_EQ(driver.FindWindow(kCaption)->place, designed);
  CloseWindow();
}

TEST_F(UpdateGradesTest, HelpShowsTheWindowsTopic) {
  Open();
  const std::string help = "Help file \"RIVIZO.HLP\" is not available (topic \"~UpdateGrades\").";
  // The answer is queued with the expected caption and text, once for the Help button and once for
  // the toolbar's Help.
  driver.AnswerButton(rt::DisplayRequest::kOk, "Help", help);
  ASSERT_TRUE(Press(kCaption, kHelp));
  driver.AnswerButton(rt::DisplayRequest::kOk, "Help", help);
  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarHelp) && driver.WaitIdle());
  EXPECT_EQ(Captions(), (Strings{"Help", "Help"}));
  CloseWindow();
}

// ---- closing

struct CloseCase {
  const char* name;
  bool closeButton;  // else the close box
  std::string typed;
  Strings answers;
  bool closes;
  // Compared with answer_, which holds LastResponse once the window's thread ends.
  int answer;          // LastResponse when it closes
  std::string stored;  // Smith's Algebra grades
};

void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.name;
}

class ClosingWhileEditing : public UpdateGradesTest,
                            public testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingWhileEditing, AsksAboutAChangedRow) {
  const CloseCase& c = GetParam();
  Open();
  ASSERT_TRUE(SelectRow(1) && Press(kCaption, kChange));
  if (!c.typed.empty()) {
    ASSERT_TRUE(TypeInEditor(c.typed));
  }
  for (const std::string& a : c.answers) {
    // Every answer is queued before the close, and each one answers one message, so Captions()
    // should count as many messages as answers.
    driver.AnswerButton(a == "Yes"      ? rt::DisplayRequest::kYes
                        : a == "No"     ? rt::DisplayRequest::kNo
                        : a == "Cancel" ? rt::DisplayRequest::kCancel
                                        : rt::DisplayRequest::kOk);
  }
  if (c.closeButton) {
    ASSERT_TRUE(driver.Click(kCaption, kClose));
  } else {
    ASSERT_TRUE(driver.Close(kCaption));
  }
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Captions().size(), c.answers.size());
  // Cancel, or a refused write in RefusedWrite (150 then Yes, then Ok to the range message), keeps
  // the window open and the row in editing.
  EXPECT_EQ(Shows(kCaption), !c.closes);
  // Only the first stored row, Smith's, can change, since the editing is on row 1.
  EXPECT_EQ(StoredGrades(kAlgebraClass)[0], c.stored);
  if (c.closes) {
    EXPECT_EQ(answer_, c.answer);
  } else {
    EXPECT_EQ(EditedColumn(), kMidtermColumn);
    EXPECT_EQ(Selected(), 1);
    CloseWindow();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosingWhileEditing,
    testing::Values(CloseCase{"Unchanged", false, "", {}, true, 2, "80 80 80"},
                    CloseCase{"Yes", false, "91", {"Yes"}, true, 2, "91 80 80"},
                    CloseCase{"No", false, "91", {"No"}, true, 2, "80 80 80"},
                    CloseCase{"Cancel", false, "91", {"Cancel"}, false, 0, "80 80 80"},
                    CloseCase{"CloseButtonYes", true, "92", {"Yes"}, true, 1, "92 80 80"},
                    CloseCase{"RefusedWrite", false, "150", {"Yes", "Ok"}, false, 0, "80 80 80"}),
    [](const testing::TestParamInfo<CloseCase>& p) { return p.param.name; });

// ---- other threads

// Smith's Algebra enrollment changed or deleted on the frame's thread, as another window
// would.
void ChangeSmithsMidterm(int16_t grade) {
  EnrollmentRecord& r = EnrollmentTableRef->Rec();
  ASSERT_EQ(EnrollmentTableRef->Open(), 0);
  r.StudentNumber = kSmith;
  r.ClassNumber = kAlgebraClass;
  ASSERT_EQ(EnrollmentTableRef->FetchQuietly(EnrollmentTableRef->FILE->Key("ENR:StuSeq")), 0);
  r.MidtermExam = grade;
  // Put writes the changed buffer back over the fetched record; the table is closed again so the
  // frame's thread holds nothing open afterwards.
  ASSERT_TRUE(EnrollmentTableRef->FILE->Put()) << rt::ErrorText();
  EnrollmentTableRef->Close();
}

void DeleteSmithsAlgebra() {
  EnrollmentRecord& r = EnrollmentTableRef->Rec();
  ASSERT_EQ(EnrollmentTableRef->Open(), 0);
  r.StudentNumber = kSmith;
  r.ClassNumber = kAlgebraClass;
  ASSERT_EQ(EnrollmentTableRef->FetchQuietly(EnrollmentTableRef->FILE->Key("ENR:StuSeq")), 0);
  // Removes the fetched record, so when the window later writes or reads that row, it finds
  // nothing.
  ASSERT_TRUE(EnrollmentTableRef->FILE->Delete()) << rt::ErrorText();
  EnrollmentTableRef->Close();
}

class ChangedElsewhere : public UpdateGradesTest, public testing::WithParamInterface<bool> {};

// Message 37 offers to try again: Retry writes over the other change, Cancel keeps the row
// in editing with what was typed.
TEST_P(ChangedElsewhere, AsksToTryAgain) {
  // The case is run with Retry (true) and with Cancel (false).
  const bool retry = GetParam();
  Open();
  ASSERT_TRUE(SelectRow(1) && Press(kCaption, kChange));
  ASSERT_TRUE(TypeInEditor("91"));
  OnFrame([] { ChangeSmithsMidterm(85); });
  // The answer is queued before Down, whose write finds the record changed since it was read and
  // asks "Record Update Error".
  driver.AnswerButton(retry ? rt::DisplayRequest::kRetry : rt::DisplayRequest::kCancel);
  ASSERT_TRUE(Key(rt::key::Down));
  EXPECT_EQ(Captions(), Strings{"Record Update Error"});
  if (retry) {
    // Retry writes the typed 91 over the other thread's 85 and then moves to row 2.
    EXPECT_EQ(StoredGrades(kAlgebraClass)[0], "91 80 80");
    EXPECT_EQ(Selected(), 2);
  } else {
    // Cancel keeps the other thread's 85 and leaves row 1 in editing, with the typed 91 still in
    // the editor.
    EXPECT_EQ(StoredGrades(kAlgebraClass)[0], "85 80 80");
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(EditedColumn(), kMidtermColumn);
    const auto editor = driver.FindControl(kCaption, driver.FindWindow(kCaption)->focus);
    // The editor's text is compared with its padding cut, as in Cell.
    EXPECT_EQ(Clip(editor->text.substr(editor->text.find_first_not_of(' '))), "91");
  }
  CloseWindow();
}

INSTANTIATE_TEST_SUITE_P(BothAnswers, ChangedElsewhere, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& p) {
                           // The bool parameter is named Retry or Cancel in the test names.
                           return p.param ? "Retry" : "Cancel";
                         });

TEST_F(UpdateGradesTest, ARecordDeletedWhileEditedIsKeptInEditingUntilEsc) {
  Open();
  ASSERT_TRUE(SelectRow(1) && Press(kCaption, kChange));
  ASSERT_TRUE(TypeInEditor("91"));
  OnFrame(DeleteSmithsAlgebra);
  driver.AnswerButton(rt::DisplayRequest::kOk);
  // Down tries to write a record that no longer exists; the window says "Record Deleted" and keeps
  // the row in editing.
  ASSERT_TRUE(Key(rt::key::Down));
  EXPECT_EQ(Captions(), Strings{"Record Deleted"});
  EXPECT_EQ(EditedColumn(), kMidtermColumn);
  EXPECT_EQ(Selected(), 1);
  ASSERT_TRUE(Key(rt::key::Escape));
  EXPECT_EQ(EditedColumn(), 0);
  // After Esc only Jones and Adams remain stored, so nothing typed was written.
  EXPECT_EQ(StoredGrades(kAlgebraClass), (Strings{"70 70 70", "60 60 60"}));
  CloseWindow();
}

TEST_F(UpdateGradesTest, ARecordDeletedBeforeEditingIsNotEdited) {
  Open();
  ASSERT_TRUE(SelectRow(1));
  OnFrame(DeleteSmithsAlgebra);
  driver.AnswerButton(rt::DisplayRequest::kOk);
  // Change finds the selected record gone: "Record Not Available", no editing, and the list filled
  // again without it.
  ASSERT_TRUE(Press(kCaption, kChange));
  EXPECT_EQ(Captions(), Strings{"Record Not Available"});
  EXPECT_EQ(EditedColumn(), 0);
  EXPECT_EQ(Cell(1, kStudentColumn), "Jones, Bob");  // refilled without it
  CloseWindow();
}

// Each window has its own files, buffers and bound locals: a grade written in one shows in
// the other at its next fill.
TEST_F(UpdateGradesTest, TwoWindowsOnTwoThreads) {
  // Each Open starts its own thread, so two windows with the same caption are shown.
  Open();
  Open();
  int shown = 0;
  for (const auto& w : driver.Windows())
    shown += w->caption == kCaption ? 1 : 0;
  ASSERT_EQ(shown, 2);
  EXPECT_EQ(Cell(1, kStudentColumn), "Smith, Ann");
  ASSERT_TRUE(SelectRow(1) && Press(kCaption, kChange));
  ASSERT_TRUE(TypeInEditor("93"));
  // Enter writes 93 and ends the editing; Close then ends this window without asking anything.
  ASSERT_TRUE(Key(rt::key::Enter));
  ASSERT_TRUE(Press(kCaption, kClose));
  ASSERT_TRUE(Shows(kCaption));  // the other one
  // The remaining window still shows 80, since it has not filled its rows again since the write.
  EXPECT_EQ(Cell(1, kMidtermColumn), "80");
  EXPECT_EQ(Cell(1, kStudentColumn), "Smith, Ann");
  // Scrolling to the bottom and back to the top makes the list fetch its first rows again, so they
  // now show the stored 93.
  ASSERT_TRUE(driver.ScrollList(kCaption, kList, rt::ListScrollAction::Bottom));
  ASSERT_TRUE(driver.ScrollList(kCaption, kList, rt::ListScrollAction::Top));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Cell(1, kMidtermColumn), "93");
  EXPECT_EQ(Cell(2, kStudentColumn), "Jones, Bob");
  CloseWindow();
}

}  // namespace
}  // namespace school::test
