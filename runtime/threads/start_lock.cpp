/*
 * Implements the start lock as a holder number under startMutex, 0 when free; every release
 * notifies startChanged, which both lock takers and threads waiting to begin watch.
 */
#include "runtime/threads/start_lock.h"

#include <thread>

#include "runtime/threads/registry.h"

namespace rt {

void TakeStartLock() {
  const detail::ThreadRecord* record = detail::CurrentRecord();
  if (record == nullptr) return;
  detail::Registry& registry = detail::TheRegistry();
  std::unique_lock lock(registry.startMutex);
  registry.startChanged.wait(
      lock, [&] { return registry.lockHolder == 0 || registry.lockHolder == record->number; });
  registry.lockHolder = record->number;
}

void ReleaseStartLock() {
  const detail::ThreadRecord* record = detail::CurrentRecord();
  if (record == nullptr) return;
  detail::ReleaseStartLockHeldBy(record->number);
  // Yielding gives the waiting threads a chance to take the lock before the caller can take it
  // again.
  std::this_thread::yield();
}

int StartLockHolder() {
  detail::Registry& registry = detail::TheRegistry();
  std::lock_guard lock(registry.startMutex);
  return registry.lockHolder;
}

namespace detail {

void ReleaseStartLockHeldBy(int number) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.startMutex);
  if (registry.lockHolder != number) return;
  registry.lockHolder = 0;
  registry.startChanged.notify_all();
}

}  // namespace detail

}  // namespace rt
