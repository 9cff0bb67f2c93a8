// A browse's forms as the user runs them: inserting, changing and deleting through them,
// the list following the record, the toolbar's navigation from an open form, records that
// another thread changed or deleted meanwhile, and two browses on two threads.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/window/toolbar.h"
#include "tests/school/browse_fixture.h"

namespace school::test {
namespace {

// Answers for the message boxes the tests raise; each AnswerMessage call is queued before the
// press that shows its box.
constexpr int kYes = rt::DisplayRequest::kYes;
constexpr int kNo = rt::DisplayRequest::kNo;
constexpr int kOk = rt::DisplayRequest::kOk;

constexpr char kMajors[] = "Browse the Majors File";
constexpr char kStudents[] = "Browse the Students File";
constexpr char kEnrollment[] = "Browse the Enrollment File";
constexpr char kAddMajor[] = "Adding a Majors Record";
constexpr char kChangeMajor[] = "Changing a Majors Record";
constexpr char kChangeStudent[] = "Changing a Students Record";
// Control numbers shared by the browse windows used here: the list, then the Insert, Change and
// Delete buttons.
constexpr int kList = 1, kInsert = 2, kChange = 3, kDelete = 4;

class BrowseFormsTest : public BrowseTest {
 public:
  // Deletes the major of that description on the frame's thread, as another station would.
  void DeleteMajorElsewhere(const std::string& description) {
    OnFrame([description] {
      // The key lookup reads the description from the record buffer set just below; Get fails, and
      // the test with it, when no major has that description.
      rt::FileInstance& file = *MajorsTableRef->FILE;
      ASSERT_EQ(MajorsTableRef->Open(), 0);
      MajorsTableRef->Rec().Description = description;
      ASSERT_TRUE(file.Get(file.Key("MAJ:KeyDescription")));
      ASSERT_TRUE(file.Delete());
      MajorsTableRef->Close();
    });
  }
  void AddMajorsElsewhere(const Strings& descriptions) {
    OnFrame([descriptions] {
      // Opens the table once around all the adds, and each AddMajor must return 0 or the test
      // fails.
      ASSERT_EQ(MajorsTableRef->Open(), 0);
      for (const std::string& description : descriptions)
        ASSERT_EQ(AddMajor(description), 0);
      MajorsTableRef->Close();
    });
  }
  bool SelectNamed(const std::string& title, int column, const std::string& text) {
    // Looks only at the rows on the current page and selects the first whose trimmed text in that
    // column matches; a record scrolled out of view yields false, so callers scroll to it first.
    for (const int64_t entry : driver.ListShownEntries(title, kList)) {
      const auto cell = driver.ListCell(title, kList, entry, column);
      if (cell && Trimmed(cell->text) == text)
        return driver.SelectRow(title, kList, entry) && driver.WaitIdle();
    }
    return false;
  }
};

TEST_F(BrowseFormsTest, AnInsertedRecordIsSelectedInTheRefilledList) {
  Start(BrowseMajors);
  ASSERT_TRUE(Press(kMajors, kInsert));
  ASSERT_TRUE(Shows(kAddMajor));
  ASSERT_TRUE(TypeAndTab(kAddMajor, majors_form::kDescription, "Art"));
  // The test expects the form to be closed once Record Added is answered No.
  AnswerMessage(kNo, "Record Added");
  ASSERT_TRUE(Press(kAddMajor, majors_form::kOk));
  EXPECT_FALSE(Shows(kAddMajor));
  // Art sorts ahead of Biology by description, so the refill puts the new record first and selects
  // it there.
  EXPECT_EQ(Column(kMajors, kList, 1), (Strings{"Art", "Biology", "History"}));
  EXPECT_EQ(Selected(kMajors, kList, 1), "Art");
}

TEST_F(BrowseFormsTest, AChangeThatMovesTheRecordSelectsItAtItsNewPlace) {
  Start(BrowseStudents);
  // Sheet control 5, tab 2 orders the students by last name: Adams, baker, Jones, Smith.
  ASSERT_TRUE(driver.ChooseTab(kStudents, 5, 2));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(SelectNamed(kStudents, 1, "baker"));
  ASSERT_TRUE(Press(kStudents, kChange));
  ASSERT_TRUE(Shows(kChangeStudent));
  ASSERT_TRUE(TypeAndTab(kChangeStudent, students_form::kLastName, "Zorn"));
  ASSERT_TRUE(Press(kChangeStudent, students_form::kOk));
  EXPECT_FALSE(Shows(kChangeStudent));
  // Renamed to Zorn, the record moves from second to last in that order and stays selected.
  EXPECT_EQ(Column(kStudents, kList, 1), (Strings{"Adams", "Jones", "Smith", "Zorn"}));
  EXPECT_EQ(Selected(kStudents, kList, 1), "Zorn");
}

TEST_F(BrowseFormsTest, ADeleteRemovesTheRowAndARestrictedOneLeavesIt) {
  Start(BrowseEnrollment);
  // Entry 1 is the first row by student number, 123-45-6789; answering Yes removes it and leaves
  // four.
  ASSERT_TRUE(driver.SelectRow(kEnrollment, kList, 1));
  AnswerMessage(kYes, "Delete Record");
  ASSERT_TRUE(Press(kEnrollment, kDelete));
  EXPECT_EQ(Column(kEnrollment, kList, 1),
            (Strings{"234-56-7890", "234-56-7890", "345-67-8901", "999-99-9999"}));

  Start(BrowseMajors);
  // Biology is still baker's major, so the delete is refused with the integrity error and the list
  // keeps both rows, with Biology selected.
  ASSERT_TRUE(driver.SelectRow(kMajors, kList, 1));
  AnswerMessage(kYes, "Delete Record");
  AnswerMessage(kOk, "Referential Integrity Delete Error");
  ASSERT_TRUE(Press(kMajors, kDelete));
  EXPECT_EQ(Column(kMajors, kList, 1), (Strings{"Biology", "History"}));
  EXPECT_EQ(Selected(kMajors, kList, 1), "Biology");
}

TEST_F(BrowseFormsTest, CancelLeavesTheRecordsAndRefillsTheList) {
  Start(BrowseMajors);
  ASSERT_TRUE(SelectNamed(kMajors, 1, "History"));
  ASSERT_TRUE(Press(kMajors, kChange));
  ASSERT_TRUE(TypeAndTab(kChangeMajor, majors_form::kDescription, "Hist"));
  // Added on another thread while the form is open; the refill after the cancel brings it into the
  // list.
  AddMajorsElsewhere({"Art"});
  // No to Save Record discards the typed Hist, so History keeps its description and its selection.
  AnswerMessage(kNo, "Save Record");
  ASSERT_TRUE(Press(kChangeMajor, majors_form::kCancel));
  EXPECT_FALSE(Shows(kChangeMajor));
  EXPECT_EQ(Column(kMajors, kList, 1), (Strings{"Art", "Biology", "History"}));
  EXPECT_EQ(Selected(kMajors, kList, 1), "History");
}

TEST_F(BrowseFormsTest, ARecordDeletedElsewhereBeforeChangeShowsMessage28AndNoForm) {
  Start(BrowseMajors);
  ASSERT_TRUE(SelectNamed(kMajors, 1, "History"));
  // The selected record goes away before Change is pressed; the browse reports Record Not
  // Available, opens no form, and refills to the one major left.
  DeleteMajorElsewhere("History");
  AnswerMessage(kOk, "Record Not Available");
  ASSERT_TRUE(Press(kMajors, kChange));
  EXPECT_FALSE(Shows(kChangeMajor));
  EXPECT_EQ(Column(kMajors, kList, 1), (Strings{"Biology"}));
}

// A form closed by a toolbar button saves, and the list moves as asked and opens the form
// again there; a move that cannot be made ends it.
struct NavigationCase {
  // Suffix of the test's name, also printed by PrintTo.
  const char* name;
  // The major selected and opened in the change form before the button is pressed.
  std::string from;
  // Toolbar button pressed while the form is open.
  int button;
  // The major the form shows next: "" for none, "+" for a new record, "+page" and "-page"
  // for the major a page after or before the one it came from.
  std::string reopened;
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const NavigationCase& c, std::ostream* os) {
  *os << c.name;
}

// Eight majors, more than a page holds at the list's line height.
const Strings kEight = {"Art",       "Biology", "Chemistry", "Drama",
                        "Economics", "French",  "Geology",   "History"};

// History is the last of kEight and Art the first, so Down from History and Up from Art have
// nowhere to go and end the form.
const NavigationCase kNavigations[] = {
    {"Down", "Biology", fw::kToolbarDown, "Chemistry"},
    {"Up", "Biology", fw::kToolbarUp, "Art"},
    {"Bottom", "Biology", fw::kToolbarBottom, "History"},
    {"Top", "Chemistry", fw::kToolbarTop, "Art"},
    {"PageDown", "Art", fw::kToolbarPageDown, "+page"},
    {"PageUp", "History", fw::kToolbarPageUp, "-page"},
    {"InsertAnother", "Biology", fw::kToolbarInsert, "+"},
    {"DownAtTheEnd", "History", fw::kToolbarDown, ""},
    {"UpAtTheStart", "Art", fw::kToolbarUp, ""},
};

class BrowseNavigationTest : public BrowseFormsTest,
                             public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(BrowseNavigationTest, TheFormOpensAgainWhereTheListMoved) {
  const NavigationCase& c = GetParam();
  // Together with Biology and History from the fixture, the table then holds all of kEight.
  AddMajorsElsewhere({"Art", "Chemistry", "Drama", "Economics", "French", "Geology"});
  Start(BrowseMajors);
  const int page = driver.FindControl(kMajors, kList)->list->geometry.items;
  // Fewer than eight rows on a page keeps the paging in range: with a page of 5, for example,
  // PageDown from Art expects kEight[5], French, and PageUp from History expects kEight[2],
  // Chemistry.
  ASSERT_LT(page, 8);
  // Index of a major in kEight, or 8 when it is absent.
  const auto at = [](const std::string& major) {
    return static_cast<int>(std::find(kEight.begin(), kEight.end(), major) - kEight.begin());
  };
  std::string reopened = c.reopened;
  if (reopened == "+page") reopened = kEight[static_cast<std::size_t>(at(c.from) + page)];
  if (reopened == "-page") reopened = kEight[static_cast<std::size_t>(at(c.from) - page)];
  // History is below the first page, and SelectNamed sees only the shown rows, so the list goes to
  // the bottom first.
  if (c.from == "History") {
    ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarBottom));
    ASSERT_TRUE(driver.WaitIdle());
  }
  ASSERT_TRUE(SelectNamed(kMajors, 1, c.from));
  ASSERT_TRUE(Press(kMajors, kChange));
  ASSERT_TRUE(Shows(kChangeMajor));
  EXPECT_EQ(Shown(kChangeMajor, majors_form::kDescription), c.from);
  // The button acts on the open change form, whose unedited record is saved before the list moves.
  ASSERT_TRUE(driver.ToolbarButton(c.button));
  ASSERT_TRUE(driver.WaitIdle());
  // A move that cannot be made ends the form and leaves the selection where it was.
  if (reopened.empty()) {
    EXPECT_FALSE(Shows(kChangeMajor));
    EXPECT_FALSE(Shows(kAddMajor));
    EXPECT_EQ(Selected(kMajors, kList, 1), c.from);
  } else if (reopened == "+") {
    ASSERT_TRUE(Shows(kAddMajor));
    EXPECT_EQ(Shown(kAddMajor, majors_form::kDescription), "");
    ASSERT_TRUE(Press(kAddMajor, majors_form::kCancel));
  } else {
    // Otherwise the change form shows the major moved to, and the list's selection has followed
    // it.
    ASSERT_TRUE(Shows(kChangeMajor));
    EXPECT_EQ(Shown(kChangeMajor, majors_form::kDescription), reopened);
    EXPECT_EQ(Selected(kMajors, kList, 1), reopened);
    ASSERT_TRUE(Press(kChangeMajor, majors_form::kCancel));
  }
  EXPECT_FALSE(Shows(kChangeMajor));
  EXPECT_FALSE(Shows(kAddMajor));
  // Nothing was changed on the way.
  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarTop));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Column(kMajors, kList, 1), Strings(kEight.begin(), kEight.begin() + std::min(page, 8)));
}

// Each case's name becomes the test's suffix, such as PageDown.
INSTANTIATE_TEST_SUITE_P(Buttons, BrowseNavigationTest, ::testing::ValuesIn(kNavigations),
                         [](const auto& param) { return std::string(param.param.name); });

// Each browse has its own thread, files and buffers: a change made through one shows in
// the other at its next fill, and both can have a form open at once.
TEST_F(BrowseFormsTest, TwoBrowsesOnTwoThreadsSeeEachOthersChangesAtTheirNextFill) {
  Start(BrowseEnrollment);
  Start(BrowseStudents);
  // Each Start runs its browse on a thread of its own, so the two windows have different threads.
  ASSERT_NE(driver.FindWindow(kEnrollment)->thread, driver.FindWindow(kStudents)->thread);
  ASSERT_TRUE(driver.ChooseTab(kStudents, 5, 2));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(SelectNamed(kStudents, 1, "Smith"));
  ASSERT_TRUE(Press(kStudents, kChange));
  ASSERT_TRUE(Shows(kChangeStudent));
  // With the student form still open, the enrollment browse opens its own change form, and both
  // show at once.
  ASSERT_TRUE(driver.SelectRow(kEnrollment, kList, 1));
  ASSERT_TRUE(Press(kEnrollment, kChange));
  EXPECT_TRUE(Shows("Changing a Enrollment Record"));
  EXPECT_TRUE(Shows(kChangeStudent));
  ASSERT_TRUE(Press("Changing a Enrollment Record", enrollment_form::kCancel));
  // Edited after the enrollment form is cancelled, so only the student change is saved.
  ASSERT_TRUE(TypeAndTab(kChangeStudent, students_form::kFirstName, "Anne"));
  ASSERT_TRUE(Press(kChangeStudent, students_form::kOk));
  EXPECT_FALSE(Shows(kChangeStudent));
  // Switching the enrollment browse to its by-class tab refills it and picks up the new first
  // name; the first row there is student 123-45-6789, Smith.
  ASSERT_TRUE(driver.ChooseTab(kEnrollment, 5, 2));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Cells(kEnrollment, kList, driver.ListShownEntries(kEnrollment, kList).front(), 3),
            (Strings{"123-45-6789", "Smith", "Anne"}));
}

}  // namespace
}  // namespace school::test
