// Key rules on the school's files: OPT exclusions, unique keys refusing with nothing
// written, case folding, descending components and the dynamic key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "school/dictionary/files.h"
#include "tests/runtime/files/temp_dir.h"

namespace school {
namespace {

class KeysTest : public TempDirTest {};

struct EnrollmentCase {
  std::vector<std::pair<int, int>> added;  // (student, class); the last is the one tested
  int expectedError;
  int64_t stuSeqRecords;
};

TEST_F(KeysTest, EnrollmentPairsAndOptionalExclusions) {
  const EnrollmentCase cases[] = {
      {{{1, 5}, {1, 5}}, rt::DuplicateKey, 1},
      {{{0, 0}, {0, 0}}, rt::NoError, 0},       // outside both keys: no uniqueness test
      {{{0, 5}, {0, 5}}, rt::DuplicateKey, 1},  // partly empty stays in the key
      {{{1, 5}, {5, 1}}, rt::NoError, 2},
  };
  for (const EnrollmentCase& c : cases) {
    SCOPED_TRACE(c.added.back().first);
    std::filesystem::remove("Enrollment.wxm");
    rt::FileInstance& enr = rt::ThreadFile(Enrollment());
    ASSERT_TRUE(enr.Open()) << rt::ErrorText();
    auto& record = enr.BufferAs<EnrollmentRecord>();
    for (std::size_t n = 0; n < c.added.size(); ++n) {
      record.StudentNumber = c.added[n].first;
      record.ClassNumber = c.added[n].second;
      const bool added = enr.Add();
      if (n + 1 < c.added.size()) {
        ASSERT_TRUE(added);
      }
    }
    EXPECT_EQ(rt::ErrorCode(), c.expectedError);
    EXPECT_EQ(rt::ErrorKey(), c.expectedError == rt::DuplicateKey ? "ENR:StuSeq" : "");
    if (c.expectedError == rt::DuplicateKey) {
      EXPECT_EQ(rt::ErrorText(), "Creates duplicate key: ENR:StuSeq");
      EXPECT_EQ(rt::ErrorFile(), "Enrollment.wxm");
    }
    EXPECT_EQ(enr.Records(), c.expectedError == rt::NoError ? 2 : 1);
    EXPECT_EQ(enr.Records(enr.Key("ENR:StuSeq")), c.stuSeqRecords);
    enr.Close();
  }
}

struct TextKeyCase {
  const char* first;
  const char* second;
  bool collide;
};

TEST_F(KeysTest, NoCaseDescriptionsCollideByFolding) {
  const TextKeyCase cases[] = {
      {"Math", "MATH ", true},
      {"Ärger", "ärger", true},
      {"straße", "STRASSE", false},
      {"Art", "Arts", false},
  };
  rt::FileInstance& majors = rt::ThreadFile(Majors());
  ASSERT_TRUE(majors.Open());
  auto& record = majors.BufferAs<MajorRecord>();
  int number = 1;
  for (const TextKeyCase& c : cases) {
    SCOPED_TRACE(c.first);
    record.Number = number++;
    record.Description = c.first;
    ASSERT_TRUE(majors.Add());
    const int64_t before = majors.Records();
    record.Number = number++;
    record.Description = c.second;
    EXPECT_EQ(majors.Add(), !c.collide);
    if (c.collide) {
      EXPECT_EQ(rt::ErrorCode(), rt::DuplicateKey);
      EXPECT_EQ(rt::ErrorText(), "Creates duplicate key: MAJ:KeyDescription");
      EXPECT_EQ(rt::ErrorKey(), "MAJ:KeyDescription");
      EXPECT_EQ(majors.Records(), before);
    }
  }
}

TEST_F(KeysTest, DuplicateDescriptionsAllowedOnDupKey) {
  rt::FileInstance& courses = rt::ThreadFile(Courses());
  ASSERT_TRUE(courses.Open());
  auto& record = courses.BufferAs<CourseRecord>();
  for (int n = 1; n <= 3; ++n) {
    record.Number = n;
    record.Description = n == 2 ? "algebra" : "Algebra";
    ASSERT_TRUE(courses.Add()) << rt::ErrorText();
  }
  rt::KeyInstance& description = courses.Key("COU:KeyDescription");
  ASSERT_TRUE(courses.Set(description));
  std::vector<int> order;
  while (courses.Next())
    order.push_back(record.Number);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));  // equal under folding: row id order
  record.Description = "ALGEBRA";
  ASSERT_TRUE(courses.Get(description));
  EXPECT_EQ(record.Number, 1);
}

TEST_F(KeysTest, GradYearDescendingThenNamesIgnoringCase) {
  rt::FileInstance& students = rt::ThreadFile(Students());
  ASSERT_TRUE(students.Open());
  auto& record = students.BufferAs<StudentRecord>();
  const struct {
    int number;
    int year;
    const char* last;
  } rows[] = {
      {1, 2009, "Zed"}, {2, 2010, "zulu"}, {3, 2010, "Alpha"}, {4, 2009, "beta"}, {5, 0, "Nobody"}};
  for (const auto& row : rows) {
    students.Clear();
    record.Number = row.number;
    record.GradYear = row.year;
    record.LastName = row.last;
    ASSERT_TRUE(students.Add());
  }
  ASSERT_TRUE(students.Set(students.Key("STU:KeyGradYear")));
  std::vector<int> order;
  while (students.Next())
    order.push_back(record.Number);
  // Year 0 with a last name is only partly empty: it stays in the key, last.
  EXPECT_EQ(order, (std::vector<int>{3, 2, 4, 1, 5}));
}

TEST_F(KeysTest, OptionalKeyLeavesOutEmptyValuesButPositionsRemain) {
  rt::FileInstance& students = rt::ThreadFile(Students());
  ASSERT_TRUE(students.Open());
  auto& record = students.BufferAs<StudentRecord>();
  record.Number = 0;
  record.LastName = "Zero";
  ASSERT_TRUE(students.Add());
  const std::string position = students.Position();
  EXPECT_EQ(position.size(), 16u);
  rt::KeyInstance& number = students.Key("STU:KeyStudentNumber");
  EXPECT_FALSE(students.Get(number));
  EXPECT_EQ(rt::ErrorCode(), rt::RecordNotFound);
  EXPECT_EQ(students.Records(number), 0);
  EXPECT_EQ(students.Records(students.Key("STU:KeyLastName")), 1);
  ASSERT_TRUE(students.Set(number));
  EXPECT_FALSE(students.Next());
  // A reset through the key to a record outside it fails; through the file it reads.
  ASSERT_TRUE(students.Reset(number, position));
  EXPECT_FALSE(students.Next());
  EXPECT_EQ(rt::ErrorCode(), rt::RecordNotAvailable);
  ASSERT_TRUE(students.Reset(position));
  ASSERT_TRUE(students.Next());
  EXPECT_EQ(students.Position(number), position);
}

TEST_F(KeysTest, DynamicKeyIsNotSupportedForReads) {
  rt::FileInstance& students = rt::ThreadFile(Students());
  ASSERT_TRUE(students.Open());
  rt::KeyInstance& dyno = students.Key("STU:DynoKey");
  EXPECT_FALSE(students.Get(dyno));
  EXPECT_EQ(rt::ErrorCode(), rt::FunctionNotSupported);
  EXPECT_FALSE(students.Set(dyno));
  EXPECT_EQ(rt::ErrorText(), "Function not supported: dynamic key STU:DynoKey");
  EXPECT_EQ(students.Records(dyno), -1);
  auto& record = students.BufferAs<StudentRecord>();
  record.Number = 1;
  ASSERT_TRUE(students.Add());  // the dynamic key is never maintained
}

}  // namespace
}  // namespace school
