// The teacher tree as the user sees it: teachers with their departments, their classes by
// schedule, and each class's enrollments between a header and three footers whose totals
// are the class's own.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/acceptance/teacher_tree_fixture.h"

namespace school::test {
namespace {

using namespace quillmark;

// Two majors, three teachers (two with one last name in different cases, one without a
// department nor classes), Ann Baker's two classes in record order, one with two students,
// one with none, and a class of Carl Adams.
void WriteSmallSchool() {
  SchoolRecords::Major(1, "Computing");
  SchoolRecords::Major(2, "History");
  SchoolRecords::Course(10, "Algebra");
  SchoolRecords::Teacher(1, "Ann", "baker", 1);
  SchoolRecords::Teacher(2, "Carl", "Adams", 2);
  SchoolRecords::Teacher(3, "Dora", "Baker", 0);
  SchoolRecords::Class(101, 10, 1, 5, "MWF 9:00");
  SchoolRecords::Class(100, 10, 1, 6, "TTh 11:00");
  SchoolRecords::Class(102, 10, 2, 7, "Sat 8:00");
  SchoolRecords::Student(1, "Eve", "zimmer", 1, 2027, "555-0101");
  SchoolRecords::Student(2, "Finn", "Young", 2, 2028, "555-0102");
  SchoolRecords::Enrolled(1, 101, 80, 0, 95);
  SchoolRecords::Enrolled(2, 101, 60, 0, 71);
}

TEST_F(TeacherTreeTest, RowsOfEveryLevelShowTheirTextsColoursIconsStylesAndLevels) {
  StartProgram();
  Write(WriteSmallSchool);
  OpenTree();
  Enlarge();
  ASSERT_EQ(Names(), (std::vector<std::string>{"Carl Adams", "Ann baker", "Dora Baker"}));
  Expand(2);
  Expand(3);

  const std::string header = "Tahoma 7 " + std::to_string(0x12BC);
  const std::string footer = "Tahoma 9 700";
  const std::string teacher = "Arial 11 700";
  // Per row: texts of columns 1-9, the colours of column 1, of columns 2-4, of columns 5-8
  // and of column 9 (text, background), the icon, the style of column 1, of columns 2-4
  // and of 5-8 and 9, and the tree level.
  struct Colours {
    int32_t text, back;
  };
  const struct Row {
    std::vector<std::string> texts;
    Colours c1, c2to4, c5to8, c9;
    std::string icon;
    std::string s1, s2to4, s5to8, s9;
    int level;
    std::vector<int32_t> gradeBacks = {};  // the grade cells' backgrounds, by letter
  } rows[] = {
      {{"Carl Adams", "", "History", "", "", "", "", "", ""},
       {kTeacherText, kPaleYellow},
       {kDarkBlue, kPaleYellow},
       {kDarkBlue, kPaleYellow},
       {kDarkBlue, kWhite},
       "~CLOSED.ICO",
       teacher,
       "",
       "",
       "",
       -1},
      {{"Ann baker", "", "Computing", "", "", "", "", "", ""},
       {kTeacherText, kPaleYellow},
       {kDarkBlue, kPaleYellow},
       {kDarkBlue, kPaleYellow},
       {kDarkBlue, kWhite},
       "~OPENED.ICO",
       teacher,
       "",
       "",
       "",
       1},
      {{"MWF 9:00", "", "", "", "", "", "", "", ""},
       {kSteelBlue, kPaleYellow},
       {kSteelBlue, kPaleYellow},
       {kSteelBlue, kPaleYellow},
       {kSteelBlue, kWhite},
       "~OPENED.ICO",
       "",
       "",
       "",
       "",
       2},
      {{"Student", "Student #", "Major", "Grad", "Phone", "Mid", "Final", "Paper", ""},
       {kBlack, kLightGrey},
       {kBlack, kLightGrey},
       {kBlack, kLightGrey},
       {kBlack, kWhite},
       "~OPENED.ICO",
       header,
       header,
       header,
       header,
       3},
      {{"Finn Young", "2", "History", "2028", "555-0102", " 60", "", " 71", ""},
       {kBlack, kWhite},
       {kBlack, kWhite},
       {kBlack, kWhite},
       {kWhite, kWhite},
       "~BLANK.ICO",
       "",
       "",
       "",
       "",
       4,
       {0x0000FF, kGradeGrey, 0xDAF4FF}},
      {{"Eve zimmer", "1", "Computing", "2027", "555-0101", " 80", "", " 95", ""},
       {kBlack, kWhite},
       {kBlack, kWhite},
       {kBlack, kWhite},
       {kWhite, kWhite},
       "~BLANK.ICO",
       "",
       "",
       "",
       "",
       4,
       {0xDAF4FF, kGradeGrey, 0x00D7FF}},
      {{"Enrollment: 2", "", "", "", "  Avg Score:", "70", "", "83", ""},
       {kWhite, kTeal},
       {kWhite, kTeal},
       {kWhite, kTeal},
       {kWhite, kWhite},
       "",
       footer,
       footer,
       footer,
       "",
       4},
      {{"", "", "", "", "  Low Score:", "60", "", "71", ""},
       {kWhite, kWhite},
       {kWhite, kWhite},
       {kWhite, kTeal},
       {kWhite, kWhite},
       "",
       "",
       "",
       footer,
       "",
       4},
      {{"", "", "", "", " High Score:", "80", "", "95", ""},
       {kWhite, kWhite},
       {kWhite, kWhite},
       {kWhite, kTeal},
       {kWhite, kWhite},
       "",
       "",
       "",
       footer,
       "",
       4},
      {{"TTh 11:00", "", "", "", "", "", "", "", ""},
       {kSteelBlue, kPaleYellow},
       {kSteelBlue, kPaleYellow},
       {kSteelBlue, kPaleYellow},
       {kSteelBlue, kWhite},
       "~BLANK.ICO",
       "",
       "",
       "",
       "",
       2},
      {{"Dora Baker", "", "", "", "", "", "", "", ""},
       {kTeacherText, kPaleYellow},
       {kDarkBlue, kPaleYellow},
       {kDarkBlue, kPaleYellow},
       {kDarkBlue, kWhite},
       "~BLANK.ICO",
       teacher,
       "",
       "",
       "",
       1},
  };
  const std::vector<int64_t> shown = driver.ListShownEntries(kTeacherTree, kList);
  ASSERT_EQ(shown.size(), std::size(rows));
  for (size_t r = 0; r < std::size(rows); ++r) {
    const Row& row = rows[r];
    const int64_t entry = shown[r];
    SCOPED_TRACE(row.texts[0] + row.texts[4]);
    EXPECT_EQ(Texts(entry), row.texts);
    for (int column = 1; column <= 9; ++column) {
      SCOPED_TRACE(column);
      const auto cell = Cell(entry, column);
      ASSERT_TRUE(cell);
      Colours c = column == 1 ? row.c1 : column <= 4 ? row.c2to4 : column <= 8 ? row.c5to8 : row.c9;
      if (column >= 6 && column <= 8 && !row.gradeBacks.empty())
        c.back = row.gradeBacks[static_cast<size_t>(column - 6)];
      EXPECT_EQ(cell->colors, (rt::ListColors{c.text, c.back, -1, -1}));
      EXPECT_EQ(Font(entry, column), column == 1   ? row.s1
                                     : column <= 4 ? row.s2to4
                                     : column <= 8 ? row.s5to8
                                                   : row.s9);
    }
    EXPECT_EQ(Cell(entry, 1)->icon, row.icon);
    EXPECT_EQ(Cell(entry, 1)->level, row.level);
  }
  // Column 5 of the footers, as the queue holds it.
  EXPECT_EQ(Cell(shown[6], 5)->text.substr(0, 15), "  Avg Score:   ");
  EXPECT_EQ(Cell(shown[7], 5)->text.substr(0, 15), "  Low Score:   ");
  EXPECT_EQ(Cell(shown[8], 5)->text.substr(0, 15), " High Score:   ");
}

// One teacher whose classes are opened one after another: each class's footers show its
// own totals, never a value left over from the class before or the reset values of the
// lowest and highest grades; a grade none of a class's enrollments has above 0 shows empty
// cells, decided grade by grade.
TEST_F(TeacherTreeTest, FootersShowEachClasssOwnTotalsAndEmptyCellsForGradesNotGiven) {
  struct Grades {
    int mid, final, paper;
  };
  const struct Case {
    const char* schedule;
    std::vector<Grades> enrolled;
    std::vector<std::string> average, low, high;  // columns 1, 5, 6, 7, 8
  } cases[] = {
      // First class opened: nothing graded yet.
      {"A none graded",
       {{0, 0, 0}, {0, 0, 0}},
       {"Enrollment: 2", "  Avg Score:", "", "", ""},
       {"", "  Low Score:", "", "", ""},
       {"", " High Score:", "", "", ""}},
      // 0 is left out: (55 + 98) / 2 = 76.5 rounds to 77.
      {"B midterms",
       {{0, 50, 10}, {55, 60, 0}, {98, 70, 0}},
       {"Enrollment: 3", "  Avg Score:", "77", "60", "10"},
       {"", "  Low Score:", "55", "50", "10"},
       {"", " High Score:", "98", "70", "10"}},
      // After a class with finals and papers: those cells are empty, not the earlier ones.
      {"C no finals",
       {{80, 0, 0}, {91, 0, 0}},
       {"Enrollment: 2", "  Avg Score:", "86", "", ""},
       {"", "  Low Score:", "80", "", ""},
       {"", " High Score:", "91", "", ""}},
      {"D one hundred",
       {{100, 100, 100}},
       {"Enrollment: 1", "  Avg Score:", "100", "100", "100"},
       {"", "  Low Score:", "100", "100", "100"},
       {"", " High Score:", "100", "100", "100"}},
      // Written past the forms: a negative grade counts like 0, 300 saturates the byte.
      {"E out of range",
       {{-5, 0, 300}},
       {"Enrollment: 1", "  Avg Score:", "", "", "300"},
       {"", "  Low Score:", "", "", "255"},
       {"", " High Score:", "", "", "255"}},
  };
  StartProgram();
  Write([&cases] {
    SchoolRecords::Major(1, "Computing");
    SchoolRecords::Course(10, "Algebra");
    SchoolRecords::Teacher(1, "Ann", "Baker", 1);
    int32_t klass = 100, student = 0;
    for (const Case& c : cases) {
      SchoolRecords::Class(++klass, 10, 1, 5, c.schedule);
      for (const Grades& g : c.enrolled) {
        ++student;
        SchoolRecords::Student(student, "S", "Student" + std::to_string(student));
        SchoolRecords::Enrolled(student, klass, g.mid, g.final, g.paper);
      }
    }
  });
  OpenTree();
  Enlarge();
  Expand(driver.ListShownEntries(kTeacherTree, kList).at(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schedule);
    const std::vector<std::string> names = Names();
    const auto at = std::find(names.begin(), names.end(), c.schedule);
    ASSERT_NE(at, names.end());
    Expand(
        driver.ListShownEntries(kTeacherTree, kList).at(static_cast<size_t>(at - names.begin())));
    const std::vector<int64_t> shown = driver.ListShownEntries(kTeacherTree, kList);
    // The class, its header and enrollments, then the three footers in their order.
    const size_t first = static_cast<size_t>(at - names.begin()) + 2 + c.enrolled.size();
    ASSERT_LT(first + 2, shown.size());
    EXPECT_EQ(Footer(shown[first]), c.average);
    EXPECT_EQ(Footer(shown[first + 1]), c.low);
    EXPECT_EQ(Footer(shown[first + 2]), c.high);
    // Closed again to keep the list short; the totals stay as this class left them.
    Expand(shown[static_cast<size_t>(at - names.begin())]);
  }
}

}  // namespace
}  // namespace school::test
