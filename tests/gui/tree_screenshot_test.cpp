// The tree library's fixture window over three levels read from files, drawn by the Qt
// display and kept as a picture for review.
#include <QImage>
#include <QWidget>
#include <atomic>
#include <string>

#include "framework/base/error_manager.h"
#include "gui/widgets/screen.h"
#include "gui/widgets/window_view.h"
#include "tests/gui/screenshot_fixture.h"
#include "tests/treelib/tree_levels.h"

namespace gui::test {
namespace {

using treelib::test::ThreeLevels;
using treelib::test::TreeFiles;
using treelib::test::TreeWindow;

class TreeScreenshotTest : public ScreenshotFixture {
 protected:
  TreeScreenshotTest() : ScreenshotFixture("tree") {}

  void SetUp() override {
    ScreenshotFixture::SetUp();
    treelib::test::RegisterTreeWindow();
    treelib::test::RegisterFramedTreeWindow();
    fw::AppErrorHandler.SetUp();
  }
  void TearDown() override {
    ScreenshotFixture::TearDown();
    fw::AppErrorHandler.TearDown();
  }

  // The fixture's window over the three levels opened by hand; framed, the window with its
  // own toolbar that loads itself when it opens.
  void Open(bool framed) {
    thread_ = Run([this, framed] {
      TreeFiles files;
      ThreeLevels levels;
      TreeWindow window(files);
      window.framed = framed;
      window.registerTree = [&](TreeWindow& w) {
        if (framed) {
          levels.Register(w);
          treelib::test::AddSchool(files);
        } else {
          treelib::test::OpenThreeLevels(w, levels);
        }
        tree_ = &w.tree;
        window_ = w.windowId;
      };
      window.Execute();
      levels.Destruct();
    });
    ASSERT_TRUE(Settle());
  }

  // Saves the window's picture under that name in the artifacts.
  void SaveShot(const std::string& name) {
    WindowView* view = display_->Shown().View(window_);
    ASSERT_NE(view, nullptr);
    const QImage saved = SavePicture(view->Container()->grab().toImage(), name);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), view->Container()->size());
  }

  std::atomic<int64_t> window_{0};
  std::atomic<treelib::TreeManager*> tree_{nullptr};
  int thread_ = 0;
};

TEST_F(TreeScreenshotTest, TheThreeLevelTreeWindowIsSavedAsAPicture) {
  Open(false);
  SaveShot("tree-three-levels.png");
}

// The first group selected and its branch exploded: the tree's toolbar shows the refresh
// button, explode tree and collapse node beside it.
TEST_F(TreeScreenshotTest, TheTreeWithABranchExplodedAndItsToolbarIsSavedAsAPicture) {
  Open(true);
  rt::test::RunOn(thread_, [this] {
    treelib::TreeManager& tree = *tree_;
    rt::SelectControl(treelib::test::kList, 1);
    tree.HandleNewSelection(0);
    tree.ExplodeNode(1);
  });
  ASSERT_TRUE(Settle());
  SaveShot("tree-branch-exploded.png");
}

}  // namespace
}  // namespace gui::test
