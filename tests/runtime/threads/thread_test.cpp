/*
 * Tests the thread runtime: how thread numbers are given out, how stack requests are recorded, the
 * order of hooks, cleanups and per-thread data at a thread's end, the gate that holds a new thread
 * back, and the program's start, shutdown and end callback. Most fixtures derive from ThreadsTest,
 * whose TearDown waits for every thread to end and clears the hooks, so no test leaks threads into
 * the next. The stage tests reach their log through the global stageLog pointer, because cleanups
 * are registered once per process and outlive any one test. StartProgram, Shutdown and
 * OnProgramEnd are tested in child processes through EXPECT_EXIT, and each child reports its
 * result only through its exit code.
 */
#include "runtime/threads/thread.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/threads/event_queue.h"
#include "runtime/threads/thread_data.h"
#include "tests/runtime/threads/thread_test_support.h"

namespace rt {
namespace {

using rt::testing::kHang;
using rt::testing::Log;
using rt::testing::ThreadsTest;
using ::testing::ElementsAre;

// --- Numbers -------------------------------------------------------------------------

using ThreadNumbers = ThreadsTest;

// Counts traced: 20 threads from the test thread, then 4 starters each starting 10 (4 + 40), then
// 5 more, gives 69 numbers; the starters run startAndKeep rather than record, so 20 + 40 + 5 = 65
// threads record.
TEST_F(ThreadNumbers, AreNeverReusedAndNameTheRunningThread) {
  std::mutex mutex;
  std::vector<int> given;
  std::multiset<int> seen;
  // The mutex is needed because the recorded threads run at the same time.
  auto record = [&] {
    std::lock_guard lock(mutex);
    seen.insert(CurrentThread());
  };
  // Pushes under the mutex because in the second round four starters call this at once.
  auto startAndKeep = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const int number = StartThread(record, 0);
      std::lock_guard lock(mutex);
      given.push_back(number);
    }
  };
  // These 20 are started one after another from one thread, which is why their numbers must come
  // out in increasing order.
  startAndKeep(20);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
  // Four runtime threads start more while the first ones' numbers are free again.
  for (int i = 0; i < 4; ++i) {
    const int starter = StartThread([&] { startAndKeep(10); }, 0);
    std::lock_guard lock(mutex);
    given.push_back(starter);
  }
  ASSERT_TRUE(WaitForProgramEnd(kHang));
  startAndKeep(5);
  ASSERT_TRUE(WaitForProgramEnd(kHang));

  ASSERT_EQ(given.size(), 69u);
  EXPECT_TRUE(std::is_sorted(given.begin(), given.begin() + 20));
  EXPECT_GT(*std::min_element(given.begin(), given.end()), 1) << "1 is the program's";
  // Equal sizes mean no number was handed out twice, even after WaitForProgramEnd had let earlier
  // threads end.
  const std::set<int> distinct(given.begin(), given.end());
  EXPECT_EQ(distinct.size(), given.size());
  // Every thread saw its own number; the four starters recorded nothing themselves.
  EXPECT_EQ(seen.size(), 65u);
  for (int number : seen)
    EXPECT_EQ(distinct.count(number), 1u) << number;
  EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), seen.size());
}

// The test's own thread is not a runtime thread, so it has number 0. A null procedure is refused
// with 0 whatever stack size is asked for.
TEST_F(ThreadNumbers, ZeroOutsideTheRuntimeAndForANullProcedure) {
  EXPECT_EQ(CurrentThread(), 0);
  EXPECT_EQ(StartThread(nullptr, 0), 0);
  EXPECT_EQ(StartThread(Procedure{}, 50000), 0);
  EXPECT_EQ(RecordedStackSize(0), 0);
}

// --- Stacks ------------------------------------------------------------------------------

struct StackCase {
  // The stack size passed to StartThread.
  int requested;
  // What RecordedStackSize must give back for that request.
  int recorded;
  // A lower bound on the stack that pthreads actually reports for the thread.
  std::size_t realAtLeast;
};

class StackSizes : public ThreadsTest, public ::testing::WithParamInterface<StackCase> {};

// Reads the calling thread's attributes with the GNU pthread_getattr_np and gives 0 if that fails.
// The attributes are destroyed after reading, as pthread_getattr_np requires.
std::size_t RealStackOfCaller() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  std::size_t size = 0;
  pthread_attr_getstacksize(&attributes, &size);
  pthread_attr_destroy(&attributes);
  return size;
}

// Both sizes are measured inside the new thread, because only there does CurrentThread name it and
// pthread_self give its stack.
TEST_P(StackSizes, RecordTheRequestAndRunOnAtLeastOneMebibyte) {
  const StackCase& c = GetParam();
  std::promise<std::pair<int, std::size_t>> measured;
  ASSERT_NE(StartThread(
                [&] {
                  measured.set_value({RecordedStackSize(CurrentThread()), RealStackOfCaller()});
                },
                c.requested),
            0);
  auto result = measured.get_future();
  ASSERT_EQ(result.wait_for(kHang), std::future_status::ready);
  const auto [recorded, real] = result.get();
  EXPECT_EQ(recorded, c.recorded);
  EXPECT_GE(real, c.realAtLeast);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Requests of 0, -5 and 19999 are all recorded as 20000, while 25000 and 50000 are kept as given.
// Every thread still gets at least 1 MiB of real stack, and a 4 MiB request gets at least 4 MiB.
INSTANTIATE_TEST_SUITE_P(Requests, StackSizes,
                         ::testing::Values(StackCase{0, 20000, kMiB}, StackCase{-5, 20000, kMiB},
                                           StackCase{19999, 20000, kMiB},
                                           StackCase{25000, 25000, kMiB},
                                           StackCase{50000, 50000, kMiB},
                                           StackCase{4 << 20, 4 << 20, 4 * kMiB}));

// --- Hooks, cleanups and per-thread data ---------------------------------------------

// Cleanups stay registered for the whole process; they log only while a test listens.
std::atomic<Log*> stageLog{nullptr};

// Appends the stage with the caller's number, e.g. "procedure 7". It does nothing while no test
// has set stageLog.
void LogStage(const std::string& what) {
  if (Log* log = stageLog.load()) log->Add(what + " " + std::to_string(CurrentThread()));
}

// The char parameter makes each letter its own type, so ThreadData keeps one object per letter per
// thread.
template <char Name>
struct Logged {
  ~Logged() { LogStage(std::string("~data ") + Name); }
};

// The static local is initialised only once even when several tests call this, so each cleanup is
// registered a single time.
void RegisterCleanupsOnce() {
  static const bool registered = [] {
    AddThreadCleanup([] { LogStage("cleanup A"); });
    AddThreadCleanup([] {
      // Cleanup B creates per-thread data while the thread is already ending; ExpectedFor shows it
      // is destroyed first, after both cleanups.
      ThreadData<Logged<'C'>>();  // data made by a cleanup is still destroyed
      LogStage("cleanup B");
    });
    return true;
  }();
  (void)registered;
}

class ThreadStages : public ThreadsTest {
 protected:
  // The log pointer is set before the hooks, so that the first start hook already has somewhere to
  // log.
  void SetUp() override {
    RegisterCleanupsOnce();
    stageLog = &log_;
    SetThreadHooks([] { LogStage("start hook"); }, [] { LogStage("end hook"); });
  }
  // The base TearDown runs first so that every thread has ended and logged before the pointer is
  // cleared and log_ is destroyed.
  void TearDown() override {
    ThreadsTest::TearDown();
    stageLog = nullptr;
  }

  // A procedure that makes two data objects and may throw.
  static Procedure Body(bool throws) {
    return [throws] {
      ThreadData<Logged<'X'>>();
      ThreadData<Logged<'Y'>>();
      ThreadData<Logged<'X'>>();  // the same object again
      LogStage("procedure");
      if (throws) throw std::runtime_error("boom");
    };
  }

  // Order traced for thread n: start hook, procedure, end hook, then cleanups in reverse order of
  // registration (B before A), then data in reverse order of creation. X, Y and then C (made in
  // cleanup B) are created, so C, Y and X are destroyed.
  static std::vector<std::string> ExpectedFor(int n) {
    const std::string t = " " + std::to_string(n);
    return {"start hook" + t, "procedure" + t, "end hook" + t, "cleanup B" + t,
            "cleanup A" + t,  "~data C" + t,   "~data Y" + t,  "~data X" + t};
  }

  Log log_;
};

TEST_F(ThreadStages, RunInOrderAroundAProcedure) {
  const int number = StartThread(Body(false), 0);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
  EXPECT_EQ(log_.Lines(), ExpectedFor(number));
}

// A procedure that throws leaves exactly the same stage log as one that returns. The stderr report
// must name the thread and carry the exception's message.
TEST_F(ThreadStages, AThrowingProcedureIsReportedAndEndsLikeAReturn) {
  ::testing::internal::CaptureStderr();
  const int number = StartThread(Body(true), 0);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log_.Lines(), ExpectedFor(number));
  EXPECT_THAT(report, ::testing::HasSubstr("thread " + std::to_string(number)));
  EXPECT_THAT(report, ::testing::HasSubstr("boom"));
}

// The start hook throws, so neither the procedure nor its X and Y data appear, yet the end hook,
// both cleanups and the cleanup's C data still run.
TEST_F(ThreadStages, AThrowingStartHookSkipsTheProcedureOnly) {
  SetThreadHooks([] { throw std::runtime_error("no set-up"); }, [] { LogStage("end hook"); });
  ::testing::internal::CaptureStderr();
  const int number = StartThread(Body(false), 0);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
  const std::string report = ::testing::internal::GetCapturedStderr();
  const std::string t = " " + std::to_string(number);
  EXPECT_THAT(log_.Lines(),
              ElementsAre("end hook" + t, "cleanup B" + t, "cleanup A" + t, "~data C" + t));
  EXPECT_THAT(report, ::testing::HasSubstr("no set-up"));
}

using ThreadDataSlots = ThreadsTest;

// Thread i increments i + 1 times, so thread 0 ends with 1 and thread 7 with 8. A counter shared
// between threads would show larger totals.
TEST_F(ThreadDataSlots, BelongToTheirOwnThread) {
  struct Counter {
    int value = 0;
  };
  constexpr int kThreads = 8;
  std::array<std::promise<int>, kThreads> finals;
  for (int i = 0; i < kThreads; ++i) {
    StartThread(
        [&finals, i] {
          for (int k = 0; k <= i; ++k)
            ++ThreadData<Counter>().value;
          finals[i].set_value(ThreadData<Counter>().value);
        },
        0);
  }
  for (int i = 0; i < kThreads; ++i)
    EXPECT_EQ(finals[i].get_future().get(), i + 1);
  EXPECT_EQ(ThreadData<Counter>().value, 0) << "the test's own thread has its own";
  ASSERT_TRUE(WaitForProgramEnd(kHang));
}

// --- The start gate ------------------------------------------------------------------

using StartGate = ThreadsTest;

// The starter writes after StartThread returns; the new thread must always read it, both
// when the starter next waits and when it simply ends. The mailbox is a plain int, so a
// missing gate also shows as a data race under the thread sanitizer.
TEST_F(StartGate, TheNewThreadSeesWhatItsStarterWroteAfterStarting) {
  // 200 runs with a starter that waits for an event, then 200 with one that simply ends.
  constexpr int kRuns = 200;
  for (const bool starterWaits : {true, false}) {
    for (int run = 1; run <= kRuns; ++run) {
      int mailbox = 0;
      int seen = -1;
      StartThread(
          [&, run] {
            const int starter = CurrentThread();
            StartThread(
                [&, starter] {
                  seen = mailbox;
                  PostToThread(starter, Event{.number = 1});
                },
                0);
            // Written after StartThread has returned; only the gate keeps the child from reading
            // mailbox before this write.
            mailbox = run;
            // The child's post to its starter lets this wait return, so the program can end.
            if (starterWaits) WaitEvent(nullptr);
          },
          0);
      ASSERT_TRUE(WaitForProgramEnd(kHang));
      ASSERT_EQ(seen, run) << (starterWaits ? "waiting" : "ending") << " starter, run " << run;
    }
  }
}

// The test thread is no runtime thread, so the new thread runs while the caller keeps going and
// never waits in the runtime.
TEST_F(StartGate, IsOpenAtOnceWhenTheStarterIsNoRuntimeThread) {
  std::promise<void> ran;
  ASSERT_NE(StartThread([&] { ran.set_value(); }, 0), 0);
  EXPECT_EQ(ran.get_future().wait_for(kHang), std::future_status::ready);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
}

// --- The program and shutdown: once per process, so each runs in a child process -----

void ExitWithResult() {
  // gtest failures inside an EXPECT_EXIT child are not reported to the parent, so the exit code
  // carries the result.
  std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

// The program's procedure runs as thread 1. StartProgram gives 1 the first time and 0 on a second
// call in the same process.
void RunProgramToItsEnd() {
  RegisterCleanupsOnce();
  Log log;
  stageLog = &log;
  SetThreadHooks([] { LogStage("start hook"); }, [] { LogStage("end hook"); });
  std::atomic<bool> childRan{false};
  int child = 0;
  EXPECT_EQ(StartProgram([&] {
              EXPECT_EQ(CurrentThread(), 1);
              LogStage("procedure");
              child = StartThread([&] { childRan = true; }, 0);
            }),
            1);
  EXPECT_EQ(StartProgram([] {}), 0) << "once per process";
  EXPECT_TRUE(WaitForProgramEnd(kHang));
  EXPECT_TRUE(childRan) << "the program's end waits for its threads";
  const std::vector<std::string> stages = {"start hook 1", "procedure 1", "end hook 1",
                                           "cleanup B 1", "cleanup A 1"};
  const auto lines = log.Lines();
  // Checks that each stage is present and comes before the next one. A missing later stage gives
  // -1 and fails the EXPECT_LT.
  for (std::size_t i = 1; i < stages.size(); ++i) {
    EXPECT_NE(rt::testing::IndexOf(lines, stages[i - 1]), -1) << stages[i - 1];
    EXPECT_LT(rt::testing::IndexOf(lines, stages[i - 1]), rt::testing::IndexOf(lines, stages[i]));
  }
  EXPECT_NE(rt::testing::IndexOf(lines, "end hook " + std::to_string(child)), -1);
  stageLog = nullptr;
  ExitWithResult();
}

// The blocker waits with no filter until something is posted to it, so the first 20 ms shutdown
// cannot finish.
void ShutDownWhileThreadsStart() {
  // A thread that runs until told to end keeps the first shutdown from finishing.
  const int blocker = StartThread([] { WaitEvent(nullptr); }, 0);
  // Starts race the shutdown from outside the runtime: each one given a number must have
  // ended when Shutdown returns.
  std::atomic<int> ended{0};
  // Only the racer thread changes this, and it is read only after racer.join.
  int started = 0;
  std::promise<void> racing;
  // Starts from outside the runtime until a start is refused with 0, which happens once the
  // shutdown has begun.
  std::thread racer([&] {
    while (StartThread([&] { ++ended; }, 0) != 0) {
      if (++started == 1) racing.set_value();
    }
  });
  // Waits for one accepted start so the shutdown really races the starts.
  racing.get_future().wait();
  std::atomic<int> refusedInside{-1};
  std::atomic<bool> firstTimedOut{false};
  std::atomic<int> endedAtShutdown{-1};
  StartThread(
      [&] {
        // Registered before the shutdown, begun only once the shutdown waits.
        StartThread([&] { refusedInside = StartThread([] {}, 0); }, 0);
        // Gives false after 20 ms because the blocker is still waiting.
        firstTimedOut = !Shutdown(std::chrono::milliseconds(20));
        PostToThread(blocker, Event{.number = 1});
        EXPECT_TRUE(Shutdown(kHang));
        // Counted when Shutdown returns; equal to started means every start that got a number had
        // already finished.
        endedAtShutdown = ended.load();
      },
      0);
  racer.join();
  EXPECT_TRUE(WaitForProgramEnd(kHang));
  EXPECT_TRUE(firstTimedOut) << "the blocker was still running";
  EXPECT_EQ(refusedInside.load(), 0);
  EXPECT_GT(started, 0);
  EXPECT_EQ(endedAtShutdown.load(), started);
  EXPECT_EQ(StartThread([] {}, 0), 0);
  EXPECT_EQ(StartProgram([] {}), 0);
  ExitWithResult();
}

// Two calls of OnProgramEnd show that the second callback replaces the first.
void AnnounceTheProgramsEnd() {
  std::atomic<int> replacedCalls{0};
  OnProgramEnd([&] { ++replacedCalls; });
  std::atomic<int> calls{0};
  std::atomic<bool> noneLeft{false};
  std::atomic<int> ranOn{-1};
  std::promise<void> announced;
  OnProgramEnd([&] {
    // A zero-timeout wait that succeeds shows no thread was left when the callback ran. ranOn
    // records the thread it ran on, which the test expects to be 0.
    noneLeft = WaitForProgramEnd(std::chrono::milliseconds(0));
    ranOn = CurrentThread();
    // The promise is set only on the first call, because setting it a second time would throw.
    if (++calls == 1) announced.set_value();
  });
  // The program's own thread ends first; the one it started keeps the program alive.
  std::promise<void> release;
  // The child captures a shared_future copy, so it can wait on the release without touching the
  // promise.
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> childStarted;
  StartProgram([&] {
    StartThread(
        [&, released] {
          childStarted.set_value();
          released.wait();
        },
        0);
  });
  childStarted.get_future().wait();
  // The program's own thread may have ended already, but the child still runs, so the callback has
  // not fired.
  EXPECT_EQ(calls.load(), 0) << "a thread is still running";
  release.set_value();
  ASSERT_EQ(announced.get_future().wait_for(kHang), std::future_status::ready);
  EXPECT_TRUE(WaitForProgramEnd(kHang));
  OnProgramEnd(nullptr);  // returns once the callback has
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(replacedCalls.load(), 0) << "a replaced callback never runs";
  EXPECT_TRUE(noneLeft) << "every thread had ended";
  EXPECT_EQ(ranOn.load(), 0) << "no runtime thread any more";
  // Once the program is over a callback runs at once, on the caller.
  std::thread::id lateOn;
  // The program is over, so the callback runs at once on the calling thread before OnProgramEnd
  // returns.
  OnProgramEnd([&] { lateOn = std::this_thread::get_id(); });
  EXPECT_EQ(lateOn, std::this_thread::get_id());
  ExitWithResult();
}

class ProcessEnd : public ::testing::Test {
 protected:
  // The threadsafe style re-executes the test binary for the child, which suits a process that has
  // already started threads.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProcessEnd, TheProgramIsThreadOneWithHooksAndEndsAfterAllItsThreads) {
  EXPECT_EXIT(RunProgramToItsEnd(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ProcessEnd, ShutdownWaitsForThreadsStartedDuringItAndRefusesNewOnes) {
  EXPECT_EXIT(ShutDownWhileThreadsStart(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ProcessEnd, TheLastThreadToEndRunsTheProgramEndCallbackOnce) {
  EXPECT_EXIT(AnnounceTheProgramsEnd(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace rt
