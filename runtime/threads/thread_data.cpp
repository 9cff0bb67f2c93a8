#include "runtime/threads/thread_data.h"

#include <cassert>

namespace rt::detail {

void* ThreadDataStore::Find(Key key) const {
  auto found = index_.find(key);
  return found == index_.end() ? nullptr : found->second;
}

void ThreadDataStore::Add(Key key, Owned object) {
  // One object per type: a second would be found by nobody and destroyed out of order.
  [[maybe_unused]] const bool added = index_.emplace(key, object.get()).second;
  assert(added);
  objects_.emplace_back(key, std::move(object));
}

void ThreadDataStore::Clear() {
  while (!objects_.empty()) {
    auto [key, object] = std::move(objects_.back());
    objects_.pop_back();
    index_.erase(key);
    object.reset();
  }
}

ThreadDataStore& CurrentThreadData() {
  thread_local ThreadDataStore store;
  return store;
}

}  // namespace rt::detail
