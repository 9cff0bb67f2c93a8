// Editing a list's row in place: an editor over each editable cell, the keys that move
// between cells and rows, and saving the row through the list's primary relation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/levels.h"
#include "framework/window/browse_manager.h"
#include "runtime/data/record.h"
#include "runtime/data/value.h"
#include "runtime/ui/display/snapshot.h"

namespace fw {

class EntryEditor;

// An editor for one column: made over the cell, showing and giving back its text.
class CellEditor {
 public:
  virtual ~CellEditor() = default;
  virtual void CreateOver(int list, const rt::Rect& cell) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual std::string GetText() const = 0;
  virtual void Destroy() = 0;
};

// What a key pressed in an editor does with the row, before the controller acts on it.
enum class RowFinish {
  None,  // nothing is saved or dropped
  Save,
  Ask,  // message 38: Yes saves, No drops, Cancel stays on the cell
  Drop,
};

struct EditKeyPlan {
  bool taken = true;  // false: the key goes to the editor
  RowFinish finish = RowFinish::None;
  bool end = false;          // editing ends after the finish
  int rowMove = 0;           // -1, 0, +1: edit on in that row after the finish
  int column = 0;            // the editable column (0-based) to edit next
  bool pressDelete = false;  // the list's Delete button, when enabled
};

// The state a key is decided in.
struct EditKeyState {
  int column = 0;           // the editable column being edited, 0-based
  int columns = 1;          // editable columns in the row
  bool changed = false;     // the row differs from the record read
  bool rowToMoveTo = true;  // a row after (Down) or before (Up) the edited one
};

// Key actions, as the list's TABACTION, ARROWACTION, ENTERACTION and DELETEACTION hold.
struct EditKeyActions {
  int tab = 0;
  int arrow = 0;
  int enter = 0;
  int del = 0;
};

inline constexpr int ArrowSave = 0;
inline constexpr int ArrowAsk = 1;
inline constexpr int ArrowMoves = 0x08;        // move one row and edit on, else end
inline constexpr int ArrowKeepsColumn = 0x10;  // edit on in the same column

// The rules of the editing keys (Tab, Shift+Tab, Down, Up, Enter, Esc, Delete).
EditKeyPlan PlanEditKey(int keyCode, const EditKeyState& state, const EditKeyActions& actions);

// The list's EIP. The list hands it the keys that start editing (HandleListKey), its Change
// button (StartEditing), every event first while a row is edited (HandleEvent), and its
// UpdateBuffers; a window about to close asks LeaveRow.
class CellEditController : public RowEditor {
 public:
  CellEditController();
  ~CellEditController() override;
  CellEditController(const CellEditController&) = delete;
  CellEditController& operator=(const CellEditController&) = delete;

  void SetUp(BrowseManager& list);
  // A null editor makes the column of that queue field read-only; an editor object edits
  // it and is destroyed with this controller when freeUp is set. Columns never named get
  // a one-line entry made over the cell.
  void AddEditColumn(CellEditor* editor, int queueField, bool freeUp) override;

  // Enter, Ctrl+Enter or a double-click on the selected row while Change is enabled:
  // 1 when the key was taken (editing started or refused with a message).
  Level HandleListKey(int key) override;
  // The Change button: edits the selected row from its first editable column.
  Level StartEditing() override;
  // The editor's keys and the ways of leaving the row; non-zero: the event was taken.
  Level HandleEvent() override;
  // Leaving the row by other means acts as Tab at the last column: 0 when the row was
  // left, else editing goes on (the caller keeps its window open).
  Level LeaveRow() override;
  // The editor's text into the row being edited.
  void UpdateBuffers() override;
  // Ends editing, dropping the changes.
  void Shutdown() override;

  bool Editing() const override { return row_ != 0; }
  int64_t EditedRow() const { return row_; }
  // The list column (from 1) being edited; 0 when none.
  int EditedColumn() const;

 private:
  struct Column {
    int listColumn = 0;
    int queueField = 0;
    CellEditor* editor = nullptr;  // null: the default entry
  };
  struct Named {
    int queueField = 0;
    CellEditor* editor = nullptr;  // null: read-only
    bool freeUp = false;
  };

  void CollectColumns();
  int NearestEditable(int listColumn) const;
  Level Start(int editable);
  void OpenEditor(int editable);
  void CloseEditor();
  rt::Rect CellRect(int listColumn) const;
  void GreyReadOnlyCells(bool grey);
  std::string CellText(int editable) const;
  bool RowChanged();
  Level Finish(RowFinish finish);
  Level Save();
  void Drop();
  void End();
  Level ActOnKey(int key);
  void MoveRow(int direction, int column);
  bool ChangeEnabled() const;
  EditKeyActions Actions() const;

  BrowseManager* list_ = nullptr;
  std::vector<Named> named_;
  std::vector<Column> editable_;        // by list column, left to right
  std::unique_ptr<EntryEditor> entry_;  // the default editor
  CellEditor* open_ = nullptr;          // the editor shown
  int editorControl_ = 0;               // the control it focused
  int64_t row_ = 0;                     // the row edited; 0 none
  int column_ = 0;                      // the editable column edited (index into editable_)
  int state_ = 0;                       // the primary file's state of the record re-read
  std::vector<std::string> original_;   // the editable cells' values as read
  std::vector<std::pair<int, int64_t>> colours_;  // queue colour fields greyed, as they were
};

}  // namespace fw
