// A browse list: a view read page by page into the list's queue (the list runs in
// immediate mode, so the queue only ever holds the rows shown), its orders, thumb,
// locator, record buttons and popup, and the forms it asks to insert, change or delete.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/levels.h"
#include "framework/base/window_component.h"
#include "framework/data/view_manager.h"
#include "framework/window/locator.h"
#include "framework/window/toolbar.h"
#include "runtime/data/record.h"
#include "runtime/data/value.h"

namespace fw {

class CellEditor;
class StepManager;
class WindowController;

// What a list asks of the editor of its rows (its EIP): columns to edit, the keys and the
// Change button that start editing, every event first while a row is edited, leaving the
// row, its text into the row, and the end.
class RowEditor {
 public:
  virtual ~RowEditor() = default;
  virtual void AddEditColumn(CellEditor* editor, int queueField, bool freeUp) = 0;
  virtual Level HandleListKey(int key) = 0;
  virtual Level StartEditing() = 0;
  virtual bool Editing() const = 0;
  virtual Level HandleEvent() = 0;
  virtual Level LeaveRow() = 0;
  virtual void UpdateBuffers() = 0;
  virtual void Shutdown() = 0;
};

// How FetchRows fills the page.
enum class FetchHow {
  FirstPage,
  LastPage,
  NextPage,
  PriorPage,
  RowDown,
  RowUp,
  AtValue,   // at or after the value LocateAt gave, in the order's direction
  AtRecord,  // at the record of the view position LocateRecord gave
};

class BrowseManager : public ViewManager,
                      public WindowComponent,
                      public ListNavigation,
                      public LocatedList {
 public:
  BrowseManager();
  ~BrowseManager() override;

  int INSERTCONTROL = 0;
  int CHANGECONTROL = 0;
  int DELETECONTROL = 0;
  int VIEWCONTROL = 0;  // when set, asks with request 6
  int ASKPROCEDURE = 0;
  int USEPOPUP = 1;
  int EDITVIAPOPUP = 1;
  std::unique_ptr<BrowseToolbarClient> TOOLBARITEM;
  RowEditor* EIP = nullptr;
  int ARROWACTION = 0;
  int ENTERACTION = 0;
  int TABACTION = 0;
  int DELETEACTION = 0;

  // Set-up: the list control, the queue field holding each row's view position, the
  // view, the list's queue, the primary relations and the window's controller.
  void SetUp(int list, const rt::ValueRef& positionField, rt::ViewInstance& view, rt::Queue& queue,
             RelationManager& relations, WindowController& controller);
  int AddSortKey(StepManager* steps, rt::KeyInstance& key);
  // The locator of the last order added.
  void SetLocator(Locator* locator);
  void AttachToolbar(Toolbar& toolbar);

  // Columns: each row's queue field from its source.
  void AddTextColumn(const rt::ValueRef& field, int fieldSize, int queueFieldSize,
                     const rt::ValueRef& queueField);
  void AddNumberColumn(const rt::ValueRef& field, const rt::ValueRef& queueField);
  void AddColumn(const rt::ValueRef& field, const rt::ValueRef& queueField);
  // A column EIP edits (queue field number); a null editor makes it read-only.
  void AddEditColumn(CellEditor* editor, int queueField, bool freeUp);

  // Filling.
  virtual void FetchRows(FetchHow how);
  virtual void FillQueueRecord();
  virtual void ChooseSortOrder(bool force);
  void ApplySortOrder(int order, bool force);
  virtual Level OnListKey(int key);
  virtual void OnNewSelection();
  // A locator or a dragged thumb fills the page at a value of the free component; noCase
  // compares a text ignoring case even where the order's key keeps it.
  void LocateAt(const rt::Cell& value, bool noCase = false) override;
  // Fills the page at the record of a view position (or its primary part); the first page
  // when it is no longer in the order's range.
  void LocateRecord(std::string_view position);

  // Completes a select window (request 4) whose list has no change control with the
  // selected record; false when this is no such window.
  bool CompleteSelection();

  // The list's controls and state, for the locator and the cell editor.
  int ListControl() const { return list_; }
  rt::Queue& ListQueue() const { return *queue_; }
  int64_t SelectedRow() const override;
  // The selected row's record read again into the buffers by its position, with WATCH;
  // gone: message 28 and a refill (1 or the message's level); no row: 5.
  Level ReadSelected();
  // The selected row re-read from the view into its queue entry.
  void RefreshSelectedRow();
  // Whether a record follows (down) or precedes the row in the current order; the view is
  // read only at the page's edge, into the buffers.
  bool RecordBeyond(int64_t row, bool down);
  int Thumb() const { return thumb_; }

  // Asking the form: request 1, 2, 3 or 6.
  virtual void Ask(int request);

  // ListNavigation.
  void MoveList(ListMove move) override;

  // WindowComponent.
  void Shutdown() override;
  void Refresh(bool force) override;
  Level NeedsRefresh() override;
  void RegisterAlertKeys() override;
  Level HandleEvent() override;
  void UpdateBuffers() override;
  void UpdateDisplay() override;
  // A row being edited is left as Tab at its last cell would leave it; a Cancel keeps the
  // window open.
  Level AllowClose() override;

  void TearDown() override;

  // How many records the view read since the counter was last cleared (the fill bounds
  // are checked against it).
  int64_t ReadsDone() const { return reads_; }
  void ClearReads() { reads_ = 0; }

  Level ReadNext() override;
  Level ReadPrevious() override;

 protected:
  WindowController& Controller() const { return *controller_; }

 private:
  struct Column {
    rt::ValueRef field;
    rt::ValueRef queueField;
  };
  struct OrderAids {
    StepManager* steps = nullptr;
    Locator* locator = nullptr;
  };
  // Rows read for a page; their records are kept for the next fill, so a fill allocates
  // none once the page's size has been read once.
  using Rows = std::vector<std::unique_ptr<rt::DynamicRecord>>;

  int PageSize() const;
  std::string RowPosition(int64_t row) const;  // "" beyond the page
  // Fills the page from a start point; false when the start record is not there.
  bool FullFill(FetchHow how);
  void MoveFill(FetchHow how);
  // The next record in a direction that the framework does not skip; 5 at the data's end.
  Level ReadTaken(bool backward);
  // One row into rows (the queue buffer filled); 5 at the data's end.
  Level ReadRow(bool backward, Rows& rows, bool& hitEdge);
  void ReadRows(bool backward, int limit, Rows& rows, bool& hitEdge);
  bool LocatesText() const;
  rt::Any PrefixBound() const;
  std::string LocatedCondition(bool after) const;
  bool LocatesOutOfOrder() const;
  Level NarrowFilter(std::initializer_list<std::string> conditions);
  // Whether a located fill narrows the filter to the value LocateAt gave.
  bool LocatesValue() const;
  // The order and its range installed for a fill, and the view set at its start unless
  // the fill narrows the filter.
  bool InstallForFill(bool narrowing = false);
  void LocateFirstMatch();
  // The queue's entries first to last as rows (none when last < first).
  Rows QueueRows(int64_t first, int64_t last);
  // A record of the queue's layout holding the queue's buffer.
  std::unique_ptr<rt::DynamicRecord> BufferCopy();
  void ShowRows(Rows& rows, int64_t selected);
  void SetSelection(int64_t row);
  void ReadLimits();
  const OrderAids* CurrentAids() const;
  StepManager* Steps() const;
  Locator* CurrentLocator() const;
  void UpdateThumb();
  void ThumbDragged();
  // The first of the positions still in the view, else the first page.
  void RefillAt(const std::vector<std::string>& positions);
  void UpdateButtons();
  int RequestOf(int control) const;
  void PressButton(int control);
  void ShowPopup();
  bool NextRequest(int& request);
  void HandleListEvent(int event);
  void ReleaseToolbarClient();
  // Ends the editing of a row as leaving it does; false when editing goes on.
  bool LeaveEditedRow();

  int list_ = 0;
  rt::ValueRef positionField_;
  rt::Queue* queue_ = nullptr;
  WindowController* controller_ = nullptr;
  Toolbar* toolbar_ = nullptr;
  std::vector<Column> columns_;
  std::vector<OrderAids> aids_;  // per order
  rt::Any locateValue_;
  bool locateNoCase_ = false;
  std::string locatePosition_;
  std::string baseFilter_;  // the installed filter while a located fill narrows it
  int installedOrder_ = 0;
  bool atStart_ = false;  // the page begins at the data's start
  bool atEnd_ = false;    // the page ends at the data's end
  bool filled_ = false;
  int thumb_ = 0;
  // The order whose first and last values the step manager holds (0: none): read again
  // when the order is applied, the list refreshed or a form has run.
  int limitsOrder_ = 0;
  int64_t reads_ = 0;
  std::vector<std::unique_ptr<rt::DynamicRecord>> spare_;  // rows of earlier fills
};

}  // namespace fw
