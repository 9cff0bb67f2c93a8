// The lists of a form's children on its tabs, as a user runs them: only the record's
// children in their order, the child forms they start on the form's thread, and the
// form's own record kept whatever the child form did.
#include <string>
#include <vector>

#include "tests/school/record_forms_fixture.h"

namespace school::test {
namespace {

// Child lists

TEST_F(RecordFormsTest, AChildListPrimesItsLinkAndThePrentsTypedValuesSurvive) {
  const std::string change = "Changing a Majors Record";
  Call(
      *caller, 2, [] { Major(kHistory); }, UpdateMajors);
  ASSERT_TRUE(TypeAndTab(change, maj::kDescription, "Old History"));
  ASSERT_TRUE(driver.ChooseTab(change, 1, 2) && driver.WaitIdle());
  EXPECT_EQ(Rows(change, maj::kTeachers, 2), (Strings{"Ortiz"}));
  const std::string add = "Adding a Teachers Record";
  ASSERT_TRUE(Press(change, maj::kInsertTeacher));
  ASSERT_TRUE(Shows(add));
  EXPECT_EQ(Shown(add, tea::kDepartment), "2");
  EXPECT_EQ(Shown(add, tea::kMajorDescription), "History");
  ASSERT_TRUE(TypeAndTab(add, tea::kNumber, "333445555"));
  ASSERT_TRUE(TypeAndTab(add, tea::kLastName, "Baker"));
  AnswerMessage(kNo, "Record Added");
  ASSERT_TRUE(Press(add, tea::kOk));
  EXPECT_FALSE(Shows(add));
  EXPECT_EQ(Rows(change, maj::kTeachers, 2), (Strings{"Ortiz", "Baker"}));
  EXPECT_EQ(Shown(change, maj::kDescription), "Old History");
  ASSERT_TRUE(Press(change, maj::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(Majors(), (Strings{"1 Biology", "2 Old History"}));
  EXPECT_EQ(Teachers(), (Strings{"111223333 Hale 1", "222334444 Ortiz 2", "333445555 Baker 2"}));
}

TEST_F(RecordFormsTest, AStudentsEnrollmentsShowInTwoLineRows) {
  const std::string change = "Changing a Students Record";
  Call(
      *caller, 2, [] { Student(kSmith); }, UpdateStudents);
  ASSERT_TRUE(Shows(change));
  EXPECT_EQ(Shown(change, stu::kMajorDescription), "Biology");
  ASSERT_TRUE(driver.ChooseTab(change, 1, 2) && driver.WaitIdle());
  EXPECT_EQ(Rows(change, stu::kEnrollment), (Strings{"12-00001"}));
  ASSERT_TRUE(Press(change, stu::kCancel));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
}

}  // namespace
}  // namespace school::test
