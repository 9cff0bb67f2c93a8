// The fixture tree as a user meets it: a frame on the program's thread starts the framed
// tree window as an MDI child on a thread of its own, the three levels loading when it
// opens; the test acts through the driver and looks at the tree on the tree's thread.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "tests/runtime/ui/event_log.h"
#include "tests/treelib/tree_levels.h"

namespace treelib::test {

class TreeFrameTest : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    rt::test::RegisterFrame();
    RegisterFramedTreeWindow();
    frameThread_ = driver.Run([this] {
      rt::Window* frame = rt::ConstructApplicationFrame(rt::test::kModule, "FRAME");
      rt::OpenWindow(frame);
      rt::test::RunLoop(frame, frameLog_);
    });
    ASSERT_TRUE(driver.WaitIdle());
  }
  void TearDown() override {
    if (window_ != nullptr) driver.Close(kCaption);
    EXPECT_TRUE(driver.Close("Frame"));
    EXPECT_TRUE(driver.WaitEnd());
    TreeTest::TearDown();
  }

  // Starts the tree window from the frame: the school of AddSchool over the three levels
  // (the tasks with their header and footers when decorated), `configure` run after the
  // levels are registered; waits until it has opened and loaded.
  void OpenTree(std::function<void(TreeWindow&, ThreeLevels&)> configure = {},
                bool decorate = false) {
    rt::test::RunOn(frameThread_, [this, configure, decorate] {
      rt::StartThread(
          [this, configure, decorate] {
            TreeFiles files;
            ThreeLevels levels;
            levels.decorate = decorate;
            TreeWindow window(files);
            window.framed = true;
            window.registerTree = [&](TreeWindow& w) {
              levels.Register(w);
              AddSchool(files);
              if (configure) configure(w, levels);
            };
            treeThread_ = rt::CurrentThread();
            levels_ = &levels;
            window_ = &window;
            window.Execute();
            window_ = nullptr;
            levels.Destruct();
          },
          0);
    });
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_NE(window_.load(), nullptr);
  }

  // Runs on the tree's thread once what the user did has been handled.
  void OnTree(const std::function<void(TreeWindow&, ThreeLevels&)>& task) {
    ASSERT_TRUE(driver.WaitIdle());
    TreeWindow* window = window_;
    ASSERT_NE(window, nullptr);
    rt::test::RunOn(treeThread_, [window, this, &task] { task(*window, *levels_); });
    ASSERT_TRUE(driver.WaitIdle());
  }

  std::vector<std::string> Shown() {
    std::vector<std::string> rows;
    OnTree([&rows](TreeWindow& w, ThreeLevels&) { rows = Rows(w.queue); });
    return rows;
  }

  std::atomic<TreeWindow*> window_{nullptr};
  ThreeLevels* levels_ = nullptr;
  std::atomic<int> treeThread_{0};
  int frameThread_ = 0;
  rt::test::EventLog frameLog_;
};

}  // namespace treelib::test
