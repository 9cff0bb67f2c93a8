/*
 * Keeps a deque of events in each runtime thread's record, guarded by its eventMutex. PostToThread
 * appends to the deque and wakes the owner if it sleeps in WaitEvent, while the other calls work
 * only on the caller's own queue. A post marks a sleeping owner busy before it wakes it.
 * CloseEvents, run as the thread ends, makes later posts fail.
 */
#include "runtime/threads/event_queue.h"

#include <algorithm>

#include "runtime/threads/blocking_wait.h"
#include "runtime/threads/registry.h"

namespace rt {

namespace {

bool Chooses(const EventFilter& choose, const Event& event) {
  return !choose || choose(event);
}

std::optional<Event> TakeFirst(std::deque<Event>& events, const EventFilter& choose) {
  auto found = std::find_if(events.begin(), events.end(),
                            [&](const Event& event) { return Chooses(choose, event); });
  if (found == events.end()) return std::nullopt;
  // Copied out before the erase, so the events left behind keep their order.
  Event taken = *found;
  events.erase(found);
  return taken;
}

}  // namespace

bool PostToThread(int thread, const Event& event) {
  const std::shared_ptr<detail::ThreadRecord> record =
      detail::FindThread(thread == 0 ? CurrentThread() : thread);
  if (record == nullptr) return false;
  bool wake = false;
  {
    std::lock_guard lock(record->eventMutex);
    if (record->closed) return false;
    record->events.push_back(event);
    wake = record->waitingForEvent;
    // Marked busy while eventMutex is held, the order the registry allows, so no one sees every
    // thread idle while this event waits.
    if (wake) detail::SetIdle(*record, false);
  }
  // Woken after the lock is let go, so the thread does not wake only to wait for it.
  if (wake) record->eventArrived.notify_one();
  return true;
}

std::optional<Event> WaitEvent(const EventFilter& choose, std::optional<Deadline> deadline) {
  detail::ThreadRecord* record = detail::CurrentRecord();
  if (record == nullptr) return std::nullopt;
  BlockingWait wait;
  std::unique_lock lock(record->eventMutex);
  for (;;) {
    if (auto taken = TakeFirst(record->events, choose)) return taken;
    // Checked only after a look at the queue, so a past deadline still takes an event that is
    // already waiting.
    if (deadline && std::chrono::steady_clock::now() >= *deadline) return std::nullopt;
    record->waitingForEvent = true;
    // Idle runs with eventMutex held, and PostToThread needs that lock, so a post cannot slip in
    // unseen between the check above and the sleep.
    wait.Idle();
    if (deadline) {
      record->eventArrived.wait_until(lock, *deadline);
    } else {
      record->eventArrived.wait(lock);
    }
    record->waitingForEvent = false;
  }
}

int DropEvents(const EventFilter& choose) {
  detail::ThreadRecord* record = detail::CurrentRecord();
  if (record == nullptr) return 0;
  std::lock_guard lock(record->eventMutex);
  return static_cast<int>(
      std::erase_if(record->events, [&](const Event& event) { return Chooses(choose, event); }));
}

bool HasEvent(const EventFilter& choose) {
  detail::ThreadRecord* record = detail::CurrentRecord();
  if (record == nullptr) return false;
  std::lock_guard lock(record->eventMutex);
  return std::any_of(record->events.begin(), record->events.end(),
                     [&](const Event& event) { return Chooses(choose, event); });
}

namespace detail {

void CloseEvents(ThreadRecord& record) {
  std::lock_guard lock(record.eventMutex);
  record.closed = true;
  record.events.clear();
}

}  // namespace detail

}  // namespace rt
