/*
 * Tests two window helpers against the test driver: the popup menu and the window resizer. Choose
 * runs ShowAndChoose on the frame thread while the driver answers each popup request it receives.
 * The driver counts entries from 1, and 0 means dismissed. The resizer tests register a 200 by 100
 * window named SIZES, run a SizedWindow on a procedure thread and apply each case's strategy,
 * rules and program-given sizes in its configure hook. They then resize or restore the window
 * through the driver and read every control's place back on that same thread.
 */
#include <gtest/gtest.h>

#include "framework/window/popup_menu.h"
#include "tests/framework/window_fixture.h"

namespace fw::test {
namespace {

// PopupMenu

class PopupMenuTest : public FrameworkTest {
 protected:
  // The "unanswered" start value tells a ShowAndChoose that never ran apart from one that returned
  // "". WaitIdle lets the frame thread finish before chosen is read.
  std::string Choose(PopupMenu& menu) {
    std::string chosen = "unanswered";
    rt::test::RunOn(frameThread, [&] { chosen = menu.ShowAndChoose(); });
    EXPECT_TRUE(driver.WaitIdle());
    return chosen;
  }
};

TEST_F(PopupMenuTest, EntriesSeparatorsDisabledEntriesDismissalAndTearDown) {
  StartFrame();
  PopupMenu menu;
  EXPECT_EQ(Choose(menu), "");  // never set up: nothing shown
  menu.SetUp();
  EXPECT_EQ(Choose(menu), "");  // empty: nothing shown
  // Neither of the two empty shows above sent a request to the driver.
  EXPECT_TRUE(driver.AskedRequests().empty());
  menu.AddEntry("insert", "&Insert\tIns");
  menu.AddEntry("line", "-");
  menu.AddEntry("change", "&Change");
  menu.AddEntry("delete", "&Delete");
  // Reusing the key "change" keeps the entry in third place and swaps only its text, as the
  // expected items show ("&Edit" between the separator and "&Delete").
  menu.AddEntry("change", "&Edit");  // replaced in place
  menu.SetEntryEnabled("delete", false);
  // An unknown key is ignored; the item list below is unchanged by it.
  menu.SetEntryEnabled("no such entry", false);
  // The driver's answers count only real entries: 1 is Insert and 2 is the replaced Change entry,
  // so the separator takes no number.
  driver.AnswerPopup(2);
  EXPECT_EQ(Choose(menu), "change");
  const auto asked = driver.AskedRequests();
  ASSERT_EQ(asked.size(), 1u);
  // Each item is text, shortcut, enabled, separator: "&Insert\tIns" splits at the tab, and "-"
  // becomes an item with empty text marked as a separator.
  const std::vector<rt::PopupItem> expected = {{"&Insert", "Ins", true, false},
                                               {"", "", true, true},
                                               {"&Edit", "", true, false},
                                               {"&Delete", "", false, false}};
  EXPECT_EQ(asked[0]->items, expected);
  EXPECT_TRUE(asked[0]->place.atMouse);
  driver.AnswerPopup(1);
  EXPECT_EQ(Choose(menu), "insert");
  driver.AnswerPopup(0);  // dismissed
  EXPECT_EQ(Choose(menu), "");
  menu.TearDown();
  menu.AddEntry("late", "Late");
  EXPECT_EQ(Choose(menu), "");
  // Only the three answered shows reached the driver; the show after TearDown sent nothing, even
  // with an entry added late.
  EXPECT_EQ(driver.AskedRequests().size(), 3u);
  End();
}

// A menu made only of separators counts as empty and sends no request.
TEST_F(PopupMenuTest, OnlySeparatorsShowNothing) {
  StartFrame();
  PopupMenu menu;
  menu.SetUp();
  menu.AddEntry("a", "-");
  EXPECT_EQ(Choose(menu), "");
  EXPECT_TRUE(driver.AskedRequests().empty());
  End();
}

// WindowResizer: 1 a box, 2 a button below it, 3 a button right of it, 4 an entry below
// and right, 5 a "..." button beside the entry, 6 the window's toolbar, 7 its button.
constexpr int kBox = 1, kBelow = 2, kRight = 3, kEntry = 4, kDots = 5, kToolbarButton = 7;

// Places are in the window's own units: a 200 by 100 client with the box at 10,20 sized 100 by 50,
// and the toolbar button nested at 150,1.
void RegisterResizeWindow() {
  using rt::ControlKind;
  using rt::test::MakeControl;
  rt::WindowResource w;
  w.caption = "Sizes";
  w.place = {0, 0, 200, 100};
  const auto placed = [](rt::ControlResource c, int x, int y, int width, int height) {
    c.place = {x, y, width, height};
    return c;
  };
  rt::ControlResource toolbar = placed(MakeControl(ControlKind::Toolbar, "?TB"), 0, 0, 200, 12);
  toolbar.children = {placed(MakeControl(ControlKind::Button, "?TB:GO", "Go"), 150, 1, 20, 10)};
  w.controls = {placed(MakeControl(ControlKind::Panel, "?BOX"), 10, 20, 100, 50),
                placed(MakeControl(ControlKind::Button, "?BELOW", "Below"), 10, 75, 40, 14),
                placed(MakeControl(ControlKind::Button, "?RIGHT", "Right"), 120, 20, 40, 14),
                placed(MakeControl(ControlKind::Entry, "?ENTRY", "", "E", "@s5"), 120, 75, 30, 12),
                placed(MakeControl(ControlKind::Button, "?DOTS", "..."), 152, 75, 10, 12),
                toolbar};
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "SIZES", w)) << rt::ErrorText();
}

// rules go to SetControlRule in order, and sized is applied after them; width and height are the
// new client size given to driver.Resize. Only the controls listed in expected are checked, plus
// the toolbar button.
struct ResizeCase {
  const char* name;
  int strategy;
  std::vector<std::array<int, 3>> rules;  // control, position, resize
  std::vector<std::array<int, 3>> sized;  // control, width, height the program gave it
  int width;
  int height;
  std::map<int, rt::Rect> expected;
};

// Growing from 200 by 100 to 240 by 120 adds 40 and 20: the box grows to 140 by 70, and controls
// beyond it move by the same amounts. Shrinking to 60 by 30 takes away 140 and 70: the box's size
// would go negative and is held at 1 by 1, Right's x of -20 becomes 0, and Below's y becomes 75 -
// 70 = 5.
const ResizeCase kResizeCases[] = {
    {"AutomaticGrowsTheBoxAndMovesWhatLiesBeyondIt",
     ResizeAutomatic,
     {},
     {},
     240,
     120,
     {{kBox, {10, 20, 140, 70}},
      {kBelow, {10, 95, 40, 14}},
      {kRight, {160, 20, 40, 14}},
      {kEntry, {160, 95, 30, 12}},
      {kDots, {192, 95, 10, 12}}}},
    {"AutomaticShrinkKeepsSizesAndPlacesPositive",
     ResizeAutomatic,
     {},
     {},
     60,
     30,
     {{kBox, {10, 20, 1, 1}},
      {kBelow, {10, 5, 40, 14}},
      {kRight, {0, 20, 40, 14}},
      {kEntry, {0, 5, 30, 12}}}},
    {"RuledFixedBoxLeavesItsNeighboursWhereTheyAre",
     ResizeRuled,
     {{{kBox, 0x101, 3}}},
     {},
     240,
     120,
     {{kBox, {10, 20, 100, 50}}, {kBelow, {10, 75, 40, 14}}, {kRight, {120, 20, 40, 14}}}},
    {"RuledOnlyTheBoxStillPushesItsButtons",
     ResizeRuled,
     {{{kBox, 0x101, 0xC}}},
     {},
     240,
     120,
     {{kBox, {10, 20, 140, 70}}, {kBelow, {10, 95, 40, 14}}, {kRight, {160, 20, 40, 14}}}},
    {"RuledPositionsFollowTheirRules",
     ResizeRuled,
     {{{kBelow, 0x202, 3}, {kRight, 0x204, 0x4}}},
     {},
     240,
     120,
     {{kBelow, {50, 95, 40, 14}}, {kRight, {144, 40, 80, 14}}}},
    {"SizesTheProgramGaveAreKeptGrowingOnesFollowTheWindow",
     ResizeRuled,
     {{{kRight, 0x202, 0x4}}},
     {{{kBelow, 60, 30}, {kRight, 50, 20}, {kBox, 30, 30}}},
     240,
     120,
     {{kBelow, {10, 95, 60, 30}}, {kRight, {160, 40, 80, 20}}, {kBox, {10, 20, 140, 70}}}},
};

// Lets gtest name the case in failure messages instead of dumping its bytes.
void PrintTo(const ResizeCase& c, std::ostream* os) {
  *os << c.name;
}

class ResizerTest : public FrameworkTest, public ::testing::WithParamInterface<ResizeCase> {
 protected:
  // Each case registers the SIZES window afresh before its test body runs.
  void SetUp() override {
    FrameworkTest::SetUp();
    RegisterResizeWindow();
  }
};

// A window whose resizer the case configures; runs the test's tasks.
class SizedWindow : public WindowController {
 public:
  WindowResizer resizer;
  // Called from SetUp after the window is open and the resizer attached, so rules and sizes apply
  // to live controls.
  std::function<void(SizedWindow&)> configure;
  // Backs the five-character string bound to E; the window keeps a pointer to this buffer, so it
  // must live as long as the window.
  std::string entry = "     ";

  Level SetUp() override {
    WindowController::SetUp();
    OpenWindow(rt::ConstructWindow(
        kModule, "SIZES", {{"E", rt::ValueRef(rt::TextType(rt::Kind::String, 5), entry.data())}}));
    SetResizer(resizer);
    if (configure) configure(*this);
    return LevelContinue;
  }
  // Tasks sent with RunOn are consumed here and answered with LevelNotify, so they never reach the
  // controller's own handling.
  Level OnEvent() override {
    if (rt::test::RanTask()) return LevelNotify;
    return WindowController::OnEvent();
  }
};

// Reads all six places on the window's thread, because control positions are read there; WaitIdle
// makes sure the task has run before places is returned.
std::map<int, rt::Rect> Places(FrameworkTest&, int thread, rt::TestDriver& driver) {
  std::map<int, rt::Rect> places;
  rt::test::RunOn(thread, [&places] {
    for (int c : {kBox, kBelow, kRight, kEntry, kDots, kToolbarButton}) {
      places[c] = rt::GetControlPosition(c);
    }
  });
  EXPECT_TRUE(driver.WaitIdle());
  return places;
}

TEST_P(ResizerTest, LaysOutForTheNewClientSize) {
  const ResizeCase& c = GetParam();
  StartFrame();
  SizedWindow window;
  window.configure = [&c](SizedWindow& w) {
    w.resizer.SetUp(c.strategy);
    for (const auto& [control, position, resize] : c.rules) {
      w.resizer.SetControlRule(control, position, resize);
    }
    for (const auto& [control, width, height] : c.sized) {
      // Keeps the control's current x and y and replaces only its size, as a program would.
      const rt::Rect place = rt::GetControlPosition(control);
      rt::SetControlPosition(control, {place.x, place.y, width, height});
    }
  };
  const int thread = StartProcedure([&window] { window.Execute(); });
  ASSERT_TRUE(driver.Resize("Sizes", c.width, c.height));
  ASSERT_TRUE(driver.WaitIdle());
  const std::map<int, rt::Rect> places = Places(*this, thread, driver);
  for (const auto& [control, rect] : c.expected) {
    EXPECT_EQ(places.at(control), rect) << "control " << control;
  }
  // The toolbar's button keeps its place 150,1,20,10 in every case.
  EXPECT_EQ(places.at(kToolbarButton), (rt::Rect{150, 1, 20, 10}));
  ASSERT_TRUE(driver.Close("Sizes"));
  End();
}

// Names each instantiation after its case, for example
// Cases/ResizerTest.AutomaticShrinkKeepsSizesAndPlacesPositive.
INSTANTIATE_TEST_SUITE_P(Cases, ResizerTest, ::testing::ValuesIn(kResizeCases),
                         [](const auto& param) { return std::string(param.param.name); });

class ResizerStatesTest : public ResizerTest {};

// Minimising leaves Below at 75. Restoring to 220 by 110 adds 20 and 10, so the box becomes 120 by
// 60 and Below moves to y 85. The progress control, created before PrepareControls, stays at
// 150,80.
TEST_F(ResizerStatesTest, MinimisedNothingRunTimeControlsStayAndResizeAfterARestore) {
  StartFrame();
  SizedWindow window;
  int progress = 0;
  window.configure = [&progress](SizedWindow& w) {
    progress = rt::CreateControl(0, rt::ControlKind::Progress);
    rt::SetControlPosition(progress, {150, 80, 40, 8});
    w.resizer.SetUp(ResizeAutomatic);
    w.resizer.PrepareControls();
  };
  const int thread = StartProcedure([&window] { window.Execute(); });
  ASSERT_TRUE(driver.Minimize("Sizes"));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Places(*this, thread, driver).at(kBelow), (rt::Rect{10, 75, 40, 14}));
  // A restored state, then Resize, as the INI restore does.
  rt::test::RunOn(thread, [&window, &progress] {
    rt::SetWindowState(nullptr, {{0, 0, 220, 110}, false, false});
    window.resizer.Resize();
    EXPECT_EQ(rt::GetControlPosition(progress), (rt::Rect{150, 80, 40, 8}));
  });
  ASSERT_TRUE(driver.WaitIdle());
  const std::map<int, rt::Rect> places = Places(*this, thread, driver);
  EXPECT_EQ(places.at(kBox), (rt::Rect{10, 20, 120, 60}));
  EXPECT_EQ(places.at(kBelow), (rt::Rect{10, 85, 40, 14}));
  ASSERT_TRUE(driver.Close("Sizes"));
  End();
}

}  // namespace
}  // namespace fw::test
