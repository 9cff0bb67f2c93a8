// Published states of windows: immutable pictures of a window's model that a display
// draws. A new snapshot shares every control that did not change with the previous one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/artwork/artwork.h"
#include "runtime/ui/list/list_snapshot.h"
#include "runtime/ui/resource/window_resource.h"

namespace rt {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct ControlSnapshot {
  int number = 0;
  ControlKind kind = ControlKind::Prompt;
  int parent = 0;  // its tab, sheet or toolbar; 0 the window
  std::string name;
  std::string text;  // as displayed: entries formatted or as typed
  Rect place;
  bool hidden = false;
  bool disabled = false;
  bool readOnly = false;
  bool visible = false;  // effective: own flag, tab selected, sheet shown
  bool takesInput = false;
  std::string tip;
  std::string message;
  std::string icon;
  int choice = 0;  // sheet: selected tab, from 1
  int rangeLow = 0;
  int rangeHigh = 100;
  int progress = 0;
  std::string dropId;
  std::string dragId;
  FontResource font;  // its own, else the window's
  // Entries: the picture typed text must fit (FilterEntryText), its width (0: any) and
  // the keys the control alerts besides the window's.
  std::string picture;
  int maxLength = 0;
  std::vector<int> alerts;
  ListSnapshotPtr list;
  ImagePtr image;  // an image control's picture, decoded; drawn scaled to the place
};

using ControlSnapshotPtr = std::shared_ptr<const ControlSnapshot>;

struct ToolbarButtonState {
  int number = 0;
  std::string icon;
  std::string tip;
  bool disabled = false;
  bool hidden = false;
};

struct MenuItemSnapshot {
  int number = 0;
  int parent = 0;
  std::string text;
  std::string status;
  bool separator = false;
  bool disabled = false;
  int shortcut = 0;  // key code with modifiers, 0 none
  StandardAction action = StandardAction::None;
  bool checked = false;  // shown with a check mark
};

// A drag started on one of the window's lists: whether the control under the pointer
// takes its drop.
enum class DragFeedback { None, Accepted, Refused };

struct WindowSnapshot {
  int64_t window = 0;
  int thread = 0;
  WindowKind kind = WindowKind::Plain;
  std::string caption;
  FontResource font;  // dialog units are measured in it
  std::string icon;   // its own, else the program's; empty: the display's default
  Rect place;         // client area in its parent
  int minWidth = 0;
  int minHeight = 0;
  bool maximized = false;
  bool minimized = false;
  bool active = false;
  // A newer window of its thread runs, or its thread waits on a request.
  bool refusesInput = false;
  std::vector<int> alerts;  // keys every control of the window alerts
  int focus = 0;            // focused control, 0 none
  int cursor = 0;
  DragFeedback drag = DragFeedback::None;
  std::vector<ControlSnapshotPtr> controls;  // window order
  // Frame only.
  std::vector<MenuItemSnapshot> menu;
  std::vector<int> statusWidths;
  std::vector<std::string> statusTexts;
  std::vector<ToolbarButtonState> toolbar;
  std::string wallpaper;
  bool mdiTabs = false;
  uint64_t version = 0;

  const ControlSnapshot* Control(int number) const;
};

using WindowSnapshotPtr = std::shared_ptr<const WindowSnapshot>;

}  // namespace rt
