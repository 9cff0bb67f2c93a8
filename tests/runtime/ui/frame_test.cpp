/*
 * Tests an MDI frame and its child windows. StartFrame opens the frame on its own thread,
 * StartChild opens each Child on another thread with its own log, RunOn runs code on a chosen
 * program thread, and End closes everything. The tests cover what the threads share through the
 * frame (toolbar, window menu, status zones, edit items) and how help, menu items and shortcuts
 * reach the active window. They also check what WaitIdle reports about stuck threads and how
 * closing the frame treats windows, previews and message boxes still open. Requests are scripted
 * before the action that raises them, or held and answered later.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <future>

#include "runtime/report/page_list.h"
#include "runtime/ui/events/help.h"
#include "runtime/ui/events/request.h"
#include "runtime/ui/events/router.h"
#include "runtime/ui/events/standard_actions.h"
#include "tests/runtime/ui/window_test_support.h"

namespace rt::test {
namespace {

using Log = std::vector<std::string>;

class FrameTest : public WindowTest {
 protected:
  // Scripts the answer to the next help request and records its text, which names the file set by
  // SetHelpFile and the topic. It must be called before the key or click that asks for help; the
  // texts accumulate in order for CheckRequests.
  void ExpectHelp(const std::string& topic) {
    ScriptedAnswer answer;
    answer.caption = "Help";
    answer.text = "Help file \"RIVIZO.HLP\" is not available (topic \"" + topic + "\").";
    driver.Answer(answer);
    expectedRequests.push_back(answer.text);
  }
  // Requires exactly as many requests as were expected, with each one, in order, containing its
  // expected text; the substring match lets a request carry more than the scripted text.
  void CheckRequests() {
    const std::vector<std::string> requests = driver.Requests();
    ASSERT_EQ(requests.size(), expectedRequests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
      EXPECT_NE(requests[i].find(expectedRequests[i]), std::string::npos) << requests[i];
    }
  }
  std::vector<std::string> expectedRequests;
};

TEST_F(FrameTest, ToolbarWrittenByManyThreadsAtOnceEndsWithOneWritersLastValues) {
  StartFrame();
  Child a("A"), b("B"), c("C");
  StartChild(a);
  StartChild(b);
  StartChild(c);
  // Counts reads that another writer could have left half-written; any value these threads write
  // starts with "T".
  std::atomic<int> tornReads{0};
  for (Child* child : {&a, &b, &c}) {
    RunOn(child->thread, [&tornReads] {
      // Each thread tags its tips with its own number, so the final tip shows which writer
      // finished last.
      const std::string me = "T" + std::to_string(CurrentThread()) + "-";
      for (int i = 0; i < 100; ++i) {
        for (int number = 3001; number <= 3013; ++number) {
          SetControlProperty(number, Prop::Tip, me + std::to_string(i));
          // The last round, i = 99, writes "-99" and sets Disable to 99 % 2 = 1. So every button
          // ends disabled with a "-99" tip from whichever thread finished last.
          SetControlProperty(number, Prop::Disable, i % 2);
          const std::string tip = AsText(GetControlProperty(number, Prop::Tip).View());
          if (tip.rfind("T", 0) != 0 && tip.rfind("Tip ", 0) != 0) ++tornReads;
        }
      }
    });
  }
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(tornReads, 0);
  const std::vector<ToolbarButtonState> toolbar = driver.Toolbar();
  ASSERT_EQ(toolbar.size(), 13u);
  for (const ToolbarButtonState& button : toolbar) {
    const std::string last = "-99";
    EXPECT_TRUE(button.tip == "T" + std::to_string(a.thread) + last ||
                button.tip == "T" + std::to_string(b.thread) + last ||
                button.tip == "T" + std::to_string(c.thread) + last)
        << button.tip;
    EXPECT_TRUE(button.disabled);
    // Icons are never written, so each keeps its "TB<number>.ICO" form, e.g. "TB3001.ICO".
    EXPECT_EQ(button.icon, "TB" + std::to_string(button.number) + ".ICO");
  }
  End();
  // Without a frame the numbers reach nothing.
  EXPECT_TRUE(driver.Toolbar().empty());
  // After End, reading Disable for 3001 gives 0 rather than the last written 1.
  EXPECT_EQ(AsInteger(GetControlProperty(3001, Prop::Disable).View()), 0);
}

TEST_F(FrameTest, WaitIdleOnAStuckHandlerFailsShowingEachThreadsState) {
  StartFrame();
  Child stuck("Stuck");
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The stuck child's handler blocks on the first program event until the test sets release.
  stuck.handle = [released] {
    if (CurrentEvent() == event::FirstProgramEvent) released.wait();
  };
  StartChild(stuck);
  Child asker("Asker");
  StartChild(asker);
  // Holding the request leaves the asker inside its message box, a third state WaitIdle has to
  // report.
  driver.HoldRequest();
  RunOn(asker.thread, [] { MessageBox("Go on?", "Ask", "", DisplayRequest::YesNo); });
  ASSERT_TRUE(driver.WaitIdle());
  PostEvent(event::FirstProgramEvent, 0, stuck.thread);
  const std::string stuckLine =
      "thread " + std::to_string(stuck.thread) + ": handling an event in \"Stuck\"";
  const std::string frameLine =
      "thread " + std::to_string(frameThread) + ": waiting in Accept in \"Frame\"";
  const std::string askerLine =
      "thread " + std::to_string(asker.thread) + ": in a request \"Ask\": Go on?";
  // Each expectation checks one substring, so WaitIdle is made to fail three times with a short
  // timeout, once for each thread's line.
  EXPECT_NONFATAL_FAILURE(driver.WaitIdle(std::chrono::milliseconds(100)), stuckLine);
  EXPECT_NONFATAL_FAILURE(driver.WaitIdle(std::chrono::milliseconds(100)), frameLine);
  EXPECT_NONFATAL_FAILURE(driver.WaitIdle(std::chrono::milliseconds(100)), askerLine);
  // Releasing the handler and answering the held box lets every thread go idle before End.
  release.set_value();
  ScriptedAnswer yes;
  yes.button = DisplayRequest::kYes;
  ASSERT_TRUE(driver.AnswerHeld(yes));
  ASSERT_TRUE(driver.WaitIdle());
  End();
}

TEST_F(FrameTest, HelpShowsTheFocusedControlsTopicElseTheWindowsElseContents) {
  RegisterChild("BARE", WindowKind::MdiChild, "");
  SetHelpFile("", "RIVIZO.HLP");
  StartFrame();
  Child a("A");
  a.handle = [] {
    // When toolbar button 3013 is accepted, the handler queues F1 itself, so the help comes from
    // that key after the logged "1:3013".
    if (AcceptedControl() == 3013) QueueKeystroke(key::F1);  // as a toolbar client does
  };
  StartChild(a);
  a.log.Take();

  ExpectHelp("~Number");  // F1 on the entry with its own help id
  ASSERT_TRUE(driver.Key("A", key::F1));
  ASSERT_TRUE(driver.WaitIdle());
  ExpectHelp("~Number");  // the help menu item, for the active window
  ASSERT_TRUE(driver.MenuItem(MenuNumber("?CONTENTS")));
  ASSERT_TRUE(driver.WaitIdle());
  ExpectHelp("~Number");  // toolbar 3013: the client presses F1
  ASSERT_TRUE(driver.ToolbarButton(3013));
  ASSERT_TRUE(driver.WaitIdle());
  // Tab moves focus to a control without its own help id; from here the window's topic applies.
  ASSERT_TRUE(driver.Key("A", key::Tab));
  ExpectHelp("~UpdateEnrollment");  // a control without one: the window's
  ASSERT_TRUE(driver.Key("A", key::F1));
  ASSERT_TRUE(driver.WaitIdle());
  ExpectHelp("~UpdateEnrollment");  // the help button does help, no Accepted
  ASSERT_TRUE(driver.Click("A", kHelp));
  ASSERT_TRUE(driver.WaitIdle());
  // F1, the Contents item and the help button add no acceptance on A; besides "1:3013", only the
  // two entries from the Tab and the help click appear.
  EXPECT_EQ(a.log.Take(), (Log{"1:3013", "257:3", "257:5"}));

  Child bare("Bare", "BARE");
  StartChild(bare);
  ASSERT_TRUE(driver.Key("Bare", key::Tab));
  // Neither the focused control nor BARE supplies a topic, so help falls back to "Contents".
  ExpectHelp("Contents");
  ASSERT_TRUE(driver.Key("Bare", key::F1));
  ASSERT_TRUE(driver.WaitIdle());
  // Checks all six scripted help requests, in order, after both windows were exercised.
  CheckRequests();
  End();
}

TEST_F(FrameTest, EditMenuActsOnTheActiveWindowsFocusedEntryAndExitClosesTheFrame) {
  StartFrame();
  Child a("A");
  StartChild(a);
  a.log.Take();
  frameLog.Take();
  // Typing leaves "12" in A's number entry, the focused entry that the menu items act on.
  ASSERT_TRUE(driver.Type("A", kNumber, "12"));
  ASSERT_TRUE(driver.MenuItem(MenuNumber("?COPY")));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(ClipboardText(), "12");
  // The clipboard is emptied so the "12" seen after Cut can only come from Cut.
  SetClipboardText("");
  ASSERT_TRUE(driver.MenuItem(MenuNumber("?CUT")));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(ClipboardText(), "12");
  EXPECT_EQ(driver.FindControl("A", kNumber)->text, "");
  SetClipboardText("4x57");  // pasted text passes the picture like typed text
  ASSERT_TRUE(driver.MenuItem(MenuNumber("?PASTE")));
  ASSERT_TRUE(driver.WaitIdle());
  // The pasted "4x57" goes through the picture: the letter is dropped, leaving "457".
  EXPECT_EQ(driver.FindControl("A", kNumber)->text, "457");
  ASSERT_TRUE(driver.Key("A", key::Tab));
  ASSERT_TRUE(driver.WaitIdle());
  // Leaving the pasted entry stores it; the edits themselves logged nothing on A.
  EXPECT_EQ(a.log.Take(), (Log{"1:2", "257:3"}));
  EXPECT_EQ(a.number, 457);
  EXPECT_TRUE(frameLog.Take().empty());  // the edit items raise nothing on the frame

  ASSERT_TRUE(driver.MenuItem(MenuNumber("?EXIT")));
  ASSERT_TRUE(driver.WaitEnd());
  // Exit closes the frame and A with it, and both logs get the same single entry.
  EXPECT_EQ(frameLog.Take(), (Log{"513:0"}));
  EXPECT_EQ(a.log.Take(), (Log{"513:0"}));
}

TEST_F(FrameTest, ShortcutsActAsTheirMenuItemsFromAnyWindowBeforeTheWindowsOwnKeys) {
  StartFrame();
  Child a("A");
  StartChild(a);
  // The window's alert table holding a shortcut does not take it from the menu.
  RunOn(a.thread, [] {
    // Both combinations go into A's alert table, but only Ctrl+B is also a menu shortcut.
    SetControlProperty(0, Prop::Alrt, key::Ctrl + key::Letter('B'), 1);
    SetControlProperty(0, Prop::Alrt, key::Ctrl + key::Shift + key::Letter('B'), 2);
  });
  ASSERT_TRUE(driver.WaitIdle());
  a.log.Take();
  frameLog.Take();
  // The frame's expected entry for Browse, formatted as "1:<item number>".
  const std::string browse = "1:" + std::to_string(MenuNumber("?BROWSE"));
  const std::string ctrlShiftB = std::to_string(key::Ctrl + key::Shift + key::Letter('B'));

  struct Case {
    const char* window;
    int code;
    Log frame;
    Log child;
  } cases[] = {
      {"A", key::Ctrl + key::Letter('B'), {browse}, {}},
      {"A", key::Ctrl + key::Letter('B') + key::Extended, {browse}, {}},
      {"Frame", key::Ctrl + key::Letter('B'), {browse}, {}},
      // Not a shortcut: the window's own alert key.
      {"A",
       key::Ctrl + key::Shift + key::Letter('B'),
       {},
       {"16:0:" + ctrlShiftB, "15:0:" + ctrlShiftB}},
  };
  // Each case presses a key in one window and drains both logs. Ctrl+B reaches the frame as Browse
  // with or without Extended and from either window, while Ctrl+Shift+B reaches A as its alert
  // pair on control 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + std::to_string(c.code));
    ASSERT_TRUE(driver.Key(c.window, c.code));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(frameLog.Take(), c.frame);
    EXPECT_EQ(a.log.Take(), c.child);
  }

  // The edit shortcuts act on the active window's focused entry, as their items do.
  ASSERT_TRUE(driver.Type("A", kNumber, "12"));
  // Ctrl+C copies "12" as the Copy item would; Ctrl+V then replaces the text with the clipboard's
  // "34".
  ASSERT_TRUE(driver.Key("A", key::Ctrl + key::Letter('C')));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(ClipboardText(), "12");
  SetClipboardText("34");
  ASSERT_TRUE(driver.Key("A", key::Ctrl + key::Letter('V')));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.FindControl("A", kNumber)->text, "34");

  // Typed in a window refusing input (its thread in a message box): nothing.
  driver.HoldRequest();
  // The held ShowMessage keeps A's thread in a message box, so A refuses input.
  RunOn(a.thread, [] { ShowMessage("Wait"); });
  ASSERT_TRUE(driver.WaitIdle());
  // Sent as raw input straight to A's window, so the shortcut is tried on a window that refuses
  // input.
  RawInput typed;
  typed.kind = RawInput::Kind::Keystroke;
  typed.window = driver.FindWindow("A")->window;
  typed.key = key::Ctrl + key::Letter('B');
  SendInput(typed);
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(frameLog.Take().empty());
  ASSERT_TRUE(driver.AnswerHeld(ScriptedAnswer{}));
  ASSERT_TRUE(driver.WaitIdle());
  // A's log is still empty after the box is answered: the keystroke was dropped, not queued.
  EXPECT_TRUE(a.log.Take().empty());
  End();
}

TEST_F(FrameTest, ADisabledMenuItemShowsGreyedAndNeitherItNorItsShortcutActs) {
  WindowResource frame = FindWindowResource(kModule, "FRAME")->resource;
  frame.menuBar[0].items[0].disabled = true;  // "&Browse", Ctrl+B
  // Registering again under the same module and label changes the resource the frame is built
  // from, so the frame opens with that item disabled.
  ASSERT_TRUE(RegisterWindowResource(kModule, "FRAME", frame)) << ErrorText();
  StartFrame();
  const int browse = MenuNumber("?BROWSE");
  const WindowSnapshotPtr shown = driver.FindWindow("Frame");
  ASSERT_NE(shown, nullptr);
  const auto item =
      std::find_if(shown->menu.begin(), shown->menu.end(),
                   [browse](const MenuItemSnapshot& m) { return m.number == browse; });
  ASSERT_NE(item, shown->menu.end());
  EXPECT_TRUE(item->disabled);

  frameLog.Take();
  // The driver will not choose a disabled item and reports "no menu item" as a nonfatal failure.
  EXPECT_NONFATAL_FAILURE(driver.MenuItem(browse), "no menu item");
  ASSERT_TRUE(driver.Key("Frame", key::Ctrl + key::Letter('B')));
  ASSERT_TRUE(driver.WaitIdle());
  // The frame may log other events for the key, so only the Browse entry is ruled out.
  for (const std::string& entry : frameLog.Take())
    EXPECT_NE(entry, "1:" + std::to_string(browse));
  End();
}

// The window menu as shown: "-" a separator, "*" before the checked item.
Log WindowMenu(const TestDriver& driver) {
  // Collects, in menu order, the items under the Window menu; if no frame is found the list is
  // empty. For example "*&3 Tom && Jerry" is checked, third, and shows its caption's "&" doubled.
  const WindowSnapshotPtr frame = driver.FindWindow("Frame");
  Log shown;
  for (const MenuItemSnapshot& item : frame ? frame->menu : std::vector<MenuItemSnapshot>{}) {
    if (item.parent != MenuNumber("?WINDOW")) continue;
    // The conditional groups as separator ? "-" : (mark + text), so a separator never gets a mark.
    shown.push_back(item.separator ? "-" : (item.checked ? "*" : "") + item.text);
  }
  return shown;
}

// Finds a Window menu item by its shown text and returns its number; a missing item records a
// failure and returns 0.
int WindowMenuItem(const TestDriver& driver, const std::string& text) {
  for (const MenuItemSnapshot& item : driver.FindWindow("Frame")->menu) {
    if (item.parent == MenuNumber("?WINDOW") && item.text == text) return item.number;
  }
  ADD_FAILURE() << "no window menu item " << text;
  return 0;
}

TEST_F(FrameTest, WindowMenuListsTheOpenChildrenMarksTheActiveOneAndActivatesTheChosen) {
  StartFrame();
  EXPECT_EQ(WindowMenu(driver), (Log{"T&ile", "&Cascade"}));
  Child a("A"), b("B"), c("Tom & Jerry"), form("Form", "FORM", false);
  StartChild(a);
  StartChild(b);
  StartChild(c);
  StartChild(form);  // a plain window is no MDI child: not listed
  // Children are numbered from 1 in opening order. The "&" in "Tom & Jerry" is doubled so it shows
  // as a plain ampersand.
  EXPECT_EQ(WindowMenu(driver), (Log{"T&ile", "&Cascade", "-", "&1 A", "&2 B", "&3 Tom && Jerry"}));
  ASSERT_TRUE(driver.Close("Form"));
  ASSERT_TRUE(driver.Activate("Tom & Jerry"));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(WindowMenu(driver),
            (Log{"T&ile", "&Cascade", "-", "&1 A", "&2 B", "*&3 Tom && Jerry"}));

  // Choosing a child activates it, as a click on it would.
  a.log.Take();
  c.log.Take();
  ASSERT_TRUE(driver.MenuItem(WindowMenuItem(driver, "&1 A")));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(driver.IsActive(*driver.FindWindow("A")));
  // A, now active, logs two entries and C one, the same as a click would cause.
  EXPECT_EQ(a.log.Take(), (Log{"518:0", "257:2"}));
  EXPECT_EQ(c.log.Take(), (Log{"517:0"}));
  EXPECT_EQ(WindowMenu(driver),
            (Log{"T&ile", "&Cascade", "-", "*&1 A", "&2 B", "&3 Tom && Jerry"}));
  // The active one chosen again: nothing happens.
  ASSERT_TRUE(driver.MenuItem(WindowMenuItem(driver, "&1 A")));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(a.log.Take().empty());

  // A caption changed, a child closed, the frame itself active: the list follows.
  const int bItem = WindowMenuItem(driver, "&2 B");
  RunOn(c.thread, [] { SetControlProperty(0, Prop::Text, "C"); });
  ASSERT_TRUE(driver.Close("B"));
  ASSERT_TRUE(driver.WaitIdle());
  // After B closes the list is renumbered: C moves to "&2" and shows its new caption "C".
  EXPECT_EQ(WindowMenu(driver), (Log{"T&ile", "&Cascade", "-", "*&1 A", "&2 C"}));
  ASSERT_TRUE(driver.ClickMdiBackground());
  ASSERT_TRUE(driver.WaitIdle());
  // With the MDI background clicked, the frame is active and no item is checked.
  EXPECT_EQ(WindowMenu(driver), (Log{"T&ile", "&Cascade", "-", "&1 A", "&2 C"}));
  // An item no longer listed does nothing.
  RawInput chosen;
  chosen.kind = RawInput::Kind::MenuItem;
  chosen.key = bItem;
  // Sent raw so that the stale number reaches the frame directly.
  SendInput(chosen);
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(driver.IsActive(*driver.FindWindow("Frame")));
  End();
}

TEST_F(FrameTest, StatusZoneOneShowsTheHighlightedItemElseTheFocusedMessageElseTheText) {
  StartFrame();
  RunOn(frameThread, [] {
    // The frame's own status texts: "Ready" in zone 1, "NUM" in zone 2.
    SetControlProperty(0, Prop::StatusText, "Ready", 1);
    SetControlProperty(0, Prop::StatusText, "NUM", 2);
  });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.StatusText(1), "Ready");
  Child a("A");
  StartChild(a);
  // A's focused entry has a message, so zone 1 shows it instead of "Ready". Zone 2 is unaffected,
  // and zone 5, never set, is empty.
  EXPECT_EQ(driver.StatusText(1), "Enter the number");
  EXPECT_EQ(driver.StatusText(2), "NUM");
  EXPECT_EQ(driver.StatusText(5), "");
  // A highlighted menu item's message takes zone 1 over both others; highlighting 0 ends it.
  driver.HighlightMenuItem(MenuNumber("?EXIT"));
  EXPECT_EQ(driver.StatusText(1), "Leave the program");
  driver.HighlightMenuItem(0);
  ASSERT_TRUE(driver.Key("A", key::Tab));
  ASSERT_TRUE(driver.WaitIdle());
  // Tab moves to a control without a message, so zone 1 falls back to "Ready"; Shift+Tab brings
  // the message back.
  EXPECT_EQ(driver.StatusText(1), "Ready");
  ASSERT_TRUE(driver.Key("A", key::ShiftTab));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.StatusText(1), "Enter the number");
  ASSERT_TRUE(driver.ClickMdiBackground());
  ASSERT_TRUE(driver.WaitIdle());
  // With the frame active, the child's message no longer shows.
  EXPECT_EQ(driver.StatusText(1), "Ready");
  End();
}

// What an attempt to open the plain form saw.
struct OpenAttempt {
  bool opened = false;
  // Stays -1 if TryOpenForm never ran.
  int error = -1;
  bool ending = false;
};

// Records OpenWindow's result, then the error code and ProgramEnding read right after it. The form
// is disposed whether or not it opened.
void TryOpenForm(OpenAttempt& attempt) {
  Window* form = ConstructWindow(kModule, "FORM");
  attempt.opened = OpenWindow(form);
  attempt.error = ErrorCode();
  attempt.ending = ProgramEnding();
  DisposeWindow(form);
}

TEST_F(FrameTest, WhileTheFrameClosesOnlyTheFramesThreadOpensWindows) {
  OpenAttempt fromChild, fromFrame;
  // The frame closes itself first, then opens a window on its own thread.
  frameHandle = [&fromFrame] {
    if (CurrentEvent() == event::CloseWindow && CloseWindow(RunningWindow())) {
      TryOpenForm(fromFrame);
    }
  };
  StartFrame();
  Child a("A"), b("B");
  // A tries to open the form while the frame's close is closing A, that is, with the program
  // ending.
  a.handle = [&fromChild] {
    if (CurrentEvent() == event::CloseWindow) TryOpenForm(fromChild);
  };
  StartChild(a);
  StartChild(b);
  EXPECT_FALSE(ProgramEnding());

  // End drives the whole close; the results then show the child refused with ProgramIsEnding and
  // the frame's own thread allowed.
  End();
  EXPECT_FALSE(fromChild.opened);
  EXPECT_EQ(fromChild.error, ProgramIsEnding);
  EXPECT_EQ(ErrorMessage(ProgramIsEnding), "The program is ending");
  EXPECT_TRUE(fromChild.ending);
  EXPECT_TRUE(fromFrame.opened);
  EXPECT_EQ(fromFrame.error, NoError);
  EXPECT_TRUE(fromFrame.ending);
  // B, which tries nothing, still receives the close event as its last entry.
  EXPECT_EQ(b.log.Take().back(), std::to_string(event::CloseWindow) + ":0");
  // The frame is gone: the next program opens windows again.
  EXPECT_FALSE(ProgramEnding());
}

TEST_F(FrameTest, AWindowKeepingItselfOpenAbandonsTheFramesCloseAndWindowsOpenAgain) {
  StartFrame();
  std::atomic<bool> keepOpen{true};
  std::promise<bool> asked;  // ProgramEnding() when the frame first asked the form to close
  std::atomic<int> keeper{0};
  // The plain form's loop: it stays open when asked to close, until told otherwise.
  RunOn(frameThread, [&] {
    keeper = StartThread(
        [&] {
          Window* form = ConstructWindow(kModule, "FORM");
          OpenWindow(form);
          bool first = true;
          while (Accept()) {
            // Handles kRunTask by running this thread's next task from the TaskBoard, which lets
            // RunOn(keeper, ...) below get work done here.
            if (CurrentEvent() == kRunTask) TaskBoard::Instance().RunNext(CurrentThread());
            if (CurrentEvent() != event::CloseWindow) continue;
            // std::exchange ensures the promise is set only on the first close request; a second
            // set_value would throw.
            if (std::exchange(first, false)) asked.set_value(ProgramEnding());
            if (!keepOpen) CloseWindow(form);
          }
          DisposeWindow(form);
        },
        0);
  });
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_NE(keeper.load(), 0);

  ASSERT_TRUE(driver.Close("Frame"));
  std::future<bool> endingWhenAsked = asked.get_future();
  // The ten-second bound makes a close that never asks fail the test instead of hanging.
  ASSERT_EQ(endingWhenAsked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(endingWhenAsked.get());
  // The frame is inside its close now; a task of its own runs only once the close returned.
  std::promise<bool> ending;
  RunOn(frameThread, [&ending] { ending.set_value(ProgramEnding()); });
  std::future<bool> endingAfterClose = ending.get_future();
  ASSERT_EQ(endingAfterClose.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // The frame's task runs only after its close returned, and by then the program is no longer
  // ending because FORM stayed open.
  EXPECT_FALSE(endingAfterClose.get());
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(ProgramEnding());
  EXPECT_NE(driver.FindWindow("Frame"), nullptr);
  // Both the frame and the form survive the abandoned close.
  EXPECT_NE(driver.FindWindow("FORM"), nullptr);

  // Both a new thread and the keeper's open windows again.
  Child a("A");
  StartChild(a);
  EXPECT_NE(driver.FindWindow("A"), nullptr);
  OpenAttempt fromKeeper;
  RunOn(keeper, [&fromKeeper] { TryOpenForm(fromKeeper); });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(fromKeeper.opened);
  EXPECT_EQ(fromKeeper.error, NoError);
  EXPECT_FALSE(fromKeeper.ending);

  // Lets the keeper close on request so End can finish.
  keepOpen = false;
  End();
}

TEST_F(FrameTest, ClosingTheFrameAnswersOpenPreviewsButWaitsOnMessageBoxes) {
  StartFrame();
  Child viewer("Viewer"), asker("Asker"), late("Late");
  auto pages = std::make_shared<PageList>();
  pages->title = "Report";
  // Asked while the frame closes, a preview is answered at once and never shown.
  std::atomic<bool> latePrinted{true};
  late.handle = [&] {
    if (CurrentEvent() == event::CloseWindow) {
      // Late asks for a preview from inside the close; it is answered at once and never shown.
      latePrinted = ShowPrintPreview(pages, false, {}).printed;
    }
  };
  StartChild(viewer);
  StartChild(asker);
  StartChild(late);
  std::promise<PreviewOutcome> previewed;
  // Holding both requests leaves the preview and the message box pending, two asked requests, when
  // the frame is closed.
  driver.HoldRequest();
  RunOn(viewer.thread, [&] {
    previewed.set_value(ShowPrintPreview(pages, true, {1, 2, 300, 400}));
  });
  ASSERT_TRUE(driver.WaitIdle());
  driver.HoldRequest();
  RunOn(asker.thread, [] { MessageBox("Save?", "Ask", "", DisplayRequest::YesNo); });
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_EQ(driver.AskedRequests().size(), 2u);

  // The message box keeps the frame open; the preview is answered "closed, not printed"
  // and its thread goes on to close its window.
  ASSERT_TRUE(driver.Close("Frame"));
  std::future<PreviewOutcome> outcome = previewed.get_future();
  ASSERT_EQ(outcome.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  const PreviewOutcome answered = outcome.get();
  EXPECT_FALSE(answered.printed);
  // The answered outcome echoes the placement the viewer passed, {1, 2, 300, 400}.
  EXPECT_EQ(answered.placement, (Rect{1, 2, 300, 400}));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.FindWindow("Viewer"), nullptr);
  EXPECT_EQ(driver.FindWindow("Late"), nullptr);
  EXPECT_FALSE(latePrinted);
  // Still two: Late's preview was answered without becoming an asked request, and the message box
  // is still waiting.
  EXPECT_EQ(driver.AskedRequests().size(), 2u);
  EXPECT_NE(driver.FindWindow("Frame"), nullptr);
  // The waiting message box kept the frame open, so the close was abandoned and the program is not
  // ending.
  EXPECT_FALSE(ProgramEnding());

  ScriptedAnswer no;
  no.button = DisplayRequest::kNo;
  // Answering No releases the asker so End can close everything.
  ASSERT_TRUE(driver.AnswerHeld(no));
  End();
}

}  // namespace
}  // namespace rt::test
