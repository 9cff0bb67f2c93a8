/*
 * Keeps the shared index of windows behind one mutex: each window's owner thread, kind and open
 * and timed flags, a per-thread stack whose last entry is the running window, the active window,
 * the frame, the latest snapshots, stored raw input and the frame's menu and toolbar. Add
 * registers a window and pushes it on its thread's stack, Opened marks it open, Closed takes it
 * off the stack and purges its events, input and snapshot, and Remove forgets it. Posts resolve
 * their target and call PostToThread under the same lock, so none can slip in after Closed drops a
 * window's events. Methods ending in Locked expect mutex_ held. Thread activities live in
 * per-thread atomic slots, written without the lock.
 */
#include "runtime/ui/window/window_registry.h"

#include <algorithm>

#include "runtime/threads/thread.h"

namespace rt {

WindowRegistry& WindowRegistry::Instance() {
  static WindowRegistry registry;
  return registry;
}

// Ids start at 1 and only grow, so 0 can mean "no window" in active_, frame_ and the answers
// below. The window goes on its thread's stack at once, so it is that thread's running window even
// before it opens; adding a Frame replaces any earlier frame_.
int64_t WindowRegistry::Add(int thread, WindowKind kind) {
  std::lock_guard lock(mutex_);
  const int64_t id = nextId_++;
  windows_[id] = {thread, kind, false};
  stacks_[thread].push_back(id);
  if (kind == WindowKind::Frame) frame_ = id;
  return id;
}

bool WindowRegistry::Opened(int64_t window) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(window);
  // An unknown id answers true, marking nothing. While ending, only the frame thread's windows may
  // still open; a refused one is never marked, so the frame's close, listing open windows, misses
  // none.
  if (found == windows_.end()) return true;
  auto frame = windows_.find(frame_);
  const bool framesThread = frame != windows_.end() && frame->second.thread == found->second.thread;
  if (ending_ && !framesThread) return false;
  found->second.open = true;
  return true;
}

void WindowRegistry::Closed(int64_t window) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(window);
  if (found == windows_.end()) return;
  found->second.open = false;
  // An unknown thread gets an empty stack here; erasing by value removes the window wherever it
  // sits, not only from the top.
  auto& stack = stacks_[found->second.thread];
  std::erase(stack, window);
  if (active_ == window) active_ = 0;
  published_.erase(window);
  // Under the lock, so no post can address the window after its events are gone.
  DropEvents([window](const Event& e) { return e.window == window; });
  // Raw input stored for this window but not yet taken goes too, so a later TakeInput with its id
  // answers nullopt.
  std::erase_if(inputs_, [window](const auto& entry) { return entry.second.window == window; });
  WindowListMayHaveChangedLocked();
}

void WindowRegistry::Remove(int64_t window) {
  // Closed takes and releases the lock itself, so it must run before this lock is taken; in
  // between, other threads may see the window registered but closed.
  Closed(window);
  std::lock_guard lock(mutex_);
  if (frame_ == window) {
    frame_ = 0;
    toolbar_.clear();
    listedWindows_.clear();
    windowListNotified_ = false;
    ending_ = false;
  }
  windows_.erase(window);
}

// The running window is the thread's newest window not closed: with stack [4, 9], 9 runs and 4
// waits beneath it.
int64_t WindowRegistry::RunningLocked(int thread) const {
  auto found = stacks_.find(thread);
  if (found == stacks_.end() || found->second.empty()) return 0;
  return found->second.back();
}

int64_t WindowRegistry::RunningWindow(int thread) {
  std::lock_guard lock(mutex_);
  return RunningLocked(thread);
}

int WindowRegistry::OwnerOf(int64_t window) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(window);
  return found == windows_.end() ? 0 : found->second.thread;
}

bool WindowRegistry::IsLive(int64_t window) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(window);
  return found != windows_.end() && found->second.open;
}

bool WindowRegistry::IsFrame(int64_t window) {
  std::lock_guard lock(mutex_);
  return window != 0 && window == frame_;
}

int64_t WindowRegistry::Frame() {
  std::lock_guard lock(mutex_);
  return frame_;
}

int WindowRegistry::FrameThread() {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(frame_);
  return found == windows_.end() ? 0 : found->second.thread;
}

std::vector<int> WindowRegistry::ThreadsWithWindows() {
  std::lock_guard lock(mutex_);
  std::vector<int> threads;
  for (const auto& [thread, stack] : stacks_) {
    if (!stack.empty()) threads.push_back(thread);
  }
  return threads;
}

std::vector<int64_t> WindowRegistry::OpenWindowsOf(int thread) {
  std::lock_guard lock(mutex_);
  std::vector<int64_t> open;
  // An unknown thread gets an empty stack here and so answers an empty list.
  for (int64_t window : stacks_[thread]) {
    if (windows_[window].open) open.push_back(window);
  }
  return open;
}

void WindowRegistry::SetProgramEnding(bool ending) {
  std::lock_guard lock(mutex_);
  ending_ = ending;
}

bool WindowRegistry::PostToRunning(int thread, Event event) {
  std::lock_guard lock(mutex_);
  event.window = RunningLocked(thread);
  if (event.window == 0) return false;
  return PostToThread(thread, event);
}

void WindowRegistry::SetTimed(int64_t window, bool timed) {
  std::lock_guard lock(mutex_);
  if (auto found = windows_.find(window); found != windows_.end()) found->second.timed = timed;
}

// Only each thread's running window is checked, so a timed window beneath a newer one gets
// nothing; the one event is reused with its window rewritten per thread.
void WindowRegistry::PostToTimed(Event event) {
  std::lock_guard lock(mutex_);
  for (const auto& [thread, stack] : stacks_) {
    if (stack.empty()) continue;
    auto running = windows_.find(stack.back());
    if (running == windows_.end() || !running->second.timed) continue;
    event.window = running->first;
    PostToThread(thread, event);
  }
}

bool WindowRegistry::PostToWindow(int64_t window, Event event) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(window);
  if (found == windows_.end()) return false;
  const auto& stack = stacks_[found->second.thread];
  // A window still registered but already closed is off its stack, so it gets no post and the
  // answer is false.
  if (std::find(stack.begin(), stack.end(), window) == stack.end()) return false;
  event.window = window;
  return PostToThread(found->second.thread, event);
}

int64_t WindowRegistry::Activate(int64_t window) {
  std::lock_guard lock(mutex_);
  const int64_t previous = active_;
  active_ = window;
  WindowListMayHaveChangedLocked();
  // With 5 active, Activate(7) answers 5; a second Activate(7) answers 0, since nothing lost
  // activation.
  return previous == window ? 0 : previous;
}

int64_t WindowRegistry::Active() {
  std::lock_guard lock(mutex_);
  return active_;
}

int WindowRegistry::ActiveThread() {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(active_);
  return found == windows_.end() ? 0 : found->second.thread;
}

bool WindowRegistry::RefusesInput(int64_t window) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(window);
  if (found == windows_.end() || !found->second.open) return true;
  const int thread = found->second.thread;
  // Input is taken only by an open window at the top of its thread's stack whose thread is not in
  // a request; an unknown thread counts as not in one.
  return RunningLocked(thread) != window || inRequest_[thread];
}

void WindowRegistry::SetInRequest(int thread, bool inRequest) {
  std::lock_guard lock(mutex_);
  inRequest_[thread] = inRequest;
}

bool WindowRegistry::EnterPreview(int thread, std::shared_ptr<DisplayRequest> request) {
  std::lock_guard lock(mutex_);
  // Reading ending_ under the lock means a preview is either refused or already recorded when the
  // frame's close calls OpenPreviews.
  if (ending_) return false;
  previews_[thread] = std::move(request);
  return true;
}

void WindowRegistry::LeavePreview(int thread) {
  std::lock_guard lock(mutex_);
  previews_.erase(thread);
}

std::vector<std::shared_ptr<DisplayRequest>> WindowRegistry::OpenPreviews(int thread) {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<DisplayRequest>> open;
  for (const auto& [owner, request] : previews_) {
    if (owner != thread) open.push_back(request);
  }
  return open;
}

uint64_t WindowRegistry::StoreInput(RawInput input) {
  std::lock_guard lock(mutex_);
  const uint64_t id = nextInput_++;
  inputs_.emplace(id, std::move(input));
  return id;
}

std::optional<RawInput> WindowRegistry::TakeInput(uint64_t id) {
  std::lock_guard lock(mutex_);
  auto found = inputs_.find(id);
  if (found == inputs_.end()) return std::nullopt;
  RawInput input = std::move(found->second);
  inputs_.erase(found);
  return input;
}

void WindowRegistry::NotePublished(WindowSnapshotPtr snapshot) {
  std::lock_guard lock(mutex_);
  const int64_t window = snapshot->window;
  published_[window] = std::move(snapshot);
  // Each publish also sweeps snapshots of windows closed or removed since; a snapshot of a window
  // not open is dropped straight after being stored.
  std::erase_if(published_, [&](const auto& entry) {
    auto found = windows_.find(entry.first);
    return found == windows_.end() || !found->second.open;
  });
  WindowListMayHaveChangedLocked();
}

WindowSnapshotPtr WindowRegistry::Published(int64_t window) {
  std::lock_guard lock(mutex_);
  auto found = published_.find(window);
  return found == published_.end() ? nullptr : found->second;
}

void WindowRegistry::SetFrameMenu(RegisteredWindowPtr frame) {
  std::lock_guard lock(mutex_);
  frameMenu_ = std::move(frame);
  // Worked out once per frame menu, so list checks stop early when the menu has no window menu
  // item.
  frameListsWindows_ =
      frameMenu_ &&
      std::any_of(frameMenu_->menu.begin(), frameMenu_->menu.end(),
                  [](const auto& item) { return item.resource && item.resource->windowMenu; });
}

RegisteredWindowPtr WindowRegistry::FrameMenu() {
  std::lock_guard lock(mutex_);
  return frameMenu_;
}

// published_ is keyed by id and ids only grow, so the list comes out in build order, oldest first.
std::vector<ListedWindow> WindowRegistry::WindowListLocked() const {
  std::vector<ListedWindow> listed;
  for (const auto& [window, snapshot] : published_) {
    auto found = windows_.find(window);
    if (found == windows_.end() || !found->second.open ||
        found->second.kind != WindowKind::MdiChild) {
      continue;
    }
    listed.push_back({window, snapshot->caption, window == active_});
  }
  return listed;
}

void WindowRegistry::WindowListMayHaveChangedLocked() {
  auto frame = windows_.find(frame_);
  // At most one notice is outstanding until TakeWindowList clears windowListNotified_, and none is
  // posted while the list still equals what the frame last took; when PostToThread fails the flag
  // stays false, so a later change tries again.
  if (!frameListsWindows_ || windowListNotified_ || frame == windows_.end() ||
      !frame->second.open || WindowListLocked() == listedWindows_) {
    return;
  }
  const Event notice{internal_event::WindowListChanged, 0, frame_, {}};
  windowListNotified_ = PostToThread(frame->second.thread, notice);
}

std::vector<ListedWindow> WindowRegistry::TakeWindowList() {
  std::lock_guard lock(mutex_);
  listedWindows_ = WindowListLocked();
  windowListNotified_ = false;
  return listedWindows_;
}

void WindowRegistry::SetFrameToolbar(std::vector<ToolbarButtonState> buttons) {
  std::lock_guard lock(mutex_);
  toolbar_ = std::move(buttons);
  // A new toolbar rearms the notice without posting one.
  toolbarNotified_ = false;
}

std::optional<ToolbarButtonState> WindowRegistry::ToolbarButton(int number) {
  std::lock_guard lock(mutex_);
  for (const ToolbarButtonState& button : toolbar_) {
    if (button.number == number) return button;
  }
  return std::nullopt;
}

bool WindowRegistry::UpdateToolbarButton(int number, const ToolbarButtonState& state) {
  std::lock_guard lock(mutex_);
  for (ToolbarButtonState& button : toolbar_) {
    if (button.number != number) continue;
    // The state is copied whole but the button keeps its number, so a state carrying another
    // number cannot renumber it. Only the first button with that number changes; an unknown number
    // answers false.
    button = state;
    button.number = number;
    auto frame = windows_.find(frame_);
    if (!toolbarNotified_ && frame != windows_.end() && frame->second.open) {
      const Event notice{internal_event::ToolbarChanged, 0, frame_, {}};
      toolbarNotified_ = PostToThread(frame->second.thread, notice);
    }
    return true;
  }
  return false;
}

void WindowRegistry::ToolbarNoticed() {
  std::lock_guard lock(mutex_);
  toolbarNotified_ = false;
}

std::vector<ToolbarButtonState> WindowRegistry::Toolbar() {
  std::lock_guard lock(mutex_);
  return toolbar_;
}

namespace {

// The calling thread's activity slot, found under the lock once per thread.
struct ActivitySlot {
  int thread = 0;
  std::atomic<uint64_t>* slot = nullptr;
};
thread_local ActivitySlot ownSlot;

// The packed slot holds the Activity code in the low 8 bits and the window id above:
// WaitingInAccept (2) in window 5 packs to (5 << 8) | 2 = 1282.
constexpr int kActivityBits = 8;

std::string DescribeActivity(uint64_t packed, const std::string& request,
                             const std::function<std::string(int64_t)>& caption) {
  using Activity = WindowRegistry::Activity;
  // Unpacking 1282: 1282 & 255 = 2, WaitingInAccept; 1282 >> 8 = 5, the window.
  const auto activity = static_cast<Activity>(packed & ((1U << kActivityBits) - 1));
  if (activity == Activity::InRequest) return "in a request " + request;
  std::string text =
      activity == Activity::WaitingInAccept ? "waiting in Accept" : "handling an event";
  const auto window = static_cast<int64_t>(packed >> kActivityBits);
  if (window == 0) return text;
  const std::string name = caption ? caption(window) : std::string();
  // Without a caption callback, or when it answers empty, the number is used: "waiting in Accept
  // in window 5".
  return text + (name.empty() ? " in window " + std::to_string(window) : " in \"" + name + "\"");
}

}  // namespace

void WindowRegistry::SetActivity(Activity activity, int64_t window) {
  const int thread = CurrentThread();
  // The lock is taken only when this thread has no cached slot; the cached pointer stays valid
  // because slots are never removed and each lives in its own allocation.
  if (ownSlot.thread != thread || ownSlot.slot == nullptr) {
    std::lock_guard lock(mutex_);
    auto& slot = activities_[thread];
    if (!slot) slot = std::make_unique<std::atomic<uint64_t>>(0);
    ownSlot = {thread, slot.get()};
  }
  const uint64_t packed =
      (static_cast<uint64_t>(window) << kActivityBits) | static_cast<uint64_t>(activity);
  // Relaxed is enough: a dump wants a recent value and orders nothing else by it.
  ownSlot.slot->store(packed, std::memory_order_relaxed);
}

void WindowRegistry::SetRequestActivity(std::string what) {
  {
    std::lock_guard lock(mutex_);
    requests_[CurrentThread()] = std::move(what);
  }
  SetActivity(Activity::InRequest, 0);
}

std::map<int, std::string> WindowRegistry::Activities(
    const std::function<std::string(int64_t)>& caption) {
  std::map<int, uint64_t> packed;
  std::map<int, std::string> requests;
  {
    std::lock_guard lock(mutex_);
    // Slots and request texts are copied under the lock; captions are asked for only after it is
    // released.
    for (const auto& [thread, slot] : activities_) {
      packed.emplace(thread, slot->load(std::memory_order_relaxed));
    }
    requests = requests_;
  }
  // Captions are looked up outside the lock: the caller may ask the display.
  std::map<int, std::string> described;
  for (const auto& [thread, activity] : packed) {
    // Activity codes start at 1, so 0 is a slot created but not yet written, and it is left out.
    if (activity != 0)
      described.emplace(thread, DescribeActivity(activity, requests[thread], caption));
  }
  return described;
}

}  // namespace rt
