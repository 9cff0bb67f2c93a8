// The class tree with a course and one of its classes open, drawn by the Qt display over a
// generated school (tree lines, expand boxes, icons and colours) and kept as a picture for
// review.
#include <QImage>
#include <QTest>
#include <QWidget>
#include <string>

#include "gui/widgets/frame_window.h"
#include "gui/widgets/screen.h"
#include "gui/widgets/window_view.h"
#include "runtime/ui/window/window_registry.h"
#include "school/windows/relation_tree.h"
#include "tests/gui/screenshot_fixture.h"

namespace gui::test {
namespace {

class ClassTreeScreenshotTest : public SchoolScreenshotFixture {
 protected:
  ClassTreeScreenshotTest() : SchoolScreenshotFixture("class-tree") {}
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
  ASSERT_FALSE(SavePicture(shot, "class-tree.png").isNull());
}

}  // namespace
}  // namespace gui::test
