/*
 * Tests how WindowController sets up, routes events, refreshes and closes, by running windows on
 * runtime procedures that a headless test driver clicks, types into and closes. LoggingComponent
 * and RoutedWindow append to one shared log, and most entries are prefixed with
 * "<event>:<control>". Of filters that log down to one event, so a test can compare the order in
 * which hooks and components saw it. RoutedWindow's hooks answer from a per-test map by name, or
 * else fall back to the base controller. Each test starts a frame, runs the window through Start,
 * drives it, waits for idle and ends the frame.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "tests/framework/window_fixture.h"

namespace fw::test {
namespace {

using Strings = std::vector<std::string>;
// The driver finds the PERSON window by this caption.
constexpr const char* kCaption = "Person";
// A program-defined event number, used as a plain window event so routing can be seen outside
// field events.
constexpr int kPing = rt::event::FirstProgramEvent + 1;

// Gives the log prefix of the event being handled. Of later selects entries by this exact prefix.
std::string Now() {
  return std::to_string(rt::CurrentEvent()) + ":" + std::to_string(rt::EventControl());
}

// Logs its calls as "<event>:<control> <name>.<operation>".
class LoggingComponent : public WindowComponent {
 public:
  // The log is held by reference, so it must outlive the component. The tests pass the log of a
  // window that is declared first.
  LoggingComponent(std::string name, Strings& log) : name_(std::move(name)), log_(log) {}
  // The default answer lets the event go on to the next component. Tests replace it to stop
  // routing at this component.
  std::function<Level()> handle = [] { return LevelContinue; };
  // What NeedsRefresh reports. Refresh clears it, so one request gives one refresh.
  Level needsRefresh = 0;
  // A non-continue value keeps the window open (see AComponentCanKeepTheWindowOpen).
  Level allowClose = LevelContinue;
  std::function<void()> onShutdown;

  // Logged without the event prefix, so tests can count these entries with an exact string match.
  Level AllowClose() override {
    log_.push_back(name_ + ".AllowClose");
    return allowClose;
  }

  void Shutdown() override {
    log_.push_back(name_ + ".Shutdown");
    if (onShutdown) onShutdown();
  }
  // The force flag is logged as 0 or 1, which is how the refresh test tells a forced refresh from
  // a requested one.
  void Refresh(bool force) override {
    log_.push_back(Now() + " " + name_ + ".Refresh " + std::to_string(force));
    needsRefresh = 0;
    rt::PostEvent(kPing);  // must not make the controller refresh again by itself
  }
  Level NeedsRefresh() override { return needsRefresh; }
  void RegisterAlertKeys() override { log_.push_back(name_ + ".RegisterAlertKeys"); }
  // The log entry is written before the answer is computed, so a component that stops routing
  // still shows up in the log.
  Level HandleEvent() override {
    log_.push_back(Now() + " " + name_ + ".HandleEvent");
    return handle();
  }
  void UpdateBuffers() override { log_.push_back(name_ + ".UpdateBuffers"); }
  void UpdateDisplay() override { log_.push_back(name_ + ".UpdateDisplay"); }

 private:
  // The prefix of every entry this component logs.
  std::string name_;
  Strings& log_;
};

// A window logging its hooks; a hook answers what the test set for it.
class RoutedWindow : public WindowController {
 public:
  Strings log;
  // Hook name to forced answer. A hook with no entry here runs the base controller's handling.
  std::map<std::string, Level> answers;
  // Runs after the window is open, so buttons, components and field settings can refer to its
  // controls.
  std::function<void(RoutedWindow&)> configure;
  // Its buffer fields are bound to the NUMBER, NAME and CITY controls, so control edits show up in
  // the buffer.
  MemoryFile file;
  Toolbar toolbar;
  // A non-continue value makes SetUp return before the window is opened.
  Level setUpAnswer = LevelContinue;
  bool loopRan = false;
  bool tornDown = false;

  // The base answer is returned first when it refuses. The nested procedure in the last test
  // relies on this to see LevelFatal while the frame closes.
  Level SetUp() override {
    if (const Level level = WindowController::SetUp(); level != LevelContinue) return level;
    if (setUpAnswer != LevelContinue) return setUpAnswer;
    const std::vector<rt::Binding> bindings = {{"NUMBER", file.buffer.Number.Ref()},
                                               {"NAME", file.buffer.Name.Ref()},
                                               {"CITY", file.buffer.City.Ref()}};
    OpenWindow(rt::ConstructWindow(kModule, "PERSON", bindings));
    if (configure) configure(*this);
    return LevelContinue;
  }
  // Recorded so tests can check that a refused set-up skips the loop.
  void RunEventLoop() override {
    loopRan = true;
    WindowController::RunEventLoop();
  }
  // Recorded so tests can check that tear-down runs even when set-up was refused.
  Level TearDown() override {
    tornDown = true;
    return WindowController::TearDown();
  }
  // When rt::test::RanTask reports a task, the event is answered LevelNotify without the base
  // routing. That keeps hooks and components from logging a task's event, so only what the task
  // itself does is logged.
  Level OnEvent() override {
    if (rt::test::RanTask()) return LevelNotify;
    return WindowController::OnEvent();
  }
  // Each hook goes through Hook, so its call is logged under the current event before any answer
  // is given.
  Level OnFieldEvent() override {
    return Hook("OnFieldEvent", [this] { return WindowController::OnFieldEvent(); });
  }
  Level OnAccepted() override {
    return Hook("OnAccepted", [this] { return WindowController::OnAccepted(); });
  }
  Level OnSelected() override {
    return Hook("OnSelected", [this] { return WindowController::OnSelected(); });
  }
  Level OnNewSelection() override {
    return Hook("OnNewSelection", [this] { return WindowController::OnNewSelection(); });
  }
  Level OnWindowEvent() override {
    return Hook("OnWindowEvent", [this] { return WindowController::OnWindowEvent(); });
  }

 private:
  // A forced answer replaces the base call entirely, so the default handling of that hook does not
  // run.
  Level Hook(const std::string& name, const std::function<Level()>& base) {
    log.push_back(Now() + " " + name);
    const auto answer = answers.find(name);
    return answer != answers.end() ? answer->second : base();
  }
};

// Entries of one event only.
Strings Of(const Strings& log, const std::string& event) {
  // rfind from position 0 works as a starts-with test. The trailing blank stops a prefix such as
  // "7:2" from matching "7:20 …". With event "7:2", the entry "7:2 A.HandleEvent" becomes
  // "A.HandleEvent".
  Strings entries;
  for (const std::string& entry : log) {
    if (entry.rfind(event + " ", 0) == 0) entries.push_back(entry.substr(event.size() + 1));
  }
  return entries;
}

class ControllerTest : public FrameworkTest {
 protected:
  // Execute runs on a new procedure thread. The returned thread id is where tests post their
  // events.
  int Start(RoutedWindow& window) {
    return StartProcedure([&window] { response = window.Execute(); });
  }
  // Written on the procedure thread and read by the test thread, hence the atomic. It is static so
  // the lambda needs no this. It starts at -1 and is not reset between cases.
  static inline std::atomic<int> response{-1};
};

// One way for the window's life to end, with the Execute response it must give and whether the
// event loop ran.
struct LifeCase {
  const char* name;
  Level setUpAnswer;
  std::function<void(rt::TestDriver&)> end;
  int response;
  bool loopRan;
};

TEST_F(ControllerTest, LifeCycleResponseLoopAndTearDown) {
  const LifeCase cases[] = {
      {"set-up refused", LevelFatal, [](rt::TestDriver&) {}, ResponseCancelled, false},
      {"close box", LevelContinue, [](rt::TestDriver& d) { ASSERT_TRUE(d.Close(kCaption)); },
       ResponseCancelled, true},
      {"completing button", LevelContinue,
       [](rt::TestDriver& d) { ASSERT_TRUE(d.Click(kCaption, kOk)); }, ResponseCompleted, true},
      {"cancelling button", LevelContinue,
       [](rt::TestDriver& d) { ASSERT_TRUE(d.Click(kCaption, kCancel)); }, ResponseCancelled, true},
  };
  StartFrame();
  for (const LifeCase& c : cases) {
    SCOPED_TRACE(c.name);
    RoutedWindow window;
    window.setUpAnswer = c.setUpAnswer;
    window.configure = [](RoutedWindow& w) {
      w.AddButton(kOk, ResponseCompleted);
      w.AddButton(kCancel, ResponseCancelled);
    };
    Start(window);
    c.end(driver);
    // Waiting for idle lets the procedure finish before its response and flags are read.
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(response, c.response);
    EXPECT_EQ(window.loopRan, c.loopRan);
    EXPECT_TRUE(window.tornDown);
    // After every kind of ending, the OK button is gone, so the window has closed.
    EXPECT_EQ(driver.FindControl(kCaption, kOk) != nullptr, false);
  }
  End();
}

// A routing setup and the log expected for one Accepted event on the OK button.
struct RouteCase {
  const char* name;
  std::map<std::string, Level> hooks;
  Level componentA;
  Strings expected;  // for Accepted on the OK button
};

TEST_F(ControllerTest, RoutingEndsAnEventAtTheFirstNonZeroAnswer) {
  const RouteCase cases[] = {
      {"nobody handles",
       {},
       LevelContinue,
       {"OnFieldEvent", "OnAccepted", "A.HandleEvent", "B.HandleEvent"}},
      {"field hook answers 3", {{"OnFieldEvent", LevelFatal}}, LevelContinue, {"OnFieldEvent"}},
      {"accepted hook answers 5",
       {{"OnAccepted", LevelNotify}},
       LevelContinue,
       {"OnFieldEvent", "OnAccepted"}},
      {"first component answers 1", {}, LevelUser, {"OnFieldEvent", "OnAccepted", "A.HandleEvent"}},
  };
  StartFrame();
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    RoutedWindow window;
    // Both components log into the window's log, so hooks and components share one ordered list.
    LoggingComponent a("A", window.log), b("B", window.log);
    window.answers = c.hooks;
    a.handle = [&c] { return c.componentA; };
    window.configure = [&a, &b](RoutedWindow& w) {
      w.AddComponent(a);
      w.AddComponent(b);
    };
    const int thread = Start(window);
    ASSERT_TRUE(driver.Click(kCaption, kOk));
    ASSERT_TRUE(driver.Click(kCaption, kOk));  // the loop goes on whatever was answered
    ASSERT_TRUE(driver.WaitIdle());
    const Strings accepted = Of(window.log, "1:" + std::to_string(kOk));
    // Both clicks must log the same sequence, so the total is twice the expected one.
    ASSERT_EQ(accepted.size(), 2 * c.expected.size());
    EXPECT_EQ(Strings(accepted.begin(), accepted.begin() + c.expected.size()), c.expected);
    // Control 0 makes the ping a window event, so it goes to OnWindowEvent and not to the field
    // hooks.
    rt::PostEvent(kPing, 0, thread);
    ASSERT_TRUE(driver.WaitIdle());
    // The forced answers in the hook cases are for field hooks, so the ping reaches both
    // components. Only when A itself answers non-zero does routing stop before B.
    const Strings expectedWindow = c.hooks.empty() && c.componentA != LevelContinue
                                       ? Strings{"OnWindowEvent", "A.HandleEvent"}
                                       : Strings{"OnWindowEvent", "A.HandleEvent", "B.HandleEvent"};
    EXPECT_EQ(Of(window.log, std::to_string(kPing) + ":0"), expectedWindow);
    ASSERT_TRUE(driver.Close(kCaption));
    ASSERT_TRUE(driver.WaitIdle());
  }
  End();
}

// The NewSelection event on a field goes through OnFieldEvent, then OnNewSelection, then the
// components. A non-zero answer at either hook ends it there.
TEST_F(ControllerTest, NewSelectionGoesToItsHookThenToTheComponents) {
  const struct {
    const char* name;
    std::map<std::string, Level> hooks;
    Strings expected;
  } cases[] = {
      {"nobody handles", {}, {"OnFieldEvent", "OnNewSelection", "A.HandleEvent"}},
      {"the hook answers 5", {{"OnNewSelection", LevelNotify}}, {"OnFieldEvent", "OnNewSelection"}},
      {"the field hook answers 1", {{"OnFieldEvent", LevelUser}}, {"OnFieldEvent"}},
  };
  StartFrame();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RoutedWindow window;
    LoggingComponent a("A", window.log);
    window.answers = c.hooks;
    window.configure = [&a](RoutedWindow& w) { w.AddComponent(a); };
    const int thread = Start(window);
    // Posted for the name field directly on the procedure's thread.
    rt::PostEvent(rt::event::NewSelection, kName, thread);
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(Of(window.log, std::to_string(rt::event::NewSelection) + ":" + std::to_string(kName)),
              c.expected);
    ASSERT_TRUE(driver.Close(kCaption));
    ASSERT_TRUE(driver.WaitIdle());
  }
  End();
}

// Every component is asked before the window closes, a closing button's close included;
// one answering non-zero keeps the window open and the components after it are not asked.
TEST_F(ControllerTest, AComponentCanKeepTheWindowOpen) {
  StartFrame();
  RoutedWindow window;
  LoggingComponent a("A", window.log), b("B", window.log);
  a.allowClose = LevelNotify;
  window.configure = [&a, &b](RoutedWindow& w) {
    w.AddComponent(a);
    w.AddComponent(b);
    w.AddButton(kCancel, ResponseCancelled);
  };
  Start(window);
  // Both the cancelling button and the close box ask A, which answers LevelNotify, so B is never
  // asked and the window stays.
  ASSERT_TRUE(driver.Click(kCaption, kCancel));
  ASSERT_TRUE(driver.Close(kCaption));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_NE(driver.FindWindow(kCaption), nullptr);
  EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "A.AllowClose"), 2);
  EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "B.AllowClose"), 0);
  // Once A allows it, the next close reaches B and the window closes cancelled.
  a.allowClose = LevelContinue;
  ASSERT_TRUE(driver.Close(kCaption));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "B.AllowClose"), 1);
  EXPECT_EQ(response, ResponseCancelled);
  End();
}

// The accept-all pass form: 1 sheet; 2 tab, 3 entry, 4 hidden entry; 5 tab, 6 entry,
// 7 text, 8 disabled entry; 9 OK.
constexpr int kPassOk = 9;
constexpr const char* kPassCaption = "Pass";

// Builds the Pass form in code: a sheet whose two tabs hold entries, one hidden entry, one
// disabled entry and a text control, plus OK. The pass is expected to accept only 3, 6 and 7.
void RegisterPassForm() {
  using rt::ControlKind;
  using rt::test::MakeControl;
  rt::WindowResource w;
  w.caption = kPassCaption;
  w.place = {0, 0, 200, 100};
  rt::ControlResource hidden = MakeControl(ControlKind::Entry, "?E2", "", "E2");
  hidden.hidden = true;
  rt::ControlResource disabled = MakeControl(ControlKind::Entry, "?E4", "", "E4");
  disabled.disabled = true;
  rt::ControlResource tab1 = MakeControl(ControlKind::Tab, "?TAB1", "One");
  tab1.children = {MakeControl(ControlKind::Entry, "?E1", "", "E1"), hidden};
  rt::ControlResource tab2 = MakeControl(ControlKind::Tab, "?TAB2", "Two");
  tab2.children = {MakeControl(ControlKind::Entry, "?E3", "", "E3"),
                   MakeControl(ControlKind::Text, "?MEMO", "", "MEMO"), disabled};
  rt::ControlResource sheet = MakeControl(ControlKind::Sheet, "?SHEET");
  sheet.children = {tab1, tab2};
  w.controls = {sheet, MakeControl(ControlKind::Button, "?OK", "OK")};
  // ErrorText explains a refused registration in the failure message.
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "PASS", w)) << rt::ErrorText();
}

// OK starts the pass through the controller; a field may stop it.
class PassWindow : public WindowController {
 public:
  // The control whose acceptance ends the pass. 0 lets the pass run to completion.
  int stopAt = 0;
  Strings log;  // the controls accepted during the pass, then "Completed"

  Level SetUp() override {
    WindowController::SetUp();
    std::vector<rt::Binding> bindings;
    // Each field gets 5 blanks before its data pointer is bound. The strings are not resized
    // afterwards, so the bound buffers stay in place.
    for (std::size_t n = 0; n < fields_.size(); ++n) {
      fields_[n] = std::string(5, ' ');
      bindings.push_back(
          {kNames[n], rt::ValueRef(rt::TextType(rt::Kind::String, 5), fields_[n].data())});
    }
    OpenWindow(rt::ConstructWindow(kModule, "PASS", bindings));
    OKCONTROL = kPassOk;
    FIRSTFIELD = 3;  // a stopped pass must not go back to it
    return LevelContinue;
  }
  // Logs only while the window's AcceptAll property (control 0) is set, so ordinary accepts are
  // not counted. At stopAt it clears the property and answers LevelNotify, which ends the pass
  // before completion.
  Level OnAccepted() override {
    const int control = rt::EventControl();
    if (rt::AsInteger(rt::GetControlProperty(0, rt::Prop::AcceptAll).View()) != 0) {
      log.push_back(std::to_string(control));
      if (control == stopAt) {
        rt::SetControlProperty(0, rt::Prop::AcceptAll, 0);
        return LevelNotify;
      }
    }
    return WindowController::OnAccepted();
  }
  Level OnCompleted() override {
    log.push_back("Completed");
    return WindowController::OnCompleted();
  }

 private:
  // Same order as fields_, so each name is bound to its own string.
  static constexpr const char* kNames[] = {"E1", "E2", "E3", "E4", "MEMO"};
  std::array<std::string, 5> fields_;
};

// Controls 4 (hidden) and 8 (disabled) are skipped, entries on both tabs are visited, and a
// stopped pass neither completes nor moves the focus off OK.
TEST_F(ControllerTest, TheAcceptAllPassVisitsShownEnabledEntriesOnEveryTab) {
  RegisterPassForm();
  StartFrame();
  const struct {
    int stopAt;
    Strings log;
  } cases[] = {
      {0, {"3", "6", "7", "Completed"}},
      {6, {"3", "6"}},  // stopped: no completion, the focus stays on OK
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stopAt);
    PassWindow window;
    window.stopAt = c.stopAt;
    StartProcedure([&window] { window.Execute(); });
    ASSERT_TRUE(driver.Click(kPassCaption, kPassOk));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(window.log, c.log);
    if (c.stopAt != 0) {
      EXPECT_EQ(driver.FindWindow(kPassCaption)->focus, kPassOk);
    }
    ASSERT_TRUE(driver.Close(kPassCaption));
    ASSERT_TRUE(driver.WaitIdle());
  }
  End();
}

// Changes made by a component during dispatch take effect from the next event. On the first ping,
// B is removed before its turn and the newly added C is not asked. On the next event, A and C are
// asked.
TEST_F(ControllerTest, ComponentsAddedOrRemovedDuringDispatchAndRefreshOnlyWhenAsked) {
  StartFrame();
  RoutedWindow window;
  LoggingComponent a("A", window.log), b("B", window.log), c("C", window.log);
  a.handle = [&] {
    if (rt::CurrentEvent() == kPing) {
      window.RemoveComponent(b);
      window.AddComponent(c);
    }
    return LevelContinue;
  };
  b.onShutdown = [&] { window.RemoveComponent(a); };  // harmless during tear-down
  window.configure = [&](RoutedWindow& w) {
    w.HISTORYKEY = rt::key::F10;
    w.AddRecallField(kCity, 3);
    w.AddComponent(a);
    w.AddComponent(b);
    w.RegisterAlertKeys();
  };
  const int thread = Start(window);
  // Run on the procedure thread: RegisterAlertKeys gave the history key only to the recall field,
  // not to the name field.
  rt::test::RunOn(thread, [&] {
    EXPECT_EQ(rt::AsInteger(rt::GetControlProperty(kCity, rt::Prop::Alrt, 1).View()), rt::key::F10);
    EXPECT_EQ(rt::AsInteger(rt::GetControlProperty(kName, rt::Prop::Alrt, 1).View()), 0);
  });
  ASSERT_TRUE(driver.WaitIdle());
  window.log.clear();
  rt::PostEvent(kPing, 0, thread);
  ASSERT_TRUE(driver.WaitIdle());
  rt::PostEvent(kPing + 1, 0, thread);
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Of(window.log, std::to_string(kPing) + ":0"),
            (Strings{"OnWindowEvent", "A.HandleEvent"}));
  EXPECT_EQ(Of(window.log, std::to_string(kPing + 1) + ":0"),
            (Strings{"OnWindowEvent", "A.HandleEvent", "C.HandleEvent"}));

  // Asked once: one refresh (not forced) although the refresh posts an event.
  window.log.clear();
  // The request is raised on the procedure thread, and the posted event gives the controller a
  // chance to see it.
  rt::test::RunOn(thread, [&] {
    c.needsRefresh = 1;
    rt::PostEvent(kPing);
  });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(std::count_if(window.log.begin(), window.log.end(),
                          [](const std::string& e) { return e.find("C.Refresh 0") != e.npos; }),
            1);
  window.log.clear();
  // A forced refresh followed by UpdateComponents reaches the two remaining components, A and C,
  // once each, both inside the task's event.
  rt::test::RunOn(thread, [&] {
    window.Refresh(true);
    window.UpdateComponents();
  });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Of(window.log, std::to_string(rt::test::kRunTask) + ":0"),
            (Strings{"A.Refresh 1", "C.Refresh 1"}));
  ASSERT_TRUE(driver.Close(kCaption));
  ASSERT_TRUE(driver.WaitIdle());
  // The last two log entries are the shutdowns of A and C. B was removed earlier.
  const Strings tail(window.log.end() - 2, window.log.end());
  EXPECT_EQ(tail, (Strings{"A.Shutdown", "C.Shutdown"}));
  End();
}

// With a prompt as FIRSTFIELD, opening selects the city entry after it. The Selected event on
// kCity passes OnFieldEvent and then OnSelected.
TEST_F(ControllerTest, APromptAsFirstFieldSelectsTheNextEntry) {
  StartFrame();
  RoutedWindow window;
  window.configure = [](RoutedWindow& w) { w.FIRSTFIELD = kCityPrompt; };
  Start(window);
  EXPECT_EQ(window.OPENED, 1);
  EXPECT_EQ(Of(window.log, "257:" + std::to_string(kCity)),
            (Strings{"OnFieldEvent", "OnSelected"}));
  ASSERT_TRUE(driver.Close(kCaption));
  End();
}

// The history key and the toolbar history button do nothing while the focus is on the name field.
// On the recall field, either one copies the previous record's city into the buffer and the
// control, even after the city has been retyped.
TEST_F(ControllerTest, RecallCopiesThePreviousValueBeforeTheFormsOwnHandling) {
  StartFrame();
  RoutedWindow window;
  PersonRecord copy;
  copy.City = "Paris";
  std::string cityWhenTheFormSawTheKey;
  window.configure = [&copy](RoutedWindow& w) {
    w.HISTORYKEY = rt::key::F10;
    w.SetRecallRecords(w.file.buffer, copy);
    w.AddRecallField(kCity, 3);
    w.RegisterAlertKeys();
    w.SetToolbar(w.toolbar);
    w.REQUEST = RequestChange;
    w.OKCONTROL = kOk;
    w.AttachFormClient();
  };
  window.answers.clear();
  Start(window);
  ASSERT_TRUE(driver.Type(kCaption, kName, "Ann"));
  ASSERT_TRUE(driver.Key(kCaption, rt::key::F10));  // not a history control
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Clip(window.file.buffer.City.Text()), "");
  ASSERT_TRUE(driver.ToolbarButton(kToolbarHistory));  // focus still on the name
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Clip(window.file.buffer.City.Text()), "");
  ASSERT_TRUE(driver.Key(kCaption, rt::key::Tab));
  ASSERT_TRUE(driver.Key(kCaption, rt::key::F10));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Clip(window.file.buffer.City.Text()), "Paris");
  EXPECT_EQ(Clip(driver.FindControl(kCaption, kCity)->text), "Paris");
  ASSERT_TRUE(driver.Type(kCaption, kCity, "Rome"));
  ASSERT_TRUE(driver.Key(kCaption, rt::key::Tab));
  ASSERT_TRUE(driver.Key(kCaption, rt::key::ShiftTab));
  ASSERT_TRUE(driver.ToolbarButton(kToolbarHistory));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Clip(window.file.buffer.City.Text()), "Paris");
  // A completion makes the record's values the next previous values.
  ASSERT_TRUE(driver.Type(kCaption, kCity, "Oslo"));
  // Completing with OK copies the record into the recall copy, so "Oslo" becomes the value the
  // next recall gives.
  ASSERT_TRUE(driver.Click(kCaption, kOk));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Clip(copy.City.Text()), "Oslo");
  End();
}

// End closes the frame while the outer window runs. The closer component then starts a nested
// procedure on CloseWindow, and that procedure must refuse set-up, skip its loop, still tear down
// and end cancelled.
TEST_F(ControllerTest, SetUpAnswersFatalWhileTheFrameClosesAndTheProcedureEndsCancelled) {
  RoutedWindow outer, nested;
  LoggingComponent closer("Closer", outer.log);
  // Set before set-up, so the test can check that a refused set-up does not keep it as
  // ORIGINALREQUEST.
  nested.REQUEST = RequestChange;
  Level nestedSetUp = LevelContinue;
  std::atomic<int> nestedResponse{-1};
  // Asked to close by the frame, the window starts another procedure, as a menu might.
  closer.handle = [&] {
    if (rt::CurrentEvent() == rt::event::CloseWindow) {
      // The base SetUp is called directly to record its own answer before Execute runs.
      nestedSetUp = nested.WindowController::SetUp();
      nestedResponse = nested.Execute();
    }
    return LevelContinue;
  };
  outer.configure = [&closer](RoutedWindow& w) { w.AddComponent(closer); };
  StartFrame();
  Start(outer);
  // The outer window must be open before the frame is closed under it.
  ASSERT_TRUE(outer.OPENED);

  End();
  EXPECT_EQ(nestedSetUp, LevelFatal);
  // Nothing set up: the request is not taken as the original one.
  EXPECT_EQ(nested.ORIGINALREQUEST, RequestNone);
  EXPECT_EQ(nestedResponse, ResponseCancelled);
  EXPECT_FALSE(nested.loopRan);
  EXPECT_TRUE(nested.tornDown);
  EXPECT_EQ(nested.OPENED, 0);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_TRUE(outer.tornDown);

  // The frame is gone: a new program's procedure sets up normally.
  StartFrame();
  RoutedWindow later;
  Start(later);
  EXPECT_TRUE(later.loopRan);
  EXPECT_EQ(later.OPENED, 1);
  End();
  EXPECT_EQ(response, ResponseCancelled);
}

}  // namespace
}  // namespace fw::test
