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
    RegisterShapedTreeWindows();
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

  // Starts the tree window from the frame: the school of AddSchool over the three levels,
  // `configure` run after the levels are registered; waits until it has opened and loaded.
  // `shape` chooses another shape of the window (then not framed) before it is built.
  void OpenTree(std::function<void(TreeWindow&, ThreeLevels&)> configure = {},
                std::function<void(TreeWindow&)> shape = {}) {
    rt::test::RunOn(frameThread_, [this, configure, shape] {
      rt::StartThread(
          [this, configure, shape] {
            TreeFiles files;
            ThreeLevels levels;
            TreeWindow window(files);
            window.framed = !shape;
            if (shape) shape(window);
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

  void CloseTree() {
    ASSERT_TRUE(driver.Close(kCaption));
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_EQ(window_.load(), nullptr);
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
