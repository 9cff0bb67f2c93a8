#include "runtime/threads/thread_data.h"

namespace rt::detail {

void* ThreadDataStore::Find(Key key) const {
  auto found = index_.find(key);
  return found == index_.end() ? nullptr : found->second;
}

void ThreadDataStore::Add(Key key, Owned object) {
  index_.emplace(key, object.get());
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
