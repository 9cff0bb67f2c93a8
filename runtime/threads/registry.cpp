/*
 * Supplies the process-wide registry, the calling thread's record slot, and lookup by number,
 * whose shared pointer keeps a record usable after it leaves the map.
 */
#include "runtime/threads/registry.h"

namespace rt::detail {

Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

ThreadRecord*& CurrentRecord() {
  thread_local ThreadRecord* current = nullptr;
  return current;
}

std::shared_ptr<ThreadRecord> FindThread(int number) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto found = registry.threads.find(number);
  return found == registry.threads.end() ? nullptr : found->second;
}

}  // namespace rt::detail
