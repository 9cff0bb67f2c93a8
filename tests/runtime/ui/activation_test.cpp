/*
 * Tests which thread's window is active and which events each window thread logs when windows are
 * opened and switched, when the toolbar and menu are used, when a nested form returns, and when
 * keystrokes are queued. Each test starts the frame and its children through WindowTest, drives
 * the interface through driver, waits until it is idle, and then compares the logs it takes.
 */
#include <gtest/gtest.h>

#include "tests/runtime/ui/window_test_support.h"

namespace rt::test {
namespace {

using Log = std::vector<std::string>;

// True when the active thread number kept on the system target is the calling thread's, so it must
// run on the window's own thread.
bool CallerIsActive() {
  return IntegerProperty(kSystemTarget, Prop::Active) == CurrentThread();
}

// Notes, at OpenWindow and GainFocus, whether the window was already the active one.
void NoteActivation(Child& child) {
  // The handler captures child by reference, so child must outlive its thread. It logs activation
  // only at window open and focus gain, and logs every accepted control.
  child.handle = [&child] {
    if (CurrentEvent() == event::OpenWindow || CurrentEvent() == event::GainFocus) {
      child.log.Add(CallerIsActive() ? "active" : "inactive");
    }
    if (CurrentEvent() == event::Accepted) {
      child.log.Add("accepted " + std::to_string(AcceptedControl()));
    }
  };
}

int64_t ActiveThread() {
  return IntegerProperty(kSystemTarget, Prop::Active);
}

class ActivationTest : public WindowTest {};

TEST_F(ActivationTest, SwitchingRaisesLoseFocusThenGainFocusThenSelectedOnTheRegainedControl) {
  StartFrame();
  Child a("A");
  Child b("B");
  NoteActivation(a);
  NoteActivation(b);
  StartChild(a);
  // A new child is active before its focus events arrive.
  EXPECT_EQ(a.log.Take(), (Log{"515:0", "active", "518:0", "active"}));
  // Both children show the same four entries, which is what these Log checks compare.
  EXPECT_EQ(frameLog.Take(), (Log{"515:0", "518:0", "517:0"}));
  StartChild(b);
  EXPECT_EQ(a.log.Take(), (Log{"517:0"}));
  EXPECT_EQ(b.log.Take(), (Log{"515:0", "active", "518:0", "active"}));

  ASSERT_TRUE(driver.Activate("A"));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(b.log.Take(), (Log{"517:0"}));
  EXPECT_EQ(a.log.Take(), (Log{"518:0", "active", "257:2"}));
  EXPECT_EQ(ActiveThread(), a.thread.load());

  // A is already active, so this Activate adds nothing to A's later log.
  ASSERT_TRUE(driver.Activate("A"));  // already active: nothing
  ASSERT_TRUE(driver.ClickMdiBackground());
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(a.log.Take(), (Log{"517:0"}));
  EXPECT_EQ(frameLog.Take(), (Log{"518:0"}));
  EXPECT_EQ(ActiveThread(), frameThread);
  EXPECT_TRUE(b.log.Take().empty());
  End();
}

TEST_F(ActivationTest, ToolbarAndMenuClicksKeepTheActiveWindowAndReachTheRightThread) {
  StartFrame();
  Child a("A");
  Child b("B");
  NoteActivation(a);
  NoteActivation(b);
  StartChild(a);
  StartChild(b);
  // Logs from starting are cleared, so the checks below see only the clicks.
  a.log.Take();
  b.log.Take();
  frameLog.Take();

  ASSERT_TRUE(driver.ToolbarButton(3001));
  ASSERT_TRUE(driver.MenuItem(MenuNumber("?BROWSE")));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(ActiveThread(), b.thread.load());
  // The press is forwarded to the active window's thread, which reads it as its own.
  EXPECT_EQ(b.log.Take(), (Log{"1:3001", "accepted 3001"}));
  EXPECT_EQ(frameLog.Take(), (Log{"1:" + std::to_string(MenuNumber("?BROWSE"))}));
  EXPECT_TRUE(a.log.Take().empty());

  // Runs on A's thread, so the control that is disabled is A's.
  RunOn(a.thread, [] { SetControlProperty(3002, Prop::Disable, 1); });
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.ToolbarButton(3002));  // disabled: nothing
  ASSERT_TRUE(driver.Activate("A"));
  ASSERT_TRUE(driver.ToolbarButton(3003));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(b.log.Take(), (Log{"517:0"}));
  EXPECT_EQ(a.log.Take(), (Log{"518:0", "active", "257:2", "1:3003", "accepted 3003"}));
  EXPECT_EQ(ActiveThread(), a.thread.load());
  End();
}

TEST_F(ActivationTest, ReturnFromANestedFormRegainsFocusDropsTheQueuedLoseFocusThenDelivers) {
  StartFrame();
  Child a("A");
  StartChild(a);
  a.log.Take();
  Child form("Form", "FORM", false);
  form.handle = [] {
    // The form closes itself once OK is accepted, which ends form.Run on A's thread.
    if (AcceptedControl() == kOk) CloseWindow(RunningWindow());
  };
  RunOn(a.thread, [&form] {
    // Both events are posted before form.Run, so they wait in A's queue while the form runs and
    // reach A only after it regains focus.
    PostEvent(event::FirstProgramEvent + 1);  // addressed to A: waits under the form
    PostEvent(event::FirstProgramEvent + 2);
    form.Run();
  });
  ASSERT_TRUE(driver.WaitIdle());
  // A refuses input while its nested form runs.
  EXPECT_TRUE(driver.RefusesInput(*driver.FindWindow("A")));
  EXPECT_FALSE(driver.RefusesInput(*driver.FindWindow("Form")));
  EXPECT_EQ(form.log.Take(), (Log{"515:0", "518:0"}));
  EXPECT_TRUE(a.log.Take().empty());

  ASSERT_TRUE(driver.Click("Form", kOk));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(form.log.Take(), (Log{"257:4", "1:4"}));
  EXPECT_EQ(a.log.Take(), (Log{"518:0", "257:2", "1025:0", "1026:0"}));
  EXPECT_FALSE(driver.RefusesInput(*driver.FindWindow("A")));
  EXPECT_EQ(ActiveThread(), a.thread.load());
  End();
}

TEST_F(ActivationTest, QueuedKeystrokesGoToTheCallersWindowWhileAnotherThreadsIsActive) {
  StartFrame();
  Child a("A");
  Child b("B");
  StartChild(a);
  StartChild(b);
  a.log.Take();
  b.log.Take();
  RunOn(a.thread, [] {
    // Queued on A's thread, so both keys reach A even though B stays the active window.
    QueueKeystroke(key::Tab);
    QueueKeystroke(key::ShiftTab);
  });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(a.log.Take(), (Log{"257:3", "257:2"}));
  EXPECT_TRUE(b.log.Take().empty());
  EXPECT_EQ(ActiveThread(), b.thread.load());
  End();
}

}  // namespace
}  // namespace rt::test
