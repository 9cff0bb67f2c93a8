// The students' browse over a generated school, drawn by the Qt display: three-line rows
// under the "Address" and "Telephone" groups, kept as a picture for review.
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <string>

#include "gui/widgets/frame_window.h"
#include "school/windows/browse_windows.h"
#include "tests/gui/screenshot_fixture.h"

namespace gui::test {
namespace {

class BrowseScreenshotTest : public SchoolScreenshotFixture {
 protected:
  BrowseScreenshotTest() : SchoolScreenshotFixture("browse") {}
};

TEST_F(BrowseScreenshotTest, TheStudentsBrowseIsSavedAsAPicture) {
  rt::StartThread(school::BrowseStudents, 50000);
  ASSERT_TRUE(Settle());
  FrameWindow* frame = display_->Shown().Frame();
  ASSERT_NE(frame, nullptr);
  const QStringList titles = ChildTitles(*frame);
  EXPECT_TRUE(titles.contains("Browse the Students File")) << titles.join(", ").toStdString();

  frame->resize(900, 560);
  ASSERT_TRUE(Settle());
  const QImage shot = frame->grab().toImage();
  ASSERT_FALSE(SavePicture(shot, "school-browse-students.png").isNull());
}

}  // namespace
}  // namespace gui::test
