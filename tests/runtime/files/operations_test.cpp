// Record operations, positions and error codes on the school's files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/files/numbering.h"
#include "school/dictionary/files.h"
#include "tests/runtime/files/temp_dir.h"

namespace school {
namespace {

using rt::ErrorCode;

struct Student {
  int number;
  const char* last;
  const char* first;
  int year;
  int major = 0;
};

class OperationsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(students().Open()) << rt::ErrorText();
  }

  rt::FileInstance& students() { return rt::ThreadFile(Students()); }
  StudentRecord& stu() { return students().BufferAs<StudentRecord>(); }

  void AddStudents(const std::vector<Student>& list) {
    for (const Student& s : list) {
      students().Clear();
      stu().Number = s.number;
      stu().LastName = s.last;
      stu().FirstName = s.first;
      stu().GradYear = s.year;
      stu().Major = s.major;
      ASSERT_TRUE(students().Add()) << rt::ErrorText();
    }
  }

  // Numbers read by Next (or Previous) until it fails; the failure must be 33.
  std::vector<int> Walk(bool backward = false) {
    std::vector<int> numbers;
    while (backward ? students().Previous() : students().Next())
      numbers.push_back(stu().Number);
    EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
    return numbers;
  }
};

TEST_F(OperationsTest, KeyOrderForwardBackwardAndPartialStart) {
  AddStudents({{5, "smith", "Ann", 2009},
               {3, "Adams", "Bob", 2010},
               {4, "SMITH", "Al", 2009},
               {1, "Brown", "Cy", 2010},
               {2, "adams", "Abe", 2010}});
  rt::KeyInstance& year = students().Key("STU:KeyGradYear");
  ASSERT_TRUE(students().Set(year));
  EXPECT_EQ(Walk(), (std::vector<int>{2, 3, 1, 4, 5}));
  EXPECT_EQ(Walk(true), (std::vector<int>{5, 4, 1, 3, 2}));
  ASSERT_TRUE(students().Set(year));
  EXPECT_TRUE(students().Previous());
  EXPECT_EQ(stu().Number, 5);

  students().Clear();
  stu().GradYear = 2009;
  ASSERT_TRUE(students().SetFrom(year));
  EXPECT_EQ(Walk(), (std::vector<int>{4, 5}));
  students().Clear();
  stu().GradYear = 2009;
  ASSERT_TRUE(students().SetFrom(year));
  EXPECT_EQ(Walk(true), (std::vector<int>{1, 3, 2}));

  ASSERT_TRUE(students().Set());
  EXPECT_EQ(Walk(), (std::vector<int>{5, 3, 4, 1, 2}));
}

TEST_F(OperationsTest, GetFindsOrLeavesBufferUnchanged) {
  AddStudents({{7, "Lee", "Kim", 2011}});
  rt::KeyInstance& number = students().Key("STU:KeyStudentNumber");
  students().Clear();
  stu().Number = 7;
  ASSERT_TRUE(students().Get(number));
  EXPECT_EQ(std::string(stu().LastName.View()), std::string("Lee") + std::string(17, ' '));
  stu().Number = 8;
  EXPECT_FALSE(students().Get(number));
  EXPECT_EQ(ErrorCode(), rt::RecordNotFound);
  EXPECT_EQ(stu().Number, 8);
  EXPECT_EQ(stu().GradYear, 2011);
}

TEST_F(OperationsTest, ResetToDeletedRecordFailsInsteadOfReadingNeighbour) {
  AddStudents({{1, "A", "a", 2000}, {2, "B", "b", 2000}, {3, "C", "c", 2000}});
  rt::KeyInstance& number = students().Key("STU:KeyStudentNumber");
  stu().Number = 2;
  ASSERT_TRUE(students().Get(number));
  const std::string position = students().Position(number);
  ASSERT_TRUE(students().Reset(number, position));
  ASSERT_TRUE(students().Next());
  EXPECT_EQ(stu().Number, 2);
  ASSERT_TRUE(students().Next());
  EXPECT_EQ(stu().Number, 3);
  ASSERT_TRUE(students().Reset(number, position));
  ASSERT_TRUE(students().Previous());
  EXPECT_EQ(stu().Number, 2);
  ASSERT_TRUE(students().Delete());
  ASSERT_TRUE(students().Reset(number, position));
  EXPECT_FALSE(students().Next());
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
  EXPECT_FALSE(students().Reset(number, "                "));
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
  EXPECT_FALSE(students().Next());
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
}

TEST_F(OperationsTest, PutMovesRecordAndDeleteContinuesWithFollower) {
  AddStudents({{1, "A", "a", 2000}, {2, "B", "b", 2000}, {3, "C", "c", 2000}});
  rt::KeyInstance& last = students().Key("STU:KeyLastName");
  ASSERT_TRUE(students().Set(last));
  ASSERT_TRUE(students().Next());
  stu().LastName = "D";
  ASSERT_TRUE(students().Put()) << rt::ErrorText();
  EXPECT_FALSE(students().Next());
  ASSERT_TRUE(students().Set(last));
  ASSERT_TRUE(students().Next());
  EXPECT_EQ(stu().Number, 2);
  ASSERT_TRUE(students().Delete());
  ASSERT_TRUE(students().Next());
  EXPECT_EQ(stu().Number, 3);
  EXPECT_EQ(students().Records(), 2);
}

}  // namespace
}  // namespace school
