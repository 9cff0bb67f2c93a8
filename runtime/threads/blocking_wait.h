// The one mark of a runtime thread blocked in a wait. It is what lets the threads this
// thread started begin, and what tells a test driver that every thread is idle.
#pragma once

#include <chrono>
#include <optional>

namespace rt {

namespace detail {
struct ThreadRecord;
}

// Every blocking wait of the runtime happens inside one of these (the event wait, the
// display's modal requests, waiting for threads to end). Entering opens the start gates
// of the threads this thread started. The thread counts as idle from Idle() until the
// scope ends or a waker calls MarkBusy; a wait for every thread idle or for the others to
// end counts as busy from the moment that holds. Outside runtime threads it does nothing.
class BlockingWait {
 public:
  BlockingWait();
  ~BlockingWait();
  BlockingWait(const BlockingWait&) = delete;
  BlockingWait& operator=(const BlockingWait&) = delete;

  // Called when the thread has found nothing to do and is about to sleep, while holding
  // the lock its waker takes, so that no work handed over in between is missed.
  void Idle();

 private:
  detail::ThreadRecord* record_;
};

// Runs on the waiting thread as every BlockingWait begins, on any thread (a component
// lets go of what no one may hold while a thread sleeps: the files' read batch). One hook
// for the process; setting it again replaces it.
using WaitHook = void (*)();
void SetBeforeWaitHook(WaitHook hook);

// A waker hands a waiting thread work before waking it, so the thread never counts as
// idle with that work pending.
void MarkBusy(int thread);

// Whether every running runtime thread is idle (true when none runs). A thread whose
// procedure has not begun, or that waits for the start lock, is not idle.
bool AllThreadsIdle();
// The same for every runtime thread but the caller.
bool OtherThreadsIdle();
// Waits until AllThreadsIdle holds, the caller counting as idle; false on timeout.
bool WaitUntilAllIdle(std::optional<std::chrono::milliseconds> timeout = std::nullopt);

}  // namespace rt
