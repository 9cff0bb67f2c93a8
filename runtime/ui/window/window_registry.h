// What every thread may know about every window: owner, nesting order, the active
// window, threads in a request, the frame's menu and toolbar, each window's latest
// snapshot and raw input on its way to an owner. The models themselves stay with their
// threads; this is the shared index.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/threads/event_queue.h"
#include "runtime/ui/display/display.h"
#include "runtime/ui/resource/window_resource.h"

namespace rt {

// Internal events, never seen by the program.
namespace internal_event {
// payload[0]: the input's id; payload[1]: 1 when it moves, sizes or changes the state of
// its window.
inline constexpr int RawInput = 0x7F01;
inline constexpr int Activated = 0x7F02;       // the window became active
inline constexpr int ClockMoved = 0x7F03;      // the hand clock moved: look at timers
inline constexpr int StandardAction = 0x7F04;  // payload[0]: the action, for this window
inline constexpr int ToolbarChanged = 0x7F05;  // the shared toolbar changed: republish the frame
// The open MDI children, their captions or the active one changed: republish the frame.
inline constexpr int WindowListChanged = 0x7F06;
}  // namespace internal_event

// The frame's window menu numbers its listed children apart from the resource's items
// (all negative): the separator before them kWindowMenuItems, each child that plus its
// window id, so a choice names the window whatever opened or closed since.
inline constexpr int kWindowMenuItems = 0x10000000;

// An open MDI child as the frame's window menu lists it.
struct ListedWindow {
  int64_t window = 0;
  std::string caption;  // as last published
  bool active = false;
  friend bool operator==(const ListedWindow&, const ListedWindow&) = default;
};

class WindowRegistry {
 public:
  static WindowRegistry& Instance();

  int64_t Add(int thread, WindowKind kind);
  // Marks the window open; false, nothing marked, while the program ends and the window
  // is not the frame thread's.
  bool Opened(int64_t window);
  // Closed: no longer running, its queued events dropped (the caller is its owner).
  void Closed(int64_t window);
  void Remove(int64_t window);

  int64_t RunningWindow(int thread);
  int OwnerOf(int64_t window);
  bool IsLive(int64_t window);
  bool IsFrame(int64_t window);
  int64_t Frame();
  int FrameThread();
  std::vector<int> ThreadsWithWindows();
  std::vector<int64_t> OpenWindowsOf(int thread);

  // Set when the frame's close starts closing the other threads' windows; cleared when
  // that close is abandoned or the frame is removed. Set under the lock, so a window is
  // either refused or already open when the closer lists the open windows.
  void SetProgramEnding(bool ending);
  bool ProgramEnding() const { return ending_; }

  // Posts to the thread's running window as it is now; false when it has none.
  bool PostToRunning(int thread, Event event);
  // Whether the window runs a timer: its thread notes it before it reads the clock to
  // wait, so a move of the hand clock reaches every thread with a timer that may be due,
  // and no other.
  void SetTimed(int64_t window, bool timed);
  // Posts to each thread whose running window runs a timer.
  void PostToTimed(Event event);
  bool PostToWindow(int64_t window, Event event);

  // Activation; answers the window that lost it (0 none).
  int64_t Activate(int64_t window);
  int64_t Active();
  int ActiveThread();

  // Input to a window is refused while a newer window of its thread runs or its thread
  // waits on a request.
  bool RefusesInput(int64_t window);
  void SetInRequest(int thread, bool inRequest);

  // Print previews may stay open for long, so the frame's close answers them rather than
  // wait. A thread records its preview before asking; false, nothing recorded, while the
  // program ends (the preview is then not shown).
  bool EnterPreview(int thread, std::shared_ptr<DisplayRequest> request);
  void LeavePreview(int thread);
  // The previews of every thread but `thread` now open.
  std::vector<std::shared_ptr<DisplayRequest>> OpenPreviews(int thread);

  uint64_t StoreInput(RawInput input);
  std::optional<RawInput> TakeInput(uint64_t id);

  // The latest snapshot published of each open window, which the router matches drags
  // and drops against; null for a window never published or closed.
  void NotePublished(WindowSnapshotPtr snapshot);
  WindowSnapshotPtr Published(int64_t window);

  // The frame's menu, so the router resolves items without touching the frame's model;
  // kept until another frame is built.
  void SetFrameMenu(RegisteredWindowPtr frame);
  RegisteredWindowPtr FrameMenu();

  // The open MDI children that have been published, oldest first, for a frame menu with a
  // window menu. A change to the list reaches the frame's thread as one WindowListChanged,
  // however many come before the frame takes the list again.
  std::vector<ListedWindow> TakeWindowList();

  // The frame's toolbar, reachable from every thread; empty without a frame.
  void SetFrameToolbar(std::vector<ToolbarButtonState> buttons);
  std::optional<ToolbarButtonState> ToolbarButton(int number);
  // A change from any thread reaches the frame's thread as one ToolbarChanged, however
  // many changes come before it looks.
  bool UpdateToolbarButton(int number, const ToolbarButtonState& state);
  std::vector<ToolbarButtonState> Toolbar();
  // The frame's thread took the ToolbarChanged: later changes notify again.
  void ToolbarNoticed();

  // What a thread is doing, for a test's dump when threads do not settle. The event loop
  // records it on every Accept: a code and the window, stored without a lock; the text is
  // made only when dumped.
  enum class Activity : uint8_t { HandlingEvent = 1, WaitingInAccept, InRequest };
  void SetActivity(Activity activity, int64_t window);  // the calling thread's
  // The calling thread waits on a request: `what` says which.
  void SetRequestActivity(std::string what);
  // Each thread's activity as text, its window named by `caption` (e.g. as displayed);
  // without one, or when it answers empty, by number.
  std::map<int, std::string> Activities(
      const std::function<std::string(int64_t window)>& caption = {});

 private:
  struct Record {
    int thread = 0;
    WindowKind kind = WindowKind::Plain;
    bool open = false;
    bool timed = false;
  };
  int64_t RunningLocked(int thread) const;
  std::vector<ListedWindow> WindowListLocked() const;
  void WindowListMayHaveChangedLocked();

  std::mutex mutex_;
  int64_t nextId_ = 1;
  std::map<int64_t, Record> windows_;
  std::map<int, std::vector<int64_t>> stacks_;  // not closed, oldest first
  int64_t active_ = 0;
  int64_t frame_ = 0;
  std::atomic<bool> ending_{false};
  std::map<int, bool> inRequest_;
  std::map<int, std::shared_ptr<DisplayRequest>> previews_;
  uint64_t nextInput_ = 1;
  std::map<uint64_t, RawInput> inputs_;
  std::map<int64_t, WindowSnapshotPtr> published_;
  RegisteredWindowPtr frameMenu_;
  bool frameListsWindows_ = false;           // the frame's menu has a window menu
  std::vector<ListedWindow> listedWindows_;  // as the frame last took them
  bool windowListNotified_ = false;
  std::vector<ToolbarButtonState> toolbar_;
  bool toolbarNotified_ = false;
  // One slot per thread that ever recorded an activity: the code in the low byte, the
  // window above it. Slots are never removed, so a thread keeps its slot's address.
  std::map<int, std::unique_ptr<std::atomic<uint64_t>>> activities_;
  std::map<int, std::string> requests_;
};

}  // namespace rt
