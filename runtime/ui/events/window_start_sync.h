// Start synchronisation for a window whose opening, re-activation and closing must reach
// its handlers only once it is the active window: it holds the process-wide start lock
// meanwhile, so no other thread's window opens in between.
#pragma once

#include <cstddef>
#include <vector>

namespace rt {

class WindowStartSync {
 public:
  WindowStartSync() = default;
  WindowStartSync(const WindowStartSync&) = delete;
  WindowStartSync& operator=(const WindowStartSync&) = delete;
  ~WindowStartSync();

  // Takes the start lock unless this object already holds it.
  void Take();
  // Looks at the calling thread's current event first; true when it consumed it (the
  // handler skips it, the window stays open). OpenWindow, GainFocus and CloseWindow come
  // back as a Notify until the running window is active (or minimised), then the lock is
  // released and they are re-posted, in their order and ahead of anything else, to pass
  // once. After CloseWindow everything passes.
  bool FilterEvent();
  // Lets the other threads run once, then releases the lock when this object holds it.
  void Release();

 private:
  void Notify(int event);
  void PassWaiting();

  bool held_ = false;
  bool closing_ = false;
  std::vector<int> waiting_;  // consumed, to be re-posted once the window is active
  std::size_t passing_ = 0;   // re-posted events still to pass
};

}  // namespace rt
