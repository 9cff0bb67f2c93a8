/*
 * Both tests run a tree window on a runtime thread of its own and check its list from the test
 * thread through the driver. The first registers one group level with a hand-loaded header, node
 * and footer, then checks each cell's text, level, colours, icon and style, and how the line
 * height follows the largest font. The second opens the three fixture levels, checks all seventeen
 * rows with their boxes, reloads on the window's thread and expects the same rows. Pointers to
 * objects on the window's thread reach the test only for use inside RunOn tasks, before the window
 * is closed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text/text.h"
#include "tests/treelib/tree_fixture.h"
#include "tests/treelib/tree_levels.h"
#include "treelib/styles/tree_style_manager.h"

namespace treelib::test {
namespace {

// The values put blue in the high byte and red in the low one, so each colour reads as blue,
// green, red from high byte to low.
constexpr int64_t kBlue = 0xFF0000, kRed = 0x0000FF, kGreen = 0x00FF00, kGrey = 0xE0E0E0,
                  kWhite = 0xFFFFFF, kBlack = 0;

// The styles a tree window defines in code.
class WindowStyles : public TreeStyleManager {
 public:
  // The base styles come first; the three fonts follow in the order the test numbers them, so
  // Style(1) is the 12-point header and Style(3) the italic footer.
  void DefineStyles() override {
    TreeStyleManager::DefineStyles();
    SetFont("Header", "Arial", 12, FontWeightBold);
    SetFont("Group", "Arial", 8, FontWeightNormal);
    SetFont("Footer", "Arial", 8, FontWeightNormal | FontItalic);
  }
};

// The column titles above the groups.
class GroupHeader : public TreeHeaderSection {
 public:
  // The four colours become the header row's ListColors in this order, which the test expects for
  // both columns.
  void DefineSection() override { AddColors(0, 0, kWhite, kBlue, kWhite, kBlack); }
  void FormatNode(int32_t level, int expanded, int contracted, int leaf) override {
    TreeHeaderSection::FormatNode(level, expanded, contracted, leaf);
    SetText(rt::Cell::OfText("Group"), kName, 1);
    SetText(rt::Cell::OfText("Size"), kCount, 1);
    ApplyColors(kName, 0);
    ApplyColors(kCount, 0);
    SetStyle(kName, "Header");
    SetStyle(kCount, "Header");
  }
};

// One node per group record: its name, its member count through the column's picture.
class GroupSection : public TreeFileSection {
 public:
  GroupFile* groups = nullptr;
  int32_t members = 0;

  void DefineSection() override {
    AddFile(*groups);
    // The test expects the name column in this first set of colours and the count column in the
    // second, where red replaces black.
    AddColors(0, 0, kBlack, kWhite, kWhite, kBlue);
    AddColors(kCount, 0, kRed, kWhite, kWhite, kBlue);
    AddIcon(kName, 1, "~OPENED.ICO");
  }
  void FormatNode(int32_t level, int expanded, int contracted, int leaf) override {
    SetText(rt::Cell::OfText(groups->Rec().Name.View()), kName, 0);
    // The count comes from the field set by OpenAndLoad, not from the files, and shows as "    2"
    // through the column's picture.
    SetText(rt::Cell::OfInteger(members), kCount, 0);
    ApplyColors(kName, 0);
    ApplyColors(kCount, 0);
    SetIcon(kName, 1);
    SetStyle(kName, "Group");
    SetStyle(kCount, "Group");
    TreeFileSection::FormatNode(level, expanded, contracted, leaf);
  }
  bool FilterReadsJoins() const override { return false; }
};

// The total below the groups.
class GroupFooter : public TreeSection {
 public:
  int32_t total = 0;
  void FormatNode(int32_t level, int expanded, int contracted, int leaf) override {
    TreeSection::FormatNode(level, expanded, contracted, leaf);
    SetText(rt::Cell::OfText("Total"), kName, 1);
    SetText(rt::Cell::OfInteger(total), kCount, 0);
    SetColors(kName, kGreen, kGrey, kWhite, kBlack);
    SetColors(kCount, kGreen, kGrey, kWhite, kBlack);
    // This replaces only the count column's first colour, so its colours read red, grey, white,
    // black while the name keeps green.
    SetColor(kCount, kRed, 1);
    SetStyle(kName, "Footer");
    SetStyle(kCount, "Footer");
  }
};

// AddFileSection binds these queues and the loader, so the level must outlive the window's
// Execute.
struct GroupLevel {
  GroupSection section;
  TreePageLoader loader;
  TreeRow loadRow;
  rt::Queue loadQueue{loadRow};
  GroupRecord cacheRow;
  rt::Queue cacheQueue{cacheRow};
};

// What the window's opening and the group level's load do: styles and list format, then
// the group's node, its footer and, above them, the header.
void OpenAndLoad(TreeWindow& w, GroupLevel& level, GroupHeader& header, GroupFooter& footer,
                 WindowStyles& styles) {
  TreeManager& t = w.tree;
  t.STYLER = &styles;
  styles.SetUp(t);
  t.ReadListFormat();
  level.section.groups = &w.Files().groups;
  const int groups = t.AddFileSection(level.section, w.Files().groupRelations, level.loadQueue,
                                      level.cacheQueue, nullptr, level.loader);
  t.AddHeader(header, groups);
  t.AddFooter(footer, groups, 1);
  t.AssignIconList();
  t.SetLineHeight();

  w.Files().AddGroup(1, "Physics");
  // The member count and the footer's total are fixed at 2 before loading, so both rows show 2.
  level.section.members = 2;
  footer.total = 2;
  // With these load calls the header shows at level 1 and the node and footer at level 2, the
  // header as row 1 above the other two.
  t.LOADINDEX = 0;
  level.section.TreeSection::Load(2);
  footer.Load(2);
  header.FLAGS = 2;
  header.EXPAND = 1;
  header.OPENEXPANDED = 1;
  header.LOADINDEX = 1;
  header.Load(1);
  // Loaded by hand: the load the opening posts would read the level's view, which it has not.
  t.REFRESHPOSTED = 1;
}

TEST_F(TreeTest, AWindowShowsItsHeaderANodeAndAFooterInTheirStylesAndColours) {
  // Set on the window's thread and used only there, by the tasks run on it.
  WindowStyles* windowStyles = nullptr;
  TreeManager* tree = nullptr;
  // The returned thread id lets RunOn run tasks later on the window's thread, where the styles and
  // tree live.
  const int thread = driver.Run([this, &windowStyles, &tree] {
    TreeFiles files;
    GroupLevel level;
    GroupHeader header;
    GroupFooter footer;
    WindowStyles styles;
    TreeWindow window(files);
    windowStyles = &styles;
    tree = &window.tree;
    window.registerTree = [&](TreeWindow& w) { OpenAndLoad(w, level, header, footer, styles); };
    window.Execute();
    // The sections are destructed only after Execute returns, while the window's locals still
    // exist; ran shows that this body finished once.
    level.section.Destruct();
    header.Destruct();
    footer.Destruct();
    ++ran;
  });
  // Waiting for idle lets the window open and load before any cell is read.
  ASSERT_TRUE(driver.WaitIdle());

  // Styles 1 Header, 2 Group, 3 Footer; the queue's style fields are 8 and 14.
  struct Row {
    std::string name, count;
    int level;
    rt::ListColors nameColours, countColours;
    std::string icon;
    int style;
  };
  const Row rows[] = {
      {"Group", "Size", 1, {kWhite, kBlue, kWhite, kBlack}, {kWhite, kBlue, kWhite, kBlack}, "", 1},
      {"Physics",
       "    2",
       2,
       {kBlack, kWhite, kWhite, kBlue},
       {kRed, kWhite, kWhite, kBlue},
       "~OPENED.ICO",
       2},
      {"Total", "    2", 2, {kGreen, kGrey, kWhite, kBlack}, {kRed, kGrey, kWhite, kBlack}, "", 3},
  };
  // Entries 1 to 3 are the header, the node and the footer, matched to rows by position.
  for (int64_t entry = 1; entry <= 3; ++entry) {
    const Row& expected = rows[entry - 1];
    const auto name = driver.ListCell(kCaption, kList, entry, 1);
    const auto count = driver.ListCell(kCaption, kList, entry, 2);
    ASSERT_TRUE(name && count) << entry;
    EXPECT_EQ(rt::Clip(name->text), expected.name) << entry;
    EXPECT_EQ(rt::Clip(count->text), expected.count) << entry;
    EXPECT_EQ(name->level, expected.level) << entry;
    EXPECT_EQ(name->colors, expected.nameColours) << entry;
    EXPECT_EQ(count->colors, expected.countColours) << entry;
    EXPECT_EQ(name->icon, expected.icon) << entry;
    EXPECT_EQ(name->style, expected.style) << entry;
    EXPECT_EQ(count->style, expected.style) << entry;
  }
  rt::ControlSnapshotPtr list = driver.FindControl(kCaption, kList);
  ASSERT_TRUE(list && list->list);
  ASSERT_NE(list->list->Style(3), nullptr);
  EXPECT_EQ(list->list->Style(1)->pointSize, 12);
  EXPECT_EQ(list->list->Style(3)->weight, FontWeightNormal | FontItalic);
  // The largest style, 12 points, with the leading of 1.2 at 96 / 72 units a point.
  EXPECT_EQ(list->list->geometry.lineHeight, 20);

  // A larger header style makes the lines taller.
  rt::test::RunOn(thread, [&windowStyles, &tree] {
    // Only the header font changes; SetLineHeight is called afterwards so the list's line height
    // is worked out again from the new largest style.
    windowStyles->SetFont("Header", "Arial", 16, FontWeightBold);
    tree->SetLineHeight();
  });
  ASSERT_TRUE(driver.WaitIdle());
  list = driver.FindControl(kCaption, kList);
  ASSERT_TRUE(list && list->list);
  EXPECT_EQ(list->list->geometry.lineHeight, 26);  // 16 x 1.2 x 4 / 3, whole units, plus 1
  ASSERT_TRUE(driver.Close(kCaption));
  ASSERT_TRUE(driver.WaitEnd());
  EXPECT_EQ(ran.exchange(0), 1);
}

}  // namespace
}  // namespace treelib::test

namespace treelib::test {
namespace {

TEST_F(TreeTest, AWindowShowsThreeLevelsFromFilesAndOpensTheSameNodesAfterAReload) {
  TreeManager* tree = nullptr;
  ThreeLevels* shown = nullptr;
  const int thread = driver.Run([this, &tree, &shown] {
    TreeFiles files;
    ThreeLevels levels;
    TreeWindow window(files);
    tree = &window.tree;
    shown = &levels;
    // OpenThreeLevels opens Alpha, Ann, Beta and Cid, leaving Delta contracted over Dee and Gamma
    // without members.
    window.registerTree = [&](TreeWindow& w) { OpenThreeLevels(w, levels); };
    window.Execute();
    levels.Destruct();
    ++ran;
  });
  ASSERT_TRUE(driver.WaitIdle());

  struct Row {
    std::string name, count;
    int level;
    rt::ListBox box;
  };
  using rt::ListBox;
  // Tasks sort by title, so Ann's Write, Read, Test come as Read, Test, Write; her footers show 3
  // tasks and 5 + 12 + 3 = 20 points. Groups run in name order, so Delta comes before Gamma.
  const std::vector<Row> rows = {
      {"Alpha", "E", 1, ListBox::Open},   {"Ann", "E", 2, ListBox::Open},
      {"Tasks", "Sum", 3, ListBox::Open}, {"Read", "L", 4, ListBox::None},
      {"Test", "L", 4, ListBox::None},    {"Write", "L", 4, ListBox::None},
      {"Count", "3", 4, ListBox::None},   {"Points", "20", 4, ListBox::None},
      {"Bob", "L", 2, ListBox::None},     {"Beta", "E", 1, ListBox::Open},
      {"Cid", "E", 2, ListBox::Open},     {"Tasks", "Sum", 3, ListBox::Open},
      {"Plan", "L", 4, ListBox::None},    {"Count", "1", 4, ListBox::None},
      {"Points", "7", 4, ListBox::None},  {"Delta", "C", -1, ListBox::Closed},
      {"Gamma", "L", 1, ListBox::None},
  };
  // Every row must be shown at once, entries 1 to 17 in order, which relies on the window being
  // made tall enough for the whole school.
  const auto expectRows = [&](const char* when) {
    std::vector<int64_t> all(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      all[i] = static_cast<int64_t>(i) + 1;
    EXPECT_EQ(driver.ListShownEntries(kCaption, kList), all) << when;
    for (int64_t entry = 1; entry <= static_cast<int64_t>(rows.size()); ++entry) {
      const Row& expected = rows[entry - 1];
      const auto name = driver.ListCell(kCaption, kList, entry, 1);
      const auto count = driver.ListCell(kCaption, kList, entry, 2);
      ASSERT_TRUE(name && count) << when << " " << entry;
      EXPECT_EQ(rt::Clip(name->text), expected.name) << when << " " << entry;
      EXPECT_EQ(rt::Clip(count->text), expected.count) << when << " " << entry;
      EXPECT_EQ(name->level, expected.level) << when << " " << entry;
      EXPECT_EQ(name->box, expected.box) << when << " " << entry;
    }
  };
  expectRows("loaded");
  // Reload keeps the memory of open nodes and returns 0 unless the top level loaded nothing, so
  // the same rows are expected afterwards.
  rt::test::RunOn(
      thread, [&tree, &shown] { ASSERT_EQ(TreeLoads::Reload(*tree, shown->groups.section), 0); });
  ASSERT_TRUE(driver.WaitIdle());
  expectRows("reloaded");
  // The tree is torn down on its own thread before the window is closed and the thread is awaited.
  rt::test::RunOn(thread, [&tree] { tree->TearDown(); });
  ASSERT_TRUE(driver.Close(kCaption));
  ASSERT_TRUE(driver.WaitEnd());
  EXPECT_EQ(ran.exchange(0), 1);
}

}  // namespace
}  // namespace treelib::test
