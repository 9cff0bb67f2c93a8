/*
 * Drives single program threads through the event loop with the test driver and checks, through an
 * EventLog, which events Accept hands back and in what order. RegisterForm installs two labels of
 * one small form in SetUp, and Form::Run builds that form over its own bound fields. It logs every
 * accepted event as "label event:control" and runs a second Form on the same thread when Nested is
 * accepted. Each test starts the loop with driver.Run, waits for idleness before reading or
 * acting, and drains the log with Take so later expectations see only new entries. It then closes
 * the window and waits for the thread to end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/text/date_time.h"
#include "runtime/threads/thread.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/headless/test_driver.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "runtime/ui/window/window_registry.h"
#include "tests/runtime/ui/event_log.h"

namespace rt {
namespace {

using test::EventLog;

// Formats the current event as "event:control" and appends ":key code" only for PreAlert and
// AlertKey. An alerted key on the number entry therefore logs like "16:4:121", and any other event
// like "257:5".
std::string Current() {
  std::string entry = std::to_string(CurrentEvent()) + ":" + std::to_string(EventControl());
  if (CurrentEvent() == event::AlertKey || CurrentEvent() == event::PreAlert) {
    entry += ":" + std::to_string(EventKeyCode());
  }
  return entry;
}

// These match the positions of the controls in w.controls below (entry second, number fourth, OK
// fifth, Nested sixth), so the two must change together.
constexpr int kEntry = 2, kNumber = 4, kOk = 5, kNested = 6;
// Set by hand on the toolbar button through tool.number, and expected back as the control of the
// event a click on that button raises.
constexpr int kToolButton = 3119;

// Registers one form under module "TEST$LOOP" with the given label. The driver finds windows by
// caption, so each label gets its own caption. ASSERT_TRUE here returns only from this helper, but
// the failure still marks the test.
void RegisterForm(const std::string& label, const std::string& caption) {
  WindowResource w;
  w.caption = caption;
  w.place = {0, 0, 200, 100};
  auto make = [](ControlKind kind, std::string name, std::string text, std::string picture,
                 std::string use) {
    ControlResource c;
    c.kind = kind;
    c.name = std::move(name);
    c.text = std::move(text);
    c.picture = std::move(picture);
    c.use = std::move(use);
    return c;
  };
  ControlResource prompt = make(ControlKind::Prompt, "?NAME:PROMPT", "&Name", "", "");
  // "@s10" matches the ten-character buffer that Form::name is bound to.
  ControlResource entry = make(ControlKind::Entry, "?NAME", "", "@s10", "NAME");
  ControlResource numberPrompt = make(ControlKind::Prompt, "?N:PROMPT", "N&umber", "", "");
  ControlResource number = make(ControlKind::Entry, "?N", "", "@n3", "N");
  // F10 in this entry's alert list is what raises PreAlert and then AlertKey in the alert test.
  number.alerts = {key::F10};
  ControlResource ok = make(ControlKind::Button, "?OK", "&OK", "", "");
  ControlResource nested = make(ControlKind::Button, "?NESTED", "Ne&sted", "", "");
  ControlResource toolbar = make(ControlKind::Toolbar, "?TOOLBAR", "", "", "");
  ControlResource tool = make(ControlKind::ToolbarButton, "?TOOL", "", "", "");
  tool.number = kToolButton;
  // The tool button sits among the toolbar's children rather than in w.controls, and carries
  // kToolButton as its number.
  toolbar.children.push_back(tool);
  w.controls = {prompt, entry, numberPrompt, number, ok, nested, toolbar};
  ASSERT_TRUE(RegisterWindowResource("TEST$LOOP", label, w)) << ErrorText();
}

// A form whose loop logs every event; OK closes it, Nested runs a nested form.
struct Form {
  // Ten spaces size the buffer that the String-10 ValueRef writes through name.data(). The string
  // must not be resized while the window is bound, and a stored "Ada" reads back padded as "Ada
  // ".
  std::string name = "          ";
  // Bound to "N" as a Long. Leaving the entry after a change stores its value here, e.g. 42 after
  // "42-" was typed.
  int32_t number = 0;
  EventLog* log = nullptr;
  // Nonzero makes the loop clear the key code of each PreAlert. In the alert test this suppresses
  // the AlertKey and the key's own action.
  int cancelPreAlert = 0;
  bool nestedOpens = true;  // false: the nested form stops before opening its window

  // Builds the window over name and number, and posts postsBeforeOpen events numbered
  // FirstProgramEvent+1 upward before opening. It then logs each accepted event until Accept
  // returns false. With opens false the window is disposed unopened, which the nested test uses to
  // show the lower window keeps running.
  void Run(const std::string& label, int postsBeforeOpen = 0, bool opens = true) {
    Window* w = ConstructWindow("TEST$LOOP", label,
                                {{"NAME", ValueRef(TextType(Kind::String, 10), name.data())},
                                 {"N", ValueRef(SimpleType(Kind::Long), &number)}});
    // These are posted before OpenWindow, yet they are logged after the opening events. With 2
    // posts, the log ends with the two posted codes in posting order.
    for (int i = 1; i <= postsBeforeOpen; ++i)
      PostEvent(event::FirstProgramEvent + i);
    if (!opens) {
      DisposeWindow(w);
      return;
    }
    OpenWindow(w);
    while (Accept()) {
      log->Add(label + " " + Current());
      // Clearing the key code while PreAlert is current is what cancels the alert: the test then
      // logs PreAlert alone, and the entry keeps its text.
      if (CurrentEvent() == event::PreAlert && cancelPreAlert) SetEventKeyCode(0);
      // Both OK and a close request close the window. The loop itself ends when a later Accept
      // returns false, and only then is the window disposed.
      if (AcceptedControl() == kOk || CurrentEvent() == event::CloseWindow) CloseWindow(w);
      if (AcceptedControl() == kNested) {
        // The inner Form runs its whole loop on this same thread, so the outer loop is blocked
        // until Run returns. It shares the log and gets nestedOpens as its opens argument; its
        // other fields start fresh.
        Form inner{.log = log};
        inner.Run("INNER", 0, nestedOpens);
      }
    }
    DisposeWindow(w);
  }
};

// Registers both labels before each test. "OUTER" and "INNER" share one layout and differ only in
// caption, which is how the driver tells them apart.
class EventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterForm("OUTER", "Outer");
    RegisterForm("INNER", "Inner");
  }
  // driver runs the program threads and delivers clicks, keys and clock moves; log collects what
  // those threads accept.
  TestDriver driver;
  EventLog log;
};

// The first two entries come from opening the window; the last two are the two pre-opening posts,
// in posting order.
TEST_F(EventLoopTest, OpenWindowComesFirstThenEarlierPostsInOrder) {
  Form form{.log = &log};
  driver.Run([&] { form.Run("OUTER", 2); });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"OUTER 515:0", "OUTER 518:0", "OUTER 1025:0",
                                                  "OUTER 1026:0"}));
  ASSERT_TRUE(driver.Click("Outer", kOk));
  ASSERT_TRUE(driver.WaitEnd());
}

// A button of the window's own toolbar raises Accepted and leaves the focus where it was.
TEST_F(EventLoopTest, AToolbarButtonRaisesAcceptedAndLeavesTheFocusAlone) {
  Form form{.log = &log};
  driver.Run([&] { form.Run("OUTER"); });
  ASSERT_TRUE(driver.WaitIdle());
  // The focus is recorded before the click so the test can show it unchanged afterwards; Take
  // drops the opening entries.
  const int focus = driver.FindWindow("Outer")->focus;
  log.Take();
  ASSERT_TRUE(driver.Click("Outer", kToolButton));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"OUTER 1:3119"}));
  EXPECT_EQ(driver.FindWindow("Outer")->focus, focus);
  ASSERT_TRUE(driver.Click("Outer", kOk));
  ASSERT_TRUE(driver.WaitEnd());
}

TEST_F(EventLoopTest, EventsForTheLowerWindowWaitForTheNestedOneThenArriveInOrder) {
  Form form{.log = &log};
  // The thread number that Run returns is what PostEvent needs to address this program thread.
  const int thread = driver.Run([&] { form.Run("OUTER"); });
  ASSERT_TRUE(driver.WaitIdle());
  // Clicking Nested starts Inner's loop inside Outer's; WaitIdle returns once Inner waits in
  // Accept.
  ASSERT_TRUE(driver.Click("Outer", kNested));
  ASSERT_TRUE(driver.WaitIdle());
  log.Take();
  // While Inner runs on Outer's thread, Outer refuses input.
  EXPECT_TRUE(driver.RefusesInput(*driver.FindWindow("Outer")));
  PostEvent(event::FirstProgramEvent + 1, 0, thread);  // to Inner, the running window
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Click("Inner", kOk));
  ASSERT_TRUE(driver.WaitIdle());
  // Inner closed: Outer regains activation, then its focused control is selected.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"INNER 1025:0", "INNER 257:5", "INNER 1:5",
                                                  "OUTER 518:0", "OUTER 257:6"}));
  ASSERT_TRUE(driver.Click("Outer", kOk));
  ASSERT_TRUE(driver.WaitEnd());
  PostEvent(event::FirstProgramEvent, 0, thread);  // an ended thread: nothing
}

TEST_F(EventLoopTest, ANestedWindowDisposedUnopenedLeavesTheLowerOneRunning) {
  // With nestedOpens false, the inner Run disposes its window before opening it. Outer therefore
  // never refuses input, and one OK click ends the thread.
  Form form{.log = &log, .nestedOpens = false};
  driver.Run([&] { form.Run("OUTER"); });
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Click("Outer", kNested));
  ASSERT_TRUE(driver.WaitIdle());
  log.Take();
  ASSERT_NE(driver.FindWindow("Outer"), nullptr);
  EXPECT_FALSE(driver.RefusesInput(*driver.FindWindow("Outer")));
  ASSERT_TRUE(driver.Click("Outer", kOk));
  ASSERT_TRUE(driver.WaitEnd());
  // Only the OK click is logged after the drain: two entries on control 5, the second of which
  // closes the window.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"OUTER 257:5", "OUTER 1:5"}));
}

TEST_F(EventLoopTest, LeavingAChangedEntryStoresAndAcceptsItUnchangedRaisesNothing) {
  Form form{.log = &log};
  driver.Run([&] { form.Run("OUTER"); });
  ASSERT_TRUE(driver.WaitIdle());
  log.Take();
  ASSERT_TRUE(driver.Key("Outer", key::Tab));  // leaves the unchanged name
  // "4x2-9" passes the "@n3" picture as "42-": the letter is dropped, and "9" would be a fourth
  // character.
  ASSERT_TRUE(driver.Type("Outer", kNumber, "4x2-9"));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.FindControl("Outer", kNumber)->text, "42-");  // "n3": three, no letters
  ASSERT_TRUE(driver.Key("Outer", key::Tab));
  ASSERT_TRUE(driver.WaitIdle());
  // No entry carries control 2: leaving the unchanged name logged nothing. Leaving the changed
  // number adds "1:4" after the entry for reaching it.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"OUTER 257:4", "OUTER 1:4", "OUTER 257:5"}));
  EXPECT_EQ(form.number, 42);
  // Once stored, the entry shows 42 right-aligned in its three places.
  EXPECT_EQ(driver.FindControl("Outer", kNumber)->text, " 42");
  ASSERT_TRUE(driver.Key("Outer", key::Alt + 'N'));  // mnemonic of a prompt: next control
  ASSERT_TRUE(driver.Type("Outer", kEntry, "Ada"));
  // Enter ends the name entry; the stored "Ada" is space-padded to the ten-character buffer.
  ASSERT_TRUE(driver.Key("Outer", key::Enter));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"OUTER 257:2", "OUTER 1:2"}));
  EXPECT_EQ(form.name, "Ada       ");
  ASSERT_TRUE(driver.Click("Outer", kOk));
  ASSERT_TRUE(driver.WaitEnd());
}

TEST_F(EventLoopTest, AlertedKeysRaisePreAlertThenAlertKeyUnlessCancelled) {
  Form form{.log = &log};
  driver.Run([&] { form.Run("OUTER"); });
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Type("Outer", kNumber, "7"));
  // F10 with Extended still matches the F10 alert and logs the same code 121 as plain F10 does
  // below.
  ASSERT_TRUE(driver.Key("Outer", key::F10 + key::Extended));
  ASSERT_TRUE(driver.WaitIdle());
  std::vector<std::string> events = log.Take();
  // Earlier entries come from typing "7", so only the last two, PreAlert then AlertKey, are
  // compared.
  const std::vector<std::string> tail(events.end() - 2, events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"OUTER 16:4:121", "OUTER 15:4:121"}));
  // From here the loop cancels on PreAlert, so only "16:4:121" appears and the entry keeps "7".
  form.cancelPreAlert = 1;
  ASSERT_TRUE(driver.Key("Outer", key::F10));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"OUTER 16:4:121"}));
  EXPECT_EQ(driver.FindControl("Outer", kNumber)->text, "7");  // the key's own action skipped
  ASSERT_TRUE(driver.Click("Outer", kOk));
  ASSERT_TRUE(driver.WaitEnd());
}

TEST_F(EventLoopTest, TimerEventsFollowTheHandClockOneAtATime) {
  Form form{.log = &log};
  driver.Run([&] {
    Window* w = ConstructWindow("TEST$LOOP", "OUTER");
    OpenWindow(w);
    // Starts a timer of 50 clock units on the running window. The hand clock moves only when the
    // test moves it.
    SetControlProperty(0, Prop::Timer, 50);
    while (Accept()) {
      log.Add(Current());
      if (CurrentEvent() == event::CloseWindow) CloseWindow(w);
    }
    DisposeWindow(w);
  });
  ASSERT_TRUE(driver.WaitIdle());
  log.Take();
  // 49 units is one short of the first period, so nothing is accepted.
  driver.AdvanceClock(49);
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(log.Take().empty());
  driver.AdvanceClock(500);  // ten periods pass: one Timer
  ASSERT_TRUE(driver.WaitIdle());
  // By now the clock has moved 549 units, ten full periods, yet there is only one entry: Timer
  // events do not pile up.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"523:0"}));
  ASSERT_TRUE(driver.Close("Outer"));
  ASSERT_TRUE(driver.WaitEnd());
}

// A clock move wakes only threads whose running window has a timer, so a timer started,
// stopped or covered while its window waits must still follow the clock.
TEST_F(EventLoopTest, ATimerStartedStoppedOrCoveredLaterFollowsTheHandClock) {
  // Both events are posted by the test. kSetTimer sets the running window's timer to the posted
  // value; kOpenInner opens INNER over OUTER on the same thread.
  constexpr int kSetTimer = event::FirstProgramEvent + 1, kOpenInner = event::FirstProgramEvent + 2;
  // Atomic because the program thread counts while the test thread resets and reads between clock
  // moves.
  std::atomic<int> timers{0};
  const int thread = driver.Run([&] {
    Window* w = ConstructWindow("TEST$LOOP", "OUTER");
    OpenWindow(w);
    Window* inner = nullptr;
    while (Accept()) {
      if (CurrentEvent() == event::Timer) ++timers;
      if (CurrentEvent() == kSetTimer) SetControlProperty(0, Prop::Timer, EventControl());
      if (CurrentEvent() == kOpenInner) {
        inner = ConstructWindow("TEST$LOOP", "INNER");
        OpenWindow(inner);
      }
      if (CurrentEvent() == event::CloseWindow) CloseWindow(RunningWindow());
    }
    if (inner) DisposeWindow(inner);
    DisposeWindow(w);
  });
  struct Step {
    const char* what;
    int event;  // posted first; 0 none
    int value;
    long move;  // then the clock moves this far
    int timers;
  };
  // Worked cases: "started again" sets 20 and moves 25, one period, so one Timer. "covered" opens
  // INNER without a timer, and 100 units raise none even though OUTER's 20 is still set. The last
  // step's timer goes to INNER, the running window.
  const Step steps[] = {
      {"no timer yet", 0, 0, 100, 0},
      {"started while waiting", kSetTimer, 30, 30, 1},
      {"stopped", kSetTimer, 0, 100, 0},
      {"started again", kSetTimer, 20, 25, 1},
      {"covered by a window without one", kOpenInner, 0, 100, 0},
      {"the covering window gets one", kSetTimer, 40, 40, 1},
  };
  ASSERT_TRUE(driver.WaitIdle());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.event != 0) PostEvent(step.event, step.value, thread);
    ASSERT_TRUE(driver.WaitIdle());
    // Reset after the post has settled, so that only Timers caused by this clock move are counted.
    timers = 0;
    driver.AdvanceClock(step.move);
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(timers.load(), step.timers);
  }
  // The loop closes RunningWindow, which is INNER, and ends with it; OUTER is then disposed
  // without being closed.
  ASSERT_TRUE(driver.Close("Inner"));  // the loop ends with its running window
  ASSERT_TRUE(driver.WaitEnd());
}

// Moving the clock at each idle from the thread about to wait gives the ticks a test moving
// it after each WaitIdle gives, and never while another thread is busy.
TEST_F(EventLoopTest, AClockMovedAtEachIdleTicksOnlyWhileEveryOtherThreadIsIdle) {
  // release keeps a second thread busy until the test sets it.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // StartThread returns 0 on failure, so a nonzero number means the busy thread exists.
  ASSERT_NE(StartThread([released] { released.wait(); }, 0), 0);
  std::vector<long> ticks;  // the clock at each Timer
  driver.AdvanceClockWhenIdle(50);
  const int thread = driver.Run([&] {
    Window* w = ConstructWindow("TEST$LOOP", "OUTER");
    OpenWindow(w);
    SetControlProperty(0, Prop::Timer, 50);
    while (Accept()) {
      // ticks is written on the program thread; the test reads it only while that thread waits in
      // Accept and after WaitEnd.
      if (CurrentEvent() == event::Timer) ticks.push_back(Clock());
      if (ticks.size() == 4) CloseWindow(w);
    }
    DisposeWindow(w);
  });
  // Reads the registry's activity text for the timer's thread, which starts with "waiting in
  // Accept" once the loop sleeps.
  const auto waits = [thread] {
    const auto activities = WindowRegistry::Instance().Activities();
    const auto found = activities.find(thread);
    return found != activities.end() && found->second.starts_with("waiting in Accept");
  };
  // Polls for up to ten seconds rather than calling WaitIdle, since the other thread is still
  // busy.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!waits() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::yield();
  ASSERT_TRUE(waits());
  EXPECT_TRUE(ticks.empty());  // the other thread busy: the timer's thread waits
  release.set_value();
  ASSERT_TRUE(driver.WaitIdle());
  driver.AdvanceClock(50);  // a thread already asleep is moved on by the driver
  ASSERT_TRUE(driver.WaitEnd());
  ASSERT_EQ(ticks.size(), 4u);
  // Each Timer follows one 50-unit clock move, so consecutive clock readings differ by exactly 50.
  for (std::size_t i = 1; i < ticks.size(); ++i)
    EXPECT_EQ(ticks[i] - ticks[i - 1], 50);
}

}  // namespace
}  // namespace rt
