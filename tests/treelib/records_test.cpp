// Requests on the selected node through sections whose forms write the fixture's records
// (the sections answer completed or cancelled as a form would): where an insert goes, how
// the tree finds a changed or inserted node again, what a delete rebuilds, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/ui/window/properties.h"
#include "tests/treelib/tree_levels.h"

namespace treelib::test {
namespace {

using Strings = std::vector<std::string>;

constexpr int kInsert = 1, kChange = 2, kDelete = 3, kView = 6;
constexpr int kCompleted = 1, kCancelled = 2;

int64_t Selected() {
  return rt::ListChoice(kList);
}

int64_t Scroll() {
  return rt::AsInteger(rt::GetControlProperty(kList, rt::Prop::VScrollPos).View());
}

// The row the user selects, taken over as a new selection is.
void Take(TreeManager& t, int64_t row) {
  rt::SetControlProperty(kList, rt::Prop::Selected, row);
  t.HandleNewSelection(0);
}

// The first row whose "level name count" text starts with `text`; 0 for none.
int64_t RowOf(rt::Queue& queue, const std::string& text) {
  const Strings rows = Rows(queue);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].starts_with(text)) return static_cast<int64_t>(i) + 1;
  return 0;
}

std::string SelectedText(rt::Queue& queue) {
  const int64_t row = Selected();
  return row == 0 ? "" : Rows(queue)[static_cast<std::size_t>(row - 1)];
}

// The selected row stands on a line the list shows.
void ExpectSelectionInView(TreeManager& t) {
  const int64_t line = t.DisplayLineOfRow(Selected()) - Scroll();
  EXPECT_GE(line, 1);
  EXPECT_LE(line, t.VisibleItems());
}

// What the forms did: the requests each level was asked for.
struct Forms {
  std::vector<int> groups, members, tasks;
};

// A task form: inserts a task of the member in the buffers (the parent the tree fetched),
// changes the title of the task in the buffers, or deletes it.
int TaskForm(TreeFiles& f, int request, const std::string& title, int answer) {
  if (answer != kCompleted) return answer;
  TaskFile& tasks = f.tasks;
  switch (request) {
    case kInsert: {
      const int32_t member = f.members.Rec().Number;
      tasks.FILE->Clear();
      tasks.Rec().Member = member;
      tasks.Rec().Seq = 9;
      tasks.Rec().Title = title;
      tasks.Rec().Points = 1;
      EXPECT_EQ(tasks.Insert(), fw::LevelContinue);
      break;
    }
    case kChange:
      tasks.Rec().Title = title;
      EXPECT_EQ(tasks.Update(), fw::LevelContinue);
      break;
    case kDelete:
      EXPECT_EQ(tasks.DeleteRecord(), fw::LevelContinue);
      break;
    default:
      break;
  }
  return answer;
}

class RecordsTest : public LevelsTest {
 protected:
  // Runs body on the window's thread with the three levels registered, every level taking
  // every request, the school in the files (unless empty), `options` applied and the top
  // level loaded.
  void WithTree(const std::function<void(TreeWindow&, ThreeLevels&)>& options,
                const std::function<void(TreeWindow&, ThreeLevels&, Forms&)>& body,
                bool decorate = false, bool empty = false) {
    // Each run on files of its own: the forms change them.
    for (const auto& entry : std::filesystem::directory_iterator("."))
      std::filesystem::remove_all(entry.path());
    Forms forms;
    RunLevels(
        [&forms, options, decorate, empty](TreeWindow& w, TreeFiles& files, ThreeLevels& levels) {
          levels.decorate = decorate;
          levels.taskHeader.OPENEXPANDED = 1;
          levels.Register(w);
          if (!empty) AddSchool(files);
          levels.AllowEverything();
          levels.groups.section.update = [&forms](int request) {
            forms.groups.push_back(request);
            return kCompleted;
          };
          levels.members.section.update = [&forms](int request) {
            forms.members.push_back(request);
            return kCompleted;
          };
          levels.tasks.section.update = [&forms, &files](int request) {
            forms.tasks.push_back(request);
            return TaskForm(files, request, request == kInsert ? "Aaa" : "Zed", kCompleted);
          };
          TallEnoughForEveryRow();
          w.tree.WINDOWOPENED = 1;
          if (options) options(w, levels);
          w.tree.RefreshTree(0, 0);
        },
        [&forms, body](TreeWindow& w, ThreeLevels& levels) { body(w, levels, forms); });
  }
};

// The opening gives an empty tree the right to insert: the first top level's form runs,
// and only a completed one asks for a reload.
TEST_F(RecordsTest, AnInsertIntoAnEmptyTreeRunsTheTopLevelsForm) {
  for (const int answer : {kCompleted, kCancelled}) {
    WithTree(
        nullptr,
        [answer](TreeWindow& w, ThreeLevels& l, Forms& forms) {
          TreeManager& t = w.tree;
          ASSERT_EQ(w.queue.Records(), 0);
          l.groups.section.update = [&](int request) {
            forms.groups.push_back(request);
            if (answer == kCompleted) w.Files().AddGroup(7, "Omega");
            return answer;
          };
          t.INSERTOK = 1;
          t.UpdateRecord(kInsert);
          EXPECT_EQ(forms.groups, std::vector<int>{kInsert}) << answer;
          EXPECT_EQ(t.REFRESHPOSTED, answer == kCompleted ? 1 : 0) << answer;
          t.RefreshTree(0, 0);
          EXPECT_EQ(w.queue.Records(), answer == kCompleted ? 1 : 0) << answer;
        },
        false, true);
  }
}

// Where an insert goes from each kind of node, and the new node found, opened into and
// selected in view.
TEST_F(RecordsTest, AnInsertGoesWhereTheSelectedNodeSaysAndIsSelected) {
  struct Case {
    const char* name;
    bool decorate;
    int openHeader;  // the tasks' header loads open
    int lastLevelInserts;
    std::vector<int64_t> open;  // rows opened first, in order
    std::string select;         // the node the insert starts from
    bool inserts;
    std::string selected;  // the new node, selected
  };
  const Case cases[] = {
      {"a closed node with child links", false, 1, 0, {1}, "-2 Ann", true, "3 Aaa L"},
      {"a header", true, 1, 0, {1, 2}, "3 Tasks", true, "4 Aaa L"},
      {"an open node under its closed header", true, 0, 0, {1, 2}, "2 Ann", true, "4 Aaa L"},
      {"the lowest level", false, 1, 0, {1, 2}, "3 Test", false, "3 Test L"},
      {"the lowest level, sibling inserts on", false, 1, 1, {1, 2}, "3 Test", true, "3 Aaa L"},
  };
  for (const Case& c : cases) {
    WithTree(
        [&c](TreeWindow& w, ThreeLevels& l) {
          w.tree.ENABLELASTLEVELINSERTS = c.lastLevelInserts;
          w.tree.SELECTINSERTED = 1;
          l.taskHeader.OPENEXPANDED = c.openHeader;
        },
        [&c](TreeWindow& w, ThreeLevels&, Forms& forms) {
          TreeManager& t = w.tree;
          for (const int64_t row : c.open)
            t.ExpandRow(row, 0);
          const int64_t row = RowOf(w.queue, c.select);
          ASSERT_NE(row, 0) << c.name;
          Take(t, row);
          EXPECT_EQ(t.INSERTOK, c.inserts ? 1 : 0) << c.name;
          t.UpdateRecord(kInsert);
          EXPECT_EQ(forms.tasks, c.inserts ? std::vector<int>{kInsert} : std::vector<int>{})
              << c.name;
          EXPECT_EQ(SelectedText(w.queue), c.selected) << c.name;
          ExpectSelectionInView(t);
          if (c.decorate) {
            EXPECT_NE(RowOf(w.queue, "3 Tasks"), 0) << c.name;
          }
        },
        c.decorate);
  }
}

// The new node is found by the display lines it stands on: with the list showing a few
// lines and closed headers above, it still ends up selected in view.
TEST_F(RecordsTest, AnInsertedNodeFarDownIsSelectedInView) {
  WithTree(
      [](TreeWindow& w, ThreeLevels& l) {
        w.tree.SELECTINSERTED = 1;
        l.taskHeader.OPENEXPANDED = 0;
      },
      [](TreeWindow& w, ThreeLevels&, Forms& forms) {
        TreeManager& t = w.tree;
        rt::SetControlProperty(kList, rt::Prop::Height, 50);
        t.ExplodeTree();
        const int64_t cid = RowOf(w.queue, "2 Cid");
        ASSERT_NE(cid, 0);
        Take(t, cid);
        t.UpdateRecord(kInsert);
        EXPECT_EQ(forms.tasks, std::vector<int>{kInsert});
        EXPECT_EQ(SelectedText(w.queue), "4 Aaa L");
        ExpectSelectionInView(t);
      },
      true);
}

// A changed title moves the task among its siblings; it ends selected at its new row, in
// view. The whole tree is read again only when asked.
TEST_F(RecordsTest, AChangedNodeIsSelectedAtItsNewRow) {
  for (const int refreshTree : {0, 1}) {
    WithTree(
        [refreshTree](TreeWindow& w, ThreeLevels&) { w.tree.REFRESHTREEAFTERUPDATE = refreshTree; },
        [refreshTree](TreeWindow& w, ThreeLevels& l, Forms& forms) {
          TreeManager& t = w.tree;
          t.ExpandRow(1, 0);
          t.ExpandRow(2, 0);
          Take(t, RowOf(w.queue, "3 Read"));
          const int groupsRead = l.groups.section.read;
          t.UpdateRecord(kChange);
          EXPECT_EQ(forms.tasks, std::vector<int>{kChange});
          EXPECT_EQ(Rows(w.queue), (Strings{"1 Alpha E", "2 Ann E", "3 Test L", "3 Write L",
                                            "3 Zed L", "2 Bob L", "-1 Beta C", "1 Gamma L"}))
              << refreshTree;
          EXPECT_EQ(SelectedText(w.queue), "3 Zed L") << refreshTree;
          EXPECT_EQ(l.groups.section.read > groupsRead, refreshTree == 1) << refreshTree;
          ExpectSelectionInView(t);
        });
  }
}

// Deleting the only child rebuilds the grandparent, so the parent shows as a leaf, then
// the parent; deleting one of several rebuilds the parent only.
TEST_F(RecordsTest, ADeleteRebuildsTheParentAndForTheOnlyChildTheGrandparent) {
  struct Case {
    std::vector<int64_t> open;
    std::string select;
    Strings rows;
    bool grandparentRead;
  };
  const Case cases[] = {
      {{2, 3}, "3 Plan", {"-1 Alpha C", "1 Beta E", "2 Cid L", "1 Gamma L"}, true},
      {{1, 2},
       "3 Test",
       {"1 Alpha E", "2 Ann E", "3 Read L", "3 Write L", "2 Bob L", "-1 Beta C", "1 Gamma L"},
       false},
  };
  for (const Case& c : cases) {
    WithTree(nullptr, [&c](TreeWindow& w, ThreeLevels& l, Forms& forms) {
      TreeManager& t = w.tree;
      for (const int64_t row : c.open)
        t.ExpandRow(row, 0);
      Take(t, RowOf(w.queue, c.select));
      const int membersRead = l.members.section.read;
      t.UpdateRecord(kDelete);
      EXPECT_EQ(forms.tasks, std::vector<int>{kDelete}) << c.select;
      EXPECT_EQ(Rows(w.queue), c.rows) << c.select;
      EXPECT_EQ(l.members.section.read > membersRead, c.grandparentRead) << c.select;
    });
  }
}

// Requests that must not act: no form runs and the tree stays as it was.
TEST_F(RecordsTest, RefusedRequestsRunNoForm) {
  struct Case {
    const char* name;
    std::function<void(TreeManager&)> arrange;
    int request;
  };
  const Case cases[] = {
      {"the selection moved since it was taken over",
       [](TreeManager&) { rt::SetControlProperty(kList, rt::Prop::Selected, 3); }, kChange},
      // Rows but no selected row: no node was taken over, whatever the registry holds.
      {"no selected row", [](TreeManager& t) { Take(t, 0); }, kChange},
      {"no selected row, delete", [](TreeManager& t) { Take(t, 0); }, kDelete},
      {"select mode without updates, insert",
       [](TreeManager& t) {
         t.SELECTING = 1;
         t.DISABLESELECTORUPDATE = 1;
       },
       kInsert},
      {"select mode without updates, view",
       [](TreeManager& t) {
         t.SELECTING = 1;
         t.DISABLESELECTORUPDATE = 1;
       },
       kView},
      {"a request with no meaning", [](TreeManager&) {}, 4},
  };
  for (const Case& c : cases) {
    WithTree(nullptr, [&c](TreeWindow& w, ThreeLevels&, Forms& forms) {
      TreeManager& t = w.tree;
      t.ExpandRow(1, 0);
      t.ExpandRow(2, 0);
      Take(t, RowOf(w.queue, "3 Test"));
      c.arrange(t);
      const Strings before = Rows(w.queue);
      t.UpdateRecord(c.request);
      EXPECT_TRUE(forms.tasks.empty()) << c.name;
      EXPECT_TRUE(forms.members.empty()) << c.name;
      EXPECT_EQ(Rows(w.queue), before) << c.name;
    });
  }
}

// With rows but no selected row the tree holds no node: no section, no request allowed.
TEST_F(RecordsTest, NoSelectedRowIsNoNode) {
  WithTree(nullptr, [](TreeWindow& w, ThreeLevels&, Forms&) {
    TreeManager& t = w.tree;
    Take(t, 1);
    EXPECT_NE(t.CURRENTSECTION, 0);
    EXPECT_EQ(t.VIEWOK, 1);
    t.CollapseTree();
    Take(t, 0);
    EXPECT_EQ(t.CURRENTSECTION, 0);
    EXPECT_EQ(t.CURRENTOBJECT, nullptr);
    EXPECT_EQ(t.INSERTOK + t.CHANGEOK + t.DELETEOK + t.VIEWOK + t.SELECTOK, 0);
  });
}

// A reload that restores no selection leaves the list selecting whatever row now has the
// old entry number: the tree takes that row over, so a request acts by its node's rights,
// not by those of the node selected before.
TEST_F(RecordsTest, AReloadWithoutTheSelectionTakesOverTheRowTheListShows) {
  for (const int request : {kChange, kDelete}) {
    WithTree(
        [](TreeWindow&, ThreeLevels& l) { l.groups.section.SetAllow(1, 0, 0); },
        [request](TreeWindow& w, ThreeLevels& l, Forms& forms) {
          TreeManager& t = w.tree;
          t.ExpandRow(1, 0);
          Take(t, RowOf(w.queue, "-2 Ann"));
          ASSERT_EQ(t.CHANGEOK + t.DELETEOK, 2);
          t.CollapseTree();
          ASSERT_EQ(Selected(), 2);
          EXPECT_EQ(SelectedText(w.queue), "-1 Beta C");
          EXPECT_EQ(t.CURRENTSECTION, l.groups.id);
          EXPECT_EQ(t.CHANGEOK + t.DELETEOK, 0);
          t.UpdateRecord(request);
          EXPECT_TRUE(forms.groups.empty()) << request;
          EXPECT_TRUE(forms.members.empty()) << request;
          EXPECT_EQ(Rows(w.queue), (Strings{"-1 Alpha C", "-1 Beta C", "1 Gamma L"})) << request;
        });
  }
}

// A node whose record another station deleted opens no form: the user is told which file
// lost it, and the node goes.
TEST_F(RecordsTest, AChangeOrDeleteOfARecordDeletedElsewhereRunsNoForm) {
  for (const int request : {kChange, kDelete}) {
    driver.AnswerButton(rt::DisplayRequest::kOk, "Record Not Available",
                        "The record is no longer in the file tasks.wxm. It may have been "
                        "deleted by another station.");
    WithTree(nullptr, [request](TreeWindow& w, ThreeLevels&, Forms& forms) {
      TreeManager& t = w.tree;
      t.ExpandRow(1, 0);
      t.ExpandRow(2, 0);
      Take(t, RowOf(w.queue, "3 Test"));
      OnOtherThread([](TreeFiles& other) {
        other.tasks.FILE->Clear();
        other.tasks.Rec().Member = 10;
        other.tasks.Rec().Seq = 3;
        ASSERT_EQ(other.tasks.FetchQuietly(other.tasks.FILE->Key("TSK:KeyMember")),
                  fw::LevelContinue);
        ASSERT_EQ(other.tasks.DeleteRecord(), fw::LevelContinue);
      });
      t.UpdateRecord(request);
      EXPECT_TRUE(forms.tasks.empty()) << request;
      EXPECT_EQ(Rows(w.queue), (Strings{"1 Alpha E", "2 Ann E", "3 Read L", "3 Write L", "2 Bob L",
                                        "-1 Beta C", "1 Gamma L"}))
          << request;
    });
  }
  EXPECT_EQ(driver.Requests().size(), 2u);
}

// Completing a selection fetches the node's record; only in select mode, on a level that
// allows it, does the window close as completed.
TEST_F(RecordsTest, CompleteSelectionClosesOnlyInSelectMode) {
  struct Case {
    int selecting;
    int allowSelect;
    bool completes;
  };
  for (const Case c : {Case{0, 1, false}, Case{1, 0, false}, Case{1, 1, true}}) {
    WithTree(nullptr, [c](TreeWindow& w, ThreeLevels& l, Forms&) {
      TreeManager& t = w.tree;
      t.SELECTING = c.selecting;
      l.members.section.ALLOWSELECT = c.allowSelect;
      t.ExpandRow(1, 0);
      Take(t, RowOf(w.queue, "2 Bob"));
      w.Files().members.FILE->Clear();
      t.CompleteSelection();
      EXPECT_EQ(std::string(rt::Clip(w.Files().members.Rec().Name.View())), "Bob");
      EXPECT_EQ(l.members.section.selected, c.completes ? 1 : 0);
      EXPECT_EQ(w.RESPONSE == kCompleted, c.completes);
    });
  }
}

// With rows but no selected row there is no node to choose: the Select button, which still
// shows the last node's state, does not close the window on cleared buffers.
TEST_F(RecordsTest, CompleteSelectionWithoutASelectedRowChoosesNothing) {
  WithTree(nullptr, [](TreeWindow& w, ThreeLevels& l, Forms&) {
    TreeManager& t = w.tree;
    t.SELECTING = 1;
    Take(t, 1);
    EXPECT_EQ(t.SELECTOK, 1);
    t.CollapseTree();
    rt::SetControlProperty(kList, rt::Prop::Selected, 0);
    t.CompleteSelection();
    EXPECT_EQ(l.groups.section.selected + l.members.section.selected + l.tasks.section.selected, 0);
    EXPECT_NE(w.RESPONSE, kCompleted);
  });
}

// The new node is placed by the display lines it stands on: the rows hidden under a closed
// header between the old selection and the new node do not count, so a new node already in
// view leaves the list where it was.
TEST_F(RecordsTest, AnInsertedNodeInViewLeavesTheListWhereItWas) {
  WithTree(
      [](TreeWindow& w, ThreeLevels& l) {
        w.tree.SELECTINSERTED = 1;
        l.taskHeader.OPENEXPANDED = 0;
        l.extraHeader.title = "Groups";
        w.tree.AddHeader(l.extraHeader, l.groups.id);
        for (const auto& [number, name] : {std::pair{9, "Ida"}, {10, "Jon"}, {11, "Kim"}})
          w.Files().AddGroup(number, name);
      },
      [](TreeWindow& w, ThreeLevels& l, Forms&) {
        TreeManager& t = w.tree;
        l.groups.section.update = [&w](int) {
          w.Files().AddGroup(8, "Hal");
          return kCompleted;
        };
        t.ExpandRow(RowOf(w.queue, "-1 Alpha"), 0);
        t.ExpandRow(RowOf(w.queue, "-2 Ann"), 0);
        ASSERT_EQ(Rows(w.queue)[3], "-3 Tasks Sum");  // five rows hidden below
        rt::SetControlProperty(kList, rt::Prop::Height, 110);
        ASSERT_EQ(t.VisibleItems(), 7);
        Take(t, 1);
        rt::SetControlProperty(kList, rt::Prop::VScrollPos, 2);
        t.UpdateRecord(kInsert);
        EXPECT_EQ(SelectedText(w.queue), "1 Hal L");
        EXPECT_EQ(Scroll(), 2);
        ExpectSelectionInView(t);
      },
      true);
}

}  // namespace
}  // namespace treelib::test
