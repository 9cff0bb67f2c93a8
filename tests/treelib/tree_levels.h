// A tree of the fixture's three levels read from real files: groups by name, each
// group's members (joined to their badges), each member's tasks in title order; and the
// loads a tree's reload and expansion make, entered as those will enter them.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/text/text.h"
#include "tests/treelib/tree_fixture.h"

namespace treelib::test {

// The application's load queue of every level: the two fields the library writes, then
// the tasks' sort-key field.
struct LoadRow : rt::Record {
  rt::Long DDO_ORIGINAL_SEQUENCE{this, "DDO_ORIGINAL_SEQUENCE"};
  rt::Byte DDO_EXPAND{this, "DDO_EXPAND"};
  rt::String<20> SortTitle{this, "SortTitle"};
};

// The cached record fields of each level's rows.
struct GroupCache : rt::Record {
  rt::Long ITEM{this, "ITEM"};
  rt::Long Number{this, "Number"};
  rt::String<20> Name{this, "Name"};
};
struct MemberCache : rt::Record {
  rt::Long ITEM{this, "ITEM"};
  rt::Long Number{this, "Number"};
  rt::Long Group{this, "Group"};
  rt::String<20> Name{this, "Name"};
  rt::String<4> Badge{this, "Badge"};
  rt::String<20> Title{this, "Title"};
};
struct TaskCache : rt::Record {
  rt::Long ITEM{this, "ITEM"};
  rt::Long Member{this, "Member"};
  rt::Long Seq{this, "Seq"};
  rt::String<20> Title{this, "Title"};
  rt::Long Points{this, "Points"};
};

// The list's own colours in both columns (a cleared row would draw black on black).
inline void DefaultColors(TreeSection& section) {
  for (const int field : {kName, kCount})
    section.SetColors(field, -1, -1, -1, -1);
}

// A level whose registrations, texts and hooks the test chooses. The name column shows
// `name`; the count column shows `count`, by default how the node was formatted (E
// expanded, C contracted, L leaf). FilterRecord counts every record read.
class LevelSection : public TreeFileSection {
 public:
  std::function<void(LevelSection&)> define;
  std::function<std::string()> name;
  std::function<std::string()> count;
  std::function<int()> filter;
  std::function<int(int)> update;  // the form of a request: its response
  int insertChild = 0;             // the level an insert on this level's node adds to
  int read = 0;
  int completed = 0;                     // totals completed
  std::vector<std::string> completedAt;  // the display row in the buffer at each completion
  std::vector<std::string> loaded;       // "key column count withChildren" per row read
  int selected = 0;                      // selections completed on a node
  bool filterReadsJoins = true;          // `filter` may read a joined file
  bool checkReadsRecord = true;          // anything may read the record a check finds

  void DefineSection() override {
    if (define) define(*this);
  }
  int FilterRecord() override {
    ++read;
    return filter ? filter() : 0;
  }
  bool FilterReadsJoins() const override { return filterReadsJoins; }
  bool CheckReadsRecord() const override { return checkReadsRecord; }
  void TotalCompleted(std::string_view) override {
    ++completed;
    completedAt.emplace_back(rt::Clip(QueueFieldRef(TM->TREEQ, kName).Read().text));
  }
  void RecordLoaded(int32_t key, int column, int32_t rows, int32_t withChildren) override {
    loaded.push_back(std::to_string(key) + " " + std::to_string(column) + " " +
                     std::to_string(rows) + " " + std::to_string(withChildren));
  }
  int InsertChildSection() override { return insertChild; }
  void NodeSelected() override { ++selected; }
  int UpdateRecord(int request) override {
    return update ? update(request) : TreeFileSection::UpdateRecord(request);
  }
  void FormatNode(int32_t level, int expanded, int contracted, int leaf) override {
    TreeFileSection::FormatNode(level, expanded, contracted, leaf);
    if (name) SetText(rt::Cell::OfText(name()), kName, 1);
    const std::string flags = expanded != 0 ? "E" : contracted != 0 ? "C" : leaf != 0 ? "L" : "";
    SetText(rt::Cell::OfText(count ? count() : flags), kCount, 1);
    DefaultColors(*this);
  }
};

// The titles above a level's rows.
class TitleHeader : public TreeHeaderSection {
 public:
  std::string title;
  bool readsDisplay = true;
  std::function<void()> formatting;  // told first thing in FormatNode
  bool FormatReadsDisplay() const override { return readsDisplay; }
  void FormatNode(int32_t level, int expanded, int contracted, int leaf) override {
    if (formatting) formatting();
    TreeHeaderSection::FormatNode(level, expanded, contracted, leaf);
    SetText(rt::Cell::OfText(title), kName, 1);
    SetText(rt::Cell::OfText("Sum"), kCount, 1);
    DefaultColors(*this);
  }
};

// A line below a level's rows showing one of its totals.
class TotalFooter : public TreeSection {
 public:
  std::string label;
  rt::Long value;
  bool readsDisplay = true;
  std::function<void()> formatting;  // told first thing in FormatNode
  bool FormatReadsDisplay() const override { return readsDisplay; }
  void FormatNode(int32_t level, int expanded, int contracted, int leaf) override {
    if (formatting) formatting();
    TreeSection::FormatNode(level, expanded, contracted, leaf);
    SetText(rt::Cell::OfText(label), kName, 1);
    SetText(rt::Cell::OfInteger(value), kCount, 1);
    DefaultColors(*this);
  }
};

class LevelLoader : public TreePageLoader {
 public:
  std::function<void(LevelLoader&)> define;
  void DefineOrder() override {
    if (define) define(*this);
  }
};

template <typename Cache>
struct ViewLevel {
  LevelSection section;
  LevelLoader loader;
  LoadRow loadRow;
  rt::Queue loadQueue{loadRow};
  Cache cacheRow;
  rt::Queue cacheQueue{cacheRow};
  int id = 0;
};

// The three levels on one window's files; Register opens the files, adds the sections
// top first and links them unless told not to. With decorate, the tasks have a header
// ("Tasks", left out over no tasks) and two footers with their count and their points.
struct ThreeLevels {
  ViewLevel<GroupCache> groups;
  ViewLevel<MemberCache> members;
  ViewLevel<TaskCache> tasks;
  bool decorate = false;
  TitleHeader taskHeader;
  TotalFooter taskCount;
  TotalFooter taskPoints;
  TitleHeader extraHeader;  // for a test to register
  TotalFooter extraFooter;
  // The groups paged on their name, and sorted by it, when these are set.
  uint16_t groupPageSize = 0;
  rt::String<20> groupLocator;
  std::string groupSortKey;
  const rt::ViewDeclaration* memberView = &MemberView();
  bool groupNameCached = true;  // else a group's row shows the name in the buffer

  // Every level allows every request and selecting; an insert below a group adds a member,
  // below a member a task.
  void AllowEverything() {
    for (LevelSection* section : {&groups.section, &members.section, &tasks.section}) {
      section->SetAllow(1, 1, 1);
      section->ALLOWSELECT = 1;
    }
    groups.section.insertChild = members.id;
    members.section.insertChild = tasks.id;
  }

  void Register(TreeWindow& w, bool link = true) {
    TreeFiles& f = w.Files();
    f.OpenAll();
    TreeManager& t = w.tree;
    t.ReadListFormat();
    groups.section.define = [&f, this](LevelSection& s) {
      s.AddFile(f.groups);
      s.AddCacheField(f.groups.Rec().Number.Ref(), groups.cacheRow.Number.Ref());
      if (groupNameCached) s.AddCacheField(f.groups.Rec().Name.Ref(), groups.cacheRow.Name.Ref());
      if (groupSortKey.empty()) return;
      s.DDO->AddField(groups.loadRow.SortTitle.Ref(), f.groups.Rec().Name.Ref(), 1);
      s.DDO->AddSortKey(0, 0, groupSortKey);
    };
    groups.section.name = [&f] { return std::string(rt::Clip(f.groups.Rec().Name.View())); };
    groups.loader.define = [&f, this](LevelLoader& l) {
      l.SetBaseOrder(f.groups.FILE->Key("GRP:KeyName"));
      if (groupPageSize != 0)
        l.AddKeyOrder(groupPageSize, f.groups.Rec().Name.Ref(), groupLocator.Ref());
    };
    groups.id = t.AddFileSection(groups.section, f.groupRelations, groups.loadQueue,
                                 groups.cacheQueue, &rt::ThreadView(GroupView()), groups.loader);

    members.id = RegisterMembers(w, members, "", *memberView);
    tasks.section.define = [&f, this](LevelSection& s) {
      s.AddFile(f.tasks);
      TaskCache& c = tasks.cacheRow;
      s.AddCacheField(f.tasks.Rec().Member.Ref(), c.Member.Ref());
      s.AddCacheField(f.tasks.Rec().Seq.Ref(), c.Seq.Ref());
      s.AddCacheField(f.tasks.Rec().Title.Ref(), c.Title.Ref());
      s.AddCacheField(f.tasks.Rec().Points.Ref(), c.Points.Ref());
      s.DDO->AddField(tasks.loadRow.SortTitle.Ref(), f.tasks.Rec().Title.Ref(), 1);
      s.DDO->AddSortKey(0, 0, "+SortTitle");
      if (!decorate) return;
      s.AddTotal("COUNT", TotalCount, taskCount.value.Ref(), f.tasks.Rec().Points.Ref());
      s.AddTotal("POINTS", TotalSum, taskPoints.value.Ref(), f.tasks.Rec().Points.Ref());
    };
    tasks.section.name = [&f] { return std::string(rt::Clip(f.tasks.Rec().Title.View())); };
    tasks.loader.define = [&f](LevelLoader& l) {
      l.SetBaseOrder(f.tasks.FILE->Key("TSK:KeyMember"));
      l.AddRelationRange(f.tasks.Rec().Member.Ref(), f.taskRelations, f.memberRelations);
    };
    tasks.id = t.AddFileSection(tasks.section, f.taskRelations, tasks.loadQueue, tasks.cacheQueue,
                                &rt::ThreadView(TaskView()), tasks.loader);
    if (link) {
      t.AddLink(members.id, groups.id, 0);
      t.AddLink(tasks.id, members.id, 0);
    }
    if (decorate) {
      taskHeader.title = "Tasks";
      taskHeader.SUPPRESSNORECS = 1;
      taskCount.label = "Count";
      taskPoints.label = "Points";
      t.AddHeader(taskHeader, tasks.id);
      t.AddFooter(taskPoints, tasks.id, 2);
      t.AddFooter(taskCount, tasks.id, 1);
    }
  }

  // A level of members (with their badges) below the groups.
  static int RegisterMembers(TreeWindow& w, ViewLevel<MemberCache>& level,
                             const std::string& prefix = "",
                             const rt::ViewDeclaration& view = MemberView()) {
    TreeFiles& f = w.Files();
    level.section.define = [&f, &level](LevelSection& s) {
      s.AddFile(f.members);
      s.AddFile(f.badges);
      MemberCache& c = level.cacheRow;
      s.AddCacheField(f.members.Rec().Number.Ref(), c.Number.Ref());
      s.AddCacheField(f.members.Rec().Group.Ref(), c.Group.Ref());
      s.AddCacheField(f.members.Rec().Name.Ref(), c.Name.Ref());
      s.AddCacheField(f.members.Rec().Badge.Ref(), c.Badge.Ref());
      s.AddCacheField(f.badges.Rec().Title.Ref(), c.Title.Ref());
    };
    level.section.name = [&f, prefix] {
      return prefix + std::string(rt::Clip(f.members.Rec().Name.View()));
    };
    level.loader.define = [&f](LevelLoader& l) {
      l.SetBaseOrder(f.members.FILE->Key("MEM:KeyGroup"));
      l.AddRelationRange(f.members.Rec().Group.Ref(), f.memberRelations, f.groupRelations);
    };
    return w.tree.AddFileSection(level.section, f.memberRelations, level.loadQueue,
                                 level.cacheQueue, &rt::ThreadView(view), level.loader);
  }

  void Destruct() {
    groups.section.Destruct();
    members.section.Destruct();
    tasks.section.Destruct();
    taskHeader.Destruct();
    taskCount.Destruct();
    taskPoints.Destruct();
    extraHeader.Destruct();
    extraFooter.Destruct();
  }
};

// Alpha: Ann (badge B1: Read 12, Test 3, Write 5) and Bob (no tasks); Beta: Cid (Plan 7);
// Gamma: nobody. Files that hold groups already are left as they are.
inline void AddSchool(TreeFiles& f) {
  if (f.groups.FILE->Records() != 0) return;
  f.AddGroup(1, "Alpha");
  f.AddGroup(2, "Beta");
  f.AddGroup(3, "Gamma");
  f.AddBadge("B1", "Captain");
  f.AddMember(10, 1, "Ann", "B1");
  f.AddMember(11, 1, "Bob");
  f.AddMember(20, 2, "Cid");
  f.AddTask(10, 1, "Write", 5);
  f.AddTask(10, 2, "Read", 12);
  f.AddTask(10, 3, "Test", 3);
  f.AddTask(20, 1, "Plan", 7);
}

// Changes the files as another station would, on a thread of its own.
inline void OnOtherThread(const std::function<void(TreeFiles&)>& change) {
  std::thread([&change] {
    {
      TreeFiles other;
      other.OpenAll();
      change(other);
    }
    rt::CloseThreadFiles();
  }).join();
}

// The loads as the tree's reload and expansion enter them.
struct TreeLoads {
  // The top level after the rows there are.
  static int LoadRoots(TreeManager& t, TreeFileSection&) { return t.LoadRoots(); }
  // The children of the contracted node on that row; 4 when it went as childless.
  static int ExpandRow(TreeManager& t, int64_t row) {
    const int64_t rows = t.TREEQ->Records();
    t.ExpandRow(row, 0);
    return t.TREEQ->Records() < rows ? 4 : 0;
  }
  // A reload that keeps the memory of open nodes; 1 when the top level loaded nothing.
  static int Reload(TreeManager& t, TreeFileSection&) {
    t.Reload(0, 0);
    return t.TREEQ->Records() == 0 ? 1 : 0;
  }
};

// The fixture window over three levels read from files: Alpha, Ann, Beta and Cid opened,
// Delta left closed over its member.
// The window and its list tall enough for every row of the school.
inline void TallEnoughForEveryRow() {
  rt::SetControlProperty(0, rt::Prop::Height, 330);
  rt::SetControlProperty(kList, rt::Prop::Height, 290);
}

inline void OpenThreeLevels(TreeWindow& w, ThreeLevels& levels) {
  TreeFiles& f = w.Files();
  levels.decorate = true;
  levels.taskHeader.OPENEXPANDED = 1;
  levels.Register(w);
  AddSchool(f);
  f.AddGroup(4, "Delta");
  f.AddMember(40, 4, "Dee");
  f.AddTask(40, 1, "Zip", 1);
  TallEnoughForEveryRow();
  TreeManager& t = w.tree;
  t.WINDOWOPENED = 1;
  EXPECT_EQ(TreeLoads::LoadRoots(t, levels.groups.section), 0);
  for (const int64_t row : {1, 2, 10, 11})  // Alpha, Ann, then Beta and Cid below them
    EXPECT_EQ(TreeLoads::ExpandRow(t, row), 0) << row;
}

// The display queue as "level name count", one text per row.
inline std::vector<std::string> Rows(rt::Queue& queue) {
  std::vector<std::string> rows;
  for (int64_t i = 1; i <= queue.Records(); ++i) {
    rows.push_back(std::to_string(rt::AsInteger(queue.Read(i, kLevel))) + " " +
                   std::string(rt::Clip(queue.Read(i, kName).text)) + " " +
                   std::string(rt::Clip(queue.Read(i, kCount).text)));
  }
  return rows;
}

// Tests of a tree window over the three levels on a runtime thread of its own.
class LevelsTest : public TreeTest {
 protected:
  // `registerTree` registers the levels with the window's files at hand; `body` runs on the
  // window's thread after set-up. The tree is torn down and the levels destructed after it.
  void RunLevels(const std::function<void(TreeWindow&, TreeFiles&, ThreeLevels&)>& registerTree,
                 const std::function<void(TreeWindow&, ThreeLevels&)>& body) {
    driver.Run([this, registerTree, body] {
      TreeFiles files;
      ThreeLevels levels;
      TreeWindow window(files);
      window.registerTree = [&](TreeWindow& w) { registerTree(w, files, levels); };
      window.body = [&](TreeWindow& w) {
        body(w, levels);
        w.tree.TearDown();
      };
      window.Execute();
      refreshEvents = window.refreshEvents;
      levels.Destruct();
      ++ran;
    });
    ASSERT_TRUE(driver.WaitEnd());
    EXPECT_EQ(ran.exchange(0), 1);
  }

  int refreshEvents = 0;  // the window's refresh events, counted until it closed
};

}  // namespace treelib::test
