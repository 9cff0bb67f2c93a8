// The tree's keys and commands on the fixture's three levels read from real files: the key
// map the list alerts, what each key does to the selected node, the moves between levels,
// the popup's items and the whole-tree commands.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/ui/window/properties.h"
#include "tests/treelib/tree_levels.h"

namespace treelib::test {
namespace {

using Strings = std::vector<std::string>;

constexpr int kCtrl = 0x200, kShift = 0x100, kAlt = 0x400;
constexpr int kUp = 0x26, kDown = 0x28, kLeft = 0x25, kRight = 0x27, kPageUp = 0x21,
              kPageDown = 0x22;

int64_t Selected() {
  return rt::ListChoice(kList);
}

void Select(int64_t row) {
  rt::SetControlProperty(kList, rt::Prop::Selected, row);
}

// The list's alert keys in slot order, as far as `count`.
std::vector<int64_t> AlertKeys(int count) {
  std::vector<int64_t> keys;
  for (int slot = 1; slot <= count; ++slot)
    keys.push_back(rt::AsInteger(rt::GetControlProperty(kList, rt::Prop::Alrt, slot).View()));
  return keys;
}

bool Alerted(int64_t code) {
  for (const int64_t key : AlertKeys(60))
    if (key == code) return true;
  return false;
}

class KeysTest : public LevelsTest {
 protected:
  // Runs body on the window's thread with the three levels registered, the school in the
  // files, `options` applied before the key map is registered and the top level loaded.
  void WithTree(const std::function<void(TestTree&)>& options,
                const std::function<void(TreeWindow&, ThreeLevels&)>& body) {
    RunLevels(
        [options](TreeWindow& w, TreeFiles& files, ThreeLevels& levels) {
          levels.Register(w);
          AddSchool(files);
          TallEnoughForEveryRow();
          if (options) options(w.tree);
          w.tree.RegisterAlertKeys();
          w.tree.WINDOWOPENED = 1;
          w.tree.RefreshTree(0, 0);
        },
        body);
  }
};

// Slot n belongs to action n: a placeholder no key produces unless a key is bound.
TEST_F(KeysTest, TheDefaultKeyMapFollowsTheOptions) {
  struct Case {
    int keyboardUpdate, treeExplode, selecting;
    std::map<int, int64_t> bound;  // action -> key; the others keep 10000 + action
  };
  const std::map<int, int64_t> always = {
      {5, kCtrl + kUp},        {6, kCtrl + kDown},    {7, kCtrl + kLeft}, {8, kCtrl + kRight},
      {10, kCtrl + kPageDown}, {11, kCtrl + kPageUp}, {19, 0x81},         {21, 0x66A}};
  const auto with = [&always](std::map<int, int64_t> more) {
    more.insert(always.begin(), always.end());
    return more;
  };
  const Case cases[] = {
      {0, 0, 0, always},
      {1, 0, 0, with({{1, 5}, {2, 0x2D}, {3, kCtrl + 0x0D}, {4, 0x2E}})},
      {1, 1, 1,
       with({{2, 0x2D},
             {3, kCtrl + 0x0D},
             {4, 0x2E},
             {9, kShift + kUp},
             {12, kShift + kDown},
             {20, 5}})},
      {0, 0, 1, with({{20, 5}})},
  };
  for (const Case& c : cases) {
    WithTree(
        [&c](TestTree& t) {
          t.ENABLEKEYBOARDUPDATE = c.keyboardUpdate;
          t.ENABLETREEEXPLODE = c.treeExplode;
          t.SELECTING = c.selecting;
        },
        [&c](TreeWindow&, ThreeLevels&) {
          std::vector<int64_t> expected;
          for (int action = 1; action <= 21; ++action) {
            const auto found = c.bound.find(action);
            expected.push_back(found != c.bound.end() ? found->second : 10000 + action);
          }
          EXPECT_EQ(AlertKeys(21), expected) << c.keyboardUpdate << c.treeExplode << c.selecting;
        });
  }
}

// The school's map: node keys moved to Ctrl+arrows, the level moves to Alt+PgUp/PgDn; the
// keys it took over no longer alert.
TEST_F(KeysTest, AnApplicationsDefineKeysRebindsActions) {
  WithTree(
      [](TestTree& t) {
        t.defineKeys = [](TestTree& tree) {
          const std::pair<int, int32_t> map[] = {{5, kCtrl + kLeft},
                                                 {6, kCtrl + kRight},
                                                 {7, kCtrl + kUp},
                                                 {8, kCtrl + kDown},
                                                 {21, 0x66A},
                                                 {11, kAlt + kPageUp},
                                                 {10, kAlt + kPageDown},
                                                 {2, 0x2D},
                                                 {4, 0x2E},
                                                 {3, kCtrl + 0x0D},
                                                 {1, 5},
                                                 {9, kShift + kUp},
                                                 {12, kShift + kDown}};
          for (const auto& [action, key] : map)
            tree.SetAlert(action, key);
        };
      },
      [](TreeWindow& w, ThreeLevels&) {
        TreeManager& t = w.tree;
        const std::vector<int64_t> slots = AlertKeys(12);
        EXPECT_EQ(slots[4], kCtrl + kLeft);
        EXPECT_EQ(slots[5], kCtrl + kRight);
        EXPECT_EQ(slots[6], kCtrl + kUp);
        EXPECT_EQ(slots[7], kCtrl + kDown);
        EXPECT_EQ(slots[9], kAlt + kPageDown);
        EXPECT_EQ(slots[10], kAlt + kPageUp);
        EXPECT_FALSE(Alerted(kCtrl + kPageUp));
        EXPECT_FALSE(Alerted(kCtrl + kPageDown));
        // Ctrl+Right opens one level, Ctrl+Down the whole branch.
        Select(1);
        t.DoKeyAction(kCtrl + kRight);
        EXPECT_EQ(Rows(w.queue)[1], "-2 Ann C");
        Select(2);
        t.DoKeyAction(kCtrl + kDown);
        EXPECT_EQ(Rows(w.queue)[1], "2 Ann E");
        t.DoKeyAction(kAlt + kPageUp);
        EXPECT_EQ(Selected(), 1);
      });
}

// One action moved onto another's key: Ctrl+Left now contracts (the branch keeps its
// memory), Ctrl+Up no longer alerts until another action takes it.
TEST_F(KeysTest, AKeyMovedToAnotherActionRunsThatAction) {
  WithTree(
      [](TestTree& t) { t.defineKeys = [](TestTree& tree) { tree.SetAlert(5, kCtrl + kLeft); }; },
      [](TreeWindow& w, ThreeLevels&) {
        TreeManager& t = w.tree;
        EXPECT_FALSE(Alerted(kCtrl + kUp));
        t.ExpandRow(1, 0);
        t.ExpandRow(2, 0);
        Select(1);
        t.DoKeyAction(kCtrl + kLeft);
        EXPECT_EQ(Rows(w.queue), (Strings{"-1 Alpha C", "-1 Beta C", "1 Gamma L"}));
        t.DoKeyAction(kCtrl + kDown);
        EXPECT_EQ(Rows(w.queue)[1], "2 Ann E");
        t.SetAlert(9, kCtrl + kUp);
        EXPECT_TRUE(Alerted(kCtrl + kUp));
        t.DoKeyAction(kCtrl + kUp);
        EXPECT_EQ(Rows(w.queue), (Strings{"-1 Alpha C", "-1 Beta C", "1 Gamma L"}));
        EXPECT_EQ(t.COLLAPSED, 1);
      });
}

const Strings kTop = {"-1 Alpha C", "-1 Beta C", "1 Gamma L"};
const Strings kAlphaOpen = {"1 Alpha E", "-2 Ann C", "2 Bob L", "-1 Beta C", "1 Gamma L"};
const Strings kAnnOpen = {"1 Alpha E", "2 Ann E", "3 Read L",  "3 Test L",
                          "3 Write L", "2 Bob L", "-1 Beta C", "1 Gamma L"};
const Strings kExploded = {"1 Alpha E", "2 Ann E",  "3 Read L", "3 Test L", "3 Write L",
                           "2 Bob L",   "1 Beta E", "2 Cid E",  "3 Plan L", "1 Gamma L"};

// Each key on the selected node, one after the other: contracting keeps the branch's
// memory, collapsing forgets it; a key with no action is swallowed.
TEST_F(KeysTest, NodeAndTreeKeysOpenAndCloseTheTree) {
  struct Step {
    int64_t select;
    int32_t key;
    Strings rows;
  };
  const Step steps[] = {
      {1, kCtrl + kDown, kAlphaOpen}, {1, kCtrl + kRight, kAnnOpen}, {1, kCtrl + kUp, kTop},
      {1, kCtrl + kDown, kAnnOpen},   {1, kCtrl + kLeft, kTop},      {1, kCtrl + kDown, kAlphaOpen},
      {1, kShift + kDown, kExploded}, {1, kShift + kUp, kTop},       {1, 'A', kTop},
  };
  WithTree([](TestTree& t) { t.ENABLETREEEXPLODE = 1; },
           [&steps](TreeWindow& w, ThreeLevels&) {
             TreeManager& t = w.tree;
             for (const Step& s : steps) {
               Select(s.select);
               EXPECT_EQ(t.DoKeyAction(s.key), fw::LevelNotify) << s.key;
               EXPECT_EQ(Rows(w.queue), s.rows) << s.key;
             }
           });
}

// With the click options the plain node keys open and close whole branches.
TEST_F(KeysTest, ClickOptionsMakeTheNodeKeysExplodeAndCollapse) {
  WithTree(
      [](TestTree& t) {
        t.PLUSCLICKEXPLODE = 1;
        t.MINUSCLICKCOLLAPSE = 1;
      },
      [](TreeWindow& w, ThreeLevels&) {
        TreeManager& t = w.tree;
        Select(1);
        t.DoKeyAction(kCtrl + kDown);
        EXPECT_EQ(Rows(w.queue), kAnnOpen);
        t.DoKeyAction(kCtrl + kUp);
        EXPECT_EQ(Rows(w.queue), kTop);
        t.ExpandNode(1);
        EXPECT_EQ(Rows(w.queue), kAlphaOpen);
      });
}

// Ctrl+PgUp to the parent (or the previous top-level node), Ctrl+PgDn past the parent's
// branch (or to the next top-level node); never beyond the first or the last row.
TEST_F(KeysTest, LevelKeysMoveBetweenBranches) {
  struct Case {
    int64_t from;
    int32_t key;
    int64_t to;
  };
  const Case cases[] = {
      {1, kCtrl + kPageUp, 1},   {4, kCtrl + kPageUp, 2},     {7, kCtrl + kPageUp, 1},
      {6, kCtrl + kPageUp, 1},   {10, kCtrl + kPageDown, 10}, {4, kCtrl + kPageDown, 6},
      {1, kCtrl + kPageDown, 7}, {9, kCtrl + kPageDown, 10},
  };
  WithTree(nullptr, [&cases](TreeWindow& w, ThreeLevels&) {
    TreeManager& t = w.tree;
    t.ExplodeTree();
    ASSERT_EQ(Rows(w.queue), kExploded);
    for (const Case& c : cases) {
      Select(c.from);
      t.DoKeyAction(c.key);
      EXPECT_EQ(Selected(), c.to) << c.from << " " << c.key;
      EXPECT_EQ(t.CURRENTCHOICE, c.to) << c.from << " " << c.key;
    }
  });
}

// The popup's items by name; an unknown one does nothing.
TEST_F(KeysTest, PopupItemsRunTheirCommands) {
  WithTree(nullptr, [](TreeWindow& w, ThreeLevels&) {
    TreeManager& t = w.tree;
    Select(1);
    t.DoPopupAction("ExpandNode");
    EXPECT_EQ(Rows(w.queue), kAnnOpen);
    t.DoPopupAction("Unknown");
    t.DoPopupAction("");
    EXPECT_EQ(Rows(w.queue), kAnnOpen);
    t.DoPopupAction("ContractNode");
    EXPECT_EQ(Rows(w.queue), kTop);
    t.DoPopupAction("ExpandAll");
    EXPECT_EQ(Rows(w.queue), kExploded);
    EXPECT_EQ(t.EXPLODED, 1);
    t.DoPopupAction("ContractAll");
    EXPECT_EQ(Rows(w.queue), kTop);
    EXPECT_EQ(t.COLLAPSED, 1);
    EXPECT_EQ(t.EXPLODED, 0);
  });
}

}  // namespace
}  // namespace treelib::test
