// Loading levels from real files: the rows a load leaves in the display queue, their
// levels and how they were formatted, the check reads, the memory of open nodes across
// reloads, and the failures of a read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/text/date_time.h"
#include "runtime/ui/window/properties.h"
#include "tests/treelib/tree_levels.h"
#include "treelib/progress/tree_progress.h"

namespace treelib::test {
namespace {

using Strings = std::vector<std::string>;

class LoadingTest : public LevelsTest {
 protected:
  // Runs body on the window's thread with the three levels registered and the school in
  // the files.
  void WithLevels(const std::function<void(TreeWindow&, ThreeLevels&)>& body, bool link = true,
                  bool decorate = false,
                  const std::function<void(ThreeLevels&)>& configure = nullptr) {
    RunLevels(
        [link, decorate, configure](TreeWindow& w, TreeFiles& files, ThreeLevels& levels) {
          levels.decorate = decorate;
          if (configure) configure(levels);
          levels.Register(w, link);
          AddSchool(files);
          w.tree.WINDOWOPENED = 1;
        },
        body);
  }
};

TEST_F(LoadingTest, OptionsDecideWhichRowsLoadOpenContractedOrAsLeaves) {
  struct Case {
    const char* what;
    bool link;
    std::function<void(TreeManager&, ThreeLevels&)> set;
    Strings rows;
  };
  const Case cases[] = {
      {"no child links", false, {}, {"1 Alpha L", "1 Beta L", "1 Gamma L"}},
      {"linked", true, {}, {"-1 Alpha C", "-1 Beta C", "1 Gamma L"}},
      {"assume children",
       true,
       [](TreeManager&, ThreeLevels& l) { l.groups.section.ASSUMECHILDREN = 1; },
       {"-1 Alpha C", "-1 Beta C", "-1 Gamma C"}},
      {"exclude childless",
       true,
       [](TreeManager&, ThreeLevels& l) { l.groups.section.EXCLUDECHILDLESS = 1; },
       {"-1 Alpha C", "-1 Beta C"}},
      {"explode",
       true,
       [](TreeManager& t, ThreeLevels&) { t.EXPLODE = 1; },
       {"1 Alpha E", "2 Ann E", "3 Read L", "3 Test L", "3 Write L", "2 Bob L", "1 Beta E",
        "2 Cid E", "3 Plan L", "1 Gamma L"}},
      {"load depth 2",
       true,
       [](TreeManager& t, ThreeLevels&) { t.LOADDEPTH = 2; },
       {"1 Alpha E", "-2 Ann C", "2 Bob L", "1 Beta E", "-2 Cid C", "1 Gamma L"}},
  };
  for (const Case& c : cases) {
    WithLevels(
        [&c](TreeWindow& w, ThreeLevels& l) {
          if (c.set) c.set(w.tree, l);
          // Unlinked, the tasks are a top level of their own, the last one, and without a
          // member to range on they load nothing: that answer is the reload's.
          EXPECT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), c.link ? 0 : 1) << c.what;
          EXPECT_EQ(Rows(w.queue), c.rows) << c.what;
          // Every read and move that opened the progress bar closed it.
          ASSERT_NE(w.tree.PROGRESS, nullptr);
          EXPECT_EQ(w.tree.PROGRESS->ACTIVECOUNT, 0) << c.what;
        },
        c.link);
  }
}

// Records counted through the filter hook, which sees every record read.
TEST_F(LoadingTest, CheckReadsStopAtTheFirstChildThatCounts) {
  WithLevels([](TreeWindow& w, ThreeLevels& l) {
    ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
    EXPECT_EQ(l.groups.section.read, 3);
    EXPECT_EQ(l.members.section.read, 2);  // Ann for Alpha, Cid for Beta
    EXPECT_EQ(l.tasks.section.read, 0);
    // Without childless members, a member counts only once it has a task: Ann's first.
    w.tree.ClearTree(1);
    l.members.section.read = 0;
    l.members.section.EXCLUDECHILDLESS = 1;
    ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
    EXPECT_EQ(l.members.section.read, 2);
    EXPECT_EQ(l.tasks.section.read, 2);
    EXPECT_EQ(Rows(w.queue), (Strings{"-1 Alpha C", "-1 Beta C", "1 Gamma L"}));
  });
}

// A check read decides on the joined files where the child level's filter reads them (the
// members' badges); the full read of the children that follows reads them in any case.
TEST_F(LoadingTest, ACheckReadReadsTheJoinedFilesItsFilterReads) {
  WithLevels([](TreeWindow& w, ThreeLevels& l) {
    struct FilterCase {
      const char* filter;
      Strings roots;
      Strings titles;  // the badges FilterRecord sees as Alpha opens
    };
    const FilterCase cases[] = {
        {"", {"-1 Alpha C", "-1 Beta C", "1 Gamma L"}, {"Captain", ""}},
        {"BDG:Title = 'Captain'", {"-1 Alpha C", "1 Beta L", "1 Gamma L"}, {"Captain"}},
        {"MEM:Badge <> ''", {"-1 Alpha C", "1 Beta L", "1 Gamma L"}, {"Captain"}},
    };
    Strings titles;
    // The hook notes the badges but decides on nothing: the view's filter alone keeps the
    // joins read.
    l.members.section.filterReadsJoins = false;
    l.members.section.filter = [&w, &titles] {
      titles.emplace_back(rt::Clip(w.Files().badges.Rec().Title.View()));
      return 0;
    };
    for (const FilterCase& c : cases) {
      SCOPED_TRACE(c.filter);
      w.tree.ClearTree(1);
      l.members.loader.DefineFilter(c.filter);
      ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
      EXPECT_EQ(Rows(w.queue), c.roots);
      titles.clear();
      ASSERT_EQ(TreeLoads::ExpandRow(w.tree, 1), 0);
      EXPECT_EQ(titles, c.titles);
    }
  });
}

// A check read reads a join of a file an ancestor level shows: the groups' rows, formatted
// after their members' check from the group's buffer (the name not cached), keep their
// names under members joined to their group, also where nothing reads the members' records.
TEST_F(LoadingTest, ACheckReadLeavesTheFileOfTheRowAboveAsItWas) {
  WithLevels(
      [](TreeWindow& w, ThreeLevels& l) {
        // The members' filter hook reads no joined file: the group's does not go unread.
        l.members.section.filterReadsJoins = false;
        for (const bool readsRecord : {true, false}) {
          l.members.section.checkReadsRecord = readsRecord;
          w.tree.ClearTree(1);
          ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
          EXPECT_EQ(Rows(w.queue), (Strings{"-1 Alpha C", "-1 Beta C", "1 Gamma L"}))
              << readsRecord;
        }
      },
      true, false,
      [](ThreeLevels& l) {
        l.memberView = &MemberGroupView();
        l.groupNameCached = false;
      });
}

// A check of a level that says nothing reads the record it finds decides alike, and then
// leaves the level's files cleared where the view can tell without the record (the filter
// answered by SQL alone); a group's row, formatted after its members' check, shows the
// member the check found, or nothing.
TEST_F(LoadingTest, ACheckNothingReadsLeavesTheRecordUnread) {
  WithLevels([](TreeWindow& w, ThreeLevels& l) {
    struct RecordCase {
      bool readsRecord;
      const char* filter;
      Strings roots;      // the count column: the member in the buffer after the group's check
      const char* first;  // Alpha's first member, opened
    };
    const RecordCase cases[] = {
        {true, "", {"-1 Alpha Ann", "-1 Beta Cid", "1 Gamma "}, "-2 Ann C"},
        {false, "", {"-1 Alpha ", "-1 Beta ", "1 Gamma "}, "-2 Ann C"},
        {false, "MEM:NUMBER > 10", {"-1 Alpha ", "-1 Beta ", "1 Gamma "}, "2 Bob L"},
        {false, "MEM:NUMBER > 15", {"1 Alpha ", "-1 Beta ", "1 Gamma "}, ""},
        {false, "UPPER(MEM:Name) = 'BOB'", {"-1 Alpha Bob", "1 Beta ", "1 Gamma "}, "2 Bob L"},
        {false, "BDG:Title = 'Captain'", {"-1 Alpha Ann", "1 Beta ", "1 Gamma "}, "-2 Ann C"},
    };
    l.members.section.filterReadsJoins = false;
    l.groups.section.count = [&w] {
      return std::string(rt::Clip(w.Files().members.Rec().Name.View()));
    };
    for (const RecordCase& c : cases) {
      SCOPED_TRACE(std::string(c.filter) + (c.readsRecord ? " read" : ""));
      l.members.section.checkReadsRecord = c.readsRecord;
      l.members.loader.DefineFilter(c.filter);
      w.tree.ClearTree(1);
      l.members.section.read = 0;
      ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
      Strings roots = Rows(w.queue);
      EXPECT_EQ(roots, c.roots);
      // The hook is told of every record the checks find.
      EXPECT_EQ(l.members.section.read,
                std::count_if(roots.begin(), roots.end(),
                              [](const std::string& r) { return r.starts_with("-1"); }));
      // Opened, a group reads its members whole.
      if (roots[0].starts_with("-1 ")) {
        ASSERT_EQ(TreeLoads::ExpandRow(w.tree, 1), 0);
        EXPECT_EQ(Rows(w.queue)[1], c.first);
      }
    }
  });
}

// A check sees a child added a moment ago, through this thread's files or another
// thread's, where it reads the record and where it does not.
TEST_F(LoadingTest, ACheckSeesAChildAddedAMomentAgo) {
  WithLevels([](TreeWindow& w, ThreeLevels& l) {
    int number = 30;
    for (const bool readsRecord : {true, false}) {
      for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(std::string(readsRecord ? "read " : "") + (elsewhere ? "elsewhere" : "here"));
        l.members.section.checkReadsRecord = readsRecord;
        w.tree.ClearTree(1);
        ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
        EXPECT_EQ(Rows(w.queue).back(), "1 Gamma L");
        const auto add = [number](TreeFiles& f) { f.AddMember(number, 3, "Gil"); };
        if (elsewhere) {
          OnOtherThread(add);
        } else {
          add(w.Files());
        }
        ASSERT_EQ(TreeLoads::Reload(w.tree, l.groups.section), 0);
        EXPECT_EQ(Rows(w.queue).back(), "-1 Gamma C");
        w.Files().members.Rec().Number = number++;
        ASSERT_TRUE(w.Files().members.FILE->Get(w.Files().members.FILE->Key("MEM:KeyNumber")));
        ASSERT_TRUE(w.Files().members.FILE->Delete());
      }
    }
  });
}

// On a level read by pages the page loader keeps the page field of the record a check
// finds, which a page move then copies into the application's locator: such a check reads
// the record whatever the level says; on a level without pages one nothing reads leaves it
// unread. The groups' rows, formatted after their members' check, show the member it found.
TEST_F(LoadingTest, ACheckOfAPagedLevelReadsTheRecordItsPageKeeps) {
  struct PageCase {
    bool paged;
    bool readsRecord;
    Strings roots;
    int64_t kept;     // the page field kept after the last check that found a member (Cid)
    int64_t locator;  // after the next page's move
  };
  const PageCase cases[] = {
      {true, true, {"-1 Alpha Ann", "-1 Beta Cid", "1 Gamma "}, 20, 20},
      {true, false, {"-1 Alpha Ann", "-1 Beta Cid", "1 Gamma "}, 20, 20},
      {false, true, {"-1 Alpha Ann", "-1 Beta Cid", "1 Gamma "}, 0, 0},
      {false, false, {"-1 Alpha ", "-1 Beta ", "1 Gamma "}, 0, 0},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(std::string(c.paged ? "paged" : "not paged") + (c.readsRecord ? " read" : ""));
    rt::Long locator;
    RunLevels(
        [&c, &locator](TreeWindow& w, TreeFiles& files, ThreeLevels& levels) {
          levels.Register(w);
          AddSchool(files);
          if (c.paged)
            levels.members.loader.AddKeyOrder(5, files.members.Rec().Number.Ref(), locator.Ref());
          w.tree.WINDOWOPENED = 1;
        },
        [&c, &locator](TreeWindow& w, ThreeLevels& l) {
          l.members.section.filterReadsJoins = false;
          l.members.section.checkReadsRecord = c.readsRecord;
          l.groups.section.count = [&w] {
            return std::string(rt::Clip(w.Files().members.Rec().Name.View()));
          };
          ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
          EXPECT_EQ(Rows(w.queue), c.roots);
          if (c.paged) {
            const PageOrderRecord& entry = l.members.loader.XSORT->record;
            EXPECT_EQ(rt::AsInteger(entry.PAGEKEYLOW.Slot().Read()), c.kept);
            EXPECT_EQ(rt::AsInteger(entry.PAGEKEYHIGH.Slot().Read()), c.kept);
          }
          l.members.loader.PageMove(PageNext);
          EXPECT_EQ(locator.Ref().Integer(), c.locator);
        });
  }
}

// A filter hook reading a joined file (the members' badges) decides alike at the check
// reads that show a node contracted or as a leaf and at the reads that open it; one that
// says it reads only the primary's record decides alike as well.
TEST_F(LoadingTest, AFilterHookDecidesAlikeAtCheckReadsAndLoads) {
  WithLevels([](TreeWindow& w, ThreeLevels& l) {
    struct HookCase {
      const char* what;
      bool readsJoins;
      std::function<bool()> leftOut;
      Strings opened;  // every contracted group opened
    };
    const auto title = [&w] { return std::string(rt::Clip(w.Files().badges.Rec().Title.View())); };
    const auto name = [&w] { return std::string(rt::Clip(w.Files().members.Rec().Name.View())); };
    const HookCase cases[] = {
        {"captains only",
         true,
         [&title] { return title() != "Captain"; },
         {"1 Alpha E", "-2 Ann C", "1 Beta L", "1 Gamma L"}},
        {"no captains",
         true,
         [&title] { return title() == "Captain"; },
         {"1 Alpha E", "2 Bob L", "1 Beta E", "-2 Cid C", "1 Gamma L"}},
        {"Bob only",
         false,
         [&name] { return name() != "Bob"; },
         {"1 Alpha E", "2 Bob L", "1 Beta L", "1 Gamma L"}},
    };
    for (const HookCase& c : cases) {
      SCOPED_TRACE(c.what);
      l.members.section.filterReadsJoins = c.readsJoins;
      l.members.section.filter = [&c] { return c.leftOut() ? 1 : 0; };
      w.tree.ClearTree(1);
      ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
      // Every contracted group opens onto members; no leaf hides one.
      for (int64_t row = w.queue.Records(); row >= 1; --row) {
        if (Rows(w.queue)[row - 1].starts_with("-1 ")) {
          EXPECT_EQ(TreeLoads::ExpandRow(w.tree, row), 0) << row;
        }
      }
      EXPECT_EQ(Rows(w.queue), c.opened);
    }
  });
}

// A level's row is made in the display's buffer, through which its children's check reads
// pass rows of their own when they leave childless rows out: each member still goes in as
// itself, its section, position and cached fields its own.
TEST_F(LoadingTest, RowsStayWholeWhileTheirChildrenAreCheckedRowByRow) {
  WithLevels([](TreeWindow& w, ThreeLevels& l) {
    TreeManager& t = w.tree;
    l.tasks.section.EXCLUDECHILDLESS = 1;  // every task is left out: no member has children
    ASSERT_EQ(TreeLoads::LoadRoots(t, l.groups.section), 0);
    ASSERT_EQ(TreeLoads::ExpandRow(t, 1), 0);  // Alpha
    EXPECT_EQ(Rows(w.queue),
              (Strings{"1 Alpha E", "2 Ann L", "2 Bob L", "-1 Beta C", "1 Gamma L"}));
    EXPECT_EQ(l.tasks.section.read, 3);  // Ann's three tasks, each made into a row and dropped
    for (const int64_t row : {2, 3}) {
      EXPECT_EQ(rt::AsInteger(w.queue.Read(row, kSectionId)), l.members.id) << row;
      t.FetchNodeRecord(row, 0);
      EXPECT_EQ(std::string(rt::Clip(w.Files().members.Rec().Name.View())),
                row == 2 ? "Ann" : "Bob");
    }
    EXPECT_NE(rt::Clip(w.queue.Read(2, kPosition).text), rt::Clip(w.queue.Read(3, kPosition).text));
  });
}

int64_t Bar(rt::Prop prop) {
  return rt::AsInteger(rt::GetControlProperty(TreeProgressControl, prop).View());
}

// Whether the tree's progress bar is hidden now.
int64_t BarHidden() {
  return Bar(rt::Prop::Hide);
}

// A read that starts after the bar's delay has passed shows the bar from its first row on,
// each row's share of the level's records, and hides it again when it ends.
TEST_F(LoadingTest, AReadPastTheBarsDelayShowsItFromItsFirstRow) {
  WithLevels([](TreeWindow& w, ThreeLevels& l) {
    std::vector<int64_t> seen;
    std::vector<int64_t> shown;
    l.groups.section.filter = [&] {
      seen.push_back(BarHidden());
      shown.push_back(Bar(rt::Prop::Progress));
      return 0;
    };
    ASSERT_NE(w.tree.ShowProgress(), 0);
    w.tree.PROGRESS->Close();
    w.tree.PROGRESS->CLOCKSTARTTIME = static_cast<int32_t>(rt::Clock()) - 300;
    ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 0, 0}));
    EXPECT_EQ(shown, (std::vector<int64_t>{0, 33, 66}));
    EXPECT_EQ(Bar(rt::Prop::Progress), 100);
    EXPECT_EQ(BarHidden(), 1);
  });
}

// The bar's delay passing in the middle of a read shows the bar at the next row, as it
// would at the first: the rows told before the delay were not shown.
TEST_F(LoadingTest, TheBarsDelayPassingDuringAReadShowsItAtTheNextRow) {
  WithLevels([](TreeWindow& w, ThreeLevels& l) {
    std::vector<int64_t> seen;
    l.groups.section.filter = [&] {
      seen.push_back(BarHidden());
      // The second row comes after the delay has passed.
      if (seen.size() == 2) w.tree.PROGRESS->CLOCKSTARTTIME -= 300;
      return 0;
    };
    l.groups.loader.PAGERANGESIZE = 1000;  // each row moves the bar less than a step
    ASSERT_NE(w.tree.ShowProgress(), 0);
    w.tree.PROGRESS->Close();
    w.tree.PROGRESS->CLOCKSTARTTIME = static_cast<int32_t>(rt::Clock());
    ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 1, 0}));
    EXPECT_EQ(BarHidden(), 1);
  });
}

// An application's progress object hears of every row a load reads and moves, in order.
TEST_F(LoadingTest, AProgressOfTheApplicationsOwnIsToldOfEveryRow) {
  struct Counting : TreeProgress {
    int32_t Open(int32_t, int32_t) override {
      ++ACTIVECOUNT;
      return TreeProgressControl;
    }
    void SetPosition(int32_t, int32_t, int32_t, int32_t) override {}
    void Update(int32_t range, double fraction) override {
      told.push_back(static_cast<int>(range * fraction));
    }
    void Close() override { --ACTIVECOUNT; }
    std::vector<int> told;
  };
  // The read's share is of the page, or without one of the level's records.
  const struct {
    uint16_t pageSize;
    std::vector<int> told;
  } cases[] = {{1000, {0, 0, 0, 33, 66, 100}}, {0, {33, 66, 100, 33, 66, 100}}};
  for (const auto& c : cases) {
    WithLevels([&c](TreeWindow& w, ThreeLevels& l) {
      Counting counting;
      TreeProgress* own = w.tree.PROGRESS;
      w.tree.PROGRESS = &counting;
      l.groups.loader.PAGERANGESIZE = c.pageSize;
      const int loaded = TreeLoads::LoadRoots(w.tree, l.groups.section);
      w.tree.PROGRESS = own;
      ASSERT_EQ(loaded, 0);
      EXPECT_EQ(counting.told, c.told) << c.pageSize;
      EXPECT_EQ(counting.ACTIVECOUNT, 0);
    });
  }
}

// Open nodes stay open across a reload on the same records; a node one of whose records
// changed, or whose children are gone, does not.
TEST_F(LoadingTest, TheMemoryOpensTheSameNodesAgainOnTheSameRecords) {
  WithLevels([](TreeWindow& w, ThreeLevels& l) {
    TreeManager& t = w.tree;
    ASSERT_EQ(TreeLoads::LoadRoots(t, l.groups.section), 0);
    ASSERT_EQ(TreeLoads::ExpandRow(t, 1), 0);  // Alpha
    ASSERT_EQ(TreeLoads::ExpandRow(t, 2), 0);  // Ann
    ASSERT_EQ(TreeLoads::ExpandRow(t, 7), 0);  // Beta
    ASSERT_EQ(TreeLoads::ExpandRow(t, 8), 0);  // Cid
    const Strings open = {"1 Alpha E", "2 Ann E",  "3 Read L", "3 Test L", "3 Write L",
                          "2 Bob L",   "1 Beta E", "2 Cid E",  "3 Plan L", "1 Gamma L"};
    EXPECT_EQ(Rows(w.queue), open);
    EXPECT_EQ(t.ENQ->Records(), 4);
    ASSERT_EQ(TreeLoads::Reload(t, l.groups.section), 0);
    EXPECT_EQ(Rows(w.queue), open);
    EXPECT_EQ(t.ENQ->Records(), 4);

    // Ann gets another badge record: another node. Cid's task goes: a leaf, forgotten.
    OnOtherThread([](TreeFiles& other) {
      other.AddBadge("B2", "Mate");
      other.members.Rec().Number = 10;
      ASSERT_EQ(other.members.FetchQuietly(other.members.FILE->Key("MEM:KeyNumber")),
                fw::LevelContinue);
      other.members.Rec().Badge = "B2";
      ASSERT_EQ(other.members.Update(), fw::LevelContinue);
      other.tasks.Rec().Member = 20;
      other.tasks.Rec().Seq = 1;
      ASSERT_EQ(other.tasks.FetchQuietly(other.tasks.FILE->Key("TSK:KeyMember")),
                fw::LevelContinue);
      ASSERT_EQ(other.tasks.DeleteRecord(), fw::LevelContinue);
    });
    ASSERT_EQ(TreeLoads::Reload(t, l.groups.section), 0);
    EXPECT_EQ(Rows(w.queue),
              (Strings{"1 Alpha E", "-2 Ann C", "2 Bob L", "1 Beta E", "2 Cid L", "1 Gamma L"}));
    t.ENQ->ClearBuffer();
    t.ENQ->record.SECTIONID = static_cast<uint16_t>(l.members.id);
    EXPECT_EQ(t.IsRememberedPosition(l.members.id,
                                     std::string(rt::Clip(w.queue.Read(5, kPosition).text))),
              0);
  });
}

// Opening a node shows its parent open, whichever way the parent's row stood, and the
// node is remembered once, whether it was already or not.
TEST_F(LoadingTest, OpeningANodeShowsItsParentOpenAndRemembersTheNodeOnce) {
  for (const bool parentShownClosed : {false, true}) {
    WithLevels([parentShownClosed](TreeWindow& w, ThreeLevels& l) {
      TreeManager& t = w.tree;
      ASSERT_EQ(TreeLoads::LoadRoots(t, l.groups.section), 0);
      ASSERT_EQ(TreeLoads::ExpandRow(t, 1), 0);  // Alpha
      if (parentShownClosed) {
        ASSERT_TRUE(w.queue.GetAt(1));
        SetQueueField(&w.queue, kLevel, rt::Cell::OfInteger(-1));
        ASSERT_TRUE(w.queue.Put());
      }
      ASSERT_EQ(t.ENQ->Records(), 1);
      ASSERT_EQ(TreeLoads::ExpandRow(t, 2), 0);  // Ann
      EXPECT_EQ(rt::AsInteger(w.queue.Read(1, kLevel)), 1) << parentShownClosed;
      EXPECT_EQ(rt::AsInteger(w.queue.Read(2, kLevel)), 2) << parentShownClosed;
      EXPECT_EQ(t.ENQ->Records(), 2) << parentShownClosed;
      // Ann remembered already (as a reload finds her): still one entry.
      t.ContractRows(2, 0);
      t.RememberRow(2);
      ASSERT_EQ(t.ENQ->Records(), 2);
      ASSERT_EQ(TreeLoads::ExpandRow(t, 2), 0);
      EXPECT_EQ(t.ENQ->Records(), 2) << parentShownClosed;
      EXPECT_EQ(Rows(w.queue).size(), 8u) << parentShownClosed;
    });
  }
}

// A node opened stays remembered as open when the memory changes while its children load:
// forgotten by a hook, it is remembered again, also where another node took its entry's
// place; another node remembered meanwhile keeps it.
TEST_F(LoadingTest, ANodeForgottenOrJoinedInTheMemoryWhileItsChildrenLoadStaysRemembered) {
  const struct {
    bool forget;
    bool rememberGamma;
    int64_t entries;
  } cases[] = {{true, false, 1}, {true, true, 2}, {false, true, 2}};
  for (const auto& c : cases) {
    WithLevels([&c](TreeWindow& w, ThreeLevels& l) {
      TreeManager& t = w.tree;
      ASSERT_EQ(TreeLoads::LoadRoots(t, l.groups.section), 0);
      bool once = true;
      l.members.section.filter = [&] {
        if (once && c.forget) t.ForgetAllExpanded();
        if (once && c.rememberGamma) t.RememberRow(3);
        once = false;
        return 0;
      };
      ASSERT_EQ(TreeLoads::ExpandRow(t, 1), 0);  // Alpha
      EXPECT_EQ(t.ENQ->Records(), c.entries) << c.forget << c.rememberGamma;
      EXPECT_EQ(t.IsExpanded(1), 1) << c.forget << c.rememberGamma;
    });
  }
}

// A header of a child level counts as a child of its own unless it is left out over no
// records; a suppressed level adds nothing, not even its header.
TEST_F(LoadingTest, AHeaderOverAnEmptyLevelCountsAsAChildUnlessLeftOut) {
  for (const int suppressNoRecords : {0, 1}) {
    WithLevels([suppressNoRecords](TreeWindow& w, ThreeLevels& l) {
      TitleHeader& header = l.extraHeader;
      header.title = "Members";
      header.SUPPRESSNORECS = suppressNoRecords;
      w.tree.AddHeader(header, l.members.id);
      ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
      EXPECT_EQ(Rows(w.queue).back(), suppressNoRecords == 0 ? "-1 Gamma C" : "1 Gamma L");
      if (suppressNoRecords == 0) {
        ASSERT_EQ(TreeLoads::ExpandRow(w.tree, 3), 0);
        EXPECT_EQ(Rows(w.queue).back(), "2 Members Sum");
        EXPECT_EQ(Rows(w.queue).size(), 4u);
      }
      l.members.section.SUPPRESS = 1;
      const int64_t rows = w.queue.Records();
      w.tree.LOADINDEX = 1;
      EXPECT_EQ(l.members.section.Load(2), 4);
      EXPECT_EQ(w.queue.Records(), rows);
    });
  }
}

// A suppressed child level is never shown, so it gives its parents no expand box: with or
// without a header that would stand over no records.
TEST_F(LoadingTest, ASuppressedChildLevelLeavesItsParentsLeaves) {
  for (const bool header : {false, true}) {
    WithLevels([header](TreeWindow& w, ThreeLevels& l) {
      if (header) {
        l.extraHeader.title = "Members";
        w.tree.AddHeader(l.extraHeader, l.members.id);
      }
      l.members.section.SUPPRESS = 1;
      ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
      EXPECT_EQ(Rows(w.queue), (Strings{"1 Alpha L", "1 Beta L", "1 Gamma L"})) << header;
      EXPECT_EQ(l.members.section.read, 0) << header;
    });
  }
}

// Two parents' children each with their own header, footers and totals, the tasks in
// title order.
TEST_F(LoadingTest, EachParentGetsItsChildrenHeaderFootersAndTotals) {
  WithLevels(
      [](TreeWindow& w, ThreeLevels& l) {
        w.tree.EXPLODE = 1;
        ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
        EXPECT_EQ(Rows(w.queue), (Strings{"1 Alpha E", "2 Ann E", "3 Tasks Sum", "4 Read L",
                                          "4 Test L", "4 Write L", "4 Count 3", "4 Points 20",
                                          "2 Bob L", "1 Beta E", "2 Cid E", "3 Tasks Sum",
                                          "4 Plan L", "4 Count 1", "4 Points 7", "1 Gamma L"}));
        // Each row read is told with its count and the rows so far that load open.
        EXPECT_EQ(l.groups.section.loaded, (Strings{"0 0 1 1", "0 0 2 2", "0 0 3 2"}));
        EXPECT_EQ(l.tasks.section.loaded, (Strings{"0 0 1 0", "0 0 2 0", "0 0 3 0", "0 0 1 0"}));
        // Each total is completed with its parent node in the display's buffer.
        EXPECT_EQ(l.tasks.section.completedAt, (Strings{"Ann", "Ann", "Cid", "Cid"}));
      },
      true, true);
}

// A header's or footer's FormatNode finds its node in the display queue at its place, as
// prepared, while it formats, unless the section says it only fills the buffer: the node
// then goes in once, formatted, and the rows come out the same. Exploded, the header opens
// and is written before it formats; opened by hand it stays closed.
TEST_F(LoadingTest, AHeaderOrFooterFormatsInTheQueueUnlessItOnlyFillsTheBuffer) {
  struct Case {
    const char* what;
    bool explode;
    Strings rows;
    Strings seenReading;  // each format: the rows, the node's place and its row there
    Strings seenFilling;
  };
  const Case cases[] = {
      {"exploded",
       true,
       {"1 Alpha E", "2 Ann E", "3 Tasks Sum", "4 Read L", "4 Test L", "4 Write L", "4 Count 3",
        "4 Points 20", "2 Bob L", "1 Beta E", "2 Cid E", "3 Tasks Sum", "4 Plan L", "4 Count 1",
        "4 Points 7", "1 Gamma L"},
       {"6 at 6: 4  ", "7 at 7: 4  ", "8 at 3: 3  ", "13 at 13: 4  ", "14 at 14: 4  ",
        "15 at 12: 3  "},
       {"5 at 6: -", "6 at 7: -", "8 at 3: 3  ", "12 at 13: -", "13 at 14: -", "15 at 12: 3  "}},
      {"opened",
       false,
       {"1 Alpha E", "2 Ann E", "-3 Tasks Sum", "4 Read L", "4 Test L", "4 Write L", "4 Count 3",
        "4 Points 20", "2 Bob L", "-1 Beta C", "1 Gamma L"},
       {"9 at 6: 4  ", "10 at 7: 4  ", "11 at 3: -3  "},
       {"8 at 6: 2 Bob L", "9 at 7: 2 Bob L", "10 at 3: 4 Read L"}},
  };
  for (const Case& c : cases) {
    for (const bool reads : {true, false}) {
      WithLevels(
          [&c, reads](TreeWindow& w, ThreeLevels& l) {
            Strings seen;
            const auto look = [&w, &seen](int64_t place) {
              const Strings rows = Rows(w.queue);
              const auto n = static_cast<int64_t>(rows.size());
              seen.push_back(std::to_string(n) + " at " + std::to_string(place) + ": " +
                             (place <= n ? rows[static_cast<size_t>(place - 1)] : "-"));
            };
            l.taskHeader.readsDisplay = reads;
            l.taskHeader.formatting = [&] { look(l.taskHeader.LOADINDEX); };
            for (TotalFooter* footer : {&l.taskCount, &l.taskPoints}) {
              footer->readsDisplay = reads;
              footer->formatting = [&] { look(w.tree.LOADINDEX); };
            }
            w.tree.EXPLODE = c.explode ? 1 : 0;
            ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
            if (!c.explode) {
              ASSERT_EQ(TreeLoads::ExpandRow(w.tree, 1), 0);  // Alpha
              ASSERT_EQ(TreeLoads::ExpandRow(w.tree, 2), 0);  // Ann
            }
            EXPECT_EQ(Rows(w.queue), c.rows) << c.what << " " << reads;
            EXPECT_EQ(seen, reads ? c.seenReading : c.seenFilling) << c.what << " " << reads;
          },
          true, true);
    }
  }
}

// The order argument of the links, not their registration, orders a node's child levels.
TEST_F(LoadingTest, ChildLevelsLoadInTheOrderOfTheirLinks) {
  WithLevels(
      [](TreeWindow& w, ThreeLevels& l) {
        ViewLevel<MemberCache> second, third;
        const int secondId = ThreeLevels::RegisterMembers(w, second, "b:");
        const int thirdId = ThreeLevels::RegisterMembers(w, third, "c:");
        w.tree.AddLink(thirdId, l.groups.id, 2);
        w.tree.AddLink(l.members.id, l.groups.id, 0);
        w.tree.AddLink(secondId, l.groups.id, 1);
        w.tree.AddLink(l.tasks.id, l.members.id, 0);
        EXPECT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
        EXPECT_EQ(TreeLoads::ExpandRow(w.tree, 2), 0);  // Beta
        EXPECT_EQ(Rows(w.queue), (Strings{"-1 Alpha C", "1 Beta E", "-2 Cid C", "2 b:Cid L",
                                          "2 c:Cid L", "1 Gamma L"}));
        w.tree.TearDown();
        second.section.Destruct();
        third.section.Destruct();
      },
      false);
}

// A page read backwards moves into the tree in view order, unless the level has a sort key.
TEST_F(LoadingTest, ABackwardReadMovesInViewOrderOrInSortKeyOrder) {
  for (const std::string key : {"", "-SortTitle"}) {
    WithLevels(
        [&key](TreeWindow& w, ThreeLevels& l) {
          // Only the groups: the unlinked levels left out, the last of them answers 1.
          l.members.section.SUPPRESS = 1;
          l.tasks.section.SUPPRESS = 1;
          ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 1);
          l.groups.section.PageLast();
          w.tree.ClearTree(0);
          ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 1);
          EXPECT_EQ(l.groups.section.BACKWARD, 1);
          const Strings expected = key.empty() ? Strings{"1 Alpha L", "1 Beta L", "1 Gamma L"}
                                               : Strings{"1 Gamma L", "1 Beta L", "1 Alpha L"};
          EXPECT_EQ(Rows(w.queue), expected) << key;
        },
        false, false,
        [&key](ThreeLevels& l) {
          l.groupPageSize = 10;
          l.groupSortKey = key;
        });
  }
}

// Rows go into the display without passing through the buffers, yet a load leaves the
// display buffer on the last row moved and the level's record fields on that row's cached
// values, as it did when every row passed through them: with a sort key the last row moved
// is not the last one read.
TEST_F(LoadingTest, ALoadLeavesTheBuffersOnTheLastRowMoved) {
  struct Case {
    std::string sortKey;
    bool link;
    const char* last;
  };
  for (const Case& c : {Case{"", true, "Gamma"}, Case{"-SortTitle", true, "Alpha"},
                        Case{"-SortTitle", false, "Alpha"}}) {
    const std::string what = c.sortKey + (c.link ? " linked" : " unlinked");
    WithLevels(
        [&c, &what](TreeWindow& w, ThreeLevels& l) {
          l.members.section.SUPPRESS = c.link ? 0 : 1;
          l.tasks.section.SUPPRESS = c.link ? 0 : 1;
          TreeLoads::LoadRoots(w.tree, l.groups.section);
          ASSERT_EQ(w.queue.Records(), 3) << what;
          EXPECT_EQ(std::string(rt::Clip(QueueFieldRef(&w.queue, kName).Read().text)), c.last)
              << what;
          EXPECT_EQ(w.queue.Pointer(), 3) << what;
          EXPECT_EQ(std::string(rt::Clip(w.Files().groups.Rec().Name.View())), c.last) << what;
        },
        c.link, false, [&c](ThreeLevels& l) { l.groupSortKey = c.sortKey; });
  }
}

// Rows with equal sort keys keep the order they were read in.
TEST_F(LoadingTest, EqualSortKeysKeepTheReadOrder) {
  WithLevels([](TreeWindow& w, ThreeLevels& l) {
    TreeFiles& f = w.Files();
    f.AddTask(20, 2, "plan", 9);
    f.AddTask(20, 3, "Plan", 4);
    l.tasks.section.count = [&f] { return f.tasks.Rec().Points.Text(); };
    w.tree.EXPLODE = 1;
    ASSERT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0);
    const Strings rows = Rows(w.queue);
    EXPECT_EQ(Strings(rows.begin() + 8, rows.begin() + 11),
              (Strings{"3 Plan 7", "3 plan 9", "3 Plan 4"}));
  });
}

class LoadFailureTest : public LoadingTest {
 protected:
  // The window loads its roots as it opens, with a filter that does not parse on one
  // level; it runs until something closes it (the test times out otherwise).
  void LoadWithBadFilter(const std::function<LevelLoader&(TreeWindow&, ThreeLevels&)>& bad,
                         const std::function<void(TreeWindow&, ThreeLevels&, int)>& check) {
    driver.Run([this, bad, check] {
      TreeFiles files;
      ThreeLevels levels;
      TreeWindow window(files);
      window.registerTree = [&](TreeWindow& w) {
        levels.Register(w);
        AddSchool(files);
        w.tree.WINDOWOPENED = 1;
        bad(w, levels).DefineFilter("MEM:Name = = 'x'");
        check(w, levels, TreeLoads::LoadRoots(w.tree, levels.groups.section));
      };
      window.Execute();
      window.tree.TearDown();
      levels.Destruct();
      ++ran;
    });
    ASSERT_TRUE(driver.WaitEnd());
    EXPECT_EQ(ran.exchange(0), 1);
  }
};

// A check read that fails stops with the status and the parent level's file, then closes
// the window; the rows loaded before stay.
TEST_F(LoadFailureTest, AFailedCheckReadStopsAndClosesTheWindow) {
  for (int group = 0; group < 3; ++group) {
    driver.AnswerButton(rt::DisplayRequest::kOk, "Filter Error");
    driver.AnswerButton(rt::DisplayRequest::kNo, "Stop",
                        "Status 3 attempting to load GROUPS\n\nEnd the program?");
    driver.AnswerButton(rt::DisplayRequest::kOk, "",
                        "Closing active window due to unrecoverable error");
  }
  LoadWithBadFilter([](TreeWindow&, ThreeLevels& l) -> LevelLoader& { return l.members.loader; },
                    [](TreeWindow& w, ThreeLevels&, int answer) {
                      EXPECT_EQ(answer, 0);
                      EXPECT_EQ(Rows(w.queue), (Strings{"1 Alpha L", "1 Beta L", "1 Gamma L"}));
                    });
  EXPECT_EQ(driver.Requests().size(), 9u);
}

// A user who ends the program at the stop message is not told that the window closes.
TEST_F(LoadFailureTest, EndingTheProgramAtAFailedCheckReadShowsNoClosingMessage) {
  for (int group = 0; group < 3; ++group) {
    driver.AnswerButton(rt::DisplayRequest::kOk, "Filter Error");
    driver.AnswerButton(rt::DisplayRequest::kYes, "Stop",
                        "Status 3 attempting to load GROUPS\n\nEnd the program?");
  }
  LoadWithBadFilter([](TreeWindow&, ThreeLevels& l) -> LevelLoader& { return l.members.loader; },
                    [](TreeWindow&, ThreeLevels&, int answer) { EXPECT_EQ(answer, 0); });
  for (const std::string& request : driver.Requests())
    EXPECT_EQ(request.find("Closing active window"), std::string::npos) << request;
}

// A full read that fails before its first row is a level without rows: no header, no
// footer, no totals completed.
TEST_F(LoadFailureTest, AFullReadFailingBeforeItsFirstRowLoadsNothing) {
  driver.AnswerButton(rt::DisplayRequest::kOk, "Filter Error");
  LoadWithBadFilter(
      [](TreeWindow& w, ThreeLevels& l) -> LevelLoader& {
        l.extraHeader.title = "Groups";
        l.extraFooter.label = "Groups";
        w.tree.AddHeader(l.extraHeader, l.groups.id);
        w.tree.AddFooter(l.extraFooter, l.groups.id, 1);
        l.groups.section.AddTotal("COUNT", TotalCount, l.extraFooter.value.Ref(),
                                  w.Files().groups.Rec().Number.Ref());
        return l.groups.loader;
      },
      [](TreeWindow& w, ThreeLevels& l, int answer) {
        EXPECT_EQ(answer, 1);  // the top level loaded nothing
        EXPECT_EQ(w.queue.Records(), 0);
        EXPECT_EQ(l.groups.section.completed, 0);
        EXPECT_EQ(l.groups.section.HDRREQ, 0);
        EXPECT_EQ(w.tree.PROGRESS->ACTIVECOUNT, 0);
        rt::PostEvent(rt::event::CloseWindow);
      });
  EXPECT_EQ(driver.Requests().size(), 1u);
}

}  // namespace
}  // namespace treelib::test
