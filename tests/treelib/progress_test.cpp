/*
 * Tests the progress bar a tree window shows during a load. Each test starts the window on a
 * thread of its own through the driver and runs its steps there one task at a time. Between steps
 * the test clock is moved to cross the bar's delay. The checks read the bar control's properties:
 * it stays hidden until the delay from the clock's start has passed, never moves back, is held to
 * its range, hides and disables on the Close matching the first Open, and is put right when
 * something else changes it.
 */
#include <gtest/gtest.h>

#include "runtime/text/date_time.h"
#include "tests/treelib/tree_fixture.h"

namespace treelib::test {
namespace {

// Reads an integer property of the progress control, as the test runtime holds it.
int64_t Bar(rt::Prop prop) {
  return rt::test::IntegerProperty(TreeProgressControl, prop);
}

class ProgressTest : public TreeTest {
 protected:
  // Runs the steps on the tree window's thread, one task at a time, the clock moved by the
  // test in between.
  void Step(std::function<void()> step) {
    rt::test::RunOn(thread_, std::move(step));
    // Waiting for idle after each step means the clock moves only between steps, so one step sees
    // one clock value throughout.
    ASSERT_TRUE(driver.WaitIdle());
  }
  void Start() {
    thread_ = driver.Run([] {
      TreeFiles files;
      TreeWindow window(files);
      window.Execute();
    });
    ASSERT_TRUE(driver.WaitIdle());
  }
  void End() {
    // Closing the window by its caption ends Execute, and with it the thread Start began.
    ASSERT_TRUE(driver.Close(kCaption));
    ASSERT_TRUE(driver.WaitEnd());
  }
  int thread_ = 0;
};

TEST_F(ProgressTest, BarShowsAfterTheDelayNeverMovesBackAndStaysInRange) {
  Start();
  // Static, so the captureless step lambdas can reach the same bar across steps; the later tests'
  // statics serve the same purpose.
  static TreeProgress progress;
  Step([] {
    ASSERT_EQ(progress.Open(TreeProgressType, TreeProgressControl), TreeProgressControl);
    progress.SetDelay(200);
    progress.StartClock();
  });
  // One short of the 200 delay: the update leaves the bar hidden at 0. One more tick reaches the
  // delay, and the same update then shows 50.
  driver.AdvanceClock(199);
  Step([] {
    progress.Update(100, 0.5);
    EXPECT_EQ(Bar(rt::Prop::Progress), 0);
    EXPECT_EQ(Bar(rt::Prop::Hide), 1);
  });
  driver.AdvanceClock(1);
  Step([] {
    progress.Update(100, 0.5);
    EXPECT_EQ(Bar(rt::Prop::Progress), 50);
    EXPECT_EQ(Bar(rt::Prop::Hide), 0);
    // 0.25 after 0.5 leaves the bar at 50, since it never moves back; 3.0 gives 300, which is held
    // to the range high of 100.
    progress.Update(100, 0.25);
    EXPECT_EQ(Bar(rt::Prop::Progress), 50);
    progress.Update(100, 3.0);
    EXPECT_EQ(Bar(rt::Prop::Progress), 100);
    EXPECT_EQ(Bar(rt::Prop::RangeHigh), 100);
  });
  Step([] {
    // A second Open nests, so the first Close leaves the bar shown and the second hides and
    // disables it; a third Close leaves the count at 0.
    progress.Open(TreeProgressType, TreeProgressControl);
    progress.Close();
    EXPECT_EQ(Bar(rt::Prop::Hide), 0);
    progress.Close();
    EXPECT_EQ(Bar(rt::Prop::Hide), 1);
    EXPECT_EQ(Bar(rt::Prop::Disable), 1);
    progress.Close();
    EXPECT_EQ(progress.ACTIVECOUNT, 0);
    progress.Destruct();
  });
  End();
}

// The delay is worked out again whenever the clock's start or the delay changes: a bar
// waiting for one delay shows at once when it is made shorter or the start earlier.
TEST_F(ProgressTest, AShorterDelayOrAnEarlierStartShowsTheBarAtTheNextUpdate) {
  Start();
  static TreeProgress progress;
  progress.ACTIVECOUNT = 0;
  Step([] {
    progress.Open(TreeProgressType, TreeProgressControl);
    progress.SetDelay(200);
    progress.StartClock();
    progress.Update(100, 0.5);
    EXPECT_EQ(Bar(rt::Prop::Hide), 1);
    progress.SetDelay(0);
    progress.Update(100, 0.5);
    EXPECT_EQ(Bar(rt::Prop::Hide), 0);
    EXPECT_EQ(Bar(rt::Prop::Progress), 50);
    progress.Close();
    progress.Open(TreeProgressType, TreeProgressControl);
    progress.SetDelay(200);
    progress.StartClock();
    progress.Update(100, 0.25);
    EXPECT_EQ(Bar(rt::Prop::Hide), 1);
    // Moving the start back by 300, more than the 200 delay, lets the next update show 25 at once.
    progress.CLOCKSTARTTIME -= 300;
    progress.Update(100, 0.25);
    EXPECT_EQ(Bar(rt::Prop::Hide), 0);
    EXPECT_EQ(Bar(rt::Prop::Progress), 25);
    progress.Close();
    progress.Destruct();
  });
  End();
}

// Once the delay is over the bar follows every update, until the clock starts again or the
// delay grows: then it waits again and does not move.
TEST_F(ProgressTest, AnOverDelayWaitsAgainForANewStartOrALongerDelay) {
  Start();
  static TreeProgress progress;
  static int way = 0;
  // way 0 restarts the clock, way 1 writes the current clock in as the start, and way 2 lengthens
  // the delay; after each, the 0.9 update leaves the bar at 20.
  for (way = 0; way < 3; ++way) {
    Step([] {
      progress.ACTIVECOUNT = 0;
      progress.Open(TreeProgressType, TreeProgressControl);
      progress.SetDelay(200);
      progress.StartClock();
    });
    driver.AdvanceClock(200);
    Step([] {
      progress.Update(100, 0.1);
      ASSERT_EQ(Bar(rt::Prop::Progress), 10) << way;
      progress.Update(100, 0.2);
      ASSERT_EQ(Bar(rt::Prop::Progress), 20) << way;
      if (way == 0) progress.StartClock();
      if (way == 1) progress.CLOCKSTARTTIME = static_cast<int32_t>(rt::Clock());
      if (way == 2) progress.SetDelay(300);
      progress.Update(100, 0.9);
      EXPECT_EQ(Bar(rt::Prop::Progress), 20) << way;
      progress.Close();
    });
  }
  Step([] { progress.Destruct(); });
  End();
}

// Updates that change nothing trust what they last read of the bar; a change made to the
// bar by any other path between two updates is seen and put right at the next one.
struct BehindTheBar {
  const char* what;
  void (*change)();
};

// Each entry changes the bar behind TreeProgress's back; the next update must restore it to shown,
// enabled, range 0 to 100 and progress 50.
const BehindTheBar kBehindTheBar[] = {
    {"hidden", [] { rt::HideControls(TreeProgressControl); }},
    {"moved back", [] { rt::SetControlProperty(TreeProgressControl, rt::Prop::Progress, 10); }},
    {"range changed",
     [] { rt::SetControlProperty(TreeProgressControl, rt::Prop::RangeHigh, int64_t{40}); }},
    {"range low changed",
     [] { rt::SetControlProperty(TreeProgressControl, rt::Prop::RangeLow, int64_t{5}); }},
    {"made again",
     [] {
       rt::DestroyControls(TreeProgressControl);
       rt::CreateControl(TreeProgressControl, rt::ControlKind::Progress);
     }},
};

TEST_F(ProgressTest, ABarChangedBetweenUpdatesIsPutRightAtTheNext) {
  Start();
  static TreeProgress progress;
  static const BehindTheBar* change = nullptr;
  for (const BehindTheBar& c : kBehindTheBar) {
    change = &c;
    Step([] {
      progress.ACTIVECOUNT = 0;
      progress.Open(TreeProgressType, TreeProgressControl);
      progress.SetDelay(0);
      progress.StartClock();
      // The repeated 0.5 and the lower 0.4 are updates that change nothing, the ones that trust
      // what was last read of the bar.
      progress.Update(100, 0.5);
      progress.Update(100, 0.5);
      progress.Update(100, 0.4);
      ASSERT_EQ(Bar(rt::Prop::Progress), 50) << change->what;
      change->change();
      progress.Update(100, 0.5);
      EXPECT_EQ(Bar(rt::Prop::Hide), 0) << change->what;
      EXPECT_EQ(Bar(rt::Prop::Disable), 0) << change->what;
      EXPECT_EQ(Bar(rt::Prop::RangeLow), 0) << change->what;
      EXPECT_EQ(Bar(rt::Prop::RangeHigh), 100) << change->what;
      EXPECT_EQ(Bar(rt::Prop::Progress), 50) << change->what;
      progress.Close();
    });
    // Read through the driver after Close, outside the window's thread: the bar still holds 50.
    EXPECT_EQ(driver.FindControl(kCaption, TreeProgressControl)->progress, 50) << c.what;
  }
  Step([] { progress.Destruct(); });
  End();
}

TEST_F(ProgressTest, ALoadStartedBeforeMidnightStillShowsTheBar) {
  Start();
  static TreeProgress progress;
  progress.ACTIVECOUNT = 0;
  Step([] {
    progress.Open(TreeProgressType, TreeProgressControl);
    progress.SetDelay(200);
    // The start is placed just before midnight; the next update must still show the bar, at 10 ×
    // 0.5 = 5.
    progress.CLOCKSTARTTIME = static_cast<int32_t>(rt::ClockValue(23, 59, 59, 0));
  });
  Step([] {
    progress.Update(10, 0.5);
    EXPECT_EQ(Bar(rt::Prop::Progress), 5);
    progress.Close();
    progress.Destruct();
  });
  End();
}

TEST_F(ProgressTest, OpenWithoutAControlMakesNothing) {
  Start();
  Step([] {
    TreeProgress progress;
    // Open with control 0 returns 0 and makes no bar, so Update and Close touch nothing and the
    // control's Type reads 0.
    EXPECT_EQ(progress.Open(TreeProgressType, 0), 0);
    progress.Update(100, 1.0);
    EXPECT_EQ(Bar(rt::Prop::Type), 0);
    progress.Close();
  });
  End();
}

TEST_F(ProgressTest, TheTreesBarCoversTheListHeader) {
  Start();
  Step([] {
    rt::SetControlProperty(kList, rt::Prop::LineHeight, int64_t{10});
    TreeFiles files;
    TreeWindow other(files);
    TestTree tree;
    TreeRow row;
    rt::Queue queue(row);
    fw::PopupMenu popup;
    tree.SetUp(kList, queue, other, popup, nullptr);
    ASSERT_EQ(tree.ShowProgress(), TreeProgressControl);
    const rt::Rect place = rt::GetControlPosition(TreeProgressControl);
    const int64_t header = rt::test::IntegerProperty(kList, rt::Prop::HeaderHeight);
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.width, 200);
    // The bar starts at the list's left edge, is 200 wide and takes the header's height, or 7 when
    // the list reports none.
    EXPECT_EQ(place.height, header > 0 ? header : 7);
    // ShowProgress gives the tree's bar the 200 delay.
    EXPECT_EQ(tree.PROGRESS->DELAY, 200);
    tree.TearDown();
  });
  End();
}

}  // namespace
}  // namespace treelib::test
