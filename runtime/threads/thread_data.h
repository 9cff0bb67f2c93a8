// Per-thread data: one object of each type per thread, made on first use, reachable only
// from that thread and destroyed, newest first, when the thread ends.
#pragma once

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rt {

namespace detail {

// The objects of one thread, in order of creation.
class ThreadDataStore {
 public:
  using Key = const void*;
  using Owned = std::unique_ptr<void, void (*)(void*)>;

  ThreadDataStore() = default;
  ThreadDataStore(const ThreadDataStore&) = delete;
  ThreadDataStore& operator=(const ThreadDataStore&) = delete;
  ~ThreadDataStore() { Clear(); }

  void* Find(Key key) const;
  void Add(Key key, Owned object);
  // Destroys newest first; an object a destructor makes meanwhile is destroyed as well.
  void Clear();

 private:
  std::vector<std::pair<Key, Owned>> objects_;
  std::unordered_map<Key, void*> index_;
};

ThreadDataStore& CurrentThreadData();

// One address per type, the same in every translation unit.
template <typename T>
struct ThreadDataKey {
  static inline const char id = 0;
};

}  // namespace detail

// The calling thread's T, default-constructed on first use. The runtime destroys it when
// a thread it started ends; on other threads it lives until the OS thread exits.
template <typename T>
T& ThreadData() {
  detail::ThreadDataStore& store = detail::CurrentThreadData();
  const void* key = &detail::ThreadDataKey<T>::id;
  if (void* found = store.Find(key)) return *static_cast<T*>(found);
  auto made = std::make_unique<T>();
  T& object = *made;
  store.Add(key, detail::ThreadDataStore::Owned(made.release(),
                                                [](void* p) { delete static_cast<T*>(p); }));
  return object;
}

}  // namespace rt
