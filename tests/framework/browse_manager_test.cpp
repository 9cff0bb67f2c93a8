// Browse lists over real data files in a running window: the page filled by every kind of
// move with the records each fill reads, the keys, buttons and popup, the form asked and
// the navigation it leaves, and child lists following their parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "tests/framework/browse_fixture.h"

namespace fw::test {
namespace {

// With the five-row page the fill cases assume, this bound is 2 * 5 + 2 = 12 reads. Every fill
// test resets the read count with ClearReads just before the move and checks the count against
// this bound.
constexpr int kPageReads = 2 * kPage + 2;  // the most records one fill may read
// This is the tighter bound for moving a single row. Only the fifty-thousand-record test applies
// it, to row down and row up.
constexpr int kRowReads = 3;               // the most a one-row move may read

// Both ends are included, so Range(12, 16) gives the five numbers 12 to 16. When first is greater
// than last, the vector is empty.
std::vector<int> Range(int first, int last) {
  std::vector<int> rows;
  for (int n = first; n <= last; ++n)
    rows.push_back(n);
  return rows;
}

// The selected row's view position begins with its child's record position.
void ExpectSelectedPosition(const ListState& state) {
  // A selection of 0 means no row is selected, which is what the empty-list cases expect, so there
  // is nothing to compare.
  if (state.selected == 0) return;
  // The selection is 1-based. at() throws when the index is out of range, so a bad selection fails
  // the test instead of reading past the rows.
  const int id = state.rows.at(static_cast<std::size_t>(state.selected) - 1);
  // This asks the raw file for the id of the record whose ChildNo is the selected row's number.
  // Exactly one such record must exist.
  const std::vector<std::string> rowIds =
      RawFile("children.wxm")
          .Rows("SELECT id FROM rz_records WHERE ChildNo = " + std::to_string(id));
  ASSERT_EQ(rowIds.size(), 1u) << id;
  // Only the leading kPositionSize characters are compared. The view position may carry more after
  // the child's record position.
  EXPECT_EQ(state.position.substr(0, rt::kPositionSize), rt::PositionText(std::stoll(rowIds[0])))
      << id;
}

// A move: what leads to it (not counted), the move itself, or the thumb dragged.
struct Move {
  // Runs before ClearReads, so the reads it makes to reach the starting page are not counted.
  std::function<void(BrowseManager&)> before;
  // This is left empty for thumb moves. The test then drags the thumb through the driver instead
  // of calling a method.
  std::function<void(BrowseManager&)> move;
  int thumb = -1;  // >= 0: the user drags the thumb there
};

// Both FetchHow values are captured by value, so the Move outlives this call's arguments.
Move Fetch(FetchHow before, FetchHow how) {
  return {[before](BrowseManager& b) { b.FetchRows(before); },
          [how](BrowseManager& b) { b.FetchRows(how); }};
}

// Starts from the first page and then locates the integer value with the list's current locator.
Move Locate(int value) {
  return {[](BrowseManager& b) { b.FetchRows(FetchHow::FirstPage); },
          [value](BrowseManager& b) { b.LocateAt(rt::Cell::OfInteger(value)); }};
}

// The move is left empty here, and the position becomes the thumb field, which the test drags to.
Move Thumb(int position) {
  return {[](BrowseManager& b) { b.FetchRows(FetchHow::FirstPage); }, {}, position};
}

// The map is built once and shared by every parameter. The keys must match FillCase::move exactly,
// because at() throws on an unknown name.
const std::map<std::string, Move>& Moves() {
  static const std::map<std::string, Move> moves = {
      {"first", Fetch(FetchHow::LastPage, FetchHow::FirstPage)},
      {"last", Fetch(FetchHow::FirstPage, FetchHow::LastPage)},
      {"next", Fetch(FetchHow::FirstPage, FetchHow::NextPage)},
      {"prior", Fetch(FetchHow::LastPage, FetchHow::PriorPage)},
      {"row down", Fetch(FetchHow::FirstPage, FetchHow::RowDown)},
      {"row up", Fetch(FetchHow::FirstPage, FetchHow::RowUp)},
      {"row up at the end", Fetch(FetchHow::LastPage, FetchHow::RowUp)},
      {"thumb 0", Thumb(0)},
      {"thumb 50", Thumb(50)},
      {"thumb 100", Thumb(100)},
      {"locate 3", Locate(3)},
      {"locate 12", Locate(12)},
      {"locate 15", Locate(15)},
      {"locate 99", Locate(99)},
  };
  return moves;
}

// records picks the parameter a case runs under. rows are the expected child numbers in page
// order. selected is 1-based, with 0 meaning no selection.
struct FillCase {
  int records;
  std::string move;
  std::vector<int> rows;
  int64_t selected;
  int thumb;  // -1: between the ends, not checked exactly
};

// The parameter is the number of child records added before the window opens.
class PageFillTest : public BrowseTest, public testing::WithParamInterface<int> {};

// Worked examples with 16 records: "prior" from the last page (12 to 16) shows 7 to 11 with row 5
// selected. "row down" from 1 to 5 scrolls to 2 to 6, keeping the new last row selected. "locate
// 15" cannot start a whole page at 15, so it shows 12 to 16 with 15 at row 4. "locate 99" goes
// past the end and selects the last row with the thumb at 100.
TEST_P(PageFillTest, EveryMoveFillsOnePageSelectsItsTargetAndReadsLittle) {
  const int records = GetParam();
  // A page holds five rows; 16 is three pages and one.
  const std::vector<FillCase> cases = {
      {0, "first", {}, 0, 0},
      {0, "last", {}, 0, 0},
      {0, "next", {}, 0, 0},
      {0, "locate 3", {}, 0, 0},
      {0, "thumb 50", {}, 0, 0},
      {1, "first", {1}, 1, 0},
      {1, "last", {1}, 1, 0},
      {1, "next", {1}, 1, 0},
      {1, "row down", {1}, 1, 0},
      {1, "locate 99", {1}, 1, 0},
      {1, "thumb 50", {1}, 1, 0},
      {4, "first", Range(1, 4), 1, 0},
      {4, "last", Range(1, 4), 4, 100},
      {4, "next", Range(1, 4), 1, 0},
      {4, "prior", Range(1, 4), 4, 100},
      {4, "locate 3", Range(1, 4), 3, -1},
      {5, "first", Range(1, 5), 1, 0},
      {5, "last", Range(1, 5), 5, 100},
      {5, "next", Range(1, 5), 1, 0},
      {5, "prior", Range(1, 5), 5, 100},
      {5, "row down", Range(1, 5), 1, 0},
      {5, "row up", Range(1, 5), 1, 0},
      {5, "locate 3", Range(1, 5), 3, -1},
      {16, "first", Range(1, 5), 1, 0},
      {16, "last", Range(12, 16), 5, 100},
      {16, "next", Range(6, 10), 1, -1},
      {16, "prior", Range(7, 11), 5, -1},
      {16, "row down", Range(2, 6), 5, -1},
      {16, "row up", Range(1, 5), 1, 0},
      {16, "row up at the end", Range(11, 15), 1, -1},
      {16, "thumb 0", Range(1, 5), 1, 0},
      {16, "thumb 50", Range(9, 13), 1, -1},
      {16, "thumb 100", Range(12, 16), 5, 100},
      {16, "locate 3", Range(3, 7), 1, -1},
      {16, "locate 12", Range(12, 16), 1, -1},
      {16, "locate 15", Range(12, 16), 4, -1},
      {16, "locate 99", Range(12, 16), 5, 100},
  };
  // The window opens once per parameter and all its cases share it. Each case's before step
  // therefore sets its own starting page instead of relying on where the previous case left the
  // list.
  AddKids(records);
  OpenKids();
  for (const FillCase& c : cases) {
    if (c.records != records) continue;
    const Move& move = Moves().at(c.move);
    // The order matters: the before step first, then ClearReads, then the move. This way
    // state.reads counts only the move's own reads.
    On([&move](KidsWindow& w) {
      move.before(w.browse);
      w.browse.ClearReads();
      if (move.move) move.move(w.browse);
    });
    // The drag goes through the driver as a user's drag would. WaitIdle lets the resulting refill
    // finish before the state is read.
    if (move.thumb >= 0) {
      ASSERT_TRUE(driver.ScrollList(kKids, kList, rt::ListScrollAction::Thumb, move.thumb));
      ASSERT_TRUE(driver.WaitIdle());
    }
    const ListState state = On();
    EXPECT_EQ(state.rows, c.rows) << c.move;
    EXPECT_EQ(state.selected, c.selected) << c.move;
    // A thumb of -1 in the table only requires a value strictly between the ends, as for "next"
    // over 16 records.
    if (c.thumb >= 0) {
      EXPECT_EQ(state.thumb, c.thumb) << c.move;
    } else {
      EXPECT_GT(state.thumb, 0) << c.move;
      EXPECT_LT(state.thumb, 100) << c.move;
    }
    // For a thumb case, the reads counted since ClearReads include those caused by the drag, so
    // drags are held to the same bound.
    EXPECT_LE(state.reads, kPageReads) << c.move;
    ExpectSelectedPosition(state);
    // The list as the driver sees it must agree with the manager's own state in both thumb and
    // selection.
    const auto shown = driver.FindControl(kKids, kList);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->list->thumb, state.thumb) << c.move;
    EXPECT_EQ(shown->list->selected, state.selected) << c.move;
  }
}

// The counts cover an empty file, one record, fewer than a page, exactly a page, and three pages
// and one.
INSTANTIATE_TEST_SUITE_P(Records, PageFillTest, testing::Values(0, 1, 4, 5, 16));

// With 50000 records, each fill must still stay within the same small read bounds. This shows that
// reads do not grow with the file.
TEST_F(BrowseTest, FillsReadBoundedRecordsOnFiftyThousand) {
  AddKids(50000);
  OpenKids();
  const struct {
    std::string name;
    std::function<void(BrowseManager&)> before;
    std::function<void(BrowseManager&)> move;
    std::vector<int> rows;
    int64_t reads;
  } cases[] = {
      {"first",
       {},
       [](BrowseManager& b) { b.FetchRows(FetchHow::FirstPage); },
       Range(1, 5),
       kPageReads},
      {"last",
       {},
       [](BrowseManager& b) { b.FetchRows(FetchHow::LastPage); },
       Range(49996, 50000),
       kPageReads},
      {"located in the middle",
       {},
       [](BrowseManager& b) { b.LocateAt(rt::Cell::OfInteger(25000)); },
       Range(25000, 25004),
       kPageReads},
      {"next page from the middle",
       [](BrowseManager& b) { b.LocateAt(rt::Cell::OfInteger(25000)); },
       [](BrowseManager& b) { b.FetchRows(FetchHow::NextPage); }, Range(25005, 25009), kPageReads},
      {"prior page from the middle",
       [](BrowseManager& b) { b.LocateAt(rt::Cell::OfInteger(25000)); },
       [](BrowseManager& b) { b.FetchRows(FetchHow::PriorPage); }, Range(24995, 24999), kPageReads},
      {"row down", [](BrowseManager& b) { b.LocateAt(rt::Cell::OfInteger(25000)); },
       [](BrowseManager& b) { b.FetchRows(FetchHow::RowDown); }, Range(25001, 25005), kRowReads},
      {"row up", [](BrowseManager& b) { b.LocateAt(rt::Cell::OfInteger(25000)); },
       [](BrowseManager& b) { b.FetchRows(FetchHow::RowUp); }, Range(24999, 25003), kRowReads},
  };
  for (const auto& c : cases) {
    const ListState state = On([&c](KidsWindow& w) {
      // before is optional here: the first three cases move straight from wherever the previous
      // case left the list.
      if (c.before) c.before(w.browse);
      w.browse.ClearReads();
      c.move(w.browse);
    });
    EXPECT_EQ(state.rows, c.rows) << c.name;
    EXPECT_LE(state.reads, c.reads) << c.name;
    // At least one read shows that each move went to the file rather than reusing rows already
    // held.
    EXPECT_GE(state.reads, 1) << c.name;
  }
  // Dragging to 50 percent over 50000 records should land near record 25000. The 500-record
  // tolerance allows for approximation in mapping the thumb to a record.
  ASSERT_TRUE(driver.ScrollList(kKids, kList, rt::ListScrollAction::Thumb, 50));
  ASSERT_TRUE(driver.WaitIdle());
  const ListState dragged = On();
  ASSERT_EQ(dragged.rows.size(), 5u);
  EXPECT_NEAR(dragged.rows.front(), 25000, 500);
}

// Trace: Down moves the selection from row 1 to row 2. PageDown first goes to the page's last row,
// 5. Down at the bottom scrolls one row (2 to 6). PageDown then scrolls a whole page (7 to 11).
// End shows 12 to 16, and Down there stays put. Home returns to 1 to 5, where Up and PageUp stay.
TEST_F(BrowseTest, TheUsersKeysScrollPastThePageEnds) {
  AddKids(16);
  OpenKids();
  // Selecting row 1 first gives the keys a known starting selection.
  ASSERT_TRUE(driver.SelectRow(kKids, kList, 1));
  const struct {
    int key;
    std::vector<int> rows;
    int64_t selected;
  } steps[] = {
      {rt::key::Down, Range(1, 5), 2},   {rt::key::PageDown, Range(1, 5), 5},
      {rt::key::Down, Range(2, 6), 5},   {rt::key::PageDown, Range(7, 11), 5},
      {rt::key::End, Range(12, 16), 5},  {rt::key::Down, Range(12, 16), 5},
      {rt::key::Home, Range(1, 5), 1},   {rt::key::Up, Range(1, 5), 1},
      {rt::key::PageUp, Range(1, 5), 1},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(driver.Key(kKids, step.key));
    ASSERT_TRUE(driver.WaitIdle());
    const ListState state = On();
    EXPECT_EQ(state.rows, step.rows) << step.key;
    EXPECT_EQ(state.selected, step.selected) << step.key;
    // The selection the driver shows must match the manager's at every step.
    EXPECT_EQ(driver.ListSelection(kKids, kList), step.selected) << step.key;
  }
}

// Keys, buttons and popup

struct Asked {
  // These are the request numbers in the order the form was asked.
  std::vector<int> requests;
  std::vector<int> records;  // the child in the buffer when each was asked
};

// A form that records what it was asked and cancels.
KidsOptions CancellingForm(std::shared_ptr<Asked> asked) {
  // The form lambda and the test share the Asked through the pointer. The test reads what the form
  // appended after the window has handled the event.
  KidsOptions options;
  options.form = [asked](KidsWindow& w, int request) -> Level {
    asked->requests.push_back(request);
    // This reads the Id held in the children buffer at the moment of asking. It shows which record
    // the list loaded before calling the form.
    asked->records.push_back(w.files.children.Rec().Id);
    // Cancelling leaves the data unchanged, so the cases do not disturb one another.
    return ResponseCancelled;
  };
  return options;
}

// In these cases Insert asks request 1, Change asks 2 and Delete asks 3. Plain Enter asks nothing.
// Nothing is asked without buttons or with the button disabled. On an empty list Change asks
// nothing while Insert still asks 1.
TEST_F(BrowseTest, KeysAndClicksPressTheListsButtonsOnlyWhileTheyAreThere) {
  const struct {
    std::string name;
    int records;
    bool buttons;
    std::function<void()> disable;  // run on the window's thread
    std::function<bool(rt::TestDriver&)> act;
    std::vector<int> requests;
  } cases[] = {
      {"Ins", 3, true, {}, [](auto& d) { return d.Key(kKids, rt::key::Insert); }, {1}},
      {"Del", 3, true, {}, [](auto& d) { return d.Key(kKids, rt::key::Delete); }, {3}},
      {"Ctrl+Enter", 3, true, {}, [](auto& d) { return d.Key(kKids, rt::key::CtrlEnter); }, {2}},
      {"double-click", 3, true, {}, [](auto& d) { return d.DoubleClickRow(kKids, kList, 2); }, {2}},
      {"Enter without editing",
       3,
       true,
       {},
       [](auto& d) { return d.Key(kKids, rt::key::Enter); },
       {}},
      {"the Change button", 3, true, {}, [](auto& d) { return d.Click(kKids, kChange); }, {2}},
      {"no buttons", 3, false, {}, [](auto& d) { return d.Key(kKids, rt::key::Insert); }, {}},
      {"a disabled button",
       3,
       true,
       [] { rt::DisableControls(kInsert); },
       [](auto& d) { return d.Key(kKids, rt::key::Insert); },
       {}},
      {"an empty list: Change",
       0,
       true,
       {},
       [](auto& d) { return d.Key(kKids, rt::key::CtrlEnter); },
       {}},
      {"an empty list: Insert",
       0,
       true,
       {},
       [](auto& d) { return d.Key(kKids, rt::key::Insert); },
       {1}},
  };
  // The three records are added once. The empty-list cases delete every record and nothing
  // restores them, so those cases must stay last in the table.
  AddKids(3);
  for (const auto& c : cases) {
    if (c.records == 0) {
      RawFile("children.wxm").Exec("DELETE FROM rz_records");
    }
    auto asked = std::make_shared<Asked>();
    KidsOptions options = CancellingForm(asked);
    options.buttons = c.buttons;
    OpenKids(options);
    // A row is selected only when rows exist, since there is no row 1 to select on an empty list.
    if (c.records > 0) {
      ASSERT_TRUE(driver.SelectRow(kKids, kList, 1));
    }
    // The disabling runs through On, so it happens on the window's thread as the case's comment
    // requires.
    if (c.disable) On([&c](KidsWindow&) { c.disable(); });
    ASSERT_TRUE(c.act(driver)) << c.name;
    ASSERT_TRUE(driver.WaitIdle());
    On();  // the requests were asked on the window's thread before this
    EXPECT_EQ(asked->requests, c.requests) << c.name;
    // A double-click on row 2 must have loaded record 2 into the buffer before the form was asked.
    if (c.name == "double-click") {
      EXPECT_EQ(asked->records, std::vector<int>{2});
    }
    // Closing after each case lets the next OpenKids start with that case's own options.
    CloseKids();
  }
}

TEST_F(BrowseTest, ChangeAndDeleteFollowWhetherTheListHasRows) {
  AddKids(0);
  OpenKids(CancellingForm(std::make_shared<Asked>()));
  // A control counts as enabled only when the driver finds it and it is not disabled.
  const auto enabled = [this](int control) {
    const rt::ControlSnapshotPtr shown = driver.FindControl(kKids, control);
    return shown != nullptr && !shown->disabled;
  };
  EXPECT_TRUE(enabled(kInsert));
  EXPECT_FALSE(enabled(kChange));
  EXPECT_FALSE(enabled(kDelete));
  // Adding a record alone does not refresh the list. The explicit first-page fetch refills it, and
  // Change and Delete then become enabled.
  AddKids(1);
  On([](KidsWindow& w) { w.browse.FetchRows(FetchHow::FirstPage); });
  EXPECT_TRUE(enabled(kChange));
  EXPECT_TRUE(enabled(kDelete));
}

TEST_F(BrowseTest, TheRightButtonOffersTheListsButtonsAsTheyAre) {
  AddKids(3);
  auto asked = std::make_shared<Asked>();
  OpenKids(CancellingForm(asked));
  On([](KidsWindow&) { rt::DisableControls(kDelete); });
  // The popup's answer is set before the right click that opens it. Answering 2 picks the second
  // item, Change, which asks request 2 for the right-clicked record 3.
  driver.AnswerPopup(2);
  ASSERT_TRUE(driver.RightClickRow(kKids, kList, 3));
  ASSERT_TRUE(driver.WaitIdle());
  On();
  const auto requests = driver.AskedRequests();
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(requests[0]->kind, rt::DisplayRequest::Kind::Popup);
  std::vector<std::string> items;
  for (const rt::PopupItem& item : requests[0]->items)
    items.push_back(item.text + (item.enabled ? "" : " (off)"));
  EXPECT_EQ(items, (std::vector<std::string>{"&Insert", "&Change", "&Delete (off)"}));
  EXPECT_EQ(asked->requests, std::vector<int>{2});
  EXPECT_EQ(asked->records, std::vector<int>{3});
  CloseKids();

  // Without buttons there is nothing to offer.
  KidsOptions bare = CancellingForm(asked);
  bare.buttons = false;
  OpenKids(bare);
  ASSERT_TRUE(driver.RightClickRow(kKids, kList, 2));
  ASSERT_TRUE(driver.WaitIdle());
  // The count stays at the one popup from the first window. The right click without buttons opened
  // no new one.
  EXPECT_EQ(driver.AskedRequests().size(), 1u);
}

// An empty list has no row to press: the right button on it still offers Insert.
TEST_F(BrowseTest, TheRightButtonOnAnEmptyListOffersInsertAlone) {
  AddKids(0);
  auto asked = std::make_shared<Asked>();
  OpenKids(CancellingForm(asked));
  driver.AnswerPopup(1);
  // There is no row to right-click, so the press and release go to a point inside the list.
  ASSERT_TRUE(driver.Press(kKids, kList, 20, 30, 2));
  ASSERT_TRUE(driver.Release(kKids, kList, 20, 30));
  ASSERT_TRUE(driver.WaitIdle());
  On();
  const auto requests = driver.AskedRequests();
  ASSERT_EQ(requests.size(), 1u);
  std::vector<std::string> items;
  for (const rt::PopupItem& item : requests[0]->items)
    items.push_back(item.text + (item.enabled ? "" : " (off)"));
  EXPECT_EQ(items, (std::vector<std::string>{"&Insert", "&Change (off)", "&Delete (off)"}));
  // Answering 1 picks Insert, the only enabled item, so the form is asked request 1.
  EXPECT_EQ(asked->requests, std::vector<int>{1});
}

// When RequestSelect is set and there is no change control, a double-click completes the window.
// When a change control is present, it asks Change instead. When there is no request, nothing is
// asked and the window stays open.
TEST_F(BrowseTest, ASelectWindowCompletesWithTheDoubleClickedRecord) {
  AddKids(3);
  const struct {
    std::string name;
    int request;
    bool buttons;
    bool closes;
    std::vector<int> requests;
  } cases[] = {
      {"select request, no change control", RequestSelect, false, true, {}},
      {"select request with a change control", RequestSelect, true, false, {2}},
      {"on its own thread (no request)", RequestNone, false, false, {}},
  };
  for (const auto& c : cases) {
    auto asked = std::make_shared<Asked>();
    KidsOptions options = CancellingForm(asked);
    options.request = c.request;
    options.buttons = c.buttons;
    // This is written on the procedure's thread after Execute returns and read here only once the
    // window has closed.
    std::atomic<int> chosen{0};
    // window_ is cleared only after Execute returns, so a null window_ after WaitIdle shows the
    // window closed.
    thread_ = StartProcedure([this, options, &chosen] {
      KidsWindow window(options);
      window_ = &window;
      response_ = window.Execute();
      // After Execute, the buffer still holds the record the double-click completed with.
      chosen = window.files.children.Rec().Id;
      window_ = nullptr;
    });
    ASSERT_TRUE(driver.DoubleClickRow(kKids, kList, 2));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(window_.load() == nullptr, c.closes) << c.name;
    if (c.closes) {
      EXPECT_EQ(response_, ResponseCompleted);
      EXPECT_EQ(chosen, 2);
    } else {
      // On() syncs with the window's thread before the test reads what the form recorded.
      On();
      EXPECT_EQ(asked->requests, c.requests) << c.name;
      CloseKids();
    }
  }
}

TEST_F(BrowseTest, TheViewButtonAsksTheFormToShowTheSelectedRecord) {
  AddKids(8);
  auto asked = std::make_shared<Asked>();
  OpenKids(CancellingForm(asked));
  ASSERT_TRUE(driver.SelectRow(kKids, kList, 2));
  ASSERT_TRUE(driver.Click(kKids, kView));
  ASSERT_TRUE(driver.WaitIdle());
  const ListState state = On();
  EXPECT_EQ(asked->requests, std::vector<int>{RequestView});
  EXPECT_EQ(asked->records, std::vector<int>{2});
  ASSERT_NE(state.selected, 0);
  // After the form, the selection stays on the viewed record, number 2.
  EXPECT_EQ(state.rows[static_cast<std::size_t>(state.selected) - 1], 2);
}

// A resized window refills the page at the selected record with the list's new size; at
// the data's end the rows before it make up the page.
TEST_F(BrowseTest, ASizedWindowRefillsThePageAtTheSelectedRecord) {
  // Trace: with 1 to 5 shown and row 3 selected, growing to 8 items shows 3 to 10 with record 3 at
  // row 1. At the end, row 5 holds 16. Eight rows starting at 16 would run past the data, so 9 to
  // 16 is shown with 16 at row 8.
  AddKids(16);
  OpenKids();
  const struct {
    std::string name;
    std::function<void(BrowseManager&)> before;
    int64_t row;  // selected before the resize
    int items;
    std::vector<int> rows;
    int64_t selected;
  } cases[] = {
      {"grows", [](BrowseManager& b) { b.FetchRows(FetchHow::FirstPage); }, 3, 8, Range(3, 10), 1},
      {"shrinks", [](BrowseManager& b) { b.FetchRows(FetchHow::FirstPage); }, 2, 3, Range(2, 4), 1},
      {"grows at the end", [](BrowseManager& b) { b.FetchRows(FetchHow::LastPage); }, 5, 8,
       Range(9, 16), 8},
  };
  // Each case resizes to a width not used before, so every Resize is a real change in size.
  int width = 400;
  for (const auto& c : cases) {
    On([&c](KidsWindow& w) {
      // Items is reset to a normal page before the before step, because the previous case left the
      // list at its own size.
      rt::SetControlProperty(kList, rt::Prop::Items, kPage);
      c.before(w.browse);
    });
    ASSERT_TRUE(driver.SelectRow(kKids, kList, c.row));
    ASSERT_TRUE(driver.WaitIdle());
    const int items = c.items;
    // The new item count is set before the resize so that the refill it triggers uses that count.
    On([items](KidsWindow&) { rt::SetControlProperty(kList, rt::Prop::Items, items); });
    ASSERT_TRUE(driver.Resize(kKids, ++width, 160));
    ASSERT_TRUE(driver.WaitIdle());
    const ListState state = On();
    EXPECT_EQ(state.rows, c.rows) << c.name;
    EXPECT_EQ(state.selected, c.selected) << c.name;
  }
}

// Asking the form and navigation

struct Script {
  std::vector<int> requests;
  std::vector<int> records;
  std::vector<int32_t> navigation;             // left by each answer in turn; 0 beyond
  std::function<Level(KidsWindow&, int)> act;  // the form's work; answers its response
};

KidsOptions ScriptedForm(std::shared_ptr<Script> script) {
  KidsOptions options;
  options.form = [script](KidsWindow& w, int request) -> Level {
    // n is the index of this request, taken before the push. It picks this answer's navigation
    // value, and requests beyond the script's list leave 0.
    const std::size_t n = script->requests.size();
    script->requests.push_back(request);
    script->records.push_back(w.files.children.Rec().Id);
    // The navigation is set before act runs, so a form action sees and may change the navigation
    // the list will act on.
    w.navigation = n < script->navigation.size() ? script->navigation[n] : 0;
    // With no act set, every request is answered as completed.
    return script->act ? script->act(w, request) : ResponseCompleted;
  };
  return options;
}

// Each answer's navigation makes the list move and ask again. The repetition stops once the
// navigation is 0 or the move cannot happen. In "next record twice", two values give three
// requests for records 1, 2 and 3. On record 16 the next move fails, so only one request is made.
// Inserts are asked with Id 0 in the buffer.
TEST_F(BrowseTest, NavigationRequestsMoveAndRepeatUntilTheyCannot) {
  AddKids(16);
  const struct {
    std::string name;
    int64_t startRow;
    std::function<bool(rt::TestDriver&)> act;
    std::vector<int32_t> navigation;
    std::vector<int> requests;
    std::vector<int> records;
  } cases[] = {
      {"next record twice",
       1,
       [](auto& d) { return d.Key(kKids, rt::key::CtrlEnter); },
       {3009, 3009},
       {2, 2, 2},
       {1, 2, 3}},
      {"previous, then a page down",
       3,
       [](auto& d) { return d.Key(kKids, rt::key::CtrlEnter); },
       {3010, 3007},
       {2, 2, 2},
       {3, 2, 7}},
      {"last and first record",
       2,
       [](auto& d) { return d.Key(kKids, rt::key::CtrlEnter); },
       {3005, 3006},
       {2, 2, 2},
       {2, 16, 1}},
      {"next on the last record ends",
       5,
       [](auto& d) {
         return d.Key(kKids, rt::key::End) && d.WaitIdle() && d.Key(kKids, rt::key::CtrlEnter);
       },
       {3009},
       {2},
       {16}},
      {"insert after a change",
       1,
       [](auto& d) { return d.Key(kKids, rt::key::CtrlEnter); },
       {3001},
       {2, 1},
       {1, 0}},
      {"insert again after an insert",
       1,
       [](auto& d) { return d.Key(kKids, rt::key::Insert); },
       {3001, 3009},
       {1, 1, 1},
       {0, 0, 0}},
      {"an insert's page down ends",
       1,
       [](auto& d) { return d.Key(kKids, rt::key::Insert); },
       {3007},
       {1},
       {0}},
  };
  for (const auto& c : cases) {
    auto script = std::make_shared<Script>();
    // The case's navigation values are copied into the script before the window opens, so the
    // first answer already uses them.
    script->navigation = c.navigation;
    // Inserts are cancelled so the data stays the same across the cases.
    script->act = [](KidsWindow&, int request) {
      return request == RequestInsert ? ResponseCancelled : ResponseCompleted;
    };
    OpenKids(ScriptedForm(script));
    ASSERT_TRUE(driver.SelectRow(kKids, kList, c.startRow));
    ASSERT_TRUE(c.act(driver)) << c.name;
    ASSERT_TRUE(driver.WaitIdle());
    On();
    EXPECT_EQ(script->requests, c.requests) << c.name;
    EXPECT_EQ(script->records, c.records) << c.name;
    CloseKids();
  }
}

TEST_F(BrowseTest, TheListRefindsItsRecordAfterTheForm) {
  // The delete goes through the relation manager. A failed delete answers cancelled, so the list
  // does not treat the record as gone.
  const auto remove = [](KidsWindow& w, int) -> Level {
    return w.files.childRelations.Delete(false) == LevelContinue ? ResponseCompleted
                                                                 : ResponseCancelled;
  };
  // Traces over 8 records: starting from 1 to 5, the insert of record 9 and the key change to 14
  // each show 5 to 8 plus that record at row 5. Deleting record 2 shows 3 to 7 with record 3 at
  // row 1. On the last page (4 to 8), deleting record 8 at row 5 leaves 3 to 7 with 7 at row 5.
  const struct {
    std::string name;
    bool lastPage;
    int64_t startRow;
    int key;
    std::function<Level(KidsWindow&, int)> form;
    std::vector<int> rows;
    int64_t selected;
  } cases[] = {
      {"an insert shows the new record",
       false,
       2,
       rt::key::Insert,
       [](KidsWindow& w, int) -> Level {
         w.files.children.Rec().Id = 9;
         w.files.children.Rec().ParentCode = "B2";
         w.files.children.Rec().Seq = 9;
         return w.files.children.Insert() == LevelContinue ? ResponseCompleted : ResponseCancelled;
       },
       {5, 6, 7, 8, 9},
       5},
      {"a key change follows the record",
       false,
       2,
       rt::key::CtrlEnter,
       [](KidsWindow& w, int) -> Level {
         w.files.children.Rec().Id = 14;
         return w.files.childRelations.Update() == LevelContinue ? ResponseCompleted
                                                                 : ResponseCancelled;
       },
       {5, 6, 7, 8, 14},
       5},
      {"a delete selects the row that followed",
       false,
       2,
       rt::key::Delete,
       remove,
       {3, 4, 5, 6, 7},
       1},
      {"deleting the last row selects the one before",
       true,
       5,
       rt::key::Delete,
       remove,
       {3, 4, 5, 6, 7},
       5},
  };
  for (const auto& c : cases) {
    // The forms change the file, so each case restores the same 8 records before opening.
    RawFile("children.wxm").Exec("DELETE FROM rz_records");
    AddKids(8);
    auto script = std::make_shared<Script>();
    script->act = c.form;
    OpenKids(ScriptedForm(script));
    if (c.lastPage) {
      ASSERT_TRUE(driver.Key(kKids, rt::key::End));
    }
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_TRUE(driver.SelectRow(kKids, kList, c.startRow));
    ASSERT_TRUE(driver.Key(kKids, c.key));
    ASSERT_TRUE(driver.WaitIdle());
    const ListState state = On();
    EXPECT_EQ(state.rows, c.rows) << c.name;
    EXPECT_EQ(state.selected, c.selected) << c.name;
    // The position check confirms that the refound row is the real record and not just a matching
    // number.
    ExpectSelectedPosition(state);
    CloseKids();
  }
}

TEST_F(BrowseTest, ARecordDeletedElsewhereIsNeverHandedToTheForm) {
  AddKids(5);
  auto script = std::make_shared<Script>();
  OpenKids(ScriptedForm(script));
  ASSERT_TRUE(driver.SelectRow(kKids, kList, 2));
  // The record is removed behind the window's back after it was selected, so the list still shows
  // it when Change is pressed.
  ASSERT_TRUE(RawFile("children.wxm").Exec("DELETE FROM rz_records WHERE ChildNo = 2"));
  // The message box's answer is queued before the key that raises it.
  driver.AnswerButton(kOkButton, "Record Not Available");
  ASSERT_TRUE(driver.Key(kKids, rt::key::CtrlEnter));
  ASSERT_TRUE(driver.WaitIdle());
  const ListState state = On();
  EXPECT_TRUE(script->requests.empty());
  EXPECT_EQ(state.rows, (std::vector<int>{1, 3, 4, 5}));
  // The only request is the message. The form is never asked, and the refill drops record 2.
  EXPECT_EQ(driver.Requests().size(), 1u);
}

// Child lists

TEST_F(BrowseTest, AChildListFollowsItsParentAndPrimesItsInserts) {
  // In this data, the first parent's children are the odd numbers and the second parent's are the
  // even numbers.
  AddKids(16);
  auto script = std::make_shared<Script>();
  auto codes = std::make_shared<std::vector<std::string>>();
  script->act = [codes](KidsWindow& w, int) {
    codes->push_back(Clip(w.files.children.Rec().ParentCode.Text()));
    return ResponseCancelled;
  };
  KidsOptions options = ScriptedForm(script);
  options.childList = true;
  OpenKids(options);
  EXPECT_EQ(On().rows, (std::vector<int>{1, 3, 5, 7, 9}));
  // The first parent has eight children, 1 to 15 odd, so its last page is the last five of them.
  EXPECT_EQ(On([](KidsWindow& w) { w.browse.FetchRows(FetchHow::LastPage); }).rows,
            (std::vector<int>{7, 9, 11, 13, 15}));
  // The parent's record changes; the next event refills.
  On([](KidsWindow& w) { w.files.parents.Rec().Code = "b2"; });
  // This selection is the next event, and the refill happens on it.
  ASSERT_TRUE(driver.SelectRow(kKids, kList, 2));
  ASSERT_TRUE(driver.WaitIdle());
  const ListState followed = On();
  EXPECT_EQ(followed.rows, (std::vector<int>{2, 4, 6, 8, 10}));
  // Every row joins to the parent named Bob.
  EXPECT_EQ(followed.parents, std::vector<std::string>(5, "Bob"));
  ASSERT_TRUE(driver.Key(kKids, rt::key::Insert));
  ASSERT_TRUE(driver.WaitIdle());
  On();
  // The parent's buffer holds the parent joined to the rows last read.
  EXPECT_EQ(*codes, std::vector<std::string>{"B2"});
}

// Typing on a child list locates within its parent's children only.
TEST_F(BrowseTest, AChildListLocatesWithinItsRange) {
  AddKids(16);
  KidsOptions options;
  options.childList = true;
  OpenKids(options);
  const struct {
    int key;
    long pause;
    // Trace: '7' selects 7. '1' after 10 makes 71, which is past A1's last child, so 15 is
    // selected. Backspace returns to 7. After a pause of 101 the search starts afresh, and '2'
    // belongs to B2, so A1's next child, 3, is selected.
    int selected;  // the child's number
  } strokes[] = {
      {'7', 0, 7},
      {'1', 10, 15},  // 71: past the last child of A1
      {rt::key::Backspace, 10, 7},
      {'2', 101, 3},  // afresh: 2 belongs to B2, so A1's next
  };
  for (const auto& stroke : strokes) {
    driver.AdvanceClock(stroke.pause);
    ASSERT_TRUE(driver.Key(kKids, stroke.key));
    ASSERT_TRUE(driver.WaitIdle());
    const ListState state = On();
    ASSERT_NE(state.selected, 0);
    EXPECT_EQ(state.rows[static_cast<std::size_t>(state.selected) - 1], stroke.selected)
        << stroke.key;
    // Every shown row stays odd, that is, among A1's children.
    for (const int row : state.rows)
      EXPECT_EQ(row % 2, 1) << stroke.key;
  }
}

TEST_F(BrowseTest, AnOuterJoinLeavesTheParentBlankWhereThereIsNone) {
  AddKids(2);
  // Child 3 names parent 'ZZ', which the parents file does not hold.
  ASSERT_TRUE(RawFile("children.wxm")
                  .Exec("INSERT INTO rz_records(version, ChildNo, ParentCode, Seq, Tag) "
                        "VALUES(1, 3, 'ZZ', 3, '')"));
  OpenKids();
  // The outer join still lists child 3, with a blank parent name.
  EXPECT_EQ(On().parents, (std::vector<std::string>{"Ann", "Bob", ""}));
}

TEST_F(BrowseTest, PagesStayWholeWhileAnotherStationInserts) {
  AddKids(200);
  OpenKids();
  std::atomic<bool> stop{false};
  std::thread writer([&stop] {
    RawFile raw("children.wxm");
    raw.Exec("PRAGMA busy_timeout = 2000");
    // The writer stops on the flag or after id 2999. Its rows all belong to A1, with numbers above
    // the 200 already listed.
    for (int id = 1000; !stop && id < 3000; ++id) {
      raw.Exec("INSERT INTO rz_records(version, ChildNo, ParentCode, Seq, Tag) VALUES(1, " +
               std::to_string(id) + ", 'A1', " + std::to_string(id) + ", '')");
    }
  });
  // 0 is below every child number, so the first page always passes the comparison.
  int last = 0;
  for (int page = 0; page < 30; ++page) {
    const ListState state = On([](KidsWindow& w) { w.browse.FetchRows(FetchHow::NextPage); });
    // Each fetch must yield a whole page even while rows are being inserted.
    ASSERT_EQ(state.rows.size(), static_cast<std::size_t>(kPage));
    EXPECT_TRUE(std::is_sorted(state.rows.begin(), state.rows.end()));
    EXPECT_EQ(std::set<int>(state.rows.begin(), state.rows.end()).size(), state.rows.size());
    EXPECT_GT(state.rows.front(), last);  // it kept its place and moved on
    last = state.rows.front();
  }
  // The writer captures stop by reference, so it is stopped and joined before stop goes out of
  // scope.
  stop = true;
  writer.join();
}

}  // namespace
}  // namespace fw::test
