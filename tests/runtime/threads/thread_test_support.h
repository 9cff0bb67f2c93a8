// Helpers shared by the thread tests: a guard against hangs and a log that several
// threads append to.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/threads/thread.h"

namespace rt::testing {

// Only a hang ever reaches this: no result depends on it.
inline constexpr std::chrono::seconds kHang{60};

class Log {
 public:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Every test leaves no thread running and no hook behind. A test whose threads use its
// locals waits for them itself, before the locals go.
class ThreadsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ASSERT_TRUE(WaitForProgramEnd(kHang));
    SetThreadHooks(nullptr, nullptr);
  }
};

// Position of a line in a log, or -1.
inline int IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace rt::testing
