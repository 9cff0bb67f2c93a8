/*
 * Holds a window's opening, re-activation and closing back from its handlers until it is the
 * active window. FilterEvent, called on the window's thread for each event, consumes those events
 * into waiting_ and posts one Notify. Each Notify activates the running window if needed and
 * notifies again. Once the window is active or minimised, it releases the start lock and re-posts
 * the waiting events ahead of the pending queue. passing_ counts them so they pass through on
 * arrival.
 */
#include "runtime/ui/events/window_start_sync.h"

#include <algorithm>
#include <thread>

#include "runtime/threads/start_lock.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/window.h"
#include "runtime/ui/window/window_registry.h"

namespace rt {
namespace {

// The events held back until the window is active.
bool Synchronised(int event) {
  return event == event::OpenWindow || event == event::GainFocus || event == event::CloseWindow;
}

}  // namespace

WindowStartSync::~WindowStartSync() {
  if (held_) ReleaseStartLock();
}

void WindowStartSync::Take() {
  if (held_) return;
  TakeStartLock();
  held_ = true;
}

void WindowStartSync::Release() {
  // Yields even when the lock is not held.
  std::this_thread::yield();
  if (!held_) return;
  held_ = false;
  ReleaseStartLock();
}

void WindowStartSync::Notify(int event) {
  PostEvent(event::Notify, 0, 0, event);
}

void WindowStartSync::PassWaiting() {
  ThreadWindows& t = CurrentThreadWindows();
  const Window* window = t.Running();
  // Walking backwards while pushing to the front keeps the order: waiting [Open, GainFocus] pushes
  // GainFocus, then Open, so Open comes first.
  for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it) {
    t.pending.push_front(Event{*it, 0, window->id, {}});
  }
  passing_ = waiting_.size();
  waiting_.clear();
}

bool WindowStartSync::FilterEvent() {
  if (closing_) return false;
  const int current = CurrentEvent();
  if (Synchronised(current) && passing_ > 0) {
    --passing_;
    return false;
  }
  if (Synchronised(current)) {
    if (current == event::GainFocus) Take();
    waiting_.push_back(current);
    // Only the first waiting event posts a Notify; later ones join the same round.
    if (waiting_.size() == 1) Notify(current);
    return true;
  }
  if (current != event::Notify || !Synchronised(NotifyCode())) return false;
  Window* window = RunningWindow();
  // A Notify with no running window or nothing waiting is swallowed.
  if (!window || waiting_.empty()) return true;
  const bool active = WindowRegistry::Instance().Active() == window->id;
  // A minimised window passes its events without being activated.
  if (!active && !window->minimized) {
    ActivateWindow(window);
    Notify(NotifyCode());
    return true;
  }
  if (held_) {
    held_ = false;
    ReleaseStartLock();
  }
  // Once closing_ is set, every later call returns false at its first line, so all events pass.
  closing_ = std::find(waiting_.begin(), waiting_.end(), event::CloseWindow) != waiting_.end();
  PassWaiting();
  return true;
}

}  // namespace rt
