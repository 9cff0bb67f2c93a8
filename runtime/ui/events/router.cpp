#include "runtime/ui/events/router.h"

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

}  // namespace

void SendInput(const RawInput& input) {
  if (RouteDrag(input)) return;
  WindowRegistry& registry = WindowRegistry::Instance();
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
      if (registry.RefusesInput(input.window)) return;
      break;
  }
  const uint64_t id = registry.StoreInput(input);
  Event e{internal_event::RawInput,
          input.control,
          0,
          {static_cast<int64_t>(id), ChangesWindowState(input.kind) ? 1 : 0, 0, 0}};
  if (!registry.PostToWindow(input.window, e)) registry.TakeInput(id);
}

}  // namespace rt
