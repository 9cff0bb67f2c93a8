// The frame as the user meets it: its menus, toolbar and status bar, the clock it keeps,
// and the toolbar presses it hands to the active window's thread.
#include <gtest/gtest-spi.h>

#include <algorithm>
#include <span>

#include "framework/window/toolbar.h"
#include "runtime/ui/window/properties.h"
#include "school/frame/frame_commands.h"
#include "tests/acceptance/program_fixture.h"

namespace school::test {
namespace {

using Lines = std::vector<std::string>;

const rt::MenuItemSnapshot* MenuItem(const rt::WindowSnapshot& frame, int number) {
  const auto found = std::find_if(frame.menu.begin(), frame.menu.end(),
                                  [number](const auto& item) { return item.number == number; });
  return found == frame.menu.end() ? nullptr : &*found;
}

using FrameTest = ProgramTest;

TEST_F(FrameTest, OpensTitledWithItsMenusToolbarAndStatusBar) {
  StartProgram();
  const rt::WindowSnapshotPtr frame = driver.FindWindow(kFrameCaption);
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->mdiTabs);
  EXPECT_EQ(frame->wallpaper, "QMClass.bmp");
  EXPECT_EQ(frame->statusWidths, (std::vector<int>{-1, 80, 120, 45}));

  const std::vector<rt::ToolbarButtonState> toolbar = driver.Toolbar();
  const std::vector<int> order = {3006, 3008, 3010, 3011, 3009, 3007, 3005,
                                  3004, 3001, 3002, 3003, 3012, 3013};
  ASSERT_EQ(toolbar.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(toolbar[i].number, order[i]);
  EXPECT_EQ(toolbar[8].tip, "Insert a New Record");
  EXPECT_EQ(toolbar[12].tip, "Get Help");

  EXPECT_EQ(driver.StatusText(3), "Monday, January 6, 2025");
  EXPECT_EQ(driver.StatusText(4), "9:00 AM");
}

// Every item keeps the number its place in the menu gives it, its text, and the text the
// status bar shows while it is highlighted; an item without one leaves zone 1 as it was.
TEST_F(FrameTest, EveryMenuItemHasItsTextAndItsStatusBarText) {
  const struct {
    int number;
    const char* text;
    const char* status;
  } items[] = {
      {-2, "&File", ""},
      {-3, "&Print Setup ...", "Setup printer"},
      {-4, "", ""},
      {-5, "E&xit", "Exit this application"},
      {-6, "&Edit", ""},
      {-7, "Cu&t", "Remove item to Windows Clipboard"},
      {-8, "&Copy", "Copy item to Windows Clipboard"},
      {-9, "&Paste", "Paste contents of Windows Clipboard"},
      {-10, "Quillmark", ""},
      {-11, "Course Tree", ""},
      {-12, "Teacher Tree", ""},
      {-13, "RelationTree", ""},
      {-14, "&Class RelationTree", ""},
      {-15, "&Students RelationTree", ""},
      {-16, "&Browse", ""},
      {-17, "Students ", "Browse Students"},
      {-18, "Teachers ", "Browse Teachers"},
      {-19, "Classes ", "Browse Classes"},
      {-20, "Enrollment ", "Browse Enrollment"},
      {-21, "Courses ", "Browse Courses"},
      {-22, "Majors ", "Browse Majors"},
      {-23, "Update Grades", ""},
      {-24, "&Reports", "Report data"},
      {-25, "Student Class Schedules", "Print ordered by by Student Number"},
      {-26, "Teacher Class Schedules", ""},
      {-27, "Attendance Sheets", "Print ordered by by Class Number"},
      {-28, "Course Enrollment", "Print ordered by by Course Description"},
      {-29, "Course Enrollment Summary", ""},
      {-30, "Final Grades", ""},
      {-31, "Student IDs", ""},
      {-32, "&Window", "Create and Arrange windows"},
      {-33, "T&ile", "Make all open windows visible"},
      {-34, "&Cascade", "Stack all open windows"},
      {-35, "&Arrange Icons", "Align all window icons"},
      {-36, "&Help", "Windows Help"},
      {-37, "&Contents", "View the contents of the help file"},
      {-38, "&Search for Help On...", "Search for help on a subject"},
      {-39, "&How to Use Help", "How to use Windows Help"},
  };
  StartProgram();
  ASSERT_TRUE(driver.ClickMdiBackground());  // the splash goes, the frame is active
  ASSERT_TRUE(driver.WaitIdle());
  const std::string unhighlighted = driver.StatusText(1);
  const rt::WindowSnapshotPtr frame = driver.FindWindow(kFrameCaption);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->menu.size(), std::size(items)) << "every item is in the table";
  for (const auto& item : items) {
    SCOPED_TRACE(item.number);
    const rt::MenuItemSnapshot* shown = MenuItem(*frame, item.number);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, item.text);
    EXPECT_EQ(shown->status, item.status);
    driver.HighlightMenuItem(item.number);
    EXPECT_EQ(driver.StatusText(1), *item.status ? item.status : unhighlighted);
  }
  driver.HighlightMenuItem(0);
}

// A procedure not registered never opens an empty window: its item is shown disabled and
// cannot be chosen.
TEST_F(FrameTest, AProcedureItemIsEnabledExactlyWhenItsProcedureIsRegistered) {
  StartProgram();
  const rt::WindowSnapshotPtr frame = driver.FindWindow(kFrameCaption);
  ASSERT_NE(frame, nullptr);
  for (const auto commands :
       {QuillmarkCommands(), TreesCommands(), BrowseCommands(), ReportsCommands()}) {
    for (const FrameCommand& command : commands) {
      SCOPED_TRACE(std::string(command.procedure));
      const rt::MenuItemSnapshot* item = MenuItem(*frame, command.item);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->disabled, RegisteredProcedure(command.item) == nullptr);
      if (RegisteredProcedure(command.item)) continue;
      EXPECT_NONFATAL_FAILURE(driver.MenuItem(command.item), "no menu item");
    }
  }
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.Windows().size(), 2u) << "the frame and its splash only";
}

// A procedure of the test's own, registered as a library above the frame registers its
// procedures: a probe writing to the running test's log, its thread noted.
ProbeLog* registeredProbeLog = nullptr;
std::atomic<int> registeredProbeThread = 0;

void RegisteredProbe() {
  registeredProbeThread = rt::CurrentThread();
  rt::Window* window = rt::ConstructMdiWindow(kProbeModule, kProbeLabel);
  ProbeController controller(window, *registeredProbeLog, {});
  RunWindowProcedure(controller, window);
}

// Takes the item's entry point away for the test and gives it back however the test ends.
struct Registration {
  explicit Registration(int taken) : item(taken), before(RegisteredProcedure(taken)) {
    RegisterFrameProcedure(item, nullptr);
  }
  ~Registration() { RegisterFrameProcedure(item, before); }
  int item;
  WindowProcedure before;
};

// Registered after the program ran once, the procedure's item is enabled when the frame
// opens again; choosing it starts the procedure on a thread of its own, of the item's stack
// size.
TEST_F(FrameTest, ARegisteredProcedureEnablesItsItemWhichStartsIt) {
  EXPECT_FALSE(RegisterFrameProcedure(-5, RegisteredProbe)) << "Exit starts no procedure";
  const Registration registration{menu::kBrowseTeachers};
  const Registration other{menu::kBrowseStudents};
  StartProgram();
  ASSERT_TRUE(MenuItem(*driver.FindWindow(kFrameCaption), menu::kBrowseTeachers)->disabled);
  EndProgram();

  registeredProbeLog = &probeLog;
  ASSERT_TRUE(RegisterFrameProcedure(menu::kBrowseTeachers, RegisteredProbe));
  EXPECT_EQ(RegisteredProcedure(menu::kBrowseTeachers), &RegisteredProbe);
  StartProgram();
  const rt::WindowSnapshotPtr frame = driver.FindWindow(kFrameCaption);
  EXPECT_FALSE(MenuItem(*frame, menu::kBrowseTeachers)->disabled);
  EXPECT_TRUE(MenuItem(*frame, menu::kBrowseStudents)->disabled);
  ASSERT_TRUE(driver.MenuItem(menu::kBrowseTeachers));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_NE(driver.FindWindow(kProbeCaption), nullptr);
  EXPECT_EQ(probeLog.Take(), (Lines{"pending 0 last 0 dictionary yes"}));
  EXPECT_NE(registeredProbeThread, programThread_);
  EXPECT_EQ(rt::RecordedStackSize(registeredProbeThread),
            FindFrameCommand(menu::kBrowseTeachers)->stackSize);
}

TEST_F(FrameTest, ZoneThreeNamesTheDayFollowedByACommaABlankAndTheDate) {
  StartProgram();
  const struct {
    rt::CivilDate date;
    const char* shown;
  } days[] = {
      {{2025, 1, 5}, "Sunday, January 5, 2025"},
      {{2025, 1, 8}, "Wednesday, January 8, 2025"},
      {{2025, 1, 11}, "Saturday, January 11, 2025"},
      {{1801, 1, 1}, "Thursday, January 1, 1801"},
  };
  // The time of day only moves on, as a timer expects.
  int hour = 10;
  for (const auto& day : days) {
    clock.Set(day.date, hour++, 30, 0);
    clock.Advance(100);  // the frame's next tick
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(driver.StatusText(3), day.shown);
  }
  EXPECT_EQ(driver.StatusText(4), "1:30 PM");
}

// The status clock ticks at the frame's timer, which runs at most a second apart: the
// test starts half a second before a minute ends and watches zone 4 turn.
TEST_F(FrameTest, AFrameTimerOfZeroOrAboveOneSecondBecomesOneSecond) {
  const struct {
    int timer;
    long firstStep;
    const char* afterFirst;
    const char* afterSecond;  // one hundredth later
  } cases[] = {
      {0, 99, "9:00 AM", "9:01 AM"},
      {250, 99, "9:00 AM", "9:01 AM"},
      {100, 99, "9:00 AM", "9:01 AM"},
      {1, 50, "9:01 AM", "9:01 AM"},
  };
  RegisterFrameResource();
  const rt::WindowResource designed = rt::FindWindowResource(kFrameModule, kFrameLabel)->resource;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timer);
    rt::WindowResource frame = designed;
    frame.timer = c.timer;
    ASSERT_TRUE(rt::RegisterWindowResource(kFrameModule, kFrameLabel, frame));
    clock.Set({2025, 1, 6}, 9, 0, 59, 50);
    StartProgram();
    EXPECT_EQ(driver.StatusText(4), "9:00 AM");
    clock.Advance(c.firstStep);
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(driver.StatusText(4), c.afterFirst);
    clock.Advance(1);
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(driver.StatusText(4), c.afterSecond);
    EndProgram();
  }
  ASSERT_TRUE(rt::RegisterWindowResource(kFrameModule, kFrameLabel, designed));
}

TEST_F(FrameTest, AToolbarPressReachesTheActiveWindowsThreadAndNoOther) {
  StartProgram();
  const int probe = StartProbe();
  ASSERT_NE(probe, 0);
  EXPECT_EQ(probeLog.Take(), (Lines{"pending 0 last 0 dictionary yes"}));

  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarInsert));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(probeLog.Take(), (Lines{"accepted 3001"}));

  // A press that reached the frame while a child is active is handed on.
  rt::PostEvent(rt::event::Accepted, fw::kToolbarDown, programThread_);
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(probeLog.Take(), (Lines{"accepted 3009"}));

  // With the frame active the press stays with the frame.
  ASSERT_TRUE(driver.ClickMdiBackground());
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarInsert));
  rt::PostEvent(rt::event::Accepted, fw::kToolbarDown, programThread_);
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(probeLog.Take().empty());
}

TEST_F(FrameTest, HelpNamesTheProgramsHelpFileAndTheFramesTopic) {
  StartProgram();
  ASSERT_TRUE(driver.ClickMdiBackground());  // the splash goes, the frame is active
  ASSERT_TRUE(driver.WaitIdle());
  driver.AnswerButton(rt::DisplayRequest::kOk, "Help",
                      "Help file \"RIVIZO.HLP\" is not available (topic "
                      "\"~WexmooreUniversity\").");
  ASSERT_TRUE(driver.MenuItem(-37));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.Requests().size(), 1u);
}

// A caller on its own thread sets the request, runs the procedure and reads the answer.
TEST_F(FrameTest, AProcedureTakesItsCallersRequestAndLeavesItsAnswer) {
  StartProgram();
  rt::StartThread(
      [this] {
        PendingRequest = fw::RequestChange;
        rt::Window* window = rt::ConstructMdiWindow(kProbeModule, kProbeLabel);
        ProbeController controller(window, probeLog, {});
        RunWindowProcedure(controller, window);
        probeLog.Add("after: pending " + std::to_string(PendingRequest) + " last " +
                     std::to_string(LastResponse) + " request " +
                     std::to_string(controller.REQUEST));
      },
      0);
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Close(kProbeCaption));  // cancelled: no response was set
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(probeLog.Take(),
            (Lines{"pending 2 last 0 dictionary yes", "after: pending 0 last 2 request 2"}));
}

}  // namespace
}  // namespace school::test
