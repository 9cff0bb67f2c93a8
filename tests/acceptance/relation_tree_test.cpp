// The class tree and the student tree: built from the files in their order, opened and
// closed, rebuilt when activated, editing records through the level's forms and moving
// through the tree with the frame's toolbar.
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "school/dictionary/dictionary.h"
#include "tests/acceptance/relation_tree_fixture.h"

namespace school::test {
namespace {

// Icons a ShownRow can carry. kClosed marks branches not yet opened and also every enrollment
// leaf. kOpen marks opened rows and rows with nothing under them. kRoot appears only on the root
// row.
constexpr char kClosed[] = "~Closed.ico";
constexpr char kOpen[] = "~Open.ico";
constexpr char kRoot[] = "~~open.ico";

TEST_F(RelationTreeTest, TheClassTreeShowsCoursesInFileOrderThenEveryLevelOnExpandAll) {
  WriteSchool();
  StartProgram();
  Open(menu::kClassRelationTree, kClassTree);
  // Courses come in file order, so Zoology comes before Algebra. The second field is the row's
  // level, and it is -1 while a row with children is closed. Algebra and Chemistry have no
  // classes, so they already show level 1 with the open icon.
  EXPECT_EQ(Rows(kClassTree), (std::vector<ShownRow>{
                                  {"Classes and Enrollments", 0, kRoot, kPlain},
                                  {"Zoology", -1, kClosed, kRedText},
                                  {"Algebra", 1, kOpen, kRedText},
                                  {"Botany", -1, kClosed, kRedText},
                                  {"Chemistry", 1, kOpen, kRedText},
                              }));
  // Only the top rows show at first, and the list's first entry holds the selection.
  EXPECT_EQ(driver.ListSelection(kClassTree, kTreeList), 1);

  // Expand All must be followed by WaitIdle, because the tree fills in its lower levels before the
  // rows can be read.
  ASSERT_TRUE(driver.Click(kClassTree, class_tree::kExpand));
  ASSERT_TRUE(driver.WaitIdle());
  // Classes show in blue at level 2 and enrollments in plain text at level 3. TTh 10:00 lists its
  // students as Adams, Miller, Young. The single enrollment under MWF 9:00 reads only "," because
  // both parts of its name are empty.
  EXPECT_EQ(Rows(kClassTree), (std::vector<ShownRow>{
                                  {"Classes and Enrollments", 0, kRoot, kPlain},
                                  {"Zoology", 1, kOpen, kRedText},
                                  {"TTh 10:00", 2, kOpen, kBlueText},
                                  {"Adams, Carl", 3, kClosed, kPlain},
                                  {"Miller, Beth", 3, kClosed, kPlain},
                                  {"Young, Amy", 3, kClosed, kPlain},
                                  {"MWF 9:00", 2, kOpen, kBlueText},
                                  {",", 3, kClosed, kPlain},
                                  {"Algebra", 1, kOpen, kRedText},
                                  {"Botany", 1, kOpen, kRedText},
                                  {"Mon 13:00", 2, kOpen, kBlueText},
                                  {"Chemistry", 1, kOpen, kRedText},
                              }));
  EndProgram();
}

// The student tree is built the same way: students in blue, their enrollments beneath them.
TEST_F(RelationTreeTest, TheStudentTreeShowsStudentsInFileOrderWithLowGradesInRed) {
  WriteSchool();
  StartProgram();
  Open(menu::kStudentsRelationTree, kStudentTree);
  // Zed, Dan has no enrollments, so like a childless course he shows level 1 and the open icon
  // before anything is expanded.
  EXPECT_EQ(Rows(kStudentTree), (std::vector<ShownRow>{
                                    {"Students and Enrollment", 0, kRoot, kPlain},
                                    {"Young, Amy", -1, kClosed, kBlueText},
                                    {"Adams, Carl", -1, kClosed, kBlueText},
                                    {"Miller, Beth", -1, kClosed, kBlueText},
                                    {"Zed, Dan", 1, kOpen, kBlueText},
                                }));
  ASSERT_TRUE(driver.Click(kStudentTree, student_tree::kExpand));
  ASSERT_TRUE(driver.WaitIdle());
  // Young's Zoology enrollment is plain, while Adams's and Miller's are red. Adams's second
  // enrollment has empty text.
  EXPECT_EQ(Rows(kStudentTree), (std::vector<ShownRow>{
                                    {"Students and Enrollment", 0, kRoot, kPlain},
                                    {"Young, Amy", 1, kOpen, kBlueText},
                                    {"Zoology TTh 10:00", 2, kClosed, kPlain},
                                    {"Adams, Carl", 1, kOpen, kBlueText},
                                    {"Zoology TTh 10:00", 2, kClosed, kRedText},
                                    {"", 2, kClosed, kPlain},
                                    {"Miller, Beth", 1, kOpen, kBlueText},
                                    {"Zoology TTh 10:00", 2, kClosed, kRedText},
                                    {"Zed, Dan", 1, kOpen, kBlueText},
                                }));
  EndProgram();
}

TEST_F(RelationTreeTest, BranchesOpenAndCloseByBoxAndKeysAndAreReadAgainWhenReopened) {
  WriteSchool();
  StartProgram();
  Open(menu::kClassRelationTree, kClassTree);
  // Outline indents two spaces per level and puts "+ " before a closed row that has children.
  // Algebra and Chemistry have no children, so they never get the mark.
  const std::vector<std::string> closed = {"Classes and Enrollments", "  + Zoology", "  Algebra",
                                           "  + Botany", "  Chemistry"};
  ASSERT_EQ(Outline(kClassTree), closed);
  // The root row is always open, whatever the key.
  for (const int key : {kCtrlLeft, kCtrlRight}) {
    // The keys act on the selected row, which at this point is still the first entry.
    ASSERT_TRUE(Key(kClassTree, key));
    EXPECT_EQ(Outline(kClassTree), closed);
  }

  // Zoology is opened by key and TTh 10:00 by its expand box. This covers both ways of opening a
  // branch in one outline.
  ASSERT_TRUE(Select(kClassTree, "Zoology"));
  ASSERT_TRUE(Key(kClassTree, kCtrlRight));
  // EntryOf turns a row's text into its current list entry, so the box clicked is the one on that
  // row.
  ASSERT_TRUE(driver.ClickExpandBox(kClassTree, kTreeList, EntryOf(kClassTree, "TTh 10:00")));
  ASSERT_TRUE(driver.WaitIdle());
  // MWF 9:00 keeps its "+" because only TTh 10:00 was opened.
  EXPECT_EQ(Outline(kClassTree),
            (std::vector<std::string>{"Classes and Enrollments", "  Zoology", "    TTh 10:00",
                                      "      Adams, Carl", "      Miller, Beth", "      Young, Amy",
                                      "    + MWF 9:00", "  Algebra", "  + Botany", "  Chemistry"}));

  // Closed, then opened again: a class added meanwhile shows, and TTh opens again.
  ASSERT_TRUE(Key(kClassTree, kCtrlLeft));
  // Closing Zoology hides everything under it, so the outline is exactly the starting one again.
  EXPECT_EQ(Outline(kClassTree), closed);
  // The class is written on its own thread while Zoology is closed, so the tree has no rows for it
  // yet.
  OnAThread([] { AddClass(500, 30, "Fri 8:00"); });
  ASSERT_TRUE(Key(kClassTree, kCtrlRight));
  // Reopening reads Zoology's classes again, so Fri 8:00 appears ahead of TTh 10:00. TTh 10:00
  // comes back open with its three enrollments, which shows the tree remembers which children were
  // open.
  EXPECT_EQ(Outline(kClassTree),
            (std::vector<std::string>{"Classes and Enrollments", "  Zoology", "    Fri 8:00",
                                      "    TTh 10:00", "      Adams, Carl", "      Miller, Beth",
                                      "      Young, Amy", "    + MWF 9:00", "  Algebra",
                                      "  + Botany", "  Chemistry"}));
  // A click on Zoology's own box closes the whole branch, opened grandchildren included.
  ASSERT_TRUE(driver.ClickExpandBox(kClassTree, kTreeList, EntryOf(kClassTree, "Zoology")));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Outline(kClassTree), closed);

  // A course without classes opens on nothing and closes with a box.
  ASSERT_TRUE(Select(kClassTree, "Algebra"));
  ASSERT_TRUE(Key(kClassTree, kCtrlRight));
  // Rows is zero-based, and index 2 is Algebra, after the root and Zoology. Ctrl+Right leaves it
  // at level 1 with the open icon and adds no rows.
  EXPECT_EQ(Rows(kClassTree)[2], (ShownRow{"Algebra", 1, kOpen, kRedText}));
  EXPECT_EQ(Outline(kClassTree), closed);
  ASSERT_TRUE(Key(kClassTree, kCtrlLeft));
  // Ctrl+Left turns the level negative and the icon closed even though Algebra has no children.
  EXPECT_EQ(Rows(kClassTree)[2], (ShownRow{"Algebra", -1, kClosed, kRedText}));
  // Closing Algebra leaves the root row unchanged.
  EXPECT_EQ(Rows(kClassTree)[0], (ShownRow{"Classes and Enrollments", 0, kRoot, kPlain}));
  EndProgram();
}

TEST_F(RelationTreeTest, ContractAllAfterExpandAllShowsTheTopRowsOnly) {
  WriteSchool();
  StartProgram();
  Open(menu::kStudentsRelationTree, kStudentTree);
  ASSERT_TRUE(driver.Click(kStudentTree, student_tree::kExpand));
  ASSERT_TRUE(driver.WaitIdle());
  // Nine rows is the fully expanded student tree shown in the test above.
  ASSERT_EQ(Outline(kStudentTree).size(), 9u);
  ASSERT_TRUE(driver.Click(kStudentTree, student_tree::kContract));
  ASSERT_TRUE(driver.WaitIdle());
  // Contract All leaves only the root and the four students. Zed, Dan still has no "+".
  EXPECT_EQ(Outline(kStudentTree),
            (std::vector<std::string>{"Students and Enrollment", "  + Young, Amy",
                                      "  + Adams, Carl", "  + Miller, Beth", "  Zed, Dan"}));
  // Rows opened before Expand All stay closed after Contract All, and again on activation.
  ASSERT_TRUE(Select(kStudentTree, "Adams, Carl"));
  ASSERT_TRUE(Key(kStudentTree, kCtrlRight));
  ASSERT_TRUE(driver.Click(kStudentTree, student_tree::kExpand));
  ASSERT_TRUE(driver.Click(kStudentTree, student_tree::kContract));
  ASSERT_TRUE(driver.WaitIdle());
  // A probe window is started before Activate, so activating the tree is a real change of focus
  // that makes it rebuild.
  StartProbe();
  ASSERT_TRUE(driver.Activate(kStudentTree));
  ASSERT_TRUE(driver.WaitIdle());
  // Five rows means Adams's Ctrl+Right, undone by Contract All, was not restored by the rebuild on
  // activation.
  EXPECT_EQ(Outline(kStudentTree).size(), 5u);
  EndProgram();
}

TEST_F(RelationTreeTest, ActivationShowsOtherWindowsChangesWithTheSameRowsOpenAndSelected) {
  WriteSchool();
  // Twenty more courses make the list long enough that scrolling its top line to 3 has an effect.
  OnAThread([] {
    for (int i = 1; i <= 20; ++i)
      AddCourse(100 + i, "Course " + std::to_string(i));
  });
  StartProgram();
  Open(menu::kClassRelationTree, kClassTree);
  // Zoology and TTh 10:00 are opened and Miller is selected, so there is open and selected state
  // to keep across activation.
  ASSERT_TRUE(Select(kClassTree, "Zoology"));
  ASSERT_TRUE(Key(kClassTree, kCtrlRight));
  ASSERT_TRUE(Select(kClassTree, "TTh 10:00"));
  ASSERT_TRUE(Key(kClassTree, kCtrlRight));
  ASSERT_TRUE(Select(kClassTree, "Miller, Beth"));
  ASSERT_TRUE(driver.ScrollListTo(kClassTree, kTreeList, 3));
  ASSERT_TRUE(driver.WaitIdle());

  StartProbe();
  // These changes are made from another thread while the tree is not active. The tree can only see
  // them through the rebuild on activation.
  OnAThread([] {
    // The outline below shows who these numbers are. Student 400 becomes Zed, Dan under TTh 10:00
    // (class 501), and deleting class 502 removes MWF 9:00.
    AddEnrollment(400, 501, 80, 80, 80);
    // EnsureInUse must return LevelContinue before Rec or FILE are used on this thread.
    ASSERT_EQ(StudentsTableRef->EnsureInUse(fw::UseUntilThreadEnds), fw::LevelContinue);
    // The key field is set first, and Get then fetches the record by STU:KeyStudentNumber. Student
    // 300 is Young, Amy, as the renamed row below shows.
    StudentsTableRef->Rec().Number = 300;
    ASSERT_TRUE(StudentsTableRef->FILE->Get(StudentsTableRef->FILE->Key("STU:KeyStudentNumber")));
    StudentsTableRef->Rec().LastName = "Younger";
    EXPECT_TRUE(StudentsTableRef->FILE->Put());
    DeleteClass(502);
  });
  ASSERT_TRUE(driver.Activate(kClassTree));
  ASSERT_TRUE(driver.WaitIdle());
  // The rows shown from the third on.
  const std::vector<std::string> outline = Outline(kClassTree);
  // After the rebuild, Zed, Dan takes his place by name under TTh 10:00 and Young has become
  // Younger. MWF 9:00 is gone, while Zoology and TTh 10:00 stay open.
  EXPECT_EQ(std::vector<std::string>(outline.begin(), outline.begin() + 7),
            (std::vector<std::string>{"    TTh 10:00", "      Adams, Carl", "      Miller, Beth",
                                      "      Younger, Amy", "      Zed, Dan", "  Algebra",
                                      "  + Botany"}));
  // The selection is found again by its text, Miller, Beth.
  EXPECT_EQ(SelectedText(kClassTree), "Miller, Beth");
  // The scroll position also survives: the top line is still 3.
  EXPECT_EQ(driver.ListTopLine(kClassTree, kTreeList), 3);

  // The selected record deleted elsewhere: the row number stays selected.
  ASSERT_TRUE(Select(kClassTree, "Zed, Dan"));
  // The entry number is kept so it can be compared after Zed's enrollment is deleted.
  const int64_t selected = driver.ListSelection(kClassTree, kTreeList);
  // Activating the probe takes the activation away from the tree, so activating the tree again at
  // 200 rebuilds it.
  ASSERT_TRUE(driver.Activate(kProbeCaption));
  OnAThread([] {
    ASSERT_EQ(EnrollmentTableRef->EnsureInUse(fw::UseUntilThreadEnds), fw::LevelContinue);
    EnrollmentTableRef->Rec().StudentNumber = 400;
    EnrollmentTableRef->Rec().ClassNumber = 501;
    // ENR:StuSeq is looked up from the student and class numbers set just above. This is Zed's
    // enrollment in TTh 10:00.
    ASSERT_TRUE(EnrollmentTableRef->FILE->Get(EnrollmentTableRef->FILE->Key("ENR:StuSeq")));
    EXPECT_TRUE(EnrollmentTableRef->FILE->Delete());
  });
  ASSERT_TRUE(driver.Activate(kClassTree));
  ASSERT_TRUE(driver.WaitIdle());
  // The same entry number stays selected. Zed's row is gone and the later rows have moved up, so
  // the entry now shows Algebra.
  EXPECT_EQ(driver.ListSelection(kClassTree, kTreeList), selected);
  // With the rows moved up one place, the kept entry now holds Algebra.
  EXPECT_EQ(SelectedText(kClassTree), "Algebra");
  EndProgram();
}

// Each case starts from the tree as opened, opens the rows named, selects the start row and
// presses a frame toolbar button.
TEST_F(RelationTreeTest, TheToolbarMovesThroughTheTreeAndStopsAtItsEdges) {
  // Each case names the rows it opens, the start row, the button pressed and the row expected to
  // end up selected. "next opens a closed row" opens Zoology and lands on TTh 10:00. "previous
  // reaches the deepest last row" opens Zoology down to ",", the last enrollment under MWF 9:00.
  // At either edge of the tree the selection stays put.
  const struct {
    const char* name;
    std::vector<const char*> open;
    const char* start;
    int button;
    const char* selected;
  } cases[] = {
      {"next on the last row", {}, "Chemistry", fw::kToolbarDown, "Chemistry"},
      {"next opens a closed row", {}, "Zoology", fw::kToolbarDown, "TTh 10:00"},
      {"previous on the root",
       {},
       "Classes and Enrollments",
       fw::kToolbarUp,
       "Classes and Enrollments"},
      {"previous from the first top row", {}, "Zoology", fw::kToolbarUp, "Classes and Enrollments"},
      {"previous reaches the deepest last row", {}, "Algebra", fw::kToolbarUp, ","},
      {"parent of a top row", {}, "Zoology", fw::kToolbarTop, "Zoology"},
      {"next parent of a top row", {}, "Botany", fw::kToolbarBottom, "Botany"},
      {"parent of the root",
       {},
       "Classes and Enrollments",
       fw::kToolbarTop,
       "Classes and Enrollments"},
      {"next parent of the root",
       {},
       "Classes and Enrollments",
       fw::kToolbarBottom,
       "Classes and Enrollments"},
      {"parent of an enrollment",
       {"Zoology", "TTh 10:00"},
       "Miller, Beth",
       fw::kToolbarTop,
       "TTh 10:00"},
      {"next parent of a class", {"Zoology"}, "TTh 10:00", fw::kToolbarBottom, "Algebra"},
      {"next similar opens later rows", {"Zoology"}, "MWF 9:00", fw::kToolbarPageDown, "Mon 13:00"},
      {"next similar at the end of its level",
       {"Botany"},
       "Mon 13:00",
       fw::kToolbarPageDown,
       "Mon 13:00"},
      {"previous similar from the first top row", {}, "Zoology", fw::kToolbarPageUp, "Zoology"},
      {"previous similar opens earlier rows", {}, "Algebra", fw::kToolbarPageUp, "Zoology"},
  };
  WriteSchool();
  StartProgram();
  Open(menu::kClassRelationTree, kClassTree);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Contract All between cases throws away the branches the previous case opened.
    ASSERT_TRUE(driver.Click(kClassTree, class_tree::kContract));
    ASSERT_TRUE(driver.WaitIdle());
    for (const char* row : c.open) {
      ASSERT_TRUE(Select(kClassTree, row));
      ASSERT_TRUE(Key(kClassTree, kCtrlRight));
    }
    ASSERT_TRUE(Select(kClassTree, c.start));
    ASSERT_TRUE(ToolbarButton(c.button));
    EXPECT_EQ(SelectedText(kClassTree), c.selected);
    // Moving through the tree, or stopping at an edge, never raises a message box or any other
    // request.
    EXPECT_TRUE(driver.Requests().empty());
  }
  EndProgram();
}

TEST_F(RelationTreeTest, TheToolbarButtonsShowTheTreesStatesAndTips) {
  WriteSchool();
  StartProgram();
  for (const auto& [item, caption, topic] :
       {std::tuple{menu::kClassRelationTree, kClassTree, "~ClassTree"},
        std::tuple{menu::kStudentsRelationTree, kStudentTree, "~StudentTree"}}) {
    SCOPED_TRACE(caption);
    Open(item, caption);
    std::map<int, std::pair<bool, std::string>> states;
    // The buttons are keyed by number. std::map::operator[] value-initialises a missing number to
    // {false, ""}, so a button that is absent counts as disabled.
    for (const rt::ToolbarButtonState& button : driver.Toolbar())
      states[button.number] = {!button.disabled, button.tip};
    for (const int enabled : {3001, 3002, 3003, 3013})
      EXPECT_TRUE(states[enabled].first) << enabled;
    for (const int disabled : {3004, 3011, 3012})
      EXPECT_FALSE(states[disabled].first) << disabled;
    const std::map<int, std::string> tips = {
        {3005, "Go to next parent record"},  {3006, "Go to parent record"},
        {3007, "Go to next similar record"}, {3008, "Go to previous similar record"},
        {3009, "Go to next record"},         {3010, "Go to previous record"}};
    // The six navigation buttons are enabled on a freshly opened tree, each with its tip.
    for (const auto& [button, tip] : tips) {
      EXPECT_TRUE(states[button].first) << button;
      EXPECT_EQ(states[button].second, tip);
    }
    // Help names the help file and the window's topic, from the toolbar and from F1.
    const std::string help =
        std::string("Help file \"RIVIZO.HLP\" is not available (topic \"") + topic + "\").";
    // Each answer is queued before the action that asks for it: one for the Help button and one
    // for F1. The two sources must give the same message.
    driver.AnswerButton(rt::DisplayRequest::kOk, "", help);
    ASSERT_TRUE(ToolbarButton(fw::kToolbarHelp));
    driver.AnswerButton(rt::DisplayRequest::kOk, "", help);
    ASSERT_TRUE(Key(caption, rt::key::F1));
    // The tree is closed so the next pass opens the other tree on its own.
    ASSERT_TRUE(driver.Close(caption));
    ASSERT_TRUE(driver.WaitIdle());
  }
  EndProgram();
}

}  // namespace
}  // namespace school::test
