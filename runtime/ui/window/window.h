// Window models: a window and its controls as the owning thread holds them. Only the
// owning thread touches a model; other threads reach a window through posted events and
// the shared registry.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/value.h"
#include "runtime/threads/event_queue.h"
#include "runtime/ui/artwork/artwork.h"
#include "runtime/ui/display/snapshot.h"
#include "runtime/ui/list/list_model.h"
#include "runtime/ui/resource/window_resource.h"

namespace rt {

class Queue;

// What an image control shows: the decoded picture (null: nothing), the encoded bytes it
// came from (empty for a built-in picture), the name written and the natural-size flags.
struct ControlImage {
  ImagePtr picture;
  std::string bytes;
  std::string name;
  bool noWidth = false;
  bool noHeight = false;
  int fittedSize = 0;  // the shown size an icon's entry was last chosen for, 0 as loaded
};

// Each change of a control takes a mark never given before, on any thread.
uint64_t NewChangeMark();

struct Control {
  int number = 0;
  ControlKind kind = ControlKind::Prompt;
  int parent = 0;                             // number of its tab, sheet or toolbar; 0 the window
  const ControlResource* resource = nullptr;  // null for controls made at run time
  std::string name;
  std::string text;  // as displayed
  std::string picture;
  Rect place;
  bool hidden = false;
  bool disabled = false;
  bool readOnly = false;
  std::string tip;
  std::string message;
  std::string icon;
  std::string dragId;
  std::string dropId;
  std::string helpId;
  std::vector<int> alerts;
  StandardAction action = StandardAction::None;
  ValueRef use;
  bool changed = false;  // the user typed since the last display or store
  int choice = 0;        // sheet: selected tab, from 1
  int rangeLow = 0;
  int rangeHigh = 100;
  int progress = 0;
  std::unique_ptr<ListModel> list;
  ControlImage image;

  ControlSnapshotPtr published;
  bool dirty = true;
  uint64_t changeMark = NewChangeMark();  // taken again at every Touch

  bool TakesFocusKind() const;
  bool IsEntryLike() const { return kind == ControlKind::Entry || kind == ControlKind::Text; }
};

class Window {
 public:
  int64_t id = 0;
  int thread = 0;
  RegisteredWindowPtr resource;
  WindowKind kind = WindowKind::Plain;
  std::string caption;
  FontResource font;
  std::string helpId;
  Rect place;  // client area; while maximised or minimised, the normal place is `normal`
  Rect normal;
  int minWidth = 0;
  int minHeight = 0;
  bool maximized = false;
  bool minimized = false;
  int timer = 0;
  long timerStart = 0;
  bool timerNoted = false;  // the registry knows the window runs a timer
  std::vector<int> alerts;
  std::vector<std::unique_ptr<Control>> controls;  // window order
  int focus = 0;
  bool open = false;
  bool closed = false;
  int cursor = 0;
  DragFeedback drag = DragFeedback::None;  // set by the router's drag events
  std::vector<std::string> statusTexts;
  bool mdiTabs = true;
  // The accept-all pass: the lowest control number still to look at, -1 when idle.
  int acceptAllNext = -1;

  bool dirty = true;
  uint64_t version = 0;
  WindowSnapshotPtr published;

  Control* Find(int number) const;
  const Control* FindConst(int number) const { return Find(number); }
  int IndexOf(int number) const;
  // Effective visibility: own flag, the tab selected in its sheet, the chain shown.
  bool Visible(const Control& control) const;
  bool Enabled(const Control& control) const;
  bool CanFocus(const Control& control) const;
  // The next control taking focus after (or before) a place in window order, wrapping.
  int NextFocus(int from, bool backwards) const;
  int FirstFocus() const { return NextFocus(0, false); }
  void Touch(Control& control) {
    control.dirty = true;
    control.changeMark = NewChangeMark();
    dirty = true;
  }
  void Touch() { dirty = true; }
};

// One thread's windows and event state.
struct ThreadWindows {
  std::vector<std::unique_ptr<Window>> windows;  // built order, not yet disposed
  std::deque<Event> pending;  // translated input and the runtime's own events, first
  Event current;
  int keyCode = 0;
  int keyChar = 0;
  int pressedButton = 0;      // a button pressed and not yet released
  bool closedSignal = false;  // the running window closed: Accept answers "closed" once
  bool lazy = false;
  int notifyCode = 0;

  ThreadWindows() = default;
  ThreadWindows(const ThreadWindows&) = delete;
  ThreadWindows& operator=(const ThreadWindows&) = delete;
  ~ThreadWindows();

  Window* Running() const;
  Window* FindWindow(int64_t id) const;
};

ThreadWindows& CurrentThreadWindows();

// Reads the control's use into its displayed text.
void RefreshControl(Window& window, Control& control);
// Stores a changed entry's text into its use (deformatted); false when unchanged.
bool StoreControl(Window& window, Control& control);
// The text an entry keeps of what was typed: whole characters its picture can hold, at most
// its width in characters; bytes that start no valid UTF-8 character are dropped.
std::string FilterEntryText(std::string_view picture, std::string_view typed);
// The most characters an entry with this picture holds; 0 for any number.
int EntryMaxLength(std::string_view picture);

}  // namespace rt
