#include "runtime/ui/events/router.h"

#include <mutex>
#include <utility>

#include "runtime/ui/events/drag_drop.h"
#include "runtime/ui/events/input.h"
#include "runtime/ui/events/standard_actions.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/rules.h"
#include "runtime/ui/window/window_registry.h"

namespace rt {
namespace {

// A frame toolbar press goes, as Accepted, to the thread of the active window.
void RouteToolbar(WindowRegistry& registry, int number) {
  auto button = registry.ToolbarButton(number);
  if (!button || button->disabled || button->hidden) return;
  int thread = registry.ActiveThread();
  if (thread == 0) thread = registry.FrameThread();
  registry.PostToRunning(thread, Event{event::Accepted, number, 0, {}});
}

// The window the pointer was pressed on holds it until its release: the moves and the
// release reach that window even once it refuses input, as handling the press may make it
// do (a question asked as the focus moved). A click so ends the same whether the program
// asks before or after the user lets go.
struct Pointer {
  std::mutex mutex;
  int64_t holder = 0;
};

Pointer& ThePointer() {
  static Pointer pointer;
  return pointer;
}

// Whether the input's window holds the pointer; a press or release lets go of it.
bool HeldBy(const RawInput& input) {
  Pointer& pointer = ThePointer();
  std::lock_guard lock(pointer.mutex);
  switch (input.kind) {
    case RawInput::Kind::Move:
      return pointer.holder == input.window;
    case RawInput::Kind::Press:
    case RawInput::Kind::DoubleClick:
    case RawInput::Kind::Release:
      return std::exchange(pointer.holder, 0) == input.window &&
             input.kind == RawInput::Kind::Release;
    default:
      return false;
  }
}

void PressedOn(int64_t window) {
  Pointer& pointer = ThePointer();
  std::lock_guard lock(pointer.mutex);
  pointer.holder = window;
}

}  // namespace

void SendInput(const RawInput& input) {
  WindowRegistry& registry = WindowRegistry::Instance();
  const bool held = HeldBy(input) && registry.IsLive(input.window);
  if (RouteDrag(input)) return;
  // A press on the frame's own client area is one on the MDI background.
  if (input.kind == RawInput::Kind::Press && input.control == 0 && registry.IsFrame(input.window)) {
    MakeActive(input.window);
  }
  switch (input.kind) {
    case RawInput::Kind::Activate:
      MakeActive(input.window);
      return;
    case RawInput::Kind::ToolbarButton:
      RouteToolbar(registry, input.key);
      return;
    case RawInput::Kind::MenuItem:
      RouteMenuItem(input.key);
      return;
    case RawInput::Kind::Keystroke:
      // The frame's shortcuts come before the window's own keys, alert keys included.
      if (registry.RefusesInput(input.window) || RouteMenuShortcut(input.key)) return;
      break;
    case RawInput::Kind::Moved:
    case RawInput::Kind::Resized:
    case RawInput::Kind::Minimize:
    case RawInput::Kind::Maximize:
    case RawInput::Kind::Restore:
      if (!registry.IsLive(input.window)) return;
      break;
    default:
      if (!held && registry.RefusesInput(input.window)) return;
      break;
  }
  const uint64_t id = registry.StoreInput(input);
  Event e{internal_event::RawInput,
          input.control,
          0,
          {static_cast<int64_t>(id), ChangesWindowState(input.kind) ? 1 : 0, 0, 0}};
  if (!registry.PostToWindow(input.window, e)) {
    registry.TakeInput(id);
  } else if (input.kind == RawInput::Kind::Press || input.kind == RawInput::Kind::DoubleClick) {
    PressedOn(input.window);
  }
}

}  // namespace rt
