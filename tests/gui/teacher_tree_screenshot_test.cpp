// The teacher tree with one class open, drawn by the Qt display and kept as a picture for
// review: the header with its icon and the three footers, the low and high ones banded on
// the grade columns only.
#include "tests/gui/tree_screenshot_fixture.h"

namespace gui::test {
namespace {

using TeacherTreeScreenshotTest = TreeScreenshotTest;

constexpr int32_t kBand = 0xB5B500;

TEST_F(TeacherTreeScreenshotTest, TheTeacherTreeWithOneClassOpenIsSavedAsAPicture) {
  Open(school::QMTeacher);
  ClickExpandBox(1);  // the teacher
  ClickExpandBox(2);  // the class
  ASSERT_EQ(Published().lines, 9) << "teacher, class, header, three students, three footers";
  Keep("teacher-tree.png");

  const QImage list = List()->viewport()->grab().toImage();
  EXPECT_TRUE(Mostly(list, 2, 2, 0xDBFFFF)) << "the class's pale yellow";
  EXPECT_TRUE(Mostly(list, 3, 2, 0xE0E0E0)) << "the header's grey";
  EXPECT_TRUE(HasIcon(list, 3, 0xE0E0E0)) << "the header's icon";
  EXPECT_TRUE(Mostly(list, 7, 2, kBand)) << "the average footer banded throughout";
  EXPECT_TRUE(Mostly(list, 8, 2, 0xFFFFFF)) << "the low footer white before its band";
  EXPECT_TRUE(Mostly(list, 8, 7, kBand)) << "the low footer's band on the grades";
}

}  // namespace
}  // namespace gui::test
