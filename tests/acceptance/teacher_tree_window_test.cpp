// The teacher tree as a window of the frame: its item enabled and starting it on a thread of
// its own, the list alone growing when the window is resized, and its place kept.
#include <algorithm>
#include <map>
#include <string>

#include "runtime/threads/thread.h"
#include "tests/acceptance/teacher_tree_fixture.h"

namespace school::test {
namespace {

using namespace quillmark;

TEST_F(TeacherTreeTest, TeacherTreeItemStartsTheWindowOnAThreadOfItsOwn) {
  StartProgram();
  const rt::WindowSnapshotPtr frame = driver.FindWindow(kFrameCaption);
  ASSERT_NE(frame, nullptr);
  const auto item = std::find_if(frame->menu.begin(), frame->menu.end(), [](const auto& shown) {
    return shown.number == menu::kTeacherTree;
  });
  ASSERT_NE(item, frame->menu.end());
  EXPECT_FALSE(item->disabled);
  OpenTree();
  const rt::WindowSnapshotPtr window = driver.FindWindow(kTeacherTree);
  EXPECT_EQ(window->kind, rt::WindowKind::MdiChild);
  EXPECT_NE(window->thread, programThread_);
  EXPECT_EQ(rt::RecordedStackSize(window->thread), 25000);
  const rt::ControlSnapshotPtr list = driver.FindControl(kTeacherTree, kList);
  ASSERT_TRUE(list && list->list);
  ExpectColumns(4);
  ASSERT_TRUE(driver.Click(kTeacherTree, kClose));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.FindWindow(kTeacherTree), nullptr);
}

// The list has the one rule: it grows with the window. The buttons below it follow the
// resizer's own way and keep their distance to the bottom; the toolbar stays.
TEST_F(TeacherTreeTest, ResizingGrowsTheListAndKeepsTheButtonsBelowIt) {
  StartProgram();
  OpenTree();
  const rt::WindowSnapshotPtr before = driver.FindWindow(kTeacherTree);
  std::map<int, rt::Rect> designed;
  for (const int control :
       {kRefresh, kCollapseBranch, kList, kView, kInsert, kChange, kDelete, kHelp, kClose})
    designed[control] = driver.FindControl(kTeacherTree, control)->place;

  ASSERT_TRUE(driver.Resize(kTeacherTree, before->place.width + 110, before->place.height + 40));
  ASSERT_TRUE(driver.WaitIdle());
  const rt::WindowSnapshotPtr after = driver.FindWindow(kTeacherTree);
  const int dW = after->place.width - before->place.width;
  const int dH = after->place.height - before->place.height;
  ASSERT_GT(dW, 0);
  ASSERT_GT(dH, 0);
  for (const auto& [control, was] : designed) {
    SCOPED_TRACE(control);
    const rt::Rect now = driver.FindControl(kTeacherTree, control)->place;
    rt::Rect expected = was;
    if (control == kList) {
      // The tree fits the list's height to whole lines of its largest font.
      EXPECT_EQ(now.width, was.width + dW);
      EXPECT_GE(now.height, was.height + dH);
      continue;
    }
    if (control != kRefresh && control != kCollapseBranch) {
      expected.y += dH;
    }
    EXPECT_EQ(now.x, expected.x);
    EXPECT_EQ(now.y, expected.y);
    EXPECT_EQ(now.width, expected.width);
    EXPECT_EQ(now.height, expected.height);
  }
}

// The place is kept under "QMTeacher" and taken again after a restart.
TEST_F(TeacherTreeTest, AMovedWindowReopensAtItsPlaceAfterARestart) {
  StartProgram();
  OpenTree();
  const rt::Rect designed = driver.FindWindow(kTeacherTree)->place;
  EXPECT_EQ(IniText().find("[QMTeacher]"), std::string::npos);
  ASSERT_TRUE(driver.Move(kTeacherTree, designed.x + 30, designed.y + 20));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Click(kTeacherTree, kClose));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_NE(IniText().find("[QMTeacher]"), std::string::npos);
  EndProgram();

  StartProgram();
  OpenTree();
  const rt::Rect reopened = driver.FindWindow(kTeacherTree)->place;
  EXPECT_EQ(reopened.x, designed.x + 30);
  EXPECT_EQ(reopened.y, designed.y + 20);
  EXPECT_EQ(reopened.width, designed.width);
  EXPECT_EQ(reopened.height, designed.height);
}

}  // namespace
}  // namespace school::test
