// A log of events as the program's threads saw them, filled on those threads and read by
// the test body on the main thread.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace rt::test {

class EventLog {
 public:
  void Add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(entries_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

}  // namespace rt::test
