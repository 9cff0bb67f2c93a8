/*
 * Runs a program-shaped scenario against the headless driver and checks what the display shows. It
 * starts a frame, an MDI child whose tree list is fed from a 61-field queue in the QMClasses
 * format, and a lookup form that the tree's Insert button opens. SetUp registers both window
 * resources. TreeProgram runs on a thread started from the frame thread and fills the queue before
 * opening its window; it logs every event and binds its fields to the form's entries. The test
 * then reads snapshots, cells and logs through the driver, calling WaitIdle after each step so the
 * program threads have settled before anything is checked.
 */
#include <gtest/gtest.h>

#include <set>

#include "runtime/data/queue.h"
#include "tests/runtime/ui/program_formats.h"
#include "tests/runtime/ui/window_test_support.h"

namespace rt::test {
namespace {

using Log = std::vector<std::string>;

// Control numbers that the driver's Click calls, the accepted-control checks and the logged
// entries such as "1:3127" all depend on.
constexpr int kTree = 3124, kClose = 3125, kInsert = 3127;
constexpr const char* kTreeCaption = "Quillmark of Classes and Enrollments";
constexpr const char* kFormCaption = "Update the Enrollment File";

// A failing ASSERT_TRUE here returns only from this helper, not from SetUp or the test, so later
// steps still run and report their own failures.
void RegisterTreeWindow() {
  WindowResource w;
  w.kind = WindowKind::MdiChild;
  w.caption = kTreeCaption;
  w.place = {0, 0, 440, 146};
  ControlResource tree = MakeControl(ControlKind::List, "?QUILLMARK", "", "TREEQ");
  tree.number = kTree;
  tree.format = ProgramFormatText("QMClasses");
  tree.place = {2, 9, 436, 115};
  ControlResource close = MakeControl(ControlKind::Button, "?CLOSE", "Close");
  close.number = kClose;
  ControlResource insert = MakeControl(ControlKind::Button, "?INSERT", "&Insert");
  insert.number = kInsert;
  // The tree comes first among the controls; the test expects it to hold the focus when the child
  // opens.
  w.controls = {tree, insert, close};
  ASSERT_TRUE(RegisterWindowResource(kModule, "TREE", w)) << ErrorText();
}

// A form with a sheet, a tab and two lookup entries (entry, lookup button, display).
void RegisterLookupForm() {
  WindowResource w;
  w.caption = kFormCaption;
  w.helpId = "~UpdateEnrollment";
  w.place = {20, 20, 240, 120};
  ControlResource tab = MakeControl(ControlKind::Tab, "?TAB1", "General");
  // Controls are numbered depth first: sheet 1, tab 2, these eight children 3 to 10, then OK 11,
  // Cancel 12 and Help 13. The test's number table and RunForm's check on 11 and 12 both rely on
  // this order.
  tab.children = {
      MakeControl(ControlKind::Prompt, "?ENR:STUDENTNUMBER:PROMPT", "&Student Number:"),
      MakeControl(ControlKind::Entry, "?ENR:STUDENTNUMBER", "", "STUDENT", "@P###-##-####P"),
      MakeControl(ControlKind::Button, "?CALLLOOKUP", "..."),
      MakeControl(ControlKind::String, "?STU:LASTNAME", "", "LASTNAME", "@S20"),
      MakeControl(ControlKind::Prompt, "?ENR:CLASSNUMBER:PROMPT", "&Class Number:"),
      MakeControl(ControlKind::Entry, "?ENR:CLASSNUMBER", "", "CLASS", "@P##-#####P"),
      MakeControl(ControlKind::Button, "?CALLLOOKUP:2", "..."),
      MakeControl(ControlKind::String, "?CLA:DESCRIPTION", "", "DESCRIPTION", "@S30")};
  ControlResource sheet = MakeControl(ControlKind::Sheet, "?CURRENTTAB");
  sheet.children = {tab};
  ControlResource help = MakeControl(ControlKind::Button, "?HELP", "Help");
  help.action = StandardAction::Help;
  w.controls = {sheet, MakeControl(ControlKind::Button, "?OK", "OK"),
                MakeControl(ControlKind::Button, "?CANCEL", "Cancel"), help};
  ASSERT_TRUE(RegisterWindowResource(kModule, "LOOKUPFORM", w)) << ErrorText();
}

// Removes trailing spaces only. For an all-space string find_last_not_of gives npos, npos + 1
// wraps to 0, and erase(0) leaves an empty string.
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The tree's display queue: 61 fields; the nine columns' texts are 1, 9, 15 ... 51.
LayoutPtr DisplayQueueLayout() {
  // The other 52 of the 61 fields are Longs; the 40-character text type is used only for these
  // nine.
  const std::set<int> texts = {1, 9, 15, 21, 27, 33, 39, 45, 51};
  std::vector<FieldDesc> fields;
  for (int f = 1; f <= 61; ++f) {
    fields.push_back({"TDQ:F" + std::to_string(f),
                      texts.contains(f) ? TextType(Kind::String, 40) : SimpleType(Kind::Long)});
  }
  return std::make_shared<const Layout>(std::move(fields));
}

// State that the tree's thread and the test share. lastName and description are filled to 20 and
// 30 spaces so that data() points at buffers as wide as the text types in RunForm's bindings.
// Resizing either string could move its buffer out from under the binding.
struct TreeProgram {
  Queue queue{DisplayQueueLayout()};
  EventLog log;
  EventLog formLog;
  int32_t student = 0;
  int32_t classNumber = 0;
  std::string lastName = std::string(20, ' ');
  std::string description = std::string(30, ' ');
  std::atomic<int> thread{0};

  // ClearBuffer makes each row start from a blank buffer, so no field carries over from the
  // previous row. In the test, level -1 on "Course 102" draws a closed box and hides "Class 2"
  // beneath it, while level 1 draws an open box.
  void AddRow(std::string_view text, int level, std::string_view second) {
    queue.ClearBuffer();
    queue.Field(1).Assign(Cell::OfText(text));
    queue.Field(7).Assign(Cell::OfInteger(level));
    queue.Field(9).Assign(Cell::OfText(second));
    for (int colour = 2; colour <= 5; ++colour)
      queue.Field(colour).Assign(Cell::OfInteger(-1));
    queue.Add();
  }

  // Runs the form's loop on the tree's own thread. The tree's loop is blocked until the form
  // closes, so events posted to the tree wait. The STUDENT binding writes the typed number
  // straight into `student`.
  void RunForm() {
    Window* form = ConstructWindow(
        kModule, "LOOKUPFORM",
        {{"STUDENT", ValueRef(SimpleType(Kind::Long), &student)},
         {"CLASS", ValueRef(SimpleType(Kind::Long), &classNumber)},
         {"LASTNAME", ValueRef(TextType(Kind::String, 20), lastName.data())},
         {"DESCRIPTION", ValueRef(TextType(Kind::String, 30), description.data())}});
    OpenWindow(form);
    RunLoop(form, formLog, [form] {
      // 11 and 12 are OK and Cancel under the form's depth-first numbering.
      if (AcceptedControl() == 11 || AcceptedControl() == 12) CloseWindow(form);
    });
  }

  // The rows are added before the window is built, so the list shows them as soon as it opens.
  void Run() {
    AddRow("Course 101", 1, "Algebra");
    AddRow("Class 1", 2, "Mon 9:00");
    AddRow("Course 102", -1, "Biology");
    AddRow("Class 2", 2, "Tue 9:00");
    // The window holds a pointer to `queue`, so this TreeProgram must outlive the window; the test
    // keeps it on its stack until End.
    Window* w = ConstructMdiWindow(kModule, "TREE", {{"TREEQ", ValueRef(), &queue}});
    OpenWindow(w);
    RunLoop(w, log, [this, w] {
      // The test expects this entry right after the loop's own record of the event, for example
      // "1:3001" followed by "accepted 3001".
      if (AcceptedControl() != 0) log.Add("accepted " + std::to_string(AcceptedControl()));
      if (AcceptedControl() == kClose) CloseWindow(w);
      if (AcceptedControl() == kInsert) {
        // Posted before RunForm, so both events queue on the tree's thread while the form's loop
        // runs. They are logged as "1025:0" and "1026:0", after the form closes.
        PostEvent(event::FirstProgramEvent + 1);  // for the tree: waits under the form
        PostEvent(event::FirstProgramEvent + 2);
        RunForm();
      }
    });
  }
};

class ProgramLikeTest : public WindowTest {
 protected:
  // The resources are registered before each test; the frame is started by the test body itself.
  void SetUp() override {
    WindowTest::SetUp();
    RegisterTreeWindow();
    RegisterLookupForm();
  }
};

TEST_F(ProgramLikeTest, FrameTreeAndFormShowWhatTheProgramExpects) {
  StartFrame();
  RunOn(frameThread, [] {
    SetControlProperty(0, Prop::StatusText, "Ready", 1);
    SetControlProperty(0, Prop::StatusText, "CAPS", 2);
  });
  TreeProgram tree;
  // StartThread runs on the frame thread, so its id is written there; the atomic lets the test
  // thread read it later without a race.
  RunOn(frameThread, [&tree] { tree.thread = StartThread([&tree] { tree.Run(); }, 0); });
  ASSERT_TRUE(driver.WaitIdle());

  // The frame: thirteen toolbar buttons in order, four status zones.
  WindowSnapshotPtr frame = driver.FindWindow("Frame");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->kind, WindowKind::Frame);
  const std::vector<ToolbarButtonState> toolbar = driver.Toolbar();
  // Thirteen buttons, numbered consecutively from 3001 to 3013.
  ASSERT_EQ(toolbar.size(), 13u);
  for (std::size_t i = 0; i < toolbar.size(); ++i) {
    EXPECT_EQ(toolbar[i].number, 3001 + static_cast<int>(i));
  }
  EXPECT_EQ(frame->statusWidths, (std::vector<int>{-1, 80, 120, 45}));
  EXPECT_EQ(driver.StatusText(1), "Ready");
  EXPECT_EQ(driver.StatusText(2), "CAPS");

  // The tree: an MDI child, active, its cells from the 61-field queue.
  WindowSnapshotPtr child = driver.FindWindow(kTreeCaption);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->kind, WindowKind::MdiChild);
  EXPECT_TRUE(driver.IsActive(*child));
  EXPECT_EQ(child->focus, kTree);
  // Only three entries are shown: the fourth row sits under the closed third row.
  EXPECT_EQ(driver.ListShownEntries(kTreeCaption, kTree), (std::vector<int64_t>{1, 2, 3}));
  // The arguments are the caption, the control, the row and then the column; (2, 2) below reads
  // the second column of "Class 1".
  auto cell = driver.ListCell(kTreeCaption, kTree, 1, 1);
  ASSERT_TRUE(cell.has_value());
  EXPECT_EQ(Trimmed(cell->text), "Course 101");  // "@S255": padded to its width
  EXPECT_EQ(cell->box, ListBox::Open);
  EXPECT_EQ(driver.ListCell(kTreeCaption, kTree, 3, 1)->box, ListBox::Closed);
  EXPECT_EQ(Trimmed(driver.ListCell(kTreeCaption, kTree, 2, 2)->text), "Mon 9:00");
  EXPECT_FALSE(driver.ListCell(kTreeCaption, kTree, 4, 1).has_value());  // under a closed row

  // A toolbar press reaches the tree's thread as its own Accepted.
  tree.log.Take();
  ASSERT_TRUE(driver.ToolbarButton(3001));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(tree.log.Take(), (Log{"1:3001", "accepted 3001"}));

  // The form: sheet, tab, lookup entries with their numbers and texts.
  ASSERT_TRUE(driver.Click(kTreeCaption, kInsert));
  ASSERT_TRUE(driver.WaitIdle());
  WindowSnapshotPtr form = driver.FindWindow(kFormCaption);
  ASSERT_NE(form, nullptr);
  const std::pair<int, ControlKind> numbers[] = {
      {1, ControlKind::Sheet},   {2, ControlKind::Tab},    {3, ControlKind::Prompt},
      {4, ControlKind::Entry},   {5, ControlKind::Button}, {6, ControlKind::String},
      {8, ControlKind::Entry},   {9, ControlKind::Button}, {10, ControlKind::String},
      {11, ControlKind::Button}, {13, ControlKind::Button}};
  for (const auto& [number, kind] : numbers) {
    const ControlSnapshot* c = form->Control(number);
    ASSERT_NE(c, nullptr) << number;
    EXPECT_EQ(c->kind, kind) << number;
    EXPECT_TRUE(c->visible) << number;
  }
  // The entry shows its picture filled with zeros because `student` is still 0.
  EXPECT_EQ(form->Control(4)->text, "000-00-0000");
  EXPECT_EQ(form->Control(2)->text, "General");
  EXPECT_EQ(form->focus, 1);  // the sheet is the first control taking focus

  // Under the form the tree refuses input; its events wait.
  EXPECT_TRUE(driver.RefusesInput(*driver.FindWindow(kTreeCaption)));
  EXPECT_FALSE(driver.RefusesInput(*form));
  // The nine digits fill the picture. Accepting OK (11) writes the value back through the STUDENT
  // binding and closes the form.
  ASSERT_TRUE(driver.Type(kFormCaption, 4, "123456789"));
  ASSERT_TRUE(driver.Click(kFormCaption, 11));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(tree.student, 123456789);
  // The first three entries come from the Insert click. The two program events posted before
  // RunForm come last, which shows they waited until the form had closed.
  EXPECT_EQ(tree.log.Take(),
            (Log{"257:3127", "1:3127", "accepted 3127", "518:0", "257:3127", "1025:0", "1026:0"}));
  EXPECT_FALSE(driver.RefusesInput(*driver.FindWindow(kTreeCaption)));
  End();
}

}  // namespace
}  // namespace rt::test
