/*
 * Reads and writes properties by target number, routing each call to the system properties, the
 * running window of the calling thread, one of its controls, or the frame toolbar.
 * GetControlProperty and SetControlProperty clear the error first. They then pick the target:
 * kSystemTarget first, then a toolbar number the window has no control for, then window 0, then a
 * control. Control calls try list properties, then image properties, then the generic switch. A
 * successful write marks the window or control with Touch so the next publication rebuilds it. A
 * failure sets the error, and a failed read returns an empty Value.
 */
#include "runtime/ui/window/properties.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

#include "runtime/data/error.h"
#include "runtime/text/date_time.h"
#include "runtime/ui/window/image_control.h"
#include "runtime/ui/window/list_properties.h"
#include "runtime/ui/window/publisher.h"
#include "runtime/ui/window/rules.h"
#include "runtime/ui/window/window.h"
#include "runtime/ui/window/window_registry.h"

namespace rt {
namespace {

// Bound for window and control coordinates and sizes; for example, writing Xpos 40000 stores
// 32000, and writing -50000 stores -32000.
constexpr int kMaxExtent = 32000;

Value Int(int64_t value) {
  return Value(Cell::OfInteger(value));
}

Value Text(std::string_view text) {
  return Value(Cell::OfText(text));
}

// Used by reads: sets the error and yields an empty value, so a caller sees both.
Value NotApplicable() {
  SetError(InvalidProperty);
  return Value();
}

// The icon is shared by every thread, so every access takes the mutex; lazy display is per thread
// and lives in ThreadWindows instead.
struct SystemProperties {
  std::mutex mutex;
  std::string icon;
};

// A function-local static is constructed once, on first call, even when several threads call it at
// the same time.
SystemProperties& System() {
  static SystemProperties system;
  return system;
}

}  // namespace

// Returns a copy taken under the lock, so the caller never reads the string while another thread
// assigns it.
std::string SystemIcon() {
  std::lock_guard lock(System().mutex);
  return System().icon;
}

namespace {

Value GetSystem(Prop prop) {
  switch (prop) {
    case Prop::Active:
      return Int(WindowRegistry::Instance().ActiveThread());
    case Prop::Icon: {
      std::lock_guard lock(System().mutex);
      return Text(System().icon);
    }
    case Prop::LazyDisplay:
      // Reports only the calling thread's flag; another thread may be lazy while this one is not.
      return Int(CurrentThreadWindows().lazy ? 1 : 0);
    default:
      return NotApplicable();
  }
}

void SetSystem(Prop prop, const Cell& value) {
  switch (prop) {
    case Prop::Icon: {
      std::lock_guard lock(System().mutex);
      System().icon = AsText(value);
      return;
    }
    case Prop::LazyDisplay: {
      ThreadWindows& t = CurrentThreadWindows();
      t.lazy = AsInteger(value) != 0;
      // Turning lazy display off publishes at once, so changes held back while lazy reach the
      // display without waiting for another publish; turning it on publishes nothing.
      if (!t.lazy) PublishWindows(t);
      return;
    }
    default:
      SetError(InvalidProperty);
  }
}

Value ReadAlert(const std::vector<int>& alerts, int index) {
  // Alerts are numbered from 1; for example, with {13, 27}, index 2 reads 27, while index 0 or 3
  // reads empty and sets the error.
  if (index < 1 || index > static_cast<int>(alerts.size())) return NotApplicable();
  return Int(alerts[index - 1]);
}

// Writing entry n replaces it; past the end (255 too) appends; 0 empties the slot.
void WriteAlert(std::vector<int>& alerts, int index, int code) {
  if (index < 1) {
    SetError(InvalidProperty);
    return;
  }
  // In range, the code replaces the entry, even when it is 0. Past the end, or at kAppendAlert
  // even inside the list, a nonzero code is appended and 0 is ignored. For example, {13} with
  // index 1 and code 27 gives {27}, and index 5 with code 27 gives {13, 27}.
  if (index <= static_cast<int>(alerts.size()) && index != kAppendAlert) {
    alerts[index - 1] = code;
  } else if (code != 0) {
    alerts.push_back(code);
  }
}

// Position and size are read from place, the rectangle currently shown, which differs from normal
// while maximized or minimized.
Value GetWindow(Window& w, Prop prop, int index) {
  switch (prop) {
    case Prop::Thread:
      return Int(w.thread);
    case Prop::Xpos:
      return Int(w.place.x);
    case Prop::Ypos:
      return Int(w.place.y);
    case Prop::Width:
      return Int(w.place.width);
    case Prop::Height:
      return Int(w.place.height);
    case Prop::MinWidth:
      return Int(w.minWidth);
    case Prop::MinHeight:
      return Int(w.minHeight);
    case Prop::Maximized:
      return Int(w.maximized);
    case Prop::Minimized:
      return Int(w.minimized);
    case Prop::Timer:
      return Int(w.timer);
    case Prop::AcceptAll:
      // acceptAllNext is -1 when off, so any value from 0 up reads as 1.
      return Int(w.acceptAllNext >= 0);
    case Prop::Alrt:
      return ReadAlert(w.alerts, index);
    case Prop::Text:
      return Text(w.caption);
    case Prop::StatusText:
      if (index < 1 || index > static_cast<int>(w.statusTexts.size())) return NotApplicable();
      return Text(w.statusTexts[index - 1]);
    case Prop::MdiTabs:
      if (w.kind != WindowKind::Frame) return NotApplicable();
      return Int(w.mdiTabs);
    default:
      return NotApplicable();
  }
}

// The value is converted to an integer once. Cases that do not want a number (Text, StatusText)
// read the cell again as text.
void SetWindow(Window& w, Prop prop, const Cell& value, int index) {
  ThreadWindows& t = CurrentThreadWindows();
  const int64_t n = AsInteger(value);
  // Example: n = -50000 gives clamped = -32000. The 64-bit clamp comes before the int cast, so
  // huge values cannot wrap.
  const int clamped = static_cast<int>(std::clamp<int64_t>(n, -kMaxExtent, kMaxExtent));
  switch (prop) {
    case Prop::Xpos:
    case Prop::Ypos:
      (prop == Prop::Xpos ? w.normal.x : w.normal.y) = clamped;
      if (!w.maximized && !w.minimized) w.place = w.normal;
      break;
    case Prop::Width:
      // ApplySize enforces the minimum, so a width below minWidth ends up at minWidth, and it
      // raises Sized.
      ApplySize(t, w, clamped, w.normal.height);
      break;
    case Prop::Height:
      ApplySize(t, w, w.normal.width, clamped);
      break;
    case Prop::MinWidth:
    case Prop::MinHeight:
      (prop == Prop::MinWidth ? w.minWidth : w.minHeight) = std::clamp(clamped, 0, kMaxExtent);
      if (w.normal.width < w.minWidth || w.normal.height < w.minHeight) {
        ApplySize(t, w, w.normal.width, w.normal.height);
      }
      break;
    case Prop::Maximized:
    case Prop::Minimized:
      (prop == Prop::Maximized ? w.maximized : w.minimized) = n != 0;
      // Setting one state clears the other, because a window cannot be both. Clearing a state
      // leaves the other as it was.
      if (n != 0) (prop == Prop::Maximized ? w.minimized : w.maximized) = false;
      // Reapplying the normal size makes place follow the new state: it returns to normal once
      // neither flag is set. This also raises Sized.
      ApplySize(t, w, w.normal.width, w.normal.height);
      break;
    case Prop::Timer:
      // Values of 0 or below turn the timer off, and values above 8640000 are capped; timerStart
      // is reset so the interval counts from this write.
      w.timer = n > 0 ? static_cast<int>(std::min<int64_t>(n, 8640000)) : 0;
      w.timerStart = Clock();
      break;
    case Prop::AcceptAll:
      w.acceptAllNext = n != 0 ? 0 : -1;
      break;
    case Prop::Alrt:
      WriteAlert(w.alerts, index, static_cast<int>(n));
      break;
    case Prop::Text:
      w.caption = AsText(value);
      break;
    case Prop::StatusText:
      if (index < 1 || index > static_cast<int>(w.statusTexts.size())) {
        SetError(InvalidProperty);
        return;
      }
      w.statusTexts[index - 1] = AsText(value);
      break;
    case Prop::MdiTabs:
      if (w.kind != WindowKind::Frame) {
        SetError(InvalidProperty);
        return;
      }
      w.mdiTabs = n != 0;
      break;
    default:
      SetError(InvalidProperty);
      return;
  }
  // Reached only by successful writes, because every error case returns before it.
  w.Touch();
}

bool IsToolbarNumber(int control) {
  // Inclusive: 3001 and 3013 are both toolbar numbers.
  return control >= 3001 && control <= 3013;
}

Value GetToolbar(int number, Prop prop) {
  auto button = WindowRegistry::Instance().ToolbarButton(number);
  // A number with no toolbar button reads empty without setting the error.
  if (!button) return Value();
  switch (prop) {
    case Prop::Tip:
      return Text(button->tip);
    case Prop::Text:
      // A toolbar button's Text property is its icon.
      return Text(button->icon);
    case Prop::Disable:
      return Int(button->disabled);
    case Prop::Hide:
      return Int(button->hidden);
    case Prop::Visible:
      return Int(!button->hidden);
    case Prop::Type:
      return Int(static_cast<int>(ControlKind::ToolbarButton));
    default:
      return NotApplicable();
  }
}

void SetToolbar(int number, Prop prop, const Cell& value) {
  WindowRegistry& registry = WindowRegistry::Instance();
  auto button = registry.ToolbarButton(number);
  // Writing to a missing button is silently ignored, unlike an unknown property, which sets the
  // error.
  if (!button) return;
  switch (prop) {
    case Prop::Tip:
      button->tip = AsText(value);
      break;
    case Prop::Text:
      button->icon = AsText(value);
      break;
    case Prop::Disable:
      button->disabled = AsInteger(value) != 0;
      break;
    case Prop::Hide:
      button->hidden = AsInteger(value) != 0;
      break;
    default:
      SetError(InvalidProperty);
      return;
  }
  // Reached only after a property was actually written; the changed button is passed to
  // UpdateToolbarButton.
  registry.UpdateToolbarButton(number, *button);
}

// Finds the 1-based place of a tab among the sheet's tabs in control order, or 0 if the number is
// not one of its tabs. For example, with tabs 10, 12 and 15 under the sheet, number 12 gives 2.
int TabPlace(const Window& w, const Control& sheet, int number) {
  int place = 0;
  for (const auto& c : w.controls) {
    if (c->kind != ControlKind::Tab || c->parent != sheet.number) continue;
    ++place;
    if (c->number == number) return place;
  }
  return 0;
}

// The inverse of TabPlace: with tabs 10, 12 and 15, choice 3 gives 15, and a choice of 0 or 4
// gives 0.
int TabAt(const Window& w, const Control& sheet, int choice) {
  int place = 0;
  for (const auto& c : w.controls) {
    if (c->kind == ControlKind::Tab && c->parent == sheet.number && ++place == choice) {
      return c->number;
    }
  }
  return 0;
}

Value GetControl(Window& w, Control& c, Prop prop, int index) {
  // List and image handlers return an empty optional for properties they do not own, which falls
  // through to the generic switch.
  if (c.list) {
    if (auto value = GetListProperty(*c.list, prop, index)) return *value;
  }
  if (c.kind == ControlKind::Image) {
    if (auto value = GetImageProperty(c, prop)) return *value;
  }
  switch (prop) {
    case Prop::Type:
      return Int(static_cast<int>(c.kind));
    case Prop::Parent:
      return Int(c.parent);
    case Prop::Text:
      return Text(c.text);
    case Prop::Xpos:
      return Int(c.place.x);
    case Prop::Ypos:
      return Int(c.place.y);
    case Prop::Width:
      return Int(c.place.width);
    case Prop::Height:
      return Int(c.place.height);
    case Prop::Hide:
      return Int(c.hidden);
    case Prop::Disable:
      return Int(c.disabled);
    case Prop::Visible:
      // Visible is derived from the parent chain and the sheet's chosen tab, not just the
      // control's own hidden flag.
      return Int(w.Visible(c));
    case Prop::Tip:
      return Text(c.tip);
    case Prop::DragId:
      return Text(c.dragId);
    case Prop::DropId:
      return Text(c.dropId);
    case Prop::Alrt:
      return ReadAlert(c.alerts, index);
    case Prop::ChoiceFEQ:
      if (c.kind != ControlKind::Sheet) return NotApplicable();
      // choice holds a tab place; ChoiceFEQ turns it into the tab's control number.
      return Int(TabAt(w, c, c.choice));
    case Prop::Selected:
      if (c.kind != ControlKind::Sheet) return NotApplicable();
      return Int(c.choice);
    case Prop::RangeLow:
    case Prop::RangeHigh:
    case Prop::Progress:
      if (c.kind != ControlKind::Progress) return NotApplicable();
      return Int(prop == Prop::RangeLow    ? c.rangeLow
                 : prop == Prop::RangeHigh ? c.rangeHigh
                                           : c.progress);
    default:
      return NotApplicable();
  }
}

// Only Xpos, Ypos, Width and Height reach here, so the default case is Height. Sizes are floored
// at 0 and positions at -32000.
void SetPlace(Control& c, Prop prop, int value) {
  value =
      std::clamp(value, prop == Prop::Width || prop == Prop::Height ? 0 : -kMaxExtent, kMaxExtent);
  switch (prop) {
    case Prop::Xpos:
      c.place.x = value;
      break;
    case Prop::Ypos:
      c.place.y = value;
      break;
    case Prop::Width:
      c.place.width = value;
      break;
    default:
      c.place.height = value;
      break;
  }
  // Keeps a list's own size in step with the control's place.
  if (c.list) c.list->SetSize(c.place.width, c.place.height);
}

// Keeps rangeLow ≤ progress ≤ rangeHigh after every write. For example, low 0, high 100 and
// progress 50, then RangeHigh 20, leave progress at 20. Writing RangeLow 150 with high 100 swaps
// the range to 100..150 and moves progress to 100.
void SetProgress(Control& c, Prop prop, int value) {
  if (prop == Prop::RangeLow) c.rangeLow = value;
  if (prop == Prop::RangeHigh) c.rangeHigh = value;
  if (c.rangeHigh < c.rangeLow) std::swap(c.rangeLow, c.rangeHigh);
  c.progress = std::clamp(prop == Prop::Progress ? value : c.progress, c.rangeLow, c.rangeHigh);
  // A progress bar moves even while the display is lazy.
  if (!c.use.IsNull()) c.use.Assign(Cell::OfInteger(c.progress));
}

void SetControl(Window& w, Control& c, Prop prop, const Cell& value, int index) {
  // SetListProperty returns true when it handled the property; the control's height then follows
  // the list's height, capped at 32000.
  if (c.list && SetListProperty(*c.list, prop, value, index)) {
    // Writing Items sizes the control.
    c.place.height = std::min(c.list->Height(), kMaxExtent);
    w.Touch(c);
    return;
  }
  // SetImageProperty returns true when it handled the property, and the generic switch is skipped.
  if (c.kind == ControlKind::Image && SetImageProperty(w, c, prop, value)) return;
  // The clamp to ±32,000,000 keeps the int cast from overflowing; SetPlace narrows position and
  // size further to ±32000.
  const int n = static_cast<int>(
      std::clamp<int64_t>(AsInteger(value), -kMaxExtent * 1000LL, kMaxExtent * 1000LL));
  switch (prop) {
    case Prop::Text:
      c.text = AsText(value);
      // Clearing changed means a later StoreControl will not write this text back to the bound
      // variable as if the user had typed it.
      c.changed = false;
      break;
    case Prop::Xpos:
    case Prop::Ypos:
    case Prop::Width:
    case Prop::Height:
      SetPlace(c, prop, n);
      break;
    case Prop::Hide:
      c.hidden = n != 0;
      // Children's visibility follows this flag, so every control is touched and rebuilt at the
      // next publication.
      for (auto& other : w.controls)
        w.Touch(*other);
      break;
    case Prop::Disable:
      c.disabled = n != 0;
      break;
    case Prop::Tip:
      c.tip = AsText(value);
      break;
    case Prop::DragId:
      c.dragId = AsText(value);
      break;
    case Prop::DropId:
      c.dropId = AsText(value);
      break;
    case Prop::Alrt:
      WriteAlert(c.alerts, index, n);
      break;
    case Prop::Selected:
    case Prop::ChoiceFEQ:
      if (c.kind != ControlKind::Sheet) {
        SetError(InvalidProperty);
        return;
      }
      if (prop == Prop::ChoiceFEQ) {
        // ChoiceFEQ takes a tab number and stores its place. Selected takes a place directly and
        // accepts it only if a tab exists there. Anything else leaves the choice unchanged.
        if (const int place = TabPlace(w, c, n)) c.choice = place;
      } else if (n >= 1 && TabAt(w, c, n) != 0) {
        c.choice = n;
      }
      // The chosen tab decides which tab and contents are visible, so every control is touched.
      for (auto& other : w.controls)
        w.Touch(*other);
      break;
    case Prop::RangeLow:
    case Prop::RangeHigh:
    case Prop::Progress:
      if (c.kind != ControlKind::Progress) {
        SetError(InvalidProperty);
        return;
      }
      SetProgress(c, prop, n);
      break;
    default:
      SetError(InvalidProperty);
      return;
  }
  w.Touch(c);
}

}  // namespace

// Toolbar numbers are checked before the no-window check, so the toolbar can be read with no
// window open, but only when the running window has no control with that number.
Value GetControlProperty(int control, Prop prop, int index) {
  ClearError();
  if (control == kSystemTarget) return GetSystem(prop);
  Window* w = CurrentThreadWindows().Running();
  Control* c = w ? w->Find(control) : nullptr;
  if (!c && IsToolbarNumber(control)) return GetToolbar(control, prop);
  if (!w) {
    SetError(NoOpenWindow);
    return Value();
  }
  // Find never matches number 0, so 0 always means the running window itself.
  if (control == 0) return GetWindow(*w, prop, index);
  if (!c) {
    SetError(InvalidControl, "no control " + std::to_string(control));
    return Value();
  }
  return GetControl(*w, *c, prop, index);
}

// Returns 0 when there is no running window or no such control, a value NewChangeMark never hands
// out.
uint64_t ControlChangeMark(int control) {
  ClearError();
  Window* w = CurrentThreadWindows().Running();
  const Control* c = w ? w->Find(control) : nullptr;
  return c ? c->changeMark : 0;
}

void SetControlProperty(int control, Prop prop, const Cell& value, int index) {
  ClearError();
  if (control == kSystemTarget) {
    SetSystem(prop, value);
    return;
  }
  Window* w = CurrentThreadWindows().Running();
  Control* c = w ? w->Find(control) : nullptr;
  // Same order as the read: a toolbar button is reached only when no control of the running window
  // has the number.
  if (!c && IsToolbarNumber(control)) {
    SetToolbar(control, prop, value);
    return;
  }
  if (!w) {
    SetError(NoOpenWindow);
    return;
  }
  if (control == 0) {
    SetWindow(*w, prop, value, index);
  } else if (c) {
    SetControl(*w, *c, prop, value, index);
  } else {
    SetError(InvalidControl, "no control " + std::to_string(control));
  }
}

void SetControlProperty(int control, Prop prop, int64_t value, int index) {
  SetControlProperty(control, prop, Cell::OfInteger(value), index);
}

void SetControlProperty(int control, Prop prop, std::string_view value, int index) {
  SetControlProperty(control, prop, Cell::OfText(value), index);
}

// For a text-form value the ref's Text() is passed on; any other form passes the cell as read.
void SetControlPropertyFromRef(int control, Prop prop, const ValueRef& value, int index) {
  const std::string text = value.Text();
  const Cell cell = value.Read();
  if (cell.form == Cell::Form::Text) {
    SetControlProperty(control, prop, Cell::OfText(text), index);
  } else {
    SetControlProperty(control, prop, cell, index);
  }
}

}  // namespace rt
