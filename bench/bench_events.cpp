// Event round trips through the real event loop, on the headless display. Each iteration
// is one round trip: an event posted to a window's thread and handled in Accept (across
// threads: handled there and posted back, then handled by the first thread). Baselines
// carry the same traffic without windows: the thread component's own queue for the
// same-thread trip, a condition-variable ping-pong between two std::threads across.
// Everything runs on threads of its own while the benchmark's thread waits, so times are
// wall-clock and CPU of the whole process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "bench/runtime_thread.h"
#include "runtime/data/error.h"
#include "runtime/threads/event_queue.h"
#include "runtime/threads/thread.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/headless/headless_display.h"
#include "runtime/ui/resource/window_resource.h"
#include "runtime/ui/window/operations.h"

namespace {

constexpr char kModule[] = "BENCH$EVENTS";
constexpr char kLabel[] = "ROUNDTRIP";
constexpr int kReady = rt::event::FirstProgramEvent;
constexpr int kFailed = rt::event::FirstProgramEvent + 1;
constexpr int kPing = rt::event::FirstProgramEvent + 2;
constexpr int kPong = rt::event::FirstProgramEvent + 3;
constexpr int kStop = rt::event::FirstProgramEvent + 4;  // ends the baseline's echo thread
// Far beyond any run; reaching it means a thread hangs, and the state it uses is still live.
constexpr std::chrono::seconds kEndTimeout{60};

void Abort(const std::string& message) {
  std::fprintf(stderr, "bench_events: %s\n", message.c_str());
  std::abort();
}

void RunOnRuntimeThread(benchmark::State& state, const rt::Procedure& body) {
  if (!bench::RunOnRuntimeThread(state, body, kEndTimeout)) Abort("runtime threads did not end");
}

// The caller's open window, closed and disposed at scope end; null when it failed.
class OpenedWindow {
 public:
  OpenedWindow() : window_(rt::ConstructWindow(kModule, kLabel)) {
    if (window_ && !rt::OpenWindow(window_)) rt::DisposeWindow(window_);
  }
  ~OpenedWindow() {
    if (!window_) return;
    rt::CloseWindow(window_);
    rt::DisposeWindow(window_);
  }
  OpenedWindow(const OpenedWindow&) = delete;
  OpenedWindow& operator=(const OpenedWindow&) = delete;

  explicit operator bool() const { return window_ != nullptr; }

 private:
  rt::Window* window_;
};

// The next program event of the running window, skipping the runtime's own (OpenWindow,
// focus); 0 once the window closed.
int NextProgramEvent() {
  while (rt::Accept()) {
    if (rt::CurrentEvent() >= rt::event::FirstProgramEvent) return rt::CurrentEvent();
  }
  return 0;
}

// Leaves OpenWindow and the focus events behind before timing.
bool Settled() {
  rt::PostEvent(kReady);
  return NextProgramEvent() == kReady;
}

void WindowSameThread(benchmark::State& state) {
  RunOnRuntimeThread(state, [&state] {
    const OpenedWindow window;
    if (!window || !Settled()) return state.SkipWithError("window not opened");
    for (auto _ : state) {
      rt::PostEvent(kPing);
      if (NextProgramEvent() != kPing) {
        state.SkipWithError("ping lost");
        break;
      }
    }
    state.SetItemsProcessed(state.iterations());
  });
}

void QueueSameThread(benchmark::State& state) {
  RunOnRuntimeThread(state, [&state] {
    const rt::Event ping{kPing};
    for (auto _ : state) {
      rt::PostToThread(0, ping);
      const std::optional<rt::Event> taken = rt::WaitEvent({});
      if (!taken || taken->number != kPing) {
        state.SkipWithError("ping lost");
        break;
      }
    }
    state.SetItemsProcessed(state.iterations());
  });
}

// The other side of the trip: answers every ping to `peer`'s window until it is closed.
void Echo(int peer) {
  const OpenedWindow window;
  rt::PostEvent(window ? kReady : kFailed, 0, peer);
  if (!window) return;
  while (rt::Accept()) {
    if (rt::CurrentEvent() == kPing) rt::PostEvent(kPong, 0, peer);
    if (rt::CurrentEvent() == rt::event::CloseWindow) return;
  }
}

void WindowAcrossThreads(benchmark::State& state) {
  RunOnRuntimeThread(state, [&state] {
    const OpenedWindow window;
    if (!window) return state.SkipWithError("window not opened");
    // The echo thread begins once this one waits, and says when its window is open.
    const int echo = rt::StartThread([self = rt::CurrentThread()] { Echo(self); }, 0);
    if (echo == 0) return state.SkipWithError("echo thread not started");
    if (NextProgramEvent() != kReady) return state.SkipWithError("echo window not opened");
    for (auto _ : state) {
      rt::PostEvent(kPing, 0, echo);
      if (NextProgramEvent() != kPong) {
        state.SkipWithError("pong lost");
        break;
      }
    }
    rt::PostEvent(rt::event::CloseWindow, 0, echo);
    state.SetItemsProcessed(state.iterations());
  });
}

// One std::thread's inbox: what the thread queue does, minus everything else.
class Inbox {
 public:
  void Post(int number) {
    {
      const std::lock_guard lock(mutex_);
      events_.push_back(number);
    }
    arrived_.notify_one();
  }
  int Wait() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return !events_.empty(); });
    const int number = events_.front();
    events_.pop_front();
    return number;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<int> events_;
};

void PingPongAcrossThreads(benchmark::State& state) {
  Inbox toPinger;
  Inbox toEcho;
  std::thread echo([&] {
    while (toEcho.Wait() == kPing)
      toPinger.Post(kPong);
  });
  std::thread pinger([&] {
    for (auto _ : state) {
      toEcho.Post(kPing);
      if (toPinger.Wait() != kPong) {
        state.SkipWithError("pong lost");
        break;
      }
    }
    toEcho.Post(kStop);
    state.SetItemsProcessed(state.iterations());
  });
  pinger.join();
  echo.join();
}

void BM_EventRoundTripSameThread(benchmark::State& state) {
  state.SetLabel("window loop over raw thread queue");
  WindowSameThread(state);
}
void BM_EventRoundTripSameThread_Baseline(benchmark::State& state) {
  QueueSameThread(state);
}
void BM_EventRoundTripAcrossThreads(benchmark::State& state) {
  state.SetLabel("window loops over condition-variable ping-pong");
  WindowAcrossThreads(state);
}
void BM_EventRoundTripAcrossThreads_Baseline(benchmark::State& state) {
  PingPongAcrossThreads(state);
}

BENCHMARK(BM_EventRoundTripSameThread)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_EventRoundTripSameThread_Baseline)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_EventRoundTripAcrossThreads)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_EventRoundTripAcrossThreads_Baseline)->UseRealTime()->MeasureProcessCPUTime();

rt::WindowResource RoundTripWindow() {
  rt::WindowResource window;
  window.caption = "Round trip";
  window.place = {0, 0, 100, 50};
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!rt::RegisterWindowResource(kModule, kLabel, RoundTripWindow())) Abort(rt::ErrorText());
  rt::HeadlessDisplay display([](const std::string& message) { Abort(message); });
  rt::SetDisplay(&display);
  benchmark::RunSpecifiedBenchmarks();
  rt::SetDisplay(nullptr);
  benchmark::Shutdown();
  return 0;
}
