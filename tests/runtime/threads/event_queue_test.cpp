/*
 * Tests per-thread event queues and idle tracking in the threading runtime. Threads started with
 * StartThread receive events through PostToThread and take them with WaitEvent, which accepts an
 * optional filter and deadline; DropEvents discards matching events. The idle tests check that
 * WaitUntilAllIdle, AllThreadsIdle, BlockingWait and MarkBusy report a thread as idle only after
 * it has handled what was posted to it. WaitForProgramEnd waits for the started threads to finish.
 */
#include "runtime/threads/event_queue.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/threads/blocking_wait.h"
#include "tests/runtime/threads/thread_test_support.h"

namespace rt {
namespace {

using rt::testing::kHang;
using rt::testing::ThreadsTest;

// A deadline that has already passed, so WaitEvent checks the queue once without blocking.
Deadline Now() {
  return std::chrono::steady_clock::now();
}

using EventQueues = ThreadsTest;

// Eight posters each send 2000 events tagged with their number in control and a sequence number in
// payload[0]. Events from different posters may interleave in any way, but each poster's order
// must hold.
TEST_F(EventQueues, KeepEachPostersOrderUnderEightPosters) {
  constexpr int kPosters = 8;
  constexpr int kEach = 2000;
  std::promise<std::vector<Event>> received;
  const int receiver = StartThread(
      [&] {
        std::vector<Event> events;
        // The receiver stops after exactly kPosters × kEach events and hands them over through the
        // promise.
        while (events.size() < kPosters * kEach)
          events.push_back(*WaitEvent(nullptr));
        received.set_value(std::move(events));
      },
      0);
  for (int poster = 0; poster < kPosters; ++poster) {
    StartThread(
        [=] {
          for (int seq = 0; seq < kEach; ++seq) {
            ASSERT_TRUE(PostToThread(
                receiver,
                Event{.number = 1, .control = poster, .window = 7, .payload = {seq, -seq, 3, 4}}));
          }
        },
        0);
  }
  // Blocks until the receiver has collected everything.
  const std::vector<Event> events = received.get_future().get();
  // next[p] is the sequence number expected next from poster p. At the end, each entry must equal
  // kEach.
  std::array<int, kPosters> next{};
  for (const Event& event : events) {
    ASSERT_EQ(event.payload[0], next[event.control]) << "poster " << event.control;
    EXPECT_EQ(event.payload[1], -event.payload[0]);
    ++next[event.control];
  }
  for (int count : next)
    EXPECT_EQ(count, kEach);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
}

std::vector<int> Numbers(const std::vector<Event>& events) {
  std::vector<int> numbers;
  for (const Event& event : events)
    numbers.push_back(event.number);
  return numbers;
}

// Takes what is left, in order, without waiting.
std::vector<Event> Remaining() {
  std::vector<Event> events;
  // Uses a past deadline, so the loop ends at the first empty look instead of waiting.
  while (auto event = WaitEvent(nullptr, Now()))
    events.push_back(*event);
  return events;
}

// Builds a filter that chooses events for one window.
EventFilter InWindow(std::int64_t window) {
  return [window](const Event& event) { return event.window == window; };
}

TEST_F(EventQueues, TakeTheFirstChosenEventAndDropWhatAFilterChooses) {
  StartThread(
      [] {
        for (const auto& [number, window] :
             std::vector<std::pair<int, int>>{{1, 7}, {2, 8}, {3, 7}, {4, 9}, {5, 7}, {6, 8}}) {
          // Inside a runtime thread, 0 names the calling thread, so it posts to its own queue.
          ASSERT_TRUE(PostToThread(0, Event{.number = number, .window = window}));
        }
        // A filter takes the first matching event, 2, and leaves the rest queued in order.
        EXPECT_EQ(WaitEvent(InWindow(8))->number, 2);
        EXPECT_EQ(WaitEvent(InWindow(9), Now())->number, 4);
        EXPECT_FALSE(WaitEvent(InWindow(9), Now())) << "a past deadline looks once";
        EXPECT_FALSE(WaitEvent(InWindow(9), Now() + std::chrono::milliseconds(5)));
        // Drops 1, 3 and 5. Events 2 and 4 were taken earlier, so only 6 remains.
        EXPECT_EQ(DropEvents(InWindow(7)), 3);
        EXPECT_EQ(DropEvents(InWindow(7)), 0);
        EXPECT_THAT(Numbers(Remaining()), ::testing::ElementsAre(6));
        for (int number : {10, 11, 12})
          PostToThread(0, Event{.number = number});
        EXPECT_EQ(DropEvents(nullptr), 3) << "an empty filter chooses all";
        EXPECT_TRUE(Remaining().empty());
      },
      0);
}

TEST_F(EventQueues, AcceptPostsBeforeTheProcedureBegins) {
  std::promise<int> first;
  StartThread(
      [&] {
        // The new thread cannot begin before this one waits, yet its queue takes posts.
        const int waiter = StartThread([&] { first.set_value(WaitEvent(nullptr)->number); }, 0);
        EXPECT_TRUE(PostToThread(waiter, Event{.number = 42}));
      },
      0);
  EXPECT_EQ(first.get_future().get(), 42);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
}

// After the waiter ends, posts to it fail, as do posts to an id never given out and posts to 0
// from outside any runtime thread.
TEST_F(EventQueues, RefusePostsToEndedUnknownAndOutsideThreads) {
  std::promise<void> ready;
  const int waiter = StartThread(
      [&] {
        ready.set_value();
        WaitEvent(nullptr);
      },
      0);
  // Waits until the waiter has run, so the post below wakes it and lets it end.
  ready.get_future().wait();
  EXPECT_TRUE(PostToThread(waiter, Event{.number = 1}));
  ASSERT_TRUE(WaitForProgramEnd(kHang));
  EXPECT_FALSE(PostToThread(waiter, Event{.number = 1})) << "ended";
  EXPECT_FALSE(PostToThread(1 << 30, Event{.number = 1})) << "never given";
  EXPECT_FALSE(PostToThread(0, Event{.number = 1})) << "0 from outside the runtime";
  EXPECT_FALSE(WaitEvent(nullptr, Now()));
  EXPECT_EQ(DropEvents(nullptr), 0);
}

// --- Idle ---------------------------------------------------------------------------

using IdleThreads = ThreadsTest;

// Idle must mean "has handled what was posted", never "has not woken up yet".
TEST_F(IdleThreads, AreIdleOnlyAfterHandlingWhatWasPosted) {
  // Event number 0 ends the worker's loop. Every other event increments handled before the worker
  // waits again.
  constexpr int kRounds = 300;
  std::atomic<int> handled{0};
  const int worker = StartThread(
      [&] {
        while (WaitEvent(nullptr)->number != 0)
          ++handled;
      },
      0);
  ASSERT_TRUE(WaitUntilAllIdle(kHang));
  EXPECT_EQ(handled.load(), 0);
  for (int round = 1; round <= kRounds; ++round) {
    PostToThread(worker, Event{.number = round});
    // Must not return until the worker has taken this round's event and counted it.
    ASSERT_TRUE(WaitUntilAllIdle(kHang));
    ASSERT_EQ(handled.load(), round);
  }
  PostToThread(worker, Event{.number = 0});
  ASSERT_TRUE(WaitForProgramEnd(kHang));
}

TEST_F(IdleThreads, AnEventTheWaitDoesNotChooseLeavesTheThreadIdle) {
  std::promise<int> taken;
  // The worker waits only for window 5, so the window-4 event stays queued and does not make it
  // busy.
  const int worker = StartThread([&] { taken.set_value(WaitEvent(InWindow(5))->number); }, 0);
  PostToThread(worker, Event{.number = 1, .window = 4});
  ASSERT_TRUE(WaitUntilAllIdle(kHang));
  PostToThread(worker, Event{.number = 2, .window = 5});
  EXPECT_EQ(taken.get_future().get(), 2);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
}

// The shape of any other blocking wait (a modal request): the waker marks the thread busy
// under the waiter's lock before waking it.
TEST_F(IdleThreads, AWaitWokenWithWorkIsBusyUntilItSleepsAgain) {
  constexpr int kRounds = 200;
  std::mutex mutex;
  std::condition_variable answered;
  int answers = 0;
  std::atomic<int> handled{0};
  // Each round the asker marks itself idle through BlockingWait before sleeping on the condition
  // variable.
  const int asker = StartThread(
      [&] {
        for (int round = 1; round <= kRounds; ++round) {
          BlockingWait wait;
          std::unique_lock lock(mutex);
          while (answers < round) {
            wait.Idle();
            answered.wait(lock);
          }
          ++handled;
        }
      },
      0);
  for (int round = 1; round <= kRounds; ++round) {
    ASSERT_TRUE(WaitUntilAllIdle(kHang));
    ASSERT_EQ(handled.load(), round - 1);
    {
      // MarkBusy runs under the asker's mutex before the notify, so an observer cannot see every
      // thread idle in the gap before the asker wakes.
      std::lock_guard lock(mutex);
      ++answers;
      MarkBusy(asker);
    }
    answered.notify_one();
  }
  ASSERT_TRUE(WaitForProgramEnd(kHang));
  EXPECT_EQ(handled.load(), kRounds);
}

// Waits that end on the other threads' state rather than on a hand-over: the waiter must
// count as busy from the moment that state holds, until it has handled what was posted
// to it meanwhile, or an observer sees every thread idle while it is about to go on.
struct StateWait {
  // A wait that ends on the state of the other threads, labelled for the trace.
  const char* what;
  bool (*wait)();
};
const StateWait kStateWaits[] = {
    {"every thread idle", [] { return WaitUntilAllIdle(); }},
    {"the other threads ended", [] { return WaitForProgramEnd(); }},
};

// Each round the waiter starts a helper that posts an answer back to it, then blocks in the chosen
// state wait. Once that wait returns, it takes the answer without waiting. The runtime has to keep
// the waiter busy from then until the answer is handled. Otherwise the observer's WaitUntilAllIdle
// could return with handled still behind.
TEST_F(IdleThreads, AThreadWaitingOnTheOthersIsBusyUntilItHandledTheirPosts) {
  constexpr int kRounds = 100;
  constexpr int kGo = 1, kAnswer = 2, kStop = 3;
  for (const StateWait& c : kStateWaits) {
    SCOPED_TRACE(c.what);
    std::atomic<int> handled{0};
    const int waiter = StartThread(
        [&] {
          while (WaitEvent(nullptr)->number == kGo) {
            const int self = CurrentThread();
            StartThread([self] { PostToThread(self, Event{.number = kAnswer}); }, 0);
            c.wait();
            // Because the helper posted before it went idle or ended, the answer must already be
            // queued, so a past deadline is enough.
            const std::optional<Event> answer = WaitEvent(nullptr, Now());
            if (answer && answer->number == kAnswer) ++handled;
          }
        },
        0);
    int early = 0;  // rounds where the observer saw every thread idle too soon
    for (int round = 1; round <= kRounds; ++round) {
      PostToThread(waiter, Event{.number = kGo});
      ASSERT_TRUE(WaitUntilAllIdle(kHang));
      // Counts rounds where the observer saw every thread idle before the waiter had handled its
      // answer.
      if (handled.load() != round) ++early;
    }
    EXPECT_EQ(early, 0);
    PostToThread(waiter, Event{.number = kStop});
    ASSERT_TRUE(WaitForProgramEnd(kHang));
    EXPECT_EQ(handled.load(), kRounds);
  }
}

TEST_F(IdleThreads, ABusyThreadAndOneNotYetBegunAreNotIdle) {
  // With no threads at all, every thread counts as idle.
  EXPECT_TRUE(AllThreadsIdle()) << "no thread at all";
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  StartThread(
      [released] {
        StartThread([] {}, 0);  // cannot begin while its starter is busy
        released.wait();        // not a wait of the runtime: busy
      },
      0);
  EXPECT_FALSE(AllThreadsIdle());
  // The starter blocks on a plain future that the runtime does not track, so it stays busy and the
  // 20 ms wait fails.
  EXPECT_FALSE(WaitUntilAllIdle(std::chrono::milliseconds(20)));
  release.set_value();
  // Once released, the starter and the thread it started can finish, so all threads become idle.
  EXPECT_TRUE(WaitUntilAllIdle(kHang));
}

}  // namespace
}  // namespace rt
