#include "runtime/threads/thread.h"
#include "runtime/ui/display/request.h"
#include "runtime/ui/events/event_codes.h"
#include "runtime/ui/events/input.h"
#include "runtime/ui/events/window_registry.h"

namespace rt {
namespace {

void RouteActivation(WindowRegistry& registry, int64_t window) {
  if (!registry.IsLive(window) || registry.Active() == window) return;
  const int64_t previous = registry.Activate(window);
  if (previous != 0) registry.PostToWindow(previous, Event{event::LoseFocus, 0, 0, {}});
  registry.PostToWindow(window, Event{internal_event::Activated, 0, 0, {}});
}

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
  WindowRegistry& registry = WindowRegistry::Instance();
  switch (input.kind) {
    case RawInput::Kind::Activate:
      RouteActivation(registry, input.window);
      return;
    case RawInput::Kind::ToolbarButton:
      RouteToolbar(registry, input.key);
      return;
    case RawInput::Kind::MenuItem:
      registry.PostToRunning(registry.FrameThread(), Event{event::Accepted, input.key, 0, {}});
      return;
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
  Event e{internal_event::RawInput, input.control, 0, {static_cast<int64_t>(id), 0, 0, 0}};
  if (!registry.PostToWindow(input.window, e)) registry.TakeInput(id);
}

int AskDisplay(const std::shared_ptr<DisplayRequest>& request) {
  request->thread = CurrentThread();
  Display* display = CurrentDisplay();
  if (!display) return request->defaultButton;
  WindowRegistry& registry = WindowRegistry::Instance();
  PublishWindows(CurrentThreadWindows(), true);
  registry.SetInRequest(request->thread, true);
  display->Ask(request);
  const int answer = request->Wait();
  registry.SetInRequest(request->thread, false);
  return answer;
}

int MessageBox(std::string_view text, std::string_view caption, std::string_view icon, int buttons,
               int defaultButton) {
  auto request = std::make_shared<DisplayRequest>();
  request->kind = DisplayRequest::Kind::Message;
  request->text = text;
  request->caption = caption;
  request->icon = icon;
  request->buttons = buttons;
  request->defaultButton = defaultButton;
  return AskDisplay(request);
}

}  // namespace rt
