/*
 * Carries out in-place editing of a browse list's rows. PlanEditKey decides, from the edit state
 * and the list's TABACTION, ARROWACTION, ENTERACTION and DELETEACTION, what an editing key does,
 * and the controller then carries out that plan. Start re-reads the selected record with WATCH,
 * keeps the primary file's state and each editable cell's text, greys read-only coloured cells and
 * opens an editor over the cell. While a row is edited, HandleEvent sends the editor's alert keys
 * to ActOnKey, and treats another row's selection, a scroll or focus moving away as leaving the
 * row. Finish saves, asks or drops, and End undoes what Start set up; SetUp must come first, since
 * every path dereferences the list.
 */
#include "framework/window/cell_edit_controller.h"

#include <algorithm>
#include <cstdlib>

#include "framework/base/error_manager.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/window/browse_manager.h"
#include "runtime/data/error.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/list/list_geometry.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "runtime/ui/window/window.h"

namespace fw {
namespace {

// An unchanged row needs neither a save nor the question, whatever the action says.
RowFinish SaveOrAsk(bool ask, bool changed) {
  if (!changed) return RowFinish::None;
  return ask ? RowFinish::Ask : RowFinish::Save;
}

// Tab steps right; at the last editable column it ends editing. TABACTION 1 saves even an
// unchanged row, and any other value asks only when the row changed. For example, with 3 columns
// and column 2 edited, the plan ends.
EditKeyPlan PlanTab(const EditKeyState& state, const EditKeyActions& actions) {
  EditKeyPlan plan;
  if (state.column + 1 < state.columns) {
    plan.column = state.column + 1;
    return plan;
  }
  plan.column = state.column;
  plan.end = true;
  plan.finish = actions.tab == 1 ? RowFinish::Save : SaveOrAsk(true, state.changed);
  return plan;
}

// With ArrowMoves set and no row beyond, the returned plan is taken but does nothing, so editing
// stays on the same cell. The low three bits decide between asking and saving. For example, arrow
// 0x19 with a row below and changes gives Ask, rowMove +1 and the same column; 0x08 alone gives
// Save and column 0.
EditKeyPlan PlanArrow(int direction, const EditKeyState& state, const EditKeyActions& actions) {
  EditKeyPlan plan;
  plan.column = state.column;
  const bool moves = (actions.arrow & ArrowMoves) != 0;
  if (moves && !state.rowToMoveTo) return plan;
  plan.finish = SaveOrAsk((actions.arrow & 0x07) == ArrowAsk, state.changed);
  if (!moves) {
    plan.end = true;
    return plan;
  }
  plan.rowMove = direction;
  plan.column = (actions.arrow & ArrowKeepsColumn) != 0 ? state.column : 0;
  return plan;
}

}  // namespace

// Shift+Tab stops at column 0 without ending. Enter asks when ENTERACTION is 1, else saves a
// changed row. With DELETEACTION 1 the Delete key is left to the editor; otherwise it drops the
// changes and then presses the list's Delete. Keys not listed are never taken.
EditKeyPlan PlanEditKey(int keyCode, const EditKeyState& state, const EditKeyActions& actions) {
  EditKeyPlan plan;
  plan.column = state.column;
  switch (keyCode) {
    case rt::key::Tab:
      return PlanTab(state, actions);
    case rt::key::ShiftTab:
      plan.column = std::max(state.column - 1, 0);
      return plan;
    case rt::key::Down:
      return PlanArrow(1, state, actions);
    case rt::key::Up:
      return PlanArrow(-1, state, actions);
    case rt::key::Enter:
      plan.finish = SaveOrAsk(actions.enter == 1, state.changed);
      plan.end = true;
      return plan;
    case rt::key::Escape:
      plan.finish = RowFinish::Drop;
      plan.end = true;
      return plan;
    case rt::key::Delete:
      if (actions.del == 1) {
        plan.taken = false;
        return plan;
      }
      plan.finish = RowFinish::Drop;
      plan.end = true;
      plan.pressDelete = true;
      return plan;
    default:
      plan.taken = false;
      return plan;
  }
}

// The default editor: a one-line entry made at run time over the cell, bound to a
// variable of the column's type and shown through its picture, so the runtime formats the
// value and deformats the typed text.
class EntryEditor : public CellEditor {
 public:
  // Storage is counted in max_align_t units, rounded up and one more, so the variable is aligned
  // for any type. For example, a 20-byte type with a 16-byte max_align_t gets 20/16+1 = 2 units.
  void Prepare(const rt::FieldType& type, std::string picture, std::vector<int> keys) {
    type_ = type;
    storage_.assign(rt::StorageSize(type) / sizeof(std::max_align_t) + 1, {});
    picture_ = std::move(picture);
    keys_ = std::move(keys);
  }
  // A control of 0 means creation failed; SetText and GetText then touch only the variable. Each
  // key is set as an alert, so the window reports it as an AlertKey event that HandleEvent hands
  // to ActOnKey.
  void CreateOver(int, const rt::Rect& cell) override {
    control_ = rt::CreateControl(0, rt::ControlKind::Entry);
    if (control_ == 0) return;
    rt::BindControl(control_, Variable(), picture_);
    rt::SetControlPosition(control_, cell);
    for (const int key : keys_)
      rt::SetControlProperty(control_, rt::Prop::Alrt, key, kAppendAlert);
    rt::UnhideControls(control_);
    rt::SelectControl(control_);
  }
  void SetText(const std::string& text) override {
    Variable().Assign(rt::Cell::OfText(text));
    if (control_ != 0) rt::DisplayControls(control_);
  }
  // The control's text is pulled into the variable first, deformatted through the picture, before
  // the variable's text is read.
  std::string GetText() const override {
    if (control_ != 0) rt::UpdateFromControls(control_);
    return Variable().Text();
  }
  void Destroy() override {
    if (control_ != 0) rt::DestroyControls(control_);
    control_ = 0;
  }

 private:
  static constexpr int kAppendAlert = 255;  // writing this alert slot appends a key

  // The reference points into storage_, which the next Prepare may move, so it must not be kept
  // across Prepare.
  rt::ValueRef Variable() const {
    return rt::ValueRef(type_, const_cast<std::max_align_t*>(storage_.data()));
  }

  rt::FieldType type_;
  std::vector<std::max_align_t> storage_;
  std::string picture_;
  std::vector<int> keys_;
  int control_ = 0;
};

namespace {

constexpr int64_t kGreyText = 0x80000011;  // the grey-text system colour

// Reads a control property as an integer; index picks the column for per-column properties.
int64_t ListProperty(int list, rt::Prop prop, int index = 0) {
  return rt::AsInteger(rt::GetControlProperty(list, prop, index).View());
}

}  // namespace

CellEditController::CellEditController() = default;

// Only editors given with freeUp are deleted; the shared entry is owned by entry_.
CellEditController::~CellEditController() {
  for (const Named& named : named_) {
    if (named.freeUp) delete named.editor;
  }
}

// The shared entry serves every editable column that was named with no editor of its own.
void CellEditController::SetUp(BrowseManager& list) {
  list_ = &list;
  entry_ = std::make_unique<EntryEditor>();
}

// Duplicates are kept, but CollectColumns uses the first entry for a queue field.
void CellEditController::AddEditColumn(CellEditor* editor, int queueField, bool freeUp) {
  named_.push_back({queueField, editor, freeUp && editor != nullptr});
}

int CellEditController::EditedColumn() const {
  return Editing() ? editable_[static_cast<std::size_t>(column_)].listColumn : 0;
}

EditKeyActions CellEditController::Actions() const {
  return {list_->TABACTION, list_->ARROWACTION, list_->ENTERACTION, list_->DELETEACTION};
}

// A change control number that is not in the window sets an error on this first read and counts as
// disabled. Otherwise Change is enabled only when it is neither disabled nor hidden.
bool CellEditController::ChangeEnabled() const {
  const int change = list_->CHANGECONTROL;
  if (change == 0) return false;
  rt::GetControlProperty(change, rt::Prop::Disable);
  if (rt::ErrorCode() != rt::NoError) return false;
  return ListProperty(change, rt::Prop::Disable) == 0 && ListProperty(change, rt::Prop::Hide) == 0;
}

// The list's shown columns, each editable unless its queue field was given no editor.
void CellEditController::CollectColumns() {
  // The first column whose field number is 0 ends the list. Zero-width columns are skipped, and so
  // are columns named read-only.
  editable_.clear();
  const int list = list_->ListControl();
  for (int c = 1;; ++c) {
    const int field = static_cast<int>(ListProperty(list, rt::Prop::ColumnFieldNumber, c));
    if (field == 0) break;
    if (ListProperty(list, rt::Prop::ColumnWidth, c) == 0) continue;
    const auto named = std::find_if(named_.begin(), named_.end(),
                                    [field](const Named& n) { return n.queueField == field; });
    if (named != named_.end() && named->editor == nullptr) continue;
    editable_.push_back({c, field, named != named_.end() ? named->editor : nullptr});
  }
}

// The editable column nearest the list column; the left one on a tie.
int CellEditController::NearestEditable(int listColumn) const {
  // The result is an index into editable_, and the strict < keeps the left one on a tie. For
  // example, with editable list columns 2 and 4 and column 3 pressed, index 0 (column 2) is
  // returned.
  int best = 0;
  for (std::size_t n = 1; n < editable_.size(); ++n) {
    const auto distance = [listColumn](const Column& c) {
      return std::abs(c.listColumn - listColumn);
    };
    if (distance(editable_[n]) < distance(editable_[static_cast<std::size_t>(best)]))
      best = static_cast<int>(n);
  }
  return best;
}

// Editing starts only on the selected row; a double-click starts at the column nearest the one
// pressed. LevelUser is returned even when Start was refused by ReadSelected, which has already
// shown its message.
Level CellEditController::HandleListKey(int key) {
  if (list_ == nullptr || Editing()) return LevelContinue;
  if (key != rt::key::Enter && key != rt::key::CtrlEnter && key != rt::key::MouseLeft2)
    return LevelContinue;
  if (!ChangeEnabled() || list_->SelectedRow() == 0) return LevelContinue;
  CollectColumns();
  if (editable_.empty()) return LevelContinue;
  const int pressed =
      static_cast<int>(ListProperty(list_->ListControl(), rt::Prop::ListPressColumn));
  Start(key == rt::key::MouseLeft2 ? NearestEditable(pressed) : 0);
  return LevelUser;
}

Level CellEditController::StartEditing() {
  if (list_ == nullptr || Editing() || list_->SelectedRow() == 0) return LevelContinue;
  CollectColumns();
  if (editable_.empty()) return LevelContinue;
  Start(0);
  return LevelUser;
}

// The row's record is read again (WATCH) and the row shows it as read; the state saved
// keeps the version a later save is checked against.
Level CellEditController::Start(int editable) {
  // The queue entry is rewritten from the re-read buffers before original_ is taken, so changes
  // are measured against the stored record. row_ must be set before CellText and
  // GreyReadOnlyCells, which both read it.
  if (list_->ReadSelected() != LevelContinue) return LevelUser;
  const int64_t row = list_->SelectedRow();
  rt::Queue& queue = list_->ListQueue();
  queue.GetAt(row);
  list_->FillQueueRecord();
  queue.Put();
  state_ = list_->PRIMARY->ME->SaveState();
  row_ = row;
  original_.clear();
  for (std::size_t n = 0; n < editable_.size(); ++n)
    original_.push_back(CellText(static_cast<int>(n)));
  GreyReadOnlyCells(true);
  OpenEditor(editable);
  return LevelContinue;
}

// Each call loads row_'s entry into the queue buffer, overwriting whatever it held.
std::string CellEditController::CellText(int editable) const {
  rt::Queue& queue = list_->ListQueue();
  queue.GetAt(row_);
  return queue.Field(editable_[static_cast<std::size_t>(editable)].queueField).Text();
}

// The runtime has no public operation for a list cell's rectangle: it is worked out from
// the list's place, frame, header, line height and column widths (a page-wise list shows
// its queue from the first entry).
rt::Rect CellEditController::CellRect(int listColumn) const {
  const int list = list_->ListControl();
  const rt::Rect place = rt::GetControlPosition(list);
  const int lineHeight = static_cast<int>(ListProperty(list, rt::Prop::LineHeight));
  int x = place.x + rt::kListFrame;
  for (int c = 1; c < listColumn; ++c)
    x += static_cast<int>(ListProperty(list, rt::Prop::ColumnWidth, c));
  // The row is (row_ - 1) lines below the header, because the page-wise queue starts at the top
  // line. For example, row 3 with 12-pixel lines is 24 pixels below the header; hidden columns add
  // their width of 0 to x.
  const int y = place.y + rt::kListFrame +
                static_cast<int>(ListProperty(list, rt::Prop::HeaderHeight)) +
                static_cast<int>(row_ - 1) * lineHeight;
  return {x, y, static_cast<int>(ListProperty(list, rt::Prop::ColumnWidth, listColumn)),
          lineHeight};
}

// The shared entry is prepared again for each column with the queue field's type and the column's
// picture. Delete is an alert only when DELETEACTION is not 1, matching PlanEditKey.
// editorControl_ is whatever has focus once the editor is made, and is 0 without a running window.
void CellEditController::OpenEditor(int editable) {
  column_ = editable;
  const Column& column = editable_[static_cast<std::size_t>(editable)];
  open_ = column.editor;
  if (open_ == nullptr) {
    std::vector<int> keys = {rt::key::Tab, rt::key::ShiftTab, rt::key::Down,
                             rt::key::Up,  rt::key::Enter,    rt::key::Escape};
    if (list_->DELETEACTION != 1) keys.push_back(rt::key::Delete);
    const int list = list_->ListControl();
    entry_->Prepare(
        list_->ListQueue().Field(column.queueField).Type(),
        rt::AsText(rt::GetControlProperty(list, rt::Prop::ColumnPicture, column.listColumn).View()),
        std::move(keys));
    open_ = entry_.get();
  }
  open_->CreateOver(list_->ListControl(), CellRect(column.listColumn));
  open_->SetText(CellText(editable));
  const rt::Window* window = rt::RunningWindow();
  editorControl_ = window ? window->focus : 0;
}

void CellEditController::CloseEditor() {
  if (open_ != nullptr) open_->Destroy();
  open_ = nullptr;
  editorControl_ = 0;
}

// Read-only cells with colour fields show grey text while the row is edited.
void CellEditController::GreyReadOnlyCells(bool grey) {
  // Restoring writes back the exact colours saved, then forgets them.
  rt::Queue& queue = list_->ListQueue();
  queue.GetAt(row_);
  if (!grey) {
    for (const auto& [field, colour] : colours_)
      queue.Field(field).Assign(rt::Cell::OfInteger(colour));
    colours_.clear();
    queue.Put();
    return;
  }
  // Each greyed slot's old value is saved first, so End can put it back.
  const int list = list_->ListControl();
  for (int c = 1;; ++c) {
    const int field = static_cast<int>(ListProperty(list, rt::Prop::ColumnFieldNumber, c));
    if (field == 0) break;
    const bool editable = std::any_of(editable_.begin(), editable_.end(),
                                      [c](const Column& e) { return e.listColumn == c; });
    if (editable || ListProperty(list, rt::Prop::ColumnColor, c) == 0) continue;
    for (const int slot : {field + 1, field + 3}) {  // the text and the selected text
      colours_.emplace_back(slot, queue.Field(slot).Integer());
      queue.Field(slot).Assign(rt::Cell::OfInteger(static_cast<int32_t>(kGreyText)));
    }
  }
  queue.Put();
}

// Only the open column is written. ActOnKey and LeaveRow reach this through RowChanged before
// switching cells or leaving, so every edited cell lands in the queue.
void CellEditController::UpdateBuffers() {
  if (!Editing() || open_ == nullptr) return;
  const std::string text = open_->GetText();
  rt::Queue& queue = list_->ListQueue();
  queue.GetAt(row_);
  queue.Field(editable_[static_cast<std::size_t>(column_)].queueField)
      .Assign(rt::Cell::OfText(text));
  queue.Put();
}

// The row counts as changed when any editable cell's text differs from the text taken at Start or
// at the last save.
bool CellEditController::RowChanged() {
  UpdateBuffers();
  for (std::size_t n = 0; n < editable_.size(); ++n) {
    if (CellText(static_cast<int>(n)) != original_[n]) return true;
  }
  return false;
}

// 0 when the row may be left; else editing stays on the cell.
Level CellEditController::Finish(RowFinish finish) {
  // For Ask, a LevelContinue answer saves, LevelCancel drops the changes and lets the row be left,
  // and any other answer keeps editing.
  switch (finish) {
    case RowFinish::Save:
      return Save();
    case RowFinish::Ask: {
      ErrorManager& errors = *list_->PRIMARY->ME->ERRORS;
      const Level answer = errors.Report(msg::SaveChanges);
      if (answer == LevelContinue) return Save();
      if (answer != LevelCancel) return LevelNotify;
      Drop();
      return LevelContinue;
    }
    case RowFinish::Drop:
      Drop();
      return LevelContinue;
    case RowFinish::None:
      break;
  }
  return LevelContinue;
}

// The row's values go into the record as re-read (fields the list lacks keep their stored
// values) and through the primary relation's Update; success shows the row as stored.
Level CellEditController::Save() {
  // Restoring the state taken at Start puts back the record as re-read, which Update checks
  // against. Selecting row_ and calling OnNewSelection before Update makes the list act on the
  // edited row. A failed Update keeps editing; success re-reads the row and resets original_, so
  // it counts as unchanged.
  UpdateBuffers();
  FileManager& file = *list_->PRIMARY->ME;
  file.RestoreState(state_);
  state_ = file.SaveState();  // kept for another try when this one fails
  rt::SetControlProperty(list_->ListControl(), rt::Prop::Selected, row_);
  list_->OnNewSelection();
  const Level level = list_->PRIMARY->Update();
  if (level != LevelContinue) return level;
  list_->RefreshSelectedRow();
  for (std::size_t n = 0; n < editable_.size(); ++n)
    original_[n] = CellText(static_cast<int>(n));
  return LevelContinue;
}

// Drop only puts the original texts back; editing goes on until End.
void CellEditController::Drop() {
  rt::Queue& queue = list_->ListQueue();
  queue.GetAt(row_);
  for (std::size_t n = 0; n < editable_.size(); ++n)
    queue.Field(editable_[n].queueField).Assign(rt::Cell::OfText(original_[n]));
  queue.Put();
}

// Setting row_ to 0 turns Editing off; focus then returns to the list.
void CellEditController::End() {
  CloseEditor();
  GreyReadOnlyCells(false);
  if (state_ != 0) list_->PRIMARY->ME->FreeState(state_);
  state_ = 0;
  row_ = 0;
  rt::SelectControl(list_->ListControl());
}

// RowChanged also copies the editor's text into the queue. rowToMoveTo is looked up only for
// arrows that move. When the finish fails, the editor shows the column's queue text again. For
// Delete, End runs first, so the list handles the key with editing off.
Level CellEditController::ActOnKey(int key) {
  EditKeyState state;
  state.column = column_;
  state.columns = static_cast<int>(editable_.size());
  state.changed = RowChanged();
  const bool arrow = key == rt::key::Down || key == rt::key::Up;
  if (arrow && (list_->ARROWACTION & ArrowMoves) != 0)
    state.rowToMoveTo = list_->RecordBeyond(row_, key == rt::key::Down);
  const EditKeyPlan plan = PlanEditKey(key, state, Actions());
  if (!plan.taken) return LevelContinue;
  if (Finish(plan.finish) != LevelContinue) {
    if (open_ != nullptr) open_->SetText(CellText(column_));
    return LevelUser;
  }
  if (plan.end || plan.pressDelete) {
    End();
    if (plan.pressDelete) list_->OnListKey(rt::key::Delete);
    return LevelUser;
  }
  if (plan.rowMove != 0) {
    MoveRow(plan.rowMove, plan.column);
  } else if (plan.column != column_) {
    CloseEditor();
    OpenEditor(plan.column);
  }
  return LevelUser;
}

// Edits on in the next (or previous) row, the page scrolling when it must; with no row
// to move to, the same row.
void CellEditController::MoveRow(int direction, int column) {
  // End frees the saved state before the move, which may scroll the page. When no row is selected
  // afterwards, editing stays ended.
  End();
  list_->MoveList(direction > 0 ? ListMove::NextRecord : ListMove::PriorRecord);
  if (list_->SelectedRow() != 0) Start(column);
}

// Tab at the last column is played, so TABACTION decides whether to save or ask. On failure, the
// selection goes back to row_, since the event that led here may have selected another row.
Level CellEditController::LeaveRow() {
  if (!Editing()) return LevelContinue;
  EditKeyState state;
  state.column = static_cast<int>(editable_.size()) - 1;
  state.columns = static_cast<int>(editable_.size());
  state.changed = RowChanged();
  const EditKeyPlan plan = PlanEditKey(rt::key::Tab, state, Actions());
  if (const Level level = Finish(plan.finish); level != LevelContinue) {
    if (open_ != nullptr) open_->SetText(CellText(column_));
    rt::SetControlProperty(list_->ListControl(), rt::Prop::Selected, row_);
    return level;
  }
  End();
  return LevelContinue;
}

// Alert keys count only from a control other than the list. Another row's selection, a scroll
// event, or a focus change to neither the list nor the editor leaves the row. When leaving fails
// after a new selection, focus goes back to the list.
Level CellEditController::HandleEvent() {
  if (!Editing()) return LevelContinue;
  const int event = rt::CurrentEvent();
  const int control = rt::EventControl();
  const int list = list_->ListControl();
  if (event == rt::event::AlertKey && control != list && control != 0)
    return ActOnKey(rt::EventKeyCode());
  const bool otherRow =
      control == list && event == rt::event::NewSelection && list_->SelectedRow() != row_;
  const bool listMoved =
      control == list && event >= rt::event::ScrollUp && event <= rt::event::ScrollDrag;
  const bool focusLeft =
      event == rt::event::Selected && control != list && control != 0 && control != editorControl_;
  if (!otherRow && !listMoved && !focusLeft) return LevelContinue;
  if (LeaveRow() == LevelContinue) return LevelContinue;
  if (open_ != nullptr && otherRow) rt::SelectControl(list);
  return LevelUser;
}

// Changes are dropped without asking.
void CellEditController::Shutdown() {
  if (!Editing()) return;
  Drop();
  End();
}

}  // namespace fw
