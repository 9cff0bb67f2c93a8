// The school benchmarks' program: the test frame under the headless display with the
// school's thread hooks and error manager, the windows measured started beside it, the
// generated schools they run over, and the school's files as their baselines read them.
#pragma once

#include <benchmark/benchmark.h>
#include <errno.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

// The runtime's picture header must come before the record fields (their type names).
#include "tests/runtime/ui/window_test_support.h"

#include "bench/bench_main.h"
#include "bench/raw_sql.h"
#include "framework/base/error_manager.h"
#include "runtime/files/file.h"
#include "school/dictionary/dictionary.h"
#include "school/dictionary/sample_data.h"
#include "school/frame/program.h"

namespace bench {

class SchoolFrame {
 public:
  SchoolFrame() {
    rt::test::RegisterFrame();
    school::InstallThreadHooks();
    fw::AppErrorHandler.SetUp();
  }
  ~SchoolFrame() {
    End();
    fw::AppErrorHandler.TearDown();
  }
  SchoolFrame(const SchoolFrame&) = delete;
  SchoolFrame& operator=(const SchoolFrame&) = delete;

  // The frame running on the program's thread, every thread idle.
  void StartFrame() {
    driver.Run([] {
      rt::Window* frame = rt::ConstructApplicationFrame(rt::test::kModule, "FRAME");
      rt::OpenWindow(frame);
      rt::test::EventLog log;
      rt::test::RunLoop(frame, log);
    });
    driver.WaitIdle();
    running_ = true;
  }
  // Starts a window procedure on a thread of its own; true once everything is idle.
  bool Start(rt::Procedure procedure) {
    return rt::StartThread(std::move(procedure), 0) != 0 && driver.WaitIdle();
  }
  // The frame closed and every thread ended.
  void End(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    if (!running_) return;
    driver.Close("Frame");
    driver.WaitEnd(timeout);
    running_ = false;
  }

  rt::TestDriver driver;

 private:
  bool running_ = false;
};

// Leaves the school of that size in the directory (generated, or kept from an earlier
// run), its files closed; false with the reason printed.
inline bool EnsureSchool(const std::filesystem::path& directory, const school::SchoolSize& size,
                         uint64_t seed) {
  const InDirectory here(directory);
  std::string error;
  if (!school::EnsureSchoolData(size, seed, error)) {
    std::fprintf(stderr, "%s: generating the school in %s: %s\n", program_invocation_short_name,
                 directory.c_str(), error.c_str());
    return false;
  }
  rt::CloseThreadFiles();
  return true;
}

// Times the user's action until the program is idle again; the rest of the iteration is
// not timed. An action that fails ends the benchmark with an error.
template <typename Action>
bool Timed(benchmark::State& state, Action action) {
  const auto start = std::chrono::steady_clock::now();
  const bool done = action();
  state.SetIterationTime(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  if (!done) state.SkipWithError("the user's action did not complete");
  return done;
}

// The school's files opened on the baseline's thread, their record tables as SQL names
// them.
struct RawSchoolFiles {
  sqlite3* db = nullptr;
  std::string students, majors, classes, teachers, courses, enrollment;

  bool Open() {
    db = OpenFiles({&school::Students(), &school::Majors(), &school::Classes(), &school::Teachers(),
                    &school::Courses(), &school::Enrollment()});
    if (!db) return false;
    students = TableOf(school::Students());
    majors = TableOf(school::Majors());
    classes = TableOf(school::Classes());
    teachers = TableOf(school::Teachers());
    courses = TableOf(school::Courses());
    enrollment = TableOf(school::Enrollment());
    return true;
  }
};

}  // namespace bench
