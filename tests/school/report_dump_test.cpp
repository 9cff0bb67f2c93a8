// Each report over one small school, its pages compared line by line with a dump kept in
// tests/school/report_pages: a change to a layout shows as the lines it moved. With
// RZ_UPDATE_REPORT_PAGES set the dumps are written instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/school/report_fixture.h"

namespace school::test {
namespace {

// Adds through the table's normal insert path: PrepareNewRecord starts the record, then the
// description goes on the record and the text on the file's memo, and both calls must return 0.
void AddCourseWithMemo(const std::string& title, const std::string& about) {
  ASSERT_EQ(CoursesTableRef->PrepareNewRecord(false), 0);
  CoursesTableRef->Rec().Description = title;
  CoursesTableRef->FILE->Memo().Assign(rt::Cell::OfText(about));
  ASSERT_EQ(CoursesTableRef->Insert(), 0);
}

// Clearing the file first keeps a previous teacher's fields from carrying over; every teacher
// added here gets department kBiology.
void AddTeacherNamed(int32_t number, const std::string& last, const std::string& first) {
  TeachersTableRef->FILE->Clear();
  TeacherRecord& teacher = TeachersTableRef->Rec();
  teacher.Number = number;
  teacher.LastName = last;
  teacher.FirstName = first;
  teacher.Department = kBiology;
  ASSERT_EQ(TeachersTableRef->Insert(), 0);
}

// Two courses, two teachers, three classes, three students with cards, six enrollments.
void AddSmallSchool() {
  using rt::report_test::BmpBytes;
  AddCourseWithMemo("Algebra", "Equations, functions and graphs, with weekly problem sets.");
  AddCourseWithMemo("Poetry", "Reading and writing verse.");
  AddTeacherNamed(kHale, "Hale", "Nora");
  AddTeacherNamed(kOrtiz, "Ortiz", "Luis");
  AddClassAt(kAlgebraClass, kAlgebra, kHale, 101, "MWF 9:00");
  AddClassAt(kLateClass, kAlgebra, kOrtiz, 103, "W 18:00");
  AddClassAt(kPoetryClass, kPoetry, kOrtiz, 102, "TTh 10:00");
  // Jones is added with an empty photograph and Adams with a zip other than the default 2134, so
  // the reports meet both cases.
  AddCardholder(kSmith, "Smith", "Ann", BmpBytes(96, 120));
  AddCardholder(kJones, "Jones", "Bob", "");
  AddCardholder(kAdams, "Adams", "Cy", BmpBytes(150, 100), 94110);
  AddGrades(kSmith, kAlgebraClass, 90, 85, 88);
  AddGrades(kSmith, kPoetryClass, 70, 75, 80);
  AddGrades(kJones, kAlgebraClass, 60, 55, 70);
  AddGrades(kJones, kLateClass, 100, 100, 100);
  AddGrades(kAdams, kAlgebraClass, 78, 82, 91);
  AddGrades(kAdams, kPoetryClass, 95, 92, 99);
}

// A file that cannot be opened reads as an empty string, so a missing dump fails the comparison
// unless the report printed nothing.
std::string Read(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct DumpCase {
  const char* procedure;
  WindowProcedure report;
};

// Lets gtest name a failing case by its procedure instead of printing the struct's bytes.
void PrintTo(const DumpCase& dump, std::ostream* out) {
  *out << dump.procedure;
}

class ReportDumpTest : public SchoolReportTest, public ::testing::WithParamInterface<DumpCase> {};

TEST_P(ReportDumpTest, PrintsThePagesKeptForIt) {
  OnFrame(AddSmallSchool);
  // Preview returns null after its own failed check; the ASSERT stops here before dumping.
  const auto pages = Preview(GetParam().report);
  ASSERT_NE(pages, nullptr);
  const std::string dump = rt::report_test::DumpPages(*pages);
  // For example, the FinalGrades case compares against FinalGrades.txt in the RZ_REPORT_PAGES
  // directory.
  const std::string path = std::string(RZ_REPORT_PAGES) + "/" + GetParam().procedure + ".txt";
  // When set, the dump replaces the kept file and the test passes without comparing.
  if (std::getenv("RZ_UPDATE_REPORT_PAGES")) {
    std::ofstream(path) << dump;
    return;
  }
  EXPECT_EQ(dump, Read(path)) << path;
}

// Each case is named by its procedure, so procedure names must be unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(Reports, ReportDumpTest,
                         ::testing::Values(DumpCase{"ClassSchedules1", ClassSchedules1},
                                           DumpCase{"ClassSchedules2", ClassSchedules2},
                                           DumpCase{"AttendanceSheets", AttendanceSheets},
                                           DumpCase{"CourseEnrollment", CourseEnrollment},
                                           DumpCase{"EnrollSummary", EnrollSummary},
                                           DumpCase{"FinalGrades", FinalGrades},
                                           DumpCase{"StudentIDs", StudentIDs}),
                         [](const auto& test) { return std::string(test.param.procedure); });

}  // namespace
}  // namespace school::test
