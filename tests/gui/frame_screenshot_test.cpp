// The school's frame drawn by the Qt display: its menu bar, toolbar and status bar over the
// wallpaper with the splash window, kept as a picture for review.
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>
#include <string>

#include "gui/widgets/frame_window.h"
#include "school/frame/main_frame.h"
#include "school/frame/program.h"
#include "school/procedures/procedures.h"
#include "tests/gui/screenshot_fixture.h"

namespace gui::test {
namespace {

// Unlike the other screenshot fixtures, this one builds on the plain ScreenshotFixture, so SetUp
// must start the program itself before any test looks for the frame.
class FrameScreenshotTest : public ScreenshotFixture {
 protected:
  FrameScreenshotTest() : ScreenshotFixture("frame") {}

  void SetUp() override {
    ScreenshotFixture::SetUp();
    // Procedures are registered before the program starts, so they are in place when it runs.
    school::RegisterProcedures();
    StartProgram();
  }
};

TEST_F(FrameScreenshotTest, TheFrameShowsItsMenusToolbarAndStatusBarAndIsSavedAsAPicture) {
  FrameWindow* frame = display_->Shown().Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowTitle().toStdString(), school::kFrameCaption);

  QStringList menus;
  for (const QAction* action : frame->menuBar()->actions())
    menus << action->text();
  // QStringList equality checks order as well as text, so this pins the exact left-to-right menu
  // order, mnemonic ampersands included.
  EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "Quillmark", "RelationTree", "&Browse",
                                "&Reports", "&Window", "&Help"}));
  // Separators are toolbar actions too, so only the other actions are counted as buttons.
  int buttons = 0;
  for (const QAction* action : frame->Toolbar()->actions())
    buttons += action->isSeparator() ? 0 : 1;
  EXPECT_EQ(buttons, 13);
  ASSERT_NE(frame->StatusZone(school::kTimeZone), nullptr);
  // Matches a full weekday name, a capitalised month name, a day number and a four-digit year,
  // anchored at both ends so nothing else may surround them.
  const QRegularExpression date(
      "^(Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday), [A-Z][a-z]+ \\d+, \\d{4}$");
  EXPECT_TRUE(date.match(frame->StatusZone(school::kDateZone)->text()).hasMatch())
      << frame->StatusZone(school::kDateZone)->text().toStdString();
  EXPECT_FALSE(frame->StatusZone(school::kTimeZone)->text().isEmpty());
  // The splash is expected to be the only MDI child right after start-up.
  EXPECT_EQ(frame->Mdi()->subWindowList().size(), 1) << "the splash window";

  const QImage shot = frame->grab().toImage();
  const QImage saved = SavePicture(shot, "school-frame-with-splash.png");
  ASSERT_FALSE(saved.isNull());
  // The saved picture keeps the frame's size, so it is not scaled on the way to disk.
  EXPECT_EQ(saved.size(), frame->size());
}

}  // namespace
}  // namespace gui::test
