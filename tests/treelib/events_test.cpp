// The fixture tree driven as a user drives it: its opening, the mouse on its list and
// the tree's toolbar buttons with the frame's.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/window/toolbar.h"

#include "runtime/text/picture.h"
#include "runtime/text/text.h"
#include "runtime/ui/display/display_request.h"
#include "tests/treelib/tree_frame.h"
#include "treelib/interfaces/qm_style_manager.h"

namespace treelib::test {
namespace {

// Rows of the three groups, all closed, as Shown() gives them. Each row is a level and a name
// followed by C, E or L. Going by the lists below, the level is negative with C on a closed
// branch. It is positive with E once the branch is open, and with L on a row that has nothing
// below it.
const std::vector<std::string> kClosedSchool = {"-1 Alpha C", "-1 Beta C", "1 Gamma L"};

// Reads the list's picture for the given column back from the runtime as text. The test can then
// compare what the list really uses with what the tree keeps.
std::string ColumnPicture(int column) {
  return rt::AsText(rt::GetControlProperty(kList, rt::Prop::ColumnPicture, column).View());
}

// The six tree items the opening enables, and two the node decides.
void DefineItems(fw::PopupMenu& popup) {
  // Eight entries, each named with its own text. Every one starts disabled, so anything a later
  // popup shows as enabled was enabled by the tree itself.
  for (const char* name : {"Insert", "Change", "RefreshNode", "RefreshTree", "ExpandAll",
                           "ContractAll", "ExpandNode", "ContractNode"}) {
    popup.AddEntry(name, name);
    popup.SetEntryEnabled(name, false);
  }
}

// The enabled items of the last popup shown.
std::string EnabledItems(const rt::TestDriver& driver) {
  // Runs through every request the driver was asked. The text is cleared at each popup, so only
  // the last popup's items remain. With no popup at all the result is empty.
  std::string enabled;
  for (const auto& request : driver.AskedRequests()) {
    if (request->kind != rt::DisplayRequest::Kind::Popup) continue;
    enabled.clear();
    for (const rt::PopupItem& item : request->items) {
      // Each enabled item is followed by a space, which is why every expected string ends in one.
      if (item.enabled) enabled += item.text + " ";
    }
  }
  return enabled;
}

using OpeningTest = TreeFrameTest;

// Sets the popup, an icon and a picture for column 2 before the opening, then checks that one load
// and one opening resulted.
TEST_F(OpeningTest, TheListIsPreparedOnceAndTheFirstLoadPostedOnce) {
  OpenTree([](TreeWindow& w, ThreeLevels&) {
    w.tree.definePopup = DefineItems;
    w.tree.AddIconName("~FOLDER.ICO");
    rt::SetControlProperty(kList, rt::Prop::ColumnPicture, "@d4", 2);
  });
  EXPECT_EQ(Shown(), kClosedSchool);
  OnTree([](TreeWindow& w, ThreeLevels&) {
    // One load event shows the first load was posted once, even though both the window and the
    // list had a chance to ask for it.
    EXPECT_EQ(w.refreshEvents, 1);
    EXPECT_EQ(w.tree.WINDOWOPENED, 1);
    // The list shows the sections' texts as they are: the name's own width, and the date's
    // sample width plus 2.
    const std::string sample = rt::FormatInteger(280, "@d4");
    // A picture of n characters for the sample gives "@S(n+2)". The rule comes from the formatted
    // sample, not from the picture's own text.
    EXPECT_EQ(ColumnPicture(1), "@s30");
    EXPECT_EQ(ColumnPicture(2), "@S" + std::to_string(sample.size() + 2));
    // The tree keeps the numeric picture it was given, while the list itself gets the string
    // picture checked above.
    EXPECT_EQ(w.tree.ColumnPicture(kCount), "@d4");
    EXPECT_EQ(rt::AsText(rt::GetControlProperty(kList, rt::Prop::IconList, 1).View()),
              "~FOLDER.ICO");
    EXPECT_EQ(w.tree.TARGETLISTHEIGHT, 100);
  });
  // The answer is queued before the click because the popup opens during it. Zero picks no item,
  // just as 6 further down picks the sixth.
  driver.AnswerPopup(0);
  // Row 3 is Gamma, a group with no members.
  ASSERT_TRUE(driver.RightClickRow(kCaption, kList, 3));
  ASSERT_TRUE(driver.WaitIdle());
  // Over Gamma, Insert and Change stay disabled under the sections' default rights. The other six
  // entries are all enabled.
  EXPECT_EQ(EnabledItems(driver),
            "RefreshNode RefreshTree ExpandAll ContractAll ExpandNode ContractNode ");
}

// Before the opening the list's selections are swallowed; a hidden list takes none over.
TEST_F(OpeningTest, NewSelectionsTakeNoNodeBeforeTheOpeningOrWhileTheListIsHidden) {
  OpenTree();
  // Reads CURRENTCHOICE on the tree's own thread and hands it back to the test thread.
  const auto current = [this] {
    int64_t choice = -1;
    OnTree([&choice](TreeWindow& w, ThreeLevels&) { choice = w.tree.CURRENTCHOICE; });
    return choice;
  };
  // Clearing WINDOWOPENED puts the tree back into its state from before the opening.
  OnTree([](TreeWindow& w, ThreeLevels&) { w.tree.WINDOWOPENED = 0; });
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 2));
  EXPECT_EQ(current(), 0);
  OnTree([](TreeWindow& w, ThreeLevels&) {
    w.tree.WINDOWOPENED = 1;
    // A hidden list cannot be clicked by the driver. The selection is therefore set and its event
    // posted by hand.
    rt::HideControls(kList);
    rt::SelectControl(kList, 3);
    rt::PostEvent(rt::event::NewSelection, kList);
  });
  // Row 3 is selected but hidden, so the tree still takes no node.
  EXPECT_EQ(current(), 0);
  OnTree([](TreeWindow&, ThreeLevels&) {
    rt::UnhideControls(kList);
    // The same event, posted once the list is shown, now takes the row that was selected while it
    // was hidden.
    rt::PostEvent(rt::event::NewSelection, kList);
  });
  EXPECT_EQ(current(), 3);
}

// Hidden on its tab the list loads nothing; choosing the tab loads it.
TEST_F(OpeningTest, ATreeOnASheetsTabLoadsWhenItsTabIsChosen) {
  // The second callback sets up the window rather than the tree. It gives the window a layout
  // whose list sits on a tab of a sheet.
  OpenTree({}, [](TreeWindow& w) {
    w.label = "TREETABS";
    w.listControl = kTabbedList;
  });
  // While its tab is not chosen the list stays empty, because no load has run.
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  OnTree([](TreeWindow& w, ThreeLevels&) {
    EXPECT_EQ(w.tree.MYSHEET, kSheet);
    EXPECT_EQ(w.tree.MYTAB, kTreeTab);
  });
  // Tab 2 holds the list. Choosing it runs the first load.
  ASSERT_TRUE(driver.ChooseTab(kCaption, kSheet, 2));
  EXPECT_EQ(Shown(), kClosedSchool);
}

// A linked tree loads on its list's selections, and after scroll events only on the
// selection that ends them.
TEST_F(OpeningTest, ALinkedTreeLoadsWhenItsListSelectsAfterItsScrolling) {
  // The linked list gets three rows, numbered 1 to 3. Each Add appends a copy of the `link` buffer
  // as it stands at that moment.
  LinkRow link;
  rt::Queue links{link};
  for (const int number : {1, 2, 3}) {
    link.Number = number;
    links.Add();
  }
  // The tree is told which control it follows through a queue holding one row, the linked list's
  // number.
  LinkRow linked;
  rt::Queue linkedControls{linked};
  linked.Number = kLinkedList;
  linkedControls.Add();
  // The tree keeps a pointer to `linkedControls`, and the window's "LINKQ" binding keeps a pointer
  // to `links`. Both are locals of this test.
  OpenTree([&linkedControls](TreeWindow& w, ThreeLevels&) { w.tree.LCQ = &linkedControls; },
           [&links](TreeWindow& w) {
             w.label = "TREELINKED";
             w.moreBindings = {{"LINKQ", {}, &links}};
           });
  // Nothing has been selected in the linked list yet, so the tree is still empty.
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  ASSERT_TRUE(driver.SelectRow(kCaption, kLinkedList, 1));
  EXPECT_EQ(Shown(), kClosedSchool);
  const auto loads = [this] {
    int count = 0;
    OnTree([&count](TreeWindow& w, ThreeLevels&) { count = w.refreshEvents; });
    return count;
  };
  EXPECT_EQ(loads(), 1);
  // The scroll and page events leave the tree waiting for a selection.
  OnTree([](TreeWindow&, ThreeLevels&) {
    rt::PostEvent(rt::event::ScrollDown, kLinkedList);
    rt::PostEvent(rt::event::PageDown, kLinkedList);
  });
  ASSERT_TRUE(driver.SelectRow(kCaption, kLinkedList, 2));
  // After the scrolling, the selection of row 2 does not reload: the count is still 1.
  EXPECT_EQ(loads(), 1);
  ASSERT_TRUE(driver.SelectRow(kCaption, kLinkedList, 3));
  // The next selection, of row 3, reloads and brings the count to 2.
  EXPECT_EQ(loads(), 2);
  CloseTree();  // before the queues go
}

// The style manager is set up when the window opens, reloaded when the window regains the
// focus, and offered the accepted controls the tree does not serve.
class StyleLog : public QMStyleManager {
 public:
  // Records each call by name in order. MaxFontSize and StyleNumber return 0 and are not recorded.
  std::vector<std::string> calls;
  void SetUp(TreeFacer&) override { calls.push_back("SetUp"); }
  void Release() override { calls.push_back("Release"); }
  void Reload() override { calls.push_back("Reload"); }
  int32_t MaxFontSize() override { return 0; }
  int32_t StyleNumber(std::string_view) override { return 0; }
  void HandleStyleButton(int32_t control) override {
    calls.push_back("Button " + std::to_string(control));
  }
};

TEST_F(OpeningTest, TheStyleManagerIsSetUpReloadedAndOfferedTheOtherButtons) {
  // Registers the child kind used further down for the "Other" window, which takes the focus away
  // from the tree.
  rt::test::RegisterChild("CHILD", rt::WindowKind::MdiChild);
  StyleLog styles;
  OpenTree([&styles](TreeWindow& w, ThreeLevels&) {
    w.tree.STYLER = &styles;
    // With VIEWCONTROL at 0 the tree does not serve the view button, so the style manager is
    // offered it.
    w.tree.VIEWCONTROL = 0;
  });
  // Takes the log on the tree's thread and empties it. Each check therefore sees only the calls
  // made since the previous check.
  const auto calls = [this, &styles] {
    std::vector<std::string> seen;
    OnTree([&seen, &styles](TreeWindow&, ThreeLevels&) { seen = std::exchange(styles.calls, {}); });
    return seen;
  };
  // Only the first call is checked, because the opening may add further calls after SetUp.
  EXPECT_EQ(calls().front(), "SetUp");
  ASSERT_TRUE(driver.Click(kCaption, kInsertButton));
  ASSERT_TRUE(driver.Click(kCaption, kViewButton));
  // The Insert press is served by the tree and never reaches the style manager. Only the view
  // button is offered.
  EXPECT_EQ(calls(), std::vector<std::string>{"Button " + std::to_string(kViewButton)});
  rt::test::Child other("Other");
  // The other window is started from the frame's thread. Opening it moves the focus away from the
  // tree.
  rt::test::RunOn(frameThread_,
                  [&other] { other.thread = rt::StartThread([&other] { other.Run(); }, 0); });
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Activate(kCaption));
  EXPECT_EQ(calls(), std::vector<std::string>{"Reload"});
  ASSERT_TRUE(driver.Close("Other"));
  CloseTree();
  // The log is read directly here because CloseTree has ended the tree's thread, so nothing can
  // still be writing to it.
  EXPECT_EQ(styles.calls, std::vector<std::string>{"Release"});
}

using RefreshEventsTest = TreeFrameTest;

// Requests between two reloads give one reload, which keeps the selection when asked to.
TEST_F(RefreshEventsTest, RequestsInOneEventGiveOneReloadKeepingTheSelection) {
  OpenTree();
  // Opens Beta and selects its first member, Cid, so there is a selection below the root for the
  // reload to keep.
  ASSERT_TRUE(driver.ClickExpandBox(kCaption, kList, 2));
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 3));
  OnTree([](TreeWindow& w, ThreeLevels&) {
    // Two posted requests and one direct keeping refresh, all made inside one task.
    w.refreshEvents = 0;
    w.tree.PostRefresh(1);
    w.tree.PostRefresh(0);
    w.tree.Refresh(true);
  });
  OnTree([](TreeWindow& w, ThreeLevels&) {
    // The three requests together give a single reload of either kind.
    EXPECT_EQ(w.refreshEvents + w.keepingRefreshEvents, 1);
    EXPECT_EQ(rt::ListChoice(kList), 3);
    EXPECT_EQ(w.tree.CURRENTCHOICE, 3);
  });
  EXPECT_EQ(Shown(), (std::vector<std::string>{"-1 Alpha C", "1 Beta E", "-2 Cid C", "1 Gamma L"}));
}

// The selection a reload makes raises one Selected and no further reload.
TEST_F(RefreshEventsTest, SelectingAfterAReloadDoesNotReloadAgain) {
  // With SELECTAFTERREFRESH set, the first load selects row 1.
  OpenTree([](TreeWindow& w, ThreeLevels&) { w.tree.SELECTAFTERREFRESH = 1; });
  OnTree([](TreeWindow& w, ThreeLevels&) {
    EXPECT_EQ(w.refreshEvents, 1);
    EXPECT_EQ(w.tree.CURRENTCHOICE, 1);
    // Counting restarts here, so only the Selected events after the button press are seen.
    w.listSelectedEvents = 0;
  });
  ASSERT_TRUE(driver.Click(kCaption, kTreeRefreshButton));
  OnTree([](TreeWindow& w, ThreeLevels&) {
    EXPECT_EQ(w.listSelectedEvents, 1);
    EXPECT_EQ(w.refreshEvents + w.keepingRefreshEvents, 1);
    EXPECT_EQ(w.tree.CURRENTCHOICE, 1);
  });
}

// A component refresh reloads the tree only when forced (no reset fields changed); a
// resize reloads it, keeping the selection, only with REFRESHONRESIZE.
TEST_F(RefreshEventsTest, OnlyAForcedRefreshOrAResizeAskedForReloads) {
  // Each pass opens and closes its own tree, once with REFRESHONRESIZE off and once with it on.
  for (const int onResize : {0, 1}) {
    OpenTree([onResize](TreeWindow& w, ThreeLevels&) { w.tree.REFRESHONRESIZE = onResize; });
    OnTree([](TreeWindow& w, ThreeLevels&) {
      w.refreshEvents = w.keepingRefreshEvents = 0;
      // An unforced refresh with no reset fields changed should not reload.
      w.tree.Refresh(false);
    });
    OnTree([](TreeWindow& w, ThreeLevels&) {
      EXPECT_EQ(w.refreshEvents + w.keepingRefreshEvents, 0);
    });
    ASSERT_TRUE(driver.Resize(kCaption, 400, 300));
    OnTree([onResize](TreeWindow& w, ThreeLevels&) {
      EXPECT_EQ(w.refreshEvents, 0) << onResize;
      // A reload caused by a resize is always of the kind that keeps the selection, and it happens
      // only when REFRESHONRESIZE is 1.
      EXPECT_EQ(w.keepingRefreshEvents, onResize) << onResize;
    });
    CloseTree();
  }
}

// The refresh button keeps the selection; a selected record another thread deleted is
// reported and the first row selected.
TEST_F(RefreshEventsTest, ARefreshWithoutTheSelectedRecordSaysSoAndSelectsTheFirstRow) {
  OpenTree();
  // Row 3 is Gamma, the group with number 3, which the other thread is about to delete.
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 3));
  OnOtherThread([](TreeFiles& f) {
    f.groups.Rec().Number = 3;
    ASSERT_EQ(f.groups.FetchQuietly(f.groups.FILE->Key("GRP:KeyNumber")), fw::LevelContinue);
    ASSERT_EQ(f.groups.DeleteRecord(), fw::LevelContinue);
  });
  // The answer is queued before the press because the message is shown during the reload. It is
  // matched by its text.
  driver.AnswerButton(rt::DisplayRequest::kOk, "", "Previously selected record no longer in queue");
  ASSERT_TRUE(driver.Click(kCaption, kTreeRefreshButton));
  // Gamma is gone from the list, and row 1, Alpha, is selected in its place both in the list and
  // in the tree.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"-1 Alpha C", "-1 Beta C"}));
  OnTree([](TreeWindow& w, ThreeLevels&) {
    EXPECT_EQ(rt::ListChoice(kList), 1);
    EXPECT_EQ(w.tree.CURRENTCHOICE, 1);
  });
}

using MouseTest = TreeFrameTest;

// One setting of the two expand-box options, with the rows expected after the first click and
// after reopening.
struct BoxCase {
  const char* what;
  int plusExplodes;
  int minusCollapses;
  std::vector<std::string> opened;    // after a click on Alpha's box
  std::vector<std::string> reopened;  // after closing it and opening it again
};

// Alpha open one level deep. Ann is closed and has members below her, while Bob has none.
const std::vector<std::string> kAlphaOpen = {"1 Alpha E", "-2 Ann C", "2 Bob L", "-1 Beta C",
                                             "1 Gamma L"};
// Alpha open all the way down, with Ann's three rows showing at level 3.
const std::vector<std::string> kAlphaExploded = {"1 Alpha E", "2 Ann E", "3 Read L",  "3 Test L",
                                                 "3 Write L", "2 Bob L", "-1 Beta C", "1 Gamma L"};

// The first case keeps the branch's expansion: Ann was opened by hand, so reopening Alpha brings
// back the exploded rows.
const BoxCase kBoxCases[] = {
    {"one level; closing keeps the branch's expansion", 0, 0, kAlphaOpen, kAlphaExploded},
    {"the whole branch", 1, 0, kAlphaExploded, kAlphaExploded},
    {"closing forgets the branch's expansion", 0, 1, kAlphaOpen, kAlphaOpen},
};

TEST_F(MouseTest, TheExpandBoxOpensAndClosesOneLevelOrTheWholeBranch) {
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(c.what);
    OpenTree([&c](TreeWindow& w, ThreeLevels&) {
      w.tree.PLUSCLICKEXPLODE = c.plusExplodes;
      w.tree.MINUSCLICKCOLLAPSE = c.minusCollapses;
    });
    ASSERT_TRUE(driver.ClickExpandBox(kCaption, kList, 1));
    EXPECT_EQ(Shown(), c.opened);
    // When a click opens only one level, Ann's box (row 2) is opened by hand. This gives the
    // branch a deeper expansion that closing can then keep or forget.
    if (c.plusExplodes == 0) {
      ASSERT_TRUE(driver.ClickExpandBox(kCaption, kList, 2));
    }
    ASSERT_TRUE(driver.ClickExpandBox(kCaption, kList, 1));
    EXPECT_EQ(Shown(), kClosedSchool);
    ASSERT_TRUE(driver.ClickExpandBox(kCaption, kList, 1));
    EXPECT_EQ(Shown(), c.reopened);
    // Closing the window lets the next case open a fresh tree with its own options.
    ASSERT_TRUE(driver.Close(kCaption));
    ASSERT_TRUE(driver.WaitIdle());
  }
}

// Expanded and Contracted act only for a press on a row's box.
TEST_F(MouseTest, AnExpandEventAwayFromARowsBoxChangesNothing) {
  OpenTree();
  // Makes the press, then posts Expanded and Contracted as the list would after it. Since the
  // press was not on a box, the rows must not change.
  const auto expandAfter = [this](const std::function<bool()>& press) {
    ASSERT_TRUE(press());
    OnTree([](TreeWindow&, ThreeLevels&) {
      rt::PostEvent(rt::event::Expanded, kList);
      rt::PostEvent(rt::event::Contracted, kList);
    });
    EXPECT_EQ(Shown(), kClosedSchool);
  };
  expandAfter([this] { return driver.SelectRow(kCaption, kList, 1); });
  // A header click is also not on a row's box.
  expandAfter([this] { return driver.ClickHeader(kCaption, kList, 1); });
}

TEST_F(MouseTest, ADoubleClickChangesTheSelectedRecordButNotOnItsExpandBox) {
  std::vector<std::string> forms;
  OpenTree([&forms](TreeWindow& w, ThreeLevels& levels) {
    // Turns on updating from the keyboard and gives both levels change rights, so that a double
    // click can run the change form.
    w.tree.ENABLEKEYBOARDUPDATE = 1;
    for (LevelSection* section : {&levels.groups.section, &levels.members.section}) {
      section->SetAllow(0, 1, 0);
      // Logs the request together with the group record's name as the tree primed it before the
      // form. Returns 2 as the form's answer.
      section->update = [&forms, &w](int request) {
        forms.push_back(std::to_string(request) + " " +
                        std::string(rt::Clip(w.Files().groups.Rec().Name.View())));
        return 2;
      };
    }
  });
  ASSERT_TRUE(driver.DoubleClickRow(kCaption, kList, 2));
  ASSERT_TRUE(driver.WaitIdle());
  // A double click on Beta (row 2) runs the change request once, with Beta's record primed.
  EXPECT_EQ(forms, (std::vector<std::string>{"2 Beta"}));
  // A double click on Beta's box toggles the branch and runs no form.
  ASSERT_TRUE(driver.DoubleClickExpandBox(kCaption, kList, 2));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(forms, (std::vector<std::string>{"2 Beta"}));
}

TEST_F(MouseTest, ARightClickOpensThePopupOverTheNodeItTookOverALeftClickDoesNot) {
  OpenTree([](TreeWindow& w, ThreeLevels& levels) {
    // Members may be inserted, so a group node allows Insert.
    w.tree.definePopup = DefineItems;
    levels.members.section.SetAllow(1, 0, 0);
  });
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 3));
  ASSERT_TRUE(driver.WaitIdle());
  // A left click shows no popup, so no items are reported.
  EXPECT_EQ(EnabledItems(driver), "");
  // The popup's sixth item, ContractAll, chosen over Alpha: Insert is enabled because a
  // group takes members.
  driver.AnswerPopup(6);
  ASSERT_TRUE(driver.RightClickRow(kCaption, kList, 1));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(EnabledItems(driver),
            "Insert RefreshNode RefreshTree ExpandAll ContractAll ExpandNode ContractNode ");
  OnTree([](TreeWindow& w, ThreeLevels&) {
    // The right click made Alpha the current node, and ContractAll marked the tree as collapsed.
    EXPECT_EQ(w.tree.CURRENTCHOICE, 1);
    EXPECT_EQ(w.tree.COLLAPSED, 1);
  });
}

// The groups' name column sorts both ways; the members below keep their own order.
TEST_F(MouseTest, AHeaderClickSortsTheRootLevelAlternatingItsDirection) {
  OpenTree([](TreeWindow& w, ThreeLevels& levels) {
    for (LevelSection* section : {&levels.groups.section, &levels.members.section}) {
      // Both levels get an ascending and a descending key on SortTitle. SortTitle is filled from
      // the record's name when the rows are loaded.
      TreeSortOrder& order = *section->DDO;
      order.AddSortKey(-1, 0, "+SortTitle");
      order.AddSortKey(-1, 1, "-SortTitle");
    }
    levels.groups.section.DDO->AddField(levels.groups.loadRow.SortTitle.Ref(),
                                        w.Files().groups.Rec().Name.Ref(), 1);
    levels.members.section.DDO->AddField(levels.members.loadRow.SortTitle.Ref(),
                                         w.Files().members.Rec().Name.Ref(), 1);
    // Header clicks are sorted with the group level's order.
    w.tree.COLSORT = levels.groups.section.DDO.get();
  });
  ASSERT_TRUE(driver.ClickExpandBox(kCaption, kList, 1));
  // The first click sorts the groups in descending order. Alpha's members stay below Alpha, in
  // their own order.
  ASSERT_TRUE(driver.ClickHeader(kCaption, kList, 1));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1 Gamma L", "-1 Beta C", "1 Alpha E", "-2 Ann C",
                                               "2 Bob L"}));
  // The second click turns the direction back to ascending.
  ASSERT_TRUE(driver.ClickHeader(kCaption, kList, 1));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1 Alpha E", "-2 Ann C", "2 Bob L", "-1 Beta C",
                                               "1 Gamma L"}));
  // A column the tree does not format is not sorted, and the next load keeps its order.
  OnTree([](TreeWindow& w, ThreeLevels&) {
    // Deletes the entry that GetAt(2) fetched from the tree's FQ queue, so the column clicked next
    // is one the tree no longer formats.
    w.tree.FQ->GetAt(2);
    w.tree.FQ->Delete();
    w.refreshEvents = 0;
  });
  ASSERT_TRUE(driver.ClickHeader(kCaption, kList, 2));
  OnTree([](TreeWindow& w, ThreeLevels&) {
    // Clicking that header loads nothing and leaves both the sort request and the sort column at
    // 0.
    EXPECT_EQ(w.refreshEvents, 0);
    EXPECT_EQ(w.tree.COLUMNSORTREQUEST, 0);
    EXPECT_EQ(w.tree.COLUMNSORTCOLUMN, 0);
  });
}

TEST_F(MouseTest, ADraggedRowCallsTheDragAndDropHooksWithItsRows) {
  OpenTree();
  // Drags row 2 onto row 3. The hooks are expected to log each row with its level, "Nodes".
  ASSERT_TRUE(driver.DragRow(kCaption, kList, 2, kCaption, kList, 3));
  ASSERT_TRUE(driver.WaitIdle());
  OnTree([](TreeWindow& w, ThreeLevels&) {
    EXPECT_EQ(w.tree.drags, (std::vector<std::string>{"dragged 2 Nodes", "dropped 3 Nodes"}));
  });
}

using ToolbarTest = TreeFrameTest;

// A tree button's state as the driver sees it: whether it is shown, whether it is enabled, and its
// left edge.
struct ButtonState {
  bool shown;
  bool enabled;
  int x;
  friend bool operator==(const ButtonState&, const ButtonState&) = default;
};

// Gives gtest readable output when a ButtonState comparison fails.
std::ostream& operator<<(std::ostream& out, const ButtonState& b) {
  return out << (b.shown ? "shown" : "hidden") << (b.enabled ? " enabled x " : " disabled x ")
             << b.x;
}

class TreeButtons {
 public:
  explicit TreeButtons(rt::TestDriver& driver) : driver_(driver) {}
  // Waits until the program is idle before it takes the snapshot. A control that cannot be found
  // reads as hidden, disabled and at x 0, the same as kParked.
  ButtonState operator()(int number) const {
    EXPECT_TRUE(driver_.WaitIdle());
    const rt::ControlSnapshotPtr control = driver_.FindControl(kCaption, number);
    if (!control) return {};
    return {!control->hidden, !control->disabled, control->place.x};
  }

 private:
  rt::TestDriver& driver_;
};

// The frame's buttons as "number:d" for disabled ones, in order, with the tips asked for.
std::string FrameButtons(const rt::TestDriver& driver, std::vector<int> tips = {}) {
  std::string text;
  for (const rt::ToolbarButtonState& b : driver.Toolbar()) {
    // Each button is written as its number followed by a space, with ":d" before the space when it
    // is disabled. A tip appears in brackets only for the numbers passed in `tips`.
    text += std::to_string(b.number) + (b.disabled ? ":d " : " ");
    for (const int number : tips) {
      if (number == b.number) text += "[" + b.tip + "] ";
    }
  }
  return text;
}

// How a tree button looks when it is parked: hidden, disabled and at x 0.
constexpr ButtonState kParked{false, false, 0};

TEST_F(ToolbarTest, ActivationLaysOutTheTreeButtonsAndSetsTheFramesButtonsAndTips) {
  OpenTree([](TreeWindow& w, ThreeLevels& levels) {
    // Another window's tip left on a button the tree has none for.
    rt::SetControlProperty(fw::kToolbarChange, rt::Prop::Tip, "Another window's tip");
    w.tree.TOOLBARITEM->SetTip(fw::kToolbarInsert, "Add a group");
    // The second tip for Insert replaces the first. Its trailing spaces are dropped, as the
    // bracketed "[Add a member]" below shows.
    w.tree.TOOLBARITEM->SetTip(fw::kToolbarInsert, "Add a member  ");
    levels.groups.section.SetAllow(0, 1, 1);
    levels.members.section.SetAllow(1, 0, 0);
  });
  const TreeButtons button(driver);
  // The buttons are laid out 14 apart, at 100, 114 and 128. Each slot holds one button of a pair,
  // and the other button of the pair is parked.
  EXPECT_EQ(button(3119), (ButtonState{true, true, 100}));
  EXPECT_EQ(button(3120), (ButtonState{true, true, 114}));
  EXPECT_EQ(button(3122), (ButtonState{true, true, 128}));
  EXPECT_EQ(button(3121), kParked);
  EXPECT_EQ(button(3123), kParked);
  // With nothing selected, 3001 and 3002 are disabled. 3002 shows "Edit This Record" rather than
  // the tip another window left on it.
  EXPECT_EQ(FrameButtons(driver, {3001, 3002}),
            "3001:d [Add a member] 3002:d [Edit This Record] 3003:d 3004:d 3005 3006 3007 3008 "
            "3009 3010 3011 3012:d 3013 ");
  // A group takes members and may be changed and deleted; nothing may be selected.
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 2));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(FrameButtons(driver),
            "3001 3002 3003 3004:d 3005 3006 3007 3008 3009 3010 3011 3012:d 3013 ");
  // A hidden list's client does not take the toolbar.
  OnTree([](TreeWindow& w, ThreeLevels&) {
    rt::HideControls(kList);
    // With its list hidden the client does not take the toolbar, so the frame's buttons keep the
    // state they had before.
    EXPECT_EQ(w.tree.TOOLBARITEM->ActivateIfVisible(), 0);
  });
  EXPECT_EQ(FrameButtons(driver),
            "3001 3002 3003 3004:d 3005 3006 3007 3008 3009 3010 3011 3012:d 3013 ");
}

// The node button follows the selected node; the tree button the last whole-tree command;
// the window's focus hides and shows them all with the state they had.
TEST_F(ToolbarTest, TheTreeButtonsFollowTheNodeAndTheTreeAndTheWindowsFocus) {
  rt::test::RegisterChild("CHILD", rt::WindowKind::MdiChild);
  OpenTree();
  const TreeButtons button(driver);
  // Gamma has nothing below it, so the node button is disabled. Selecting Alpha enables it.
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 3));
  EXPECT_EQ(button(3122), (ButtonState{true, false, 128}));
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 1));
  EXPECT_EQ(button(3122), (ButtonState{true, true, 128}));
  // Exploding Alpha's node swaps 3122 for 3123 in the slot at 128.
  ASSERT_TRUE(driver.Click(kCaption, 3122));
  EXPECT_EQ(Shown(), kAlphaExploded);
  EXPECT_EQ(button(3123), (ButtonState{true, true, 128}));
  EXPECT_EQ(button(3122), kParked);
  // The whole-tree button swaps in the same way: 3121 takes the slot at 114.
  ASSERT_TRUE(driver.Click(kCaption, 3120));
  EXPECT_EQ(button(3121), (ButtonState{true, true, 114}));
  EXPECT_EQ(button(3120), kParked);

  rt::test::Child other("Other");
  // Another window takes the focus, and the tree's buttons are all hidden.
  rt::test::RunOn(frameThread_,
                  [&other] { other.thread = rt::StartThread([&other] { other.Run(); }, 0); });
  ASSERT_TRUE(driver.WaitIdle());
  for (const int number : {3119, 3121, 3123})
    EXPECT_FALSE(button(number).shown) << number;
  // When the tree is active again, each slot shows the button it held before, enabled, at its
  // place.
  ASSERT_TRUE(driver.Activate(kCaption));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(button(3119), (ButtonState{true, true, 100}));
  EXPECT_EQ(button(3121), (ButtonState{true, true, 114}));
  EXPECT_EQ(button(3123), (ButtonState{true, true, 128}));
  // Collapsing the whole tree brings back the closed rows and puts 3120 in the middle slot again.
  ASSERT_TRUE(driver.Click(kCaption, 3121));
  EXPECT_EQ(Shown(), kClosedSchool);
  EXPECT_EQ(button(3120), (ButtonState{true, true, 114}));
  ASSERT_TRUE(driver.Close("Other"));
  ASSERT_TRUE(driver.WaitIdle());
}

// A reload that leaves the tree empty takes no node: the record buttons follow an empty
// tree's rights, not those of the node selected before.
TEST_F(ToolbarTest, ATreeLeftEmptyByAReloadOffersOnlyTheInsertIntoAnEmptyTree) {
  OpenTree([](TreeWindow&, ThreeLevels& levels) {
    // Groups may be changed and deleted, while members may not be inserted. A group therefore
    // never offers Insert.
    levels.groups.section.SetAllow(0, 1, 1);
    levels.members.section.SetAllow(0, 0, 0);
  });
  // Waits until idle before checking. A control that cannot be found does not count as disabled.
  const auto disabled = [this](int control) {
    EXPECT_TRUE(driver.WaitIdle());
    const rt::ControlSnapshotPtr snapshot = driver.FindControl(kCaption, control);
    return snapshot && snapshot->disabled;
  };
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 3));  // Gamma: takes no members
  ASSERT_TRUE(driver.WaitIdle());
  // Over Gamma, 3001 is disabled and Change and Delete are enabled.
  EXPECT_EQ(FrameButtons(driver),
            "3001:d 3002 3003 3004:d 3005 3006 3007 3008 3009 3010 3011 3012:d 3013 ");
  // Deletes every group from another thread, so that the next reload finds nothing.
  OnOtherThread([](TreeFiles& f) {
    for (const int number : {1, 2, 3}) {
      f.groups.Rec().Number = number;
      ASSERT_EQ(f.groups.FetchQuietly(f.groups.FILE->Key("GRP:KeyNumber")), fw::LevelContinue);
      ASSERT_EQ(f.groups.DeleteRecord(), fw::LevelContinue);
    }
  });
  ASSERT_TRUE(driver.Click(kCaption, kTreeRefreshButton));
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  // An empty tree takes no node. Insert is enabled under the empty tree's rights, and Change and
  // Delete are disabled.
  EXPECT_EQ(FrameButtons(driver),
            "3001 3002:d 3003:d 3004:d 3005 3006 3007 3008 3009 3010 3011 3012:d 3013 ");
  EXPECT_FALSE(disabled(kInsertButton));
  EXPECT_TRUE(disabled(kChangeButton));
  EXPECT_TRUE(disabled(kDeleteButton));
  // No node is taken, so the current section is 0.
  OnTree([](TreeWindow& w, ThreeLevels&) { EXPECT_EQ(w.tree.CURRENTSECTION, 0); });
}

// A second set-up starts the client afresh: no tips of the first, explode buttons shown.
TEST_F(ToolbarTest, ASecondSetUpDropsTheTipsOfTheFirst) {
  OpenTree([](TreeWindow& w, ThreeLevels&) {
    w.tree.TOOLBARITEM->SetTip(fw::kToolbarInsert, "Add a group");
  });
  // Pressing the whole-tree button switches TBUTTON to the collapse button. This gives the second
  // set-up something to reset.
  ASSERT_TRUE(driver.Click(kCaption, 3120));
  OnTree([](TreeWindow& w, ThreeLevels&) {
    TreeToolbarClient& client = *w.tree.TOOLBARITEM;
    ASSERT_EQ(client.TIPS->Records(), 1);
    ASSERT_EQ(client.TBUTTON, kTreeCollapseButton);
    // A second set-up on the same tree clears the tip queue and puts both the tree's and the
    // node's explode buttons back.
    client.SetUp(w.tree);
    EXPECT_EQ(client.TIPS->Records(), 0);
    EXPECT_EQ(client.TBUTTON, kTreeExplodeButton);
    EXPECT_EQ(client.NBUTTON, kTreeExplodeNodeButton);
  });
}

// The frame's record buttons act only through the tree: one press, one form.
TEST_F(ToolbarTest, FrameButtonsRunTheTreesRequestsAndMoveItsSelection) {
  std::vector<int> forms;
  OpenTree([&forms](TreeWindow&, ThreeLevels& levels) {
    // Inserting over a group adds a member, which the members' rights allow.
    levels.groups.section.insertChild = levels.members.id;
    levels.groups.section.SetAllow(0, 1, 1);
    levels.members.section.SetAllow(1, 0, 0);
    for (LevelSection* section : {&levels.groups.section, &levels.members.section}) {
      // Each form records its request and returns 2, so the test can count one form per press.
      section->update = [&forms](int request) {
        forms.push_back(request);
        return 2;
      };
    }
  });
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 3));
  // From row 3, Up moves the tree's selection to row 2, and Bottom moves it to row 3, the last
  // row.
  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarUp));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.ListSelection(kCaption, kList), 2);
  ASSERT_TRUE(driver.ToolbarButton(fw::kToolbarBottom));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.ListSelection(kCaption, kList), 3);
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 1));
  // Insert, Change and Delete pressed over Alpha each run one form, with requests 1, 2 and 3 in
  // that order.
  for (const int button : {fw::kToolbarInsert, fw::kToolbarChange, fw::kToolbarDelete})
    ASSERT_TRUE(driver.ToolbarButton(button));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(forms, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace treelib::test
