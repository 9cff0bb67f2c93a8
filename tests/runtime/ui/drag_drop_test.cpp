// Drag and drop between threads: a select window's list row dragged onto the controls of
// a form run by another thread, and the Drop a select window posts on a double-click.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "runtime/ui/events/drag_drop.h"
#include "tests/runtime/ui/list_test_queue.h"
#include "tests/runtime/ui/window_test_support.h"

namespace rt {
namespace {

using test::EventLog;
using test::ListQueue;
using test::MakeControl;
using test::ParsedFormat;
using test::RunOn;

// Module name under which both window resources are registered and constructed.
constexpr const char* kModule = "TEST$DRAG";
constexpr const char* kFormat = "80L(2)|M~Description~L(2)@S20@";
// The form's controls.
constexpr int kNumber = 1, kTeacher = 2, kDisabled = 3, kRows = 4, kPrompt = 5;
// Number of the select window's list; the form's controls above instead follow the order of
// form.controls.
constexpr int kList = 1;  // the select window's list

// A list control with the shared format and a fixed 120 by 60 place, so dragged rows land on known
// positions.
ControlResource ListResource(std::string name, std::string use) {
  ControlResource c = MakeControl(ControlKind::List, std::move(name), "", std::move(use));
  c.format = kFormat;
  c.place = {0, 0, 120, 60};
  return c;
}

// The select list drags with id "Majors". On the form, the number entry, the disabled entry, the
// list and the prompt declare drop id "Majors", and the teacher entry declares "Teachers". The
// cases check that only enabled, input-taking controls with an equal id receive a drop.
void RegisterWindows() {
  WindowResource select;
  select.caption = "Select";
  select.place = {0, 0, 140, 80};
  ControlResource list = ListResource("?LIST", "ROWS");
  list.dragId = "Majors";
  select.controls = {list};
  ASSERT_TRUE(RegisterWindowResource(kModule, "SELECT", select)) << ErrorText();

  WindowResource form;
  form.caption = "Form";
  form.place = {200, 0, 200, 160};
  ControlResource number = MakeControl(ControlKind::Entry, "?NUMBER", "", "N", "@s10");
  number.dropId = "Majors";
  ControlResource teacher = MakeControl(ControlKind::Entry, "?TEACHER", "", "N", "@s10");
  teacher.dropId = "Teachers";
  ControlResource disabled = MakeControl(ControlKind::Entry, "?OFF", "", "N", "@s10");
  disabled.dropId = "Majors";
  disabled.disabled = true;
  ControlResource rows = ListResource("?ROWS", "ROWS");
  rows.dropId = "Majors";
  rows.place = {0, 60, 120, 60};
  ControlResource prompt = MakeControl(ControlKind::Prompt, "?PROMPT", "Major");
  prompt.dropId = "Majors";  // a prompt takes no input, so no drop either
  form.controls = {number, teacher, disabled, rows, prompt};
  ASSERT_TRUE(RegisterWindowResource(kModule, "FORM", form)) << ErrorText();
}

// Integer value of a control property, such as a list's press, drag or release row.
int64_t Read(int control, Prop prop) {
  return AsInteger(GetControlProperty(control, prop).View());
}

// Drag and Drop as the program saw them: event, control, the drag signature, and the
// list's rows (source: press and drag rows; target list: drag and release rows) or the
// drop signature.
std::string DragDropEntry() {
  std::string entry = std::string(CurrentEvent() == event::Drag ? "Drag " : "Drop ") +
                      std::to_string(EventControl()) + " [" + DragSignature() + "]";
  if (CurrentEvent() == event::Drag) {
    return entry + " press " + std::to_string(Read(kList, Prop::ListPressRow)) + " drag " +
           std::to_string(Read(kList, Prop::ListDragRow));
  }
  if (EventControl() == kRows) {
    entry += " drag " + std::to_string(Read(kRows, Prop::ListDragRow)) + " release " +
             std::to_string(Read(kRows, Prop::ListReleaseRow));
  }
  return entry + " " + DropSignature();
}

// Runs each window on its own driver thread. Both threads write to the shared log, while the run
// loops' own event records go to the ignored log. SetUp registers the windows and fills both lists
// with the same three rows.
class DragDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWindows();
    for (const char* text : {"Biology", "Chemistry", "Physics"}) {
      selectRows.Set(1, text).Add();
      formRows.Set(1, text).Add();
    }
  }

  // The select window: on Drag it publishes its row's text as the signature.
  void StartSelect(std::function<void()> onDrag = {}) {
    // onDrag runs before the drop signature is set, so a blocking onDrag holds back the signature
    // and the Drop it carries. The signature is "Major " plus the press row.
    selectThread = driver.Run([this, onDrag] {
      Window* w = ConstructWindow(kModule, "SELECT", {{"ROWS", {}, &selectRows.Get()}});
      OpenWindow(w);
      test::RunLoop(w, ignored, [this, onDrag] {
        if (CurrentEvent() != event::Drag) return;
        log.Add(DragDropEntry());
        if (onDrag) onDrag();
        SetDropSignature("Major " + std::to_string(Read(kList, Prop::ListPressRow)));
      });
    });
    // The window is open and idle before the caller goes on.
    ASSERT_TRUE(driver.WaitIdle());
  }

  void StartForm() {
    formThread = driver.Run([this] {
      // The entry's value is bound to the 10-character string `number`, and the form list to
      // formRows.
      Window* w = ConstructWindow(kModule, "FORM",
                                  {{"N", ValueRef(TextType(Kind::String, 10), number.data())},
                                   {"ROWS", {}, &formRows.Get()}});
      OpenWindow(w);
      test::RunLoop(w, ignored, [this] {
        if (CurrentEvent() == event::Drop) log.Add(DragDropEntry());
      });
    });
    ASSERT_TRUE(driver.WaitIdle());
  }

  // Closes both windows by posting CloseWindow to each thread, then waits for both threads to end.
  void End() {
    PostEvent(event::CloseWindow, 0, selectThread);
    PostEvent(event::CloseWindow, 0, formThread);
    ASSERT_TRUE(driver.WaitEnd());
  }

  TestDriver driver;
  ListQueue selectRows{ParsedFormat(kFormat)};
  ListQueue formRows{ParsedFormat(kFormat)};
  std::string number = std::string(10, ' ');
  EventLog log;
  EventLog ignored;
  int selectThread = 0;
  int formThread = 0;
};

struct DropCase {
  const char* name;
  const char* targetCaption;
  int target;
  int64_t targetEntry;
  std::vector<std::string> expected;
};

// Every case drags row 2 of the select list. Only the matching entry and the matching list log
// anything, and then a Drag on the source followed by a Drop on the target; every refused target
// logs neither. The list cases release on row 3, so the target reports drag 3 release 3.
TEST_F(DragDropTest, ARowDraggedOntoAControlOfAnotherThreadGivesDragThenDropOnlyOnAMatch) {
  StartSelect();
  StartForm();
  const DropCase cases[] = {
      {"matching entry",
       "Form",
       kNumber,
       0,
       {"Drag 1 [Majors] press 2 drag 2", "Drop 1 [Majors] Major 2"}},
      {"matching list: its drag and release rows",
       "Form",
       kRows,
       3,
       {"Drag 1 [Majors] press 2 drag 2", "Drop 4 [Majors] drag 3 release 3 Major 2"}},
      {"onto its own list, whose drop id differs", "Select", kList, 3, {}},
      {"other id", "Form", kTeacher, 0, {}},
      {"disabled target", "Form", kDisabled, 0, {}},
      {"a control taking no input", "Form", kPrompt, 0, {}},
      {"the client area", "Form", 0, 0, {}},
      {"no window", "", 0, 0, {}},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears any signature left over from the previous case.
    SetDropSignature("");
    ASSERT_TRUE(driver.DragRow("Select", kList, 2, c.targetCaption, c.target, c.targetEntry));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(log.Take(), c.expected);
  }
  End();
}

// While a row is held over a control, only the source window reports Accepted or Refused.
// Releasing resets it to None, and a plain row click never sets it.
TEST_F(DragDropTest, WhileARowIsDraggedItsWindowPublishesWhetherTheControlBelowTakesIt) {
  StartSelect();
  StartForm();
  const struct {
    const char* name;
    const char* targetCaption;
    int target;
    DragFeedback feedback;
  } cases[] = {
      {"matching entry", "Form", kNumber, DragFeedback::Accepted},
      {"matching list", "Form", kRows, DragFeedback::Accepted},
      {"its own list, whose drop id differs", "Select", kList, DragFeedback::Refused},
      {"other id", "Form", kTeacher, DragFeedback::Refused},
      {"disabled target", "Form", kDisabled, DragFeedback::Refused},
      {"a control taking no input", "Form", kPrompt, DragFeedback::Refused},
      {"the client area", "Form", 0, DragFeedback::Refused},
      {"no window", "", 0, DragFeedback::Refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(driver.HoldRowOver("Select", kList, 2, c.targetCaption, c.target));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(driver.FindWindow("Select")->drag, c.feedback);
    EXPECT_EQ(driver.FindWindow("Form")->drag, DragFeedback::None) << "only the source shows it";
    driver.ReleaseHeldRow();
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(driver.FindWindow("Select")->drag, DragFeedback::None) << "the drag is over";
    // Discards whatever the release logged, since this test checks only the feedback.
    log.Take();
  }
  ASSERT_TRUE(driver.SelectRow("Select", kList, 3));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.FindWindow("Select")->drag, DragFeedback::None) << "a click is no drag";
  End();
}

// Pressing and releasing without moving selects row 3 and raises neither Drag nor Drop.
TEST_F(DragDropTest, APressWithoutAMovePastTheThresholdIsAClickNotADrag) {
  StartSelect();
  StartForm();
  ASSERT_TRUE(driver.SelectRow("Select", kList, 3));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.ListSelection("Select", kList), 3);
  EXPECT_TRUE(log.Take().empty());
  End();
}

TEST_F(DragDropTest, TheDropWaitsUntilASlowDragHandlerHasFinished) {
  std::promise<void> begun;
  std::promise<void> finish;
  std::shared_future<void> finished = finish.get_future().share();
  // The Drag handler signals it has begun, then blocks until released, so the drop signature stays
  // unset meanwhile.
  StartSelect([&] {
    begun.set_value();
    finished.wait();
    log.Add("Drag handled");
  });
  std::promise<void> pinged;
  StartForm();
  ASSERT_TRUE(driver.DragRow("Select", kList, 1, "Form", kNumber));
  // The time limits make a missing event fail the assertion instead of waiting forever.
  ASSERT_EQ(begun.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // A Drop sent too early would be in the form's queue ahead of this post.
  RunOn(formThread, [&] {
    log.Add("ping");
    pinged.set_value();
  });
  ASSERT_EQ(pinged.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // Only after the ping has run may the handler finish. The expected order then shows the Drop
  // queued after the handler, and carrying its signature "Major 1".
  finish.set_value();
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Drag 1 [Majors] press 1 drag 1", "ping",
                                                  "Drag handled", "Drop 1 [Majors] Major 1"}));
  End();
}

TEST_F(DragDropTest, ASourceClosingBeforeItsDragRaisesNothing) {
  StartSelect();
  StartForm();
  std::promise<void> close;
  std::shared_future<void> closing = close.get_future().share();
  // The select thread is busy while the user drags; then it closes its window.
  RunOn(selectThread, [closing] {
    closing.wait();
    CloseWindow(RunningWindow());
  });
  ASSERT_TRUE(driver.DragRow("Select", kList, 2, "Form", kNumber));
  close.set_value();
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(log.Take().empty());
  // The select thread has already ended, so only the form is closed.
  PostEvent(event::CloseWindow, 0, formThread);
  ASSERT_TRUE(driver.WaitEnd());
}

TEST_F(DragDropTest, APostedDropReadsTheLatestSignatureAndNoDragSignature) {
  StartSelect();
  StartForm();
  // A Drop posted outside any drag has an empty drag signature ("[]") and carries the last
  // signature set, "Major 3".
  RunOn(selectThread, [this] {
    SetDropSignature("Major 1");
    SetDropSignature("Major 3");  // the latest wins
    PostEvent(event::Drop, kNumber, formThread);
  });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Drop 1 [] Major 3"}));
  End();
}

}  // namespace
}  // namespace rt
