// What the course tree shows: courses, their classes and each class's enrollments between
// the column titles and the footer, in their orders, colours, icons and styles; the grade
// cells by the letter scale; the footer's count and averages class by class.
#include <array>
#include <string>
#include <vector>

#include "tests/acceptance/course_tree_fixture.h"

namespace school::test {
namespace {

using namespace quillmark;
using Line = std::vector<std::string>;

constexpr int64_t kWhite = 0xFFFFFF, kBlack = 0, kPaleBlue = 0xFFF0F0, kDarkGrey = 0x707070,
                  kLightGrey = 0xE0E0E0, kTeal = 0x808000, kGrey = 0xB0B0B0, kRed = 0x0000FF,
                  kSalmon = 0x8576FF, kCream = 0xDAF4FF, kOrange = 0x93E3FF, kGold = 0x00D7FF;

class CourseTreeRowsTest : public CourseTreeTest {
 protected:
  void SetUp() override {
    CourseTreeTest::SetUp();
    StartProgram();
    Write(WriteThreeCourses);
    OpenTree();
    Enlarge();
  }
};

TEST_F(CourseTreeRowsTest, EveryLevelShowsItsTextsColoursIconsAndStyles) {
  Expand(2);  // biology
  Expand(4);  // its class 30
  // Styles: 1 "Student Header", 2 "Student Footer" (defined first); 0 the list's own, which
  // the blank style "" is.
  struct Row {
    const char* what;
    Line texts;
    int64_t text, background;
    const char* icon;
    int style;
  };
  const Row rows[] = {
      {"course", {"Algebra", "", "", "", "", "", "", "", ""}, kBlack, kPaleBlue, "~CLOSED.ICO", 0},
      {"course", {"biology", "", "", "", "", "", "", "", ""}, kBlack, kPaleBlue, "~OPENED.ICO", 0},
      {"class without enrollments",
       {"Instructor: Alan Turing", "Room 102", "TTh 10:00", "", "None Enrolled", "", "", "", ""},
       kWhite,
       kDarkGrey,
       "~BLANK.ICO",
       0},
      {"class",
       {"Instructor: Ada Lovelace", "Room 101", "MWF 9:00", "", "", "", "", "", ""},
       kWhite,
       kDarkGrey,
       "~OPENED.ICO",
       0},
      {"header",
       {"Student", "Student #", "Major", "Grad", "Phone", "Mid", "Final", "Paper", ""},
       kBlack,
       kLightGrey,
       "",
       1},
      {"enrollment",
       {"Zoe adams", "100", "Physics", "2027", "555-0100", " 80", "", " 95", ""},
       kBlack,
       kWhite,
       "~BLANK.ICO",
       0},
      {"enrollment",
       {"Bob Adams", "102", "Physics", "2025", "555-0102", "", "", " 65", ""},
       kBlack,
       kWhite,
       "~BLANK.ICO",
       0},
      {"enrollment",
       {"Ann Baker", "101", "History", "2026", "555-0101", " 91", "", "", ""},
       kBlack,
       kWhite,
       "~BLANK.ICO",
       0},
      {"footer",
       {"Enrollment: 3", "", "", "", "      Averages:", "86", "", "80", ""},
       kWhite,
       kTeal,
       "",
       2},
      {"course without classes",
       {"Chemistry", "", "", "", "", "", "", "", ""},
       kBlack,
       kPaleBlue,
       "~BLANK.ICO",
       0},
  };
  ASSERT_EQ(driver.ListShownEntries(kCourseTree, kList).size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    const int64_t entry = static_cast<int64_t>(i) + 1;
    SCOPED_TRACE(std::string(row.what) + " on row " + std::to_string(entry));
    EXPECT_EQ(Texts(entry), row.texts);
    for (int column = 1; column <= 8; ++column) {
      const auto cell = Cell(entry, column);
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->style, row.style) << column;
      if (column >= 6) continue;  // the grade cells have a table of their own
      EXPECT_EQ(cell->colors[rt::kListText], row.text) << column;
      EXPECT_EQ(cell->colors[rt::kListBackground], row.background) << column;
    }
    EXPECT_EQ(Cell(entry, 1)->icon, row.icon);
    // Column 9 is a white filler on every row, its text white but on the footer, where it
    // keeps the list's own colour.
    EXPECT_EQ(Cell(entry, 9)->colors[rt::kListBackground], kWhite);
    EXPECT_EQ(Cell(entry, 9)->colors[rt::kListText],
              std::string(row.what) == "footer" ? -1 : kWhite);
  }
}

// Each grade cell by its own grade: empty on grey for none, the letter's colour from 1 to
// 100, the level's own white above (no letter applies) and never past the letter scale.
TEST_F(CourseTreeTest, AGradeCellTakesTheColourOfItsLetter) {
  struct Grades {
    int midterm, final, paper;
    Line texts;
    std::array<int64_t, 3> backgrounds;
  };
  const Grades cases[] = {
      {0, -5, 1, {"", " -5", "  1"}, {kGrey, kGrey, kRed}},
      {60, 61, 70, {" 60", " 61", " 70"}, {kRed, kSalmon, kSalmon}},
      {71, 80, 81, {" 71", " 80", " 81"}, {kCream, kCream, kOrange}},
      {90, 91, 100, {" 90", " 91", "100"}, {kOrange, kGold, kGold}},
      {95, 0, 65, {" 95", "", " 65"}, {kGold, kGrey, kSalmon}},
      {101, 32767, 100, {"101", "###", "100"}, {kWhite, kWhite, kGold}},
  };
  StartProgram();
  Write([&cases] {
    SchoolRecords::Major(1, "Physics");
    SchoolRecords::Teacher(7, "Ada", "Lovelace");
    SchoolRecords::Course(1, "Optics");
    SchoolRecords::Class(10, 1, 7, 1, "Mon");
    int32_t student = 100;
    for (const Grades& grades : cases) {
      // Last names in the order of the cases.
      SchoolRecords::Student(student, "S", "Case " + std::string(1, 'A' + (student - 100)));
      SchoolRecords::Enrolled(student++, 10, grades.midterm, grades.final, grades.paper);
    }
  });
  OpenTree();
  Enlarge();
  Expand(1);
  Expand(2);
  // The course, the class and the header above the first enrollment.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int64_t entry = static_cast<int64_t>(i) + 4;
    for (int g = 0; g < 3; ++g) {
      const auto cell = Cell(entry, 6 + g);
      ASSERT_TRUE(cell) << entry;
      EXPECT_EQ(std::string(rt::Clip(cell->text)), cases[i].texts[static_cast<size_t>(g)])
          << "case " << i << " grade " << g;
      EXPECT_EQ(cell->colors[rt::kListBackground], cases[i].backgrounds[static_cast<size_t>(g)])
          << "case " << i << " grade " << g;
      EXPECT_EQ(cell->colors[rt::kListText], kBlack) << "case " << i << " grade " << g;
    }
  }
}

// The averages are the procedure's variables, shared by every class: a grade no record of
// a class counted for shows empty in that class's footer, never a value of a class opened
// before it, also when it is the first class opened.
TEST_F(CourseTreeTest, AFooterCountsEveryEnrollmentAndAveragesOnlyTheGradesGiven) {
  StartProgram();
  Write([] {
    SchoolRecords::Major(1, "Physics");
    SchoolRecords::Teacher(7, "Ada", "Lovelace");
    SchoolRecords::Course(1, "Optics");
    SchoolRecords::Class(10, 1, 7, 1, "Mon");  // no grade given yet
    SchoolRecords::Class(11, 1, 7, 2, "Tue");  // midterms 80, 0 and 91
    SchoolRecords::Class(12, 1, 7, 3, "Wed");  // finals only
    SchoolRecords::Student(100, "Ann", "Abel");
    SchoolRecords::Student(101, "Bob", "Bell");
    SchoolRecords::Student(102, "Cid", "Cole");
    SchoolRecords::Enrolled(100, 10, 0, 0, 0);
    SchoolRecords::Enrolled(101, 10, 0, 0, 0);
    SchoolRecords::Enrolled(100, 11, 80, 0, 70);
    SchoolRecords::Enrolled(101, 11, 0, 55, 0);
    SchoolRecords::Enrolled(102, 11, 91, 0, 75);
    SchoolRecords::Enrolled(102, 12, 0, 77, 0);
  });
  OpenTree();
  Enlarge();
  Expand(1);
  // Rows: 1 the course, 2-4 its classes; each class opened pushes the later ones down.
  const struct {
    int64_t classRow;
    int64_t footerRow;
    Line footer;
  } opened[] = {
      {2, 6, {"Enrollment: 2", "", "", "", "      Averages:", "", "", "", ""}},
      {7, 12, {"Enrollment: 3", "", "", "", "      Averages:", "86", "55", "73", ""}},
      {13, 16, {"Enrollment: 1", "", "", "", "      Averages:", "", "77", "", ""}},
  };
  for (const auto& o : opened) {
    Expand(o.classRow);
    EXPECT_EQ(Texts(o.footerRow), o.footer) << "class on row " << o.classRow;
  }
  // Each footer keeps the texts of its own class.
  EXPECT_EQ(Texts(6), opened[0].footer);
  EXPECT_EQ(Texts(12), opened[1].footer);
  // Read again all at once, each class's footer still shows that class's totals.
  ASSERT_TRUE(driver.SelectRow(kCourseTree, kList, 1));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Click(kCourseTree, kRefresh));
  ASSERT_TRUE(driver.WaitIdle());
  for (const auto& o : opened)
    EXPECT_EQ(Texts(o.footerRow), o.footer) << "refreshed, footer on row " << o.footerRow;
  ASSERT_TRUE(driver.SelectRow(kCourseTree, kList, 1));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Key(kCourseTree, 0x126));  // Shift+Up: the tree collapsed
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Key(kCourseTree, 0x128));  // Shift+Down: the tree exploded
  ASSERT_TRUE(driver.WaitIdle());
  for (const auto& o : opened)
    EXPECT_EQ(Texts(o.footerRow), o.footer) << "exploded, footer on row " << o.footerRow;
}

}  // namespace
}  // namespace school::test
