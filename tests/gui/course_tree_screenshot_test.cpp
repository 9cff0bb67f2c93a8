// The course tree with one class open, drawn by the Qt display and kept as a picture for
// review: the header, the footer, the grade cells' colours and the icons must be drawn.
#include "tests/gui/tree_screenshot_fixture.h"

namespace gui::test {
namespace {

using CourseTreeScreenshotTest = TreeScreenshotTest;

TEST_F(CourseTreeScreenshotTest, TheCourseTreeWithOneClassOpenIsSavedAsAPicture) {
  Open(school::QMClasses);
  ClickExpandBox(1);  // the course
  ClickExpandBox(2);  // its class
  ASSERT_EQ(Published().lines, 7) << "course, class, header, three students, footer";
  Keep("course-tree.png");

  const QImage list = List()->viewport()->grab().toImage();
  EXPECT_TRUE(Mostly(list, 3, 2, 0xE0E0E0)) << "the header's grey";
  EXPECT_TRUE(Mostly(list, 7, 2, 0x808000)) << "the footer's teal";
  EXPECT_TRUE(Mostly(list, 4, 6, 0x00D7FF)) << "an A's gold";
  EXPECT_TRUE(Mostly(list, 5, 6, 0xDAF4FF)) << "a C's cream";
  EXPECT_TRUE(Mostly(list, 6, 6, 0x0000FF)) << "an F's red";
  EXPECT_TRUE(Mostly(list, 6, 7, 0xB0B0B0)) << "no grade's grey";
  EXPECT_TRUE(HasIcon(list, 1, 0xFFF0F0)) << "the course's icon";
  EXPECT_TRUE(HasIcon(list, 2, 0x707070)) << "the class's icon";
}

}  // namespace
}  // namespace gui::test
