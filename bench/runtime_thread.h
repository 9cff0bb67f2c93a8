// Runs a benchmark body on a runtime thread and waits for it, or for every runtime thread.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "bench/bench_main.h"
#include "runtime/threads/thread.h"

namespace bench {

enum class ThreadRun { NotStarted, Ended, Hung };

// Hung when the body did not end within the timeout: the thread and the state it uses are
// still live, so the caller must not go on.
inline ThreadRun RunThread(const rt::Procedure& body, std::chrono::seconds timeout) {
  std::promise<void> done;
  std::future<void> bodyEnded = done.get_future();
  auto run = [&] {
    body();
    done.set_value();
  };
  if (rt::StartThread(run, 0) == 0) return ThreadRun::NotStarted;
  return bodyEnded.wait_for(timeout) == std::future_status::ready ? ThreadRun::Ended
                                                                  : ThreadRun::Hung;
}

// Beside a running program (its frame's thread goes on): only the body is awaited.
inline bool RunOnThread(const rt::Procedure& body, std::chrono::seconds timeout) {
  return RunThread(body, timeout) == ThreadRun::Ended;
}

// Then every runtime thread too (their files close as they end); false when they did not
// end within the timeout. The body's end is awaited on a future first: a thread waiting
// for the program's end is woken by every idle mark of the threads being measured.
inline bool RunOnRuntimeThread(benchmark::State& state, const rt::Procedure& body,
                               std::chrono::seconds timeout) {
  const ThreadRun run = RunThread(body, timeout);
  if (run == ThreadRun::NotStarted) {
    state.SkipWithError("runtime thread not started");
    return true;
  }
  return run == ThreadRun::Ended && rt::WaitForProgramEnd(timeout);
}

// RunOnRuntimeThread in the data directory; the program ends when the threads hang.
inline void RunInData(benchmark::State& state, const std::filesystem::path& directory,
                      std::chrono::seconds timeout, const rt::Procedure& body) {
  const InDirectory inData(directory);
  if (!RunOnRuntimeThread(state, body, timeout)) Abort("runtime threads did not end");
}

}  // namespace bench
