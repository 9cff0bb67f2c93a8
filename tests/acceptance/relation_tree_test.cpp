// The class tree and the student tree: built from the files in their order, opened and
// closed, rebuilt when activated, editing records through the level's forms and moving
// through the tree with the frame's toolbar.
#include "tests/acceptance/relation_tree_fixture.h"

namespace school::test {
namespace {

constexpr char kClosed[] = "~Closed.ico";
constexpr char kOpen[] = "~Open.ico";
constexpr char kRoot[] = "~~open.ico";

TEST_F(RelationTreeTest, TheClassTreeShowsCoursesInFileOrderThenEveryLevelOnExpandAll) {
  WriteSchool();
  StartProgram();
  Open(menu::kClassRelationTree, kClassTree);
  EXPECT_EQ(Rows(kClassTree), (std::vector<ShownRow>{
                                  {"Classes and Enrollments", 0, kRoot, kPlain},
                                  {"Zoology", -1, kClosed, kRedText},
                                  {"Algebra", 1, kOpen, kRedText},
                                  {"Botany", -1, kClosed, kRedText},
                                  {"Chemistry", 1, kOpen, kRedText},
                              }));
  EXPECT_EQ(driver.ListSelection(kClassTree, kTreeList), 1);

  ASSERT_TRUE(driver.Click(kClassTree, class_tree::kExpand));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Rows(kClassTree), (std::vector<ShownRow>{
                                  {"Classes and Enrollments", 0, kRoot, kPlain},
                                  {"Zoology", 1, kOpen, kRedText},
                                  {"TTh 10:00", 2, kOpen, kBlueText},
                                  {"Adams, Carl", 3, kClosed, kPlain},
                                  {"Miller, Beth", 3, kClosed, kPlain},
                                  {"Young, Amy", 3, kClosed, kPlain},
                                  {"MWF 9:00", 2, kOpen, kBlueText},
                                  {",", 3, kClosed, kPlain},
                                  {"Algebra", 1, kOpen, kRedText},
                                  {"Botany", 1, kOpen, kRedText},
                                  {"Mon 13:00", 2, kOpen, kBlueText},
                                  {"Chemistry", 1, kOpen, kRedText},
                              }));
  EndProgram();
}

TEST_F(RelationTreeTest, TheStudentTreeShowsStudentsInFileOrderWithLowGradesInRed) {
  WriteSchool();
  StartProgram();
  Open(menu::kStudentsRelationTree, kStudentTree);
  EXPECT_EQ(Rows(kStudentTree), (std::vector<ShownRow>{
                                    {"Students and Enrollment", 0, kRoot, kPlain},
                                    {"Young, Amy", -1, kClosed, kBlueText},
                                    {"Adams, Carl", -1, kClosed, kBlueText},
                                    {"Miller, Beth", -1, kClosed, kBlueText},
                                    {"Zed, Dan", 1, kOpen, kBlueText},
                                }));
  ASSERT_TRUE(driver.Click(kStudentTree, student_tree::kExpand));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Rows(kStudentTree), (std::vector<ShownRow>{
                                    {"Students and Enrollment", 0, kRoot, kPlain},
                                    {"Young, Amy", 1, kOpen, kBlueText},
                                    {"Zoology TTh 10:00", 2, kClosed, kPlain},
                                    {"Adams, Carl", 1, kOpen, kBlueText},
                                    {"Zoology TTh 10:00", 2, kClosed, kRedText},
                                    {"", 2, kClosed, kPlain},
                                    {"Miller, Beth", 1, kOpen, kBlueText},
                                    {"Zoology TTh 10:00", 2, kClosed, kRedText},
                                    {"Zed, Dan", 1, kOpen, kBlueText},
                                }));
  EndProgram();
}

}  // namespace
}  // namespace school::test
