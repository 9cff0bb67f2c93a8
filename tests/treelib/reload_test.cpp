// Rebuilds of the tree and the opening and closing of its nodes, on the fixture's three
// levels read from real files: which rows come back open, where the selection ends up and
// what the memory of open nodes keeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/ui/window/properties.h"
#include "tests/treelib/tree_levels.h"

namespace treelib::test {
namespace {

using Strings = std::vector<std::string>;

// Alpha and Ann opened.
const Strings kAnnOpen = {"1 Alpha E", "2 Ann E", "3 Read L",  "3 Test L",
                          "3 Write L", "2 Bob L", "-1 Beta C", "1 Gamma L"};

int64_t Selected() {
  return rt::ListChoice(kList);
}

void Select(int64_t row) {
  rt::SetControlProperty(kList, rt::Prop::Selected, row);
}

int64_t Scroll() {
  return rt::AsInteger(rt::GetControlProperty(kList, rt::Prop::VScrollPos).View());
}

class ReloadTest : public LevelsTest {
 protected:
  // Runs body on the window's thread with the three levels registered, the school in the
  // files (unless empty) and the top level loaded.
  void WithTree(const std::function<void(TreeWindow&, ThreeLevels&)>& body, bool decorate = false,
                bool empty = false) {
    RunLevels(
        [decorate, empty](TreeWindow& w, TreeFiles& files, ThreeLevels& levels) {
          levels.decorate = decorate;
          levels.taskHeader.OPENEXPANDED = 1;
          levels.Register(w);
          if (!empty) AddSchool(files);
          TallEnoughForEveryRow();
          w.tree.WINDOWOPENED = 1;
          w.tree.RefreshTree(0, 0);
        },
        body);
  }
};

// Each mode on a tree with Alpha and Ann open and Read selected.
TEST_F(ReloadTest, ModesKeepOrForgetTheMemoryAndTheSelection) {
  struct Case {
    int mode;
    Strings rows;
    int64_t selected;  // 0: not restored (the list keeps its entry number)
    int64_t remembered;
  };
  const Case cases[] = {
      {0, kAnnOpen, 0, 2},
      {4, kAnnOpen, 3, 2},
      {2, {"-1 Alpha C", "-1 Beta C", "1 Gamma L"}, 0, 0},
      {5,
       {"1 Alpha E", "2 Ann E", "3 Read L", "3 Test L", "3 Write L", "2 Bob L", "1 Beta E",
        "2 Cid E", "3 Plan L", "1 Gamma L"},
       3,
       4},
  };
  for (const Case& c : cases) {
    WithTree([&c](TreeWindow& w, ThreeLevels&) {
      TreeManager& t = w.tree;
      t.ExpandRow(1, 0);
      t.ExpandRow(2, 0);
      ASSERT_EQ(Rows(w.queue), kAnnOpen);
      Select(3);
      t.RefreshTree(c.mode, 0);
      EXPECT_EQ(Rows(w.queue), c.rows) << c.mode;
      if (c.selected != 0) {
        EXPECT_EQ(Selected(), c.selected) << c.mode;
      }
      EXPECT_EQ(t.ENQ->Records(), c.remembered) << c.mode;
      EXPECT_EQ(t.EXPLODE, 0) << c.mode;
      EXPECT_EQ(t.DELAYCOUNT, 0) << c.mode;
    });
  }
}

// An explode that finds no records ends like any other: the next plain reload opens
// nothing and keeps the memory.
TEST_F(ReloadTest, AnExplodeOfAnEmptyTreeDoesNotLastIntoTheNextReload) {
  WithTree(
      [](TreeWindow& w, ThreeLevels&) {
        TreeManager& t = w.tree;
        t.RefreshTree(5, 3);
        EXPECT_EQ(w.queue.Records(), 0);
        EXPECT_EQ(t.EXPLODE, 0);
        EXPECT_EQ(t.LOADDEPTH, 0);
        AddSchool(w.Files());
        t.RefreshTree(0, 0);
        EXPECT_EQ(Rows(w.queue), (Strings{"-1 Alpha C", "-1 Beta C", "1 Gamma L"}));
        t.ExpandRow(1, 0);
        t.RefreshTree(0, 0);
        EXPECT_EQ(Rows(w.queue)[0], "1 Alpha E");
      },
      false, true);
}

TEST_F(ReloadTest, AHiddenListLoadsNothingUntilShown) {
  WithTree([](TreeWindow& w, ThreeLevels&) {
    TreeManager& t = w.tree;
    rt::SetControlProperty(kList, rt::Prop::Hide, 1);
    t.RefreshTree(0, 0);
    EXPECT_EQ(w.queue.Records(), 0);
    t.INVISIBLEREFRESH = 1;
    t.RefreshTree(0, 0);
    EXPECT_EQ(w.queue.Records(), 3);
    t.INVISIBLEREFRESH = 0;
    t.RefreshTree(0, 0);
    EXPECT_EQ(w.queue.Records(), 0);
    rt::SetControlProperty(kList, rt::Prop::Hide, 0);
    t.RefreshTree(0, 0);
    EXPECT_EQ(w.queue.Records(), 3);
  });
}

// Nested busy sections defer repainting and show the wait cursor once: the window as shown
// keeps its old rows under the wait cursor until the outermost section ends.
TEST_F(ReloadTest, NestedBusySectionsDeferRepaintingOnce) {
  WithTree([this](TreeWindow& w, ThreeLevels&) {
    TreeManager& t = w.tree;
    const auto lazy = [] {
      return rt::AsInteger(rt::GetControlProperty(rt::kSystemTarget, rt::Prop::LazyDisplay).View());
    };
    // What the window shows after a repaint asked for, as a load asks between its levels.
    const auto shownCursor = [this] {
      rt::DisplayControls(kList);
      return driver.FindWindow(kCaption)->cursor;
    };
    const auto shownRows = [this] { return driver.ListShownEntries(kCaption, kList).size(); };
    EXPECT_EQ(lazy(), 0);
    EXPECT_EQ(shownCursor(), 0);
    ASSERT_EQ(shownRows(), 3u);
    for (int i = 1; i <= 3; ++i) {
      t.BeginBusy(TreeWaitCursor);
      EXPECT_EQ(lazy(), 1) << i;
      EXPECT_EQ(shownCursor(), TreeWaitCursor) << i;
    }
    w.queue.Free();
    for (int i = 3; i >= 1; --i) {
      EXPECT_EQ(lazy(), 1) << i;
      EXPECT_EQ(shownCursor(), TreeWaitCursor) << i;
      EXPECT_EQ(shownRows(), 3u) << i;
      t.EndBusy();
    }
    EXPECT_EQ(lazy(), 0);
    EXPECT_EQ(shownCursor(), 0);
    EXPECT_EQ(shownRows(), 0u);
    EXPECT_EQ(t.DELAYCOUNT, 0);
    t.EndBusy();  // unpaired: stays at rest
    EXPECT_EQ(t.DELAYCOUNT, 0);
  });
}

// The selected row always ends up in view, on the line asked for as far as the list
// allows.
TEST_F(ReloadTest, ScrollToRowBoundsTheRowAndTheLine) {
  WithTree([](TreeWindow& w, ThreeLevels&) {
    TreeManager& t = w.tree;
    rt::SetControlProperty(kList, rt::Prop::Height, 60);  // a few lines only
    t.ExpandRow(1, 0);
    t.ExpandRow(2, 0);
    t.ExpandRow(7, 0);  // Beta
    const int64_t lines = t.VisibleItems();
    ASSERT_GE(lines, 2);
    ASSERT_LT(lines, w.queue.Records());
    struct Case {
      int64_t selectFirst, scroll, row, line;
      int64_t selected, line_shown;
    };
    const int64_t last = w.queue.Records();
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},             // no row: the first
        {2, 0, last + 5, 0, last, 2},   // past the end: the last, on the old line
        {1, 0, last, 99, last, lines},  // line past the window: the last line shown
        {1, 5, 3, 0, 3, 1},             // old selection scrolled off above: line 1
        {0, 0, 5, 0, 5, 1},             // no selection: line 1
    };
    for (const Case& c : cases) {
      Select(c.selectFirst);
      rt::SetControlProperty(kList, rt::Prop::VScrollPos, c.scroll);
      t.ScrollToRow(c.row, c.line);
      EXPECT_EQ(Selected(), c.selected) << c.row;
      const int64_t shownLine = t.DisplayLineOfRow(Selected()) - Scroll();
      EXPECT_GE(shownLine, 1) << c.row;
      EXPECT_LE(shownLine, lines) << c.row;
      if (c.row <= last) {
        EXPECT_EQ(shownLine, c.line_shown) << c.row;
      }
    }
  });
}

// Opening and closing rows above the selection keeps the same record selected and the
// list where it was; closing the branch that holds it selects the node.
TEST_F(ReloadTest, TheSelectionStaysOnItsRecordWhileRowsComeAndGo) {
  WithTree([](TreeWindow& w, ThreeLevels&) {
    TreeManager& t = w.tree;
    t.ExpandRow(2, 0);  // Beta
    Select(3);          // Cid
    t.ExpandRow(1, 0);  // Alpha, above it
    EXPECT_EQ(Rows(w.queue)[Selected() - 1], "-2 Cid C");
    t.ExpandRow(2, 0);  // Ann
    EXPECT_EQ(Rows(w.queue)[Selected() - 1], "-2 Cid C");
    t.ContractRows(2, 0);
    EXPECT_EQ(Rows(w.queue)[Selected() - 1], "-2 Cid C");
    Select(5);             // Cid
    t.ContractRows(4, 0);  // Beta
    EXPECT_EQ(Selected(), 4);
    EXPECT_EQ(Rows(w.queue)[3], "-1 Beta C");
    const int64_t line = t.DisplayLineOfRow(4) - Scroll();
    EXPECT_EQ(line, 4);
  });
}

// Closing and opening again brings the open descendants back; collapsing forgets them.
TEST_F(ReloadTest, ContractKeepsTheBranchMemoryAndCollapseForgetsIt) {
  WithTree([](TreeWindow& w, ThreeLevels&) {
    TreeManager& t = w.tree;
    t.ExpandRow(1, 0);
    t.ExpandRow(2, 0);
    t.ExpandNode(1);  // already open: nothing
    EXPECT_EQ(Rows(w.queue), kAnnOpen);
    t.ContractNode(1);
    EXPECT_EQ(Rows(w.queue), (Strings{"-1 Alpha C", "-1 Beta C", "1 Gamma L"}));
    t.ExpandNode(1);
    EXPECT_EQ(Rows(w.queue), kAnnOpen);
    t.CollapseNode(1);
    t.ExpandNode(1);
    EXPECT_EQ(Rows(w.queue),
              (Strings{"1 Alpha E", "-2 Ann C", "2 Bob L", "-1 Beta C", "1 Gamma L"}));
    EXPECT_EQ(t.ENQ->Records(), 1);
    t.ExplodeNode(1);
    EXPECT_EQ(Rows(w.queue), kAnnOpen);
    t.ContractRows(99, 0);
    t.ExpandRow(0, 0);
    t.ExpandRow(3, 0);  // Read: a leaf
    EXPECT_EQ(Rows(w.queue), kAnnOpen);
  });
}

// A header closes and opens without reloading its rows; a footer does neither.
TEST_F(ReloadTest, HeadersKeepTheirRowsAndFootersStay) {
  WithTree(
      [](TreeWindow& w, ThreeLevels& l) {
        TreeManager& t = w.tree;
        t.ExpandRow(1, 0);
        t.ExpandRow(2, 0);
        const Strings open = Rows(w.queue);
        ASSERT_EQ(open[2], "3 Tasks Sum");
        const int read = l.tasks.section.read;
        t.ContractRows(3, 0);
        EXPECT_EQ(Rows(w.queue)[2], "-3 Tasks Sum");
        EXPECT_EQ(w.queue.Records(), static_cast<int64_t>(open.size()));
        t.ExpandRow(3, 0);
        EXPECT_EQ(Rows(w.queue), open);
        EXPECT_EQ(l.tasks.section.read, read);
        int64_t footer = 0;
        for (int64_t i = 1; i <= w.queue.Records(); ++i)
          if (open[i - 1].find("Count") != std::string::npos) footer = i;
        ASSERT_NE(footer, 0);
        t.ContractRows(footer, 0);
        t.ExpandRow(footer, 1);
        EXPECT_EQ(Rows(w.queue), open);
      },
      true);
}

// A node left out as childless when opened takes the selection below it along.
TEST_F(ReloadTest, AChildlessNodeLeftOutKeepsTheSelectionOnItsRecord) {
  WithTree([](TreeWindow& w, ThreeLevels& l) {
    TreeManager& t = w.tree;
    t.ExpandRow(1, 0);  // Alpha: Ann, Bob
    l.members.section.EXCLUDECHILDLESS = 1;
    Select(4);  // Beta
    const int64_t scroll = Scroll();
    ASSERT_EQ(Rows(w.queue)[2], "2 Bob L");
    w.queue.GetAt(3);
    SetQueueField(&w.queue, kLevel, rt::Cell::OfInteger(-2));  // as if it had tasks
    w.queue.Put();
    t.ExpandRow(3, 1);
    EXPECT_EQ(Rows(w.queue), (Strings{"1 Alpha E", "-2 Ann C", "-1 Beta C", "1 Gamma L"}));
    EXPECT_EQ(t.EXPLODE, 0);
    EXPECT_EQ(Rows(w.queue)[Selected() - 1], "-1 Beta C");
    EXPECT_EQ(Scroll(), scroll);
  });
}

// The selected node left out as childless: the row that takes its place is selected and
// taken over, so no request acts with the rights of the node that went.
TEST_F(ReloadTest, ASelectedNodeLeftOutAsChildlessHandsTheSelectionOn) {
  WithTree([](TreeWindow& w, ThreeLevels& l) {
    TreeManager& t = w.tree;
    t.ExpandRow(1, 0);  // Alpha: Ann, Bob
    l.members.section.EXCLUDECHILDLESS = 1;
    w.queue.GetAt(3);
    SetQueueField(&w.queue, kLevel, rt::Cell::OfInteger(-2));  // Bob, as if it had tasks
    w.queue.Put();
    t.ScrollToRow(3, 0);
    ASSERT_EQ(t.CURRENTSECTION, l.members.id);
    t.ExpandRow(3, 0);
    EXPECT_EQ(Rows(w.queue), (Strings{"1 Alpha E", "-2 Ann C", "-1 Beta C", "1 Gamma L"}));
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(t.CURRENTCHOICE, 3);
    EXPECT_EQ(t.CURRENTSECTION, l.groups.id);
  });
}

// A closed node read again and left out as childless takes only itself away: the open
// node after it stays open.
TEST_F(ReloadTest, RefreshingAClosedNodeLeftOutLeavesTheNextNodeOpen) {
  WithTree([](TreeWindow& w, ThreeLevels& l) {
    TreeManager& t = w.tree;
    t.ExpandRow(2, 0);  // Beta
    t.ExpandRow(1, 0);  // Alpha: Ann, Bob
    l.members.section.EXCLUDECHILDLESS = 1;
    w.queue.GetAt(3);
    SetQueueField(&w.queue, kLevel, rt::Cell::OfInteger(-2));  // Bob, as if it had tasks
    w.queue.Put();
    t.RefreshNode(3);
    EXPECT_EQ(Rows(w.queue),
              (Strings{"1 Alpha E", "-2 Ann C", "1 Beta E", "-2 Cid C", "1 Gamma L"}));
  });
}

// Reading a branch again: an open node stays open with fresh children, a closed one
// stays closed; a top-level node's parent is the whole tree.
TEST_F(ReloadTest, RefreshNodeReadsTheBranchAgainInItsState) {
  WithTree([](TreeWindow& w, ThreeLevels& l) {
    TreeManager& t = w.tree;
    t.ExpandRow(1, 0);
    t.ExpandRow(2, 0);
    OnOtherThread([](TreeFiles& other) { other.AddTask(10, 4, "Add", 1); });
    t.RefreshNode(2);
    EXPECT_EQ(Rows(w.queue), (Strings{"1 Alpha E", "2 Ann E", "3 Add L", "3 Read L", "3 Test L",
                                      "3 Write L", "2 Bob L", "-1 Beta C", "1 Gamma L"}));
    const int read = l.tasks.section.read;
    t.RefreshNode(8);  // Beta, closed
    EXPECT_EQ(Rows(w.queue)[7], "-1 Beta C");
    EXPECT_GT(l.tasks.section.read + l.members.section.read, read);
    OnOtherThread([](TreeFiles& other) { other.AddGroup(5, "Aaron"); });
    Select(4);
    t.RefreshParent(1);
    EXPECT_EQ(Rows(w.queue)[0], "1 Aaron L");
    EXPECT_EQ(Rows(w.queue)[Selected() - 1], "3 Read L");
  });
}

}  // namespace
}  // namespace treelib::test
