// Runs a benchmark body on a runtime thread and waits for every runtime thread to end.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <future>

#include "runtime/threads/thread.h"

namespace bench {

// False when the threads did not end within the timeout: a thread hangs and the state it
// uses is still live, so the caller must not go on. The body's end is awaited on a future
// first: a thread waiting for the program's end is woken by every idle mark of the
// threads being measured.
inline bool RunOnRuntimeThread(benchmark::State& state, const rt::Procedure& body,
                               std::chrono::seconds timeout) {
  std::promise<void> done;
  std::future<void> bodyEnded = done.get_future();
  auto run = [&] {
    body();
    done.set_value();
  };
  if (rt::StartThread(run, 0) == 0) {
    state.SkipWithError("runtime thread not started");
    return true;
  }
  return bodyEnded.wait_for(timeout) == std::future_status::ready && rt::WaitForProgramEnd(timeout);
}

}  // namespace bench
