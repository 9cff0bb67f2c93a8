// Views over the school's files: joins, orders, cursor rules, positions, counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/data/fields.h"
#include "runtime/files/position.h"
#include "runtime/files/view.h"
#include "runtime/filter/binding.h"
#include "school/dictionary/files.h"
#include "school/windows/quillmark_tree.h"
#include "tests/runtime/files/temp_dir.h"
#include "tests/school/school_views.h"

namespace school::test {
namespace {

using rt::ErrorCode;
using Rows = std::vector<std::string>;

class ViewTest : public rt::test::TempDirTest {
 protected:
  // The base set-up runs first, so the temporary directory exists before the school's files are
  // opened and its data set is added. Each test of this fixture starts from that same data.
  void SetUp() override {
    rt::test::TempDirTest::SetUp();
    OpenAllFiles();
    AddSchool();
  }

  // Gets the thread's instance for the declaration and opens it. A failed open is recorded without
  // stopping the test, and the order and filter are still set on the instance returned. An empty
  // filter passes every row.
  static rt::ViewInstance& Open(const rt::ViewDeclaration& declaration, std::string_view order,
                                std::string_view filter = {}) {
    rt::ViewInstance& view = rt::ThreadView(declaration);
    EXPECT_TRUE(view.Open()) << rt::ErrorText();
    view.SetOrder(order);
    view.SetFilter(filter);
    return view;
  }
};

// One table row of the view cases. The labels pick the fields read for each row. Each expected
// string holds those fields' values joined by '|', in forward order.
struct ViewCase {
  const char* name;
  // A function rather than a reference, so each case calls one of the school's view functions to
  // get its declaration.
  const rt::ViewDeclaration& (*declaration)();
  const char* order;
  const char* filter;
  std::vector<std::string> labels;
  Rows expected;
};

// The report views of the two report Parts and the browse views, on the data set.
const std::vector<ViewCase> kViewCases = {
    {"ClassSchedules1",
     ClassSchedules1View,
     "+ENR:StudentNumber,+ENR:ClassNumber",
     "",
     {"ENR:StudentNumber", "CLA:ClassNumber", "TEA:LASTNAME", "COU:DESCRIPTION", "STU:LASTNAME"},
     {"1|1000|Smith|Algebra|Adams", "1|1002||biology|Adams", "2|1000|Smith|Algebra|baker",
      "2|1002||biology|baker", "3|1001|Jones|Algebra|Clark",
      // Class 0 finds no class (an OPT key), so no teacher or course is looked up.
      "4|0|||Davis"}},
    {"ClassSchedules2: a teacher without classes is absent",
     ClassSchedules2View,
     "+TEA:LASTNAME",
     "CLA:TeacherNumber <> 0",
     {"TEA:LASTNAME", "CLA:ClassNumber", "COU:DESCRIPTION"},
     {"Jones|1001|Algebra", "Smith|1000|Algebra", "Smith|1003|biology"}},
    {"AttendanceSheets: classes without enrollments are absent",
     AttendanceSheetsView,
     "+COU:DESCRIPTION",
     "ENR:StudentNumber <> 0",
     {"COU:DESCRIPTION", "CLA:ClassNumber", "TEA:LASTNAME", "ENR:StudentNumber", "STU:LASTNAME"},
     {"Algebra|1000|Smith|1|Adams", "Algebra|1000|Smith|2|baker", "Algebra|1001|Jones|3|Clark",
      "biology|1002||1|Adams", "biology|1002||2|baker"}},
    {"AttendanceSheets unfiltered: outer joins give cleared rows",
     AttendanceSheetsView,
     "+COU:DESCRIPTION",
     "",
     {"COU:DESCRIPTION", "CLA:ClassNumber", "TEA:LASTNAME", "ENR:StudentNumber", "STU:LASTNAME"},
     {"Algebra|1000|Smith|1|Adams", "Algebra|1000|Smith|2|baker", "Algebra|1001|Jones|3|Clark",
      "biology|1002||1|Adams", "biology|1002||2|baker", "biology|1003|Smith|0|",
      // No class: the enrollment of class 0 is not matched on the cleared class number.
      "Chemistry|0||0|"}},
    {"EnrollSummary",
     EnrollSummaryView,
     "+COU:DESCRIPTION",
     "ENR:StudentNumber <> 0",
     {"COU:DESCRIPTION", "CLA:ClassNumber", "ENR:StudentNumber"},
     {"Algebra|1000|1", "Algebra|1000|2", "Algebra|1001|3", "biology|1002|1", "biology|1002|2"}},
    {"FinalGrades",
     FinalGradesView,
     "+STU:LASTNAME",
     "ENR:StudentNumber <> 0",
     {"STU:LASTNAME", "ENR:ClassNumber", "TEA:LASTNAME", "COU:DESCRIPTION"},
     {"Adams|1000|Smith|Algebra", "Adams|1002||biology", "baker|1000|Smith|Algebra",
      "baker|1002||biology", "Clark|1001|Jones|Algebra", "Davis|0||"}},
    {"StudentIDs",
     StudentIDsView,
     "+STU:LASTNAME",
     "",
     {"STU:LASTNAME", "STU:NUMBER"},
     {"Adams|1", "baker|2", "Clark|3", "Davis|4"}},
    {"BrowseClasses: a class without teacher has a row",
     BrowseClassesView,
     "+CLA:CourseNumber,+CLA:ClassNumber",
     "",
     {"CLA:ClassNumber", "COU:DESCRIPTION", "TEA:LASTNAME"},
     {"1000|Algebra|Smith", "1001|Algebra|Jones", "1002|biology|", "1003|biology|Smith"}},
    {"BrowseCourses",
     BrowseCoursesView,
     "+COU:DESCRIPTION",
     "",
     {"COU:NUMBER", "COU:DESCRIPTION"},
     {"100|Algebra", "101|biology", "102|Chemistry"}},
    {"BrowseEnrollment by class",
     BrowseEnrollmentView,
     "+ENR:ClassNumber,+ENR:StudentNumber",
     "",
     {"ENR:ClassNumber", "ENR:StudentNumber", "STU:LASTNAME"},
     {"0|4|Davis", "1000|1|Adams", "1000|2|baker", "1001|3|Clark", "1002|1|Adams", "1002|2|baker"}},
    {"BrowseMajors",
     BrowseMajorsView,
     "+MAJ:DESCRIPTION",
     "",
     {"MAJ:DESCRIPTION"},
     {"History", "Math"}},
    {"BrowseStudents by grad year, latest first: a missing major still has a row",
     BrowseStudentsView,
     "-STU:GRADYEAR,+STU:LASTNAME,+STU:FIRSTNAME",
     "",
     {"STU:GRADYEAR", "STU:LASTNAME", "MAJ:DESCRIPTION"},
     {"2011|Davis|Math", "2010|Adams|Math", "2010|Clark|", "2009|baker|History"}},
    {"BrowseTeachers by department",
     BrowseTeachersView,
     "+TEA:Department",
     "",
     {"TEA:LASTNAME", "MAJ:DESCRIPTION"},
     {"Smith|Math", "Young|Math", "Jones|History", "Brown|"}},
};

// Each case is read forwards with Next and backwards with Previous. The backward rows, put back in
// order, must equal the forward rows, so both directions see the same joins and the same filter.
TEST_F(ViewTest, ReportAndBrowseViewsGiveTheExpectedRowsBothWays) {
  for (const ViewCase& c : kViewCases) {
    SCOPED_TRACE(c.name);
    rt::ViewInstance& view = Open(c.declaration(), c.order, c.filter);
    EXPECT_EQ(ReadRows(view, c.labels), c.expected);
    // With true, ReadRows reads with Previous and gives the rows last-first; reversing them below
    // makes them comparable with the expected rows.
    const Rows backward = ReadRows(view, c.labels, true);
    EXPECT_EQ(Rows(backward.rbegin(), backward.rend()), c.expected);
    // Two cases share AttendanceSheetsView, so each view is closed before the next case opens one.
    view.Close();
  }
}

// The hint of 1, 3 or 100 rows must never change what is read one row at a time in either
// direction, whether it is below, near or above the case's row count.
TEST_F(ViewTest, RowsExpectedAtOnceAreTheRowsReadOneByOne) {
  for (const ViewCase& c : kViewCases) {
    rt::ViewInstance& view = Open(c.declaration(), c.order, c.filter);
    for (const int expected : {1, 3, 100}) {
      for (const bool backward : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (backward ? ", backward, " : ", ") +
                     std::to_string(expected) + " expected");
        // Set again for each hint and direction, so every pass starts at the start, or at the end
        // when reading with Previous.
        ASSERT_TRUE(view.Set()) << rt::ErrorText();
        view.ExpectRows(expected);
        Rows rows;
        while (backward ? view.Previous() : view.Next())
          rows.push_back(Values(c.labels));
        // Running off the end gives RecordNotAvailable; any other code means the loop stopped on a
        // failure, not at the end.
        EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable) << rt::ErrorText();
        if (backward) std::reverse(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.expected);
      }
    }
    view.Close();
  }
}

// Chemistry has no class, so its row clears the Classes and Enrollment joins.
TEST_F(ViewTest, ClearedJoinsEmptyNumbersTextsAndMemoAndLeaveNoCurrentRecord) {
  rt::ViewInstance& view = Open(CourseEnrollmentView(), "+COU:DESCRIPTION");
  ASSERT_TRUE(view.Set());
  // The empty loop stops either on the Chemistry row or at the end of the view; the error code
  // checked next tells which.
  while (view.Next() && Values({"COU:DESCRIPTION"}) != "Chemistry") {
  }
  // A zero code proves the loop stopped on Chemistry rather than at the end.
  ASSERT_EQ(ErrorCode(), 0) << rt::ErrorText();
  // A cleared join zeroes numbers and empties texts, so a cleared class reads as "0|0|".
  EXPECT_EQ(Values({"CLA:ClassNumber", "CLA:CourseNumber", "CLA:SCHEDULEDTIME"}), "0|0|");
  // The course itself was found, so its memo is still read on this row.
  EXPECT_EQ(Values({"COU:CompleteDescription"}), "About Chemistry");
  // A cleared file has no current record: id 0. The found course keeps a nonzero id.
  EXPECT_EQ(rt::ThreadFile(Classes()).CurrentId(), 0);
  EXPECT_EQ(rt::ThreadFile(Enrollment()).CurrentId(), 0);
  EXPECT_NE(rt::ThreadFile(Courses()).CurrentId(), 0);
  // A Put of a cleared file has no record to write.
  EXPECT_FALSE(rt::ThreadFile(Classes()).Put());
  // With no current record, Put has nothing to write and fails with RecordNotAvailable.
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
}

// Both joins link to MAJ:NUMBER, so they are siblings: each major gives every student-and-teacher
// pair. Math has two students and two teachers, giving 2×2 = 4 rows, with the first join's student
// varying slowest. History gives 1×1 = 1 row. Clark and Brown match no major and appear nowhere.
TEST_F(ViewTest, SiblingJoinsGiveEveryCombinationInTheirKeysOrder) {
  static const rt::ViewDeclaration product({
      .primary = &Majors(),
      .joins = {{.file = &Students(), .key = "STU:MajorKey", .links = {"MAJ:NUMBER"}},
                {.file = &Teachers(), .key = "TEA:KeyDepartment", .links = {"MAJ:NUMBER"}}},
  });
  rt::ViewInstance& view = Open(product, "+MAJ:NUMBER");
  const std::vector<std::string> labels = {"MAJ:DESCRIPTION", "STU:LASTNAME", "TEA:LASTNAME"};
  const Rows expected = {"Math|Adams|Smith", "Math|Adams|Young", "Math|Davis|Smith",
                         "Math|Davis|Young", "History|baker|Jones"};
  EXPECT_EQ(ReadRows(view, labels), expected);
  const Rows backward = ReadRows(view, labels, true);
  EXPECT_EQ(Rows(backward.rbegin(), backward.rend()), expected);
}

// An order must name a key's leading components with that key's directions, in any case and with
// spaces around it. Any other text is refused with FunctionNotSupported.
TEST_F(ViewTest, OrdersAreKeysOrTextsNamingTheirComponents) {
  struct OrderCase {
    const char* order;
    int error;
    const char* first;  // last name of the first row
  };
  // The refused orders: the grade year ascending, where only -STU:GRADYEAR is accepted; a field no
  // key orders by; a pair of components no key has; and an unknown field.
  const OrderCase cases[] = {
      {"+STU:LASTNAME", 0, "Adams"},
      {" stu:lastname ", 0, "Adams"},
      {"-STU:GRADYEAR", 0, "Davis"},  // a leading part names STU:KeyGradYear
      {"+STU:Major,+STU:LASTNAME", 0, "Adams"},
      {"", 0, "Adams"},  // record order
      {"+STU:GRADYEAR", rt::FunctionNotSupported, ""},
      {"+STU:CITY", rt::FunctionNotSupported, ""},
      {"+STU:LASTNAME,+STU:NUMBER", rt::FunctionNotSupported, ""},
      {"+NO:SUCH", rt::FunctionNotSupported, ""},
  };
  rt::ViewInstance& view = Open(StudentIDsView(), "");
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.order);
    view.SetOrder(c.order);
    // Set succeeds exactly when the order is accepted.
    EXPECT_EQ(view.Set(), c.error == 0);
    // OrderText keeps the text as given, even when Set refuses it.
    EXPECT_EQ(view.OrderText(), c.order);
    EXPECT_EQ(ErrorCode(), c.error) << rt::ErrorText();
    if (c.error != 0) {
      // After a refused Set the view has no position, so Next fails as well.
      EXPECT_FALSE(view.Next());
      continue;
    }
    ASSERT_TRUE(view.Next()) << rt::ErrorText();
    EXPECT_EQ(Values({"STU:LASTNAME"}), c.first);
  }
  // An order given as a key object leaves OrderText empty. Rows come in that key's order: 2011
  // Davis, then the two 2010 students Adams and Clark, then 2009 baker.
  view.SetOrder(rt::ThreadFile(Students()).Key("STU:KeyGradYear"));
  EXPECT_EQ(view.OrderText(), "");
  EXPECT_EQ(ReadRows(view, {"STU:LASTNAME"}), (Rows{"Davis", "Adams", "Clark", "baker"}));
  // STU:DynoKey is refused as an order, and so is any key of another file.
  view.SetOrder(rt::ThreadFile(Students()).Key("STU:DynoKey"));
  EXPECT_FALSE(view.Set());
  EXPECT_EQ(ErrorCode(), rt::FunctionNotSupported);
  view.SetOrder(rt::ThreadFile(Teachers()).Key("TEA:KeyLastName"));
  EXPECT_FALSE(view.Set());
  EXPECT_EQ(ErrorCode(), rt::FunctionNotSupported);
}

// The expected rows are Jones|1001, Smith|1000 and Smith|1003.
TEST_F(ViewTest, CursorRulesAtTheEndsLeaveTheBuffersAlone) {
  rt::ViewInstance& view = Open(ClassSchedules2View(), "+TEA:LASTNAME", "CLA:TeacherNumber <> 0");
  const std::vector<std::string> labels = {"TEA:LASTNAME", "CLA:ClassNumber"};
  // Next before any Set fails with RecordNotAvailable rather than reading.
  EXPECT_FALSE(view.Next());  // not set
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
  ASSERT_TRUE(view.Set());
  // Previous straight after Set reads the last row.
  ASSERT_TRUE(view.Previous()) << rt::ErrorText();  // right after Set: the last row
  EXPECT_EQ(Values(labels), "Smith|1003");
  // A failed Next at the end leaves the buffers holding the last row read. The following Previous
  // reads that same row again, not the one before it.
  EXPECT_FALSE(view.Next());
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
  EXPECT_EQ(Values(labels), "Smith|1003");
  ASSERT_TRUE(view.Previous());
  EXPECT_EQ(Values(labels), "Smith|1003");
  // Two steps back from Smith|1003: first Smith|1000, then Jones|1001.
  ASSERT_TRUE(view.Previous());
  ASSERT_TRUE(view.Previous());
  EXPECT_EQ(Values(labels), "Jones|1001");
  // Brown, before Jones, has no class: the filter skips him on the way to the start. What
  // his row put in the buffers, the memo and the current records is taken back.
  rt::ThreadFile(Teachers()).BufferAs<TeacherRecord>().City = "edited";
  rt::ThreadFile(Courses()).Memo().Assign(rt::Cell::OfText("kept"));
  const int64_t jones = rt::ThreadFile(Teachers()).CurrentId();
  const int64_t algebra = rt::ThreadFile(Courses()).CurrentId();
  // Brown's class join is cleared, so CLA:TeacherNumber is 0 and the filter rejects his row. With
  // no earlier row, Previous fails.
  EXPECT_FALSE(view.Previous());
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
  EXPECT_EQ(Values(labels), "Jones|1001");
  EXPECT_EQ(Values({"TEA:CITY"}), "edited");
  EXPECT_EQ(rt::Clip(rt::ThreadFile(Courses()).Memo().Text()), "kept");
  EXPECT_EQ(rt::ThreadFile(Teachers()).CurrentId(), jones);
  EXPECT_EQ(rt::ThreadFile(Courses()).CurrentId(), algebra);
  EXPECT_NE(algebra, 0);
  // Past the start, Previous keeps failing. Next reads the first row, Jones again, not the row
  // after Jones.
  EXPECT_FALSE(view.Previous());
  ASSERT_TRUE(view.Next());
  EXPECT_EQ(Values(labels), "Jones|1001");
}

TEST_F(ViewTest, PositionsResetAndRegetFollowTheRowIdentityRule) {
  rt::ViewInstance& view = Open(AttendanceSheetsView(), "+COU:DESCRIPTION");
  const std::vector<std::string> labels = {"CLA:ClassNumber", "ENR:StudentNumber"};
  ASSERT_TRUE(view.Set());
  // Before any row is read there is no position: an empty text and RecordNotAvailable.
  EXPECT_EQ(view.Position(), "");
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
  std::vector<std::string> positions;
  Rows rows;
  while (view.Next()) {
    positions.push_back(view.Position());
    rows.push_back(Values(labels));
  }
  // The unfiltered attendance view has 7 rows. Each position holds one part of kPositionSize per
  // file, and the view has 5 files.
  ASSERT_EQ(positions.size(), 7u);
  for (const std::string& position : positions)
    EXPECT_EQ(position.size(), 5 * rt::kPositionSize);
  // The Chemistry row: every joined part blank.
  EXPECT_EQ(positions[6].substr(rt::kPositionSize), std::string(4 * rt::kPositionSize, ' '));
  // After the loop the current course is still Chemistry's, the last row read. So this says
  // Algebra's record id is two below Chemistry's: if Chemistry's is n, the first part names n−2.
  EXPECT_EQ(positions[0].substr(0, rt::kPositionSize),
            rt::PositionText(rt::ThreadFile(Courses()).CurrentId() - 2));

  // Reset, then either direction reads that row and goes on from it.
  ASSERT_TRUE(view.Set());
  // Reset only places the view. The following Next reads the row of that position itself and then
  // goes on; Previous after a Reset does the same the other way.
  ASSERT_TRUE(view.Reset(positions[3]));
  ASSERT_TRUE(view.Next()) << rt::ErrorText();
  EXPECT_EQ(Values(labels), rows[3]);
  ASSERT_TRUE(view.Next());
  EXPECT_EQ(Values(labels), rows[4]);
  ASSERT_TRUE(view.Reset(positions[3]));
  ASSERT_TRUE(view.Previous());
  EXPECT_EQ(Values(labels), rows[3]);
  ASSERT_TRUE(view.Previous());
  EXPECT_EQ(Values(labels), rows[2]);
  // Blank join parts are accepted by Reset, and the row read gives the same position back.
  ASSERT_TRUE(view.Reset(positions[6]));  // a row of cleared joins
  ASSERT_TRUE(view.Next());
  EXPECT_EQ(view.Position(), positions[6]);

  // Blank and malformed positions: 33, unpositioned.
  for (const std::string& bad : {std::string(80, ' '), std::string("XYZ")}) {
    EXPECT_FALSE(view.Reset(bad));
    EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
    EXPECT_FALSE(view.Next());
    EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
  }

  // An enrollment gone: Reset fails at the read, never reading a neighbour; Reget: 104.
  ASSERT_TRUE(view.Reset(positions[1]));
  ASSERT_TRUE(view.Next());
  ASSERT_TRUE(rt::ThreadFile(Enrollment()).Delete()) << rt::ErrorText();
  // Reset still succeeds because it reads nothing. The read in Next then fails instead of moving
  // on to the neighbouring row.
  ASSERT_TRUE(view.Reset(positions[1]));
  EXPECT_FALSE(view.Next());
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
  // Reget reads at once and reports a gone record, or a blank position, as RecordNotFound rather
  // than RecordNotAvailable.
  EXPECT_FALSE(view.Reget(positions[1]));
  EXPECT_EQ(ErrorCode(), rt::RecordNotFound);
  EXPECT_FALSE(view.Reget(std::string(80, ' ')));
  EXPECT_EQ(ErrorCode(), rt::RecordNotFound);

  // Reget reads a row whatever the filter; Reset to a filtered row fails.
  view.SetFilter("ENR:StudentNumber <> 0");
  ASSERT_TRUE(view.Set());
  // Reget ignores the filter: Chemistry's student number is 0, yet the row is read.
  ASSERT_TRUE(view.Reget(positions[6])) << rt::ErrorText();
  EXPECT_EQ(Values({"COU:DESCRIPTION", "CLA:ClassNumber"}), "Chemistry|0");
  // Reset to the same row succeeds, but the filtered Next finds no row from there on.
  ASSERT_TRUE(view.Reset(positions[6]));
  EXPECT_FALSE(view.Next());
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
}

// The teacher join is not taken from the teacher part of the position. It is looked up again
// through the class's current TeacherNumber.
TEST_F(ViewTest, AUniqueKeyJoinIsLookedUpAgainFromTheCurrentLinks) {
  rt::ViewInstance& view = Open(BrowseClassesView(), "+CLA:ClassNumber");
  ASSERT_TRUE(view.Set());
  ASSERT_TRUE(view.Next());
  EXPECT_EQ(Values({"CLA:ClassNumber", "TEA:LASTNAME"}), "1000|Smith");
  const std::string position = view.Position();
  auto& classes = rt::ThreadFile(Classes());
  classes.BufferAs<ClassRecord>().TeacherNumber = 11;
  // The view's read made class 1000 the current record, so this Put writes the class with its new
  // teacher number.
  ASSERT_TRUE(classes.Put()) << rt::ErrorText();  // the view's read made it current
  ASSERT_TRUE(view.Reset(position));
  ASSERT_TRUE(view.Next()) << rt::ErrorText();
  EXPECT_EQ(Values({"CLA:ClassNumber", "TEA:LASTNAME"}), "1000|Jones");
  ASSERT_TRUE(view.Reget(position)) << rt::ErrorText();
  EXPECT_EQ(Values({"TEA:LASTNAME"}), "Jones");
  // The teacher part now names Jones's record, so the position differs from the one taken before
  // the Put.
  EXPECT_NE(view.Position(), position);
}

// Each Put is checked against the version of that record the view last read.
TEST_F(ViewTest, APutAfterAViewReadIsCheckedAgainstTheVersionRead) {
  rt::ViewInstance& view = Open(BrowseStudentsView(), "+STU:LASTNAME");
  ASSERT_TRUE(view.Set());
  ASSERT_TRUE(view.Next());
  ASSERT_EQ(Values({"MAJ:DESCRIPTION"}), "Math");
  auto& dept = rt::ThreadFile(Dept());
  ASSERT_TRUE(dept.Open());
  dept.BufferAs<DeptRecord>().Number = 1;
  ASSERT_TRUE(dept.Get(dept.Key("DEP:KeyNumber")));
  dept.BufferAs<DeptRecord>().Description = "Mathematics";
  // Record 1 is got and written through Dept. This write changes the record the view read for
  // Adams's major.
  ASSERT_TRUE(dept.Put());
  auto& majors = rt::ThreadFile(Majors());
  majors.BufferAs<MajorRecord>().Description = "Maths";
  // So the Majors Put, checked against the version the view read, fails with RecordChanged.
  EXPECT_FALSE(majors.Put());
  EXPECT_EQ(ErrorCode(), rt::RecordChanged);
  ASSERT_TRUE(view.Next());
  auto& students = rt::ThreadFile(Students());
  students.BufferAs<StudentRecord>().City = "Boston";
  // The student just read is unchanged since that read, so its Put succeeds.
  EXPECT_TRUE(students.Put()) << rt::ErrorText();
}

// A view read fills the blob or memo only when the view projects or filters it. Each read replaces
// what an earlier read of another view left in the buffer.
TEST_F(ViewTest, MemoAndBlobAreReadOnlyWhenProjectedOrFiltered) {
  rt::ViewInstance& browse = Open(BrowseStudentsView(), "+STU:LASTNAME");
  ASSERT_TRUE(browse.Set());
  ASSERT_TRUE(browse.Next());
  EXPECT_EQ(rt::ThreadFile(Students()).Blob(), "");
  const std::string adams = browse.Position();
  rt::ViewInstance& cards = Open(StudentIDsView(), "+STU:LASTNAME");
  ASSERT_TRUE(cards.Set());
  ASSERT_TRUE(cards.Next());
  EXPECT_EQ(rt::ThreadFile(Students()).Blob(), "photo of Adams");
  ASSERT_TRUE(browse.Next());
  EXPECT_EQ(rt::ThreadFile(Students()).Blob(), "");
  // A row got again by its position is a record to change: it comes whole.
  ASSERT_TRUE(browse.Reget(adams));
  EXPECT_EQ(rt::ThreadFile(Students()).Blob(), "photo of Adams");

  // Of the reports, only the ID cards read the photograph and only the course enrollment
  // the course memo.
  for (const auto view : {FinalGradesView, ClassSchedules1View}) {
    // Cleared first, so an empty blob after the read shows these reports never load the
    // photograph.
    rt::ThreadFile(Students()).Blob().clear();
    // An empty order reads in record order, and the check confirms some rows were read.
    EXPECT_EQ(ReadRows(Open(view(), ""), {"STU:NUMBER"}).empty(), false);
    EXPECT_EQ(rt::ThreadFile(Students()).Blob(), "");
  }
  // The tree windows' enrollment level reads every field of the student but the photograph.
  static const rt::ViewDeclaration treeEnrollment(EnrollmentViewSpec());
  rt::ViewInstance& tree = Open(treeEnrollment, "+ENR:ClassNumber,+ENR:StudentNumber");
  EXPECT_EQ(ReadRows(tree, {"ENR:ClassNumber", "STU:NUMBER", "STU:LASTNAME", "STU:GRADYEAR",
                            "MAJ:DESCRIPTION"}),
            (Rows{"0|4|Davis|2011|Math", "1000|1|Adams|2010|Math", "1000|2|baker|2009|History",
                  "1001|3|Clark|2010|", "1002|1|Adams|2010|Math", "1002|2|baker|2009|History"}));
  // A value left in the blob is emptied by the next row read, not kept.
  rt::ThreadFile(Students()).Blob() = "left over";
  // Davis's class 0 row comes first, so the second row is Adams.
  ASSERT_TRUE(tree.Set() && tree.Next() && tree.Next());
  EXPECT_EQ(Values({"STU:LASTNAME"}), "Adams");
  EXPECT_EQ(rt::ThreadFile(Students()).Blob(), "");
  // On the Chemistry row, the last row, these views leave the memo empty. CourseEnrollmentView
  // reads it.
  for (const auto view : {AttendanceSheetsView, EnrollSummaryView}) {
    EXPECT_EQ(ReadRows(Open(view(), "+COU:DESCRIPTION"), {"COU:CompleteDescription"}).back(), "");
  }
  EXPECT_EQ(ReadRows(Open(CourseEnrollmentView(), "+COU:DESCRIPTION"), {"COU:CompleteDescription"})
                .back(),
            "About Chemistry");

  rt::ViewInstance& courses = Open(BrowseCoursesView(), "+COU:DESCRIPTION");
  // BrowseCourses does not read the memo, so every row shows it empty until a Reget reads the
  // whole record.
  EXPECT_EQ(ReadRows(courses, {"COU:CompleteDescription"}), (Rows{"", "", ""}));
  ASSERT_TRUE(courses.Set() && courses.Next());
  ASSERT_TRUE(courses.Reget(courses.Position()));
  EXPECT_EQ(Values({"COU:CompleteDescription"}), "About Algebra");
  // A filter on the memo makes the view read it. "ABOUT ALGEBRA" sorts below "ABOUT B" and is
  // dropped; biology and Chemistry pass.
  courses.SetFilter("UPPER(COU:CompleteDescription) >= UPPER('about b')");
  EXPECT_EQ(ReadRows(courses, {"COU:CompleteDescription"}),
            (Rows{"About biology", "About Chemistry"}));

  // The view binds its files' names innermost at Set, so the memo's label names the
  // memo even when the caller bound it to something else in a newer level.
  rt::String<20> other;
  other = "about z";
  // The label is bound to "about z" in a newer level. Had the filter used that binding, "ABOUT Z"
  // >= "ABOUT B" would pass all three courses. Two rows show the view's own binding of the memo is
  // used.
  rt::PushBind();
  {
    const rt::BindingGuard guard = rt::Bind("COU:CompleteDescription", other.Ref());
    EXPECT_EQ(ReadRows(courses, {"COU:CompleteDescription"}),
              (Rows{"About biology", "About Chemistry"}));
  }
  // The guard has already undone its binding by now, so PopBind removes only the level pushed
  // above.
  rt::PopBind();
}

// Records gives a count only when each row is one primary record; otherwise it gives -1 with no
// error.
TEST_F(ViewTest, RecordsCountsTheOrderOrItsPushedRangeWhenRowsAreOnePerRecord) {
  rt::ViewInstance& schedules = Open(ClassSchedules1View(), "+ENR:StudentNumber,+ENR:ClassNumber");
  ASSERT_TRUE(schedules.Set());
  // ClassSchedules1 has one row per enrollment, so its count is the 6 enrollments.
  EXPECT_EQ(schedules.Records(), 6);
  rt::ViewInstance& attendance = Open(AttendanceSheetsView(), "+COU:DESCRIPTION");
  ASSERT_TRUE(attendance.Set());
  // Course rows repeat for each class and enrollment, so no count is given.
  EXPECT_EQ(attendance.Records(), -1);
  EXPECT_EQ(ErrorCode(), 0);

  rt::ViewInstance& students = Open(BrowseStudentsView(), "-STU:GRADYEAR");
  struct CountCase {
    const char* filter;
    bool pushdown;
    int64_t expected;
  };
  // In this order: each case counts with the statement of its own filter, never one kept
  // from the case before (another value, field or comparison, another number of terms).
  const CountCase cases[] = {
      {"", true, 4},
      {"STU:GRADYEAR >= 2010", true, 3},
      {"STU:GRADYEAR >= 2011", true, 1},
      {"STU:NUMBER >= 2", true, 3},
      {"STU:GRADYEAR < 2010", true, 1},
      {"(STU:GRADYEAR >= 2010) AND STU:GRADYEAR <= 2010", true, 2},
      {"STU:GRADYEAR >= 2010 AND MAJ:NUMBER <> 0", true, -1},
      {"STU:GRADYEAR >= 2010 OR STU:NUMBER = 2", true, -1},
      {"STU:GRADYEAR >= 2010", false, -1},
      {"", true, 4},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.filter);
    students.SetFilter(c.filter);
    students.SetPushdown(c.pushdown);
    ASSERT_TRUE(students.Set()) << rt::ErrorText();
    EXPECT_EQ(students.Records(), c.expected);
  }
}

TEST_F(ViewTest, ViewFilesFilterTextAndClosing) {
  // Got without Open, the view already lists its five files in declaration order: the primary
  // first, then the joins.
  rt::ViewInstance& view = rt::ThreadView(AttendanceSheetsView());
  EXPECT_TRUE(rt::HasThreadView(AttendanceSheetsView()));
  ASSERT_EQ(view.FileCount(), 5);
  const char* labels[] = {"Courses", "Classes", "Teachers", "Enrollment", "Students"};
  for (int n = 1; n <= 5; ++n)
    EXPECT_EQ(view.File(n).Label(), labels[n - 1]);
  // Set on an unopened view fails with FileNotOpen.
  EXPECT_FALSE(view.Set());  // not open
  EXPECT_EQ(ErrorCode(), rt::FileNotOpen);
  ASSERT_TRUE(view.Open());

  // The filter is kept verbatim and read with from the next Set on.
  view.SetOrder("+COU:DESCRIPTION");
  ASSERT_TRUE(view.Set());
  // Set after the Set above, so it is not applied yet: the loop below still reads all 7 rows.
  view.SetFilter("  ENR:StudentNumber <> 0 ");
  EXPECT_EQ(view.FilterText(), "  ENR:StudentNumber <> 0 ");
  Rows rows;
  while (view.Next())
    rows.push_back(Values({"ENR:StudentNumber"}));
  EXPECT_EQ(rows.size(), 7u);
  // ReadRows works on a view never Set beforehand, so it begins with its own Set, which applies
  // the filter: 5 rows.
  EXPECT_EQ(ReadRows(view, {"ENR:StudentNumber"}).size(), 5u);
  // A filter of only spaces filters nothing.
  view.SetFilter("   ");
  EXPECT_EQ(ReadRows(view, {"ENR:StudentNumber"}).size(), 7u);

  // A closed file: 106 naming it.
  rt::ThreadFile(Students()).Close();
  // A file closed under the view makes Next fail with FileNotOpen, and ErrorFile names that file.
  EXPECT_FALSE(view.Next());
  EXPECT_EQ(ErrorCode(), rt::FileNotOpen);
  EXPECT_EQ(rt::ErrorFile(), "STUDENTS");
  view.Close();
  // A second Close is harmless and sets no error.
  view.Close();
  EXPECT_EQ(ErrorCode(), 0);
  // The view cannot be opened again while one of its files is closed.
  EXPECT_FALSE(view.Open());
  EXPECT_EQ(ErrorCode(), rt::FileNotOpen);
}

// The primary's read names the joined files' schemas: reopened, perhaps attached under
// other names, they are read again from where the view was.
TEST_F(ViewTest, JoinedFilesClosedAndOpenedAgainAreReadOnFromThePoint) {
  rt::ViewInstance& view = Open(ClassSchedules1View(), "+ENR:StudentNumber,+ENR:ClassNumber");
  const std::vector<std::string> labels = {"ENR:StudentNumber", "CLA:ClassNumber", "TEA:LASTNAME",
                                           "STU:LASTNAME"};
  ASSERT_TRUE(view.Set());
  ASSERT_TRUE(view.Next());
  ASSERT_TRUE(view.Next());
  EXPECT_EQ(Values(labels), "1|1002||Adams");
  // Both joined files are closed and opened again in the other order. Reading still goes on from
  // the second row with the third, and the reopened files are read again.
  rt::ThreadFile(Classes()).Close();
  rt::ThreadFile(Students()).Close();
  ASSERT_TRUE(rt::ThreadFile(Students()).Open()) << rt::ErrorText();
  ASSERT_TRUE(rt::ThreadFile(Classes()).Open()) << rt::ErrorText();
  Rows rows;
  while (view.Next())
    rows.push_back(Values(labels));
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable) << rt::ErrorText();
  EXPECT_EQ(rows,
            (Rows{"2|1000|Smith|baker", "2|1002||baker", "3|1001|Jones|Clark", "4|0||Davis"}));
}

TEST(ViewDeclarationTest, MistakesAreRefused) {
  // Refused: no primary; an unknown field; an unknown join key; a link naming an unknown field; no
  // links at all; two links for MAJ:KeyNumber; and the primary joined to itself.
  const rt::ViewSpec bad[] = {
      {.primary = nullptr},
      {.primary = &Students(), .fields = {"STU:NOSUCH"}},
      {.primary = &Students(),
       .joins = {{.file = &Majors(), .key = "MAJ:NoKey", .links = {"STU:Major"}}}},
      {.primary = &Students(),
       .joins = {{.file = &Majors(), .key = "MAJ:KeyNumber", .links = {"STU:NOSUCH"}}}},
      {.primary = &Students(), .joins = {{.file = &Majors(), .key = "MAJ:KeyNumber", .links = {}}}},
      {.primary = &Students(),
       .joins = {{.file = &Majors(),
                  .key = "MAJ:KeyNumber",
                  .links = {"STU:Major", "STU:NUMBER"}}}},
      {.primary = &Students(),
       .joins = {{.file = &Students(), .key = "STU:KeyStudentNumber", .links = {"STU:NUMBER"}}}},
  };
  for (const rt::ViewSpec& spec : bad)
    EXPECT_THROW(rt::ViewDeclaration{spec}, rt::DeclarationError);
}

// CloseThreadFiles removes the thread's view as well as closing its files, so no view is left over
// files already closed.
TEST_F(ViewTest, ViewsCloseAtThreadEndBeforeTheirFiles) {
  rt::ViewInstance& view = Open(FinalGradesView(), "+STU:LASTNAME", "ENR:StudentNumber <> 0");
  ASSERT_TRUE(view.Set());
  ASSERT_TRUE(view.Next());
  rt::CloseThreadFiles();
  EXPECT_FALSE(rt::HasThreadView(FinalGradesView()));
  EXPECT_FALSE(rt::ThreadFile(Students()).IsOpen());
}

}  // namespace
}  // namespace school::test
