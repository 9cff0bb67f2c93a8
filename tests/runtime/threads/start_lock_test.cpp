#include "runtime/threads/start_lock.h"

#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/threads/blocking_wait.h"
#include "runtime/threads/event_queue.h"
#include "tests/runtime/threads/thread_test_support.h"

namespace rt {
namespace {

using rt::testing::IndexOf;
using rt::testing::kHang;
using rt::testing::Log;
using rt::testing::ThreadsTest;

constexpr int kGo = 1;
constexpr int kDone = 2;

EventFilter Numbered(int number) {
  return [number](const Event& event) { return event.number == number; };
}

// Gives other threads a chance to run while this one waits in the runtime.
void LetOthersRun() {
  WaitEvent(Numbered(-1), std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
}

using StartLock = ThreadsTest;

TEST_F(StartLock, HoldsBackNewThreadsAndOtherTakersUntilReleased) {
  Log log;
  // A taker that has begun before the lock is taken, so only Take can hold it back.
  std::promise<void> takerBegan;
  const int taker = StartThread(
      [&] {
        takerBegan.set_value();
        WaitEvent(Numbered(kGo));
        TakeStartLock();
        log.Add("taker holds");
        ReleaseStartLock();
      },
      0);
  takerBegan.get_future().wait();
  StartThread(
      [&] {
        TakeStartLock();
        PostToThread(taker, Event{.number = kGo});
        EXPECT_NE(StartThread([&] { log.Add("new thread runs"); }, 0), 0)
            << "starting while holding the lock must not wait for the new thread";
        LetOthersRun();  // the new thread's gate is open now; only the lock holds it
        log.Add("holder releases");
        ReleaseStartLock();
      },
      0);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "holder releases");
}

TEST_F(StartLock, IsNotCountedAndOnlyItsHolderReleasesIt) {
  // Begun before the lock is taken: a thread cannot begin while another holds it.
  std::promise<void> otherBegan;
  const int other = StartThread(
      [&] {
        otherBegan.set_value();
        const int holder = WaitEvent(Numbered(kGo))->payload[0];
        ReleaseStartLock();  // not the holder: nothing
        EXPECT_EQ(StartLockHolder(), holder);
        PostToThread(holder, Event{.number = kDone});
      },
      0);
  otherBegan.get_future().wait();
  StartThread(
      [other] {
        TakeStartLock();
        TakeStartLock();  // already held: returns at once
        EXPECT_EQ(StartLockHolder(), CurrentThread());
        PostToThread(other, Event{.number = kGo, .payload = {CurrentThread()}});
        WaitEvent(Numbered(kDone));
        EXPECT_EQ(StartLockHolder(), CurrentThread());
        ReleaseStartLock();  // one release undoes both takes
        EXPECT_EQ(StartLockHolder(), 0);
        ReleaseStartLock();
        EXPECT_EQ(StartLockHolder(), 0);
      },
      0);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
  TakeStartLock();  // outside the runtime: nothing
  EXPECT_EQ(StartLockHolder(), 0);
}

TEST_F(StartLock, IsReleasedWhenItsHolderEnds) {
  std::promise<int> holder;
  StartThread(
      [&] {
        TakeStartLock();
        holder.set_value(CurrentThread());
      },
      0);
  EXPECT_NE(holder.get_future().get(), 0);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
  EXPECT_EQ(StartLockHolder(), 0);
  std::promise<void> ran;
  StartThread([&] { ran.set_value(); }, 0);
  EXPECT_EQ(ran.get_future().wait_for(kHang), std::future_status::ready);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
}

TEST_F(StartLock, AThreadHeldBackByItIsNotIdle) {
  std::promise<int> held;
  const int holder = StartThread(
      [&] {
        TakeStartLock();
        held.set_value(CurrentThread());
        WaitEvent(Numbered(kGo));
      },
      0);
  held.get_future().wait();
  ASSERT_TRUE(WaitUntilAllIdle(kHang)) << "the holder waits for events";
  std::promise<void> ran;
  StartThread([&] { ran.set_value(); }, 0);
  EXPECT_FALSE(AllThreadsIdle());
  EXPECT_FALSE(WaitUntilAllIdle(std::chrono::milliseconds(20)));
  PostToThread(holder, Event{.number = kGo});
  EXPECT_EQ(ran.get_future().wait_for(kHang), std::future_status::ready);
  ASSERT_TRUE(WaitForProgramEnd(kHang));
}

}  // namespace
}  // namespace rt
