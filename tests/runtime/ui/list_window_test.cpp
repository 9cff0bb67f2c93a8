// Lists in a running window: the user's presses, keys and scroll bar through the driver
// become events with the list's press data and selection; code changes raise nothing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/events/router.h"
#include "runtime/ui/headless/test_driver.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "tests/runtime/ui/list_test_queue.h"
#include "tests/runtime/ui/program_formats.h"
#include "tests/runtime/ui/window_program.h"

namespace rt {
namespace {

using test::ListQueue;
using test::ParsedFormat;
using test::ProgramFormatText;

// Control numbers follow the order of the controls in RegisterLists; the logged events report 1
// for the tree and 2 for the courses list.
constexpr int kTree = 1, kCourses = 2, kEnroll = 3;
// Field numbers of the tree queue's entry text and level. Start fills only these two. A negative
// level marks a closed entry whose deeper followers are hidden.
constexpr int kTreeText = 1, kTreeLevel = 7;
// The driver finds the window by this caption in every call, including TearDown's Close.
const std::string kCaption = "Lists";

ControlResource ListControl(std::string name, std::string_view format, PlaceResource place,
                            std::string use, std::vector<int> alerts) {
  ControlResource c;
  c.kind = ControlKind::List;
  c.name = std::move(name);
  c.format = std::string(format);
  c.place = place;
  c.use = std::move(use);
  c.alerts = std::move(alerts);
  return c;
}

// Called from SetUp before each test, so every test's Start finds TEST$LISTS/LISTS registered. The
// `use` names are the keys program_.Start binds to the three ListQueues.
void RegisterLists() {
  WindowResource w;
  w.caption = kCaption;
  w.place = {0, 0, 400, 300};
  w.controls = {
      // No header: rows of 10 from y 1, nine whole rows.
      ListControl("?TREE", ProgramFormatText("ClassTree"), {0, 0, 200, 92}, "TREEQ",
                  {key::MouseLeft2}),
      // One header line of 12: six whole rows.
      ListControl("?COURSES", ProgramFormatText("BrowseCourses"), {0, 110, 200, 80}, "COURSEQ",
                  {key::MouseLeftUp}),
      // Rows of two lines under a two-line header.
      ListControl("?ENROLL", ProgramFormatText("BrowseEnrollment"), {210, 0, 180, 100}, "ENROLLQ",
                  {}),
  };
  // On failure, ErrorText is streamed into the message so the runtime's reason shows.
  ASSERT_TRUE(RegisterWindowResource("TEST$LISTS", "LISTS", w)) << ErrorText();
}

// Only these events reach the log, so each test's expected sequence holds just selection, scroll,
// alert and expand or contract events, and nothing else the window raises.
bool Logged(int number) {
  switch (number) {
    case event::NewSelection:
    case event::ScrollUp:
    case event::ScrollDown:
    case event::PageUp:
    case event::PageDown:
    case event::ScrollTop:
    case event::ScrollBottom:
    case event::ScrollDrag:
    case event::AlertKey:
    case event::PreAlert:
    case event::Expanded:
    case event::Contracted:
      return true;
    default:
      return false;
  }
}

// "event control key row zone sel": the event with the list's press data and selection
// as the handler sees them.
std::string Describe() {
  // Describe runs inside OnEvent, so the press row, zone and selection are read while the event is
  // current. For example, selecting tree row 3 with a left press gives "2 1 1 row 3 zone 1 sel 3".
  const int list = EventControl();
  auto read = [&](Prop prop) { return AsInteger(GetControlProperty(list, prop).View()); };
  return std::to_string(CurrentEvent()) + " " + std::to_string(list) + " " +
         std::to_string(EventKeyCode()) + " row " + std::to_string(read(Prop::ListPressRow)) +
         " zone " + std::to_string(read(Prop::ListPressZone)) + " sel " +
         std::to_string(read(Prop::Selected));
}

// Each test registers the lists, fills the queues and opens the window with Start, acts as the
// user through driver_, and then compares the handler's log returned by Events.
class ListWindowTest : public testing::Test {
 protected:
  void SetUp() override { RegisterLists(); }

  // Runs the window over trees of these levels ("e1", "e2" ...) and `courses` courses.
  void Start(const std::vector<int>& levels, int courses = 3) {
    // Entry i+1 gets the text "e(i+1)" and levels[i], appended in order. So {1, -2, 3} gives e1 at
    // level 1, then a closed e2, then e3 hidden under it.
    for (std::size_t i = 0; i < levels.size(); ++i) {
      tree_.Set(kTreeText, "e" + std::to_string(i + 1)).Set(kTreeLevel, levels[i]).Add();
    }
    // Both course fields get text: field 1 the number, field 2 "Course n".
    for (int i = 1; i <= courses; ++i) {
      courses_.Set(1, std::to_string(i)).Set(2, "Course " + std::to_string(i)).Add();
    }
    // The queues are filled before Start, so the lists open with their entries. Every event the
    // window raises goes to OnEvent.
    program_.Start("TEST$LISTS", "LISTS",
                   {{"TREEQ", {}, &tree_.Get()},
                    {"COURSEQ", {}, &courses_.Get()},
                    {"ENROLLQ", {}, &enroll_.Get()}},
                   [this] { OnEvent(); });
  }

  // A test that fails before Start has no window to close. Otherwise the window is closed by
  // caption and the program is awaited, so the next test starts clean.
  void TearDown() override {
    if (!program_.Started()) return;
    EXPECT_TRUE(driver_.Close(kCaption));
    EXPECT_TRUE(driver_.WaitEnd());
  }

  // Tests route queue edits and program-side calls such as SelectControl and ListChoice through
  // program_.Run rather than making them directly.
  void OnProgram(std::function<void()> command) { program_.Run(std::move(command)); }
  // `index` picks a column for column properties and a style entry for style properties. 0 is used
  // for whole-list properties.
  int64_t Read(int control, Prop prop, int index = 0) {
    return program_.Read(control, prop, index);
  }
  void Write(int control, Prop prop, int64_t value, int index = 0) {
    program_.Write(control, prop, value, index);
  }

  // Waiting for the driver to go idle lets every event raised by earlier driver actions reach the
  // log. Exchanging the log empties it, so each call returns only the events since the previous
  // call.
  std::vector<std::string> Events() {
    EXPECT_TRUE(driver_.WaitIdle());
    std::lock_guard lock(mutex_);
    return std::exchange(log_, {});
  }

  TestDriver driver_;
  // program_ takes driver_ by reference, so driver_ must stay declared first. Members are built in
  // declaration order.
  test::WindowProgram program_{driver_};
  // Each queue's layout comes from the same format text as its list resource, so field numbers and
  // text fields match what the list displays.
  ListQueue tree_{ParsedFormat(ProgramFormatText("ClassTree"))};
  ListQueue courses_{ParsedFormat(ProgramFormatText("BrowseCourses"))};
  ListQueue enroll_{ParsedFormat(ProgramFormatText("BrowseEnrollment"))};
  // The handler's answer to the next NewSelection: a selection written by code.
  int64_t reselect_ = 0;

 private:
  // OnEvent logs before it applies reselect_, so the log shows the selection the user made. It
  // does not show the one the handler then writes.
  void OnEvent() {
    if (Logged(CurrentEvent())) {
      std::lock_guard lock(mutex_);
      log_.push_back(Describe());
    }
    // std::exchange resets reselect_ to 0, so only the next NewSelection is answered. A later
    // NewSelection is left alone.
    if (CurrentEvent() == event::NewSelection && reselect_ != 0) {
      SetControlProperty(EventControl(), Prop::Selected, std::exchange(reselect_, 0));
    }
  }

  // Guards log_: OnEvent appends and Events takes it, both under this lock.
  std::mutex mutex_;
  std::vector<std::string> log_;
};

// `levels` feeds Start; `shown` lists the entry numbers the tree displays. In {1, -2, 3, 4, 2, 1},
// entry 2 is closed and hides the deeper entries 3 and 4, and entry 5 at level 2 is shown again,
// giving {1, 2, 5, 6}.
struct LevelCase {
  std::vector<int> levels;
  std::vector<int64_t> shown;
};

class ListLevelPatterns : public ListWindowTest, public testing::WithParamInterface<LevelCase> {};

TEST_P(ListLevelPatterns, GiveTheLinesItemsAndScrollRange) {
  const LevelCase& c = GetParam();
  Start(c.levels);
  EXPECT_EQ(driver_.ListShownEntries(kCaption, kTree), c.shown);
  Write(kTree, Prop::Items, 2);
  EXPECT_EQ(Read(kTree, Prop::Items), 2);
  // ClassTree has no header, so two items need only the two frames plus two default lines.
  EXPECT_EQ(Read(kTree, Prop::Height), 2 * kListFrame + 2 * kListDefaultLineHeight);
  // Scroll positions count display lines, clamped to what leaves two lines shown.
  const auto last = static_cast<int64_t>(std::max<std::size_t>(c.shown.size(), 2) - 2);
  Write(kTree, Prop::VScrollPos, 1000);
  EXPECT_EQ(Read(kTree, Prop::VScrollPos), last);
  EXPECT_EQ(driver_.ListTopLine(kCaption, kTree), last + 1);
  Write(kTree, Prop::VScrollPos, -5);
  EXPECT_EQ(Read(kTree, Prop::VScrollPos), 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, ListLevelPatterns,
                         testing::Values(LevelCase{{}, {}}, LevelCase{{1, 2, 2, 1}, {1, 2, 3, 4}},
                                         LevelCase{{1, -2, 3, 4, 2, 1}, {1, 2, 5, 6}},
                                         LevelCase{{-1, 2, -3, 4, 1}, {1, 5}},
                                         LevelCase{{-1, 2, 3}, {1}},
                                         LevelCase{{1, 2, -3, 4, 2}, {1, 2, 3, 5}}));

// Entry 2 is open (a deeper entry follows), entry 4 closed, entry 5 hidden under it.
const std::vector<int> kBoxes = {1, 2, 3, -2, 3, 1};

// Initially entries 1, 2, 3, 4 and 6 are shown. A box press reports zone 3 and the current
// selection, but leaves the shown entries alone: only the program's change of a level sign opens
// or closes an entry.
TEST_F(ListWindowTest, AnExpandBoxAsksByItsSignAndTouchesNeitherQueueNorSelection) {
  Start(kBoxes);
  // A left press on a row reports key 1 and zone 1.
  ASSERT_TRUE(driver_.SelectRow(kCaption, kTree, 3));
  EXPECT_EQ(Events(), std::vector<std::string>{"2 1 1 row 3 zone 1 sel 3"});
  ASSERT_TRUE(driver_.ClickExpandBox(kCaption, kTree, 4));
  ASSERT_TRUE(driver_.ClickExpandBox(kCaption, kTree, 2));
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"24 1 1 row 4 zone 3 sel 3", "25 1 1 row 2 zone 3 sel 3"}));
  // Neither box press changed a level, so entry 5 stays hidden under entry 4.
  EXPECT_EQ(driver_.ListShownEntries(kCaption, kTree), (std::vector<int64_t>{1, 2, 3, 4, 6}));
  EXPECT_EQ(driver_.ListSelection(kCaption, kTree), 3);
  // Only the first press of a double-click acts on the box; the second still alerts 5.
  ASSERT_TRUE(driver_.DoubleClickExpandBox(kCaption, kTree, 4));
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"24 1 1 row 4 zone 3 sel 3", "16 1 5 row 4 zone 3 sel 3",
                                      "15 1 5 row 4 zone 3 sel 3"}));
  // The program expands through its queue; the list follows.
  OnProgram([&] { tree_.Put(4, kTreeLevel, 2); });
  // With entry 4's level now positive, entry 5 is shown and entry 4's box reads Open.
  EXPECT_EQ(driver_.ListShownEntries(kCaption, kTree), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(driver_.ListCell(kCaption, kTree, 4, 1)->box, ListBox::Open);
}

// Publishing a short list in place of a long one lets the long one go (away from the
// window's thread) once no display holds it; the list shown is the short one.
TEST_F(ListWindowTest, AReplacedLongListIsLetGoOnceNoDisplayHoldsIt) {
  // 3000 level-1 entries make a long snapshot.
  Start(std::vector<int>(3000, 1));
  // A weak_ptr lets the test watch the long snapshot without keeping it alive.
  const std::weak_ptr<const ListSnapshot> longList =
      driver_.FindWindow(kCaption)->Control(kTree)->list;
  ASSERT_FALSE(longList.expired());
  OnProgram([&] {
    tree_.Get().Free();
    tree_.Set(kTreeText, "only").Set(kTreeLevel, 1).Add();
  });
  EXPECT_EQ(driver_.ListShownEntries(kCaption, kTree), std::vector<int64_t>{1});
  // Cell text comes padded, so only the first five characters are compared: the name and its first
  // pad.
  EXPECT_EQ(driver_.ListCell(kCaption, kTree, 1, 1)->text.substr(0, 5), "only ");
  // The snapshot is let go elsewhere, so the test polls in 1 ms steps, up to 10000 times, before
  // judging.
  for (int wait = 0; wait < 10000 && !longList.expired(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(longList.expired());
}

// The handler's code write of selection 1 raises nothing, so the log holds one NewSelection. The
// later events' "sel 3" shows that the second press selected row 3 again.
TEST_F(ListWindowTest, ADoubleClickSelectsItsRowThenAlertsFive) {
  Start(kBoxes);
  // The program moves the selection away as the first press selects: the double-click's
  // own press selects the row again before the alert.
  reselect_ = 1;
  ASSERT_TRUE(driver_.DoubleClickRow(kCaption, kTree, 3));
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"2 1 1 row 3 zone 1 sel 3", "16 1 5 row 3 zone 1 sel 3",
                                      "15 1 5 row 3 zone 1 sel 3"}));
  EXPECT_EQ(driver_.ListSelection(kCaption, kTree), 3);
}

// Right presses report key 2 and raise NewSelection even on the row already selected, as on row 2
// here.
TEST_F(ListWindowTest, RightPressSelectsAnyRowWithKeyTwoAndKeysSelectWithTheirCode) {
  Start(kBoxes);
  ASSERT_TRUE(driver_.SelectRow(kCaption, kTree, 2));
  ASSERT_TRUE(driver_.RightClickRow(kCaption, kTree, 2));
  ASSERT_TRUE(driver_.RightClickRow(kCaption, kTree, 6));
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"2 1 1 row 2 zone 1 sel 2", "2 1 2 row 2 zone 1 sel 2",
                                      "2 1 2 row 6 zone 1 sel 6"}));
  // Keys go to the focused list: hidden entries are skipped, the context-menu key keeps
  // the selection, a move that stays put raises nothing.
  const struct {
    int code;
    std::string event;
  } keys[] = {
      {key::Up, "2 1 38 row 6 zone 1 sel 4"},   {key::Apps, "2 1 93 row 6 zone 1 sel 4"},
      {key::Home, "2 1 36 row 6 zone 1 sel 1"}, {key::Up, ""},
      {key::End, "2 1 35 row 6 zone 1 sel 6"},  {key::PageUp, "2 1 33 row 6 zone 1 sel 1"},
  };
  // From row 6, Up skips hidden entry 5 to reach 4. Home reaches 1, so the next Up stays put and
  // logs nothing. The row stays 6 because keys change no press data.
  for (const auto& k : keys) {
    ASSERT_TRUE(driver_.Key(kCaption, k.code));
    const std::vector<std::string> events = Events();
    EXPECT_EQ(events,
              k.event.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.event})
        << "key " << k.code;
  }
}

// A header press selects nothing (row 0, zone 2 in the log), yet the release still raises the two
// alert events with the release key that COURSES alerts.
TEST_F(ListWindowTest, LeftReleaseAlertsWithoutBreakingHeaderHitsOrColumnResizing) {
  Start({}, 3);
  ASSERT_TRUE(driver_.ClickHeader(kCaption, kCourses, 2));
  EXPECT_EQ(Events(), (std::vector<std::string>{"16 2 129 row 0 zone 2 sel 0",
                                                "15 2 129 row 0 zone 2 sel 0"}));
  EXPECT_EQ(Read(kCourses, Prop::ListReleaseRow), 0);
  EXPECT_EQ(Read(kCourses, Prop::ListReleaseZone), 2);
  // The column resize also ends in a left release, so two alert events follow. Column 2's left
  // edge must move with the new width.
  ASSERT_TRUE(driver_.ResizeColumn(kCaption, kCourses, 1, 50));
  EXPECT_EQ(Events().size(), 2u);  // the release still alerts
  EXPECT_EQ(Read(kCourses, Prop::ColumnWidth, 1), 50);
  const WindowSnapshotPtr shown = driver_.FindWindow(kCaption);
  // g refers into the snapshot held by `shown`, which must outlive its uses below.
  const ListGeometry& g = shown->Control(kCourses)->list->geometry;
  EXPECT_EQ(g.columns[1].left, g.columns[0].left + 50);
  // Pressing row 2 in column 2 selects first and then alerts on the release, and the release row
  // and zone follow the press.
  ASSERT_TRUE(driver_.SelectRow(kCaption, kCourses, 2, 2));
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"2 2 1 row 2 zone 1 sel 2", "16 2 129 row 2 zone 1 sel 2",
                                      "15 2 129 row 2 zone 1 sel 2"}));
  EXPECT_EQ(Read(kCourses, Prop::ListReleaseRow), 2);
  EXPECT_EQ(Read(kCourses, Prop::ListReleaseZone), 1);
}

// After the move, column 1 reads field 2 and column 2 reads field 1. There is no column 3, so it
// reads field 0.
TEST_F(ListWindowTest, AMovedColumnReadsItsFieldInTheNewOrder) {
  Start({}, 2);
  ASSERT_TRUE(driver_.MoveColumn(kCaption, kCourses, 1, 2));
  EXPECT_EQ(Read(kCourses, Prop::ColumnFieldNumber, 1), 2);
  EXPECT_EQ(Read(kCourses, Prop::ColumnFieldNumber, 2), 1);
  EXPECT_EQ(Read(kCourses, Prop::ColumnFieldNumber, 3), 0);
  EXPECT_EQ(Read(kCourses, Prop::ColumnWidth, 1), 80);
  // The name column renders 30 characters ("Course 2" plus 22 spaces) and the number column 4,
  // right-aligned.
  EXPECT_EQ(driver_.ListCell(kCaption, kCourses, 2, 1)->text, "Course 2" + std::string(22, ' '));
  EXPECT_EQ(driver_.ListCell(kCaption, kCourses, 2, 2)->text, "   2");
  // Columns count from 1, as the program's do.
  EXPECT_FALSE(driver_.ListCell(kCaption, kCourses, 2, 0).has_value());
  EXPECT_FALSE(driver_.ListCell(kCaption, kCourses, 2, 3).has_value());
}

// A display's header and scroll input reaches only a list that takes input, like a press.
TEST_F(ListWindowTest, ColumnAndScrollInputToAListThatTakesNoneChangesNothing) {
  Start({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 2);
  const int64_t window = driver_.FindWindow(kCaption)->window;
  // `value` is the column or scroll value, `x` the target position of a move, and `width` the new
  // width of a resize. topLine 4 applies to each input.
  const auto send = [window](RawInput::Kind kind, int control, int value, int x, int width) {
    RawInput input;
    input.kind = kind;
    input.window = window;
    input.control = control;
    input.value = value;
    input.x = x;
    input.width = width;
    input.topLine = 4;
    SendInput(input);
  };
  const auto sendAll = [&] {
    send(RawInput::Kind::ColumnResized, kCourses, 1, 0, 50);
    send(RawInput::Kind::ColumnMoved, kCourses, 1, 2, 0);
    send(RawInput::Kind::ListScrolled, kTree, 0, 0, 0);
  };
  const int64_t width = Read(kCourses, Prop::ColumnWidth, 1);
  // Each refusing property is cleared after its pass, so the next pass and the final sendAll start
  // from a list that takes input.
  for (Prop refusing : {Prop::Disable, Prop::Hide}) {
    Write(kCourses, refusing, 1);
    Write(kTree, refusing, 1);
    sendAll();
    ASSERT_TRUE(driver_.WaitIdle());
    EXPECT_EQ(Read(kCourses, Prop::ColumnWidth, 1), width);
    EXPECT_EQ(Read(kCourses, Prop::ColumnFieldNumber, 1), 1);
    EXPECT_EQ(Read(kTree, Prop::VScrollPos), 0);
    Write(kCourses, refusing, 0);
    Write(kTree, refusing, 0);
  }
  sendAll();
  ASSERT_TRUE(driver_.WaitIdle());
  EXPECT_EQ(Read(kCourses, Prop::ColumnFieldNumber, 1), 2);
  EXPECT_EQ(Read(kCourses, Prop::ColumnWidth, 2), 50);
  EXPECT_EQ(Read(kTree, Prop::VScrollPos), 3);
  EXPECT_TRUE(Events().empty());
}

// Inserting at 1 leaves Selected at 4, the same number, not the same entry. Deleting entries 6 and
// 5 leaves four entries, so 4 still fits. Deleting entry 1 leaves three, so Selected is clamped to
// 3.
TEST_F(ListWindowTest, SelectionByCodeRaisesNothingAndStaysPutThroughQueueEdits) {
  Start({1, 1, 1, 1, 1});
  Write(kTree, Prop::Selected, 4);
  EXPECT_EQ(driver_.ListSelection(kCaption, kTree), 4);
  OnProgram([&] { tree_.Set(kTreeText, "new").Set(kTreeLevel, 1).AddAt(1); });
  EXPECT_EQ(Read(kTree, Prop::Selected), 4);  // the number, not the entry, stays
  OnProgram([&] {
    tree_.Delete(6);
    tree_.Delete(5);
  });
  EXPECT_EQ(Read(kTree, Prop::Selected), 4);
  OnProgram([&] { tree_.Delete(1); });
  EXPECT_EQ(Read(kTree, Prop::Selected), 3);  // clamped to the count
  int64_t choice = 0;
  OnProgram([&] {
    SelectControl(kTree, 2);
    choice = ListChoice(kTree);
  });
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(driver_.ListSelection(kCaption, kTree), 2);
  // An emptied queue leaves no selection, which reads 0.
  OnProgram([&] { tree_.Get().Free(); });
  EXPECT_EQ(Read(kTree, Prop::Selected), 0);
  EXPECT_TRUE(Events().empty());
}

// ENROLL rows take two lines each. With line height 10 and 4 items, Height is header + 2 frames +
// 80. The header is read again for each line height.
TEST_F(ListWindowTest, MultiLineRowsCountWholeRowsForItems) {
  Start({});
  const struct {
    int lineHeight;
    int items;
  } cases[] = {{10, 4}, {12, 3}, {1, 1}, {7, 0}};
  for (const auto& c : cases) {
    Write(kEnroll, Prop::LineHeight, c.lineHeight);
    const int64_t header = Read(kEnroll, Prop::HeaderHeight);
    EXPECT_GT(header, 0);
    Write(kEnroll, Prop::Items, c.items);
    EXPECT_EQ(Read(kEnroll, Prop::Items), c.items);
    EXPECT_EQ(Read(kEnroll, Prop::Height), header + 2 * kListFrame + c.items * 2 * c.lineHeight);
    // One line short of another row: still the same whole rows.
    Write(kEnroll, Prop::Height, Read(kEnroll, Prop::Height) + 2 * c.lineHeight - 1);
    EXPECT_EQ(Read(kEnroll, Prop::Items), c.items) << "line height " << c.lineHeight;
  }
}

// Selecting row 1 and then dropping its events starts the moves from entry 1 with an empty log.
TEST_F(ListWindowTest, AnImmediateListLeavesMovesPastItsEndsToTheProgram) {
  Start({}, 3);
  Write(kCourses, Prop::Imm, 1);
  ASSERT_TRUE(driver_.SelectRow(kCaption, kCourses, 1));
  Events();
  const struct {
    int code;  // a key, or 0 for the scroll bar's action
    ListScrollAction action;
    std::string event;
  } moves[] = {
      {key::Up, {}, "3 2 38"},
      {key::PageUp, {}, "5 2 33"},
      {key::Home, {}, "7 2 36"},
      {key::End, {}, "8 2 35"},
      {key::Down, {}, ""},  // within the page: selects entry 2
      {key::Down, {}, ""},
      {key::Down, {}, "4 2 40"},
      {key::PageDown, {}, "6 2 34"},
      {0, ListScrollAction::LineUp, "3 2 0"},
      {0, ListScrollAction::LineDown, "4 2 0"},
      {0, ListScrollAction::PageUp, "5 2 0"},
      {0, ListScrollAction::PageDown, "6 2 0"},
      {0, ListScrollAction::Top, "7 2 0"},
      {0, ListScrollAction::Bottom, "8 2 0"},
      {0, ListScrollAction::Thumb, "9 2 0"},
  };
  for (const auto& m : moves) {
    ASSERT_TRUE(m.code != 0 ? driver_.Key(kCaption, m.code)
                            : driver_.ScrollList(kCaption, kCourses, m.action, 40));
    std::vector<std::string> events = Events();
    // Only "event control key" is compared; the press data after " row" is cut off.
    for (std::string& e : events)
      e = e.substr(0, e.find(" row"));
    // An empty expectation means the move stayed within the list, so its one event must be a
    // NewSelection.
    if (m.event.empty()) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].substr(0, 2), "2 ");
    } else {
      EXPECT_EQ(events, std::vector<std::string>{m.event}) << m.code;
    }
  }
  EXPECT_EQ(Read(kCourses, Prop::VScrollPos), 40);  // the thumb the user left
  EXPECT_EQ(driver_.ListSelection(kCaption, kCourses), 3);
  EXPECT_EQ(driver_.ListTopLine(kCaption, kCourses), 1);
}

TEST_F(ListWindowTest, APlainListScrollsUnderItsScrollBarWithoutEvents) {
  Start(std::vector<int>(20, 1));
  ASSERT_TRUE(driver_.ScrollList(kCaption, kTree, ListScrollAction::PageDown));
  ASSERT_TRUE(driver_.WaitIdle());
  EXPECT_EQ(driver_.ListTopLine(kCaption, kTree), 10);
  ASSERT_TRUE(driver_.ScrollList(kCaption, kTree, ListScrollAction::Bottom));
  ASSERT_TRUE(driver_.WaitIdle());
  EXPECT_EQ(driver_.ListTopLine(kCaption, kTree), 12);
  ASSERT_TRUE(driver_.ScrollListTo(kCaption, kTree, 5));
  EXPECT_EQ(Read(kTree, Prop::VScrollPos), 4);
  EXPECT_TRUE(Events().empty());
}

// In kBoxes, entry 5 is hidden under closed entry 4, entry 6 has no deeper follower and so no box,
// and the tree has no header. The driver records each refusal as a nonfatal failure.
TEST_F(ListWindowTest, TheDriverRefusesWhatTheUserCannotReach) {
  Start(kBoxes);
  EXPECT_NONFATAL_FAILURE(driver_.SelectRow(kCaption, kTree, 5), "is not shown");
  EXPECT_NONFATAL_FAILURE(driver_.ClickExpandBox(kCaption, kTree, 6), "no expand box");
  EXPECT_NONFATAL_FAILURE(driver_.ClickHeader(kCaption, kTree, 1), "no header");
  Write(kTree, Prop::Disable, 1);
  EXPECT_NONFATAL_FAILURE(driver_.SelectRow(kCaption, kTree, 1), "disabled");
  Write(kTree, Prop::Disable, 0);
  Write(kTree, Prop::Hide, 1);
  EXPECT_NONFATAL_FAILURE(driver_.SelectRow(kCaption, kTree, 1), "hidden");
  // Refused actions never reach the list, so the handler logs nothing.
  EXPECT_TRUE(Events().empty());
}

// Tree column 1 carries icon, colour and tree flags; courses column 2 carries none.
TEST_F(ListWindowTest, ColumnFlagsAndTheStyleTableReadBack) {
  Start({1});
  const struct {
    Prop prop;
    int64_t tree;
    int64_t courses;
  } flags[] = {{Prop::ColumnIcon, 1, 0},
               {Prop::ColumnColor, 1, 0},
               {Prop::ColumnTree, 1, 0},
               {Prop::ColumnStyle, 0, 0},
               {Prop::ColumnTip, 0, 0}};
  for (const auto& f : flags) {
    EXPECT_EQ(Read(kTree, f.prop, 1), f.tree);
    EXPECT_EQ(Read(kCourses, f.prop, 2), f.courses);
  }
  int error = 0;
  OnProgram([&] {
    // The tree has no column 2 to read, so the read sets InvalidProperty.
    GetControlProperty(kTree, Prop::ColumnIcon, 2);
    error = ErrorCode();
  });
  EXPECT_EQ(error, InvalidProperty);

  OnProgram([] {
    // The typeface is written with trailing spaces, which are dropped when it is read back.
    SetControlProperty(kTree, Prop::ListStyleTypeface, "Tahoma  ", 3);
    SetControlProperty(kTree, Prop::ListStylePointSize, 9, 3);
    SetControlProperty(kTree, Prop::ListStyleWeight, 700 + kListItalic, 3);
    SetControlProperty(kTree, Prop::ListStyleForeground, 0x0000FF, 3);
    SetControlProperty(kTree, Prop::ListStyleSelectedBackground, -2147483648 + 0x11, 3);
    SetControlProperty(kTree, Prop::ListStyleBackground, -2147483648 + 0x45, 3);
  });
  std::string face;
  OnProgram([&] { face = AsText(GetControlProperty(kTree, Prop::ListStyleTypeface, 3).View()); });
  EXPECT_EQ(face, "Tahoma");
  EXPECT_EQ(Read(kTree, Prop::ListStylePointSize, 3), 9);
  EXPECT_EQ(Read(kTree, Prop::ListStyleWeight, 3), 700 + kListItalic);
  EXPECT_EQ(Read(kTree, Prop::ListStyleForeground, 3), 0x0000FF);
  // The known system-colour offset reads back based on kListSystemColorBase. The unknown one, like
  // an unset colour, reads kListDefaultColor.
  EXPECT_EQ(Read(kTree, Prop::ListStyleSelectedBackground, 3), kListSystemColorBase + 0x11);
  EXPECT_EQ(Read(kTree, Prop::ListStyleBackground, 3), kListDefaultColor);  // unknown system
  EXPECT_EQ(Read(kTree, Prop::ListStyleSelectedForeground, 3), kListDefaultColor);
  EXPECT_EQ(Read(kTree, Prop::ListStylePointSize, 2), 0);  // unset: the list's font
  OnProgram([&] {
    // Style entry 0 is refused with InvalidProperty, just like the unknown column above.
    SetControlProperty(kTree, Prop::ListStyleCharSet, 1, 0);
    error = ErrorCode();
  });
  EXPECT_EQ(error, InvalidProperty);
}

}  // namespace
}  // namespace rt
