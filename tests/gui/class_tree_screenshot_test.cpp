// The class tree with a course and one of its classes open, drawn by the Qt display over a
// generated school (tree lines, expand boxes, icons and colours) and kept as a picture for
// review.
#include <unistd.h>

#include <QImage>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gui/widgets/frame_window.h"
#include "gui/widgets/screen.h"
#include "gui/widgets/window_view.h"
#include "runtime/ui/window/window_registry.h"
#include "school/dictionary/sample_data.h"
#include "school/frame/program.h"
#include "school/windows/relation_tree.h"
#include "tests/gui/display_fixture.h"

namespace gui::test {
namespace {

class ClassTreeScreenshotTest : public DisplayFixture {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() /
              ("rudazaro-class-tree-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    std::string error;
    ASSERT_TRUE(school::EnsureSchoolData(school::SchoolSize::ForStudents(40), 3, error)) << error;
    DisplayFixture::SetUp();
    school::InstallThreadHooks();
    Run(school::ProgramMain);
    ASSERT_TRUE(Settle());
  }
  void TearDown() override {
    DisplayFixture::TearDown();
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path home_;
  std::filesystem::path folder_;
};

TEST_F(ClassTreeScreenshotTest, TheClassTreeWithACourseAndAClassOpenIsSavedAsAPicture) {
  FrameWindow* frame = display_->Shown().Frame();
  ASSERT_NE(frame, nullptr);
  frame->resize(800, 600);
  rt::StartThread(school::ClassTree, 25000);
  ASSERT_TRUE(Settle());
  WindowView* view = display_->Shown().View(rt::WindowRegistry::Instance().Active());
  ASSERT_NE(view, nullptr);
  QWidget* list = view->ControlWidget(1);
  ASSERT_NE(list, nullptr);
  // The first course, then its first class, each opened with Ctrl+Right.
  for (int n = 0; n < 2; ++n) {
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(Settle());
    QTest::keyClick(list, Qt::Key_Right, Qt::ControlModifier);
    ASSERT_TRUE(Settle());
  }
  const QImage shot = view->Container()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const std::filesystem::path artifacts = RZ_TEST_ARTIFACTS;
  std::filesystem::create_directories(artifacts);
  const std::filesystem::path path = artifacts / "class-tree.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(shot.save(QString::fromStdString(path.string())));
  std::printf("screenshot: %s\n", path.string().c_str());
  EXPECT_FALSE(QImage(QString::fromStdString(path.string())).isNull());
}

}  // namespace
}  // namespace gui::test
