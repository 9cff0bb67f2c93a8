// The school's frame drawn by the Qt display: its menu bar, toolbar and status bar over the
// wallpaper with the splash window, kept as a picture for review.
#include <unistd.h>

#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gui/widgets/frame_window.h"
#include "school/frame/main_frame.h"
#include "school/frame/program.h"
#include "school/procedures/procedures.h"
#include "tests/gui/display_fixture.h"

namespace gui::test {
namespace {

class FrameScreenshotTest : public DisplayFixture {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() /
              ("rudazaro-frame-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    DisplayFixture::SetUp();
    school::RegisterProcedures();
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

TEST_F(FrameScreenshotTest, TheFrameShowsItsMenusToolbarAndStatusBarAndIsSavedAsAPicture) {
  FrameWindow* frame = display_->Shown().Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowTitle().toStdString(), school::kFrameCaption);

  QStringList menus;
  for (const QAction* action : frame->menuBar()->actions())
    menus << action->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "Quillmark", "RelationTree", "&Browse",
                                "&Reports", "&Window", "&Help"}));
  int buttons = 0;
  for (const QAction* action : frame->Toolbar()->actions())
    buttons += action->isSeparator() ? 0 : 1;
  EXPECT_EQ(buttons, 13);
  ASSERT_NE(frame->StatusZone(school::kTimeZone), nullptr);
  const QRegularExpression date(
      "^(Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday), [A-Z][a-z]+ \\d+, \\d{4}$");
  EXPECT_TRUE(date.match(frame->StatusZone(school::kDateZone)->text()).hasMatch())
      << frame->StatusZone(school::kDateZone)->text().toStdString();
  EXPECT_FALSE(frame->StatusZone(school::kTimeZone)->text().isEmpty());
  EXPECT_EQ(frame->Mdi()->subWindowList().size(), 1) << "the splash window";

  const QImage shot = frame->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const std::filesystem::path artifacts = RZ_TEST_ARTIFACTS;
  std::filesystem::create_directories(artifacts);
  const std::filesystem::path path = artifacts / "school-frame-with-splash.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(shot.save(QString::fromStdString(path.string())));
  std::printf("screenshot: %s\n", path.string().c_str());
  const QImage saved(QString::fromStdString(path.string()));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), frame->size());
}

}  // namespace
}  // namespace gui::test
