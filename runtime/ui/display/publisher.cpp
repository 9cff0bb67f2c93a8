/*
 * Turns each thread's window models into immutable snapshots and hands them to the process's
 * display, and lets a thread wait for a display request's answer. BuildSnapshot reuses every
 * control snapshot whose control is clean and whose list republished nothing new, and returns the
 * window's previous snapshot unchanged when nothing at all changed. PublishWindows relies on this
 * and sends a window to the display only when the snapshot pointer differs. A request's state sits
 * behind a shared pointer, so the display can answer from any thread while only the asking thread
 * blocks on it.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "runtime/threads/blocking_wait.h"
#include "runtime/ui/display/display.h"
#include "runtime/ui/events/input.h"
#include "runtime/ui/events/window_registry.h"

namespace rt {
namespace {

// Atomic because it is set and read from different threads.
std::atomic<Display*> theDisplay{nullptr};

ControlSnapshotPtr BuildControl(const Window& w, const Control& c, ListSnapshotPtr list) {
  auto s = std::make_shared<ControlSnapshot>();
  s->number = c.number;
  s->kind = c.kind;
  s->parent = c.parent;
  s->name = c.name;
  s->text = c.text;
  s->place = c.place;
  s->hidden = c.hidden;
  // The effective states come from the window's rules rather than copied flags.
  s->disabled = !w.Enabled(c);
  s->readOnly = c.readOnly;
  s->visible = w.Visible(c);
  s->takesInput = w.CanFocus(c);
  s->tip = c.tip;
  s->message = c.message;
  s->icon = c.icon;
  s->choice = c.choice;
  s->rangeLow = c.rangeLow;
  s->rangeHigh = c.rangeHigh;
  s->progress = c.progress;
  s->dropId = c.dropId;
  s->dragId = c.dragId;
  s->list = std::move(list);
  return s;
}

void AddFrameParts(const Window& w, WindowSnapshot& s) {
  const RegisteredWindow& r = *w.resource;
  for (const ResolvedMenuItem& item : r.menu) {
    if (!item.resource) continue;
    s.menu.push_back({item.number, item.parentNumber, item.resource->text, item.resource->status,
                      item.resource->separator, false});
  }
  s.statusWidths = r.resource.statusZones;
  s.statusTexts = w.statusTexts;
  s.toolbar = WindowRegistry::Instance().Toolbar();
  s.wallpaper = r.resource.wallpaper;
  s.mdiTabs = w.mdiTabs;
}

}  // namespace

const ControlSnapshot* WindowSnapshot::Control(int number) const {
  for (const auto& control : controls) {
    if (control->number == number) return control.get();
  }
  return nullptr;
}

void SetDisplay(Display* display) {
  theDisplay = display;
}

Display* CurrentDisplay() {
  return theDisplay;
}

WindowSnapshotPtr BuildSnapshot(Window& w) {
  // Window-level fields count as changed when marked dirty or never published; control changes can
  // still set this below.
  bool changed = w.dirty || !w.published;
  std::vector<ControlSnapshotPtr> controls;
  controls.reserve(w.controls.size());
  for (auto& c : w.controls) {
    // Publish runs every time so that its returned pointer can be compared with the one the
    // control's last snapshot holds.
    ListSnapshotPtr list = c->list ? c->list->Publish() : nullptr;
    // A control is rebuilt when dirty, never published, or when its list now publishes a different
    // snapshot than the one kept; otherwise its old snapshot is shared.
    if (c->dirty || !c->published || (c->list && c->published->list != list)) {
      c->published = BuildControl(w, *c, std::move(list));
      c->dirty = false;
      changed = true;
    }
    controls.push_back(c->published);
  }
  // Returning the same pointer tells PublishWindows that nothing needs sending.
  if (!changed) return w.published;
  auto s = std::make_shared<WindowSnapshot>();
  s->window = w.id;
  s->thread = w.thread;
  s->kind = w.kind;
  s->caption = w.caption;
  s->place = w.place;
  s->maximized = w.maximized;
  s->minimized = w.minimized;
  s->focus = w.focus;
  s->cursor = w.cursor;
  s->controls = std::move(controls);
  if (w.kind == WindowKind::Frame) AddFrameParts(w, *s);
  // Rises by one for each new snapshot of this window, never for a reused one.
  s->version = ++w.version;
  w.published = s;
  w.dirty = false;
  return s;
}

void PublishWindows(ThreadWindows& thread, bool force) {
  Display* display = CurrentDisplay();
  // Lazy threads publish only when forced.
  if (!display || (thread.lazy && !force)) return;
  for (auto& window : thread.windows) {
    if (!window->open) continue;
    WindowSnapshotPtr before = window->published;
    WindowSnapshotPtr now = BuildSnapshot(*window);
    if (now != before) display->Publish(now);
  }
}

struct DisplayRequest::State {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  int answer = 0;
};

DisplayRequest::DisplayRequest() : state_(std::make_shared<State>()) {}

// Only the first answer is stored; MarkBusy runs before the waiter wakes.
void DisplayRequest::Answer(int button) {
  std::lock_guard lock(state_->mutex);
  if (state_->done) return;
  state_->done = true;
  state_->answer = button;
  MarkBusy(thread);
  state_->answered.notify_all();
}

int DisplayRequest::Wait() {
  BlockingWait wait;
  std::unique_lock lock(state_->mutex);
  // The loop guards against spurious wake-ups; each pass marks the thread idle before sleeping
  // again.
  while (!state_->done) {
    wait.Idle();
    state_->answered.wait(lock);
  }
  return state_->answer;
}

}  // namespace rt
