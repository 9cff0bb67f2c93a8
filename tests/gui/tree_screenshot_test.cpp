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
    fw::AppErrorHandler.SetUp();
    Run([this] {
      TreeFiles files;
      ThreeLevels levels;
      TreeWindow window(files);
      window.registerTree = [&](TreeWindow& w) {
        treelib::test::OpenThreeLevels(w, levels);
        window_ = w.windowId;
      };
      window.Execute();
      levels.Destruct();
    });
    ASSERT_TRUE(Settle());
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
};

TEST_F(TreeScreenshotTest, TheThreeLevelTreeWindowIsSavedAsAPicture) {
  WindowView* view = display_->Shown().View(window_);
  ASSERT_NE(view, nullptr);
  const QImage shot = view->Container()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const std::filesystem::path artifacts = RZ_TEST_ARTIFACTS;
  std::filesystem::create_directories(artifacts);
  const std::filesystem::path path = artifacts / "tree-three-levels.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(shot.save(QString::fromStdString(path.string())));
  std::printf("screenshot: %s\n", path.string().c_str());
  const QImage saved(QString::fromStdString(path.string()));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), view->Container()->size());
}

}  // namespace
}  // namespace gui::test
