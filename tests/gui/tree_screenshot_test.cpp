// The tree library's fixture window over three levels read from files, drawn by the Qt
// display and kept as a picture for review.
#include <unistd.h>

#include <QImage>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/base/error_manager.h"
#include "gui/widgets/screen.h"
#include "gui/widgets/window_view.h"
#include "tests/gui/display_fixture.h"
#include "tests/treelib/tree_levels.h"

namespace gui::test {
namespace {

using treelib::test::ThreeLevels;
using treelib::test::TreeFiles;
using treelib::test::TreeWindow;

class TreeScreenshotTest : public DisplayFixture {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() /
              ("rudazaro-tree-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    DisplayFixture::SetUp();
    treelib::test::RegisterTreeWindow();
    treelib::test::RegisterFramedTreeWindow();
    fw::AppErrorHandler.SetUp();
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
    const QImage shot = view->Container()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const std::filesystem::path artifacts = RZ_TEST_ARTIFACTS;
    std::filesystem::create_directories(artifacts);
    const std::filesystem::path path = artifacts / name;
    std::filesystem::remove(path);
    ASSERT_TRUE(shot.save(QString::fromStdString(path.string())));
    std::printf("screenshot: %s\n", path.string().c_str());
    const QImage saved(QString::fromStdString(path.string()));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), view->Container()->size());
  }
  void TearDown() override {
    DisplayFixture::TearDown();
    fw::AppErrorHandler.TearDown();
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path home_;
  std::filesystem::path folder_;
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
