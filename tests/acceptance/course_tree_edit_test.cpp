// The course tree in use: the school's keys, the popup and the tips, inserts from a course
// and a class through their forms, and the main road: a grade changed through the
// enrollment form shows at once in its class, the class's average with it.
#include <algorithm>
#include <string>
#include <vector>

#include "school/windows/select_window.h"
#include "school/windows/update_forms.h"
#include "tests/acceptance/course_tree_fixture.h"

namespace school::test {
namespace {

using namespace quillmark;
using Line = std::vector<std::string>;

constexpr char kClassForm[] = "Adding a Classes Record";
constexpr char kEnrollmentInsert[] = "Adding a Enrollment Record";
constexpr char kEnrollmentChange[] = "Changing a Enrollment Record";
constexpr char kEnrollmentView[] = "View Record";
constexpr char kStudentList[] = "Select Student to Enroll";

// Column 1 of the rows of WriteThreeCourses, by what is open.
const Line kCourses = {"Algebra", "biology", "Chemistry"};
const Line kBiologyOpen = {"Algebra", "biology", "Instructor: Alan Turing",
                           "Instructor: Ada Lovelace", "Chemistry"};
const Line kClassOpen = {"Algebra",
                         "biology",
                         "Instructor: Alan Turing",
                         "Instructor: Ada Lovelace",
                         "Student",
                         "Zoe adams",
                         "Bob Adams",
                         "Ann Baker",
                         "Enrollment: 3",
                         "Chemistry"};
const Line kAllOpen = {"Algebra",
                       "Instructor: Ada Lovelace",
                       "biology",
                       "Instructor: Alan Turing",
                       "Instructor: Ada Lovelace",
                       "Student",
                       "Zoe adams",
                       "Bob Adams",
                       "Ann Baker",
                       "Enrollment: 3",
                       "Chemistry"};

class CourseTreeUseTest : public CourseTreeTest {
 protected:
  void SetUp() override {
    CourseTreeTest::SetUp();
    StartProgram();
    Write(WriteThreeCourses);
    OpenTree();
    Enlarge();
  }
  // A key on the list with that row selected.
  void KeyOn(int64_t entry, int key) {
    ASSERT_TRUE(driver.SelectRow(kCourseTree, kList, entry));
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_TRUE(driver.Key(kCourseTree, key));
    ASSERT_TRUE(driver.WaitIdle());
  }
  // The popup shown over that row, dismissed.
  std::vector<rt::PopupItem> PopupOn(int64_t entry) {
    driver.AnswerPopup(0);
    EXPECT_TRUE(driver.RightClickRow(kCourseTree, kList, entry));
    EXPECT_TRUE(driver.WaitIdle());
    const auto asked = driver.AskedRequests();
    if (asked.empty() || asked.back()->kind != rt::DisplayRequest::Kind::Popup) return {};
    return asked.back()->items;
  }
};

// Ctrl+arrows open and close nodes and branches, Shift+arrows the whole tree; the
// window's toolbar shows the one button of each pair that does the other thing.
TEST_F(CourseTreeUseTest, TheSchoolsKeysOpenAndCloseNodesBranchesAndTheTree) {
  const struct {
    const char* what;
    int64_t entry;
    int key;
    Line shown;
    int treeButton, nodeButton;  // the one of each pair of the window's toolbar shown
  } steps[] = {
      {"Ctrl+Right expands a course", 2, 0x227, kBiologyOpen, kExplodeTree, kCollapseBranch},
      {"Ctrl+Down explodes a class", 4, 0x228, kClassOpen, kExplodeTree, kCollapseBranch},
      {"Ctrl+Left contracts the course", 2, 0x225, kCourses, kExplodeTree, kExplodeBranch},
      {"Ctrl+Right opens it as it was", 2, 0x227, kClassOpen, kExplodeTree, kCollapseBranch},
      {"Ctrl+Up collapses its branch", 2, 0x226, kCourses, kExplodeTree, kExplodeBranch},
      {"Ctrl+Right opens it with its class closed", 2, 0x227, kBiologyOpen, kExplodeTree,
       kCollapseBranch},
      {"Ctrl+Right on the open course changes nothing", 2, 0x227, kBiologyOpen, kExplodeTree,
       kCollapseBranch},
      {"Ctrl+Down explodes the open course's branch", 2, 0x228, kClassOpen, kExplodeTree,
       kCollapseBranch},
      {"Shift+Down explodes the tree", 1, 0x128, kAllOpen, kCollapseTree, kCollapseBranch},
      {"Shift+Up collapses it", 1, 0x126, kCourses, kExplodeTree, kExplodeBranch},
  };
  const auto shown = [this](int button) {
    const rt::ControlSnapshotPtr control = driver.FindControl(kCourseTree, button);
    return control != nullptr && control->visible && !control->disabled;
  };
  for (const auto& step : steps) {
    KeyOn(step.entry, step.key);
    EXPECT_EQ(Names(), step.shown) << step.what;
    EXPECT_TRUE(shown(step.treeButton)) << step.what;
    EXPECT_FALSE(shown(step.treeButton == kExplodeTree ? kCollapseTree : kExplodeTree))
        << step.what;
    EXPECT_TRUE(shown(step.nodeButton)) << step.what;
    EXPECT_FALSE(shown(step.nodeButton == kExplodeBranch ? kCollapseBranch : kExplodeBranch))
        << step.what;
  }
}

// Alt+PgUp moves to the row above at a lesser depth, Alt+PgDn to the row below the end of
// the parent's branch; Ctrl+PgUp and Ctrl+PgDn, their keys by default, no longer move.
TEST_F(CourseTreeUseTest, AltPageKeysMoveByBranchAndCtrlPageKeysNoLonger) {
  KeyOn(1, 0x128);  // the tree exploded
  ASSERT_EQ(Names(), kAllOpen);
  KeyOn(5, 0x221);
  EXPECT_NE(driver.ListSelection(kCourseTree, kList), 3);
  KeyOn(5, 0x421);  // from a class to its course
  EXPECT_EQ(driver.ListSelection(kCourseTree, kList), 3);
  KeyOn(3, 0x421);  // from a course to the course before it
  EXPECT_EQ(driver.ListSelection(kCourseTree, kList), 1);
  KeyOn(1, 0x222);
  EXPECT_NE(driver.ListSelection(kCourseTree, kList), 3);
  KeyOn(1, 0x422);  // from a course to the next course
  EXPECT_EQ(driver.ListSelection(kCourseTree, kList), 3);
  KeyOn(7, 0x422);  // from an enrollment past its course's branch
  EXPECT_EQ(driver.ListSelection(kCourseTree, kList), 11);
}

// Ctrl+Enter changes the selected node's record through its form; Del deletes it after the
// question, and the class is read again: its footer counts what is left, and once its last
// enrollment is gone it is a leaf without header and footer.
TEST_F(CourseTreeUseTest, CtrlEnterChangesAndDelDeletesAnEnrollmentRereadingItsClass) {
  Expand(2);
  Expand(4);
  KeyOn(6, 0x20D);  // Ctrl+Enter
  ASSERT_TRUE(Shows(kEnrollmentChange));
  ASSERT_TRUE(driver.Click(kEnrollmentChange, enrollment_form::kCancel));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kEnrollmentChange));
  EXPECT_EQ(Names(), kClassOpen);

  const struct {
    int64_t entry;
    Line shown;
    Line footer;
  } deletions[] = {
      {8,
       {"Algebra", "biology", "Instructor: Alan Turing", "Instructor: Ada Lovelace", "Student",
        "Zoe adams", "Bob Adams", "Enrollment: 2", "Chemistry"},
       {"Enrollment: 2", "", "", "", "      Averages:", "80", "", "80", ""}},
      {7,
       {"Algebra", "biology", "Instructor: Alan Turing", "Instructor: Ada Lovelace", "Student",
        "Zoe adams", "Enrollment: 1", "Chemistry"},
       {"Enrollment: 1", "", "", "", "      Averages:", "80", "", "95", ""}},
      {6, kBiologyOpen, {}},
  };
  for (const auto& d : deletions) {
    SCOPED_TRACE(d.entry);
    driver.AnswerButton(rt::DisplayRequest::kYes, "Delete Record");
    KeyOn(d.entry, 0x2E);  // Del
    EXPECT_EQ(Names(), d.shown);
    if (!d.footer.empty()) {
      EXPECT_EQ(Texts(d.entry), d.footer);
    }
  }
  EXPECT_EQ(Texts(4)[4], "None Enrolled");
  EXPECT_EQ(Cell(4, 1)->icon, "~BLANK.ICO");
}

// An insert completed on a class without enrollments opens it: the header, the new
// enrollment, selected, and the footer that counts it.
TEST_F(CourseTreeUseTest, AnEnrollmentAddedToAClassWithoutAnyShowsSelectedInIt) {
  Expand(2);
  ASSERT_EQ(Names(), kBiologyOpen);
  ASSERT_TRUE(driver.SelectRow(kCourseTree, kList, 3));  // Alan Turing's class, none enrolled
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Click(kCourseTree, kInsert));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Shows(kEnrollmentInsert));
  ASSERT_TRUE(Shows(kStudentList));
  ASSERT_TRUE(driver.ChooseTab(kStudentList, kSelectSheet, 2));
  ASSERT_TRUE(driver.WaitIdle());
  const int64_t first = driver.ListShownEntries(kStudentList, kSelectList).front();
  ASSERT_TRUE(driver.DragRow(kStudentList, kSelectList, first, kEnrollmentInsert,
                             enrollment_form::kStudentNumber));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kStudentList));
  for (const auto& [entry, grade] : {std::pair{enrollment_form::kMidterm, "91"},
                                     {enrollment_form::kFinal, "84"},
                                     {enrollment_form::kTermPaper, "0"}}) {
    ASSERT_TRUE(driver.Click(kEnrollmentInsert, entry));
    ASSERT_TRUE(driver.Type(kEnrollmentInsert, entry, grade));
    ASSERT_TRUE(driver.Key(kEnrollmentInsert, rt::key::Tab));
  }
  driver.AnswerButton(rt::DisplayRequest::kNo, "Record Added");
  ASSERT_TRUE(driver.Click(kEnrollmentInsert, enrollment_form::kOk));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kEnrollmentInsert));

  const Line names = Names();
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names[2], "Instructor: Alan Turing");
  EXPECT_EQ(names[3], "Student");
  EXPECT_EQ(names[5], "Enrollment: 1");
  EXPECT_EQ(Cell(3, 1)->icon, "~OPENED.ICO");
  EXPECT_EQ(Texts(3)[4], "") << "no longer none enrolled";
  EXPECT_EQ(Texts(5)[5], " 91");
  EXPECT_EQ(Texts(6), (Line{"Enrollment: 1", "", "", "", "      Averages:", "91", "84", "", ""}));
  EXPECT_EQ(driver.ListSelection(kCourseTree, kList), 5);
}

TEST_F(CourseTreeUseTest, ThePopupOffersItsFourteenEntriesAndNeverSelect) {
  struct Item {
    const char* text;
    const char* keyText;
    bool separator;
  };
  const Item items[] = {
      {"&Refresh Node", "", false},
      {"Refresh &Tree", "Ctrl-Alt *", false},
      {"", "", true},
      {"&Insert", "Ins", false},
      {"&Change", "2 Click", false},
      {"&Delete", "Del", false},
      {"&View", "", false},
      {"", "", true},
      {"&Select", "2 Click", false},
      {"", "", true},
      {"Explode &All", "Shft Dn", false},
      {"&Explode Node", "Ctrl Dn", false},
      {"C&ollapse Node", "Ctrl Up", false},
      {"Co&llapse All", "Shft Up", false},
  };
  const std::vector<rt::PopupItem> shown = PopupOn(1);
  ASSERT_EQ(shown.size(), std::size(items));
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].separator, items[i].separator) << i;
    if (items[i].separator) continue;
    EXPECT_EQ(shown[i].text, items[i].text) << i;
    EXPECT_EQ(shown[i].keyText, items[i].keyText) << i;
    // On a course every entry but Select may be chosen.
    EXPECT_EQ(shown[i].enabled, std::string(items[i].text) != "&Select") << items[i].text;
  }
  // Select is never offered, whatever the row.
  Expand(2);
  Expand(4);
  ASSERT_EQ(Names(), kClassOpen);
  for (int64_t entry = 1; entry <= static_cast<int64_t>(kClassOpen.size()); ++entry) {
    for (const rt::PopupItem& item : PopupOn(entry)) {
      if (item.text == "&Select") {
        EXPECT_FALSE(item.enabled) << kClassOpen[static_cast<size_t>(entry - 1)];
      }
    }
  }
}

TEST_F(CourseTreeUseTest, TheTreeNamesTheFramesButtonsAndItsOwnInItsTips) {
  ASSERT_TRUE(driver.SelectRow(kCourseTree, kList, 1));
  ASSERT_TRUE(driver.WaitIdle());
  const struct {
    int button;
    const char* tip;
  } tips[] = {
      {3005, "Go to bottom of tree"},      {3006, "Go to top of tree"},
      {3007, "Go to next page"},           {3008, "Go to previous page"},
      {3009, "Go to next record"},         {3010, "Go to previous record"},
      {3001, "Insert a new record"},       {3002, "Change an existing record"},
      {3003, "Delete an existing record"}, {kRefresh, "Refresh Tree"},
      {kExplodeTree, "Explode Tree"},      {kExplodeBranch, "Explode Branch"},
      {kCollapseTree, "Collapse Tree"},    {kCollapseBranch, "Collapse Branch"},
  };
  const std::vector<rt::ToolbarButtonState> frame = driver.Toolbar();
  for (const auto& t : tips) {
    std::string tip;
    if (t.button < kRefresh) {
      for (const rt::ToolbarButtonState& button : frame) {
        if (button.number == t.button) tip = button.tip;
      }
    } else {
      tip = driver.FindControl(kCourseTree, t.button)->tip;
    }
    EXPECT_EQ(tip, t.tip) << t.button;
  }
}

// An insert adds a record of the level below the node, its link taken from the node; a
// cancelled form leaves the tree as it was.
TEST_F(CourseTreeUseTest, InsertOnACourseOrAClassOpensTheFormOfTheLevelBelow) {
  Expand(2);  // biology
  Expand(4);  // its class 30
  const struct {
    int64_t entry;
    const char* form;
    int linkEntry;
    const char* link;
  } inserts[] = {
      {2, kClassForm, classes_form::kCourseNumber, "   1"},
      {4, kEnrollmentInsert, enrollment_form::kClassNumber, "00-00030"},
  };
  for (const auto& insert : inserts) {
    SCOPED_TRACE(insert.form);
    ASSERT_TRUE(driver.SelectRow(kCourseTree, kList, insert.entry));
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_TRUE(driver.Click(kCourseTree, kInsert));
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_TRUE(Shows(insert.form));
    const rt::ControlSnapshotPtr link = driver.FindControl(insert.form, insert.linkEntry);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text, insert.link) << "as the entry shows it";
    const int cancel = insert.form == kClassForm ? classes_form::kCancel : enrollment_form::kCancel;
    ASSERT_TRUE(driver.Click(insert.form, cancel));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_FALSE(Shows(insert.form));
    EXPECT_FALSE(Shows(kStudentList));
    EXPECT_EQ(Names(), kClassOpen);
  }
}

// View shows the node's record in its form and leaves the tree as it was.
TEST_F(CourseTreeUseTest, ViewShowsTheRecordInItsFormAndChangesNothing) {
  Expand(2);
  Expand(4);
  ASSERT_TRUE(driver.SelectRow(kCourseTree, kList, 6));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Click(kCourseTree, kView));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Shows(kEnrollmentView));
  EXPECT_FALSE(Shows(kStudentList));
  ASSERT_TRUE(driver.Click(kEnrollmentView, enrollment_form::kCancel));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kEnrollmentView));
  EXPECT_EQ(Names(), kClassOpen);
  EXPECT_EQ(driver.ListSelection(kCourseTree, kList), 6);
}

// The lowest level takes no inserts: the button, the frame's insert button and the popup's
// entry are disabled on an enrollment.
TEST_F(CourseTreeUseTest, AnEnrollmentRowOffersNoInsert) {
  Expand(2);
  Expand(4);
  ASSERT_TRUE(driver.SelectRow(kCourseTree, kList, 6));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(driver.FindControl(kCourseTree, kInsert)->disabled);
  EXPECT_FALSE(driver.FindControl(kCourseTree, kChange)->disabled);
  for (const rt::ToolbarButtonState& button : driver.Toolbar()) {
    if (button.number == 3001 || button.number == 3002) {
      EXPECT_EQ(button.disabled, button.number == 3001) << button.number;
    }
  }
  for (const rt::PopupItem& item : PopupOn(6)) {
    if (item.text == "&Insert" || item.text == "&Change") {
      EXPECT_EQ(item.enabled, item.text == "&Change") << item.text;
    }
  }
  KeyOn(6, 0x2D);  // Ins
  EXPECT_FALSE(Shows(kEnrollmentInsert));
}

// The main road: a grade changed through the form shows at once, the class read again
// with its footer, and the changed enrollment selected and in view.
TEST_F(CourseTreeUseTest, AGradeChangedThroughTheFormShowsInItsClassAtOnce) {
  Expand(2);
  Expand(4);
  ASSERT_EQ(Texts(9)[5], "86");
  ASSERT_TRUE(driver.DoubleClickRow(kCourseTree, kList, 6));  // Zoe adams, midterm 80
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Shows(kEnrollmentChange));
  ASSERT_TRUE(driver.Click(kEnrollmentChange, enrollment_form::kMidterm));
  ASSERT_TRUE(driver.Type(kEnrollmentChange, enrollment_form::kMidterm, "55"));
  ASSERT_TRUE(driver.Key(kEnrollmentChange, rt::key::Tab));
  ASSERT_TRUE(driver.Click(kEnrollmentChange, enrollment_form::kOk));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kEnrollmentChange));

  EXPECT_EQ(Names(), kClassOpen);
  EXPECT_EQ(Texts(6)[5], " 55");
  EXPECT_EQ(Cell(6, 6)->colors[rt::kListBackground], 0x0000FF) << "an F";
  EXPECT_EQ(Texts(9)[5], "73") << "(55 + 91) / 2";
  EXPECT_EQ(driver.ListSelection(kCourseTree, kList), 6);
  const std::vector<int64_t> shown = driver.ListShownEntries(kCourseTree, kList);
  EXPECT_NE(std::find(shown.begin(), shown.end(), 6), shown.end());
}

}  // namespace
}  // namespace school::test
