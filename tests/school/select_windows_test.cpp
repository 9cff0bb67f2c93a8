// The five lookup lists as a user sees them: title, help, their orders on the tabs,
// locating by typing, the number a dragged or double-clicked row carries, the places kept,
// and the answers they give.
#include <string>
#include <vector>

#include "runtime/ui/events/drag_drop.h"
#include "school/windows/lookup.h"
#include "school/windows/select_window.h"
#include "tests/school/window_fixture.h"

namespace school::test {
namespace {

using Strings = std::vector<std::string>;

// A window that takes a drop from any of the lists and logs its signature.
constexpr char kTargets[] = "Targets";
// The tests expect rt::EventControl() to report these numbers for the five entries RegisterTargets
// adds, in its loop's order, so each list's drop is logged under its SelectCase::target.
constexpr int kClassesTarget = 1, kStudentsTarget = 2, kCoursesTarget = 3, kTeachersTarget = 4,
              kMajorsTarget = 5;

// Builds and registers the "TARGETS" resource that SetUp's second StartCaller opens, so it must
// run before that call; a failed ASSERT_TRUE here ends only this helper, with rt::ErrorText() in
// the message.
void RegisterTargets() {
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = kTargets;
  w.place = {330, 10, 120, 100};
  // Each 12-high entry sits 16 below the last, with tops at 4, 20, 36, 52 and 68, so the last ends
  // at 80 inside the window's height of 100.
  int y = 4;
  for (const char* id : {"Classes", "Students", "Courses", "Teachers", "Majors"}) {
    rt::ControlResource entry =
        rt::test::MakeControl(rt::ControlKind::Entry, "?" + std::string(id));
    entry.place = {4, y, 100, 12};
    // The entry takes drops carrying this list's id, which is what lets a drag from that list land
    // on it.
    entry.dropId = id;
    w.controls.push_back(entry);
    y += 16;
  }
  ASSERT_TRUE(rt::RegisterWindowResource(rt::test::kModule, "TARGETS", w)) << rt::ErrorText();
}

// Expected first-column texts for one tab of the select sheet, in the order shown.
struct TabRows {
  int tab;
  Strings rows;  // the first column, top to bottom
};

// Keys typed on one tab and the row the typing should leave selected.
struct Locate {
  int tab;
  std::string typed;
  std::string selected;  // the first column of the row selected
};

struct SelectCase {
  const char* name;
  WindowProcedure select;
  std::string title;
  std::string topic;
  int help;
  std::vector<TabRows> tabs;
  std::vector<Locate> locates;
  int target;         // the control taking this list's drops
  std::string first;  // the signature of the first row on tab 1
  std::string last;   // ... and of the last row
  // Whether a window that was moved and closed reopens where it was left;
  // OnlySelectClassesAndSelectMajorsKeepTheirPlace checks it.
  bool keepsPlace;
};

// Prints only the case name, so parameter dumps in failure messages stay short.
void PrintTo(const SelectCase& c, std::ostream* os) {
  *os << c.name;
}

// Rows and signatures rest on the fixture's records plus SetUp's Art major and Baker teacher; a
// signature is the row's number, not its shown text, so SelectStudents shows names but drops
// "123-45-6789".
const SelectCase kSelects[] = {
    {"SelectClasses",
     SelectClasses,
     "Drag Class to Enroll in",
     "~SelectClasses",
     3,
     {{1, {"12-00001", "12-00002", "34-00003"}},
      {2, {"12-00001", "34-00003", "12-00002"}},
      {3, {"12-00001", "12-00002", "34-00003"}}},
     {{1, "3400003", "34-00003"}, {2, "2", "12-00002"}, {3, "222334444", "12-00002"}},
     kClassesTarget,
     "12-00001",
     "34-00003",
     true},
    {"SelectStudents",
     SelectStudents,
     "Select Student to Enroll",
     "~SelectStudents",
     6,
     {{1, {"Smith", "Jones", "Adams"}},
      {2, {"Adams", "Jones", "Smith"}},
      {3, {"Jones", "Smith", "Adams"}}},
     {{1, "2", "Jones"}, {2, "J", "Jones"}, {3, "2010", "Smith"}},
     kStudentsTarget,
     "123-45-6789",
     "345-67-8901",
     false},
    {"SelectCourses",
     SelectCourses,
     "Drag Course",
     "~SelectCourses",
     3,
     {{1, {"Algebra", "Poetry"}}},
     {{1, "P", "Poetry"}},
     kCoursesTarget,
     "1",
     "2",
     false},
    {"SelectTeachers",
     SelectTeachers,
     "Drag a Teacher",
     "~SelectTeachers",
     3,
     {{1, {"Baker", "Hale", "Ortiz"}}, {2, {"Hale", "Ortiz", "Baker"}}},
     {{1, "O", "Ortiz"}, {2, "2", "Ortiz"}},
     kTeachersTarget,
     "333445555",
     "222334444",
     false},
    {"SelectMajors",
     SelectMajors,
     "Drag Major",
     "~SelectMajors",
     3,
     {{1, {"Biology", "History", "Art"}}, {2, {"Art", "Biology", "History"}}},
     {{1, "2", "History"}, {2, "H", "History"}},
     kMajorsTarget,
     "1",
     "3",
     true},
};

class SelectWindowsTest : public SchoolWindowTest,
                          public ::testing::WithParamInterface<SelectCase> {
 public:
  // The base SetUp runs first, the targets resource is registered before StartCaller opens it, and
  // the extra major and teacher are added on the frame's thread before any list reads the tables.
  void SetUp() override {
    SchoolWindowTest::SetUp();
    RegisterTargets();
    OnFrame([] {
      ASSERT_EQ(AddMajor("Art"), 0);
      ASSERT_EQ(AddTeacher(kBaker, "Baker", kHistory), 0);
    });
    caller = &StartCaller("Caller");
    // Logs each drop as "drop <control> <signature>"; the tests drain the log with answers.Take(),
    // so each check sees only its own drops.
    targets = &StartCaller(kTargets, "TARGETS", [](Caller& target) {
      if (rt::CurrentEvent() == rt::event::Drop)
        target.answers.Add("drop " + std::to_string(rt::EventControl()) + " " +
                           rt::DropSignature());
    });
  }

  // Reads column 1 of every shown entry, top to bottom; an entry without a cell becomes "?", so
  // the comparison fails rather than the test reading a cell that isn't there.
  Strings Rows(const std::string& title) const {
    Strings rows;
    for (const int64_t entry : driver.ListShownEntries(title, kSelectList)) {
      const auto cell = driver.ListCell(title, kSelectList, entry, 1);
      rows.push_back(cell ? Clip(cell->text) : "?");
    }
    return rows;
  }
  std::string Selected(const std::string& title) const {
    const auto cell =
        driver.ListCell(title, kSelectList, driver.ListSelection(title, kSelectList), 1);
    return cell ? Clip(cell->text) : "?";
  }

  // Baker's number, which is also the first signature expected on SelectTeachers' first tab.
  static constexpr int32_t kBaker = 333445555;
  Caller* caller = nullptr;
  Caller* targets = nullptr;
};

TEST_P(SelectWindowsTest, TheListShowsItsOrdersLocatesAndHandsOverTheRowsNumber) {
  const SelectCase& c = GetParam();
  Call(*caller, 0, nullptr, c.select);
  ASSERT_TRUE(Shows(c.title));
  EXPECT_EQ(Focus(c.title), kSelectList);
  for (const TabRows& tab : c.tabs) {
    // Waiting for idle after each tab change lets the list refill in that tab's order before its
    // rows are read.
    ASSERT_TRUE(driver.ChooseTab(c.title, kSelectSheet, tab.tab));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(Rows(c.title), tab.rows) << "tab " << tab.tab;
  }
  for (const Locate& locate : c.locates) {
    ASSERT_TRUE(driver.ChooseTab(c.title, kSelectSheet, locate.tab));
    ASSERT_TRUE(driver.WaitIdle());
    // Each character goes as one key; the unsigned char cast keeps bytes above 127 from turning
    // into negative key codes.
    for (const char typed : locate.typed)
      ASSERT_TRUE(driver.Key(c.title, static_cast<unsigned char>(typed)));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(Selected(c.title), locate.selected) << "tab " << locate.tab << " " << locate.typed;
  }
  // Dragged, and double-clicked, on the first tab.
  ASSERT_TRUE(driver.ChooseTab(c.title, kSelectSheet, 1));
  ASSERT_TRUE(driver.WaitIdle());
  // On the first tab, back() is the row whose signature is c.last and front() the one whose
  // signature is c.first.
  const std::vector<int64_t> shown = driver.ListShownEntries(c.title, kSelectList);
  ASSERT_FALSE(shown.empty());
  ASSERT_TRUE(driver.DragRow(c.title, kSelectList, shown.back(), kTargets, c.target));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(targets->answers.Take(), (Strings{"drop " + std::to_string(c.target) + " " + c.last}));
  // Started by no form, a double-click hands the number over and drops it nowhere.
  ASSERT_TRUE(driver.DoubleClickRow(c.title, kSelectList, shown.front()));
  ASSERT_TRUE(driver.WaitIdle());
  // The double-click sets the drop signature to the first row's number even though no control
  // received a drop, as the empty log checked next shows.
  EXPECT_EQ(rt::DropSignature(), c.first);
  EXPECT_TRUE(targets->answers.Take().empty());
  // Help names the window's topic, from its button and from the frame's toolbar.
  const std::string help = "Help file \"RIVIZO.HLP\" is not available (topic \"" + c.topic + "\").";
  // Each answer is queued before the action that shows its message: one for the frame's Help
  // toolbar button, one for the window's own Help button, and both must name the same topic.
  driver.AnswerButton(rt::DisplayRequest::kOk, "Help", help);
  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarHelp));
  ASSERT_TRUE(driver.WaitIdle());
  driver.AnswerButton(rt::DisplayRequest::kOk, "Help", help);
  ASSERT_TRUE(Press(c.title, c.help));
  // Closing without a choice answers the caller with "response 2 navigation 0".
  ASSERT_TRUE(driver.Close(c.title));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(caller->answers.Take(), (Strings{"response 2 navigation 0"}));
}

TEST_P(SelectWindowsTest, StartedForAnEntryADoubleClickDropsOnItAndClosingClearsTheRecord) {
  const SelectCase& c = GetParam();
  // StartLookup runs on the targets window's thread, so the list is started for that window; the
  // cell then holds the list's thread and goes back to 0 once the list closes.
  const LookupCell cell = NewLookupCell();
  rt::test::RunOn(targets->Thread(), [cell, target = c.target, select = c.select] {
    StartLookup(select, target, cell);
  });
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Shows(c.title));
  EXPECT_EQ(*cell, driver.FindWindow(c.title)->thread);
  const std::vector<int64_t> shown = driver.ListShownEntries(c.title, kSelectList);
  ASSERT_FALSE(shown.empty());
  // Started for an entry, a double-click drops the row on that entry and logs the same line a drag
  // does.
  ASSERT_TRUE(driver.DoubleClickRow(c.title, kSelectList, shown.back()));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(targets->answers.Take(), (Strings{"drop " + std::to_string(c.target) + " " + c.last}));
  ASSERT_TRUE(driver.Close(c.title));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(*cell, 0);
}

TEST_P(SelectWindowsTest, OnlySelectClassesAndSelectMajorsKeepTheirPlace) {
  const SelectCase& c = GetParam();
  Call(*caller, 0, nullptr, c.select);
  const rt::Rect designed = driver.FindWindow(c.title)->place;
  // The move is 30 right and 20 down from where the window first opened; a list that keeps its
  // place reopens there, the others at the designed place.
  ASSERT_TRUE(driver.Move(c.title, designed.x + 30, designed.y + 20));
  ASSERT_TRUE(driver.Close(c.title));
  ASSERT_TRUE(driver.WaitIdle());
  Call(*caller, 0, nullptr, c.select);
  const rt::Rect place = driver.FindWindow(c.title)->place;
  EXPECT_EQ(place.x, c.keepsPlace ? designed.x + 30 : designed.x);
  EXPECT_EQ(place.y, c.keepsPlace ? designed.y + 20 : designed.y);
  ASSERT_TRUE(driver.Close(c.title));
  ASSERT_TRUE(driver.WaitIdle());
}

// Each test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Lists, SelectWindowsTest, ::testing::ValuesIn(kSelects),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace school::test
