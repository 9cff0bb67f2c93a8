// The tree library tests' own fixture: a tiny dictionary in a temporary directory (groups,
// their members with a badge each, and the members' tasks: three levels, the members'
// view joining the badges, the tasks with only a unique key), a display queue laid out as a tree
// window's (per column its text and attribute fields, then the node fields), a window with the
// tree's list, and a window procedure that sets a tree up on it and runs a test body on its thread.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The runtime's picture header must come before the record fields (their type names).
#include "tests/runtime/ui/window_test_support.h"

#include "framework/base/error_manager.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/window/popup_menu.h"
#include "framework/window/toolbar.h"
#include "framework/window/window_controller.h"
#include "runtime/data/fields.h"
#include "runtime/data/queue.h"
#include "runtime/files/declaration.h"
#include "runtime/files/view.h"
#include "tests/runtime/files/temp_dir.h"
#include "treelib/page_loader/tree_page_loader.h"
#include "treelib/progress/tree_progress.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/sections/tree_section.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib::test {

inline constexpr const char* kModule = "TEST$TREELIB";
inline constexpr const char* kCaption = "Tree";
inline constexpr int kList = 1;

// Column 1: text 1, colours 2-5, icon 6, tree level 7, style 8. Column 2: text 9,
// colours 10-13, style 14. Then section id 15, order 16, position 17, snapshot 18, cache 19.
inline constexpr int kName = 1, kLevel = 7, kNameStyle = 8, kCount = 9, kCountStyle = 14;
inline constexpr int kSectionId = 15, kOrder = 16, kPosition = 17, kPosQ = 18, kCacheItem = 19;

struct TreeRow : rt::Record {
  rt::String<30> Name{this, "Name"};
  rt::Long NameText{this, "NameText"};
  rt::Long NameBack{this, "NameBack"};
  rt::Long NameSelText{this, "NameSelText"};
  rt::Long NameSelBack{this, "NameSelBack"};
  rt::Long NameIcon{this, "NameIcon"};
  rt::Long Level{this, "Level"};
  rt::Long NameStyleNo{this, "NameStyle"};
  rt::String<10> Count{this, "Count"};
  rt::Long CountText{this, "CountText"};
  rt::Long CountBack{this, "CountBack"};
  rt::Long CountSelText{this, "CountSelText"};
  rt::Long CountSelBack{this, "CountSelBack"};
  rt::Long CountStyleNo{this, "CountStyle"};
  rt::UShort SectionId{this, "SectionId"};
  rt::Short Order{this, "Order"};
  rt::String<1024> Position{this, "Position"};
  rt::Long PosQ{this, "PosQ"};
  rt::Long CacheItem{this, "CacheItem"};
};

// Groups, their members (linked by the group's number) with a badge each (by its code),
// and the members' tasks (by the member's number).
struct GroupRecord : rt::Record {
  rt::Long Number{this, "GRP:Number"};
  rt::String<20> Name{this, "GRP:Name"};
};
struct MemberRecord : rt::Record {
  rt::Long Number{this, "MEM:Number"};
  rt::Long Group{this, "MEM:Group"};
  rt::String<20> Name{this, "MEM:Name"};
  rt::String<4> Badge{this, "MEM:Badge"};
};
struct BadgeRecord : rt::Record {
  rt::String<4> Code{this, "BDG:Code"};
  rt::String<20> Title{this, "BDG:Title"};
};
struct TaskRecord : rt::Record {
  rt::Long Member{this, "TSK:Member"};
  rt::Long Seq{this, "TSK:Seq"};
  rt::String<20> Title{this, "TSK:Title"};
  rt::Long Points{this, "TSK:Points"};
};

// Keys for every kind of component a comparison is written for: a case-sensitive text
// (GRP:KeyName), a case-blind one (MEM:KeyName) and a descending number (TSK:KeyPoints).
inline const rt::FileDeclaration& Groups() {
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<GroupRecord>({
      .label = "Groups",
      .prefix = "GRP",
      .name = "GROUPS",
      .keys = {{"GRP:KeyNumber", {{"GRP:Number"}}, rt::KeyPrimary},
               {"GRP:KeyName", {{"GRP:Name"}}, rt::KeyDup}},
      .attributes = rt::FileCreate | rt::FileThread,
  });
  return file;
}
inline const rt::FileDeclaration& Members() {
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<MemberRecord>({
      .label = "Members",
      .prefix = "MEM",
      .name = "members.wxm",
      .keys = {{"MEM:KeyNumber", {{"MEM:Number"}}, rt::KeyPrimary},
               {"MEM:KeyGroup", {{"MEM:Group"}, {"MEM:Number"}}, rt::KeyDup},
               {"MEM:KeyName", {{"MEM:Group"}, {"MEM:Name"}}, rt::KeyDup | rt::KeyNoCase}},
      .attributes = rt::FileCreate | rt::FileThread,
  });
  return file;
}
inline const rt::FileDeclaration& Badges() {
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<BadgeRecord>({
      .label = "Badges",
      .prefix = "BDG",
      .name = "BADGES",
      .keys = {{"BDG:KeyCode", {{"BDG:Code"}}, rt::KeyPrimary}},
      .attributes = rt::FileCreate | rt::FileThread,
  });
  return file;
}
// Like the school's enrollments: unique keys, none of them primary.
inline const rt::FileDeclaration& Tasks() {
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<TaskRecord>({
      .label = "Tasks",
      .prefix = "TSK",
      .name = "tasks.wxm",
      .keys = {{"TSK:KeyMember", {{"TSK:Member"}, {"TSK:Seq"}}, 0},
               {"TSK:KeyPoints", {{"TSK:Member"}, {"TSK:Points", false}}, rt::KeyDup}},
      .attributes = rt::FileCreate | rt::FileThread,
  });
  return file;
}

// The levels' views: groups alone, members with their badge, tasks alone.
inline const rt::ViewDeclaration& GroupView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{.primary = &Groups()});
  return view;
}
inline const rt::ViewDeclaration& MemberView() {
  static const rt::ViewDeclaration view(
      rt::ViewSpec{.primary = &Members(),
                   .joins = {{.file = &Badges(), .key = "BDG:KeyCode", .links = {"MEM:Badge"}}}});
  return view;
}
// Members with their group: a join of the level above's file.
inline const rt::ViewDeclaration& MemberGroupView() {
  static const rt::ViewDeclaration view(
      rt::ViewSpec{.primary = &Members(),
                   .joins = {{.file = &Groups(), .key = "GRP:KeyNumber", .links = {"MEM:Group"}}}});
  return view;
}
inline const rt::ViewDeclaration& TaskView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{.primary = &Tasks()});
  return view;
}

// A file's manager over its record, registering its keys (none automatic) by their labels.
template <typename Record>
class KeyedFile : public fw::FileManager {
 public:
  KeyedFile(const rt::FileDeclaration& file, std::vector<const char*> keys)
      : FileManager(file), keys_(std::move(keys)) {}
  Record& Rec() { return static_cast<Record&>(*BUFFER); }
  void SetUpFile() override {
    FileManager::SetUpFile();
    for (const char* key : keys_)
      RegisterKey(FILE->Key(key), key, false);
  }

 private:
  std::vector<const char*> keys_;
};

class GroupFile : public KeyedFile<GroupRecord> {
 public:
  GroupFile() : KeyedFile(Groups(), {"GRP:KeyNumber"}) {}
};
class MemberFile : public KeyedFile<MemberRecord> {
 public:
  MemberFile() : KeyedFile(Members(), {"MEM:KeyNumber", "MEM:KeyGroup", "MEM:KeyName"}) {}
};
class BadgeFile : public KeyedFile<BadgeRecord> {
 public:
  BadgeFile() : KeyedFile(Badges(), {"BDG:KeyCode"}) {}
};
class TaskFile : public KeyedFile<TaskRecord> {
 public:
  TaskFile() : KeyedFile(Tasks(), {"TSK:KeyMember", "TSK:KeyPoints"}) {}
};

class GroupRelations : public fw::RelationManager {
 public:
  GroupRelations(GroupFile& file, fw::RelationManager& members) : file_(file), members_(members) {}
  void DeclareRelations() override {
    AddChildRelation(members_, fw::RiCascade, fw::RiCascade, "MEM:KeyGroup");
    AddLinkFields(file_.FILE->Field("GRP:Number"), members_.ME->FILE->Field("MEM:Group"));
  }

 private:
  GroupFile& file_;
  fw::RelationManager& members_;
};
class MemberRelations : public fw::RelationManager {
 public:
  MemberRelations(fw::RelationManager& groups, MemberFile& file, fw::RelationManager& tasks)
      : groups_(groups), file_(file), tasks_(tasks) {}
  void DeclareRelations() override {
    AddParentLink(groups_);
    AddChildRelation(tasks_, fw::RiCascade, fw::RiCascade, "TSK:KeyMember");
    AddLinkFields(file_.FILE->Field("MEM:Number"), tasks_.ME->FILE->Field("TSK:Member"));
  }

 private:
  fw::RelationManager& groups_;
  MemberFile& file_;
  fw::RelationManager& tasks_;
};
class BadgeRelations : public fw::RelationManager {};
class TaskRelations : public fw::RelationManager {
 public:
  explicit TaskRelations(fw::RelationManager& members) : members_(members) {}
  void DeclareRelations() override { AddParentLink(members_); }

 private:
  fw::RelationManager& members_;
};

// One thread's managers of the dictionary.
struct TreeFiles {
  GroupFile groups;
  MemberFile members;
  BadgeFile badges;
  TaskFile tasks;
  MemberRelations memberRelations{groupRelations, members, taskRelations};
  GroupRelations groupRelations{groups, memberRelations};
  BadgeRelations badgeRelations;
  TaskRelations taskRelations{memberRelations};

  TreeFiles() {
    groups.SetUp();
    members.SetUp();
    badges.SetUp();
    tasks.SetUp();
    groupRelations.SetUp(groups);
    memberRelations.SetUp(members);
    badgeRelations.SetUp(badges);
    taskRelations.SetUp(tasks);
  }
  ~TreeFiles() {
    rt::CloseThreadViews();
    groupRelations.TearDown();
    memberRelations.TearDown();
    badgeRelations.TearDown();
    taskRelations.TearDown();
    groups.TearDown();
    members.TearDown();
    badges.TearDown();
    tasks.TearDown();
  }
  TreeFiles(const TreeFiles&) = delete;
  TreeFiles& operator=(const TreeFiles&) = delete;

  void AddGroup(int number, const std::string& name) {
    groups.FILE->Clear();
    groups.Rec().Number = number;
    groups.Rec().Name = name;
    EXPECT_EQ(groups.Insert(), fw::LevelContinue);
  }
  void AddMember(int id, int group, const std::string& name, const std::string& badge = "") {
    members.FILE->Clear();
    members.Rec().Number = id;
    members.Rec().Group = group;
    members.Rec().Name = name;
    members.Rec().Badge = badge;
    EXPECT_EQ(members.Insert(), fw::LevelContinue);
  }
  void AddBadge(const std::string& code, const std::string& title) {
    badges.FILE->Clear();
    badges.Rec().Code = code;
    badges.Rec().Title = title;
    EXPECT_EQ(badges.Insert(), fw::LevelContinue);
  }
  void AddTask(int member, int seq, const std::string& title, int points) {
    tasks.FILE->Clear();
    tasks.Rec().Member = member;
    tasks.Rec().Seq = seq;
    tasks.Rec().Title = title;
    tasks.Rec().Points = points;
    EXPECT_EQ(tasks.Insert(), fw::LevelContinue);
  }
  // Every file of the three levels open (created when missing).
  void OpenAll() {
    for (fw::FileManager* file :
         {static_cast<fw::FileManager*>(&groups), static_cast<fw::FileManager*>(&members),
          static_cast<fw::FileManager*>(&badges), static_cast<fw::FileManager*>(&tasks)}) {
      EXPECT_EQ(file->Open(), fw::LevelContinue);
    }
  }
};

// A control at its place.
inline rt::ControlResource Placed(rt::ControlResource control, int x, int y, int width,
                                  int height) {
  control.place = {x, y, width, height};
  return control;
}

// The tree's list over both columns, 200 wide and 100 high.
inline rt::ControlResource TreeList(int x, int y) {
  rt::ControlResource list =
      Placed(rt::test::MakeControl(rt::ControlKind::List, "?TREE"), x, y, 200, 100);
  list.format = "120L(2)|M*IYT~Name~@s30@60L(2)|M*Y~Count~@n5@";
  list.use = "TREEQ";
  return list;
}

// The window: the tree's list alone.
inline void RegisterTreeWindow() {
  rt::WindowResource w;
  w.kind = rt::WindowKind::Plain;
  w.caption = kCaption;
  w.place = {0, 0, 260, 140};
  w.controls = {TreeList(0, 0)};
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "TREE", w)) << rt::ErrorText();
}

// The framed window: the list (1) below its own toolbar (2) with the tree's buttons
// 3119-3123, 3119 at x 100 and 14 wide, then a button for each of the tree's control
// members and an entry for a value to locate (on LOCATE).
inline constexpr int kInsertButton = 3, kChangeButton = 4, kDeleteButton = 5, kViewButton = 6,
                     kSelectButton = 7, kExplodeNodeButton = 8, kCollapseNodeButton = 9,
                     kExplodeTreeButton = 10, kCollapseTreeButton = 11, kLocateEntry = 12;

inline void RegisterFramedTreeWindow() {
  using rt::ControlKind;
  using rt::test::MakeControl;
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = kCaption;
  w.place = {0, 0, 300, 180};
  rt::ControlResource list = TreeList(0, 16);
  list.dragId = "Nodes";
  list.dropId = "Nodes";
  rt::ControlResource toolbar =
      Placed(MakeControl(ControlKind::Toolbar, "?TOOLBAR"), 0, 0, 300, 15);
  const char* tips[] = {"Refresh", "Expand All", "Contract All", "Expand Branch",
                        "Contract Branch"};
  const char* texts[] = {"R", "+*", "-*", "+", "-"};
  for (int number = 3119; number <= 3123; ++number) {
    rt::ControlResource button =
        Placed(MakeControl(ControlKind::Button, "?TREEBUTTON" + std::to_string(number)),
               150 + 16 * (number - 3119), 1, 14, 13);
    button.number = number;
    button.tip = tips[number - 3119];
    button.text = texts[number - 3119];
    if (number == 3119) button.place.x = 100;
    toolbar.children.push_back(button);
  }
  w.controls = {list, toolbar};
  int y = 16;
  for (const char* text : {"Insert", "Change", "Delete", "View", "Select", "Open Branch",
                           "Close Branch", "Open All", "Close All"}) {
    w.controls.push_back(
        Placed(MakeControl(ControlKind::Button, std::string("?") + text, text), 205, y, 90, 12));
    y += 14;
  }
  w.controls.push_back(
      Placed(MakeControl(ControlKind::Entry, "?LOCATE", "", "LOCATE", "@s20"), 205, y, 90, 12));
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "TREEMDI", w)) << rt::ErrorText();
}

// Two more shapes of the window: the tree's list (4) on the second tab (3) of a sheet (1)
// whose first tab (2) is chosen; and the tree's list (1) beside a list it is linked to (2),
// which shows LinkRow's queue.
inline constexpr int kSheet = 1, kFirstTab = 2, kTreeTab = 3, kTabbedList = 4, kLinkedList = 2;

struct LinkRow : rt::Record {
  rt::Long Number{this, "Number"};
};

inline void RegisterShapedTreeWindows() {
  using rt::ControlKind;
  using rt::test::MakeControl;
  rt::WindowResource w;
  w.kind = rt::WindowKind::Plain;
  w.caption = kCaption;
  w.place = {0, 0, 300, 160};
  rt::ControlResource list = TreeList(4, 20);
  rt::ControlResource sheet = Placed(MakeControl(ControlKind::Sheet, "?SHEET"), 0, 0, 260, 140);
  rt::ControlResource treeTab = MakeControl(ControlKind::Tab, "?TREETAB", "Tree");
  treeTab.children = {list};
  sheet.children = {MakeControl(ControlKind::Tab, "?FIRSTTAB", "First"), treeTab};
  w.controls = {sheet};
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "TREETABS", w)) << rt::ErrorText();

  rt::ControlResource linked = Placed(MakeControl(ControlKind::List, "?LINKED"), 210, 0, 80, 80);
  linked.format = "40L(2)~Number~@n5@";
  linked.use = "LINKQ";
  list.place = {0, 0, 200, 100};
  w.controls = {list, linked};
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "TREELINKED", w)) << rt::ErrorText();
}

// A tree whose Configure, popup items and drag hooks the test chooses; the hooks log
// "dragged row id" and "dropped row id".
class TestTree : public TreeManager {
 public:
  std::function<void(TestTree&)> configure;
  std::function<void(fw::PopupMenu&)> definePopup;
  std::function<void(TestTree&)> defineKeys;  // after the default keys
  std::vector<std::string> drags;
  void Configure() override {
    TreeManager::Configure();
    if (configure) configure(*this);
  }
  void DefineKeys() override {
    TreeManager::DefineKeys();
    if (defineKeys) defineKeys(*this);
  }
  void DefinePopup() override {
    TreeManager::DefinePopup();
    if (definePopup) definePopup(*POPUP);
  }
  void NodeDragged(int64_t row, const std::string& dragId) override {
    drags.push_back("dragged " + std::to_string(row) + " " + dragId);
  }
  void NodeDropped(int64_t row, const std::string& dropId) override {
    drags.push_back("dropped " + std::to_string(row) + " " + dropId);
  }
};

// A file level: its files registered in DefineSection, the member name as its node text.
class TestFileSection : public TreeFileSection {
 public:
  std::vector<fw::FileManager*> files;
  void DefineSection() override {
    for (fw::FileManager* file : files)
      AddFile(*file);
  }
  bool FilterReadsJoins() const override { return false; }
};

// The parts of one level: a section with its queues and its loader.
struct FileLevel {
  TestFileSection section;
  TreePageLoader loader;
  TreeRow loadRow;
  rt::Queue loadQueue{loadRow};
  GroupRecord cacheRow;
  rt::Queue cacheQueue{cacheRow};
};

// The window procedure: builds the window, sets the tree up, registers the node fields and
// both columns, lets `registerTree` add sections, then runs `body` (if any) and closes.
// Framed, it builds the MDI child with its toolbar, serves the tree's buttons and registers
// the alert keys, as a tree window's procedure does.
class TreeWindow : public fw::WindowController {
 public:
  explicit TreeWindow(TreeFiles& files) : files_(files) {}

  TreeRow row;
  rt::Queue queue{row};
  fw::PopupMenu popup;
  TestTree tree;
  TreeProgress* progress = nullptr;
  std::function<void(TreeWindow&)> registerTree;
  std::function<void(TreeWindow&)> body;
  bool framed = false;
  fw::Toolbar toolbar;
  rt::String<20> locateValue;  // the framed window's locate entry
  // Another shape of the plain window: its label, list and further bindings.
  std::string label = "TREE";
  int32_t listControl = kList;
  std::vector<rt::Binding> moreBindings;

  TreeFiles& Files() { return files_; }

  fw::Level SetUp() override {
    WindowController::SetUp();
    std::vector<rt::Binding> bindings = {{"TREEQ", {}, &queue}};
    if (framed) bindings.push_back({"LOCATE", locateValue.Ref()});
    bindings.insert(bindings.end(), moreBindings.begin(), moreBindings.end());
    rt::Window* window = framed ? rt::ConstructMdiWindow(kModule, "TREEMDI", bindings)
                                : rt::ConstructWindow(kModule, label, bindings);
    EXPECT_NE(window, nullptr) << rt::ErrorText();
    if (!window) return fw::LevelFatal;
    windowId = rt::WindowId(window);
    OpenWindow(window);
    tree.SetUp(listControl, queue, *this, popup, progress);
    if (framed) ServeButtons();
    tree.AddField(0, kLevel, TreeFieldLevel);
    tree.AddField(0, kPosition, TreeFieldPosition);
    tree.AddField(0, kPosQ, TreeFieldPosQ);
    tree.AddField(0, kSectionId, TreeFieldSectionId);
    tree.AddField(0, kOrder, TreeFieldOrder);
    tree.AddField(0, kCacheItem, TreeFieldCacheItem);
    tree.AddField(1, kName, 0);
    tree.AddField(2, kCount, 0);
    if (registerTree) registerTree(*this);
    if (framed) RegisterAlertKeys();
    if (body) {
      body(*this);
      rt::PostEvent(rt::event::CloseWindow);
    }
    return fw::LevelContinue;
  }

  int refreshEvents = 0;         // the tree's refresh events handled
  int keepingRefreshEvents = 0;  // those keeping the selection
  int listSelectedEvents = 0;
  int64_t windowId = 0;

  fw::Level OnEvent() override {
    if (rt::CurrentEvent() == TreeRefreshEvent) ++refreshEvents;
    if (rt::CurrentEvent() == TreeRefreshKeepSelectionEvent) ++keepingRefreshEvents;
    if (rt::CurrentEvent() == rt::event::Selected && rt::EventControl() == tree.LISTBOX)
      ++listSelectedEvents;
    if (rt::test::RanTask()) return fw::LevelNotify;
    return WindowController::OnEvent();
  }

  void ServeButtons() {
    SetToolbar(toolbar);
    tree.AddToolbar(toolbar);
    tree.INSERTCONTROL = kInsertButton;
    tree.CHANGECONTROL = kChangeButton;
    tree.DELETECONTROL = kDeleteButton;
    tree.VIEWCONTROL = kViewButton;
    tree.SELECTCONTROL = kSelectButton;
    tree.EXPLODENODECONTROL = kExplodeNodeButton;
    tree.COLLAPSENODECONTROL = kCollapseNodeButton;
    tree.EXPLODETREECONTROL = kExplodeTreeButton;
    tree.COLLAPSETREECONTROL = kCollapseTreeButton;
  }

  int AddLevel(FileLevel& level, fw::RelationManager& relations) {
    return tree.AddFileSection(level.section, relations, level.loadQueue, level.cacheQueue, nullptr,
                               level.loader);
  }

 private:
  TreeFiles& files_;
};

// Appends a display row by hand.
inline void AddRow(rt::Queue& queue, int level, int sectionId, const std::string& position,
                   int posQ = 0) {
  TreeRow& row = static_cast<TreeRow&>(queue.Buffer());
  queue.ClearBuffer();
  row.Level = level;
  row.SectionId = static_cast<uint16_t>(sectionId);
  row.Position = position;
  row.PosQ = posQ;
  queue.Add();
}

class TreeTest : public rt::test::TempDirTest {
 protected:
  void SetUp() override {
    rt::test::TempDirTest::SetUp();
    RegisterTreeWindow();
    fw::AppErrorHandler.SetUp();
  }
  void TearDown() override {
    fw::AppErrorHandler.TearDown();
    rt::test::TempDirTest::TearDown();
  }

  // Runs a tree window on a runtime thread; body runs on its thread after set-up.
  void RunTree(std::function<void(TreeWindow&)> registerTree,
               std::function<void(TreeWindow&)> body) {
    driver.Run([this, registerTree, body] {
      TreeFiles files;
      TreeWindow window(files);
      window.registerTree = registerTree;
      window.body = body;
      window.Execute();
      ++ran;
    });
    ASSERT_TRUE(driver.WaitEnd());
    EXPECT_EQ(ran.exchange(0), 1);
  }

  rt::TestDriver driver;
  std::atomic<int> ran{0};
};

}  // namespace treelib::test
