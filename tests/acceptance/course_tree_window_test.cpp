// The course tree as a window of the frame: started from its menu item on threads of its
// own, ended by its Close button with the caller's answer, laid out again when resized,
// and reopened where the user left it.
#include <atomic>
#include <map>
#include <set>
#include <string>

#include "runtime/threads/thread.h"
#include "runtime/ui/window/window_registry.h"
#include "school/windows/update_forms.h"
#include "tests/acceptance/course_tree_fixture.h"

namespace school::test {
namespace {

using namespace quillmark;

TEST_F(CourseTreeTest, CourseTreeChosenTwiceOpensTwoWindowsOnThreadsOfTheirOwn) {
  StartProgram();
  OpenTree();
  OpenTree();
  std::set<int> threads;
  for (const auto& window : driver.Windows()) {
    if (window->caption != kCourseTree) continue;
    EXPECT_EQ(window->kind, rt::WindowKind::MdiChild);
    threads.insert(window->thread);
  }
  EXPECT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads.count(programThread_), 0u);
  for (const int thread : threads)
    EXPECT_EQ(rt::RecordedStackSize(thread), 25000);

  // The window's own toolbar, its list and its buttons.
  const struct {
    int control;
    const char* text;
    const char* icon;
  } controls[] = {
      {kRefresh, "", "REFRESH2.ICO"},
      {kExplodeTree, "", "EXPTREE2.ICO"},
      {kExplodeBranch, "", "EXPNODE2.ICO"},
      {kCollapseTree, "", "CONTREE2.ICO"},
      {kCollapseBranch, "", "CONNODE2.ICO"},
      {kView, "View", ""},
      {kInsert, "&Insert", ""},
      {kChange, "&Change", ""},
      {kDelete, "&Delete", ""},
      {kHelp, "Help", ""},
      {kClose, "Close", ""},
  };
  for (const auto& c : controls) {
    const rt::ControlSnapshotPtr control = driver.FindControl(kCourseTree, c.control);
    ASSERT_NE(control, nullptr) << c.control;
    EXPECT_EQ(control->text, c.text) << c.control;
    EXPECT_EQ(control->icon, c.icon) << c.control;
  }
  const rt::ControlSnapshotPtr list = driver.FindControl(kCourseTree, kList);
  ASSERT_TRUE(list && list->list);
  EXPECT_EQ(list->kind, rt::ControlKind::List);
  ExpectColumns(2);
}

TEST_F(CourseTreeTest, HelpNamesTheProgramsHelpFileAndTheWindowsTopic) {
  StartProgram();
  OpenTree();
  driver.AnswerButton(rt::DisplayRequest::kOk, "Help",
                      "Help file \"RIVIZO.HLP\" is not available (topic \"~QMClasses\").");
  ASSERT_TRUE(driver.Click(kCourseTree, kHelp));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.Requests().size(), 1u);
}

// A tree still empty offers Insert: the top level's form adds the first course, and the
// tree shows it once the form is done.
TEST_F(CourseTreeTest, AnEmptyTreeOffersInsertOfItsFirstCourse) {
  constexpr char kCourseForm[] = "Adding a Courses Record";
  StartProgram();
  OpenTree();
  ASSERT_TRUE(driver.ListShownEntries(kCourseTree, kList).empty());
  ASSERT_FALSE(driver.FindControl(kCourseTree, kInsert)->disabled);
  ASSERT_TRUE(driver.Click(kCourseTree, kInsert));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_NE(driver.FindWindow(kCourseForm), nullptr);
  ASSERT_TRUE(driver.Click(kCourseForm, courses_form::kDescription));
  ASSERT_TRUE(driver.Type(kCourseForm, courses_form::kDescription, "Optics"));
  ASSERT_TRUE(driver.Key(kCourseForm, rt::key::Tab));
  driver.AnswerButton(rt::DisplayRequest::kNo, "Record Added");
  ASSERT_TRUE(driver.Click(kCourseForm, courses_form::kOk));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.FindWindow(kCourseForm), nullptr);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Optics"}));
}

// Close answers "completed", or "cancelled" to a caller that asked for a selection.
TEST_F(CourseTreeTest, CloseEndsTheWindowWithTheAnswerTheRequestCallsFor) {
  StartProgram();
  for (const auto& [request, response] : {std::pair{0, 1}, std::pair{4, 2}}) {
    std::atomic<int> answered{-1};
    rt::StartThread(
        [request, &answered] {
          PendingRequest = static_cast<uint8_t>(request);
          QMClasses();
          answered = LastResponse;
        },
        0);
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_TRUE(driver.Click(kCourseTree, kClose));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(answered, response) << "request " << request;
  }
}

// A window whose set-up stops before it opens (the program is ending) answers "cancelled"
// and leaves no place behind.
TEST_F(CourseTreeTest, AWindowThatNeverOpenedWritesNoPlacement) {
  StartProgram();
  std::atomic<int> answered{-1};
  rt::WindowRegistry::Instance().SetProgramEnding(true);
  rt::StartThread(
      [&answered] {
        QMClasses();
        answered = LastResponse;
      },
      0);
  const bool idle = driver.WaitIdle();
  rt::WindowRegistry::Instance().SetProgramEnding(false);
  ASSERT_TRUE(idle);
  EXPECT_EQ(answered, 2);
  for (const auto& window : driver.Windows())
    EXPECT_NE(window->caption, kCourseTree);
  EXPECT_EQ(IniText().find("[QMClasses]"), std::string::npos);
}

// The list grows with the window; the record buttons keep their share of the width and
// their distance to the bottom, Help and Close their distance to the corner.
TEST_F(CourseTreeTest, ResizingGrowsTheListAndMovesTheButtonsByTheirRules) {
  StartProgram();
  OpenTree();
  const rt::WindowSnapshotPtr before = driver.FindWindow(kCourseTree);
  ASSERT_NE(before, nullptr);
  std::map<int, rt::Rect> designed;
  for (const int control : {kList, kView, kInsert, kChange, kDelete, kHelp, kClose})
    designed[control] = driver.FindControl(kCourseTree, control)->place;

  ASSERT_TRUE(driver.Resize(kCourseTree, before->place.width + 110, before->place.height + 40));
  ASSERT_TRUE(driver.WaitIdle());
  const rt::WindowSnapshotPtr after = driver.FindWindow(kCourseTree);
  const int dW = after->place.width - before->place.width;
  const int dH = after->place.height - before->place.height;
  ASSERT_GT(dW, 0);
  ASSERT_GT(dH, 0);
  const auto proportional = [&](int x) { return x * after->place.width / before->place.width; };
  for (const auto& [control, was] : designed) {
    const rt::Rect now = driver.FindControl(kCourseTree, control)->place;
    rt::Rect expected = was;
    if (control == kList) {
      // The height grows from the designed one, which the first load fitted to whole lines
      // and so shortened by less than a line.
      const int line = driver.FindControl(kCourseTree, kList)->list->geometry.lineHeight;
      EXPECT_GE(now.height, was.height + dH);
      EXPECT_LT(now.height, was.height + dH + line);
      expected.width += dW;
      expected.height = now.height;
    } else if (control == kHelp || control == kClose) {
      expected.x += dW;
      expected.y += dH;
    } else {
      expected.x = proportional(was.x);
      expected.y += dH;
    }
    EXPECT_EQ(now.x, expected.x) << control;
    EXPECT_EQ(now.y, expected.y) << control;
    EXPECT_EQ(now.width, expected.width) << control;
    EXPECT_EQ(now.height, expected.height) << control;
  }
}

// The place and size are kept under the procedure's name and taken again after a
// restart, the controls laid out for the size taken.
TEST_F(CourseTreeTest, AMovedWindowReopensAtItsPlaceAfterARestart) {
  StartProgram();
  OpenTree();
  const rt::Rect designed = driver.FindWindow(kCourseTree)->place;
  const rt::Rect designedList = driver.FindControl(kCourseTree, kList)->place;
  EXPECT_EQ(IniText().find("[QMClasses]"), std::string::npos);
  ASSERT_TRUE(driver.Move(kCourseTree, designed.x + 30, designed.y + 20));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Resize(kCourseTree, designed.width + 60, designed.height + 30));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Click(kCourseTree, kClose));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_NE(IniText().find("[QMClasses]"), std::string::npos);
  EndProgram();

  StartProgram();
  OpenTree();
  const rt::Rect reopened = driver.FindWindow(kCourseTree)->place;
  EXPECT_EQ(reopened.x, designed.x + 30);
  EXPECT_EQ(reopened.y, designed.y + 20);
  EXPECT_EQ(reopened.width, designed.width + 60);
  EXPECT_EQ(reopened.height, designed.height + 30);
  EXPECT_EQ(driver.FindControl(kCourseTree, kList)->place.width, designedList.width + 60);
}

}  // namespace
}  // namespace school::test
