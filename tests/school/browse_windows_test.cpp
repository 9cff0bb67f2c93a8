// The six browse windows as a user sees them: title, texts and focus, the orders on the tabs,
// locating by typing where the order has a locator, the rows with their joined columns
// (blank where the joined record is missing), help, the place kept and the answers given.
#include <string>
#include <vector>

#include "framework/window/toolbar.h"
#include "tests/school/browse_fixture.h"

namespace school::test {
namespace {

// Expected rows for one tab of a browse.
struct TabRows {
  int tab;
  Strings rows;  // the case's column, top to bottom
};

// A typing case: on the given tab, the first row is selected, the text is typed, and the column of
// the selected row is compared.
struct Locate {
  int tab;
  std::string typed;
  std::string selected;  // the case's column of the row selected afterwards
};

struct BrowseCase {
  const char* name;
  WindowProcedure browse;
  // Returns the browse's control numbers, title and help topic.
  const BrowseSpec& (*spec)();
  // Whether the window opens with the focus on its Insert button instead of its list.
  bool focusOnInsert;
  int column;  // the column read for the rows
  std::vector<TabRows> tabs;
  std::vector<Locate> locates;
  // Whether a moved window reopens where it was left.
  bool keepsPlace;
  Strings tabTexts;  // the sheet's tabs, left to right
};

void PrintTo(const BrowseCase& c, std::ostream* os) {
  *os << c.name;
}

// Enrollment's typing cases expect 123-45-6789, the row selected before typing, to stay selected
// after 3 is typed; the other cases expect the selection to move, as typing 2009 on the grad-year
// tab lands on Adams.
const BrowseCase kBrowses[] = {
    {"BrowseClasses",
     BrowseClasses,
     BrowseClassesSpec,
     false,
     1,
     {{1, {"12-00001", "12-00002", "34-00003", "56-00005"}},
      {2, {"12-00001", "34-00003", "12-00002", "56-00005"}}},
     {{1, "3400003", "34-00003"}, {2, "2", "12-00002"}},
     false,
     {"by Class Number", "by Course Number"}},
    {"BrowseCourses",
     BrowseCourses,
     BrowseCoursesSpec,
     true,
     2,
     {{1, {"Algebra", "Poetry"}}},
     {{1, "P", "Poetry"}},
     true,
     {"by Course Description"}},
    {"BrowseEnrollment",
     BrowseEnrollment,
     BrowseEnrollmentSpec,
     false,
     1,
     {{1, {"123-45-6789", "234-56-7890", "234-56-7890", "345-67-8901", "999-99-9999"}},
      {2, {"123-45-6789", "234-56-7890", "345-67-8901", "234-56-7890", "999-99-9999"}}},
     {{1, "3", "123-45-6789"}, {2, "3", "123-45-6789"}},
     false,
     {"by Student Number", "by Class Number"}},
    {"BrowseMajors",
     BrowseMajors,
     BrowseMajorsSpec,
     false,
     1,
     {{1, {"Biology", "History"}}},
     {{1, "H", "History"}},
     true,
     {"by Major Description"}},
    {"BrowseStudents",
     BrowseStudents,
     BrowseStudentsSpec,
     false,
     1,
     {{1, {"baker", "Smith", "Jones", "Adams"}},
      {2, {"Adams", "baker", "Jones", "Smith"}},
      {3, {"Jones", "baker", "Smith", "Adams"}}},
     {{1, "2", "Jones"}, {2, "J", "Jones"}, {2, "B", "baker"}, {3, "2009", "Adams"}},
     false,
     {"by Major", "by Last Name", "by Grad Year"}},
    {"BrowseTeachers",
     BrowseTeachers,
     BrowseTeachersSpec,
     false,
     2,
     {{1, {"Baker", "Hale", "Ortiz"}}, {2, {"Hale", "Ortiz", "Baker"}}},
     {{1, "O", "Ortiz"}, {2, "2", "Hale"}},
     true,
     {"by Last Name", "by Department"}},
};

class BrowseFamilyTest : public BrowseTest, public ::testing::WithParamInterface<BrowseCase> {
 public:
  // Calls the case's spec function each time, since the case holds the function and not the spec.
  const BrowseSpec& Spec() const { return GetParam().spec(); }
  std::string Title() const { return std::string(Spec().title); }
};

TEST_P(BrowseFamilyTest, ListsEachTabsOrderAndLocatesOnlyWhereTheOrderHasALocator) {
  const BrowseCase& c = GetParam();
  const BrowseSpec& spec = Spec();
  Start(c.browse);
  ASSERT_TRUE(Shows(Title()));
  EXPECT_EQ(Focus(Title()), 1);
  EXPECT_EQ(Focus(Title()), c.focusOnInsert ? spec.insert : spec.list);
  // Each tab is chosen on the sheet, and its refilled rows are read in the case's column.
  for (const TabRows& tab : c.tabs) {
    ASSERT_TRUE(driver.ChooseTab(Title(), spec.sheet, tab.tab));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(Column(Title(), spec.list, c.column), tab.rows) << "tab " << tab.tab;
  }
  for (const Locate& locate : c.locates) {
    ASSERT_TRUE(driver.ChooseTab(Title(), spec.sheet, locate.tab));
    ASSERT_TRUE(driver.WaitIdle());
    // Selecting the first shown row first gives every typing a known start, so a selection that
    // did not move shows as that row.
    const std::vector<int64_t> shown = driver.ListShownEntries(Title(), spec.list);
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(driver.SelectRow(Title(), spec.list, shown.front()));
    ASSERT_TRUE(Typed(Title(), locate.typed));
    EXPECT_EQ(Selected(Title(), spec.list, c.column), locate.selected)
        << "tab " << locate.tab << " typed " << locate.typed;
  }
  ASSERT_TRUE(driver.Close(Title()));
  ASSERT_TRUE(driver.WaitIdle());
}

// The family's texts, each browse's tabs and the window's font.
TEST_P(BrowseFamilyTest, ShowsTheFamilysTextsAndItsOwnTabs) {
  const BrowseSpec& spec = Spec();
  Start(GetParam().browse);
  const auto window = driver.FindWindow(Title());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->font.face, "MS Sans Serif");
  EXPECT_EQ(driver.FindControl(Title(), spec.list)->message, "Browsing Records");
  // Change and Delete sit at the two numbers after Insert.
  const std::pair<int, std::string> buttons[] = {{spec.insert, "&Insert"},
                                                 {spec.insert + 1, "&Change"},
                                                 {spec.insert + 2, "&Delete"},
                                                 {spec.close, "Close"},
                                                 {spec.help, "Help"}};
  for (const auto& [control, text] : buttons)
    EXPECT_EQ(driver.FindControl(Title(), control)->text, text) << control;
  // Tabs are gathered in the window's control order from those whose parent is the sheet, then
  // compared with the left-to-right texts.
  Strings tabs;
  for (const rt::ControlSnapshotPtr& control : window->controls) {
    if (control->kind == rt::ControlKind::Tab && control->parent == spec.sheet)
      tabs.push_back(control->text);
  }
  EXPECT_EQ(tabs, GetParam().tabTexts);
  ASSERT_TRUE(driver.Close(Title()));
  ASSERT_TRUE(driver.WaitIdle());
}

TEST_P(BrowseFamilyTest, HelpShowsTheTopicAndCloseAnswersOneTheCloseBoxTwo) {
  // The help file is not available, so F1, the toolbar's Help and the Help button each raise a
  // message with this text; one answer is queued before each of them.
  const std::string help =
      "Help file \"RIVIZO.HLP\" is not available (topic \"" + std::string(Spec().helpId) + "\").";
  Caller& caller = StartCaller("Caller");
  // Called through a caller thread so the answer the browse returns is recorded: 1 after its Close
  // button, 2 after the close box, with navigation 0 both times.
  Call(caller, 0, nullptr, GetParam().browse);
  ASSERT_TRUE(Shows(Title()));
  driver.AnswerButton(rt::DisplayRequest::kOk, "Help", help);
  ASSERT_TRUE(driver.Key(Title(), rt::key::F1));
  ASSERT_TRUE(driver.WaitIdle());
  driver.AnswerButton(rt::DisplayRequest::kOk, "Help", help);
  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarHelp));
  ASSERT_TRUE(driver.WaitIdle());
  driver.AnswerButton(rt::DisplayRequest::kOk, "Help", help);
  ASSERT_TRUE(Press(Title(), Spec().help));
  ASSERT_TRUE(Press(Title(), Spec().close));
  EXPECT_FALSE(Shows(Title()));
  EXPECT_EQ(caller.answers.Take(), (Strings{"response 1 navigation 0"}));

  Call(caller, 0, nullptr, GetParam().browse);
  ASSERT_TRUE(driver.Close(Title()));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(caller.answers.Take(), (Strings{"response 2 navigation 0"}));
}

TEST_P(BrowseFamilyTest, OnlyBrowseCoursesMajorsAndTeachersKeepTheirPlace) {
  Start(GetParam().browse);
  // The place it opens at the first time, then moved by 30 and 20 before it is closed.
  const rt::Rect designed = driver.FindWindow(Title())->place;
  ASSERT_TRUE(driver.Move(Title(), designed.x + 30, designed.y + 20));
  ASSERT_TRUE(driver.Close(Title()));
  ASSERT_TRUE(driver.WaitIdle());
  Start(GetParam().browse);
  const rt::Rect place = driver.FindWindow(Title())->place;
  // Browses that keep their place reopen at the moved spot; the rest go back to the designed one.
  EXPECT_EQ(place.x, GetParam().keepsPlace ? designed.x + 30 : designed.x);
  EXPECT_EQ(place.y, GetParam().keepsPlace ? designed.y + 20 : designed.y);
  ASSERT_TRUE(driver.Close(Title()));
  ASSERT_TRUE(driver.WaitIdle());
}

INSTANTIATE_TEST_SUITE_P(Browses, BrowseFamilyTest, ::testing::ValuesIn(kBrowses),
                         [](const auto& param) { return std::string(param.param.name); });

// One row of each browse, cell by cell, under its headers; and a row whose joined record is
// missing, listed with blanks and zeros in the joined columns.
struct RowCase {
  const char* name;
  WindowProcedure browse;
  const BrowseSpec& (*spec)();
  int tab;
  Strings headers;
  int entry;  // on the tab's first page
  Strings cells;
  // 1-based row, on the same page, whose joined record is missing; 0 for browses with none, which
  // skips its check.
  int orphan;
  Strings orphanCells;
};

void PrintTo(const RowCase& c, std::ostream* os) {
  *os << c.name;
}

// The Classes orphan is class 56-00005, whose course 9 and missing teacher give a blank Course and
// Instructor; Enrollment's row 5 has no student, so its names are blank beside midterm 40 and two
// zeros; Teachers' row 1 is Baker, with a blank Department.
const RowCase kRows[] = {
    {"BrowseClasses",
     BrowseClasses,
     BrowseClassesSpec,
     1,
     {"Class Number", "Course", "Room", "Scheduled Time", "Instructor"},
     1,
     {"12-00001", "Algebra", "0", "", "Hale"},
     4,
     {"56-00005", "", "12", "MWF 9:00", ""}},
    {"BrowseCourses",
     BrowseCourses,
     BrowseCoursesSpec,
     1,
     {"Number", "Description"},
     2,
     {"2", "Poetry"},
     0,
     {}},
    {"BrowseEnrollment",
     BrowseEnrollment,
     BrowseEnrollmentSpec,
     1,
     {"Student Number", "Last Name", "First Name", "Midterm Exam", "Final Exam", "Term Paper"},
     3,
     {"234-56-7890", "Jones", "Bob", "60", "60", "60"},
     5,
     {"999-99-9999", "", "", "40", "0", "0"}},
    {"BrowseMajors", BrowseMajors, BrowseMajorsSpec, 1, {"Description"}, 1, {"Biology"}, 0, {}},
    {"BrowseStudents",
     BrowseStudents,
     BrowseStudentsSpec,
     2,
     {"Last Name", "First Name", "Major", "Grad Year", "Telephone", "Address"},
     3,
     {"Jones", "Bob", "History", "2011", "", "", "", "", "", "00000", ""},
     1,
     {"Adams", "Cy", "", "2009", "", "", "", "", "", "00000", ""}},
    {"BrowseTeachers",
     BrowseTeachers,
     BrowseTeachersSpec,
     1,
     {"Department", "Last Name", "First Name", "Address", "City", "State", "Zip", "Telephone"},
     2,
     {"Biology", "Hale", "", "", "", "", "00000", ""},
     1,
     {"", "Baker", "", "", "", "", "00000", ""}},
};

class BrowseRowsTest : public BrowseTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(BrowseRowsTest, ARowShowsItsCellsAndAMissingJoinedRecordShowsBlanks) {
  const RowCase& c = GetParam();
  const BrowseSpec& spec = c.spec();
  const std::string title(spec.title);
  Start(c.browse);
  ASSERT_TRUE(driver.ChooseTab(title, spec.sheet, c.tab));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Headers(title, spec.list), c.headers);
  // Cells are read by format column, so their count can exceed the header texts, as with Students'
  // eleven cells under six headers.
  const int columns = static_cast<int>(c.cells.size());
  const std::vector<int64_t> shown = driver.ListShownEntries(title, spec.list);
  // Both the row and the orphan, taken as 1-based positions, must lie on the shown page.
  ASSERT_GE(static_cast<int>(shown.size()), std::max(c.entry, c.orphan));
  EXPECT_EQ(Cells(title, spec.list, shown[c.entry - 1], columns), c.cells);
  if (c.orphan != 0) {
    EXPECT_EQ(Cells(title, spec.list, shown[c.orphan - 1], columns), c.orphanCells);
  }
  ASSERT_TRUE(driver.Close(title));
  ASSERT_TRUE(driver.WaitIdle());
}

INSTANTIATE_TEST_SUITE_P(Browses, BrowseRowsTest, ::testing::ValuesIn(kRows),
                         [](const auto& param) { return std::string(param.param.name); });

// A page holds the rows that fit at the taller lines.
TEST_F(BrowseTest, BrowseMajorsListsAtItsLineHeightOfThirty) {
  Start(BrowseMajors);
  const std::string title(BrowseMajorsSpec().title);
  const auto list = driver.FindControl(title, BrowseMajorsSpec().list);
  ASSERT_TRUE(list && list->list);
  const rt::ListGeometry& geometry = list->list->geometry;
  EXPECT_EQ(geometry.lineHeight, 30);
  // Integer division: with, say, a height of 200, a header of 20 and a frame of 2, the page holds
  // (200 - 20 - 4) / 30 = 5 rows.
  EXPECT_EQ(geometry.items, (geometry.height - geometry.headerHeight - 2 * rt::kListFrame) / 30);
  EXPECT_EQ(Column(title, 1, 1), (Strings{"Biology", "History"}));
  ASSERT_TRUE(driver.Close(title));
  ASSERT_TRUE(driver.WaitIdle());
}

}  // namespace
}  // namespace school::test
