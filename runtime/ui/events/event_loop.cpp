#include "runtime/ui/events/event_loop.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/text/date_time.h"
#include "runtime/threads/blocking_wait.h"
#include "runtime/threads/event_queue.h"
#include "runtime/threads/thread.h"
#include "runtime/ui/events/drag_drop.h"
#include "runtime/ui/events/input.h"
#include "runtime/ui/events/standard_actions.h"
#include "runtime/ui/window/publisher.h"
#include "runtime/ui/window/rules.h"
#include "runtime/ui/window/window_registry.h"

namespace rt {
namespace {

std::atomic<bool> handClock{false};

std::mutex stepMutex;
std::function<void()> idleStep;
std::atomic<bool> stepping{false};  // an idle step is set: read without the lock

std::mutex watcherMutex;
std::shared_ptr<const EventWatcher> watcher;
// Whether a watcher is set: delivering reads it without the lock.
std::atomic<bool> watched{false};

void Watch(const Event& e) {
  if (!watched.load(std::memory_order_acquire)) return;
  std::shared_ptr<const EventWatcher> current;
  {
    std::lock_guard lock(watcherMutex);
    current = watcher;
  }
  if (current) (*current)(CurrentThread(), e.number, e.control);
}

// The first pending event of the running window; a cancelled AlertKey is dropped.
std::optional<Event> TakePending(ThreadWindows& t, const Window& w) {
  for (auto it = t.pending.begin(); it != t.pending.end(); ++it) {
    if (it->window != w.id) continue;
    Event e = *it;
    t.pending.erase(it);
    const bool cancelled = e.payload[2] == 1 && t.current.number == event::PreAlert &&
                           t.current.window == w.id && t.keyCode == 0;
    if (cancelled) return TakePending(t, w);
    return e;
  }
  return std::nullopt;
}

// One Accepted per call while the accept-all pass runs, in number order (controls made
// at run time included); Completed after the last.
std::optional<Event> AcceptAllStep(Window& w) {
  if (w.acceptAllNext < 0) return std::nullopt;
  Control* next = nullptr;
  for (auto& c : w.controls) {
    if (c->number < w.acceptAllNext || !c->IsEntryLike() || c->hidden || !w.Enabled(*c)) continue;
    if (!next || c->number < next->number) next = c.get();
  }
  if (!next) {
    w.acceptAllNext = -1;
    return Event{event::Completed, 0, w.id, {}};
  }
  w.acceptAllNext = next->number + 1;
  StoreControl(w, *next);
  return Event{event::Accepted, next->number, w.id, {}};
}

// Before the clock is read: a hand-clock move after that reading then reaches the thread.
void NoteTimer(Window& w) {
  const bool timed = w.timer > 0;
  if (timed == w.timerNoted) return;
  w.timerNoted = timed;
  WindowRegistry::Instance().SetTimed(w.id, timed);
}

long TimerRemaining(const Window& w) {
  if (w.timer <= 0) return -1;
  const long elapsed = ElapsedHundredths(w.timerStart, Clock());
  return elapsed >= w.timer ? 0 : w.timer - elapsed;
}

void Deliver(ThreadWindows& t, const Event& e) {
  t.current = e;
  t.keyCode = static_cast<int>(e.payload[0]);
  t.keyChar = static_cast<int>(e.payload[1]);
  t.notifyCode = e.number == event::Notify ? static_cast<int>(e.payload[0]) : 0;
  ClearError();
  Watch(e);
}

void ProcessStoredInput(ThreadWindows& t, Window& w, const Event& e) {
  if (auto input = WindowRegistry::Instance().TakeInput(static_cast<uint64_t>(e.payload[0]))) {
    ProcessInput(t, w, *input);
  }
}

// Moves, resizes and state changes of the window already waiting behind one are applied
// with it, so that the one Sized it raises reports the size the user left.
void TranslateInput(ThreadWindows& t, Window& w, const Event& e) {
  ProcessStoredInput(t, w, e);
  if (e.payload[1] != 1) return;
  std::vector<Event> following;
  DropEvents([&](const Event& candidate) {
    const bool chosen = candidate.window == w.id && candidate.number == internal_event::RawInput &&
                        candidate.payload[1] == 1;
    if (chosen) following.push_back(candidate);
    return chosen;
  });
  for (const Event& next : following)
    ProcessStoredInput(t, w, next);
}

// The frame publishes the shared toolbar anew when it next waits.
void FrameToolbarChanged(Window& frame) {
  WindowRegistry::Instance().ToolbarNoticed();
  frame.Touch();
}

// Internal events change the model and queue program events; false for program events.
bool HandleInternal(ThreadWindows& t, Window& w, const Event& e) {
  switch (e.number) {
    case internal_event::RawInput:
      TranslateInput(t, w, e);
      return true;
    case internal_event::Activated:
      WindowActivated(t, w);
      return true;
    case internal_event::ClockMoved:
      return true;
    case internal_event::ToolbarChanged:
      FrameToolbarChanged(w);
      return true;
    case internal_event::WindowListChanged:
      w.Touch();  // the frame takes the list anew as it publishes
      return true;
    case internal_event::StandardAction:
      RunStandardAction(w, static_cast<StandardAction>(e.payload[0]));
      return true;
    default:
      return HandleDragEvent(t, w, e);
  }
}

// The program is idle once this thread waits: every other thread is, and nothing waits to
// be taken by this window. Answers whether the clock moved.
bool StepIdleClock(int64_t window) {
  if (!handClock || !stepping.load(std::memory_order_acquire)) return false;
  if (!OtherThreadsIdle() ||
      HasEvent([window](const Event& candidate) { return candidate.window == window; })) {
    return false;
  }
  std::function<void()> step;
  {
    std::lock_guard lock(stepMutex);
    step = idleStep;
  }
  if (!step) return false;
  step();
  return true;
}

void SetActivity(const Window& w, WindowRegistry::Activity activity) {
  WindowRegistry::Instance().SetActivity(activity, w.id);
}

}  // namespace

bool Accept() {
  ThreadWindows& t = CurrentThreadWindows();
  DragHandled(t);
  for (;;) {
    if (t.closedSignal) {
      t.closedSignal = false;
      t.current = {};
      return false;
    }
    Window* w = t.Running();
    if (!w || !w->open) {
      SetError(NoOpenWindow);
      t.current = {};
      return false;
    }
    std::optional<Event> e = TakePending(t, *w);
    if (e && HandleInternal(t, *w, *e)) continue;
    if (!e) e = AcceptAllStep(*w);
    NoteTimer(*w);
    const long remaining = TimerRemaining(*w);
    if (!e && remaining == 0) {
      w->timerStart = Clock();
      e = Event{event::Timer, 0, w->id, {}};
    }
    if (e) {
      Deliver(t, *e);
      SetActivity(*w, WindowRegistry::Activity::HandlingEvent);
      return true;
    }
    PublishWindows(t);
    if (remaining > 0 && StepIdleClock(w->id)) continue;
    std::optional<Deadline> deadline;
    if (remaining > 0 && !handClock) {
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(remaining * 10);
    }
    SetActivity(*w, WindowRegistry::Activity::WaitingInAccept);
    const int64_t id = w->id;
    std::optional<Event> taken =
        WaitEvent([id](const Event& candidate) { return candidate.window == id; }, deadline);
    if (!taken || HandleInternal(t, *w, *taken)) continue;
    Deliver(t, *taken);
    SetActivity(*w, WindowRegistry::Activity::HandlingEvent);
    return true;
  }
}

int CurrentEvent() {
  return CurrentThreadWindows().current.number;
}

int EventControl() {
  return CurrentThreadWindows().current.control;
}

int AcceptedControl() {
  const Event& e = CurrentThreadWindows().current;
  return e.number == event::Accepted ? e.control : 0;
}

int EventKeyCode() {
  return CurrentThreadWindows().keyCode;
}

int EventKeyChar() {
  return CurrentThreadWindows().keyChar;
}

void SetEventKeyCode(int code) {
  CurrentThreadWindows().keyCode = code;
}

int NotifyCode() {
  return CurrentThreadWindows().notifyCode;
}

void PostEvent(int number, int control, int thread, int code) {
  if (thread == 0) thread = CurrentThread();
  Event e{number, control, 0, {code, 0, 0, 0}};
  if (!WindowRegistry::Instance().PostToRunning(thread, e)) SetError(NoOpenWindow);
}

void WatchEvents(EventWatcher watch) {
  std::lock_guard lock(watcherMutex);
  watcher = watch ? std::make_shared<const EventWatcher>(std::move(watch)) : nullptr;
  watched.store(watcher != nullptr, std::memory_order_release);
}

void QueueKeystroke(int code) {
  ThreadWindows& t = CurrentThreadWindows();
  Window* w = t.Running();
  if (!w) {
    SetError(NoOpenWindow);
    return;
  }
  RawInput input;
  input.kind = RawInput::Kind::Keystroke;
  input.window = w->id;
  input.key = code;
  const uint64_t id = WindowRegistry::Instance().StoreInput(input);
  t.pending.push_back(
      Event{internal_event::RawInput, 0, w->id, {static_cast<int64_t>(id), 0, 0, 0}});
}

void SetHandClock(bool hand) {
  handClock = hand;
}

void SetIdleClockStep(std::function<void()> step) {
  std::lock_guard lock(stepMutex);
  idleStep = std::move(step);
  stepping.store(idleStep != nullptr, std::memory_order_release);
}

void ClockMoved() {
  WindowRegistry::Instance().PostToTimed(Event{internal_event::ClockMoved, 0, 0, {}});
}

}  // namespace rt
