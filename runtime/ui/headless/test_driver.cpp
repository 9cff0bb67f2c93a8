/*
 * Plays the user against a headless display whose failures become gtest failures, on a hand clock.
 * The time source reports a fixed date, and the clock moves only through AdvanceClock or the idle
 * step. Each action first checks the latest displayed snapshots with Reach: the window is shown
 * and takes input, and the control is visible and enabled. It then sends a RawInput to the router
 * through Send, as a display would. The destructor undoes the setup in reverse order.
 */
#include "runtime/ui/headless/test_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "runtime/text/date_time.h"
#include "runtime/threads/blocking_wait.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/events/router.h"
#include "runtime/ui/window/window_registry.h"

namespace rt {
namespace {

// Read by the time-source lambda, which holds no driver; atomic because runtime threads read it
// while the test's thread moves it.
std::atomic<long> handClockValue{0};

void Fail(const std::string& message) {
  ADD_FAILURE() << message;
}

}  // namespace

TestDriver::TestDriver() : display_(Fail) {
  // The hand clock starts at 9:00.
  handClockValue = ClockValue(9, 0, 0, 0);
  SetTimeSource([] {
    LocalTime now;
    now.date = CivilDate{2025, 1, 6};
    // The reported time is one hundredth behind handClockValue.
    now.hundredths = handClockValue - 1;
    return now;
  });
  SetHandClock(true);
  SetDisplay(&display_);
}

TestDriver::~TestDriver() {
  SetIdleClockStep({});
  SetDisplay(nullptr);
  SetHandClock(false);
  SetTimeSource({});
}

int TestDriver::Run(Procedure procedure) {
  // When StartProgram gives 0, the procedure runs as a plain thread instead.
  const int thread = StartProgram(procedure);
  return thread != 0 ? thread : StartThread(std::move(procedure), 0);
}

bool TestDriver::WaitIdle(std::chrono::milliseconds timeout) {
  if (WaitUntilAllIdle(timeout)) return true;
  // Lists each busy thread's activity, with window ids turned into captions through the displayed
  // snapshots (empty once withdrawn).
  std::string dump = "threads still busy after " + std::to_string(timeout.count()) + " ms:";
  const auto caption = [this](int64_t window) {
    const WindowSnapshotPtr shown = display_.Window(window);
    return shown ? shown->caption : std::string();
  };
  for (const auto& [thread, activity] : WindowRegistry::Instance().Activities(caption)) {
    dump += "\n  thread " + std::to_string(thread) + ": " + activity;
  }
  Fail(dump);
  return false;
}

bool TestDriver::WaitEnd(std::chrono::milliseconds timeout) {
  if (WaitForProgramEnd(timeout)) return true;
  Fail("the program's threads did not end");
  return false;
}

void TestDriver::AdvanceClock(long hundredths) {
  handClockValue += hundredths;
  ClockMoved();
}

void TestDriver::AdvanceClockWhenIdle(long hundredths) {
  // Zero or negative turns the idle step off.
  if (hundredths <= 0) {
    SetIdleClockStep({});
    return;
  }
  SetIdleClockStep([hundredths] {
    handClockValue += hundredths;
    ClockMoved();
  });
}

std::vector<WindowSnapshotPtr> TestDriver::Windows() const {
  return display_.Windows();
}

WindowSnapshotPtr TestDriver::FindWindow(const std::string& caption) const {
  // Windows come in window-id order, so among equal captions the lowest id wins.
  for (const auto& window : display_.Windows()) {
    if (window->caption == caption) return window;
  }
  return nullptr;
}

// As displayed: the window's latest snapshot, not the one the caller holds.
bool TestDriver::IsActive(const WindowSnapshot& window) const {
  WindowSnapshotPtr latest = display_.Window(window.window);
  return latest && latest->active;
}

bool TestDriver::RefusesInput(const WindowSnapshot& window) const {
  WindowSnapshotPtr latest = display_.Window(window.window);
  // A window no longer displayed counts as refusing input.
  return !latest || latest->refusesInput;
}

ControlSnapshotPtr TestDriver::FindControl(const std::string& caption, int control) const {
  const WindowSnapshotPtr window = FindWindow(caption);
  if (!window) return nullptr;
  for (const ControlSnapshotPtr& shown : window->controls) {
    if (shown->number == control) return shown;
  }
  return nullptr;
}

std::vector<ToolbarButtonState> TestDriver::Toolbar() const {
  WindowSnapshotPtr frame = display_.Window(WindowRegistry::Instance().Frame());
  return frame ? frame->toolbar : std::vector<ToolbarButtonState>{};
}

// Fails the test on the first unmet condition; control 0 checks the window only.
bool TestDriver::Reach(const std::string& caption, int control, WindowSnapshotPtr& window) const {
  window = FindWindow(caption);
  if (!window) {
    Fail("no window \"" + caption + "\" on the screen");
    return false;
  }
  if (RefusesInput(*window)) {
    Fail("window \"" + caption + "\" refuses input");
    return false;
  }
  if (control == 0) return true;
  const ControlSnapshot* c = window->Control(control);
  if (!c || !c->visible || c->disabled) {
    Fail("control " + std::to_string(control) + " of \"" + caption +
         "\" is missing, hidden or disabled");
    return false;
  }
  return true;
}

void TestDriver::Send(RawInput input) {
  // A double-click also counts as pressing on the window.
  if (input.kind == RawInput::Kind::Press || input.kind == RawInput::Kind::DoubleClick) {
    pointerWindow_ = input.window;
  } else if (input.kind == RawInput::Kind::Release) {
    pointerWindow_ = 0;
  }
  SendInput(input);
}

bool TestDriver::Press(const std::string& caption, int control, int x, int y, int button,
                       bool doubleClick) {
  WindowSnapshotPtr window;
  if (!Reach(caption, control, window)) return false;
  RawInput input;
  input.kind = doubleClick ? RawInput::Kind::DoubleClick : RawInput::Kind::Press;
  input.window = window->window;
  input.control = control;
  input.x = x;
  input.y = y;
  input.button = button;
  const ControlSnapshot* c = window->Control(control);
  // Carries the list's top line as last shown, the scroll position the user saw.
  if (c && c->list) input.topLine = c->list->topLine;
  Send(input);
  return true;
}

// The user lets go of the pointer over the window it was pressed on even once that window
// refuses input (handling the press asked a question).
bool TestDriver::Release(const std::string& caption, int control, int x, int y) {
  WindowSnapshotPtr window = FindWindow(caption);
  const bool held = window && window->window == pointerWindow_;
  // Reach is skipped only for the window the pointer is pressed on.
  if (!held && !Reach(caption, control, window)) return false;
  RawInput input;
  input.kind = RawInput::Kind::Release;
  input.window = window->window;
  input.control = control;
  input.x = x;
  input.y = y;
  const ControlSnapshot* c = window->Control(control);
  if (c && c->list) input.topLine = c->list->topLine;
  Send(input);
  return true;
}

bool TestDriver::Click(const std::string& caption, int control) {
  // The release is sent only if the press got through.
  return Press(caption, control) && Release(caption, control);
}

bool TestDriver::Type(const std::string& caption, int control, const std::string& text) {
  WindowSnapshotPtr window;
  if (!Reach(caption, control, window)) return false;
  const ControlSnapshot* c = window->Control(control);
  // Only editable Entry and Text controls take typing.
  if (c->readOnly || (c->kind != ControlKind::Entry && c->kind != ControlKind::Text)) {
    Fail("control " + std::to_string(control) + " of \"" + caption + "\" takes no typing");
    return false;
  }
  // Moves the focus first, with a Focus input, when the control does not have it.
  if (window->focus != control) {
    RawInput focus;
    focus.kind = RawInput::Kind::Focus;
    focus.window = window->window;
    focus.control = control;
    Send(focus);
  }
  RawInput input;
  input.kind = RawInput::Kind::Text;
  input.window = window->window;
  input.control = control;
  input.text = text;
  Send(input);
  return true;
}

bool TestDriver::Key(const std::string& caption, int code) {
  WindowSnapshotPtr window;
  if (!Reach(caption, 0, window)) return false;
  RawInput input;
  input.kind = RawInput::Kind::Keystroke;
  input.window = window->window;
  input.key = code;
  Send(input);
  return true;
}

bool TestDriver::ChooseTab(const std::string& caption, int sheet, int tab) {
  WindowSnapshotPtr window;
  if (!Reach(caption, sheet, window)) return false;
  RawInput input;
  input.kind = RawInput::Kind::Tab;
  input.window = window->window;
  input.control = sheet;
  input.value = tab;
  Send(input);
  return true;
}

bool TestDriver::Activate(const std::string& caption) {
  // Activate and Resize skip Reach, so they also reach a window that refuses input.
  WindowSnapshotPtr window = FindWindow(caption);
  if (!window) {
    Fail("no window \"" + caption + "\" to activate");
    return false;
  }
  RawInput input;
  input.kind = RawInput::Kind::Activate;
  input.window = window->window;
  Send(input);
  return true;
}

bool TestDriver::Close(const std::string& caption) {
  WindowSnapshotPtr window;
  if (!Reach(caption, 0, window)) return false;
  RawInput input;
  input.kind = RawInput::Kind::Close;
  input.window = window->window;
  Send(input);
  return true;
}

bool TestDriver::Resize(const std::string& caption, int width, int height) {
  WindowSnapshotPtr window = FindWindow(caption);
  if (!window) {
    Fail("no window \"" + caption + "\" to resize");
    return false;
  }
  RawInput input;
  input.kind = RawInput::Kind::Resized;
  input.window = window->window;
  input.width = width;
  input.height = height;
  Send(input);
  return true;
}

bool TestDriver::ToolbarButton(int number) {
  const std::vector<ToolbarButtonState> shown = Toolbar();
  auto button = std::find_if(shown.begin(), shown.end(),
                             [number](const auto& b) { return b.number == number; });
  // A hidden button cannot be pressed.
  if (button == shown.end() || button->hidden) {
    Fail("no toolbar button " + std::to_string(number) + " to press");
    return false;
  }
  RawInput input;
  input.kind = RawInput::Kind::ToolbarButton;
  input.window = WindowRegistry::Instance().Frame();
  input.key = number;
  Send(input);
  return true;
}

bool TestDriver::MenuItem(int number) {
  const WindowSnapshotPtr frame = display_.Window(WindowRegistry::Instance().Frame());
  const auto shown = [number](const MenuItemSnapshot& item) { return item.number == number; };
  // With no frame, a default iterator stands in; it is never compared because !frame
  // short-circuits first.
  const auto item = frame ? std::find_if(frame->menu.begin(), frame->menu.end(), shown)
                          : std::vector<MenuItemSnapshot>::const_iterator();
  if (!frame || item == frame->menu.end() || item->separator || item->disabled) {
    Fail("no menu item " + std::to_string(number) + " to choose");
    return false;
  }
  RawInput input;
  input.kind = RawInput::Kind::MenuItem;
  input.window = WindowRegistry::Instance().Frame();
  // Toolbar and menu inputs carry the button's or item's number in key.
  input.key = number;
  Send(input);
  return true;
}

}  // namespace rt
