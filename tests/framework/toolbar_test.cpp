/*
 * Tests how a window's toolbar picks the client whose buttons it shows and passes presses to it. A
 * parameterised test opens a ToolbarWindow, lets each case's configure add a browse, form or
 * relation-tree client, and compares the enabled buttons and tips with the frame's defaults. Other
 * tests press buttons on the window's thread and through the driver, and switch between two
 * windows on two threads. The last tests drive a bare Toolbar with counting clients to check
 * selection order, replacement, and lifetimes in either order of destruction.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "runtime/ui/events/help.h"
#include "tests/framework/frame_tips.h"
#include "tests/framework/window_fixture.h"

namespace fw::test {
namespace {

using Strings = std::vector<std::string>;

// A window whose toolbar clients the test configures; runs the test's tasks in its loop
// and logs the controls accepted.
class ToolbarWindow : public WindowController {
 public:
  // label names the window resource in kModule. It is "PERSON" unless a test registers another.
  ToolbarWindow(std::string caption, std::string label = "PERSON")
      : caption_(std::move(caption)), label_(std::move(label)) {}

  // Called at the end of SetUp, once the window is open and the toolbar set, so it can add clients
  // and change fields.
  std::function<void(ToolbarWindow&)> configure;
  Toolbar toolbar;
  MemoryFile file;
  std::vector<std::string> log;

  // Binds the NUMBER, NAME and CITY controls to the memory file's buffer, opens the window and
  // writes the caption into control 0. The captions "Form" and "Tree" are the names the two-window
  // test activates.
  Level SetUp() override {
    WindowController::SetUp();
    const std::vector<rt::Binding> bindings = {{"NUMBER", file.buffer.Number.Ref()},
                                               {"NAME", file.buffer.Name.Ref()},
                                               {"CITY", file.buffer.City.Ref()}};
    OpenWindow(rt::ConstructWindow(kModule, label_, bindings));
    rt::SetControlProperty(0, rt::Prop::Text, caption_);
    SetToolbar(toolbar);
    if (configure) configure(*this);
    return LevelContinue;
  }
  // A task queued by the test runs here first. When one ran, the event counts as handled and the
  // base never sees it.
  Level OnEvent() override {
    if (rt::test::RanTask()) return LevelNotify;
    return WindowController::OnEvent();
  }
  // Logs the accepted control before the base handles it; pressing insert in the browse case logs
  // "accepted " and kOk's number.
  Level OnAccepted() override {
    log.push_back("accepted " + std::to_string(rt::EventControl()));
    return WindowController::OnAccepted();
  }

 private:
  std::string caption_;
  std::string label_;
};

class RecordingList : public ListNavigation {
 public:
  // Records each move as its number. Buttons 3005 to 3010 are expected to give 0 to 5 in that
  // order.
  void MoveList(ListMove move) override { moves.push_back(static_cast<int>(move)); }
  std::vector<int> moves;
};

// enabled is the exact set of buttons left undisabled. tips holds only overrides of kFrameTips.
struct ToolbarCase {
  const char* name;
  std::function<void(ToolbarWindow&)> configure;
  std::set<int> enabled;
  std::map<int, std::string> tips;  // those that differ from the frame's own
};

// Clients live as long as the test program: each case's window ends with the test.
RecordingList list;
// list is defined first, so it is constructed before browse, which is given it. The clients keep
// whatever the last case set, so each configure sets the fields it relies on.
BrowseToolbarClient browse(list);
RelationTreeToolbarClient tree;

// Insert is kOk, change is kCancel, there is no delete, and help is kHelp. The client is
// registered for kCity, which is also the first field, so 3001, 3002 and 3013 enable and 3003
// stays off.
void ConfigureBrowse(ToolbarWindow& w) {
  browse.CONTROL = kCity;
  browse.INSERTBUTTON = kOk;
  browse.CHANGEBUTTON = kCancel;
  browse.DELETEBUTTON = 0;
  browse.HELPBUTTON = kHelp;
  w.toolbar.AddClient(browse, kCity);
  w.FIRSTFIELD = kCity;
}

// The form client is attached last, after the request, the OK control and the optional recall
// field on kCity are set.
void ConfigureForm(ToolbarWindow& w, int request, bool history) {
  w.REQUEST = request;
  w.OKCONTROL = kOk;
  if (history) w.AddRecallField(kCity, 3);
  w.AttachFormClient();
}

const std::map<int, std::string> kChangeTips = {
    {3001, "Save record and add another"},           {3005, "Save changes and go to last record"},
    {3006, "Save changes and go to first record"},   {3007, "Save changes and page down to record"},
    {3008, "Save changes and page up to record"},    {3009, "Save changes and go to next record"},
    {3010, "Save changes and go to previous record"}};

// Disabling kOk turns off insert, 3001. In view mode nothing is enabled. 3012 appears only in the
// case with a recall field. The tree has no change or help button, so 3002 and 3013 stay off.
const ToolbarCase kCases[] = {
    {"BrowseShowsItsOwnButtonsAndNavigation",
     ConfigureBrowse,
     {3001, 3002, 3005, 3006, 3007, 3008, 3009, 3010, 3013},
     {}},
    {"BrowseWithADisabledInsertButton",
     [](ToolbarWindow& w) {
       rt::DisableControls(kOk);
       ConfigureBrowse(w);
     },
     {3002, 3005, 3006, 3007, 3008, 3009, 3010, 3013},
     {}},
    {"FormInsert",
     [](ToolbarWindow& w) { ConfigureForm(w, RequestInsert, false); },
     {3001, 3009},
     {{3001, "Save record and add another"}, {3009, "Save record and add another"}}},
    {"FormChangeWithHistoryAndHelp",
     [](ToolbarWindow& w) {
       ConfigureForm(w, RequestChange, true);
       // Help is named after attaching, so SelectClient(0) selects again before the states are
       // read.
       w.toolbar.CurrentClient()->HELPBUTTON = kHelp;
       w.toolbar.SelectClient(0);
     },
     {3001, 3005, 3006, 3007, 3008, 3009, 3010, 3012, 3013},
     kChangeTips},
    {"FormHelpNamedBeforeAttachingIsEnabledAtOnce",
     [](ToolbarWindow& w) {
       // The help button is named before attaching, so it is enabled without a further
       // SelectClient.
       w.FormClient().HELPBUTTON = kHelp;
       ConfigureForm(w, RequestInsert, false);
     },
     {3001, 3009, 3013},
     {{3001, "Save record and add another"}, {3009, "Save record and add another"}}},
    {"FormViewDisablesEverything",
     [](ToolbarWindow& w) { ConfigureForm(w, RequestView, true); },
     {},
     {}},
    {"RelationTree",
     [](ToolbarWindow& w) {
       tree.INSERTBUTTON = kOk;
       tree.CHANGEBUTTON = 0;
       tree.DELETEBUTTON = kCancel;
       tree.HELPBUTTON = 0;
       tree.SELECTBUTTON = kName;
       w.toolbar.AddClient(tree, kName);
       w.FIRSTFIELD = kName;
     },
     {3001, 3003, 3005, 3006, 3007, 3008, 3009, 3010},
     {{3005, "Go to next parent record"},
      {3006, "Go to parent record"},
      {3007, "Go to next similar record"},
      {3008, "Go to previous similar record"},
      {3009, "Go to next record"},
      {3010, "Go to previous record"}}},
};

// Lets gtest print a case by its name.
void PrintTo(const ToolbarCase& c, std::ostream* os) {
  *os << c.name;
}

class ToolbarTest : public FrameworkTest {
 protected:
  // Returns the procedure's thread, which RunOn needs to run code there.
  int Start(ToolbarWindow& window) {
    return StartProcedure([&window] { window.Execute(); });
  }
  // Scripts the answer to the message shown when help is asked for. Only the topic changes between
  // calls.
  void ExpectHelp(const std::string& topic) {
    rt::ScriptedAnswer answer;
    answer.caption = "Help";
    answer.text = "Help file \"RIVIZO.HLP\" is not available (topic \"" + topic + "\").";
    driver.Answer(answer);
  }
  // Reads each button's current tip from the driver.
  std::map<int, std::string> Tips() const {
    std::map<int, std::string> tips;
    for (const rt::ToolbarButtonState& b : driver.Toolbar())
      tips[b.number] = b.tip;
    return tips;
  }
};

class ToolbarStatesTest : public ToolbarTest, public ::testing::WithParamInterface<ToolbarCase> {};

TEST_P(ToolbarStatesTest, EveryButtonsStateAndTipIsThisClients) {
  const ToolbarCase& c = GetParam();
  StartFrame();
  ToolbarWindow window("W");
  window.configure = c.configure;
  Start(window);
  std::set<int> enabled;
  // Starts from the frame's own tips and overlays the case's, so a case lists only what differs.
  std::map<int, std::string> expectedTips = kFrameTips;
  for (const auto& [number, tip] : c.tips)
    expectedTips[number] = tip;
  for (const rt::ToolbarButtonState& b : driver.Toolbar()) {
    if (!b.disabled) enabled.insert(b.number);
  }
  EXPECT_EQ(enabled, c.enabled);
  EXPECT_EQ(Tips(), expectedTips);
  End();
}

INSTANTIATE_TEST_SUITE_P(Clients, ToolbarStatesTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ToolbarTest, RecordButtonsAcceptOnlyAnEnabledTargetOfTheirOwn) {
  StartFrame();
  ToolbarWindow window("W");
  window.configure = [](ToolbarWindow& w) {
    ConfigureBrowse(w);
    rt::DisableControls(kCancel);  // the change button
  };
  const int thread = Start(window);
  // On the window's thread, delete has no control, the change control kCancel is disabled, and
  // 3004 is no record button. Only 3001 leads to an accept, of kOk.
  rt::test::RunOn(thread, [] {
    browse.OnToolbarButton(3003);  // no delete button
    browse.OnToolbarButton(3002);  // disabled
    browse.OnToolbarButton(3004);  // not a record button of the base
    browse.OnToolbarButton(3001);
  });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(window.log, (Strings{"accepted " + std::to_string(kOk)}));
  window.log.clear();
  // Navigation reaches the list through the frame's buttons.
  list.moves.clear();
  // These presses go through the frame's toolbar and reach the list as moves 0 to 5.
  for (int button : {3005, 3006, 3007, 3008, 3009, 3010}) {
    ASSERT_TRUE(driver.ToolbarButton(button));
  }
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(list.moves, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  End();
}

TEST_F(ToolbarTest, TwoWindowsOnTwoThreadsEachShowOnlyTheirOwnTipsAndHelp) {
  // The tree window uses a copy of PERSON registered as OTHER with the help topic "~Other". The
  // form keeps PERSON, whose resource names no topic.
  rt::SetHelpFile("", "RIVIZO.HLP");
  rt::WindowResource other = rt::FindWindowResource(kModule, "PERSON")->resource;
  other.helpId = "~Other";
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "OTHER", other));
  StartFrame();
  ToolbarWindow form("Form");
  form.configure = [](ToolbarWindow& w) {
    ConfigureForm(w, RequestChange, false);
    w.toolbar.CurrentClient()->HELPBUTTON = kHelp;
    w.toolbar.SelectClient(0);
  };
  ToolbarWindow treeWindow("Tree", "OTHER");
  treeWindow.configure = [](ToolbarWindow& w) {
    tree.INSERTBUTTON = kOk;
    tree.DELETEBUTTON = 0;
    tree.HELPBUTTON = kHelp;
    w.toolbar.AddClient(tree, kName);
    w.FIRSTFIELD = kName;
  };
  Start(form);
  Start(treeWindow);
  // Each round activates each window and checks that the toolbar shows that window's tips and help
  // topic. Two rounds of two help presses give the four requests counted below.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(driver.Activate("Form"));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(Tips()[3001], "Save record and add another");
    EXPECT_EQ(Tips()[3005], "Save changes and go to last record");
    ExpectHelp("Contents");  // the form's resource names no topic
    ASSERT_TRUE(driver.ToolbarButton(3013));
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_TRUE(driver.Activate("Tree"));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(Tips()[3001], "Insert a New Record");
    EXPECT_EQ(Tips()[3005], "Go to next parent record");
    ExpectHelp("~Other");
    ASSERT_TRUE(driver.ToolbarButton(3013));
    ASSERT_TRUE(driver.WaitIdle());
  }
  EXPECT_EQ(driver.Requests().size(), 4u);
  End();
}

// Without a window: the registrations alone.
class CountingClient : public ToolbarClient {
 public:
  // answer is what every ActivateIfVisible call returns. The tests use 1 for a willing client and
  // 0 for an unwilling one.
  explicit CountingClient(int answer) : answer_(answer) {}
  int ActivateIfVisible() override {
    ++tried;
    return answer_;
  }
  void OnToolbarButton(int button) override { pressed.push_back(button); }
  int tried = 0;
  std::vector<int> pressed;

 private:
  int answer_;
};

TEST(ToolbarRegistrations, SelectClientZeroKeepsTheLastWillingClientInRegistrationOrder) {
  Toolbar toolbar;
  CountingClient first(1), second(1), unwilling(0);
  toolbar.AddClient(first, 10);
  toolbar.AddClient(second, 20);
  toolbar.AddClient(unwilling, 30);
  // SelectClient(0) asks each of the three once and keeps second, the last that answered 1. A
  // press then goes to it and returns LevelNotify.
  toolbar.SelectClient(0);
  EXPECT_EQ(toolbar.CurrentClient(), &second);
  EXPECT_EQ(first.tried + second.tried + unwilling.tried, 3);
  EXPECT_EQ(toolbar.OnAccepted(3009), LevelNotify);
  EXPECT_EQ(second.pressed, (std::vector<int>{3009}));
  // One client per control: the last wins, and the replaced one is no longer current.
  CountingClient replacement(1);
  // Registering at control 20 again replaces second. Since second was current, nothing is current
  // until 20 is selected.
  toolbar.AddClient(replacement, 20);
  EXPECT_EQ(toolbar.CurrentClient(), nullptr);
  EXPECT_EQ(toolbar.OnAccepted(3009), LevelContinue);
  toolbar.SelectClient(20);
  EXPECT_EQ(toolbar.CurrentClient(), &replacement);
}

TEST(ToolbarRegistrations, AClientDestroyedBeforeItsToolbarIsNeverCalled) {
  Toolbar toolbar;
  CountingClient window(1);
  toolbar.AddClient(window, 0);
  {
    CountingClient listClient(1);
    toolbar.AddClient(listClient, 7);
    toolbar.SelectClient(7);
    EXPECT_EQ(toolbar.CurrentClient(), &listClient);
  }
  // The client left scope, so the toolbar no longer holds it: nothing is current and a press
  // returns LevelContinue.
  EXPECT_EQ(toolbar.CurrentClient(), nullptr);
  EXPECT_EQ(toolbar.OnAccepted(3001), LevelContinue);
  toolbar.SelectClient(7);  // no client of its own now: the window's
  EXPECT_EQ(toolbar.CurrentClient(), &window);
  // Only SelectClient(0) asks the window, so tried ends at 1.
  toolbar.SelectClient(0);
  EXPECT_EQ(window.tried, 1);
}

TEST(ToolbarRegistrations, AToolbarDestroyedBeforeItsClientsLetsThemGo) {
  auto client = std::make_unique<CountingClient>(1);
  {
    Toolbar toolbar;
    toolbar.AddClient(*client, 3);
  }
  // The client outlives its toolbar. Resetting it must not touch the destroyed toolbar, and the
  // test passes if nothing fails.
  client.reset();  // must not reach the dead toolbar
  SUCCEED();
}

}  // namespace
}  // namespace fw::test
