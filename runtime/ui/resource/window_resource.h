// Window resources: the declarative description of a window (kind, frame parts, controls
// in window order) that a module registers under its module name and window label. The
// registry validates a resource once and numbers its controls and menu items.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class WindowKind { Frame, MdiChild, Plain };

// Control kinds; the values are what PROP:Type answers. List, progress, sheet and tab are
// the numbers programs test; the others are this runtime's own and must stay distinct.
enum class ControlKind : int {
  Prompt = 1,
  String = 2,  // a display field when it has a use
  Image = 3,
  Panel = 4,
  Toolbar = 5,
  Entry = 8,
  Button = 12,
  Text = 13,  // multi-line text, memo
  List = 14,
  ToolbarButton = 16,
  Progress = 35,
  Sheet = 37,
  Tab = 38,
};

// Built-in behaviour of a menu item or button; None raises Accepted.
enum class StandardAction {
  None,
  PrintSetup,
  Exit,
  Cut,
  Copy,
  Paste,
  Tile,
  Cascade,
  ArrangeIcons,
  Help
};

struct FontResource {
  std::string face = "MS Sans Serif";
  int size = 8;
  int style = 400;  // weight in the low 11 bits, + 0x1000 italic, 0x2000 underline
};

struct PlaceResource {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct ControlResource {
  ControlKind kind = ControlKind::Prompt;
  std::string name;  // the program's label, "?CLA:COURSENUMBER"; may be empty
  int number = 0;    // explicit number (3001-3013, 3119-3130); 0: by place
  std::string text;
  FontResource font;
  bool ownFont = false;
  PlaceResource place;
  std::string picture;
  std::string use;  // binding name of the variable (or list queue) shown
  bool hidden = false;
  bool disabled = false;
  bool readOnly = false;
  std::string dragId;
  std::string dropId;
  std::vector<int> alerts;  // alert key codes
  std::string tip;
  std::string message;  // status zone 1 while focused
  std::string icon;
  std::string format;  // list format
  std::string imageFile;
  std::string helpId;
  StandardAction action = StandardAction::None;
  // Sheets hold tabs, tabs and toolbars hold controls.
  std::vector<ControlResource> children;
};

struct MenuResource {
  std::string text;  // "&File"; empty with separator
  std::string name;
  std::string status;
  int shortcut = 0;  // key code
  bool separator = false;
  StandardAction action = StandardAction::None;
  std::vector<MenuResource> items;  // a menu when not empty
  bool disabled = false;            // shown greyed; choosing it, or its shortcut, does nothing
  // The frame's window menu: after its own items it lists the open MDI children by caption,
  // the active one checked; choosing one activates it.
  bool windowMenu = false;
};

struct ToolbarButtonResource {
  int number = 0;  // 3001-3013
  std::string icon;
  std::string tip;
};

struct WindowResource {
  WindowKind kind = WindowKind::Plain;
  std::string caption;
  FontResource font;
  std::string icon;
  std::string helpId;
  PlaceResource place;
  bool defaultPosition = false;
  int minWidth = 0;
  int minHeight = 0;
  int timer = 0;  // hundredths
  std::vector<int> alerts;
  std::vector<ControlResource> controls;  // window order; an own toolbar is a Toolbar here
  // Frame only.
  std::vector<MenuResource> menuBar;
  std::vector<ToolbarButtonResource> toolbar;
  std::vector<int> statusZones;  // widths, -1 = the rest
  std::string wallpaper;
  bool mdiTabs = true;
};

// A control of a registered resource, flattened in window order.
struct ResolvedControl {
  const ControlResource* resource = nullptr;
  int number = 0;        // 0: takes no number (an unnamed tab)
  int parentIndex = -1;  // index in the flat list; -1: the window
};

struct ResolvedMenuItem {
  const MenuResource* resource = nullptr;  // null for the bar itself
  int number = 0;                          // -1 the bar, then -2, -3 ...
  int parentNumber = 0;
};

struct RegisteredWindow {
  std::string module;
  std::string label;
  WindowResource resource;
  std::vector<ResolvedControl> controls;
  std::vector<ResolvedMenuItem> menu;
};

using RegisteredWindowPtr = std::shared_ptr<const RegisteredWindow>;

// Validates and registers; a later registration of the same names replaces the earlier.
// A refused resource sets the thread's error (ResourceRefused) with a text naming the
// resource, the control and the fault, and answers false.
bool RegisterWindowResource(std::string_view module, std::string_view label,
                            WindowResource resource);
// Null when nothing is registered under these names (letter case ignored).
RegisteredWindowPtr FindWindowResource(std::string_view module, std::string_view label);

}  // namespace rt
