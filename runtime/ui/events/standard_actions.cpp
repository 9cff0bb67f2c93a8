/*
 * Resolves menu items and shortcuts on the display thread, carries out standard actions on the
 * owning threads, and keeps the process-wide clipboard. RouteMenuItem looks the item up in the
 * frame menu the registry keeps. It then posts an Accepted, CloseWindow or StandardAction event.
 * The owning thread's handler later calls RunStandardAction. For cut, copy and paste, that reads
 * and writes the clipboard under its mutex. RouteMenuShortcut turns a key into the first enabled
 * leaf item with that shortcut and routes it as that item.
 */
#include "runtime/ui/events/standard_actions.h"

#include <algorithm>
#include <mutex>

#include "runtime/ui/events/help.h"
#include "runtime/ui/events/request.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/rules.h"
#include "runtime/ui/window/window.h"
#include "runtime/ui/window/window_registry.h"

namespace rt {
namespace {

// The text is guarded by the mutex because edit actions run on the threads of whichever windows
// own the focused entries.
struct Clipboard {
  std::mutex mutex;
  std::string text;
};

// A function-local static, built on first use and shared by the whole process.
Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

// What the frame's menu says of an item; a number it lacks has no action and is enabled.
struct MenuItemState {
  StandardAction action = StandardAction::None;
  bool disabled = false;
};

// Takes the first item in the resolved menu with this number and a resource; an item without a
// resource counts as absent.
MenuItemState ItemState(int number) {
  const RegisteredWindowPtr frame = WindowRegistry::Instance().FrameMenu();
  if (!frame) return {};
  for (const ResolvedMenuItem& item : frame->menu) {
    if (item.number == number && item.resource) {
      return {item.resource->action, item.resource->disabled};
    }
  }
  return {};
}

// Strips the extended bit from both the key and the shortcut before comparing, so both forms of a
// code match; a key that is only the extended bit gives 0. Only enabled, non-separator items with
// no sub-items qualify, and the first in menu order wins.
int ShortcutItem(int key) {
  const int code = key & ~key::Extended;
  const RegisteredWindowPtr frame = WindowRegistry::Instance().FrameMenu();
  if (!frame || code == 0) return 0;
  for (const ResolvedMenuItem& item : frame->menu) {
    if (item.resource && !item.resource->separator && !item.resource->disabled &&
        item.resource->items.empty() && (item.resource->shortcut & ~key::Extended) == code) {
      return item.number;
    }
  }
  return 0;
}

// A child the frame's window menu lists becomes active, as a click on it would make it.
void ChooseListedWindow(WindowRegistry& registry, int64_t frame, int number) {
  // Checks the published snapshot, the menu as the user sees it, so only a listed non-separator
  // entry activates; item kWindowMenuItems + 3 makes child 3 active.
  const WindowSnapshotPtr shown = registry.Published(frame);
  if (!shown) return;
  const bool listed = std::any_of(
      shown->menu.begin(), shown->menu.end(),
      [number](const MenuItemSnapshot& item) { return item.number == number && !item.separator; });
  if (listed) MakeActive(number - kWindowMenuItems);
}

// The action's enumerator value rides in the event's first parameter for the owning thread's
// handler.
Event ActionEvent(StandardAction action) {
  return Event{internal_event::StandardAction, 0, 0, {static_cast<int64_t>(action), 0, 0, 0}};
}

bool IsEditAction(StandardAction action) {
  return action == StandardAction::Cut || action == StandardAction::Copy ||
         action == StandardAction::Paste;
}

// Only an entry-like focused control is acted on. Cut and copy put its whole text on the clipboard
// even when it is read-only. Read-only then stops cut and paste from changing it.
void EditFocusedEntry(Window& w, StandardAction action) {
  Control* c = w.Find(w.focus);
  if (!c || !c->IsEntryLike()) return;
  if (action != StandardAction::Paste) SetClipboardText(c->text);
  if (action == StandardAction::Copy || c->readOnly) return;
  // Entries keep no caret: their whole text counts as selected, as after Tab into them.
  std::string text = action == StandardAction::Cut   ? std::string()
                     : c->kind == ControlKind::Entry ? FilterEntryText(c->picture, ClipboardText())
                                                     : ClipboardText();
  // An unchanged text, such as a cut of an empty entry, sets no changed flag and touches nothing.
  if (text == c->text) return;
  c->text = std::move(text);
  c->changed = true;
  w.Touch(*c);
}

}  // namespace

// Does nothing with no frame (0) or a disabled item. Numbers above kWindowMenuItems are entries of
// the window menu and only switch the active window.
void RouteMenuItem(int number) {
  WindowRegistry& registry = WindowRegistry::Instance();
  const int64_t frame = registry.Frame();
  const MenuItemState item = ItemState(number);
  if (frame == 0 || item.disabled) return;
  if (number > kWindowMenuItems) {
    ChooseListedWindow(registry, frame, number);
    return;
  }
  const StandardAction action = item.action;
  if (action == StandardAction::None) {
    registry.PostToRunning(registry.FrameThread(), Event{event::Accepted, number, 0, {}});
  } else if (action == StandardAction::Exit) {
    registry.PostToWindow(frame, Event{event::CloseWindow, 0, 0, {}});
  } else if (action == StandardAction::Help || IsEditAction(action)) {
    // Help and the edit actions need an active window that takes input; otherwise edit actions are
    // dropped and help falls back to the frame.
    const int64_t active = registry.Active();
    if (active != 0 && !registry.RefusesInput(active)) {
      registry.PostToWindow(active, ActionEvent(action));
    } else if (action == StandardAction::Help) {
      registry.PostToWindow(frame, ActionEvent(action));
    }
  } else {
    // Printer set-up and the arrangement of the children ask on the frame's thread.
    registry.PostToWindow(frame, ActionEvent(action));
  }
}

// True whenever an item matched, even when RouteMenuItem then drops it, e.g. a window-menu number
// no longer listed.
bool RouteMenuShortcut(int key) {
  const int number = ShortcutItem(key);
  if (number == 0) return false;
  RouteMenuItem(number);
  return true;
}

// Exit is posted to the frame rather than done here, so the frame's own thread closes it whichever
// thread runs this.
void RunStandardAction(Window& window, StandardAction action) {
  WindowRegistry& registry = WindowRegistry::Instance();
  switch (action) {
    case StandardAction::Help:
      ShowHelp(window);
      break;
    case StandardAction::Exit:
      registry.PostToWindow(registry.Frame(), Event{event::CloseWindow, 0, 0, {}});
      break;
    case StandardAction::Cut:
    case StandardAction::Copy:
    case StandardAction::Paste:
      EditFocusedEntry(window, action);
      break;
    case StandardAction::PrintSetup:
      PrinterSetup();
      break;
    case StandardAction::Tile:
      ArrangeWindows(Arrangement::Tile);
      break;
    case StandardAction::Cascade:
      ArrangeWindows(Arrangement::Cascade);
      break;
    case StandardAction::ArrangeIcons:
      ArrangeWindows(Arrangement::ArrangeIcons);
      break;
    case StandardAction::None:
      break;
  }
}

// Returns a copy taken under the lock, so the caller reads it after the lock is released.
std::string ClipboardText() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  return clipboard.text;
}

void SetClipboardText(std::string_view text) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  clipboard.text = text;
}

}  // namespace rt
