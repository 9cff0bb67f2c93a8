/*
 * Builds and drives a window whose list shows a tree of related files, with a root row on top and
 * one row per record below it. LoadTree fills the display queue through REL1: LoadLevel reads a
 * level's records under the parent's link value and AddRow inserts each one, going down into the
 * child level only for rows that are expanded. A row's LEVEL is 0 for the root, positive once its
 * children are loaded or probed empty, and negative when it is contracted over children.
 * LoadedRowsQueue remembers expanded rows by level and position, so every rebuild reopens them.
 * Edits run through each level's form and end in a rebuild that reselects the edited record by
 * level and position. Navigation expands branches as it walks.
 */
#include "school/windows/relation_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framework/base/error_manager.h"
#include "runtime/data/error.h"
#include "runtime/files/read_batch.h"
#include "runtime/text/text.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/events/request.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "school/frame/globals.h"

namespace school {
namespace {

// Ctrl+Right and Ctrl+Left on the list expand and contract the selected branch; OnFieldEvent turns
// them into the list's own Expanded and Contracted events.
constexpr int kCtrlRight = rt::key::Ctrl + rt::key::Right;
constexpr int kCtrlLeft = rt::key::Ctrl + rt::key::Left;
// The cursor shown while a whole-tree expand or contract rebuilds; OnAccepted sets 0 again
// afterwards.
constexpr int kWaitCursor = 1;
// Posted on an activation; activations waiting one behind another post it once.
constexpr int kFocusRebuild = rt::event::FirstProgramEvent + 1;
// FormatRow cuts each row's text to this many characters before storing it.
constexpr std::size_t kDisplayTextLength = 255;

// The key that Remembered, Remember and Forget look rows up by: the first two fields of the
// remembered-row record, which Remembered fills before each lookup.
const rt::Key& LoadedKey() {
  static const rt::Key key = {rt::KeyField(1), rt::KeyField(2)};
  return key;
}

// The stored position, clipped, so it compares equal to a clipped position read from the file and
// can be passed to Reget.
std::string PositionText(const rt::String<1024>& position) {
  return std::string(rt::Clip(position.View()));
}

}  // namespace

// The toolbar client

void RelationTreeToolbar::OnToolbarButton(int button) {
  // Every button in the Insert through Delete range acts on the selected row, which
  // RunWithSelectedRow first makes the press row that the actions read.
  if (button >= fw::kToolbarInsert && button <= fw::kToolbarDelete) {
    tree_.RunWithSelectedRow([&] {
      if (button == fw::kToolbarInsert) tree_.RequestInsert();
      if (button == fw::kToolbarChange) tree_.RequestChange();
      if (button == fw::kToolbarDelete) tree_.RequestDelete();
    });
    return;
  }
  // Top and Bottom move one level up, backwards or forwards. PageUp and PageDown move to the
  // previous or next row of the same level, and Up and Down move one row. Any other button goes to
  // the base client.
  switch (button) {
    case fw::kToolbarBottom:
      tree_.RunWithSelectedRow([&] { tree_.NextParentRecord(); });
      return;
    case fw::kToolbarTop:
      tree_.RunWithSelectedRow([&] { tree_.GoToParent(); });
      return;
    case fw::kToolbarPageDown:
      tree_.RunWithSelectedRow([&] { tree_.NextSimilarRecord(); });
      return;
    case fw::kToolbarPageUp:
      tree_.RunWithSelectedRow([&] { tree_.PriorSimilarRecord(); });
      return;
    case fw::kToolbarDown:
      tree_.RunWithSelectedRow([&] { tree_.NextRecord(); });
      return;
    case fw::kToolbarUp:
      tree_.RunWithSelectedRow([&] { tree_.PriorRecord(); });
      return;
    default:
      fw::ToolbarClient::OnToolbarButton(button);
  }
}

// Set-up and tear-down

RelationTreeController::RelationTreeController(const RelationTreeSpec& spec, rt::Window* window,
                                               RelationTreeRow& row, rt::Queue& queue)
    : ProcedureController(spec.procedure),
      RelationTreeQueue(queue),
      REL1(row),
      spec_(spec),
      window_(window) {}

// The order matters here. The files open before the window, so a failed open is known by the time
// the window exists. The first tree is built before OpenWindow, and the close for a failed load is
// posted only after it.
fw::Level RelationTreeController::SetUp() {
  if (const fw::Level level = ProcedureController::SetUp(); level != fw::LevelContinue) {
    return level;
  }
  FIRSTFIELD = List();
  // A window called to select a record reports Cancelled when closed; otherwise it reports
  // Completed.
  AddButton(spec_.controls.close,
            REQUEST == fw::RequestSelect ? fw::ResponseCancelled : fw::ResponseCompleted);
  fw::RelationManager& opened = *spec_.opened();
  opened.RequestRelatedOpen();
  // A file that cannot be opened has been reported; the tree then reads nothing.
  if (opened.Open() != fw::LevelContinue) loadFailed_ = true;
  spec_.further()->EnsureInUse(fw::UseUntilThreadEnds);
  FILESOPENED = 1;
  // With nothing remembered and the expand-all flag clear, this builds the root row and the
  // top-level rows only.
  ContractAll();
  OpenWindow(window_);
  // Posted after OpenWindow so the close reaches an open window; LoadFailed does not post while
  // the window is not yet open.
  if (loadFailed_) rt::PostEvent(rt::event::CloseWindow);
  // Control 0 is the window itself; these are its minimum size while resizing.
  rt::SetControlProperty(0, rt::Prop::MinWidth, spec_.minWidth);
  rt::SetControlProperty(0, rt::Prop::MinHeight, spec_.minHeight);
  RESIZER.SetUp(fw::ResizeAutomatic);
  RESIZER.DEFERMOVES = 0;
  RESIZER.PrepareControls();
  SetResizer(RESIZER);
  // Loaded into the list's icon slots 1, 2 and 3 in this order.
  static constexpr std::array<std::string_view, 3> kIcons = {"~Closed.ico", "~Open.ico",
                                                             "~~open.ico"};
  for (int i = 1; i <= 3; ++i)
    rt::SetControlProperty(List(), rt::Prop::IconList, kIcons[i - 1], i);
  // Row 1, the root, starts selected.
  rt::SetControlProperty(List(), rt::Prop::Selected, 1);
  // The client joins the toolbar for the list; SetUpToolbar then gives it the buttons and selects
  // it.
  TOOLBAR.AddClient(TOOLBARCLIENT, List());
  SetUpToolbar();
  // These keys raise AlertKey events on the list, which OnFieldEvent handles.
  for (const int key : {kCtrlRight, kCtrlLeft, rt::key::MouseLeft2})
    rt::SetControlProperty(List(), rt::Prop::Alrt, key, rt::kAppendAlert);
  RegisterAlertKeys();
  return fw::LevelContinue;
}

// Hands the window's own Insert, Change, Delete and Help controls to the toolbar client, then
// makes it the client for the list.
void RelationTreeController::SetUpToolbar() {
  TOOLBARCLIENT.INSERTBUTTON = spec_.controls.insert;
  TOOLBARCLIENT.CHANGEBUTTON = spec_.controls.change;
  TOOLBARCLIENT.DELETEBUTTON = spec_.controls.remove;
  TOOLBARCLIENT.HELPBUTTON = spec_.controls.help;
  TOOLBAR.SelectClient(List());
}

void RelationTreeController::CloseFiles() {
  spec_.opened()->Close();
}

// Events

fw::Level RelationTreeController::OnEvent() {
  // Reset on each event, so a missing record is reported at most once per event, however many
  // reads find it gone.
  goneReported_ = false;
  const fw::Level level = ProcedureController::OnEvent();
  // A record found gone during the event triggers one rebuild after all handling is done. It keeps
  // the selected row index and does no search.
  if (rebuildAfterEvent_) {
    rebuildAfterEvent_ = false;
    Rebuild(false);
  }
  return level;
}

fw::Level RelationTreeController::OnFieldEvent() {
  const bool onList = rt::EventControl() == List();
  if (onList && rt::CurrentEvent() == rt::event::AlertKey) {
    const int key = rt::EventKeyCode();
    if (key == kCtrlRight || key == kCtrlLeft) {
      // ExpandBranch and ContractBranch read the press row, so it is set to the selected row
      // before the event is posted.
      SetPressRow(SelectedRow());
      rt::PostEvent(key == kCtrlRight ? rt::event::Expanded : rt::event::Contracted, List());
    } else if (key == rt::key::MouseLeft2) {
      // A double click changes the selected row's record, through RunAction.
      RequestChange();
    }
  }
  const fw::Level level = ProcedureController::OnFieldEvent();
  // Both the list's own events and the posted ones end here, after the base handling.
  if (onList && rt::CurrentEvent() == rt::event::Expanded) ExpandBranch();
  if (onList && rt::CurrentEvent() == rt::event::Contracted) ContractBranch();
  return level;
}

fw::Level RelationTreeController::OnAccepted() {
  const int control = rt::AcceptedControl();
  const TreeControls& c = spec_.controls;
  // Expand and contract rebuild the whole tree, so the wait cursor covers the base handling and
  // the rebuild.
  const bool all = control == c.expand || control == c.contract;
  if (all) rt::SetMouseCursor(kWaitCursor);
  const fw::Level level = ProcedureController::OnAccepted();
  // Before any tree button acts, the components are updated and the press row is set to the
  // selected row.
  if (all || control == c.insert || control == c.change || control == c.remove) {
    UpdateComponents();
    SetPressRow(SelectedRow());
  }
  if (control == c.expand) ExpandAll();
  if (control == c.contract) ContractAll();
  if (all) rt::SetMouseCursor(0);
  if (control == c.insert) RequestInsert();
  if (control == c.change) RequestChange();
  if (control == c.remove) RequestDelete();
  return level;
}

fw::Level RelationTreeController::OnNewSelection() {
  const fw::Level level = ProcedureController::OnNewSelection();
  const int key = rt::EventKeyCode();
  // The menu opens only on a right click or the Apps key over the list.
  if (rt::EventControl() != List() || (key != rt::key::MouseRight && key != rt::key::Apps)) {
    return level;
  }
  // Results 1 to 5 map to insert, change, delete, expand all and contract all; any other result
  // does nothing.
  switch (rt::ShowPopupMenu(spec_.popup)) {
    case 1:
      RequestInsert();
      break;
    case 2:
      RequestChange();
      break;
    case 3:
      RequestDelete();
      break;
    case 4:
      ExpandAll();
      break;
    case 5:
      ContractAll();
      break;
    default:
      break;
  }
  return level;
}

fw::Level RelationTreeController::OnWindowEvent() {
  const fw::Level level = ProcedureController::OnWindowEvent();
  // Several GainFocus events before the posted one is handled post it only once, because the flag
  // is cleared only when that event arrives.
  if (rt::CurrentEvent() == rt::event::GainFocus && !focusRebuildPosted_) {
    focusRebuildPosted_ = true;
    rt::PostEvent(kFocusRebuild);
  } else if (rt::CurrentEvent() == kFocusRebuild) {
    focusRebuildPosted_ = false;
    // The selected record's level and position are kept so the rebuild reselects it even if rows
    // shift. With no readable row, no search is made.
    TreeRow = SelectedRow();
    if (ReadRow(TreeRow)) {
      ReselectLevel = REL1.LEVEL;
      ReselectPosition = PositionText(REL1.POSITION);
    } else {
      ReselectLevel = 0;
      ReselectPosition.clear();
    }
    RefreshAfterEdit();
  }
  return level;
}

// Rows and the list

int64_t RelationTreeController::PressRow() const {
  return rt::AsInteger(rt::GetControlProperty(List(), rt::Prop::ListPressRow).View());
}

void RelationTreeController::SetPressRow(int64_t row) const {
  rt::SetControlProperty(List(), rt::Prop::ListPressRow, row);
}

int64_t RelationTreeController::SelectedRow() const {
  return rt::ListChoice(List());
}

// Row 0 and below are never read. GetAt fails past the last row, which is what ends the loops that
// walk the list.
bool RelationTreeController::ReadRow(int64_t row) {
  return row >= 1 && RelationTreeQueue.GetAt(row);
}

// A control counts as disabled when its Disable property reads non-zero; the record actions then
// return at once.
bool RelationTreeController::Disabled(int control) const {
  return rt::AsInteger(rt::GetControlProperty(control, rt::Prop::Disable).View()) != 0;
}

void RelationTreeController::RunWithSelectedRow(const std::function<void()>& routine) {
  SetPressRow(SelectedRow());
  routine();
}

// Building

void RelationTreeController::LoadTree() {
  // The tree's reads run back to back: one read transaction serves them.
  const rt::ReadBatch batch;
  ++builds_;
  // Row 1 is always the root: a cleared row with the spec's root text, the default colours and the
  // root icon.
  REL1.Clear();
  REL1.DISPLAY = spec_.rootText;
  REL1.NORMALFG = kDefaultColor;
  REL1.NORMALBG = kDefaultColor;
  REL1.SELECTEDFG = kDefaultColor;
  REL1.SELECTEDBG = kDefaultColor;
  REL1.ICON = kTreeIconRoot;
  RelationTreeQueue.Add();
  // After a failed open nothing is read. A level that fails while loading closes the window.
  if (!loadFailed_ && !LoadLevel(1)) LoadFailed();
}

// The table has reported the failure; the window closes and reads nothing more.
void RelationTreeController::LoadFailed() {
  // OPENED guards the post. During SetUp's first load the window is not open yet, and SetUp posts
  // the close itself once it is.
  loadFailed_ = true;
  if (OPENED) rt::PostEvent(rt::event::CloseWindow);
}

// The top level reads its whole file in its current order. A lower level starts its key at the
// parent's value and reads that parent's children. Returns true at end of file or when the
// children end, and false on a read error or a failed AddRow.
bool RelationTreeController::LoadLevel(int level) {
  fw::FileManager& table = *Level(level).table();
  int64_t parentKey = 0;
  if (level > 1) parentKey = SetLink(level);
  if (table.EnsureInUse(fw::UseUntilThreadEnds) != fw::LevelContinue) return false;
  if (level == 1) {
    table.FILE->Set();
  } else {
    table.FILE->SetFrom(table.FILE->Key(Level(level).key));
  }
  for (;;) {
    const fw::Level read = table.ReadNext();
    // End of file counts as success; any other stop counts as a failure.
    if (read != fw::LevelContinue) return table.AtEndOfFile();
    // The key starts at the parent's value, so the first record with another link ends this
    // parent's children.
    if (level > 1 && table.FILE->Field(Level(level).link).Integer() != parentKey) return true;
    if (!AddRow(level)) return false;
  }
}

// Copies the parent record's value into the child's link field and clears the child's other key
// field, so a SetFrom on the key starts at that parent's children. For example, a parent value of
// 12 sets link 12 and returns 12 for LoadLevel and HasChildren to compare against.
int64_t RelationTreeController::SetLink(int childLevel) {
  const TreeLevel& child = Level(childLevel);
  rt::FileInstance& parent = *Level(childLevel - 1).table()->FILE;
  rt::FileInstance& file = *child.table()->FILE;
  const int64_t value = parent.Field(child.parentValue).Integer();
  file.Field(child.link).Assign(rt::Cell::OfInteger(value));
  file.Field(child.other).Clear();
  return value;
}

bool RelationTreeController::AddRow(int level) {
  // The current record of this level's file; its position identifies both the row and its
  // remembered entry.
  const std::string position = Level(level).table()->FILE->Position();
  REL1.LOADED = 0;
  REL1.POSITION = position;
  REL1.LEVEL = level;
  // Rows at the lowest level are always leaves: they are inserted without probing and keep LOADED
  // 0.
  if (level == LowestLevel()) {
    FormatRow(level);
    InsertRow();
    return true;
  }
  // Outside expand all, an unremembered row stays contracted, and a single read only probes
  // whether it has a child.
  if (ExpandAllFlag == 0 && !Remembered(level, position)) {
    bool found = false;
    if (!HasChildren(level + 1, found)) return false;
    // A negative level marks a contracted row with children (closed icon). Without children the
    // row keeps its positive level, with LOADED 0.
    if (found) REL1.LEVEL = -level;
    FormatRow(level);
    InsertRow();
    return true;
  }
  // During expand all each expanded row is remembered, so later rebuilds reopen it.
  if (ExpandAllFlag != 0) Remember(level, position);
  REL1.LEVEL = level;
  REL1.LOADED = 1;
  FormatRow(level);
  InsertRow();
  // The children follow straight after this row because InsertRow adds after the queue pointer.
  return LoadLevel(level + 1);
}

// Reads one record at the parent's key. found is true only if that record belongs to the parent.
// Returns false only on a read error.
bool RelationTreeController::HasChildren(int level, bool& found) {
  fw::FileManager& table = *Level(level).table();
  const int64_t parentKey = SetLink(level);
  if (table.EnsureInUse(fw::UseUntilThreadEnds) != fw::LevelContinue) return false;
  table.FILE->SetFrom(table.FILE->Key(Level(level).key));
  const fw::Level read = table.ReadNext();
  if (read != fw::LevelContinue) return table.AtEndOfFile();
  found = table.FILE->Field(Level(level).link).Integer() == parentKey;
  return true;
}

void RelationTreeController::FormatRow(int level) {
  const RowLook look = Level(level).format();
  DisplayText = look.text.substr(0, kDisplayTextLength);
  REL1.DISPLAY = DisplayText;
  REL1.NORMALFG = look.colors[0];
  REL1.NORMALBG = look.colors[1];
  REL1.SELECTEDFG = look.colors[2];
  REL1.SELECTEDBG = look.colors[3];
  if (level == LowestLevel()) {
    REL1.ICON = kTreeIconClosed;
  } else {
    // The root never passes through here; a level of 0 would get icon 0.
    REL1.ICON = REL1.LEVEL > 0 ? kTreeIconOpen : REL1.LEVEL < 0 ? kTreeIconClosed : 0;
  }
}

// Adds just after the current queue pointer, so rows follow the row last read or added. Children
// loaded by ExpandBranch therefore land directly below their parent in the middle of the list.
void RelationTreeController::InsertRow() {
  RelationTreeQueue.AddAt(RelationTreeQueue.Pointer() + 1);
}

bool RelationTreeController::Remembered(int level, const std::string& position) {
  LOADEDROW.LOADEDLEVEL = level;
  LOADEDROW.LOADEDPOSITION = position;
  // The lookup fields stay set, so Remember can add this exact entry when none is found.
  return LoadedRowsQueue.GetByKey(LoadedKey());
}

void RelationTreeController::Remember(int level, const std::string& position) {
  // Adds only when absent, so a level and position are never remembered twice.
  if (!Remembered(level, position)) LoadedRowsQueue.AddByKey(LoadedKey());
}

void RelationTreeController::Forget(int level, const std::string& position) {
  // Deletes the entry GetByKey just found.
  if (Remembered(level, position)) LoadedRowsQueue.Delete();
}

// Expanding and contracting

bool RelationTreeController::Reread(int level, const std::string& position, bool watch) {
  rt::FileInstance& file = *Level(level).table()->FILE;
  // With watch set, the record is watched before it is re-fetched, as ChangeEntry does before its
  // form.
  if (watch) file.Watch();
  if (file.Reget(position)) return true;
  RecordGone(level);
  return false;
}

void RelationTreeController::RecordGone(int level) {
  if (!goneReported_) {
    goneReported_ = true;
    fw::AppErrorHandler.ReportForFile(fw::msg::RecordNotAvailable,
                                      Level(level).table()->GetFileName());
  }
  // Any missing record makes OnEvent rebuild the tree once the event is handled.
  rebuildAfterEvent_ = true;
}

void RelationTreeController::ExpandBranch() {
  const rt::ReadBatch batch;
  TreeRow = PressRow();
  // Skips the root, rows already loaded and unreadable rows. A leaf row passes this check and is
  // marked loaded, but no child level is read for it.
  if (!ReadRow(TreeRow) || REL1.LOADED != 0 || REL1.LEVEL == 0) return;
  const int level = std::abs(static_cast<int>(REL1.LEVEL));
  const std::string position = PositionText(REL1.POSITION);
  // If the record has gone, nothing changes and the rebuild after the event fixes the list.
  if (!Reread(level, position)) return;
  REL1.LEVEL = level;
  REL1.LOADED = 1;
  Remember(level, position);
  FormatRow(level);
  RelationTreeQueue.Put();
  // Children are inserted right after the press row, which ReadRow left as the queue pointer.
  if (level < LowestLevel() && !LoadLevel(level + 1)) LoadFailed();
}

void RelationTreeController::ContractBranch() {
  TreeRow = PressRow();
  // Only loaded rows contract; the root and unloaded rows are left as they are.
  if (!ReadRow(TreeRow) || REL1.LOADED == 0 || REL1.LEVEL == 0) return;
  const int level = std::abs(static_cast<int>(REL1.LEVEL));
  const std::string position = PositionText(REL1.POSITION);
  Forget(level, position);
  REL1.LEVEL = -level;
  REL1.LOADED = 0;
  // The level and LOADED change even when the record has gone, but the text and icon are refreshed
  // only when it can still be read.
  if (Reread(level, position)) FormatRow(level);
  RelationTreeQueue.Put();
  ContractedLevel = level;
  // Deletes the rows below deeper than the branch. For example, contracting a level-1 row at row 5
  // deletes rows 6 onwards, as each deletion shifts the next row up, until the next level-1 row
  // reaches row 6.
  while (RelationTreeQueue.GetAt(TreeRow + 1) && std::abs(REL1.LEVEL) > ContractedLevel)
    RelationTreeQueue.Delete();
}

// Rebuilding

void RelationTreeController::RefreshAfterEdit() {
  Rebuild(true);
}

// The selected row index and the scroll position survive the rebuild, clamped to the new row
// count. For example, row 40 selected in a rebuilt tree of 30 rows selects row 30. With search,
// the first row whose level and position match the kept ones is then selected.
void RelationTreeController::Rebuild(bool search) {
  const int64_t selected = SelectedRow();
  const int64_t top = rt::AsInteger(rt::GetControlProperty(List(), rt::Prop::VScrollPos).View());
  RelationTreeQueue.Free();
  LoadTree();
  if (selected != 0) {
    rt::SetControlProperty(List(), rt::Prop::Selected,
                           std::min(selected, RelationTreeQueue.Records()));
  }
  rt::SetControlProperty(List(), rt::Prop::VScrollPos, top);
  if (!search || ReselectLevel == 0) return;
  const int wanted = std::abs(static_cast<int>(ReselectLevel));
  for (int64_t row = 1; ReadRow(row); ++row) {
    if (std::abs(static_cast<int>(REL1.LEVEL)) == wanted &&
        PositionText(REL1.POSITION) == ReselectPosition) {
      rt::SelectControl(List(), row);
      return;
    }
  }
}

// With all remembered rows dropped and the flag set, every row above the lowest level loads its
// children and is remembered. The flag is cleared again so later rebuilds reopen only the
// remembered rows.
void RelationTreeController::ExpandAll() {
  RelationTreeQueue.Free();
  LoadedRowsQueue.Free();
  ExpandAllFlag = 1;
  LoadTree();
  ExpandAllFlag = 0;
}

// With nothing remembered, only the root and the top-level rows remain.
void RelationTreeController::ContractAll() {
  RelationTreeQueue.Free();
  LoadedRowsQueue.Free();
  LoadTree();
}

// Record actions

void RelationTreeController::RequestInsert() {
  TreeAction = fw::RequestInsert;
  RunAction();
}

void RelationTreeController::RequestChange() {
  TreeAction = fw::RequestChange;
  RunAction();
}

void RelationTreeController::RequestDelete() {
  TreeAction = fw::RequestDelete;
  RunAction();
}

// A form can set NavigationRequest to move to another record and repeat the same action there. A
// toolbar insert moves to the parent and switches the loop to inserting. Each pass makes the
// selected row the press row again.
void RelationTreeController::RunAction() {
  for (;;) {
    NavigationRequest = 0;
    SetPressRow(SelectedRow());
    if (TreeAction == fw::RequestInsert) {
      InsertEntry();
    } else if (TreeAction == fw::RequestDelete) {
      DeleteEntry();
    } else {
      ChangeEntry();
    }
    switch (NavigationRequest) {
      case 0:
        return;
      case fw::kToolbarDown:
        NextRecord();
        break;
      case fw::kToolbarUp:
        PriorRecord();
        break;
      case fw::kToolbarPageDown:
        NextSimilarRecord();
        break;
      case fw::kToolbarPageUp:
        PriorSimilarRecord();
        break;
      case fw::kToolbarTop:
        GoToParent();
        break;
      case fw::kToolbarBottom:
        NextParentRecord();
        break;
      case fw::kToolbarInsert:
        GoToParent();
        TreeAction = fw::RequestInsert;
        break;
      default:
        break;
    }
  }
}

void RelationTreeController::CallForm(int level, int request) {
  // The form reads PendingRequest; LastResponse afterwards tells whether it completed.
  PendingRequest = static_cast<uint8_t>(request);
  Level(level).form();
}

void RelationTreeController::ChangeEntry() {
  if (Disabled(spec_.controls.change)) return;
  TreeRow = PressRow();
  if (!ReadRow(TreeRow) || REL1.LEVEL == 0) return;
  const int level = std::abs(static_cast<int>(REL1.LEVEL));
  if (!Reread(level, PositionText(REL1.POSITION), true)) return;
  CallForm(level, fw::RequestChange);
  if (LastResponse != fw::ResponseCompleted) return;
  ReselectLevel = level;
  // Taken from the file after the form, so the rebuild reselects the record even if the change
  // moved its position.
  ReselectPosition = rt::Clip(Level(level).table()->FILE->Position());
  RefreshAfterEdit();
}

void RelationTreeController::DeleteEntry() {
  if (Disabled(spec_.controls.remove)) return;
  TreeRow = PressRow();
  if (!ReadRow(TreeRow) || REL1.LEVEL == 0) return;
  const int level = std::abs(static_cast<int>(REL1.LEVEL));
  if (!Reread(level, PositionText(REL1.POSITION))) return;
  CallForm(level, fw::RequestDelete);
  if (LastResponse == fw::ResponseCompleted) RefreshAfterEdit();
}

// Walks up past lowest-level rows, so an insert on a leaf adds a sibling under that leaf's parent;
// any other row is returned unchanged. For example, leaves at rows 6 and 7 below a row 5 return 5
// from row 7.
int64_t RelationTreeController::ParentRow(int64_t row) {
  while (ReadRow(row) && std::abs(static_cast<int>(REL1.LEVEL)) == LowestLevel())
    --row;
  return row;
}

void RelationTreeController::InsertEntry() {
  if (Disabled(spec_.controls.insert)) return;
  TreeRow = PressRow();
  if (!ReadRow(TreeRow)) return;
  // On the root, the insert goes into the top level with nothing to link to.
  if (REL1.LEVEL == 0) {
    Level(1).table()->PrepareNewRecord(false);
    CallForm(1, fw::RequestInsert);
    if (LastResponse != fw::ResponseCompleted) return;
    // Nothing is searched, so the root row stays selected.
    ReselectLevel = 0;
    ReselectPosition.clear();
    RefreshAfterEdit();
    return;
  }
  if (!ReadRow(ParentRow(TreeRow))) return;
  const int parent = std::abs(static_cast<int>(REL1.LEVEL));
  const std::string parentPosition = PositionText(REL1.POSITION);
  // When the lowest level is the top level, the walk ends on the root (level 0) and nothing is
  // inserted.
  if (parent == 0 || !Reread(parent, parentPosition)) return;
  const int child = parent + 1;
  fw::FileManager& table = *Level(child).table();
  table.FILE->Clear();
  // Set after Clear so the new record already carries the parent's value when the form opens.
  SetLink(child);
  table.PrepareNewRecord(true);
  CallForm(child, fw::RequestInsert);
  if (LastResponse != fw::ResponseCompleted) return;
  ReselectLevel = child;
  ReselectPosition = rt::Clip(table.FILE->Position());
  // The parent opens, so that the new row is in the tree and selected.
  Remember(parent, parentPosition);
  RefreshAfterEdit();
}

// Navigation

void RelationTreeController::NextRecord() {
  // Expands the press row, which callers set to the selected row, so the next row is its first
  // child when it has one. No move happens on the last row.
  ExpandBranch();
  const int64_t selected = SelectedRow();
  if (selected >= 1 && selected < RelationTreeQueue.Records()) {
    rt::SelectControl(List(), selected + 1);
  }
}

// Lands on the deepest last visible row before the selection, expanding as it goes. For example,
// with row 4 contracted over three leaves and row 5 selected, expanding row 4 adds rows 5 to 7.
// TreeRow becomes 7, which adds nothing more, and row 7 is selected.
void RelationTreeController::PriorRecord() {
  const int64_t selected = SelectedRow();
  if (selected <= 1) return;
  const rt::ReadBatch batch;
  TreeRow = selected - 1;
  for (;;) {
    const int64_t before = RelationTreeQueue.Records();
    SetPressRow(TreeRow);
    ExpandBranch();
    const int64_t added = RelationTreeQueue.Records() - before;
    if (added == 0) break;
    TreeRow += added;
  }
  rt::SelectControl(List(), TreeRow);
}

void RelationTreeController::NextSimilarRecord() {
  if (!ReadRow(SelectedRow())) return;
  SearchLevel = static_cast<uint8_t>(std::abs(static_cast<int>(REL1.LEVEL)));
  FindNextAtLevel();
}

void RelationTreeController::PriorSimilarRecord() {
  if (!ReadRow(SelectedRow())) return;
  SearchLevel = static_cast<uint8_t>(std::abs(static_cast<int>(REL1.LEVEL)));
  FindPriorAtLevel();
}

// Moves to the next row one level up, expanding shallower rows on the way; rows of level 1 do not
// move.
void RelationTreeController::NextParentRecord() {
  if (!ReadRow(SelectedRow())) return;
  const int level = std::abs(static_cast<int>(REL1.LEVEL));
  if (level <= 1) return;
  SearchLevel = static_cast<uint8_t>(level - 1);
  FindNextAtLevel();
}

// Searches backwards for the first row one level up, which is the selected row's parent.
void RelationTreeController::GoToParent() {
  if (!ReadRow(SelectedRow())) return;
  const int level = std::abs(static_cast<int>(REL1.LEVEL));
  if (level <= 1) return;
  SearchLevel = static_cast<uint8_t>(level - 1);
  FindPriorAtLevel();
}

void RelationTreeController::FindNextAtLevel() {
  const rt::ReadBatch batch;
  // Starts after the queue pointer, which ReadRow left on the selected row. Deeper rows are
  // skipped, and shallower rows are expanded so their children are searched next. With no match
  // the selection stays.
  for (int64_t row = RelationTreeQueue.Pointer() + 1; ReadRow(row); ++row) {
    const int level = std::abs(static_cast<int>(REL1.LEVEL));
    if (level > SearchLevel) continue;
    if (level == SearchLevel) {
      rt::SelectControl(List(), row);
      return;
    }
    SetPressRow(row);
    ExpandBranch();
  }
}

void RelationTreeController::FindPriorAtLevel() {
  const rt::ReadBatch batch;
  for (int64_t row = RelationTreeQueue.Pointer() - 1; ReadRow(row); --row) {
    const int level = std::abs(static_cast<int>(REL1.LEVEL));
    if (level > SearchLevel) continue;
    if (level == SearchLevel) {
      rt::SelectControl(List(), row);
      return;
    }
    const int64_t before = RelationTreeQueue.Records();
    SetPressRow(row);
    ExpandBranch();
    // Moves the row past the rows just inserted so the decrement lands on the last of them. For
    // example, expanding row 10 adds rows 11 to 13, so row becomes 14 and the next pass reads 13.
    row += RelationTreeQueue.Records() - before + (RelationTreeQueue.Records() > before ? 1 : 0);
  }
}

// The procedure

void RunRelationTree(const RelationTreeSpec& spec) {
  // The resource is registered once per module. A failed registration is written to standard
  // error, and the window is still constructed.
  if (!rt::FindWindowResource(spec.module, kRelationTreeLabel) &&
      !rt::RegisterWindowResource(spec.module, kRelationTreeLabel, spec.resource())) {
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
  }
  // The row and the queue live in this frame for the whole run. The controller keeps references to
  // both, and the window binds kRelationTreeQueue to the queue.
  RelationTreeRow row;
  rt::Queue queue{row};
  rt::Window* window =
      rt::ConstructMdiWindow(spec.module, kRelationTreeLabel, {{kRelationTreeQueue, {}, &queue}});
  RelationTreeController controller(spec, window, row, queue);
  RunWindowProcedure(controller, window);
}

}  // namespace school
