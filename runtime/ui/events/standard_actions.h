// Built-in actions of menu items and buttons: exit, help, and cut, copy and paste on the
// active window's focused entry through the process's clipboard. The input router
// resolves a chosen menu item here; the owning threads carry the actions out.
#pragma once

#include <string>
#include <string_view>

#include "runtime/ui/resource/window_resource.h"

namespace rt {

class Window;

// Display thread, never blocking, through the frame's menu the registry keeps: an item
// without an action raises Accepted on the frame's thread; exit posts CloseWindow to the
// frame; help and the edit actions go to the active window; the others to the frame's
// thread. A window the window menu lists becomes active.
void RouteMenuItem(int number);
// Display thread: a typed key equal to an item's shortcut (the extended bit ignored) acts
// as that item, whichever window it was typed in; false when no item has it.
bool RouteMenuShortcut(int key);

// Owner thread: a button's or forwarded menu item's action on one of its windows.
void RunStandardAction(Window& window, StandardAction action);

std::string ClipboardText();
void SetClipboardText(std::string_view text);

}  // namespace rt
