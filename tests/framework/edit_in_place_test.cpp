/*
 * Tests in-place editing of a browse list holding six parent records, each shown as code, name and
 * grade, with code read-only. Each test starts the browse through the BrowseTest fixture,
 * optionally with a hook that sets list attributes such as ARROWACTION, TABACTION, ENTERACTION or
 * DELETEACTION, then drives clicks and keys through the driver. While running it checks focus,
 * selection, shown cells and the captions of messages asked. After End it compares stored_, the
 * file's rows afterwards, against kStoredSix with any expected changes applied by Stored.
 */
#include <gtest/gtest.h>

#include "tests/framework/browse_window.h"

namespace fw::test {
namespace {

constexpr int64_t kGreyText = 0x80000011;

// kStoredSix holds the same records in stored form, "code name grade", in the same order.
const std::vector<BrowseTest::Parent> kSix = {{"A", "Abel", 10}, {"B", "Baker", 20},
                                              {"C", "Cole", 30}, {"D", "Dunn", 40},
                                              {"E", "Eady", 50}, {"F", "Fry", 60}};

const std::vector<std::string> kStoredSix = {"A Abel 10", "B Baker 20", "C Cole 30",
                                             "D Dunn 40", "E Eady 50",  "F Fry 60"};

// Arrow keys save the edited row and move the editor to the neighbouring row, staying in the same
// column.
void MoveAndKeepColumn(ParentBrowse& b) {
  b.list.ARROWACTION = ArrowSave | ArrowMoves | ArrowKeepsColumn;
}

class EditInPlaceTest : public BrowseTest {
 protected:
  // The editor takes focus while a cell is edited, so any focus other than the list counts as
  // editing.
  bool Editing() const { return Focus() != kList; }
  // Rows count from 1 on the current page. True only when the double-click, the wait for idle and
  // the editor's focus all succeed.
  bool EditGrade(int64_t row) {
    const bool done = driver.DoubleClickRow(kBrowseCaption, kList, row, kGradeColumn);
    return driver.WaitIdle() && done && Editing();
  }
  // A change's first letter picks the row it replaces: "B Baker 90" gives 'B' - 'A' = 1, the
  // second row. Only codes A to F fit.
  std::vector<std::string> Stored(std::vector<std::string> changes) {
    std::vector<std::string> rows = kStoredSix;
    for (const std::string& change : changes)
      rows[change[0] - 'A'] = change;
    return rows;
  }
};

// Down saves B's 90 and edits C's grade; Escape then drops the 33 typed for C, so C still shows
// 30.
TEST_F(EditInPlaceTest, DownSavesAndEditsTheNextRowInTheSameColumn) {
  Start(kSix, true, MoveAndKeepColumn);
  ASSERT_TRUE(EditGrade(2));
  ASSERT_TRUE(TypeInEditor("90"));
  ASSERT_TRUE(Key(rt::key::Down));
  EXPECT_TRUE(Editing());
  EXPECT_EQ(Selection(), 3);
  EXPECT_EQ(Cell(2, kGradeColumn), "90");
  ASSERT_TRUE(TypeInEditor("33"));
  ASSERT_TRUE(Key(rt::key::Escape));
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Cell(3, kGradeColumn), "30");
  End();
  EXPECT_EQ(stored_, Stored({"B Baker 90"}));
  EXPECT_TRUE(Messages().empty());
}

// The refused 150 asks one message, answered OK; Down does not move the row, and Escape restores
// the shown 20 with nothing stored.
TEST_F(EditInPlaceTest, AGradeOutOfRangeKeepsTheCellInEditing) {
  Start(kSix, true, MoveAndKeepColumn);
  ASSERT_TRUE(EditGrade(2));
  ASSERT_TRUE(TypeInEditor("150"));
  driver.AnswerButton(kOkButton);
  ASSERT_TRUE(Key(rt::key::Down));
  EXPECT_TRUE(Editing());
  EXPECT_EQ(Selection(), 2);
  ASSERT_EQ(Captions().size(), 1U);
  ASSERT_TRUE(Key(rt::key::Escape));
  EXPECT_EQ(Cell(2, kGradeColumn), "20");
  End();
  EXPECT_EQ(stored_, kStoredSix);
}

// Tab at the last editable column of a changed row asks message 38.
struct TabAnswer {
  // The answer to message 38, whether editing goes on, B's shown grade and B's stored row.
  int button;
  bool editing;
  std::string shown;
  std::string stored;
};

class TabAtTheLastCell : public EditInPlaceTest, public testing::WithParamInterface<TabAnswer> {};

// Without a hook Tab asks; Yes stores 77, No shows 20 again and ends editing, Cancel keeps 77 in
// the editor but stores nothing.
TEST_P(TabAtTheLastCell, AsksWhetherToSave) {
  const TabAnswer& c = GetParam();
  Start(kSix, true);
  ASSERT_TRUE(EditGrade(2));
  ASSERT_TRUE(TypeInEditor("77"));
  driver.AnswerButton(c.button);
  ASSERT_TRUE(Key(rt::key::Tab));
  EXPECT_EQ(Editing(), c.editing);
  EXPECT_EQ(Cell(2, kGradeColumn), c.shown);
  EXPECT_EQ(Captions().size(), 1U);
  // Editing must end before End; Escape drops the unsaved 77.
  if (c.editing) {
    ASSERT_TRUE(Key(rt::key::Escape));
  }
  End();
  EXPECT_EQ(stored_[1], c.stored);
}

INSTANTIATE_TEST_SUITE_P(EachAnswer, TabAtTheLastCell,
                         testing::Values(TabAnswer{kYesButton, false, "77", "B Baker 77"},
                                         TabAnswer{kNoButton, false, "20", "B Baker 20"},
                                         TabAnswer{kCancelButton, true, "77", "B Baker 20"}));

TEST_F(EditInPlaceTest, TabOnAnUnchangedRowEndsQuietly) {
  Start(kSix, true);
  ASSERT_TRUE(EditGrade(2));
  ASSERT_TRUE(Key(rt::key::Tab));
  EXPECT_FALSE(Editing());
  End();
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(stored_, kStoredSix);
}

// TABACTION 1 saves on Tab without asking message 38.
TEST_F(EditInPlaceTest, TabActionOneSavesWithoutAsking) {
  Start(kSix, true, [](ParentBrowse& b) { b.list.TABACTION = 1; });
  ASSERT_TRUE(EditGrade(1));
  ASSERT_TRUE(TypeInEditor("11"));
  ASSERT_TRUE(Key(rt::key::Tab));
  EXPECT_FALSE(Editing());
  End();
  EXPECT_EQ(stored_, Stored({"A Abel 11"}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(EditInPlaceTest, ShiftTabStaysAtTheFirstCellAndTabMovesOn) {
  // With ENTERACTION 0 Enter starts editing instead of acting on the row; Shift+Tab at the first
  // editable cell does not leave it, so Carr lands in the name.
  Start(kSix, true, [](ParentBrowse& b) { b.list.ENTERACTION = 0; });
  ASSERT_TRUE(driver.SelectRow(kBrowseCaption, kList, 3));
  ASSERT_TRUE(Key(rt::key::Enter));  // the first editable column: the name
  ASSERT_TRUE(Key(rt::key::ShiftTab));
  ASSERT_TRUE(TypeInEditor("Carr"));
  ASSERT_TRUE(Key(rt::key::Tab));  // on to the grade
  ASSERT_TRUE(TypeInEditor("31"));
  ASSERT_TRUE(Key(rt::key::Enter));
  EXPECT_FALSE(Editing());
  End();
  EXPECT_EQ(stored_, Stored({"C Carr 31"}));
}

// The code column is read-only, so the double-click edits the name, the nearest editable cell:
// Drew replaces Dunn.
TEST_F(EditInPlaceTest, ADoubleClickOnAReadOnlyColumnEditsTheNearestEditable) {
  Start(kSix, true);
  ASSERT_TRUE(driver.DoubleClickRow(kBrowseCaption, kList, 4, kCodeColumn));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Editing());
  ASSERT_TRUE(TypeInEditor("Drew"));
  ASSERT_TRUE(Key(rt::key::Enter));
  End();
  EXPECT_EQ(stored_, Stored({"D Drew 40"}));
}

TEST_F(EditInPlaceTest, EscDropsTheRowsChanges) {
  Start(kSix, true);
  ASSERT_TRUE(EditGrade(1));
  ASSERT_TRUE(TypeInEditor("99"));
  ASSERT_TRUE(Key(rt::key::Escape));
  EXPECT_FALSE(Editing());
  // Escape returns focus to the list and the cell shows the stored 10.
  EXPECT_EQ(Focus(), kList);
  EXPECT_EQ(Cell(1, kGradeColumn), "10");
  End();
  EXPECT_EQ(stored_, kStoredSix);
}

class DeleteInTheEditor : public EditInPlaceTest, public testing::WithParamInterface<int> {};

// DELETEACTION 1: the key edits the text; 0: the changes are dropped and editing ends.
TEST_P(DeleteInTheEditor, EditsTheTextOrEndsEditing) {
  const int action = GetParam();
  Start(kSix, true, [action](ParentBrowse& b) { b.list.DELETEACTION = action; });
  ASSERT_TRUE(EditGrade(1));
  ASSERT_TRUE(TypeInEditor("12"));
  ASSERT_TRUE(Key(rt::key::Delete));
  // Either way the typed 12 is never saved and the cell shows 10.
  EXPECT_EQ(Editing(), action == 1);
  if (action == 1) {
    ASSERT_TRUE(Key(rt::key::Escape));
  }
  EXPECT_EQ(Cell(1, kGradeColumn), "10");
  End();
  EXPECT_EQ(stored_, kStoredSix);
}

INSTANTIATE_TEST_SUITE_P(BothActions, DeleteInTheEditor, testing::Values(1, 0));

// The page's last row holds D here, as its stored change shows.
TEST_F(EditInPlaceTest, DownAtThePagesLastRowScrollsAndEditsOn) {
  Start(kSix, true, MoveAndKeepColumn);
  ASSERT_TRUE(EditGrade(kPageRows));
  ASSERT_TRUE(TypeInEditor("44"));
  // Down saves D and scrolls one row: E comes to the bottom, and D, one row up, shows 44.
  ASSERT_TRUE(Key(rt::key::Down));
  EXPECT_TRUE(Editing());
  EXPECT_EQ(Selection(), kPageRows);
  EXPECT_EQ(Cell(kPageRows, kNameColumn), "Eady");
  EXPECT_EQ(Cell(kPageRows - 1, kGradeColumn), "44");
  ASSERT_TRUE(Key(rt::key::Down));  // F, the last record
  ASSERT_TRUE(Key(rt::key::Down));  // nothing after it: F stays in editing
  EXPECT_TRUE(Editing());
  EXPECT_EQ(Cell(kPageRows, kNameColumn), "Fry");
  ASSERT_TRUE(Key(rt::key::Escape));
  End();
  EXPECT_EQ(stored_, Stored({"D Dunn 44"}));
}

// With no row to move to, Down and Up keep the row in editing with what was typed and write
// nothing, whether the page ends at the data's end already or only the view can tell;
// Enter then writes it.
TEST_F(EditInPlaceTest, AnArrowWithNoRowToMoveToWritesNothing) {
  Start(kSix, true, MoveAndKeepColumn);
  ASSERT_TRUE(EditGrade(1));
  ASSERT_TRUE(TypeInEditor("15"));
  // A is the first record, so Up has nowhere to go and editing stays on row 1.
  ASSERT_TRUE(Key(rt::key::Up));
  EXPECT_TRUE(Editing());
  EXPECT_EQ(Selection(), 1);
  ASSERT_TRUE(Key(rt::key::Escape));
  // Two ways to the last page: from the first page, two RowDown scroll until F is at the bottom;
  // LastPage jumps there.
  for (const bool rowByRow : {true, false}) {
    // Scrolled down row by row, the page ends at the last record without having read past it.
    On([rowByRow](ParentBrowse& b) {
      if (!rowByRow) {
        b.list.FetchRows(FetchHow::LastPage);
        return;
      }
      b.list.FetchRows(FetchHow::FirstPage);
      b.list.FetchRows(FetchHow::RowDown);
      b.list.FetchRows(FetchHow::RowDown);
    });
    ASSERT_EQ(Cell(kPageRows, kNameColumn), "Fry");
    ASSERT_TRUE(EditGrade(kPageRows));
    ASSERT_TRUE(TypeInEditor("66"));
    ASSERT_TRUE(Key(rt::key::Down));
    EXPECT_TRUE(Editing());
    EXPECT_EQ(Selection(), kPageRows);
    ASSERT_TRUE(Key(rt::key::Escape));
  }
  // Down again does nothing; Enter then writes the 66.
  ASSERT_TRUE(EditGrade(kPageRows));
  ASSERT_TRUE(TypeInEditor("66"));
  ASSERT_TRUE(Key(rt::key::Down));
  ASSERT_TRUE(Key(rt::key::Enter));
  EXPECT_FALSE(Editing());
  End();
  EXPECT_EQ(stored_, Stored({"F Fry 66"}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(EditInPlaceTest, ReadOnlyCellsWithColoursAreGreyWhileEditing) {
  Start(kSix, true);
  // Reads the text colour of the read-only code cell in the given row.
  const auto textColour = [this](int64_t row) {
    return driver.ListCell(kBrowseCaption, kList, row, kCodeColumn)->colors[rt::kListText];
  };
  const int64_t before = textColour(2);
  ASSERT_TRUE(EditGrade(2));
  // Only the edited row's read-only cell turns grey; row 1 keeps its colour, and Escape restores
  // row 2's.
  EXPECT_EQ(textColour(2), kGreyText);
  EXPECT_EQ(textColour(1), before);
  ASSERT_TRUE(Key(rt::key::Escape));
  EXPECT_EQ(textColour(2), before);
  End();
}

// Leaving an edited row by closing the window or by the toolbar's navigation acts as Tab
// at its last cell: a changed row asks message 38 and Cancel keeps the row, and the window,
// as they are; a save the file refuses keeps them too.
enum class Leave { Close, NextRecord };

struct LeaveCase {
  // answers are queued in turn; tabAction 1 saves without asking; stored is B's row afterwards.
  std::string name;
  Leave leave;
  std::string typed;
  std::vector<int> answers;  // to the messages in turn
  int tabAction;
  bool stays;  // editing goes on (the window open, the same row selected)
  std::string stored;
};

class LeavingAnEditedRow : public EditInPlaceTest, public testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingAnEditedRow, ActsAsTabAtTheLastCell) {
  const LeaveCase& c = GetParam();
  // Copied so the hook captures a plain int.
  const int tabAction = c.tabAction;
  Start(kSix, true, [tabAction](ParentBrowse& b) { b.list.TABACTION = tabAction; });
  ASSERT_TRUE(EditGrade(2));
  if (!c.typed.empty()) {
    ASSERT_TRUE(TypeInEditor(c.typed));
  }
  for (const int answer : c.answers)
    driver.AnswerButton(answer);
  // Closing either leaves the window shown or ends it; moving to the next record selects row 3
  // unless the row stays in editing.
  if (c.leave == Leave::Close) {
    ASSERT_TRUE(driver.Close(kBrowseCaption));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(WindowShown(), c.stays);
  } else {
    On([](ParentBrowse& b) { b.list.MoveList(ListMove::NextRecord); });
    EXPECT_EQ(Selection(), c.stays ? 2 : 3);
  }
  // One message per scripted answer: CloseRefusedSave, with tabAction 1, asks no message 38, only
  // the refusal of 150, answered OK.
  EXPECT_EQ(Captions().size(), c.answers.size());
  // A closed window has already ended, so the test waits for the end instead of calling End.
  if (WindowShown()) {
    EXPECT_EQ(Editing(), c.stays);
    if (c.stays) {
      ASSERT_TRUE(Key(rt::key::Escape));
    }
    End();
  } else {
    ASSERT_TRUE(driver.WaitEnd());
  }
  EXPECT_EQ(stored_[1], c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeavingAnEditedRow,
    testing::Values(
        LeaveCase{"CloseUnchanged", Leave::Close, "", {}, 0, false, "B Baker 20"},
        LeaveCase{"CloseYes", Leave::Close, "77", {kYesButton}, 0, false, "B Baker 77"},
        LeaveCase{"CloseNo", Leave::Close, "77", {kNoButton}, 0, false, "B Baker 20"},
        LeaveCase{"CloseCancel", Leave::Close, "77", {kCancelButton}, 0, true, "B Baker 20"},
        LeaveCase{"CloseTabActionSaves", Leave::Close, "77", {}, 1, false, "B Baker 77"},
        LeaveCase{"CloseRefusedSave", Leave::Close, "150", {kOkButton}, 1, true, "B Baker 20"},
        LeaveCase{"MoveYes", Leave::NextRecord, "77", {kYesButton}, 0, false, "B Baker 77"},
        LeaveCase{"MoveNo", Leave::NextRecord, "77", {kNoButton}, 0, false, "B Baker 20"},
        LeaveCase{"MoveCancel", Leave::NextRecord, "77", {kCancelButton}, 0, true, "B Baker 20"}),
    [](const testing::TestParamInfo<LeaveCase>& param) { return param.param.name; });

TEST_F(EditInPlaceTest, TheChangeButtonEditsTheSelectedRowFromItsFirstEditableCell) {
  Start(kSix, true);
  ASSERT_TRUE(driver.SelectRow(kBrowseCaption, kList, 3));
  // The Change button starts editing row 3 at its first editable cell, the name.
  ASSERT_TRUE(driver.Click(kBrowseCaption, kChange));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Editing());
  ASSERT_TRUE(TypeInEditor("Carr"));
  // The controller's UpdateComponents puts the editor's text into the row.
  On([](ParentBrowse& b) { b.UpdateComponents(); });
  EXPECT_EQ(Cell(3, kNameColumn), "Carr");
  ASSERT_TRUE(Key(rt::key::Enter));
  EXPECT_FALSE(Editing());
  End();
  EXPECT_EQ(stored_, Stored({"C Carr 30"}));
}

// The list enables its Change button whenever it has rows; without one nothing edits.
TEST_F(EditInPlaceTest, WithoutAChangeButtonNothingStarts) {
  // CHANGECONTROL 0 leaves the list with no Change button, so the double-click starts no editing.
  Start(kSix, true, [](ParentBrowse& b) { b.list.CHANGECONTROL = 0; });
  ASSERT_TRUE(driver.DoubleClickRow(kBrowseCaption, kList, 2, kGradeColumn));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Editing());
  End();
}

}  // namespace
}  // namespace fw::test
