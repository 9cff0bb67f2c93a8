#include "runtime/threads/blocking_wait.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "runtime/threads/registry.h"

namespace rt {

namespace {

std::atomic<WaitHook> beforeWait{nullptr};

bool AllIdleLocked(const detail::Registry& registry) {
  return std::all_of(registry.threads.begin(), registry.threads.end(),
                     [](const auto& entry) { return entry.second->idle; });
}

}  // namespace

void SetBeforeWaitHook(WaitHook hook) {
  beforeWait.store(hook, std::memory_order_release);
}

BlockingWait::BlockingWait() : record_(detail::CurrentRecord()) {
  if (const WaitHook hook = beforeWait.load(std::memory_order_acquire)) hook();
  if (record_ == nullptr) return;
  ++record_->waitDepth;
  detail::OpenStartGates(*record_);
}

BlockingWait::~BlockingWait() {
  if (record_ == nullptr) return;
  assert(record_->waitDepth > 0);
  if (--record_->waitDepth == 0) detail::SetIdle(*record_, false);
}

void BlockingWait::Idle() {
  if (record_ != nullptr) detail::SetIdle(*record_, true);
}

void MarkBusy(int thread) {
  if (const auto record = detail::FindThread(thread)) detail::SetIdle(*record, false);
}

bool AllThreadsIdle() {
  detail::Registry& registry = detail::TheRegistry();
  std::lock_guard lock(registry.mutex);
  return AllIdleLocked(registry);
}

bool OtherThreadsIdle() {
  const int self = CurrentThread();
  detail::Registry& registry = detail::TheRegistry();
  std::lock_guard lock(registry.mutex);
  return std::all_of(registry.threads.begin(), registry.threads.end(), [self](const auto& entry) {
    return entry.first == self || entry.second->idle;
  });
}

bool WaitUntilAllIdle(std::optional<std::chrono::milliseconds> timeout) {
  return detail::AwaitState(detail::AwaitedState::AllIdle, timeout);
}

namespace detail {

void SetIdle(ThreadRecord& record, bool idle) {
  Registry& registry = TheRegistry();
  {
    std::lock_guard lock(registry.mutex);
    // A waiter released before it marked itself idle (the others ended in between) stays
    // busy: its state already holds and it is about to go on.
    record.idle = idle && !record.released;
    // Nobody waits for less than every thread idle (or released by it).
    if (!idle || (!ReleaseSettledWaiters(registry) && !AllIdleLocked(registry))) return;
  }
  // After the lock is let go, so a waiter does not wake only to wait for it.
  registry.changed.notify_all();
}

// A waiter is marked busy the moment its state arrives, not when it wakes, so nobody sees
// every thread idle while it is about to go on (a frame finishing its close).
bool ReleaseSettledWaiters(Registry& registry) {
  const bool allIdle = AllIdleLocked(registry);
  const bool alone = registry.threads.size() == 1;
  bool any = false;
  for (const auto& [number, record] : registry.threads) {
    const bool settled = (record->awaiting == AwaitedState::AllIdle && allIdle) ||
                         (record->awaiting == AwaitedState::OthersEnded && alone);
    if (settled && !record->released) {
      record->released = true;
      record->idle = false;
      any = true;
    }
  }
  return any;
}

bool AwaitState(AwaitedState state, std::optional<std::chrono::milliseconds> timeout) {
  Registry& registry = TheRegistry();
  ThreadRecord* const record = CurrentRecord();
  BlockingWait wait;
  if (record != nullptr) {
    std::lock_guard lock(registry.mutex);
    record->awaiting = state;
    record->released = false;
  }
  wait.Idle();
  std::unique_lock lock(registry.mutex);
  const auto reached = [&] {
    if (record != nullptr) return record->released;
    return state == AwaitedState::AllIdle ? AllIdleLocked(registry) : registry.threads.empty();
  };
  const bool done = timeout ? registry.changed.wait_for(lock, *timeout, reached)
                            : (registry.changed.wait(lock, reached), true);
  if (record != nullptr) {
    record->awaiting = AwaitedState::Nothing;
    record->released = false;
  }
  return done;
}

void OpenStartGates(ThreadRecord& record) {
  if (record.closedGates.empty()) return;
  Registry& registry = TheRegistry();
  {
    std::lock_guard lock(registry.startMutex);
    for (const auto& started : record.closedGates)
      started->gateOpen = true;
    registry.startChanged.notify_all();
  }
  record.closedGates.clear();
}

}  // namespace detail

}  // namespace rt
