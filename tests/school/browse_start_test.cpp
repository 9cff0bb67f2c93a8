// `BrowseStudents` opens and gains focus under the runtime's start lock: it and another
// browse started together both open and work, switching between windows never leaves the
// lock held, and closing it ends without a hang.
#include <atomic>
#include <string>

#include "runtime/threads/start_lock.h"
#include "runtime/ui/events/event_loop.h"
#include "tests/school/browse_fixture.h"

namespace school::test {
namespace {

constexpr char kStudents[] = "Browse the Students File";
constexpr char kTeachers[] = "Browse the Teachers File";
constexpr char kMajors[] = "Browse the Majors File";

class BrowseStartTest : public BrowseTest {};

// The students' browse as the frame starts it, counting the open-window events its handler
// receives and the list's first fills (the order applied by force).
std::atomic<int> openEvents{0};
std::atomic<int> firstFills{0};

class CountingController : public BrowseStudentsController {
 public:
  using BrowseStudentsController::BrowseStudentsController;
  fw::Level OnWindowEvent() override {
    if (rt::CurrentEvent() == rt::event::OpenWindow) ++openEvents;
    return BrowseStudentsController::OnWindowEvent();
  }
};

class CountingBrowser : public BrowseStudentsBrowser {
 public:
  using BrowseStudentsBrowser::BrowseStudentsBrowser;
  void ChooseSortOrder(bool force) override {
    if (force) ++firstFills;
    BrowseStudentsBrowser::ChooseSortOrder(force);
  }
};

void CountedBrowseStudents() {
  RunBrowse<CountingController, CountingBrowser, BrowseStudentsResizer>(BrowseStudentsSpec());
}

TEST_F(BrowseStartTest, StartedTogetherWithAnotherBrowseBothOpenAndWork) {
  rt::test::RunOn(frameThread, [] {
    rt::StartThread(BrowseStudents, 50000);
    rt::StartThread(BrowseTeachers, 50000);
  });
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Shows(kStudents));
  ASSERT_TRUE(Shows(kTeachers));
  EXPECT_EQ(rt::StartLockHolder(), 0);
  EXPECT_EQ(Focus(kStudents), 1);
  EXPECT_EQ(Column(kStudents, 1, 1), (Strings{"baker", "Smith", "Jones", "Adams"}));
  EXPECT_EQ(Column(kTeachers, 1, 2), (Strings{"Baker", "Hale", "Ortiz"}));

  // Many switches, a minimise and a restore; the lock is let go after each.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(driver.Activate(i % 2 == 0 ? kStudents : kTeachers));
    ASSERT_TRUE(driver.WaitIdle());
  }
  ASSERT_TRUE(driver.Minimize(kStudents));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Restore(kStudents));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Activate(kStudents));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(driver.IsActive(*driver.FindWindow(kStudents)));
  EXPECT_EQ(rt::StartLockHolder(), 0);

  // Another window started from the frame opens, and the students' list still locates.
  Start(BrowseMajors);
  EXPECT_TRUE(Shows(kMajors));
  ASSERT_TRUE(driver.ChooseTab(kStudents, 5, 2));
  ASSERT_TRUE(driver.SelectRow(kStudents, 1, 1));
  ASSERT_TRUE(Typed(kStudents, "S"));
  EXPECT_EQ(Selected(kStudents, 1, 1), "Smith");
  for (const char* title : {kMajors, kTeachers, kStudents}) {
    ASSERT_TRUE(driver.Close(title));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_FALSE(Shows(title));
  }
  EXPECT_EQ(rt::StartLockHolder(), 0);
}

// The start lock turns the open-window event into notifications until the window is active
// and then lets it pass once: one first fill, the focus on the list, whatever the windows do
// afterwards.
TEST_F(BrowseStartTest, ItsOpenWindowEventIsHandledOnce) {
  openEvents = 0;
  firstFills = 0;
  Start(CountedBrowseStudents);
  ASSERT_TRUE(Shows(kStudents));
  EXPECT_EQ(openEvents, 1);
  EXPECT_EQ(firstFills, 1);
  EXPECT_EQ(Focus(kStudents), 1);
  EXPECT_EQ(Column(kStudents, 1, 1), (Strings{"baker", "Smith", "Jones", "Adams"}));

  Start(BrowseTeachers);
  for (const char* title : {kStudents, kTeachers, kStudents}) {
    ASSERT_TRUE(driver.Activate(title));
    ASSERT_TRUE(driver.WaitIdle());
  }
  ASSERT_TRUE(driver.Minimize(kStudents));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Restore(kStudents));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(openEvents, 1);
  EXPECT_EQ(firstFills, 1);
  EXPECT_EQ(rt::StartLockHolder(), 0);
  for (const char* title : {kTeachers, kStudents}) {
    ASSERT_TRUE(driver.Close(title));
    ASSERT_TRUE(driver.WaitIdle());
  }
}

// Its close-window event passes the filter once the window is active: the thread ends.
TEST_F(BrowseStartTest, ClosingItEndsItsThreadAndLeavesNoLockHeld) {
  Start(BrowseStudents);
  ASSERT_TRUE(driver.Close(kStudents));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kStudents));
  EXPECT_EQ(rt::StartLockHolder(), 0);
  Start(BrowseStudents);
  EXPECT_TRUE(Shows(kStudents));
  ASSERT_TRUE(driver.Close(kStudents));
  ASSERT_TRUE(driver.WaitIdle());
}

}  // namespace
}  // namespace school::test
