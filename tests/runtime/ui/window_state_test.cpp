/*
 * Drives a headless frame and an MDI child, each looping on its own runtime thread, to check
 * window placement, lazy redisplay, per-control change marks and the lifetime of snapshots. Work
 * meant for the child goes through RunOn, which queues it for the child's loop. The test then
 * waits on driver.WaitIdle before reading what the driver shows or what the task stored in
 * captured locals. The child's log records the events its handler receives, and Take both empties
 * the log and returns what was recorded. Every fixture test ends with End, which closes the frame.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/runtime/ui/window_test_support.h"

#include "runtime/threads/thread_data.h"
#include "runtime/ui/window/window.h"

namespace rt::test {
namespace {

using Log = std::vector<std::string>;

// Adds nothing to WindowTest; it only groups these cases under their own name.
class WindowStateTest : public WindowTest {};

// One restore: the state passed in, the state expected back, and whether SetWindowState should
// report ValueClamped.
struct StateCase {
  const char* what;
  WindowState in;
  WindowState out;
  bool clamped;
};

// The headless screen is 1024 x 768 dialog units; the window's minimum is 50 x 40.
const StateCase kStates[] = {
    {"normal", {{10, 20, 300, 200}, false, false}, {{10, 20, 300, 200}, false, false}, false},
    {"maximised", {{10, 20, 300, 200}, true, false}, {{10, 20, 300, 200}, true, false}, false},
    {"minimised", {{30, 40, 300, 200}, false, true}, {{30, 40, 300, 200}, false, true}, false},
    {"both: maximised", {{30, 40, 300, 200}, true, true}, {{30, 40, 300, 200}, true, false}, false},
    {"off-screen",
     {{5000, 3000, 300, 200}, false, false},
     {{724, 568, 300, 200}, false, false},
     true},
    {"negative", {{-50, -10, 300, 200}, false, false}, {{0, 0, 300, 200}, false, false}, true},
    {"absurd size", {{0, 0, 100000, -5}, false, false}, {{0, 0, 32000, 40}, false, false}, true},
    {"below the minimum",
     {{10, 10, 20, 20}, false, false},
     {{10, 10, 50, 40}, false, false},
     false},
};

// What the task observed for one case straight after the restore: the state GetWindowState
// returns, the place and flags read through the window's properties, and whether the error code
// was ValueClamped.
struct StateSeen {
  WindowState state;
  Rect place;  // PROP:Xpos ... Height
  bool maximized = false;
  bool minimized = false;
  bool clamped = false;
};

TEST_F(WindowStateTest, RestoringAStateClampsWhatIsOutOfReachAndRaisesOneSized) {
  StartFrame();
  Child a("A");
  StartChild(a);
  // Discards the events the opening raised, so the final comparison sees only what the restores
  // caused.
  a.log.Take();
  std::vector<StateSeen> seen;
  RunOn(a.thread, [&seen] {
    // The minimum is set before the loop, so the below-minimum case is raised to 50 by 40.
    SetControlProperty(0, Prop::MinWidth, 50);
    SetControlProperty(0, Prop::MinHeight, 40);
    for (const StateCase& c : kStates) {
      StateSeen s;
      // Worked cases: the off-screen window at 5000,3000 with a 300 by 200 size lands at 724,568,
      // which is the 1024 by 768 screen less that size. A width of 100000 stops at 32000 and a
      // height of -5 rises to the 40 minimum. Raising 20 by 20 to the minimum is not reported as
      // clamping.
      SetWindowState(nullptr, c.in);
      s.clamped = ErrorCode() == ValueClamped;
      s.state = GetWindowState(nullptr);
      s.place = {static_cast<int>(IntegerProperty(0, Prop::Xpos)),
                 static_cast<int>(IntegerProperty(0, Prop::Ypos)),
                 static_cast<int>(IntegerProperty(0, Prop::Width)),
                 static_cast<int>(IntegerProperty(0, Prop::Height))};
      s.maximized = IntegerProperty(0, Prop::Maximized) != 0;
      s.minimized = IntegerProperty(0, Prop::Minimized) != 0;
      seen.push_back(s);
    }
  });
  // WaitIdle lets the task finish before this thread reads seen.
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_EQ(seen.size(), std::size(kStates));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const StateCase& c = kStates[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(seen[i].state.normal, c.out.normal);
    EXPECT_EQ(seen[i].state.maximized, c.out.maximized);
    EXPECT_EQ(seen[i].state.minimized, c.out.minimized);
    EXPECT_EQ(seen[i].maximized, c.out.maximized);
    EXPECT_EQ(seen[i].minimized, c.out.minimized);
    EXPECT_EQ(seen[i].clamped, c.clamped);
    // The place is compared only when the window is neither maximised nor minimised. The case
    // asking for both comes back maximised and not minimised.
    if (!c.out.maximized && !c.out.minimized) {
      EXPECT_EQ(seen[i].place, c.out.normal);
    }
  }
  // All those size changes were made within one handler: one Sized.
  EXPECT_EQ(a.log.Take(), (Log{"561:0"}));
  // The driver shows only the last case's place, 50 by 40 at 10,10.
  EXPECT_EQ(driver.FindWindow("A")->place, (Rect{10, 10, 50, 40}));
  End();
}

TEST_F(WindowStateTest, UserStateChangesRaiseSizedAndKeepTheNormalPlace) {
  StartFrame();
  Child a("A");
  StartChild(a);
  a.log.Take();
  RunOn(a.thread, [] {
    SetControlProperty(0, Prop::Width, 250);
    SetControlProperty(0, Prop::Height, 150);
    SetControlProperty(0, Prop::MinHeight, 40);
  });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(a.log.Take(), (Log{"561:0"}));  // merged

  // Maximize and Restore are each waited for, so each raises its own Sized. The move and resize
  // that follow arrive together and give the third.
  ASSERT_TRUE(driver.Maximize("A"));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(driver.FindWindow("A")->maximized);
  ASSERT_TRUE(driver.Restore("A"));
  ASSERT_TRUE(driver.WaitIdle());  // else the resize below may merge with the restore
  ASSERT_TRUE(driver.Move("A", 30, 40));
  // The height of 10 is raised to the minimum of 40 set above, as the shown place confirms.
  ASSERT_TRUE(driver.Resize("A", 120, 10));  // below the minimum height
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(a.log.Take(), (Log{"561:0", "561:0", "561:0"}));
  WindowSnapshotPtr shown = driver.FindWindow("A");
  EXPECT_FALSE(shown->maximized);
  EXPECT_EQ(shown->place, (Rect{30, 40, 120, 40}));
  // Minimising keeps the normal place that the move and resize left, and GetWindowState reports
  // that place together with the minimised flag.
  ASSERT_TRUE(driver.Minimize("A"));
  ASSERT_TRUE(driver.WaitIdle());
  WindowState state;
  RunOn(a.thread, [&state] { state = GetWindowState(nullptr); });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(state.minimized);
  EXPECT_EQ(state.normal, (Rect{30, 40, 120, 40}));
  End();
}

TEST_F(WindowStateTest, UserChangesArrivingWhileSizedIsPendingMergeIntoOne) {
  StartFrame();
  Child a("A");
  StartChild(a);
  a.log.Take();
  // While the thread is busy the user's changes wait in its queue, the Sized of the first
  // still to come; the posted event between them keeps its place after that Sized.
  std::promise<void> release;
  // The task blocks the child's loop until release is set. The future is shared because the lambda
  // must stay copyable inside std::function, and a shared_future can be copied while a plain
  // future cannot.
  RunOn(a.thread, [done = release.get_future().share()] { done.wait(); });
  ASSERT_TRUE(driver.Resize("A", 150, 90));
  ASSERT_TRUE(driver.Maximize("A"));
  PostEvent(event::FirstProgramEvent + 1, 0, a.thread);
  ASSERT_TRUE(driver.Restore("A"));
  ASSERT_TRUE(driver.Move("A", 5, 6));
  ASSERT_TRUE(driver.Resize("A", 170, 95));
  // Releasing the loop lets it handle the queued changes: one Sized for all of them, then the
  // posted program event. The shown place is the one from the last move and resize.
  release.set_value();
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(a.log.Take(), (Log{"561:0", "1025:0"}));
  WindowSnapshotPtr shown = driver.FindWindow("A");
  EXPECT_FALSE(shown->maximized);
  EXPECT_EQ(shown->place, (Rect{5, 6, 170, 95}));

  // Once delivered, the next change raises its own.
  ASSERT_TRUE(driver.Resize("A", 160, 80));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(a.log.Take(), (Log{"561:0"}));
  End();
}

TEST_F(WindowStateTest, ResizersReadTheDesignedPlaceOfResourceControlsOnly) {
  StartFrame();
  Child a("A");
  StartChild(a);
  Rect designed, moved, made;
  int madeError = 0;
  RunOn(a.thread, [&] {
    // Moving control 2 changes its current place but not its designed one, which stays the
    // 60,10,40,12 that RegisterChild gave ?N.
    SetControlPosition(kNumber, {1, 2, 3, 4});
    moved = GetControlPosition(kNumber);
    designed = DesignedControlPosition(kNumber);
    // A control created at run time has no resource, so its designed place comes back as an empty
    // Rect and InvalidControl is set.
    const int bar = CreateControl(0, ControlKind::Progress);
    made = DesignedControlPosition(bar);
    madeError = ErrorCode();
  });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(moved, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(designed, (Rect{60, 10, 40, 12}));
  EXPECT_EQ(made, Rect{});
  EXPECT_EQ(madeError, InvalidControl);
  End();
}

// The wait cursor set for a long piece of work shows while the display is lazy.
TEST_F(WindowStateTest, LazyDisplayHoldsEverythingBackButProgressBarsAndTheCursor) {
  StartFrame();
  Child a("A");
  StartChild(a);
  RunOn(a.thread, [&a] {
    // The wait cursor and the progress bar reach the driver while the display is lazy. The String
    // bound to NAME keeps its ten blanks until lazy display is turned off.
    SetMouseCursor(1);
    SetControlProperty(kSystemTarget, Prop::LazyDisplay, 1);
    CreateControl(4050, ControlKind::Progress);
    UnhideControls(4050);
    SetControlProperty(4050, Prop::Progress, 40);
    // Overwrites the first seven of the ten characters, keeping the length the String binding was
    // made with, so the display later reads Changed padded with three spaces.
    a.name.replace(0, 7, "Changed");
    DisplayControls();
  });
  ASSERT_TRUE(driver.WaitIdle());
  const ControlSnapshotPtr bar = driver.FindControl("A", 4050);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->progress, 40);
  EXPECT_TRUE(bar->visible);
  EXPECT_EQ(driver.FindControl("A", kDisplay)->text, "          ");
  EXPECT_EQ(driver.FindWindow("A")->cursor, 1);
  RunOn(a.thread, [] { SetControlProperty(4050, Prop::Progress, 70); });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.FindControl("A", 4050)->progress, 70);
  EXPECT_EQ(driver.FindControl("A", kDisplay)->text, "          ");
  // Turning lazy display off lets the held-back text through, and resetting the cursor then shows
  // as 0.
  RunOn(a.thread, [] {
    SetControlProperty(kSystemTarget, Prop::LazyDisplay, 0);
    SetMouseCursor(0);
  });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.FindControl("A", kDisplay)->text, "Changed   ");
  EXPECT_EQ(driver.FindWindow("A")->cursor, 0);
  End();
}

// Each change of what a control keeps itself gives it a new mark; reading it, displaying it
// when it is bound to nothing and publishing keep it; a control made again under its number has
// another.
struct MarkCase {
  // One change: its label, the control whose mark it should alter, and the change itself, run on
  // the child's thread.
  const char* what;
  int control;
  void (*change)();
};

// Each entry changes something its control keeps itself. The "made again" entry destroys and
// recreates 4050, and the recreated control must get a mark different from the old one.
const MarkCase kMarkChanges[] = {
    {"progress", 4050, [] { SetControlProperty(4050, Prop::Progress, 40); }},
    {"range", 4050, [] { SetControlProperty(4050, Prop::RangeHigh, 60); }},
    {"hide property", 4050, [] { SetControlProperty(4050, Prop::Hide, 1); }},
    {"text", kName, [] { SetControlProperty(kName, Prop::Text, "Other"); }},
    {"tip", kName, [] { SetControlProperty(kName, Prop::Tip, "A tip"); }},
    {"hidden", kName, [] { HideControls(kName); }},
    {"shown", kName, [] { UnhideControls(kName); }},
    {"disabled", kName, [] { DisableControls(kName); }},
    {"enabled", kName, [] { EnableControls(kName); }},
    {"moved", kName,
     [] {
       SetControlPosition(kName, {1, 2, 30, 10});
     }},
    {"made again", 4050,
     [] {
       DestroyControls(4050);
       CreateControl(4050, ControlKind::Progress);
     }},
};

TEST_F(WindowStateTest, AControlsChangeMarkChangesWithEveryChangeOfItsOwnProperties) {
  StartFrame();
  Child a("A");
  StartChild(a);
  RunOn(a.thread, [] {
    CreateControl(4050, ControlKind::Progress);
    // No control 999 exists and its mark reads as 0, so the non-zero check in the loop tells a
    // live control from none.
    EXPECT_EQ(ControlChangeMark(999), 0u);
    for (const MarkCase& c : kMarkChanges) {
      const uint64_t before = ControlChangeMark(c.control);
      ASSERT_NE(before, 0u) << c.what;
      c.change();
      const uint64_t after = ControlChangeMark(c.control);
      EXPECT_NE(after, before) << c.what;
      EXPECT_NE(after, 0u) << c.what;
      // Reading properties and displaying the unbound 4050 must leave the mark where the change
      // set it.
      GetControlProperty(c.control, Prop::Text);
      GetControlProperty(c.control, Prop::Progress);
      DisplayControls(4050);  // unbound: nothing to read again
      EXPECT_EQ(ControlChangeMark(c.control), after) << c.what;
    }
  });
  ASSERT_TRUE(driver.WaitIdle());
  // Publication, and the user's typing, which changes the entry's mark too.
  uint64_t before = 0;
  // The two reads run as separate tasks with a WaitIdle between them, so the child publishes in
  // between; equal marks show that publishing does not change the mark.
  RunOn(a.thread, [&before] { before = ControlChangeMark(kName); });
  ASSERT_TRUE(driver.WaitIdle());
  uint64_t published = 0;
  RunOn(a.thread, [&published] { published = ControlChangeMark(kName); });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(published, before);
  // Typing into the entry must change its mark just as a program change does.
  ASSERT_TRUE(driver.Type("A", kName, "Typed"));
  ASSERT_TRUE(driver.WaitIdle());
  uint64_t typed = 0;
  RunOn(a.thread, [&typed] { typed = ControlChangeMark(kName); });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_NE(typed, before);
  End();
}

// A thread's windows let go with its data (as a runtime thread's end lets them go) are
// made afresh on the next call, never the ones let go.
TEST(ThreadWindowsTest, LetGoWithTheThreadsDataTheyAreMadeAfresh) {
  std::thread([] {
    // The thread runs outside the runtime, and clearing its data drops its ThreadWindows. The next
    // call must make a fresh one with keyCode 0, the same object that ThreadData<ThreadWindows>
    // returns, and then keep returning it.
    ThreadWindows& first = CurrentThreadWindows();
    first.keyCode = 7;
    EXPECT_EQ(&CurrentThreadWindows(), &first);
    detail::CurrentThreadData().Clear();
    ThreadWindows& again = CurrentThreadWindows();
    EXPECT_EQ(again.keyCode, 0);
    EXPECT_EQ(&again, &ThreadData<ThreadWindows>());
    EXPECT_EQ(&CurrentThreadWindows(), &again);
  }).join();
}

// A test reads what it holds while the program goes on publishing: each publication may
// replace the control's snapshot the driver handed out.
TEST_F(WindowStateTest, AControlReadThroughTheDriverStaysReadableAfterRepublication) {
  StartFrame();
  Child a("A");
  StartChild(a);
  const std::string first = "The first prompt, long enough to live on the heap";
  const std::string second = "A second prompt that replaces the first one entirely";
  RunOn(a.thread, [&first] { SetControlProperty(kNumberPrompt, Prop::Text, first); });
  ASSERT_TRUE(driver.WaitIdle());
  // held keeps the snapshot with the first text. The three republications below may replace the
  // driver's snapshot, but held must stay readable with its old text.
  const ControlSnapshotPtr held = driver.FindControl("A", kNumberPrompt);
  ASSERT_NE(held, nullptr);
  for (int round = 0; round < 3; ++round) {
    RunOn(a.thread, [&second, round] {
      SetControlProperty(kNumberPrompt, Prop::Text, second + std::to_string(round));
    });
    ASSERT_TRUE(driver.WaitIdle());
  }
  EXPECT_EQ(held->text, first);
  // A fresh lookup returns the latest text, from round 2, while an unknown control number gives
  // null.
  EXPECT_EQ(driver.FindControl("A", kNumberPrompt)->text, second + "2");
  EXPECT_EQ(driver.FindControl("A", 999), nullptr);
  End();
}

}  // namespace
}  // namespace rt::test
