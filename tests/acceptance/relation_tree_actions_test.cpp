// Editing through the tree: each level's form with its request and primed record, the row
// selected afterwards, the navigation a form leaves, and records that left their file.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>

#include "runtime/text/text.h"
#include "runtime/ui/events/request.h"
#include "runtime/ui/window/properties.h"
#include "school/dictionary/dictionary.h"
#include "school/frame/globals.h"
#include "school/windows/update_forms.h"
#include "tests/acceptance/relation_tree_fixture.h"

namespace school::test {
namespace {

namespace cla = classes_form;
namespace cou = courses_form;
namespace enr = enrollment_form;
namespace stu = students_form;

// Each form is found by its caption, so these strings are compared with the form windows' captions
// exactly as shown, wording included.
constexpr char kAddCourse[] = "Adding a Courses Record";
constexpr char kChangeCourse[] = "Changing a Courses Record";
constexpr char kAddClass[] = "Adding a Classes Record";
constexpr char kChangeClass[] = "Changing a Classes Record";
constexpr char kAddEnrollment[] = "Adding a Enrollment Record";
constexpr char kChangeEnrollment[] = "Changing a Enrollment Record";
constexpr char kAddStudent[] = "Adding a Students Record";
constexpr char kChangeStudent[] = "Changing a Students Record";

// Every test here starts with the school written and the program running, and each helper acts on
// one control and then waits for the program to go idle. That wait is what lets the next check see
// a settled window.
class TreeActionsTest : public RelationTreeTest {
 protected:
  // The files are written before the program starts, so the trees it opens are built over these
  // records.
  void SetUp() override {
    RelationTreeTest::SetUp();
    WriteSchool();
    StartProgram();
  }

 public:
  // When the control is not found, the result is "(none)", so a missing form fails the comparison
  // with a readable value.
  std::string Text(const char* caption, int control) const {
    const rt::ControlSnapshotPtr shown = driver.FindControl(caption, control);
    return shown ? std::string(rt::Clip(shown->text)) : "(none)";
  }
  // The steps stop at the first one that fails. The Tab leaves the field so the form takes the
  // typed entry before the next field or button is used.
  bool TypeAndTab(const char* caption, int control, const std::string& text) {
    return driver.Click(caption, control) && driver.Type(caption, control, text) &&
           driver.Key(caption, rt::key::Tab) && driver.WaitIdle();
  }
  bool Press(const char* caption, int control) {
    return driver.Click(caption, control) && driver.WaitIdle();
  }
  // Saves an insert and answers No to adding another.
  bool SaveInsert(const char* caption, int ok) {
    // The answer is armed before the press because the "Record Added" question comes up during the
    // press.
    driver.AnswerButton(rt::DisplayRequest::kNo, "Record Added");
    return Press(caption, ok);
  }
  // The tree as opened, the rows named opened and the start row selected.
  void Prepare(const char* caption, int contract, const std::vector<const char*>& open,
               const char* start) {
    // The tree is contracted first, so every case starts from the same closed outline whatever the
    // previous case opened.
    ASSERT_TRUE(driver.Activate(caption));
    ASSERT_TRUE(driver.Click(caption, contract));
    ASSERT_TRUE(driver.WaitIdle());
    // Rows are opened in the order given, because a child row is shown only once its parent is
    // open; for example, {"Zoology", "TTh 10:00"} needs Zoology opened before its class can be
    // selected.
    for (const char* row : open) {
      ASSERT_TRUE(Select(caption, row));
      ASSERT_TRUE(Key(caption, kCtrlRight));
    }
    ASSERT_TRUE(Select(caption, start));
  }
  // The query runs on a thread of its own. Its result goes through an atomic that is read only
  // after OnAThread has waited for that thread.
  int64_t Count(std::function<int64_t()> count) {
    std::atomic<int64_t> n{0};
    OnAThread([&] { n = count(); });
    return n;
  }
};

// What the user does in the form, from the moment it shows.
using InForm = std::function<void(TreeActionsTest&)>;

// The cases run in order over the same files, so later cases see what earlier ones left. "an
// enrollment of a class" selects "MWF 9:30", the time the previous case typed. Deleting Miller
// leaves Young selected, and deleting Algebra leaves Botany, the next course row.
TEST_F(TreeActionsTest, EachRowsActionCallsItsLevelsFormPrimedAndSelectsTheRowAfterwards) {
  const struct {
    const char* name;
    const char* window;
    std::vector<const char*> open;
    const char* row;
    int button;
    const char* form;  // empty: a delete, which opens no form
    int primed;        // a control of the form showing the link it was primed with
    const char* primedText;
    // A null act marks a delete; an act that only cancels still shows its form.
    InForm act;
    const char* selected;
  } cases[] = {
      {"a course on the root",
       kClassTree,
       {},
       "Classes and Enrollments",
       fw::kToolbarInsert,
       kAddCourse,
       0,
       "",
       [](TreeActionsTest& t) {
         ASSERT_TRUE(t.TypeAndTab(kAddCourse, cou::kDescription, "Geology"));
         ASSERT_TRUE(t.SaveInsert(kAddCourse, cou::kOk));
       },
       "Classes and Enrollments"},
      {"a class of a closed course",
       kClassTree,
       {},
       "Zoology",
       fw::kToolbarInsert,
       kAddClass,
       cla::kCourseNumber,
       "  30",
       [](TreeActionsTest& t) {
         ASSERT_TRUE(t.TypeAndTab(kAddClass, cla::kClassNumber, "0000505"));
         ASSERT_TRUE(t.TypeAndTab(kAddClass, cla::kTeacherNumber, "000000077"));
         ASSERT_TRUE(t.TypeAndTab(kAddClass, cla::kScheduledTime, "Fri 8:00"));
         ASSERT_TRUE(t.SaveInsert(kAddClass, cla::kOk));
       },
       "Fri 8:00"},
      {"a course changed",
       kClassTree,
       {},
       "Zoology",
       fw::kToolbarChange,
       kChangeCourse,
       cou::kDescription,
       "Zoology",
       [](TreeActionsTest& t) { ASSERT_TRUE(t.Press(kChangeCourse, cou::kOk)); },
       "Zoology"},
      {"a class changed",
       kClassTree,
       {"Zoology"},
       "MWF 9:00",
       fw::kToolbarChange,
       kChangeClass,
       cla::kRoomNumber,
       "   0",
       [](TreeActionsTest& t) {
         ASSERT_TRUE(t.TypeAndTab(kChangeClass, cla::kScheduledTime, "MWF 9:30"));
         ASSERT_TRUE(t.Press(kChangeClass, cla::kOk));
       },
       "MWF 9:30"},
      {"an enrollment of a class",
       kClassTree,
       {"Zoology"},
       "MWF 9:30",
       fw::kToolbarInsert,
       kAddEnrollment,
       enr::kClassNumber,
       "00-00502",
       [](TreeActionsTest& t) {
         ASSERT_TRUE(t.TypeAndTab(kAddEnrollment, enr::kStudentNumber, "000000200"));
         ASSERT_TRUE(t.SaveInsert(kAddEnrollment, enr::kOk));
       },
       "Miller, Beth"},
      {"an enrollment beside one",
       kClassTree,
       {"Zoology", "TTh 10:00"},
       "Adams, Carl",
       fw::kToolbarInsert,
       kAddEnrollment,
       enr::kClassNumber,
       "00-00501",
       [](TreeActionsTest& t) { ASSERT_TRUE(t.Press(kAddEnrollment, enr::kCancel)); },
       "Adams, Carl"},
      {"an enrollment changed",
       kClassTree,
       {"Zoology", "TTh 10:00"},
       "Young, Amy",
       fw::kToolbarChange,
       kChangeEnrollment,
       enr::kStudentNumber,
       "000-00-0300",
       [](TreeActionsTest& t) { ASSERT_TRUE(t.Press(kChangeEnrollment, enr::kOk)); },
       "Young, Amy"},
      {"an enrollment deleted",
       kClassTree,
       {"Zoology", "TTh 10:00"},
       "Miller, Beth",
       fw::kToolbarDelete,
       "",
       0,
       "",
       nullptr,
       "Young, Amy"},
      {"a course without classes deleted",
       kClassTree,
       {},
       "Algebra",
       fw::kToolbarDelete,
       "",
       0,
       "",
       nullptr,
       "Botany"},
      {"a student on the root",
       kStudentTree,
       {},
       "Students and Enrollment",
       fw::kToolbarInsert,
       kAddStudent,
       0,
       "",
       [](TreeActionsTest& t) { ASSERT_TRUE(t.Press(kAddStudent, stu::kCancel)); },
       "Students and Enrollment"},
      {"an enrollment of a closed student",
       kStudentTree,
       {},
       "Zed, Dan",
       fw::kToolbarInsert,
       kAddEnrollment,
       enr::kStudentNumber,
       "000-00-0400",
       [](TreeActionsTest& t) {
         ASSERT_TRUE(t.TypeAndTab(kAddEnrollment, enr::kClassNumber, "0000503"));
         ASSERT_TRUE(t.SaveInsert(kAddEnrollment, enr::kOk));
       },
       "Botany Mon 13:00"},
      {"a student change cancelled",
       kStudentTree,
       {},
       "Adams, Carl",
       fw::kToolbarChange,
       kChangeStudent,
       stu::kLastName,
       "Adams",
       [](TreeActionsTest& t) { ASSERT_TRUE(t.Press(kChangeStudent, stu::kCancel)); },
       "Adams, Carl"},
  };
  Open(menu::kClassRelationTree, kClassTree);
  Open(menu::kStudentsRelationTree, kStudentTree);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The window field is a pointer, so it is compared by contents through a std::string.
    const bool classTree = c.window == std::string(kClassTree);
    Prepare(c.window, classTree ? class_tree::kContract : student_tree::kContract, c.open, c.row);
    // A delete asks for confirmation during the button press, so the Yes answer has to be armed
    // before it.
    if (c.act == nullptr) driver.AnswerButton(rt::DisplayRequest::kYes, "Delete Record");
    ASSERT_TRUE(ToolbarButton(c.button));
    if (c.act != nullptr) {
      ASSERT_TRUE(Shows(c.form));
      // Inserts on the root have no parent to prime the form with, so they are not checked.
      if (c.primed != 0) {
        EXPECT_EQ(Text(c.form, c.primed), c.primedText);
      }
      c.act(*this);
      // The form has to be gone once the program is idle, whether it was saved or cancelled.
      ASSERT_TRUE(driver.WaitIdle());
      EXPECT_FALSE(Shows(c.form));
    }
    // Deletes are checked here too, by the row selected after the row they removed.
    EXPECT_EQ(SelectedText(c.window), c.selected);
  }
  // The course added on the root took the next number.
  EXPECT_EQ(Count([] {
              // The courses on file are 10, 20, 30 and 40, so Geology, added on the root, should
              // have been numbered 41. The fetch by key returns LevelContinue only when that
              // record exists.
              CoursesTableRef->Rec().Number = 41;
              return CoursesTableRef->FetchQuietly(CoursesTableRef->FILE->Key("COU:KeyNumber")) ==
                             fw::LevelContinue
                         ? 1
                         : 0;
            }),
            1);
  EndProgram();
}

// Down pressed while a change form is open makes the tree move down one row and opens the change
// again on that row. Adams (student 100) becomes Miller (student 200) in the same form, and the
// tree's selection follows.
TEST_F(TreeActionsTest, AFormClosedWithARecordButtonRunsTheActionAgainWhereTheTreeMoved) {
  Open(menu::kClassRelationTree, kClassTree);
  // The next record after a change: the next row's enrollment in the same form.
  Prepare(kClassTree, class_tree::kContract, {"Zoology", "TTh 10:00"}, "Adams, Carl");
  ASSERT_TRUE(ToolbarButton(fw::kToolbarChange));
  ASSERT_TRUE(Shows(kChangeEnrollment));
  EXPECT_EQ(Text(kChangeEnrollment, enr::kStudentNumber), "000-00-0100");
  ASSERT_TRUE(ToolbarButton(fw::kToolbarDown));
  ASSERT_TRUE(Shows(kChangeEnrollment));
  EXPECT_EQ(Text(kChangeEnrollment, enr::kStudentNumber), "000-00-0200");
  EXPECT_EQ(SelectedText(kClassTree), "Miller, Beth");
  ASSERT_TRUE(Press(kChangeEnrollment, enr::kCancel));
  EXPECT_FALSE(Shows(kChangeEnrollment));

  // Insert another after an insert into a closed class: the next one is its sibling.
  Prepare(kClassTree, class_tree::kContract, {"Zoology"}, "MWF 9:00");
  ASSERT_TRUE(ToolbarButton(fw::kToolbarInsert));
  ASSERT_TRUE(TypeAndTab(kAddEnrollment, enr::kStudentNumber, "000000100"));
  // ToolbarButton takes no caption, so the form is activated first for the press to reach it.
  ASSERT_TRUE(driver.Activate(kAddEnrollment));
  // Insert pressed in the add form opens another add primed with the same class, 502, while the
  // tree keeps MWF 9:00 selected.
  ASSERT_TRUE(ToolbarButton(fw::kToolbarInsert));
  ASSERT_TRUE(Shows(kAddEnrollment));
  EXPECT_EQ(Text(kAddEnrollment, enr::kClassNumber), "00-00502");
  EXPECT_EQ(SelectedText(kClassTree), "MWF 9:00");
  ASSERT_TRUE(Press(kAddEnrollment, enr::kCancel));
  EXPECT_FALSE(Shows(kAddEnrollment));
  // MWF 9:00 is now open, with the saved enrollment shown beneath it.
  EXPECT_EQ(Outline(kClassTree),
            (std::vector<std::string>{"Classes and Enrollments", "  Zoology", "    + TTh 10:00",
                                      "    MWF 9:00", "      Adams, Carl", "      ,", "  Algebra",
                                      "  + Botany", "  Chemistry"}));

  // Insert another after an insert on the root: another course, the root still selected.
  Prepare(kClassTree, class_tree::kContract, {}, "Classes and Enrollments");
  ASSERT_TRUE(ToolbarButton(fw::kToolbarInsert));
  ASSERT_TRUE(TypeAndTab(kAddCourse, cou::kDescription, "Geology"));
  // The second insert opens another course form, and after the cancel Geology is the last row
  // while the root stays selected.
  ASSERT_TRUE(ToolbarButton(fw::kToolbarInsert));
  ASSERT_TRUE(Shows(kAddCourse));
  EXPECT_EQ(SelectedText(kClassTree), "Classes and Enrollments");
  ASSERT_TRUE(Press(kAddCourse, cou::kCancel));
  EXPECT_EQ(Outline(kClassTree).back(), "  Geology");
  EXPECT_EQ(SelectedText(kClassTree), "Classes and Enrollments");
  EndProgram();
}

// A change on a course row, followed by an insert on the root, must not leave the tree selecting
// the changed course.
TEST_F(TreeActionsTest, AnInsertOnTheRootAfterAChangeKeepsTheRootSelected) {
  Open(menu::kClassRelationTree, kClassTree);
  Prepare(kClassTree, class_tree::kContract, {}, "Zoology");
  ASSERT_TRUE(ToolbarButton(fw::kToolbarChange));
  ASSERT_TRUE(Press(kChangeCourse, cou::kOk));
  ASSERT_EQ(SelectedText(kClassTree), "Zoology");
  ASSERT_TRUE(Select(kClassTree, "Classes and Enrollments"));
  ASSERT_TRUE(ToolbarButton(fw::kToolbarInsert));
  ASSERT_TRUE(TypeAndTab(kAddCourse, cou::kDescription, "Geology"));
  ASSERT_TRUE(SaveInsert(kAddCourse, cou::kOk));
  EXPECT_EQ(SelectedText(kClassTree), "Classes and Enrollments");
  EXPECT_EQ(Outline(kClassTree).back(), "  Geology");
  EndProgram();
}

// Zoology still has classes, so its delete is refused. Both answers are armed before the press
// because the confirmation and the refusal each come up during it.
TEST_F(TreeActionsTest, ARestrictedDeleteIsRefusedWithItsMessage) {
  Open(menu::kClassRelationTree, kClassTree);
  Prepare(kClassTree, class_tree::kContract, {}, "Zoology");
  driver.AnswerButton(rt::DisplayRequest::kYes, "Delete Record");
  driver.AnswerButton(rt::DisplayRequest::kOk, "Referential Integrity Delete Error");
  ASSERT_TRUE(ToolbarButton(fw::kToolbarDelete));
  EXPECT_EQ(SelectedText(kClassTree), "Zoology");
  // The refused course stays on its row and stays closed.
  EXPECT_EQ(Outline(kClassTree)[1], "  + Zoology");
  EndProgram();
}

// The class MWF 9:00 is deleted by another thread just before the user acts on its row (or
// on a row below it).
TEST_F(TreeActionsTest, ARecordDeletedElsewhereIsNeverHandedToAFormNorOpened) {
  // Each case deletes class 502 after the tree has shown it and then acts on its row or on its
  // enrollment row. It expects exactly one "Record Not Available" message, no form, no enrollment
  // added, and both rows gone from the tree.
  const struct {
    const char* name;
    std::vector<const char*> open;
    const char* row;
    int button;  // else a key
    int key;
  } cases[] = {
      {"change", {"Zoology"}, "MWF 9:00", fw::kToolbarChange, 0},
      {"delete", {"Zoology"}, "MWF 9:00", fw::kToolbarDelete, 0},
      {"insert under it", {"Zoology"}, "MWF 9:00", fw::kToolbarInsert, 0},
      {"insert beside its enrollment", {"Zoology", "MWF 9:00"}, ",", fw::kToolbarInsert, 0},
      {"expand", {"Zoology"}, "MWF 9:00", 0, kCtrlRight},
      {"contract", {"Zoology", "MWF 9:00"}, "MWF 9:00", 0, kCtrlLeft},
  };
  // Counts the records in the enrollment file, so an insert that slipped through would show as one
  // more.
  const auto enrollments = [this] {
    return Count([] { return EnrollmentTableRef->FILE->Records(); });
  };
  // Counts every "Record Not Available" request so far; the cases compare that count before and
  // after the action.
  const auto messages = [this] {
    const auto asked = driver.AskedRequests();
    return std::count_if(asked.begin(), asked.end(),
                         [](const auto& r) { return r->caption == "Record Not Available"; });
  };
  Open(menu::kClassRelationTree, kClassTree);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case deleted class 502, so it is added again whenever the keyed fetch does not
    // find it. Every case then starts with MWF 9:00 on file.
    OnAThread([] {
      ClassesTableRef->Rec().ClassNumber = 502;
      if (ClassesTableRef->FetchQuietly(ClassesTableRef->FILE->Key("CLA:KeyClassNumber")) !=
          fw::LevelContinue)
        AddClass(502, 30, "MWF 9:00");
    });
    Prepare(kClassTree, class_tree::kContract, c.open, c.row);
    const int64_t before = enrollments();
    const auto shown = messages();
    // The delete comes after Prepare, so the tree still shows the row the user acts on.
    OnAThread([] { DeleteClass(502); });
    driver.AnswerButton(rt::DisplayRequest::kOk, "Record Not Available");
    if (c.button != 0) {
      ASSERT_TRUE(ToolbarButton(c.button));
    } else {
      ASSERT_TRUE(Key(kClassTree, c.key));
    }
    EXPECT_EQ(messages(), shown + 1);
    for (const char* form : {kChangeClass, kAddEnrollment})
      EXPECT_FALSE(Shows(form));
    EXPECT_EQ(enrollments(), before);
    // EntryOf returns 0 when no shown row has that text.
    EXPECT_EQ(EntryOf(kClassTree, "MWF 9:00"), 0);
    EXPECT_EQ(EntryOf(kClassTree, ","), 0);
  }
  EndProgram();
}

// The popup items are answered by index: 1 Insert, 2 Change, 3 Delete, 4 Expand All and 5 Contract
// All, while 0 picks none. Even when no item is picked, the right-click selects the row.
TEST_F(TreeActionsTest, ThePopupAndTheDoubleClickRunTheRowsActions) {
  Open(menu::kClassRelationTree, kClassTree);
  const std::vector<std::string> closed = Outline(kClassTree);
  // The item is armed before the right-click because the popup comes up during it.
  const auto popup = [this](int64_t entry, int item) {
    driver.AnswerPopup(item);
    return driver.RightClickRow(kClassTree, kTreeList, entry) && driver.WaitIdle();
  };
  ASSERT_TRUE(popup(EntryOf(kClassTree, "Zoology"), 0));
  EXPECT_EQ(Outline(kClassTree), closed);
  EXPECT_EQ(SelectedText(kClassTree), "Zoology");
  EXPECT_EQ(driver.AskedRequests().back()->text,
            "&Insert|&Change|&Delete|-|&Expand All|Co&ntract All");

  ASSERT_TRUE(popup(EntryOf(kClassTree, "Zoology"), 1));
  ASSERT_TRUE(Press(kAddClass, cla::kCancel));
  ASSERT_TRUE(popup(EntryOf(kClassTree, "Zoology"), 2));
  ASSERT_TRUE(Press(kChangeCourse, cou::kCancel));
  // This popup is armed by hand because the No to "Delete Record" also has to be armed before the
  // right-click.
  driver.AnswerPopup(3);
  driver.AnswerButton(rt::DisplayRequest::kNo, "Delete Record");
  ASSERT_TRUE(driver.RightClickRow(kClassTree, kTreeList, EntryOf(kClassTree, "Algebra")));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Outline(kClassTree), closed);
  ASSERT_TRUE(popup(EntryOf(kClassTree, "Algebra"), 4));
  // Expand All opens every branch, here giving 12 rows, and the window's cursor is back to 0 once
  // it is done.
  EXPECT_EQ(Outline(kClassTree).size(), 12u);
  EXPECT_EQ(driver.FindWindow(kClassTree)->cursor, 0);
  ASSERT_TRUE(popup(EntryOf(kClassTree, "Algebra"), 5));
  EXPECT_EQ(Outline(kClassTree), closed);

  // A double-click asks for a change; on the root it does nothing.
  ASSERT_TRUE(driver.DoubleClickRow(kClassTree, kTreeList, EntryOf(kClassTree, "Botany")));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Shows(kChangeCourse));
  EXPECT_EQ(Text(kChangeCourse, cou::kDescription), "Botany");
  ASSERT_TRUE(Press(kChangeCourse, cou::kCancel));
  // Entry 1 is the root row, "Classes and Enrollments".
  ASSERT_TRUE(driver.DoubleClickRow(kClassTree, kTreeList, 1));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kChangeCourse));

  // The student tree's popup has no Expand All or Contract All.
  Open(menu::kStudentsRelationTree, kStudentTree);
  driver.AnswerPopup(0);
  // Item 0 closes the popup without acting, so only its text is checked.
  ASSERT_TRUE(driver.RightClickRow(kStudentTree, kTreeList, 2));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.AskedRequests().back()->text, "&Insert|&Change|&Delete");
  EndProgram();
}

// A form that leaves the tree without a selected row, on the tree's thread: no user path
// leads there.
void ClearTheSelection() {
  // Selected 0 leaves no row chosen. The response is set as a cancel, so the tree does not act on
  // the form's result.
  rt::SetControlProperty(kTreeList, rt::Prop::Selected, 0);
  LastResponse = fw::ResponseCancelled;
}

TEST_F(TreeActionsTest, WithNoRowSelectedNoButtonKeyOrMenuItemDoesAnything) {
  // The spec is static so the captureless thread lambda can reach it and it lives on while the
  // tree's thread runs. Only the course level's form is replaced.
  static RelationTreeSpec spec = ClassTreeSpec();
  spec.levels[0].form = ClearTheSelection;
  rt::StartThread([] { RunRelationTree(spec); }, 25000);
  ASSERT_TRUE(driver.WaitIdle());
  Prepare(kClassTree, class_tree::kContract, {"Zoology"}, "Zoology");
  // The change on Zoology calls the replaced form, which leaves the tree with no selected row.
  ASSERT_TRUE(ToolbarButton(fw::kToolbarChange));
  ASSERT_EQ(driver.ListSelection(kClassTree, kTreeList), 0);
  const std::vector<std::string> outline = Outline(kClassTree);
  const std::size_t asked = driver.AskedRequests().size();
  for (const int button : {fw::kToolbarInsert, fw::kToolbarChange, fw::kToolbarDelete,
                           fw::kToolbarBottom, fw::kToolbarTop, fw::kToolbarPageDown,
                           fw::kToolbarPageUp, fw::kToolbarDown, fw::kToolbarUp}) {
    ASSERT_TRUE(ToolbarButton(button)) << button;
  }
  for (const int key : {kCtrlRight, kCtrlLeft})
    ASSERT_TRUE(Key(kClassTree, key));
  // Items 1 to 3 are Insert, Change and Delete. Apps opens the popup from the keyboard, and the
  // item is armed before each key.
  for (int item = 1; item <= 3; ++item) {
    driver.AnswerPopup(item);
    ASSERT_TRUE(Key(kClassTree, rt::key::Apps));
  }
  EXPECT_EQ(Outline(kClassTree), outline);
  EXPECT_EQ(driver.ListSelection(kClassTree, kTreeList), 0);
  EXPECT_EQ(driver.AskedRequests().size(), asked + 3);  // the three popups only
  for (const char* form : {kAddCourse, kAddClass, kChangeCourse})
    EXPECT_FALSE(Shows(form));
  EndProgram();
}

// A course row that, once armed, shows a message while it is formatted, so that the test
// can look at the window in the middle of a build.
std::atomic<bool> pauseOnNextCourse{false};
// The exchange disarms the flag while reading it, so only the first course formatted after arming
// shows the message. Every other row is formatted by the class tree's own course format.
RowLook CoursePausedOnce() {
  if (pauseOnNextCourse.exchange(false)) rt::ShowMessage("Building");
  return ClassTreeSpec().levels[0].format();
}

// Each case arms the pause and holds the "Building" message, so the build stops midway. The cursor
// is read then: 1 under the buttons, 0 under the popup items. Releasing the message must bring the
// cursor back to 0.
TEST_F(TreeActionsTest, TheButtonsBuildUnderTheWaitCursorAndThePopupItemsDoNot) {
  static RelationTreeSpec spec = ClassTreeSpec();
  spec.levels[0].format = CoursePausedOnce;
  rt::StartThread([] { RunRelationTree(spec); }, 25000);
  ASSERT_TRUE(driver.WaitIdle());
  const struct {
    const char* name;
    int button;  // else a popup item
    int item;
    int cursor;
  } cases[] = {
      {"Expand All button", class_tree::kExpand, 0, 1},
      {"Contract All button", class_tree::kContract, 0, 1},
      {"Expand All item", 0, 4, 0},
      {"Contract All item", 0, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pauseOnNextCourse = true;
    if (c.button != 0) {
      driver.HoldRequest();
      ASSERT_TRUE(driver.Click(kClassTree, c.button));
    } else {
      driver.AnswerPopup(c.item);
      driver.HoldRequest();
      ASSERT_TRUE(driver.RightClickRow(kClassTree, kTreeList, 1));
    }
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(driver.FindWindow(kClassTree)->cursor, c.cursor);
    ASSERT_TRUE(driver.AnswerHeld({}));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(driver.FindWindow(kClassTree)->cursor, 0);
  }
  EndProgram();
}

TEST_F(TreeActionsTest, AClassMovedToAnOpenCourseIsSelectedThereAndToAClosedOneMovesNothing) {
  Open(menu::kClassRelationTree, kClassTree);
  // Botany is opened so the moved class can appear under it; Zoology is opened to reach TTh 10:00.
  Prepare(kClassTree, class_tree::kContract, {"Botany", "Zoology"}, "TTh 10:00");
  ASSERT_TRUE(ToolbarButton(fw::kToolbarChange));
  ASSERT_TRUE(TypeAndTab(kChangeClass, cla::kCourseNumber, "20"));
  ASSERT_TRUE(Press(kChangeClass, cla::kOk));
  // TTh 10:00 now shows under Botany beside Mon 13:00, and Zoology keeps only MWF 9:00.
  EXPECT_EQ(Outline(kClassTree),
            (std::vector<std::string>{"Classes and Enrollments", "  Zoology", "    + MWF 9:00",
                                      "  Algebra", "  Botany", "    + TTh 10:00", "    Mon 13:00",
                                      "  Chemistry"}));
  EXPECT_EQ(SelectedText(kClassTree), "TTh 10:00");

  // This time Botany stays closed, so MWF 9:00, moved there, leaves the outline without a new row,
  // and the selection stays on the same entry.
  Prepare(kClassTree, class_tree::kContract, {"Zoology"}, "MWF 9:00");
  const int64_t selected = driver.ListSelection(kClassTree, kTreeList);
  ASSERT_TRUE(ToolbarButton(fw::kToolbarChange));
  ASSERT_TRUE(TypeAndTab(kChangeClass, cla::kCourseNumber, "20"));
  ASSERT_TRUE(Press(kChangeClass, cla::kOk));
  EXPECT_EQ(Outline(kClassTree),
            (std::vector<std::string>{"Classes and Enrollments", "  Zoology", "  Algebra",
                                      "  + Botany", "  Chemistry"}));
  EXPECT_EQ(driver.ListSelection(kClassTree, kTreeList), selected);
  EndProgram();
}

// A damaged courses file: the framework's message, once, and the window closes.
TEST_F(RelationTreeTest, ACourseFileThatCannotBeReadClosesTheClassTreeAfterOneMessage) {
  std::ofstream("COURSES.WXM") << "This is not a data file.\n";
  StartProgram();
  driver.AnswerButton(rt::DisplayRequest::kOk, "Invalid Data File");
  ASSERT_TRUE(driver.MenuItem(menu::kClassRelationTree));
  ASSERT_TRUE(driver.WaitIdle());
  const auto asked = driver.AskedRequests();
  // One message in all, counting the one whose answer was armed, and after it no window has the
  // class tree's caption.
  EXPECT_EQ(
      std::count_if(asked.begin(), asked.end(),
                    [](const auto& r) { return r->kind == rt::DisplayRequest::Kind::Message; }),
      1);
  for (const auto& window : driver.Windows())
    EXPECT_NE(window->caption, kClassTree);
  EndProgram();
}

}  // namespace
}  // namespace school::test
