#include "runtime/ui/window/retired_snapshots.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace rt {
namespace {

// One thread for the process, started on first use and never ended: a window's thread
// may still publish while the process winds down, and what is left goes with the process.
class Retirement {
 public:
  static Retirement& Instance() {
    static auto* retirement = new Retirement;
    return *retirement;
  }

  void Add(WindowSnapshotPtr snapshot) {
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(std::move(snapshot));
    }
    wake_.notify_one();
  }

 private:
  Retirement() {
    std::thread([this] { Run(); }).detach();
  }

  [[noreturn]] void Run() {
    std::vector<WindowSnapshotPtr> retiring;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !pending_.empty(); });
      retiring.swap(pending_);
      lock.unlock();
      retiring.clear();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<WindowSnapshotPtr> pending_;
};

}  // namespace

void RetireSnapshot(WindowSnapshotPtr snapshot) {
  if (snapshot) Retirement::Instance().Add(std::move(snapshot));
}

}  // namespace rt
