// A file section's record access and commands over real files: records brought back from
// the field caches or read again, positions and snapshots, new records primed from the
// parent, page commands and the view manager that follows the selection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/view_manager.h"
#include "tests/treelib/tree_levels.h"

namespace treelib::test {
namespace {

using Strings = std::vector<std::string>;

class FileSectionTest : public LevelsTest {
 protected:
  // Runs body on the window's thread with the three levels registered, the school in
  // the files and the tree loaded open.
  void WithTree(const std::function<void(TreeWindow&, ThreeLevels&)>& body, bool load = true,
                const std::function<void(ThreeLevels&)>& configure = nullptr) {
    RunLevels(
        [load, configure](TreeWindow& w, TreeFiles& files, ThreeLevels& levels) {
          if (configure) configure(levels);
          levels.Register(w);
          AddSchool(files);
          w.tree.WINDOWOPENED = 1;
          if (!load) return;
          w.tree.EXPLODE = 1;
          EXPECT_EQ(TreeLoads::LoadRoots(w.tree, levels.groups.section), 0);
          w.tree.EXPLODE = 0;
        },
        body);
  }
};

// Rows: 1 Alpha, 2 Ann, 3 Read, 4 Test, 5 Write, 6 Bob, 7 Beta, 8 Cid, 9 Plan, 10 Gamma.
constexpr int64_t kAnn = 2, kRead = 3, kBob = 6, kBeta = 7;

std::string Names(TreeFiles& f) {
  return std::string(rt::Clip(f.groups.Rec().Name.View())) + "/" +
         std::string(rt::Clip(f.members.Rec().Name.View())) + "/" +
         std::string(rt::Clip(f.badges.Rec().Title.View())) + "/" +
         std::string(rt::Clip(f.tasks.Rec().Title.View()));
}

void Rename(TreeFiles& f, int task, const std::string& title) {
  f.tasks.Rec().Member = 10;
  f.tasks.Rec().Seq = task;
  ASSERT_EQ(f.tasks.FetchQuietly(f.tasks.FILE->Key("TSK:KeyMember")), fw::LevelContinue);
  f.tasks.Rec().Title = title;
  ASSERT_EQ(f.tasks.Update(), fw::LevelContinue);
}

TEST_F(FileSectionTest, FetchRestoresAncestorsFromTheirCachesAndRereadsOnlyWhenAsked) {
  WithTree([](TreeWindow& w, ThreeLevels& l) {
    TreeFiles& f = w.Files();
    TreeManager& t = w.tree;
    OnOtherThread([](TreeFiles& other) {
      other.groups.Rec().Number = 1;
      ASSERT_EQ(other.groups.FetchQuietly(other.groups.FILE->Key("GRP:KeyNumber")),
                fw::LevelContinue);
      other.groups.Rec().Name = "Alpine";
      ASSERT_EQ(other.groups.Update(), fw::LevelContinue);
      Rename(other, 2, "Reread");
    });
    // Row 0 blanks every file of the level's view.
    t.FetchNodeRecord(kAnn, 0);
    EXPECT_EQ(l.members.section.FetchRecord(0, 0), 0);
    EXPECT_EQ(Names(f), "Alpha///" + std::string(rt::Clip(f.tasks.Rec().Title.View())));
    // From the caches: no file is read, the changes elsewhere do not show.
    EXPECT_EQ(t.FetchNodeRecord(kRead, 0), 0);
    EXPECT_EQ(Names(f), "Alpha/Ann/Captain/Read");
    // Read again: the node's own record is new, its ancestors still come from the caches.
    EXPECT_EQ(t.FetchNodeRecord(kRead, 1), 0);
    EXPECT_EQ(Names(f), "Alpha/Ann/Captain/Reread");
    t.FetchNodeRecord(kBeta, 0);
    EXPECT_EQ(t.FetchNodeRecord(kRead, 0), 0);
    EXPECT_EQ(Names(f), "Alpha/Ann/Captain/Reread");

    // Deleted elsewhere: the re-read fails, the node keeps its cached fields.
    OnOtherThread([](TreeFiles& other) {
      other.tasks.Rec().Member = 10;
      other.tasks.Rec().Seq = 2;
      ASSERT_EQ(other.tasks.FetchQuietly(other.tasks.FILE->Key("TSK:KeyMember")),
                fw::LevelContinue);
      ASSERT_EQ(other.tasks.DeleteRecord(), fw::LevelContinue);
    });
    EXPECT_NE(t.FetchNodeRecord(kRead, 1), 0);
    EXPECT_EQ(Names(f), "Alpha/Ann/Captain/Reread");
    EXPECT_EQ(f.tasks.Rec().Points, 12);
    t.FetchNodeRecord(kBeta, 0);
    EXPECT_EQ(t.FetchNodeRecord(kRead, 0), 0);
    EXPECT_EQ(Names(f), "Alpha/Ann/Captain/Reread");
  });
}

// The members' nodes are snapshots of two files; the tasks' file has no primary key, so
// its position is the file's own.
TEST_F(FileSectionTest, SnapshotsHoldAPositionPerDataFile) {
  WithTree([](TreeWindow& w, ThreeLevels& l) {
    TreeFiles& f = w.Files();
    TreeManager& t = w.tree;
    ASSERT_TRUE(l.tasks.section.VFQ->GetAt(1));
    EXPECT_EQ(l.tasks.section.VFQ->record.ISKEY, 0);
    ASSERT_TRUE(l.members.section.VFQ->GetAt(1));
    EXPECT_EQ(l.members.section.VFQ->record.ISKEY, 1);
    const auto snapshotOf = [&t](int64_t row) {
      t.GetRow(row);
      t.PQL->record.PQITEM = t.GetPosQField();
      EXPECT_TRUE(t.PQL->GetByKey({t.PQL->record.PQITEM})) << row;
      return t.PQL->record.PQ.Get();
    };
    const PositionSnapshot* ann = snapshotOf(kAnn);
    ASSERT_NE(ann, nullptr);
    ASSERT_EQ(ann->Records(), 2);
    f.members.Rec().Number = 10;
    ASSERT_EQ(f.members.FetchQuietly(f.members.FILE->Key("MEM:KeyNumber")), fw::LevelContinue);
    EXPECT_EQ(ann->Position(1), f.members.FILE->Position(f.members.FILE->Key("MEM:KeyNumber")));
    f.badges.Rec().Code = "B1";
    ASSERT_EQ(f.badges.FetchQuietly(f.badges.FILE->Key("BDG:KeyCode")), fw::LevelContinue);
    EXPECT_EQ(ann->Position(2), f.badges.FILE->Position(f.badges.FILE->Key("BDG:KeyCode")));
    const PositionSnapshot* read = snapshotOf(kRead);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Records(), 1);
    f.tasks.Rec().Member = 10;
    f.tasks.Rec().Seq = 2;
    ASSERT_EQ(f.tasks.FetchQuietly(f.tasks.FILE->Key("TSK:KeyMember")), fw::LevelContinue);
    EXPECT_EQ(read->Position(1), f.tasks.FILE->Position());
  });
}

TEST_F(FileSectionTest, InsertPrimesTheParentsLinkValuesAndOtherRequestsChangeNothing) {
  WithTree([](TreeWindow& w, ThreeLevels& l) {
    TreeFiles& f = w.Files();
    w.tree.FetchNodeRecord(kAnn, 0);
    for (const int request : {2, 3, 6}) {
      f.tasks.Rec().Member = 77;
      EXPECT_EQ(l.tasks.section.UpdateRecord(request), 1) << request;
      EXPECT_EQ(f.tasks.Rec().Member, 77) << request;
    }
    EXPECT_EQ(l.tasks.section.UpdateRecord(1), 1);
    EXPECT_EQ(f.tasks.Rec().Member, 10);
    w.tree.FetchNodeRecord(kBob, 0);
    EXPECT_EQ(l.tasks.section.UpdateRecord(1), 1);
    EXPECT_EQ(f.tasks.Rec().Member, 11);
  });
}

TEST_F(FileSectionTest, EachPageCommandPostsOneRefreshAndNoneWhileOneIsPending) {
  const std::vector<std::function<void(TreeFileSection&)>> commands = {
      [](TreeFileSection& s) { s.PageFirst(); },
      [](TreeFileSection& s) { s.PageLast(); },
      [](TreeFileSection& s) { s.PagePrior(); },
      [](TreeFileSection& s) { s.PageNext(); },
      [](TreeFileSection& s) { s.PageCurrent(); },
      [](TreeFileSection& s) { s.LocateValue(rt::Cell::OfText("B")); },
  };
  for (std::size_t i = 0; i < commands.size(); ++i) {
    WithTree([&](TreeWindow& w, ThreeLevels& l) {
      commands[i](l.groups.section);
      EXPECT_EQ(w.tree.REFRESHPOSTED, 1) << i;
      commands[i](l.groups.section);
      commands[(i + 1) % commands.size()](l.groups.section);
    });
    EXPECT_EQ(refreshEvents, 1) << i;
  }
}

// A next or prior page that comes out shorter than the list moves to the last or first
// page and asks for one refresh more.
TEST_F(FileSectionTest, AShortNextOrPriorPageMovesToTheLastOrFirstPage) {
  struct Case {
    std::function<void(TreeFileSection&)> command;
    int thisPage;
  };
  const Case cases[] = {{[](TreeFileSection& s) { s.PageNext(); }, 2},
                        {[](TreeFileSection& s) { s.PagePrior(); }, 1}};
  for (const Case& c : cases) {
    WithTree(
        [&c](TreeWindow& w, ThreeLevels& l) {
          TreeManager& t = w.tree;
          ASSERT_EQ(TreeLoads::LoadRoots(t, l.groups.section), 0);
          c.command(l.groups.section);
          EXPECT_EQ(t.REFRESHPOSTED, 1);
          t.REFRESHPOSTED = 0;  // as the refresh handler will
          t.ClearTree(0);
          TreeLoads::LoadRoots(t, l.groups.section);
          EXPECT_EQ(l.groups.loader.THISPAGE, c.thisPage);
          EXPECT_EQ(t.REFRESHPOSTED, 1);
        },
        false, [](ThreeLevels& l) { l.groupPageSize = 2; });
    EXPECT_EQ(refreshEvents, 2) << c.thisPage;
  }
}

// The view manager that follows the selection: members of the group in a variable of the
// window's, through a view of their own.
const rt::ViewDeclaration& FollowerView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{.primary = &Members()});
  return view;
}

TEST_F(FileSectionTest, SelectionChangedRefreshesTheHotViewOnlyWhenThereIsOne) {
  WithTree([](TreeWindow& w, ThreeLevels& l) {
    TreeFiles& f = w.Files();
    w.tree.FetchNodeRecord(kAnn, 0);
    const std::string before = Names(f);
    l.groups.section.SelectionChanged(kBeta);
    EXPECT_EQ(Names(f), before);
    // Kept past the tear-down that disposes the hot view with the section.
    static rt::Long followed;
    auto* hot = new fw::ViewManager;
    hot->SetUp(rt::ThreadView(FollowerView()), f.memberRelations);
    hot->AddOrder(f.members.FILE->Key("MEM:KeyGroup"));
    hot->AddValueRange(f.members.Rec().Group.Ref(), followed.Ref());
    l.groups.section.HOTVM = hot;
    for (const auto& [group, name] : {std::pair{2, "Cid"}, std::pair{1, "Ann"}}) {
      followed = group;
      l.groups.section.SelectionChanged(kBeta);
      EXPECT_EQ(std::string(rt::Clip(f.members.Rec().Name.View())), name) << group;
    }
  });
}

TEST_F(FileSectionTest, APositionOfAViewWithoutACurrentRecordStopsWithTheProgrammingError) {
  driver.AnswerButton(rt::DisplayRequest::kNo, "Stop",
                      "** Programming error. POSITION(view) returned \"record not available\" "
                      "for view with principal file: members.wxm.\r\n This error usually "
                      "indicates a required primary key is missing from the file.\n\nEnd the "
                      "program?");
  WithTree(
      [](TreeWindow&, ThreeLevels& l) {
        l.members.section.PrepareRead();
        EXPECT_EQ(l.members.section.GetPosition(), "");
      },
      false);
  EXPECT_EQ(driver.Requests().size(), 1u);
}

}  // namespace
}  // namespace treelib::test
