// The grade entry window with a row in editing, drawn by the Qt display over a generated
// school and kept as a picture for review: the Change button pressed and a grade typed,
// as the user does it.
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <atomic>
#include <string>

#include "gui/widgets/frame_window.h"
#include "gui/widgets/window_view.h"
#include "runtime/ui/window/window_registry.h"
#include "school/windows/update_grades.h"
#include "tests/gui/screenshot_fixture.h"

namespace gui::test {
namespace {

using namespace school::grades_window;

class GradesScreenshotTest : public SchoolScreenshotFixture {
 protected:
  GradesScreenshotTest() : SchoolScreenshotFixture("grades") {}
};

TEST_F(GradesScreenshotTest, UpdateGradesWithARowInEditingIsSavedAsAPicture) {
  const int thread = rt::StartThread(school::UpdateGrades, 25000);
  ASSERT_NE(thread, 0);
  ASSERT_TRUE(Settle());
  const int64_t window = rt::WindowRegistry::Instance().RunningWindow(thread);
  WindowView* view = display_->Shown().View(window);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Snapshot().caption, school::kUpdateGradesCaption);
  // The second row, edited from its Midterm cell.
  QWidget* list = view->ControlWidget(kList);
  ASSERT_NE(list, nullptr);
  QTest::keyClick(list, Qt::Key_Down);
  ASSERT_TRUE(Settle());
  QTest::mouseClick(view->ControlWidget(kChange), Qt::LeftButton);
  ASSERT_TRUE(Settle());
  const int editor = view->Snapshot().focus;
  ASSERT_NE(editor, kList);
  QWidget* entry = view->ControlWidget(editor);
  ASSERT_NE(entry, nullptr);
  QTest::mouseClick(entry, Qt::LeftButton);
  auto* line = qobject_cast<QLineEdit*>(entry);
  ASSERT_NE(line, nullptr);
  line->selectAll();
  QTest::keyClicks(entry, "95");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(line->text(), "95");
  EXPECT_EQ(view->Snapshot().focus, editor);

  FrameWindow* frame = display_->Shown().Frame();
  ASSERT_NE(frame, nullptr);
  frame->resize(760, 520);
  ASSERT_TRUE(Settle());
  const QImage shot = view->SubWindow()->grab().toImage();
  ASSERT_FALSE(SavePicture(shot, "school-update-grades-row-in-editing.png").isNull());
  // Esc drops the typed grade, so that closing asks nothing.
  QTest::keyClick(entry, Qt::Key_Escape);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(view->Snapshot().focus, kList);
}

}  // namespace
}  // namespace gui::test
