/*
 * Holds the window model's queries and helpers: finding controls, deriving visibility and
 * enablement through parents and sheet tabs, and the tab order for focus. It keeps the calling
 * thread's window list, cached per thread. RefreshControl copies a bound variable into a control's
 * text or progress, and StoreControl writes typed text back and refreshes. Typed entry text is
 * filtered by the width and characters a compiled picture allows.
 */
#include "runtime/ui/window/window.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "runtime/text/picture.h"
#include "runtime/text/text.h"
#include "runtime/text/utf8.h"
#include "runtime/threads/thread_data.h"
#include "runtime/ui/window/window_registry.h"

namespace rt {

// Starts at 1, so 0 is never handed out. Relaxed order is enough because only uniqueness is
// needed.
uint64_t NewChangeMark() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool Control::TakesFocusKind() const {
  switch (kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Button:
    case ControlKind::List:
    case ControlKind::Sheet:
      return true;
    default:
      return false;
  }
}

Control* Window::Find(int number) const {
  // Number 0 is the window itself and never matches a control.
  if (number == 0) return nullptr;
  for (const auto& control : controls) {
    if (control->number == number) return control.get();
  }
  return nullptr;
}

int Window::IndexOf(int number) const {
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i]->number == number) return static_cast<int>(i);
  }
  return -1;
}

// A control whose parent is not found counts as visible. A tab is visible only when its place
// among its sheet's tabs equals the sheet's choice; for example, the second tab shows only while
// choice is 2. Every other control also needs a visible parent.
bool Window::Visible(const Control& control) const {
  if (control.hidden) return false;
  if (control.parent == 0) return true;
  const Control* parent = Find(control.parent);
  if (!parent) return true;
  if (control.kind == ControlKind::Tab) {
    const int tabPlace = [&] {
      int n = 0;
      for (const auto& c : controls) {
        if (c->kind == ControlKind::Tab && c->parent == parent->number) {
          ++n;
          if (c.get() == &control) return n;
        }
      }
      return 0;
    }();
    if (parent->choice != tabPlace) return false;
  }
  return Visible(*parent);
}

bool Window::Enabled(const Control& control) const {
  if (control.disabled) return false;
  // The chain stops at the top because Find(0) returns null.
  const Control* parent = Find(control.parent);
  return !parent || Enabled(*parent);
}

bool Window::CanFocus(const Control& control) const {
  return control.TakesFocusKind() && Visible(control) && Enabled(control);
}

int Window::NextFocus(int from, bool backwards) const {
  const int count = static_cast<int>(controls.size());
  if (count == 0) return 0;
  int start = IndexOf(from);
  // An unknown start is placed so that the first step lands on index 0 going forward, or on the
  // last index going backward. For example, with 4 controls, forward from an unknown number starts
  // at 3 and tries index 0 first.
  if (start < 0) start = backwards ? 0 : count - 1;
  for (int step = 1; step <= count; ++step) {
    // Adding count before the second modulo keeps the index non-negative when stepping backward.
    const int i = ((start + (backwards ? -step : step)) % count + count) % count;
    if (controls[i]->number != 0 && CanFocus(*controls[i])) return controls[i]->number;
  }
  return 0;
}

namespace {

// The thread's windows once found in its data, which every property read and write asks
// for; forgotten when they go, so a later call finds (or makes) them there again.
thread_local ThreadWindows* currentWindows = nullptr;

}  // namespace

ThreadWindows::~ThreadWindows() {
  // Drops the cached pointer so a later CurrentThreadWindows call on this thread does not use the
  // destroyed object.
  if (currentWindows == this) currentWindows = nullptr;
  Display* display = CurrentDisplay();
  for (auto& window : windows) {
    WindowRegistry::Instance().Remove(window->id);
    if (display) display->Withdraw(window->id);
  }
}

Window* ThreadWindows::Running() const {
  // The running window is the most recently added one that is not closed.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!(*it)->closed) return it->get();
  }
  return nullptr;
}

Window* ThreadWindows::FindWindow(int64_t id) const {
  for (const auto& window : windows) {
    if (window->id == id) return window.get();
  }
  return nullptr;
}

ThreadWindows& CurrentThreadWindows() {
  // Looked up in the thread's data once, then served from the cache.
  if (currentWindows == nullptr) currentWindows = &ThreadData<ThreadWindows>();
  return *currentWindows;
}

namespace {

std::string ShownText(const Control& control) {
  std::string value = control.use.Text();
  if (control.picture.empty()) {
    if (control.use.Type().kind == Kind::String) {
      // If the value is all spaces, find_last_not_of returns npos, npos + 1 wraps to 0, and the
      // whole value is erased.
      value.erase(value.find_last_not_of(' ') + 1);
    }
    return value;
  }
  std::string shown = FormatText(value, control.picture);
  // An entry shows its text without the padding the value is stored with.
  if (control.kind == ControlKind::Entry) shown.erase(shown.find_last_not_of(' ') + 1);
  return shown;
}

}  // namespace

void RefreshControl(Window& window, Control& control) {
  if (control.use.IsNull()) return;
  // A progress bar takes the variable's integer clamped to its range, while a list keeps its text.
  if (control.kind == ControlKind::Progress) {
    control.progress = static_cast<int>(
        std::clamp<int64_t>(control.use.Integer(), control.rangeLow, control.rangeHigh));
  } else if (control.kind != ControlKind::List) {
    control.text = ShownText(control);
  }
  control.changed = false;
  window.Touch(control);
}

bool StoreControl(Window& window, Control& control) {
  if (!control.changed) return false;
  if (!control.use.IsNull()) {
    // The text is stored as text after removing the picture's formatting. RefreshControl then
    // re-shows it, so the control displays the stored value as formatted.
    const std::string value =
        control.picture.empty() ? control.text : Deformat(control.text, control.picture);
    control.use.Assign(Cell::OfText(value));
    RefreshControl(window, control);
  }
  // Returns true for a changed control even when no variable is bound.
  control.changed = false;
  return true;
}

namespace {

// What a picture lets the user type: at most `width` characters (0: any), and for
// numbers and patterns digits plus `literals` only.
struct EntryRule {
  std::size_t width = 0;
  bool digitsOnly = false;
  std::u32string literals;
};

bool IsDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// The characters of a formatted text other than digits.
std::u32string NonDigits(std::string_view text) {
  std::u32string found;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = DecodeUtf8(text, at);
    at += c.size;
    if (!IsDigit(c.code)) found += c.code;
  }
  return found;
}

// The width is the length of zero formatted by the picture. Number pictures allow digits plus "-",
// "." and space; pattern pictures allow digits plus their own non-digit characters and space.
// String pictures limit only the width, and other kinds impose no rule.
EntryRule RuleOf(const Picture& compiled) {
  EntryRule rule;
  switch (compiled.GetKind()) {
    case Picture::Kind::Number:
      rule.width = Len(compiled.FormatInteger(0));
      rule.digitsOnly = true;
      rule.literals = U"-. ";
      break;
    case Picture::Kind::Pattern:
      rule.width = Len(compiled.FormatInteger(0));
      rule.digitsOnly = true;
      rule.literals = NonDigits(compiled.FormatInteger(0)) + U' ';
      break;
    case Picture::Kind::String:
      rule.width = Len(compiled.FormatText(""));
      break;
    default:
      break;
  }
  return rule;
}

}  // namespace

int EntryMaxLength(std::string_view picture) {
  if (picture.empty()) return 0;
  return static_cast<int>(RuleOf(Picture::Compile(picture)).width);
}

// Whole characters only: a byte that starts no valid sequence never reaches a field.
std::string FilterEntryText(std::string_view picture, std::string_view typed) {
  // With no picture there is no width limit and no character limit.
  const EntryRule rule = picture.empty() ? EntryRule{} : RuleOf(Picture::Compile(picture));
  std::string kept;
  std::size_t count = 0;
  for (std::size_t at = 0; at < typed.size();) {
    const Utf8Char c = DecodeUtf8(typed, at);
    const std::string_view bytes = typed.substr(at, c.size);
    at += c.size;
    if (!c.valid) continue;
    // For example, a picture whose zero formats to 5 characters keeps "12345" from "123456";
    // characters refused by the character rule do not count toward the width.
    if (rule.width != 0 && count == rule.width) break;
    if (rule.digitsOnly && !IsDigit(c.code) && rule.literals.find(c.code) == std::u32string::npos) {
      continue;
    }
    kept += bytes;
    ++count;
  }
  return kept;
}

}  // namespace rt
