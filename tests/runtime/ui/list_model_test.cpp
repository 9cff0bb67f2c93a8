/*
 * Checks ListModel against queues built in the tests, on several fronts: which entries show when
 * tree levels open and close runs, expand boxes, height and column arithmetic, clamping of absurd
 * inputs, selection and scrolling as the queue changes, keyboard navigation, hit-testing and
 * presses, column moves and resizes, and how cells take their text and colours. TreeList fills a
 * ListQueue with one record per level, attaches it with SetQueue and sets a size. Each test then
 * reads the result through Lines, Items, Selected or a snapshot from Publish. Queue edits made
 * after SetQueue show up on the next query without any further call to the model.
 */
#include "runtime/ui/list/list_model.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "tests/runtime/ui/list_test_queue.h"
#include "tests/runtime/ui/program_formats.h"

namespace rt {
namespace {

using test::ListQueue;
using test::ParsedFormat;
using test::ProgramFormatText;

// The relation trees' list: text 1, colours 2-5, icon 6, level 7.
constexpr int kText = 1;
constexpr int kIcon = 6;
// The level field's magnitude gives a row's depth, and a negative sign marks the row closed, so
// deeper entries after it are hidden.
constexpr int kLevel = 7;

// A tree list over a queue filled with the given levels (texts "e1", "e2", ...).
class TreeList {
 public:
  // Entry i gets text "e" followed by i, so the numbers read back from ShownEntries match queue
  // positions starting at 1.
  explicit TreeList(const std::vector<int>& levels, int height = 200)
      : queue_(ParsedFormat(ProgramFormatText("ClassTree"))),
        model_(ParsedFormat(ProgramFormatText("ClassTree"))) {
    for (std::size_t i = 0; i < levels.size(); ++i) {
      queue_.Set(kText, "e" + std::to_string(i + 1)).Set(kLevel, levels[i]).Add();
    }
    // The model is given the queue before any size, and later queue edits reach it through this
    // pointer.
    model_.SetQueue(&queue_.Get());
    model_.SetSize(400, height);
  }

  ListQueue& Queue() { return queue_; }
  ListModel& Model() { return model_; }

  // Collects the queue entry number behind each shown line, in order, so hidden entries show up as
  // gaps. Publish is called once per line, which yields the same snapshot while nothing changes.
  std::vector<int64_t> ShownEntries() {
    std::vector<int64_t> shown;
    for (int64_t line = 1; line <= model_.Lines(); ++line)
      shown.push_back(model_.Publish()->Row(line).entry);
    return shown;
  }

 private:
  ListQueue queue_;
  ListModel model_;
};

struct LevelCase {
  std::vector<int> levels;
  std::vector<int64_t> shown;
};

class ListLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(ListLevels, EntriesDeeperThanAClosedRowAreNotShown) {
  const LevelCase& c = GetParam();
  TreeList list(c.levels);
  EXPECT_EQ(list.ShownEntries(), c.shown);
  // The line count must match too, so no extra hidden line is counted.
  EXPECT_EQ(list.Model().Lines(), static_cast<int64_t>(c.shown.size()));
}

// Trace for {1,-2,3,3,2,-1,2}: entry 2 is closed at depth 2 and hides 3 and 4 (depth 3); entry 5
// at depth 2 is not deeper, so it ends the run; entry 6 is closed and hides 7. That gives
// {1,2,5,6}. An empty queue gives no lines.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ListLevels,
    testing::Values(LevelCase{{1, 2, 2, 1}, {1, 2, 3, 4}}, LevelCase{{-1, 2, 2, 1}, {1, 4}},
                    LevelCase{{-1, 2, -2, 3, 1}, {1, 5}},
                    LevelCase{{1, -2, 3, 3, 2, -1, 2}, {1, 2, 5, 6}},
                    LevelCase{{1, -2, 3, -3, 4, 3, 2}, {1, 2, 7}},
                    LevelCase{{-1, 2, 1, -1}, {1, 3, 4}}, LevelCase{{0, -1, 2, 0}, {1, 2, 4}},
                    LevelCase{{-2, 3, 1, 2}, {1, 3, 4}},  // a shallower row ends the run
                    LevelCase{{}, {}}));

// A queue made again where the list's queue stood, after as many changes as the old one
// had, is read afresh: the list does not take it for the old queue unchanged.
TEST(ListLines, AQueueMadeAgainAtTheSameAddressIsReadAfresh) {
  const ListFormat format = ParsedFormat(ProgramFormatText("ClassTree"));
  // std::optional lets the queue be destroyed and rebuilt in the same storage, which is what puts
  // the new queue at the old address.
  std::optional<test::ListQueue> queue(std::in_place, format);
  for (int i = 0; i < 3; ++i)
    queue->Set(kText, "old").Set(kLevel, 1).Add();
  ListModel model(format);
  model.SetQueue(&queue->Get());
  model.SetSize(400, 200);
  ASSERT_EQ(model.Lines(), 3);
  // The old queue's address, kept to confirm the rebuilt queue really lands on it.
  const Queue* address = &queue->Get();
  queue.reset();
  queue.emplace(format);
  // The test relies on this: if the storage moved, nothing here would separate the new queue from
  // the old one.
  ASSERT_EQ(&queue->Get(), address);
  // Two adds and one delete give the new queue three changes, as many as the old one's three adds,
  // so a change count alone cannot tell the two apart.
  queue->Set(kText, "new").Set(kLevel, 1).Add();
  queue->Add();
  queue->Delete(2);
  // One record remains, the "new" entry, so the model must have reread the queue rather than keep
  // the old three lines.
  EXPECT_EQ(model.Lines(), 1);
  EXPECT_EQ(model.Publish()->Row(1).entry, 1);
}

TEST(ListLines, BoxesFollowTheSignAndTheNextEntry) {
  // Expected boxes for {1,-1,2,1,2,3,2,0}. Entry 2 is Closed because it is negative. Entries 4 and
  // 5 are Open because the next entry is deeper. Entries 6, 7 and 8 have no box because the next
  // entry is not deeper or does not exist.
  TreeList list({1, -1, 2, 1, 2, 3, 2, 0});
  const ListBox expected[] = {ListBox::None, ListBox::Closed, ListBox::None, ListBox::Open,
                              ListBox::Open, ListBox::None,   ListBox::None, ListBox::None};
  const ListSnapshotPtr snapshot = list.Model().Publish();
  // Only shown lines are visited, so expected[2], for hidden entry 3, is never read. The array is
  // indexed by entry minus one, not by line.
  for (int64_t line = 1; line <= snapshot->lines; ++line) {
    const ListSnapshot::ShownRow row = snapshot->Row(line);
    EXPECT_EQ(row.row->box, expected[row.entry - 1]) << "entry " << row.entry;
  }
}

TEST(ListLines, LevelChangesByCodeShowAndHideRuns) {
  TreeList list({1, 2, 3, 2, 1, 2});
  // Closing entry 1 at depth 1 hides 2 to 4, which are deeper; entry 5 at depth 1 ends the run.
  list.Queue().Put(1, kLevel, -1);
  EXPECT_EQ(list.ShownEntries(), (std::vector<int64_t>{1, 5, 6}));
  list.Queue().Put(2, kLevel, -2);  // hidden already: nothing shows
  EXPECT_EQ(list.ShownEntries(), (std::vector<int64_t>{1, 5, 6}));
  // When entry 1 reopens, entry 2 (still -2) hides only entry 3 at depth 3; entry 4 at depth 2
  // shows again.
  list.Queue().Put(1, kLevel, 1);
  EXPECT_EQ(list.ShownEntries(), (std::vector<int64_t>{1, 2, 4, 5, 6}));
  // Old entries 3 to 6 are renumbered 2 to 5, and with no closed row left, all of them show.
  list.Queue().Delete(2);  // the closed row goes: its children show
  EXPECT_EQ(list.ShownEntries(), (std::vector<int64_t>{1, 2, 3, 4, 5}));
}

// --- Geometry -----------------------------------------------------------------------

TEST(ListGeometry, ItemsAreWholeRowsBelowTheHeaderAndFrame) {
  ListModel list(ParsedFormat(ProgramFormatText("UpdateTeachersClassesBrowser")));
  list.SetSize(300, 100);
  EXPECT_EQ(list.HeaderHeight(), 12);  // one header line of 10 + 2
  EXPECT_EQ(list.Items(), 8);          // (100 - 12 - 2) / 10 = 8.6
  list.SetItems(5);
  // SetItems resizes the height to hold exactly that many rows: header 12, frame 2 and 5 rows of
  // 10. The height of 64 stays when the line height changes below, so Items is worked out again
  // from it.
  EXPECT_EQ(list.Height(), 12 + 2 + 50);
  EXPECT_EQ(list.Items(), 5);
  list.SetLineHeight(13);
  EXPECT_EQ(list.HeaderHeight(), 15);
  EXPECT_EQ(list.Items(), 3);  // (64 - 15 - 2) / 13 = 3.6
}

TEST(ListGeometry, MultiLineRowsCountWholeRows) {
  const ListFormat format = ParsedFormat(ProgramFormatText("BrowseStudents"));
  // This format has three lines per row, so one row is 3 × 10 = 30 units high.
  ASSERT_EQ(format.RowLines(), 3);
  ListModel list(format);
  list.SetSize(600, 200);
  EXPECT_EQ(list.HeaderHeight(), format.HeaderLines() * 12);
  EXPECT_EQ(list.Geometry().rowHeight, 30);
  EXPECT_EQ(list.Items(), (200 - list.HeaderHeight() - 2) / 30);
  list.SetItems(4);
  // The height grows to the header, plus 2 for the frame, plus four whole 30-unit rows.
  EXPECT_EQ(list.Height(), list.HeaderHeight() + 2 + 4 * 30);
  EXPECT_EQ(list.Items(), 4);
}

TEST(ListGeometry, GroupLinesStartTogetherAndTheGroupIsItsWidestLine) {
  // "[49L|M ... 120L|M ... / 49R ... 80R ...]|M[80L ... /]|M"
  ListModel list(ParsedFormat(ProgramFormatText("BrowseClasses")));
  // Geometry can be read before SetSize, because column positions depend only on the format.
  const ListGeometry& g = list.Geometry();
  ASSERT_EQ(g.columns.size(), 5u);
  EXPECT_EQ(g.columns[0].left, 1);
  EXPECT_EQ(g.columns[1].left, 1 + 49);
  EXPECT_EQ(g.columns[2].left, 1);
  // Columns 2 and 3 form the group's second line and start again at the group's left edge.
  EXPECT_EQ(g.columns[2].line, 2);
  EXPECT_EQ(g.columns[3].left, 1 + 49);
  // The first line is 49 + 120 = 169 wide and the second 49 + 80 = 129, so the next column starts
  // after 169.
  EXPECT_EQ(g.columns[4].left, 1 + 49 + 120);  // after the wider first line
}

TEST(ListScrolling, VScrollPosWritesAreClampedToTheShownLines) {
  // Entry 3 is closed and hides 4 and 5, leaving 10 of 12 entries as lines. A height of 52 gives 5
  // items, which matches (52 - 2) / 10 with no header rows.
  TreeList list({1, 1, -1, 2, 2, 1, 1, 1, 1, 1, 1, 1}, 52);  // 10 lines, 5 items
  ASSERT_EQ(list.Model().Items(), 5);
  ASSERT_EQ(list.Model().Lines(), 10);
  const struct {
    int64_t write;
    int64_t read;
  } cases[] = {{3, 3}, {-4, 0}, {5, 5}, {6, 5}, {LLONG_MAX, 5}, {LLONG_MIN, 0}};
  for (const auto& c : cases) {
    list.Model().SetVScrollPos(c.write);
    EXPECT_EQ(list.Model().VScrollPos(), c.read) << c.write;
  }
  // Reopening entry 3 shows entries 4 and 5, giving 12 lines, so the largest position becomes 12 -
  // 5 = 7.
  list.Queue().Put(3, kLevel, 1);  // two more lines
  list.Model().SetVScrollPos(100);
  EXPECT_EQ(list.Model().VScrollPos(), 7);
  list.Queue().Get().Free();
  // Emptying the queue pulls the scroll position back to 0 with no write to the model.
  EXPECT_EQ(list.Model().VScrollPos(), 0);
}

TEST(ListScrolling, AbsurdSizesAndLineHeightsAreClamped) {
  TreeList list({1, 1, 1});
  ListModel& model = list.Model();
  const struct {
    int lineHeight;
    int expected;
  } heights[] = {{0, 1}, {-7, 1}, {INT_MAX, kListMaxLineHeight}, {14, 14}};
  for (const auto& c : heights) {
    model.SetLineHeight(c.lineHeight);
    EXPECT_EQ(model.LineHeight(), c.expected);
  }
  model.SetItems(-3);
  EXPECT_EQ(model.Items(), 0);
  model.SetItems(INT_MAX);
  // Asking for INT_MAX items still leaves a positive count, while the height stays within
  // kListMaxExtent.
  EXPECT_GT(model.Items(), 0);
  EXPECT_LE(model.Height(), kListMaxExtent);
  model.SetSize(-10, INT_MIN);
  EXPECT_EQ(model.Items(), 0);
  model.SetLineHeight(1);
  model.SetSize(100, 50);
  // With a line height of 1 and a height of 50, 48 items fit, as 50 - 2 does with no header.
  EXPECT_EQ(model.Items(), 48);
  // Column numbers start at 1, and 2 lies beyond this format's columns, so both writes are
  // refused.
  EXPECT_FALSE(model.SetColumnWidth(0, 10));
  EXPECT_FALSE(model.SetColumnWidth(2, 10));
  EXPECT_FALSE(model.SetIconName(0, "X.ICO"));
  EXPECT_FALSE(model.SetStyle(kListMaxStyles + 1, {}));
  // Reads out of range return 0 rather than failing.
  EXPECT_EQ(model.ColumnWidth(99), 0);
  EXPECT_EQ(model.ColumnFieldNumber(99), 0);
}

// --- Selection ----------------------------------------------------------------------

TEST(ListSelection, CodeEditsKeepTheNumberClampItAndEmptyClearsIt) {
  // Ten flat entries, so every entry is its own line.
  TreeList list({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ListModel& model = list.Model();
  model.SetSelected(5);
  // Inserting before the selection keeps the number 5: the selection does not follow the record
  // that moved to 6.
  list.Queue().Set(kLevel, 0).AddAt(1);
  EXPECT_EQ(model.Selected(), 5);
  list.Queue().Delete(2);
  list.Queue().Delete(2);
  EXPECT_EQ(model.Selected(), 5);
  for (int i = 0; i < 5; ++i)
    list.Queue().Delete(1);
  // 10 + 1 - 2 - 5 leaves 4 entries, so the kept 5 is clamped to the count.
  EXPECT_EQ(model.Selected(), 4);  // clamped to the count
  model.SetSelected(99);
  EXPECT_EQ(model.Selected(), 4);
  list.Queue().Get().Free();
  EXPECT_EQ(model.Selected(), 0);
  list.Queue().Add();
  // Once an empty queue has cleared the selection, a later add does not bring it back.
  EXPECT_EQ(model.Selected(), 0);
}

TEST(ListSelection, AFreedQueueLeavesTheListEmpty) {
  auto list = std::make_unique<TreeList>(std::vector<int>{1, 1, 1});
  list->Model().SetSelected(2);
  // Detaching the queue leaves an empty list: no entries, no selection, no hit and a snapshot with
  // no lines.
  list->Model().SetQueue(nullptr);
  EXPECT_EQ(list->Model().Entries(), 0);
  EXPECT_EQ(list->Model().Selected(), 0);
  EXPECT_EQ(list->Model().HitTest(20, 5, 1).zone, ListZone::None);
  EXPECT_EQ(list->Model().Publish()->lines, 0);
}

TEST(ListSelection, NavigationMovesByShownLinesAndKeepsTheRowVisible) {
  // Entry 2 is closed and hides 3 and 4, leaving 6 lines. A height of 32 fits 3 items, so the top
  // line moves to keep the selected line in view.
  TreeList list({1, -1, 2, 2, 1, 1, 1, 1}, 32);  // 6 lines, 3 items
  ListModel& model = list.Model();
  model.SetSelected(1);
  const struct {
    ListKey key;
    ListOutcome outcome;
    int64_t selected;
    int64_t top;
  } steps[] = {
      {ListKey::Down, ListOutcome::NewSelection, 2, 1},
      {ListKey::Down, ListOutcome::NewSelection, 5, 1},  // 3 and 4 are hidden
      {ListKey::Down, ListOutcome::NewSelection, 6, 2},
      {ListKey::End, ListOutcome::NewSelection, 8, 4},
      {ListKey::Down, ListOutcome::None, 8, 4},
      {ListKey::PageUp, ListOutcome::NewSelection, 5, 3},
      {ListKey::Home, ListOutcome::NewSelection, 1, 1},
      {ListKey::Up, ListOutcome::None, 1, 1},
  };
  // Each step checks the outcome, the selected entry and the top line after Navigate. Moving past
  // either end gives None and leaves all three unchanged.
  for (const auto& step : steps) {
    const ListInputResult result = model.Navigate(step.key);
    EXPECT_EQ(result.outcome, step.outcome);
    EXPECT_EQ(model.Selected(), step.selected);
    EXPECT_EQ(model.TopLine(), step.top);
  }
}

TEST(ListSelection, ImmediateListsRaiseScrollsPastTheEnds) {
  TreeList list({0, 0, 0}, 32);
  ListModel& model = list.Model();
  // In immediate mode, a move that cannot change the selection asks the caller to scroll instead
  // of returning None. Home and End do this even when the selection is not at an end.
  model.SetImmediate(true);
  model.SetSelected(1);
  const struct {
    ListKey key;
    ListOutcome outcome;
    int64_t selected;
  } steps[] = {
      {ListKey::Up, ListOutcome::ScrollUp, 1},
      {ListKey::PageUp, ListOutcome::PageUp, 1},
      {ListKey::Down, ListOutcome::NewSelection, 2},
      {ListKey::PageDown, ListOutcome::NewSelection, 3},
      {ListKey::Down, ListOutcome::ScrollDown, 3},
      {ListKey::PageDown, ListOutcome::PageDown, 3},
      {ListKey::Home, ListOutcome::ScrollTop, 3},
      {ListKey::End, ListOutcome::ScrollBottom, 3},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(model.Navigate(step.key).outcome, step.outcome);
    EXPECT_EQ(model.Selected(), step.selected);
  }
  model.SetVScrollPos(250);
  // Here the scroll position reads within 0 to 100, not within the shown lines: 250 reads as 100
  // and a thumb drag to 40 reads as 40.
  EXPECT_EQ(model.VScrollPos(), 100);
  EXPECT_EQ(model.ThumbDragged(40).outcome, ListOutcome::ScrollDrag);
  EXPECT_EQ(model.VScrollPos(), 40);
}

// --- Hit-testing and presses ---------------------------------------------------------

// Rows are 10 high from y = 1; a depth-1 box is the square 14..22 by row top .. + 8.
TEST(ListPress, ZonesUnderThePoint) {
  TreeList list({1, -1, 2, 1, 2, 2});  // lines: e1, e2 (closed), e4 (open), e5, e6
  const struct {
    int x, y;
    int64_t top;
    ListHit hit;
  } cases[] = {
      {18, 5, 1, {1, 1, ListZone::Cells}},       // a leaf's box cell: no box
      {18, 15, 1, {2, 1, ListZone::ExpandBox}},  // closed
      {18, 25, 1, {4, 1, ListZone::ExpandBox}},  // open
      {18, 35, 1, {5, 1, ListZone::Cells}},
      {300, 15, 1, {2, 1, ListZone::Cells}},
      {18, 5, 2, {2, 1, ListZone::ExpandBox}},  // scrolled by one line
      {18, 54, 1, {}},                          // below the last row
      {-1, 5, 1, {}},
  };
  // A ListHit holds the entry, the column and the zone; a miss compares equal to the default {}.
  for (const auto& c : cases)
    EXPECT_EQ(list.Model().HitTest(c.x, c.y, c.top), c.hit) << c.x << "," << c.y;
}

// Column 1 spans from 1, 52 wide, so its right edge is 53. The grip answers at 53 to 55, reaching
// into column 2. Beyond 1+52+120+48+80 = 301, a row hit has column 0.
TEST(ListPress, HeaderGripAndColumnsUnderThePoint) {
  ListModel list(ParsedFormat(ProgramFormatText("UpdateTeachersClassesBrowser")));
  ListQueue queue(list.Format());
  queue.Add();
  list.SetQueue(&queue.Get());
  list.SetSize(400, 100);
  const struct {
    int x, y;
    ListHit hit;
  } cases[] = {
      {30, 5, {0, 1, ListZone::Header}},
      {53, 5, {0, 1, ListZone::ResizeGrip}},
      {55, 5, {0, 1, ListZone::ResizeGrip}},
      {60, 5, {0, 2, ListZone::Header}},
      {60, 15, {1, 2, ListZone::Cells}},
      {390, 15, {1, 0, ListZone::Cells}},
      {60, 25, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(list.HitTest(c.x, c.y, 1), c.hit) << c.x << "," << c.y;
}

TEST(ListPress, BoxPressesRequestAndChangeNothing) {
  TreeList list({1, -1, 2, 1, 2});
  ListModel& model = list.Model();
  model.SetSelected(1);
  // The queue's Mark is noted here so the test can later check that no press wrote to the queue.
  const uint64_t mark = list.Queue().Get().Mark();
  // A press on a box only returns the request with its entry number; the box stays as it was and
  // the selection stays at 1.
  ListInputResult expand = model.Press(18, 15, 1, ListButton::Left, false);
  EXPECT_EQ(expand.outcome, ListOutcome::ExpandRequested);
  EXPECT_EQ(expand.entry, 2);
  ListInputResult contract = model.Press(18, 25, 1, ListButton::Left, false);
  EXPECT_EQ(contract.outcome, ListOutcome::ContractRequested);
  EXPECT_EQ(contract.entry, 4);
  // PressRow and PressZone keep what the last press hit.
  EXPECT_EQ(model.PressRow(), 4);
  EXPECT_EQ(model.PressZone(), ListZone::ExpandBox);
  // The second press of a double-click acts neither on the box nor on the selection.
  EXPECT_EQ(model.Press(18, 25, 1, ListButton::Left, true).outcome, ListOutcome::None);
  EXPECT_EQ(model.Selected(), 1);
  EXPECT_EQ(list.Queue().Get().Mark(), mark);
}

TEST(ListPress, SelectionByPresses) {
  TreeList list({1, 1, 1});
  ListModel& model = list.Model();
  model.SetSelected(2);
  const struct {
    int y;
    ListButton button;
    bool doubleClick;
    ListOutcome outcome;
    int64_t selected;
  } presses[] = {
      {15, ListButton::Left, false, ListOutcome::None, 2},           // already selected
      {15, ListButton::Right, false, ListOutcome::NewSelection, 2},  // right: even so
      {5, ListButton::Left, false, ListOutcome::NewSelection, 1},
      {25, ListButton::Left, true, ListOutcome::None, 3},  // double-click selects quietly
      {25, ListButton::Right, false, ListOutcome::NewSelection, 3},
      {80, ListButton::Left, false, ListOutcome::None, 3},  // below the rows
  };
  for (const auto& p : presses) {
    EXPECT_EQ(model.Press(200, p.y, 1, p.button, p.doubleClick).outcome, p.outcome) << p.y;
    EXPECT_EQ(model.Selected(), p.selected);
  }
  // The last press, below the rows, hit nothing, so the recorded press is cleared.
  EXPECT_EQ(model.PressRow(), 0);
  EXPECT_EQ(model.PressZone(), ListZone::None);
}

TEST(ListPress, GripDragResizesAndReleaseReadsAsHeader) {
  ListModel list(ParsedFormat(ProgramFormatText("UpdateTeachersClassesBrowser")));
  list.SetSize(400, 100);
  EXPECT_EQ(list.Press(53, 5, 1, ListButton::Left, false).outcome, ListOutcome::ResizeStarted);
  // The width follows the pointer from the column's left edge at 1: 90 - 1 = 89.
  EXPECT_EQ(list.PointerMoved(90, 5, 1).outcome, ListOutcome::ColumnResized);
  EXPECT_EQ(list.ColumnWidth(1), 89);
  EXPECT_EQ(list.PointerMoved(-50, 5, 1).outcome, ListOutcome::ColumnResized);
  // A drag to the left of the column keeps at least kListMinDraggedWidth.
  EXPECT_EQ(list.ColumnWidth(1), kListMinDraggedWidth);
  EXPECT_EQ(list.Release(80, 5, 1).outcome, ListOutcome::ResizeEnded);
  EXPECT_EQ(list.ColumnWidth(1), 79);
  EXPECT_EQ(list.ReleaseRow(), 0);
  EXPECT_EQ(list.ReleaseZone(), ListZone::Header);
  // Column 2 now starts at 1 + 79 = 80.
  EXPECT_EQ(list.Geometry().columns[1].left, 80);
  // Once released, pointer moves no longer resize.
  EXPECT_EQ(list.PointerMoved(120, 5, 1).outcome, ListOutcome::None);
}

// --- Columns ------------------------------------------------------------------------

TEST(ListColumns, AMoveReordersFieldNumbersAndWidths) {
  // Fields 1-4, widths 52, 120, 48, 80.
  ListModel list(ParsedFormat(ProgramFormatText("UpdateTeachersClassesBrowser")));
  // Column 1 is taken out and put at place 3, giving fields {2,3,1,4}. There is no column 5, so it
  // reads 0.
  ASSERT_TRUE(list.MoveColumn(1, 3));
  const int fields[] = {2, 3, 1, 4, 0};
  for (int c = 1; c <= 5; ++c)
    EXPECT_EQ(list.ColumnFieldNumber(c), fields[c - 1]) << c;
  EXPECT_EQ(list.ColumnWidth(3), 52);
  // Column 3 now starts after the widths 120 and 48 of the columns before it.
  EXPECT_EQ(list.Geometry().columns[2].left, 1 + 120 + 48);
  // A target beyond the four columns is refused.
  EXPECT_FALSE(list.MoveColumn(1, 5));

  ListModel grouped(ParsedFormat(ProgramFormatText("BrowseClasses")));
  EXPECT_FALSE(grouped.MoveColumn(1, 2));
  ListModel fixed(ParsedFormat(ProgramFormatText("StudentTree")));  // no M
  EXPECT_FALSE(fixed.MoveColumn(1, 1));
}

// Headers 12 units high; columns at 1, 53, 173 and 221, each with a grip on its right edge.
TEST(ListColumns, AHeaderDragMovesAMovableColumnOntoTheHeaderReleasedOver) {
  ListModel list(ParsedFormat(ProgramFormatText("UpdateTeachersClassesBrowser")));
  list.SetSize(400, 100);
  const ListSnapshotPtr shown = list.Publish();
  const struct {
    const char* what;
    int pressX, pressY, releaseX, releaseY;
    std::optional<ListColumnMove> move;
  } cases[] = {
      {"onto the third header", 30, 5, 190, 5, ListColumnMove{1, 3}},
      {"onto the first header", 190, 5, 20, 5, ListColumnMove{3, 1}},
      {"onto the next column's grip", 30, 5, 171, 5, ListColumnMove{1, 2}},
      {"pressed on a grip: a resize", 53, 5, 190, 5, std::nullopt},
      {"onto its own grip's reach into the next column", 30, 5, 55, 5, std::nullopt},
      {"onto its own header", 30, 5, 40, 5, std::nullopt},
      {"pressed on a row", 30, 15, 190, 5, std::nullopt},
      {"released over the rows", 30, 5, 190, 15, std::nullopt},
      {"released past the list", 30, 5, 450, 5, std::nullopt},
  };
  for (const auto& c : cases) {
    // A move needs a press on a header, not on a grip, and a release on another column's header.
    // At x=171 the release is inside column 2, which runs from 53 to 173, so the move is 1 to 2.
    // Releasing within column 1's grip reach does not move it.
    EXPECT_EQ(shown->HeaderDragMove(c.pressX, c.pressY, c.releaseX, c.releaseY), c.move) << c.what;
  }

  // Only resizable columns of a list without groups move, by drag or otherwise.
  const struct {
    const char* format;
    bool movable;
  } formats[] = {
      {"40LM~A~@s5@40LM~B~@s5@", true},
      {"40L~A~@s5@40LM~B~@s5@", false},
      {"[40LM~A~@s5@40LM~B~@s5@]~G~", false},
  };
  // A single column without M, or any group, blocks every move, whether made by drag or by
  // MoveColumn.
  for (const auto& f : formats) {
    ListModel model(ParsedFormat(f.format));
    model.SetSize(200, 100);
    const std::optional<ListColumnMove> move = model.Publish()->HeaderDragMove(10, 5, 50, 5);
    EXPECT_EQ(move.has_value(), f.movable) << f.format;
    EXPECT_EQ(model.MoveColumn(1, 2), f.movable) << f.format;
  }
}

// --- Cells and colours --------------------------------------------------------------

// QMClasses' first column: text 1, colours 2-5, icon 6, level 7, style 8.
TEST(ListCells, ColoursComeFromTheStyleThenTheFieldThenTheList) {
  constexpr int64_t kRed = 0x0000FF;
  constexpr int64_t kGreen = 0x00FF00;
  constexpr int64_t kBlue = 0xFF0000;
  constexpr int64_t kGreyText = 0x80000011;
  const struct {
    int64_t style;
    int64_t field;
    int64_t expected;
  } cases[] = {
      {kRed, kGreen, kRed},
      {-1, kGreen, kGreen},
      {-1, -1, kBlue},
      {kGreyText, kGreen, kGreyText},
      {-1, static_cast<int32_t>(0x80000003), 0x80000003},  // as a LONG field holds it
      {-1, 0x80000077, kBlue},                             // unknown system colour
      {-1, 0x7F000000, kBlue},                             // not a colour
      {0x80000042, -1, kBlue},
  };
  for (const auto& c : cases) {
    ListModel list(ParsedFormat(ProgramFormatText("QMClasses")));
    ListQueue queue(list.Format());
    // Field 8 picks style 1 for the row, and the list's style 1 is set below.
    queue.Set(1, "x").Set(8, 1);
    for (int f = 2; f <= 5; ++f)
      queue.Set(f, c.field);
    queue.Add();
    ListStyle style;
    style.colors = {c.style, c.style, c.style, c.style};
    list.SetStyle(1, style);
    list.SetColors({kBlue, kBlue, kBlue, kBlue});
    list.SetQueue(&queue.Get());
    const ListCell& cell = list.Publish()->Row(1).row->cells[0];
    EXPECT_EQ(cell.colors, (ListColors{c.expected, c.expected, c.expected, c.expected}))
        << c.style << " " << c.field;
    EXPECT_EQ(cell.style, 1);
  }
  // ListColorRgb turns a colour in the high-bit range into RGB, and passes an RGB colour through
  // unchanged.
  EXPECT_EQ(ListColorRgb(kGreyText), 0x808080);
  EXPECT_EQ(ListColorRgb(kGreen), kGreen);
}

TEST(ListCells, TextsThroughPicturesIconsByNameAndTheTreeDepth) {
  ListModel list(ParsedFormat(ProgramFormatText("UpdateTeachersClassesBrowser")));
  ListQueue queue(list.Format());  // @P##-#####P@ @S30@ @n4@ @s20@
  queue.Set(1, "1234567").Set(2, "Calculus").Set(3, 12345).Set(4, "MWF").Add();
  list.SetQueue(&queue.Get());
  const ListRow& row = *list.Publish()->Row(1).row;
  // Each picture shapes its text: "@P##-#####P@" inserts the dash, "@S30" pads to 30, and 12345
  // does not fit "@n4", so it shows as "####".
  EXPECT_EQ(row.cells[0].text, "12-34567");
  EXPECT_EQ(row.cells[1].text, "Calculus" + std::string(22, ' '));
  EXPECT_EQ(row.cells[2].text, "####");
  EXPECT_TRUE(list.SetColumnPicture(3, "@n6"));
  // Widening the picture to "@n6" right-aligns the number in six places.
  EXPECT_EQ(list.Publish()->Row(1).row->cells[2].text, " 12345");

  TreeList tree({-2, 3});
  tree.Queue().Put(1, kIcon, 2);
  // The icon name loses its trailing blanks when stored, as the check below shows.
  ASSERT_TRUE(tree.Model().SetIconName(2, "~CLOSED.ICO   "));
  // The tree offset is set with a column index starting at 0, unlike the column numbers starting
  // at 1 used elsewhere.
  EXPECT_TRUE(tree.Model().SetColumnTreeLevelOffset(0, -1));
  const ListSnapshotPtr snapshot = tree.Model().Publish();
  const ListRow& node = *snapshot->Row(1).row;
  EXPECT_EQ(snapshot->IconName(node.cells[0].icon), "~CLOSED.ICO");
  EXPECT_EQ(snapshot->IconName(1), "");
  EXPECT_EQ(node.level, -2);
  // Level -2 with offset -1 gives depth 1. The box is Closed because the next entry, at level 3,
  // is deeper.
  EXPECT_EQ(node.depth, 1);
  EXPECT_EQ(node.box, ListBox::Closed);
}

// One list shown over queues of other layouts in turn: each row reads its own queue's
// fields as that queue holds them, a field past the queue's end as empty.
TEST(ListCells, RowsReadTheQueueShownWhateverItsLayout) {
  // With flags, column 1 takes text, four colours, icon, style and tip from fields 1 to 8, so
  // column 2's text is field 9.
  ListModel list(ParsedFormat("40L*IYP@s10@20R@n5@"));
  ASSERT_EQ(list.Format().Column(1)->fields.tip, 8);
  ASSERT_EQ(list.Format().Column(2)->fields.text, 9);
  ASSERT_TRUE(list.SetIconName(2, "~LEAF.ICO"));
  ListStyle style;
  style.pointSize = 9;
  ASSERT_TRUE(list.SetStyle(1, style));
  ListQueue full(list.Format());
  full.Set(1, "a").Set(2, 0x0000FF).Set(3, 0x00FF00).Set(4, 0xFF0000).Set(5, 0x111111);
  full.Set(6, 2).Set(7, 1).Set(8, "tip").Set(9, 42).Add();
  // A queue with only three fields: the string "255" is read as the first colour, and the LONG
  // field as the second.
  Queue narrow(std::make_shared<const Layout>(
      std::vector<FieldDesc>{{"N:TEXT", TextType(Kind::String, 10)},
                             {"N:COLOUR", TextType(Kind::String, 10)},
                             {"N:OTHER", SimpleType(Kind::Long)}}));
  narrow.Field(1).Assign(Cell::OfText("b"));
  narrow.Field(2).Assign(Cell::OfText("255"));
  narrow.Field(3).Assign(Cell::OfInteger(0x00FF00));
  narrow.Add();

  struct Shown {
    std::string text;
    ListColors colors;
    int icon;
    int style;
    std::string tip;
    std::string number;
  };
  const auto shown = [&list] {
    const ListRow& row = *list.Publish()->Row(1).row;
    return Shown{std::string(row.cells[0].text),
                 row.cells[0].colors,
                 row.cells[0].icon,
                 row.cells[0].style,
                 std::string(row.cells[0].tip),
                 std::string(row.cells[1].text)};
  };
  const auto expect = [](const Shown& got, const Shown& want, const char* step) {
    EXPECT_EQ(got.text, want.text) << step;
    EXPECT_EQ(got.colors, want.colors) << step;
    EXPECT_EQ(got.icon, want.icon) << step;
    EXPECT_EQ(got.style, want.style) << step;
    EXPECT_EQ(got.tip, want.tip) << step;
    EXPECT_EQ(got.number, want.number) << step;
  };
  const Shown fromFull{
      "a" + std::string(9, ' '), {0x0000FF, 0x00FF00, 0xFF0000, 0x111111}, 2, 1, "tip", "   42"};
  list.SetQueue(&full.Get());
  expect(shown(), fromFull, "full");
  list.SetQueue(&narrow);
  // Fields beyond the narrow queue's three read as empty: colours 0, no icon, no style, no tip,
  // and a number of 0 laid out by "@n5".
  expect(shown(), {"b" + std::string(9, ' '), {0x0000FF, 0x00FF00, 0, 0}, 0, 0, "", "    0"},
         "narrow");
  list.SetQueue(&full.Get());
  // Going back to the full queue shows its values again, so each row reads the layout of the queue
  // attached at the time.
  expect(shown(), fromFull, "full again");
  list.SetQueue(nullptr);
}

// A STRING(40) field and a LONG field, shown by a two-column format.
TEST(ListCells, TextFieldsLoseTheirTrailingBlanksOnlyAwayFromTheLeftEdge) {
  struct Case {
    const char* format;
    std::string text;
    int64_t number;
    std::string shownText;
    std::string shownNumber;
  };
  // Left-aligned text keeps the picture's padding, while R and C drop trailing blanks but keep
  // leading ones. "@s3" cuts "ab cd" to "ab " before any trim, and a text of only blanks under R
  // shows as empty.
  const Case cases[] = {
      {"40L@s10@40L@n5@", "  ab", 12, "  ab      ", "   12"},
      {"40R@s10@40R@n5@", "  ab", 12, "  ab", "   12"},
      {"40C@s10@40C@n5@", "  ab", 12, "  ab", "   12"},
      {"40R40R@n5@", "ab  ", 5, "ab", "    5"},
      {"40C@s10@40C@n5@", "", 12, "", "   12"},
      {"40L@s3@40L@n5@", "ab cd", 12, "ab ", "   12"},
      {"40R@s3@40R@n5@", "ab cd", 12, "ab", "   12"},
      {"40R@s6@40R@n5@", "      ", 12, "", "   12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ListModel list(ParsedFormat(c.format));
    Queue queue(std::make_shared<const Layout>(std::vector<FieldDesc>{
        {"Q:TEXT", TextType(Kind::String, 40)}, {"Q:NUMBER", SimpleType(Kind::Long)}}));
    queue.Field(1).Assign(Cell::OfText(c.text));
    queue.Field(2).Assign(Cell::OfInteger(c.number));
    queue.Add();
    list.SetQueue(&queue);
    const ListSnapshotPtr shown = list.Publish();
    // The snapshot is still read after the queue is detached, so its rows do not depend on the
    // model's queue.
    list.SetQueue(nullptr);
    const ListRow& row = *shown->Row(1).row;
    EXPECT_EQ(row.cells[0].text, c.shownText);
    EXPECT_EQ(row.cells[1].text, c.shownNumber) << "numbers keep their picture's layout";
  }
}

}  // namespace
}  // namespace rt
