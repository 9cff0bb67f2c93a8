#include <gtest/gtest.h>

#include <future>

#include "runtime/threads/start_lock.h"
#include "runtime/ui/events/window_start_sync.h"
#include "tests/runtime/ui/window_test_support.h"

namespace rt::test {
namespace {

class StartSyncTest : public WindowTest {};

// A window run the way a browse with start synchronisation runs it; `opened` is set once
// the window is open (holding the lock), and the loop starts once `go` is.
struct SyncedWindow {
  EventLog log;
  std::promise<void> opened;
  std::promise<void> go;
  std::atomic<int> thread{0};

  void Run() {
    Window* w = ConstructMdiWindow(kModule, "CHILD");
    SetControlProperty(0, Prop::Text, "Sync");
    WindowStartSync sync;
    sync.Take();
    OpenWindow(w);
    opened.set_value();
    go.get_future().wait();
    while (Accept()) {
      if (sync.FilterEvent()) continue;
      const int e = CurrentEvent();
      const bool active = IntegerProperty(kSystemTarget, Prop::Active) == CurrentThread();
      log.Add(Describe() + (active ? " active" : " inactive"));
      if (e == event::CloseWindow) CloseWindow(w);
    }
    sync.Release();
    DisposeWindow(w);
  }
};

TEST_F(StartSyncTest, SynchronisedEventsArriveOnlyOnceTheWindowIsActiveAndTheLockIsLetGo) {
  StartFrame();
  SyncedWindow synced;
  std::future<void> opened = synced.opened.get_future();
  RunOn(frameThread, [&synced] { synced.thread = StartThread([&synced] { synced.Run(); }, 0); });
  opened.wait();
  EXPECT_EQ(StartLockHolder(), synced.thread.load());
  // The user makes the frame active before the window's loop has begun.
  ASSERT_TRUE(driver.ClickMdiBackground());
  synced.go.set_value();
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(StartLockHolder(), 0);
  EXPECT_EQ(IntegerProperty(kSystemTarget, Prop::Active), synced.thread.load());

  const std::vector<std::string> events = synced.log.Take();
  std::vector<std::string> synchronised;
  for (const std::string& e : events) {
    if (e.rfind("515:", 0) == 0 || e.rfind("518:", 0) == 0) synchronised.push_back(e);
  }
  ASSERT_GE(synchronised.size(), 2u);
  EXPECT_EQ(synchronised.front(), "515:0 active");
  for (const std::string& e : synchronised)
    EXPECT_EQ(e.substr(e.size() - 7), " active") << e;

  // Re-activation takes the lock again and lets it go once active.
  ASSERT_TRUE(driver.ClickMdiBackground());
  ASSERT_TRUE(driver.Activate("Sync"));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(StartLockHolder(), 0);
  std::vector<std::string> again = synced.log.Take();
  EXPECT_NE(std::find(again.begin(), again.end(), "518:0 active"), again.end());
  EXPECT_EQ(std::find(again.begin(), again.end(), "518:0 inactive"), again.end());

  ASSERT_TRUE(driver.Close("Sync"));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(synced.log.Take(), (std::vector<std::string>{"513:0 active"}));
  End();
}

}  // namespace
}  // namespace rt::test
