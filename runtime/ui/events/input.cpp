/*
 * Turns one raw input record for a window into model changes and queued events on the owning
 * thread. ProcessInput dispatches on the input's kind. Presses, double clicks and releases take
 * the pointer path. Keystrokes first try the alert keys of the focused control or the window, then
 * fall to default keyboard handling: tab order, mnemonics, F1 and keys per control kind. Typed
 * text updates entry-like controls, list and scroll-bar input goes to the control's list model,
 * and the remaining kinds change the window's place and state. Press and release share
 * ThreadWindows::pressedButton, so a button is pressed only when both land on it.
 */
#include "runtime/ui/events/input.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "runtime/ui/events/help.h"
#include "runtime/ui/events/standard_actions.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/rules.h"

namespace rt {
namespace {

bool Holds(const std::vector<int>& alerts, int code) {
  return std::find(alerts.begin(), alerts.end(), code) != alerts.end();
}

// PreAlert then AlertKey on the control holding the code, else on the window; false
// when neither holds it.
bool RaiseAlert(ThreadWindows& t, const Window& w, const Control* control, int code) {
  // -1 means no holder, and 0 names the window itself, matching EventControl's 0. The control is
  // checked first, so it wins over the window for the same code.
  int target = -1;
  if (control && Holds(control->alerts, code)) {
    target = control->number;
  } else if (Holds(w.alerts, code)) {
    target = 0;
  }
  if (target < 0) return false;
  // PreAlert is queued ahead of AlertKey, so the program sees it first and, per event_loop.h, can
  // cancel the AlertKey by setting the key code to 0.
  PushEvent(t, w, event::PreAlert, target, code);
  PushEvent(t, w, event::AlertKey, target, code, 0, true);
  return true;
}

void Accept(ThreadWindows& t, Window& w, Control& control) {
  // Entry-like controls are stored before Accepted is queued, so the store comes ahead of the
  // event.
  if (control.IsEntryLike()) StoreControl(w, control);
  PushEvent(t, w, event::Accepted, control.number);
}

// A button with a standard action (a help button) does it instead of raising Accepted.
void PressButton(ThreadWindows& t, Window& w, const Control& button) {
  if (button.action == StandardAction::None) {
    PushEvent(t, w, event::Accepted, button.number);
  } else {
    RunStandardAction(w, button.action);
  }
}

// Returns 0 for outcomes without a case, and RaiseListOutcome then queues no event.
int ListKeyOutcomeEvent(ListOutcome outcome) {
  switch (outcome) {
    case ListOutcome::ScrollUp:
      return event::ScrollUp;
    case ListOutcome::ScrollDown:
      return event::ScrollDown;
    case ListOutcome::PageUp:
      return event::PageUp;
    case ListOutcome::PageDown:
      return event::PageDown;
    case ListOutcome::ScrollTop:
      return event::ScrollTop;
    case ListOutcome::ScrollBottom:
      return event::ScrollBottom;
    case ListOutcome::ScrollDrag:
      return event::ScrollDrag;
    case ListOutcome::NewSelection:
      return event::NewSelection;
    case ListOutcome::ExpandRequested:
      return event::Expanded;
    case ListOutcome::ContractRequested:
      return event::Contracted;
    default:
      return 0;
  }
}

void RaiseListOutcome(ThreadWindows& t, Window& w, Control& list, const ListInputResult& r,
                      int keyCode) {
  // The list is marked touched whatever the outcome, including one that raises no event.
  w.Touch(list);
  if (const int number = ListKeyOutcomeEvent(r.outcome)) {
    PushEvent(t, w, number, list.number, keyCode);
  }
}

bool NavigateList(ThreadWindows& t, Window& w, Control& list, int code) {
  // Home and End ignore Shift. Apps, the context-menu key, raises NewSelection directly with its
  // code, which PlaceForCurrentEvent in requests.cpp uses to open a popup over the selected row.
  ListKey key;
  switch (code) {
    case key::Up:
      key = ListKey::Up;
      break;
    case key::Down:
      key = ListKey::Down;
      break;
    case key::PageUp:
      key = ListKey::PageUp;
      break;
    case key::PageDown:
      key = ListKey::PageDown;
      break;
    case key::Home:
    case key::ShiftHome:
      key = ListKey::Home;
      break;
    case key::End:
    case key::ShiftEnd:
      key = ListKey::End;
      break;
    case key::Apps:
      PushEvent(t, w, event::NewSelection, list.number, code);
      return true;
    default:
      // Other keys return false, and the list is left untouched.
      return false;
  }
  RaiseListOutcome(t, w, list, list.list->Navigate(key), code);
  return true;
}

// Counts the Tab controls whose parent is this sheet. Choices run from 1 to that count.
int TabCount(const Window& w, const Control& sheet) {
  int count = 0;
  for (const auto& c : w.controls) {
    if (c->kind == ControlKind::Tab && c->parent == sheet.number) ++count;
  }
  return count;
}

void ChooseTab(ThreadWindows& t, Window& w, Control& sheet, int choice) {
  // Rejects choices outside 1..count and the current choice. With 3 tabs and choice 3, Right asks
  // for 4, which exceeds 3, so nothing happens. Left on tab 1 asks for 0 and is ignored the same
  // way.
  if (choice < 1 || choice > TabCount(w, sheet) || choice == sheet.choice) return;
  sheet.choice = choice;
  // Every control of the window is touched, not only the sheet.
  for (auto& c : w.controls)
    w.Touch(*c);
  PushEvent(t, w, event::NewSelection, sheet.number);
}

// The control a mnemonic letter names: "&x" in its text.
Control* Mnemonic(const Window& w, char letter) {
  // Both letters are upper-cased, so Alt+f finds "&F". Only the first '&' of a text counts, and a
  // trailing '&' is skipped. The first visible, enabled control in window order wins.
  const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const auto& c : w.controls) {
    const std::size_t amp = c->text.find('&');
    if (amp == std::string::npos || amp + 1 >= c->text.size()) continue;
    const char marked =
        static_cast<char>(std::toupper(static_cast<unsigned char>(c->text[amp + 1])));
    if (marked == wanted && w.Visible(*c) && w.Enabled(*c)) return c.get();
  }
  return nullptr;
}

void PressMnemonic(ThreadWindows& t, Window& w, Control& target) {
  // A prompt hands the focus on to the next control forward in focus order. A focusable button is
  // focused and also pressed.
  if (target.kind == ControlKind::Prompt) {
    MoveFocus(t, w, w.NextFocus(target.number, false), true);
  } else if (w.CanFocus(target)) {
    MoveFocus(t, w, target.number, true);
    if (target.kind == ControlKind::Button) PressButton(t, w, target);
  }
}

void DefaultKey(ThreadWindows& t, Window& w, Control* focused, int code) {
  if (code == key::Tab || code == key::ShiftTab) {
    MoveFocus(t, w, w.NextFocus(w.focus, code == key::ShiftTab), true);
    return;
  }
  // Alt plus a letter or digit in the low byte always consumes the key, whether or not a mnemonic
  // is found. For example, key::Alt | 'F' looks for "&F".
  if ((code & key::Alt) && std::isalnum(code & 0xFF)) {
    if (Control* target = Mnemonic(w, static_cast<char>(code & 0xFF))) {
      PressMnemonic(t, w, *target);
    }
    return;
  }
  if (code == key::F1) {
    ShowHelp(w);
    return;
  }
  // The remaining keys depend on the focused control's kind; without a focus they do nothing.
  if (!focused) return;
  switch (focused->kind) {
    case ControlKind::Entry:
      if (code == key::Enter) Accept(t, w, *focused);
      break;
    case ControlKind::Button:
      if (code == key::Enter || code == key::Space) PressButton(t, w, *focused);
      break;
    case ControlKind::List:
      // Keys NavigateList does not handle are ignored here.
      if (focused->list) NavigateList(t, w, *focused, code);
      break;
    case ControlKind::Sheet:
      if (code == key::Left) ChooseTab(t, w, *focused, focused->choice - 1);
      if (code == key::Right) ChooseTab(t, w, *focused, focused->choice + 1);
      break;
    default:
      break;
  }
}

void ProcessKey(ThreadWindows& t, Window& w, int code) {
  // The Extended flag is stripped first, so a key's extended and plain forms match the same alert
  // and key codes.
  code &= ~key::Extended;
  Control* focused = w.Find(w.focus);
  // An alert held by the focused control or the window replaces the default handling entirely.
  if (RaiseAlert(t, w, focused, code)) return;
  DefaultKey(t, w, focused, code);
}

int MouseCode(int button, int base, int modifiers) {
  // The button is clamped to 1..3 and offsets from base; only the Shift, Ctrl and Alt bits are
  // added. Button 2 with base MouseLeft gives MouseLeft + 1. Button 0 counts as 1, and button 5 as
  // 3.
  return base + std::clamp(button, 1, 3) - 1 + (modifiers & (key::Shift | key::Ctrl | key::Alt));
}

bool TakesInput(const Window& w, const Control& c) {
  return c.TakesFocusKind() && w.Visible(c) && w.Enabled(c);
}

// A button of the window's own toolbar never takes the focus: a click on it raises
// Accepted and leaves the focus where it was.
bool IsToolbarButton(const Control* c) {
  return c != nullptr && c->kind == ControlKind::ToolbarButton;
}

void ProcessPress(ThreadWindows& t, Window& w, const RawInput& in, bool doubleClick) {
  Control* c = w.Find(in.control);
  const int code = MouseCode(in.button, doubleClick ? key::MouseLeft2 : key::MouseLeft, in.key);
  if (IsToolbarButton(c)) {
    // Only the left button arms a toolbar button. The focus stays put and no alert is raised.
    if (w.Visible(*c) && w.Enabled(*c) && in.button == 1) t.pressedButton = c->number;
    return;
  }
  // A press on the background, or on a control that does not take input, raises only the window's
  // own alerts.
  if (!c || !TakesInput(w, *c)) {
    RaiseAlert(t, w, nullptr, code);
    return;
  }
  // The focus moves before the list outcome and the alert are queued, so their events follow the
  // focus events.
  if (w.focus != c->number) MoveFocus(t, w, c->number, true);
  // Only a single press arms a button. The release presses it only if it lands on the same
  // control.
  if (c->kind == ControlKind::Button && !doubleClick) t.pressedButton = c->number;
  if (c->kind == ControlKind::List && c->list) {
    // Button 2 is a right press; any other button acts as left. The key code reported with the
    // outcome follows the same split.
    const ListButton button = in.button == 2 ? ListButton::Right : ListButton::Left;
    const ListInputResult r = c->list->Press(in.x, in.y, in.topLine, button, doubleClick);
    RaiseListOutcome(t, w, *c, r, in.button == 2 ? key::MouseRight : key::MouseLeft);
  }
  RaiseAlert(t, w, c, code);
}

void ProcessRelease(ThreadWindows& t, Window& w, const RawInput& in) {
  Control* c = w.Find(in.control);
  // Every release clears pressedButton wherever it lands, so pressing and then releasing elsewhere
  // presses nothing.
  const int pressed = std::exchange(t.pressedButton, 0);
  const int code = MouseCode(in.button, key::MouseLeftUp, in.key);
  if (IsToolbarButton(c)) {
    if (pressed == c->number && w.Visible(*c) && w.Enabled(*c)) PressButton(t, w, *c);
    return;
  }
  if (!c || !TakesInput(w, *c)) {
    RaiseAlert(t, w, nullptr, code);
    return;
  }
  if (c->kind == ControlKind::Button && pressed == c->number) PressButton(t, w, *c);
  if (c->kind == ControlKind::List && c->list) {
    RaiseListOutcome(t, w, *c, c->list->Release(in.x, in.y, in.topLine), key::MouseLeftUp);
  }
  RaiseAlert(t, w, c, code);
}

void ProcessTyped(Window& w, const RawInput& in) {
  Control* c = w.Find(in.control);
  // Read-only controls, controls that are not entry-like, and controls not taking input ignore
  // typed text.
  if (!c || !c->IsEntryLike() || c->readOnly || !TakesInput(w, *c)) return;
  // Entry controls filter the text through their picture; other entry-like controls take it as
  // typed. Unchanged text marks nothing.
  std::string text = c->kind == ControlKind::Entry ? FilterEntryText(c->picture, in.text) : in.text;
  if (text == c->text) return;
  c->text = std::move(text);
  c->changed = true;
  w.Touch(*c);
}

void ProcessListInput(Window& w, const RawInput& in) {
  Control* c = w.Find(in.control);
  if (!c || !c->list) return;
  // What the user does to a list through its scroll bar or header needs a list that takes
  // input; a pointer move only follows a press the list took.
  if (in.kind != RawInput::Kind::Move && !TakesInput(w, *c)) return;
  switch (in.kind) {
    case RawInput::Kind::ListScrolled:
      c->list->Scrolled(in.topLine);
      break;
    case RawInput::Kind::ColumnResized:
      c->list->SetColumnWidth(in.value, in.width);
      break;
    case RawInput::Kind::ColumnMoved:
      c->list->MoveColumn(in.value, in.x);
      break;
    case RawInput::Kind::Move:
      c->list->PointerMoved(in.x, in.y, in.topLine);
      break;
    default:
      break;
  }
  w.Touch(*c);
}

void ProcessScrollBar(ThreadWindows& t, Window& w, const RawInput& in) {
  Control* c = w.Find(in.control);
  if (!c || !c->list || !TakesInput(w, *c)) return;
  // in.value is clamped to the LineUp..Thumb range, so out-of-range actions become the nearest
  // end. No key is involved, so the code is 0.
  const int action = std::clamp(in.value, static_cast<int>(ListScrollAction::LineUp),
                                static_cast<int>(ListScrollAction::Thumb));
  RaiseListOutcome(t, w, *c, c->list->ScrollBar(static_cast<ListScrollAction>(action), in.x), 0);
}

void ProcessWindowInput(ThreadWindows& t, Window& w, const RawInput& in) {
  switch (in.kind) {
    case RawInput::Kind::Moved:
      w.place.x = in.x;
      w.place.y = in.y;
      // The normal placement follows moves only while neither maximized nor minimized, so a
      // restore returns to the last normal place.
      if (!w.maximized && !w.minimized) w.normal = w.place;
      w.Touch();
      break;
    case RawInput::Kind::Resized:
      ApplySize(t, w, in.width, in.height);
      break;
    case RawInput::Kind::Minimize:
    case RawInput::Kind::Maximize:
    case RawInput::Kind::Restore:
      // Each of the three kinds sets both flags, so Restore clears both. The size is then
      // reapplied from the normal placement.
      w.minimized = in.kind == RawInput::Kind::Minimize;
      w.maximized = in.kind == RawInput::Kind::Maximize;
      ApplySize(t, w, w.normal.width, w.normal.height);
      break;
    case RawInput::Kind::Close:
      // Close only asks the program through CloseWindow; the window stays open.
      PushEvent(t, w, event::CloseWindow, 0);
      break;
    default:
      break;
  }
}

}  // namespace

// The router marks the RawInput event with 1 in its second data field when this holds.
bool ChangesWindowState(RawInput::Kind kind) {
  return kind == RawInput::Kind::Moved || kind == RawInput::Kind::Resized ||
         kind == RawInput::Kind::Minimize || kind == RawInput::Kind::Maximize ||
         kind == RawInput::Kind::Restore;
}

void ProcessInput(ThreadWindows& t, Window& w, const RawInput& in) {
  switch (in.kind) {
    case RawInput::Kind::Press:
      ProcessPress(t, w, in, false);
      break;
    case RawInput::Kind::DoubleClick:
      ProcessPress(t, w, in, true);
      break;
    case RawInput::Kind::Release:
      ProcessRelease(t, w, in);
      break;
    case RawInput::Kind::Keystroke:
      ProcessKey(t, w, in.key);
      break;
    case RawInput::Kind::Text:
      ProcessTyped(w, in);
      break;
    case RawInput::Kind::Focus:
      // Focus input moves the focus only to a control that can take it.
      if (Control* c = w.Find(in.control); c && w.CanFocus(*c)) MoveFocus(t, w, c->number, true);
      break;
    case RawInput::Kind::Tab:
      if (Control* c = w.Find(in.control); c && c->kind == ControlKind::Sheet) {
        // Tab input carries the chosen tab number in value; anything other than a sheet is
        // ignored.
        ChooseTab(t, w, *c, in.value);
      }
      break;
    case RawInput::Kind::ListScrolled:
    case RawInput::Kind::ColumnResized:
    case RawInput::Kind::ColumnMoved:
    case RawInput::Kind::Move:
      ProcessListInput(w, in);
      break;
    case RawInput::Kind::ListScrollBar:
      ProcessScrollBar(t, w, in);
      break;
    default:
      // Window kinds, plus any kind without a case, go here; ProcessWindowInput ignores the ones
      // it does not know.
      ProcessWindowInput(t, w, in);
      break;
  }
}

}  // namespace rt
