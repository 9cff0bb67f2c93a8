/*
 * Checks the tree facade's read-only answers over rows put straight into the window's queue with
 * AddRow. AddRow takes a level, a section id, a text and, once here, a position value; a negative
 * level marks a closed row. Sibling navigation keeps to one parent branch and one section. Display
 * lines skip hidden rows, and node states depend on the section kind and on remembered rows. Field
 * reads come from the current row, and a refresh is posted only once the window has opened.
 */
#include <gtest/gtest.h>

#include "runtime/text/text.h"
#include "tests/treelib/tree_fixture.h"

namespace treelib::test {
namespace {

// Groups (1), a footer of the members (2 is the member level, 3 its footer), a header of
// the members (4):
//  1 G1 (1)   2 hdr (2)   3 M1 (3)   4 M2 (3)   5 foot (3)   6 G2 (1)   7 hdr (-2)
//  8 M3 (3)   9 G3 (1)
struct NavigationTree {
  FileLevel groups, members;
  TreeSection footer;
  TreeHeaderSection header;

  void Build(TreeWindow& w) {
    w.AddLevel(groups, w.Files().groupRelations);
    w.AddLevel(members, w.Files().memberRelations);
    w.tree.AddFooter(footer, 2, 1);
    w.tree.AddHeader(header, 2);
    AddRow(w.queue, 1, 1, "G1");
    AddRow(w.queue, 2, 4, "G1");
    AddRow(w.queue, 3, 2, "M1");
    AddRow(w.queue, 3, 2, "M2");
    AddRow(w.queue, 3, 3, "M2");
    AddRow(w.queue, 1, 1, "G2");
    AddRow(w.queue, -2, 4, "G2");
    AddRow(w.queue, 3, 2, "M3");
    AddRow(w.queue, 1, 1, "G3");
  }
};

TEST_F(TreeTest, SiblingsStayInTheirParentsBranchAndSection) {
  RunTree({}, [](TreeWindow& w) {
    NavigationTree tree;
    tree.Build(w);
    TreeFacer& f = w.tree;
    struct Case {
      int64_t row, next, previous, first, last;
    };
    // A 0 means there is no such sibling. Rows 3 and 4 stop at each other: row 5 is on their level
    // but in the footer section. Row 8, alone under closed header 7, is its own first and last
    // sibling.
    for (const Case& c :
         {Case{1, 6, 0, 1, 9}, Case{6, 9, 1, 1, 9}, Case{9, 0, 6, 1, 9}, Case{3, 4, 0, 3, 4},
          Case{4, 0, 3, 3, 4}, Case{5, 0, 0, 5, 5}, Case{8, 0, 0, 8, 8}}) {
      EXPECT_EQ(f.NextSibling(c.row), c.next) << c.row;
      EXPECT_EQ(f.PreviousSibling(c.row), c.previous) << c.row;
      EXPECT_EQ(f.FirstSibling(c.row), c.first) << c.row;
      EXPECT_EQ(f.LastSibling(c.row), c.last) << c.row;
    }
    w.tree.TearDown();
  });
}

// Rows under a closed row are not drawn, so lines and rows part after it.
TEST_F(TreeTest, DisplayLinesSkipTheRowsOfClosedBranches) {
  RunTree({}, [](TreeWindow& w) {
    AddRow(w.queue, 1, 1, "A");
    AddRow(w.queue, -1, 1, "B");
    AddRow(w.queue, 2, 1, "B1");
    AddRow(w.queue, 3, 1, "B11");
    AddRow(w.queue, 1, 1, "C");
    AddRow(w.queue, -1, 1, "D");
    AddRow(w.queue, 2, 1, "D1");
    AddRow(w.queue, 1, 1, "E");
    struct Case {
      int64_t row, line;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{5, 3}, Case{6, 4}, Case{8, 5}}) {
      EXPECT_EQ(w.tree.DisplayLine(c.row), c.line) << c.row;
    }
  });
}

TEST_F(TreeTest, NodeStatesByKindOfSection) {
  RunTree({}, [](TreeWindow& w) {
    NavigationTree tree;
    tree.Build(w);
    w.tree.RememberRow(1);
    struct Case {
      int64_t row;
      int leaf, contracted, expanded;
    };
    // 1 remembered file node; 6 file node not remembered; 2 open header with deeper rows;
    // 7 closed header; 5 footer.
    for (const Case& c : {Case{1, 0, 0, 1}, Case{6, 1, 0, 0}, Case{2, 0, 0, 1}, Case{7, 0, 1, 0},
                          Case{5, 1, 0, 0}}) {
      EXPECT_EQ(w.tree.IsLeaf(c.row), c.leaf) << c.row;
      EXPECT_EQ(w.tree.IsContracted(c.row), c.contracted) << c.row;
      EXPECT_EQ(w.tree.IsExpanded(c.row), c.expanded) << c.row;
    }
    // Row 0 is the current entry; its own successor decides; the current entry stays.
    w.queue.GetAt(2);
    // With the queue on row 2, row 0 means that entry, and the deeper row 3 after it makes it
    // expanded.
    EXPECT_EQ(w.tree.IsExpanded(0), 1);
    w.queue.GetAt(9);
    // Row 3 is followed by row 4 on its own level, so it is not expanded, and asking about it
    // leaves the queue pointer where GetAt put it.
    EXPECT_EQ(w.tree.IsExpanded(3), 0);
    EXPECT_EQ(w.queue.Pointer(), 9);
    w.tree.TearDown();
  });
}

TEST_F(TreeTest, FacadeReadsRowsAndTheirNodeFields) {
  RunTree({}, [](TreeWindow& w) {
    TreeFacer& f = w.tree;
    AddRow(w.queue, 1, 1, "A");
    AddRow(w.queue, -2, 3, "B", 12);
    w.queue.GetAt(2);
    // The order is stored negative; Order() below answers its size, 4, just as Level() answers 2
    // for the stored -2.
    w.row.Order = -4;
    w.queue.Put();
    EXPECT_EQ(f.RecordCount(), 2);
    // GetRow answers 1 both for row 1 and for row 3, past the two rows that exist; the later
    // GetRow(2) is the one that makes row 2 current for the reads that follow.
    EXPECT_EQ(f.GetRow(1), 1);
    EXPECT_EQ(f.GetRow(3), 1);
    EXPECT_EQ(f.GetRow(2), 2);
    EXPECT_EQ(f.CurrentRow(), 2);
    EXPECT_EQ(f.Level(), 2);
    EXPECT_EQ(std::string(rt::Clip(f.Position())), "B");
    EXPECT_EQ(f.Order(), 4);
    EXPECT_EQ(f.PosQ(), 12);
    EXPECT_EQ(f.SectionId(), 3);
    EXPECT_EQ(f.GetListbox(), kList);
    EXPECT_EQ(f.ParentRow(2, 0), 1);
    EXPECT_EQ(f.IsVisible(), 1);
    rt::HideControls(kList);
    EXPECT_EQ(f.IsVisible(), 0);
  });
}

TEST_F(TreeTest, RefreshIsPostedOnceAndOnlyAfterTheWindowOpened) {
  RunTree({}, [](TreeWindow& w) {
    // Before WINDOWOPENED is set the request posts nothing; once it is set, later requests while
    // one is pending add no second posting.
    w.tree.PostRefresh(1);
    EXPECT_EQ(w.tree.REFRESHPOSTED, 0);
    w.tree.WINDOWOPENED = 1;
    w.tree.PostRefresh(1);
    w.tree.PostRefresh(0);
    EXPECT_EQ(w.tree.REFRESHPOSTED, 1);
    EXPECT_EQ(w.tree.NeedsRefresh(), 0);
  });
}

}  // namespace
}  // namespace treelib::test
