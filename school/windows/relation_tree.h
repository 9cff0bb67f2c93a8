// Relation-tree windows: the records of related files as one tree in a single-column list,
// a root row, a top file read in physical order and its children read through the child
// keys, rebuilt from the files after every edit and every activation with the same rows
// open. One mechanism serves every such window; a window is a description (levels, texts,
// forms, controls) handed to it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/window/toolbar.h"
#include "framework/window/window_resizer.h"
#include "runtime/data/fields.h"
#include "runtime/data/queue.h"
#include "runtime/data/record.h"
#include "runtime/ui/resource/window_resource.h"
#include "school/frame/frame_commands.h"
#include "school/frame/window_procedure.h"

namespace school {

// One entry of RelationTreeQueue: a list row, in display order (a row's loaded
// descendants follow it directly). LEVEL 0 is the root row; a negative level is a
// contracted row with children. POSITION is the record's position in its own file.
struct RelationTreeRow : rt::Record {
  rt::String<200> DISPLAY{this, "REL1:DISPLAY"};
  rt::Long NORMALFG{this, "REL1:NORMALFG"};
  rt::Long NORMALBG{this, "REL1:NORMALBG"};
  rt::Long SELECTEDFG{this, "REL1:SELECTEDFG"};
  rt::Long SELECTEDBG{this, "REL1:SELECTEDBG"};
  rt::Short ICON{this, "REL1:ICON"};
  rt::Long LEVEL{this, "REL1:LEVEL"};
  rt::Short LOADED{this, "REL1:LOADED"};
  rt::String<1024> POSITION{this, "REL1:POSITION"};
};

// One entry of LoadedRowsQueue: the row of this record is shown expanded. Kept in level,
// then position order; it outlives every rebuild.
struct LoadedRow : rt::Record {
  rt::Long LOADEDLEVEL{this, "REL1:LOADEDLEVEL"};
  rt::String<1024> LOADEDPOSITION{this, "REL1:LOADEDPOSITION"};
};

// The list's icons: 1 a closed branch or a lowest-level row, 2 an open one, 3 the root.
inline constexpr int kTreeIconClosed = 1;
inline constexpr int kTreeIconOpen = 2;
inline constexpr int kTreeIconRoot = 3;
// The list's colours: -1 is its default.
inline constexpr int32_t kDefaultColor = -1;
using RowColors = std::array<int32_t, 4>;  // text, background, selected text and background
inline constexpr RowColors kDefaultColors = {-1, -1, -1, -1};

// The text and colours of a row, made from the record in the level's buffer (and the
// related records it fetches); never fails.
struct RowLook {
  std::string text;
  RowColors colors = kDefaultColors;
};

// One file level of a tree, level 1 first.
struct TreeLevel {
  fw::FileManager* (*table)() = nullptr;  // the calling thread's table of the level's file
  // Levels below the top: read on `key` from (`link` = the parent's `parentValue`,
  // `other` = 0) while `link` equals it. Level 1 is read in physical record order.
  std::string_view key = {};
  std::string_view link = {};
  std::string_view other = {};
  std::string_view parentValue = {};
  RowLook (*format)() = nullptr;
  WindowProcedure form = nullptr;  // inserts, changes and deletes a record of the level
};

// The controls of a tree window, by number.
struct TreeControls {
  int list = 0;
  int expand = 0;
  int contract = 0;
  int insert = 0;  // the hidden record buttons, whose enabled state the routines obey
  int change = 0;
  int remove = 0;
  int close = 0;
  int help = 0;
};

// A relation-tree window.
struct RelationTreeSpec {
  std::string_view procedure = {};  // "ClassTree"
  std::string_view module = {};     // "RUDAZARO$RUDAZARO008"
  rt::WindowResource (*resource)() = nullptr;
  std::string_view rootText = {};
  std::string_view popup = {};  // items 1-3 insert, change, delete; 4 and 5 Expand and Contract All
  TreeControls controls;
  int minWidth = 0;
  int minHeight = 0;
  fw::RelationManager* (*opened)() = nullptr;  // opened with its related files at set-up
  fw::FileManager* (*further)() = nullptr;     // made ready at set-up
  std::vector<TreeLevel> levels;
};

// The window's label in its module and the use name of its list's queue.
inline constexpr char kRelationTreeLabel[] = "P1$WINDOW";
inline constexpr char kRelationTreeQueue[] = "RelationTreeQueue";

class RelationTreeController;

// The frame toolbar's client for the tree: the navigation buttons move through the tree,
// 3001-3003 run the record actions on the selected row.
class RelationTreeToolbar : public fw::RelationTreeToolbarClient {
 public:
  explicit RelationTreeToolbar(RelationTreeController& tree) : tree_(tree) {}
  void OnToolbarButton(int button) override;

 private:
  RelationTreeController& tree_;
};

// The tree's routines, each named as a window names it without the window's prefix
// (`ClassTreeLoadTree` is ClassTreeController::LoadTree). Every routine that acts on a row
// takes its number from the list's PROP:ListPressRow and does nothing when no such row
// exists. A record that left its file is never handed to a form nor expanded: message 28
// names the file once per event and the tree is rebuilt once when the event ends.
class RelationTreeController : public ProcedureController {
 public:
  RelationTreeController(const RelationTreeSpec& spec, rt::Window* window, RelationTreeRow& row,
                         rt::Queue& queue);

  fw::Level SetUp() override;
  // Ctrl+Right, Ctrl+Left and the double-click on the list; the expand box's events.
  fw::Level OnFieldEvent() override;
  fw::Level OnAccepted() override;
  // The popup, on a right press or the context-menu key.
  fw::Level OnNewSelection() override;
  // An activation rebuilds the tree once, however many activations wait.
  fw::Level OnWindowEvent() override;
  // The rebuild a vanished record asked for runs when the event's handling ends.
  fw::Level OnEvent() override;

  // Building and rebuilding.
  void LoadTree();
  void ExpandBranch();
  void ContractBranch();
  void RefreshAfterEdit();
  void ExpandAll();
  void ContractAll();

  // Record actions through the level's form, following the navigation the form leaves.
  void RequestInsert();
  void RequestChange();
  void RequestDelete();
  void RunAction();
  void InsertEntry();
  void ChangeEntry();
  void DeleteEntry();

  // Navigation from the selected row.
  void NextRecord();
  void PriorRecord();
  void NextSimilarRecord();
  void PriorSimilarRecord();
  void NextParentRecord();
  void GoToParent();
  void FindNextAtLevel();
  void FindPriorAtLevel();

  void SetUpToolbar();
  // The selected row made the press row, then the routine (the toolbar's and keys' road).
  void RunWithSelectedRow(const std::function<void()>& routine);

  rt::Queue& RelationTreeQueue;
  RelationTreeRow& REL1;
  LoadedRow LOADEDROW;
  rt::Queue LoadedRowsQueue{LOADEDROW};
  int64_t TreeRow = 0;
  int32_t ReselectLevel = 0;
  std::string ReselectPosition;
  int32_t ContractedLevel = 0;
  int32_t ExpandAllFlag = 0;
  std::string DisplayText;
  int32_t TreeAction = 0;
  uint8_t SearchLevel = 0;

  RelationTreeToolbar TOOLBARCLIENT{*this};
  fw::WindowResizer RESIZER;

  // How many times the tree was built from the files in this run.
  int64_t Builds() const { return builds_; }

 protected:
  void CloseFiles() override;

 private:
  const TreeLevel& Level(int level) const { return spec_.levels[level - 1]; }
  int LowestLevel() const { return static_cast<int>(spec_.levels.size()); }
  int List() const { return spec_.controls.list; }
  int64_t PressRow() const;
  void SetPressRow(int64_t row) const;
  int64_t SelectedRow() const;
  bool ReadRow(int64_t row);
  bool Disabled(int control) const;

  // Row building: false when a read failed (the window is then closing).
  bool LoadLevel(int level);
  void LoadFailed();
  bool AddRow(int level);
  bool HasChildren(int level, bool& found);
  // The child's link set from the parent's buffer and its other key component to 0;
  // answers the link value.
  int64_t SetLink(int childLevel);
  void FormatRow(int level);
  void InsertRow();
  bool Remembered(int level, const std::string& position);
  void Remember(int level, const std::string& position);
  void Forget(int level, const std::string& position);
  // Re-reads the row's record; a failure is reported and the rebuild asked for.
  bool Reread(int level, const std::string& position, bool watch = false);
  void RecordGone(int level);
  void Rebuild(bool search);
  void CallForm(int level, int request);
  int64_t ParentRow(int64_t row);

  const RelationTreeSpec& spec_;
  rt::Window* window_;
  bool loadFailed_ = false;
  bool goneReported_ = false;  // message 28 shown in this event
  bool rebuildAfterEvent_ = false;
  bool focusRebuildPosted_ = false;
  int64_t builds_ = 0;
};

// The windows' own names for the one mechanism.
using ClassTreeController = RelationTreeController;
using StudentTreeController = RelationTreeController;
using ClassTreeToolbar = RelationTreeToolbar;
using StudentTreeToolbar = RelationTreeToolbar;
using ClassTreeResizer = fw::WindowResizer;
using StudentTreeResizer = fw::WindowResizer;

// The two windows, each a procedure without parameters run on a thread of its own.
void ClassTree();
void StudentTree();

// The two windows' descriptions.
const RelationTreeSpec& ClassTreeSpec();
const RelationTreeSpec& StudentTreeSpec();

// Runs a tree window on the calling thread.
void RunRelationTree(const RelationTreeSpec& spec);

}  // namespace school
