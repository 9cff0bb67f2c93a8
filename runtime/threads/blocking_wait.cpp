#include "runtime/threads/blocking_wait.h"

#include <algorithm>

#include "runtime/threads/registry.h"

namespace rt {

namespace {

bool AllIdleLocked(const detail::Registry& registry, int self) {
  return std::all_of(registry.threads.begin(), registry.threads.end(),
                     [&](const auto& entry) { return entry.first == self || entry.second->idle; });
}

}  // namespace

BlockingWait::BlockingWait() : record_(detail::CurrentRecord()) {
  if (record_ == nullptr) return;
  ++record_->waitDepth;
  detail::OpenStartGates(*record_);
}

BlockingWait::~BlockingWait() {
  if (record_ != nullptr && --record_->waitDepth == 0) detail::SetIdle(*record_, false);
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
  return AllIdleLocked(registry, 0);
}

bool WaitUntilAllIdle(std::optional<std::chrono::milliseconds> timeout) {
  BlockingWait wait;
  wait.Idle();
  const int self = CurrentThread();
  detail::Registry& registry = detail::TheRegistry();
  std::unique_lock lock(registry.mutex);
  auto allIdle = [&] { return AllIdleLocked(registry, self); };
  if (!timeout) {
    registry.changed.wait(lock, allIdle);
    return true;
  }
  return registry.changed.wait_for(lock, *timeout, allIdle);
}

namespace detail {

void SetIdle(ThreadRecord& record, bool idle) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  record.idle = idle;
  if (idle) registry.changed.notify_all();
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
