/*
 * Keeps a window model's rules as it changes. Raised events go onto the thread's pending queue. A
 * focus move stores a changed entry and raises Accepted before Selected. A size change is clamped
 * to the minimum and raises at most one pending Sized per window. Activation posts LoseFocus to
 * the previous window and Activated to the new one.
 */
#include "runtime/ui/window/rules.h"

#include <algorithm>

#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/window.h"
#include "runtime/ui/window/window_registry.h"

namespace rt {

void PushEvent(ThreadWindows& thread, const Window& window, int number, int control, int keyCode,
               int keyChar, bool cancellable) {
  // The payload's last slot is always 0.
  Event e{number, control, window.id, {keyCode, keyChar, cancellable ? 1 : 0, 0}};
  thread.pending.push_back(e);
}

void MoveFocus(ThreadWindows& t, Window& w, int target, bool commit) {
  if (target == w.focus) return;
  if (Control* leaving = w.Find(w.focus); leaving && commit && leaving->IsEntryLike()) {
    // StoreControl returns true only when the entry was changed, so Accepted is raised only after
    // real typing.
    if (StoreControl(w, *leaving)) PushEvent(t, w, event::Accepted, leaving->number);
  }
  w.focus = target;
  w.Touch();
  if (target != 0) PushEvent(t, w, event::Selected, target);
}

void WindowActivated(ThreadWindows& t, Window& w) {
  PushEvent(t, w, event::GainFocus, 0);
  if (w.focus != 0) PushEvent(t, w, event::Selected, w.focus);
}

void ApplySize(ThreadWindows& t, Window& w, int width, int height) {
  constexpr int kMaxExtent = 32000;
  width = std::clamp(width, std::max(w.minWidth, 1), kMaxExtent);
  height = std::clamp(height, std::max(w.minHeight, 1), kMaxExtent);
  w.normal.width = width;
  w.normal.height = height;
  if (!w.maximized && !w.minimized) w.place = w.normal;
  w.Touch();
  // If a Sized for this window is still queued, no second one is added; the handler reads the
  // latest size anyway.
  const bool pending = std::any_of(t.pending.begin(), t.pending.end(), [&](const Event& e) {
    return e.window == w.id && e.number == event::Sized;
  });
  if (!pending) PushEvent(t, w, event::Sized, 0);
}

void MakeActive(int64_t window) {
  WindowRegistry& registry = WindowRegistry::Instance();
  if (!registry.IsLive(window) || registry.Active() == window) return;
  const int64_t previous = registry.Activate(window);
  // Activate returns 0 when no window was active before, and then there is no LoseFocus to send.
  if (previous != 0) registry.PostToWindow(previous, Event{event::LoseFocus, 0, 0, {}});
  registry.PostToWindow(window, Event{internal_event::Activated, 0, 0, {}});
}

}  // namespace rt
