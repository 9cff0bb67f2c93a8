/*
 * Keeps one page of a view's records in a queue that a list control shows, and refills it from
 * scratch (first page, last page, at a located value, at a record position) or shifts it by a row
 * or a page. Row copies are reused through a spare pool. Control arrives through HandleEvent once
 * SetUp has registered the object with the window controller. List events lead to fetches, thumb
 * placement, locator keys or the popup, and button presses lead to Ask, which reads the selected
 * record, calls the form's procedure and refills near a remembered position. The fills share
 * installedOrder_, limitsOrder_, atStart_/atEnd_, locatePosition_ and baseFilter_, and SetUp must
 * run before any of them.
 */
#include "framework/window/browse_manager.h"

#include <algorithm>

#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/data/step_manager.h"
#include "framework/window/popup_menu.h"
#include "framework/window/window_controller.h"
#include "runtime/data/error.h"
#include "runtime/files/read_batch.h"
#include "runtime/files/view.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"

namespace fw {
namespace {

// Sorts after every character a text holds: a text followed by it bounds its prefixes.
constexpr const char* kHighestCharacter = "\xF4\x8F\xBF\xBF";  // U+10FFFF

constexpr int kNavigationFirst = 3001;  // toolbar numbers a form leaves as its request
constexpr int kNavigationLast = 3010;

// True for the three text kinds. It decides whether a located value in a descending order is
// bounded with kHighestCharacter and whether case folding applies to it.
bool IsTextField(const rt::ValueRef& field) {
  const rt::Kind kind = field.Type().kind;
  return kind == rt::Kind::String || kind == rt::Kind::CString || kind == rt::Kind::Memo;
}

// Existence is judged by the runtime error code left by reading a property. Control number 0 means
// no control and is never queried.
bool ControlExists(int control) {
  if (control == 0) return false;
  rt::GetControlProperty(control, rt::Prop::Disable);
  return rt::ErrorCode() == rt::NoError;
}

// The existence check runs first, so the two flags are read only from a control that answered.
bool ControlUsable(int control) {
  const auto flag = [control](rt::Prop prop) {
    return rt::AsInteger(rt::GetControlProperty(control, prop).View()) != 0;
  };
  return ControlExists(control) && !flag(rt::Prop::Disable) && !flag(rt::Prop::Hide);
}

// Controls that do not exist are skipped, so button numbers left at 0 do nothing here.
void EnableControl(int control, bool enabled) {
  if (!ControlExists(control)) return;
  if (enabled) {
    rt::EnableControls(control);
  } else {
    rt::DisableControls(control);
  }
}

}  // namespace

BrowseManager::BrowseManager() = default;

// Called by its qualified name, so no override of TearDown is dispatched while the object is being
// destroyed.
BrowseManager::~BrowseManager() {
  BrowseManager::TearDown();
}

// Set-up

void BrowseManager::SetUp(int list, const rt::ValueRef& positionField, rt::ViewInstance& view,
                          rt::Queue& queue, RelationManager& relations,
                          WindowController& controller) {
  // Every piece of per-setup state is reset here (spare rows, limits order, aids, installed order,
  // edge flags), so a later fill does not trust anything from an earlier setup.
  ViewManager::SetUp(view, relations);
  list_ = list;
  positionField_ = positionField;
  queue_ = &queue;
  controller_ = &controller;
  spare_.clear();
  limitsOrder_ = 0;
  aids_.clear();
  installedOrder_ = 0;
  atStart_ = atEnd_ = false;
  rt::SetControlProperty(list_, rt::Prop::Imm, 1);
  // PAGESIZE starts from the list's item count, and FullFill sets it again on each fill in case
  // the list was resized.
  PAGESIZE = PageSize();
  controller.AddComponent(*this);
}

// aids_ is indexed by order minus one and grows to the returned order. For example, a third key
// that yields order 3 resizes aids_ to 3 and sets aids_[2].steps. An order of 0 means AddOrder
// failed, and nothing is stored.
int BrowseManager::AddSortKey(StepManager* steps, rt::KeyInstance& key) {
  const int order = AddOrder(key);
  if (order == 0) return 0;
  aids_.resize(static_cast<std::size_t>(order));
  aids_[static_cast<std::size_t>(order) - 1].steps = steps;
  return order;
}

// Attaches to the order added last; before any AddSortKey the locator is dropped.
void BrowseManager::SetLocator(Locator* locator) {
  if (!aids_.empty()) aids_.back().locator = locator;
}

// The button numbers are copied into the client at this moment, so INSERTCONTROL, CHANGECONTROL
// and DELETECONTROL must already hold their final values.
void BrowseManager::AttachToolbar(Toolbar& toolbar) {
  TOOLBARITEM = std::make_unique<BrowseToolbarClient>(*this);
  TOOLBARITEM->CONTROL = list_;
  TOOLBARITEM->INSERTBUTTON = INSERTCONTROL;
  TOOLBARITEM->CHANGEBUTTON = CHANGECONTROL;
  TOOLBARITEM->DELETEBUTTON = DELETECONTROL;
  toolbar.AddClient(*TOOLBARITEM, list_);
  toolbar_ = &toolbar;
}

// The two integer arguments are ignored; a text column is stored exactly like a number column.
void BrowseManager::AddTextColumn(const rt::ValueRef& field, int, int,
                                  const rt::ValueRef& queueField) {
  AddColumn(field, queueField);
}

void BrowseManager::AddNumberColumn(const rt::ValueRef& field, const rt::ValueRef& queueField) {
  AddColumn(field, queueField);
}

// Each pair is copied field to queue field by FillQueueRecord when a row is read, and queue field
// back to field by OnNewSelection.
void BrowseManager::AddColumn(const rt::ValueRef& field, const rt::ValueRef& queueField) {
  columns_.push_back({field, queueField});
}

// Without an in-place editor the edit column is not kept anywhere.
void BrowseManager::AddEditColumn(CellEditor* editor, int queueField, bool freeUp) {
  if (EIP) EIP->AddEditColumn(editor, queueField, freeUp);
}

// The controller is unregistered before the toolbar client and the base are released, so no event
// reaches a half-torn object.
void BrowseManager::TearDown() {
  if (!Alive()) return;
  if (controller_) controller_->RemoveComponent(*this);
  ReleaseToolbarClient();
  ViewManager::TearDown();
}

// The client is removed only when both client and toolbar are set; both are cleared either way.
void BrowseManager::ReleaseToolbarClient() {
  if (TOOLBARITEM && toolbar_) toolbar_->RemoveClient(*TOOLBARITEM);
  TOOLBARITEM.reset();
  toolbar_ = nullptr;
}

// Reading, counted

Level BrowseManager::ReadNext() {
  // Only reads that reached a record, taken (Continue) or rejected (Cancel), are counted;
  // end-of-data and errors are not.
  const Level level = ViewManager::ReadNext();
  if (level == LevelContinue || level == LevelCancel) ++reads_;
  return level;
}

Level BrowseManager::ReadPrevious() {
  const Level level = ViewManager::ReadPrevious();
  if (level == LevelContinue || level == LevelCancel) ++reads_;
  return level;
}

// Filling

int BrowseManager::PageSize() const {
  // At least 1, so a list reporting zero items still fills one row and every read loop makes
  // progress.
  const int64_t items = rt::AsInteger(rt::GetControlProperty(list_, rt::Prop::Items).View());
  return static_cast<int>(std::max<int64_t>(items, 1));
}

// 0 stands for no usable selection: no queue, an empty queue, or a control selection outside
// 1..Records.
int64_t BrowseManager::SelectedRow() const {
  if (!queue_ || queue_->Records() == 0) return 0;
  const int64_t row = rt::AsInteger(rt::GetControlProperty(list_, rt::Prop::Selected).View());
  return row >= 1 && row <= queue_->Records() ? row : 0;
}

// Loads the row into the queue buffer as a side effect. A row out of range gives an empty text,
// which RefillAt skips; for example, row+1 past the last row.
std::string BrowseManager::RowPosition(int64_t row) const {
  if (row < 1 || row > queue_->Records()) return {};
  queue_->GetAt(row);
  return positionField_.Text();
}

// A value located with case folded on a case-keeping key goes through LocateFirstMatch. AtRecord
// falls back to the first page when its position cannot be filled. Page and row moves shift the
// shown page through MoveFill.
void BrowseManager::FetchRows(FetchHow how) {
  if (!Alive() || CurrentOrder() == 0) return;
  switch (how) {
    case FetchHow::AtValue:
      if (LocatesValue() && LocatesOutOfOrder()) {
        LocateFirstMatch();
      } else {
        FullFill(how);
      }
      break;
    case FetchHow::FirstPage:
    case FetchHow::LastPage:
      FullFill(how);
      break;
    case FetchHow::AtRecord:
      if (!FullFill(how)) FullFill(FetchHow::FirstPage);
      break;
    default:
      MoveFill(how);
      break;
  }
}

// Records the view rejects come back as Cancel and are skipped; the first other level is returned.
Level BrowseManager::ReadTaken(bool backward) {
  Level level = LevelCancel;
  while (level == LevelCancel)
    level = backward ? ReadPrevious() : ReadNext();
  return level;
}

// Notify marks that the read ran off the data in that direction. A taken record is copied into the
// queue buffer with its view position, and a copy of that buffer is appended to rows.
Level BrowseManager::ReadRow(bool backward, Rows& rows, bool& hitEdge) {
  const Level level = ReadTaken(backward);
  if (level == LevelNotify) hitEdge = true;
  if (level != LevelContinue) return level;
  FillQueueRecord();
  positionField_.Assign(rt::Cell::OfText(VIEW->Position()));
  rows.push_back(BufferCopy());
  return LevelContinue;
}

// limit counts rows already in the vector. With 3 rows and a limit of 10, at most 7 more are read,
// and the view is told to expect that many.
void BrowseManager::ReadRows(bool backward, int limit, Rows& rows, bool& hitEdge) {
  VIEW->ExpectRows(limit - static_cast<int>(rows.size()));
  while (static_cast<int>(rows.size()) < limit) {
    if (ReadRow(backward, rows, hitEdge) != LevelContinue) return;
  }
}

bool BrowseManager::LocatesText() const {
  return IsTextField(CurrentEntry().MAINKEY->ComponentField(FreeComponent()));
}

// Everything that starts with the located text, as a text ordered after it: a descending
// order reaches the text's prefixes ("Hale" for "H") only through this bound.
rt::Any BrowseManager::PrefixBound() const {
  rt::Any bound;
  // Own keeps the built text inside bound, so the returned value carries its own text.
  bound.Slot().Own(rt::Cell::OfText(locateValue_.Ref().Text() + kHighestCharacter));
  return bound;
}

// The free component at or after the located value in the order's direction (after), or
// before it; a text as a prefix bound.
std::string BrowseManager::LocatedCondition(bool after) const {
  // For example, in an ascending order "after" gives ">= v" and "before" gives "< v", which is
  // then read backwards. In a descending text order, locating "H" uses "<= H+bound" and ">
  // H+bound", so "Hale" falls on the after side. Case folding is passed only for the ascending and
  // text cases.
  const int free = FreeComponent();
  if (CurrentEntry().MAINKEY->ComponentAscending(free))
    return ComponentCondition(free, after ? ">=" : "<", locateValue_.Ref(), locateNoCase_);
  if (!LocatesText()) return ComponentCondition(free, after ? "<=" : ">", locateValue_.Ref());
  return ComponentCondition(free, after ? "<=" : ">", PrefixBound().Ref(), locateNoCase_);
}

// Folding the case of a key that keeps it orders the records otherwise than the key does:
// the condition then only finds the record to fill at.
bool BrowseManager::LocatesOutOfOrder() const {
  // Only when case is folded on text and the key component itself keeps case.
  return locateNoCase_ && LocatesText() &&
         !CurrentEntry().MAINKEY->ComponentIgnoresCase(FreeComponent());
}

// The installed filter narrowed by the conditions.
Level BrowseManager::NarrowFilter(std::initializer_list<std::string> conditions) {
  // Each condition is added in parentheses after baseFilter_ with AND. For example, base "A=1" and
  // condition c give "A=1 AND (c)", and an empty base gives "(c)". Callers must restore the view's
  // own filter with InstallFilter afterwards.
  std::string filter = baseFilter_;
  for (const std::string& condition : conditions) {
    if (!filter.empty()) filter += " AND ";
    filter += "(" + condition + ")";
  }
  VIEW->SetFilter(filter);
  FilterReplaced();
  return EnsureSet();
}

bool BrowseManager::LocatesValue() const {
  // A locate needs a free key component and a stored, non-empty value.
  return FreeComponent() != 0 && !locateValue_.Slot().IsEmpty();
}

// The range goes in first, so the view is set once with it.
bool BrowseManager::InstallForFill(bool narrowing) {
  // The order is installed only when it differs from the one installed last, so repeated fills in
  // one order skip InstallOrder. A narrowing fill opens the view; any other fill restarts it.
  if (!Alive() || CurrentOrder() == 0) return false;
  if (installedOrder_ != CurrentOrder()) {
    if (InstallOrder() != LevelContinue) return false;
    installedOrder_ = CurrentOrder();
  }
  InstallRange();
  return (narrowing ? Open() : Restart()) == LevelContinue;
}

// The first record, in the order, that starts with the text ignoring case, else the
// first at or after it; the page fills there (the last page when there is none).
void BrowseManager::LocateFirstMatch() {
  // baseFilter_ is saved first because NarrowFilter builds on it.
  if (!InstallForFill()) return;
  baseFilter_ = VIEW->FilterText();
  const int free = FreeComponent();
  const rt::Any bound = PrefixBound();
  // The first narrowing keeps records from the value up to value plus the highest character,
  // ignoring case: the records that start with the text.
  const std::string prefix[] = {ComponentCondition(free, ">=", locateValue_.Ref(), true),
                                ComponentCondition(free, "<=", bound.Ref(), true)};
  std::string found;
  const auto first = [this, &found](std::initializer_list<std::string> conditions) {
    if (NarrowFilter(conditions) != LevelContinue || ReadTaken(false) != LevelContinue)
      return false;
    found = VIEW->Position();
    return true;
  };
  // The wider located condition is tried only when no record starts with the text.
  if (!first({prefix[0], prefix[1]})) first({LocatedCondition(true)});
  // The view's own filter is restored before filling, so the page around the found record is not
  // limited by the locate conditions.
  InstallFilter();
  locatePosition_ = found;
  // No record found, or a position that no longer fills, shows the last page instead.
  if (found.empty() || !FullFill(FetchHow::AtRecord)) FullFill(FetchHow::LastPage);
}

bool BrowseManager::FullFill(FetchHow how) {
  // The batch object lives until FullFill returns, so it spans every read of the fill, including
  // early returns.
  const rt::ReadBatch batch;
  // Narrowing by filter applies only to a located value; AtValue without a value fills from the
  // start like the first page.
  const bool narrowing = how == FetchHow::AtValue && LocatesValue();
  if (!InstallForFill(narrowing)) return false;
  // The step manager's limits are read before the page, while the order is freshly installed.
  ReadLimits();
  const int page = PageSize();
  PAGESIZE = page;
  Rows before;  // read backwards from the start point, nearest first
  Rows after;   // from the start point on
  bool hitStart = false;
  bool hitEnd = false;
  switch (how) {
    case FetchHow::LastPage:
      if (EnsureSet() != LevelContinue) return false;
      // The last page is read backwards from the end, so the end is reached by definition.
      ReadRows(true, page, before, hitStart);
      hitEnd = true;
      break;
    case FetchHow::AtValue:
      if (!narrowing) {
        if (EnsureSet() != LevelContinue) return false;
        ReadRows(false, page, after, hitEnd);
        hitStart = true;
        break;
      }
      baseFilter_ = VIEW->FilterText();
      // A view that cannot be set with the narrowed filter cannot be set at all.
      if (NarrowFilter({LocatedCondition(true)}) != LevelContinue) {
        InstallFilter();
        return false;
      }
      ReadRows(false, page, after, hitEnd);
      // A short forward read means the located value is near the end; the rest of the page is read
      // backwards from before the value under the opposite condition.
      if (static_cast<int>(after.size()) < page &&
          NarrowFilter({LocatedCondition(false)}) == LevelContinue)
        ReadRows(true, page - static_cast<int>(after.size()), before, hitStart);
      InstallFilter();
      break;
    case FetchHow::AtRecord: {
      if (EnsureSet() != LevelContinue || !VIEW->Reset(locatePosition_)) return false;
      ReadRows(false, page, after, hitEnd);
      if (after.empty()) return false;
      // After a short forward read the view is reset to the record again, and one backward read
      // takes the record itself, so the next backward reads begin with the row before it.
      if (static_cast<int>(after.size()) < page && VIEW->Reset(locatePosition_) &&
          ReadTaken(true) == LevelContinue)
        ReadRows(true, page - static_cast<int>(after.size()), before, hitStart);
      break;
    }
    default:
      if (EnsureSet() != LevelContinue) return false;
      ReadRows(false, page, after, hitEnd);
      hitStart = true;
      break;
  }
  // before was read nearest first; reversing it puts it in display order ahead of after. For
  // example, 3 before and 7 after select row 4, the start record. The last page selects its last
  // row, and an empty after selects the last before row.
  std::reverse(before.begin(), before.end());
  const int64_t target = how == FetchHow::LastPage ? static_cast<int64_t>(before.size())
                         : after.empty()           ? static_cast<int64_t>(before.size())
                                                   : static_cast<int64_t>(before.size()) + 1;
  before.insert(before.end(), std::make_move_iterator(after.begin()),
                std::make_move_iterator(after.end()));
  // The edge flags come only from this fill's reads.
  atStart_ = hitStart;
  atEnd_ = hitEnd;
  ShowRows(before, how == FetchHow::FirstPage ? 1 : target);
  filled_ = true;
  return true;
}

// A spare row is reused only when its layout matches the queue buffer; otherwise a new record is
// built. ShowRows feeds the spares.
std::unique_ptr<rt::DynamicRecord> BrowseManager::BufferCopy() {
  const rt::Record& buffer = queue_->Buffer();
  std::unique_ptr<rt::DynamicRecord> row;
  if (!spare_.empty() && spare_.back()->GetLayout() == buffer.GetLayout()) {
    row = std::move(spare_.back());
    spare_.pop_back();
  } else {
    row = std::make_unique<rt::DynamicRecord>(buffer.GetLayout());
  }
  row->CopyFrom(buffer);
  return row;
}

// Rows first..last inclusive; first greater than last gives an empty result.
BrowseManager::Rows BrowseManager::QueueRows(int64_t first, int64_t last) {
  Rows rows;
  for (int64_t n = first; n <= last; ++n) {
    queue_->GetAt(n);
    rows.push_back(BufferCopy());
  }
  return rows;
}

void BrowseManager::MoveFill(FetchHow how) {
  const rt::ReadBatch batch;
  // Nothing shown yet means there is nothing to move from, so the first page is filled.
  if (!filled_ || queue_->Records() == 0) {
    FullFill(FetchHow::FirstPage);
    return;
  }
  const bool down = how == FetchHow::NextPage || how == FetchHow::RowDown;
  const bool oneRow = how == FetchHow::RowDown || how == FetchHow::RowUp;
  const int page = PageSize();
  const int64_t selected = SelectedRow();
  // The last shown row anchors a move down and the first row a move up.
  const std::string anchor = RowPosition(down ? queue_->Records() : 1);
  if (EnsureSet() != LevelContinue) return;
  // The anchor row is read again first; gone, the page is filled again where it stood.
  if (!VIEW->Reset(anchor) || ReadTaken(!down) != LevelContinue) {
    Refresh(true);
    return;
  }
  Rows fresh;
  bool hitEdge = false;
  ReadRows(!down, oneRow ? 1 : page, fresh, hitEdge);
  if (down) {
    atEnd_ = hitEdge;
  } else {
    atStart_ = hitEdge;
  }
  if (fresh.empty()) return;
  // Only the rows the page keeps are taken from the queue.
  const int64_t shown = queue_->Records();
  const auto fetched = static_cast<int64_t>(fresh.size());
  // For example, 10 shown rows and 4 fresh ones moving down keep queue rows 7..10 and append the
  // 4. A move up keeps rows 1..6 and puts the fresh rows, reversed into display order, ahead of
  // them.
  const int64_t kept = shown > fetched ? shown - fetched : 0;
  Rows rows = down ? QueueRows(shown - kept + 1, shown) : QueueRows(1, kept);
  const std::size_t keep = rows.size();
  if (down) {
    rows.insert(rows.end(), std::make_move_iterator(fresh.begin()),
                std::make_move_iterator(fresh.end()));
    // fresh is not empty here, so rows.size() now exceeds keep and atStart_ is cleared: rows were
    // dropped from the top.
    atStart_ = atStart_ && keep == rows.size();
  } else {
    std::reverse(fresh.begin(), fresh.end());
    rows.insert(rows.begin(), std::make_move_iterator(fresh.begin()),
                std::make_move_iterator(fresh.end()));
    atEnd_ = atEnd_ && keep == rows.size();
  }
  const int64_t count = static_cast<int64_t>(rows.size());
  // The selection keeps its row number within the new page; a one-row move selects the new row at
  // the edge it came in from.
  int64_t target = std::clamp<int64_t>(selected, 1, count);
  if (oneRow) target = down ? count : 1;
  ShowRows(rows, target);
}

void BrowseManager::ShowRows(Rows& rows, int64_t selected) {
  // Each row is copied into the queue and then moved into spare_, so rows holds only empty
  // pointers afterwards, and the next reads reuse those records.
  queue_->Free();
  for (std::unique_ptr<rt::DynamicRecord>& row : rows) {
    queue_->Buffer().CopyFrom(*row);
    queue_->Add();
    spare_.push_back(std::move(row));
  }
  // An empty page selects row 0; otherwise the wanted row is clamped to what the queue holds.
  SetSelection(rows.empty() ? 0 : std::clamp<int64_t>(selected, 1, queue_->Records()));
  UpdateButtons();
}

void BrowseManager::FillQueueRecord() {
  for (const Column& column : columns_)
    column.queueField.Assign(column.field);
}

// Row 0 leaves the record fields alone, but the thumb is still updated (to 0).
void BrowseManager::SetSelection(int64_t row) {
  rt::SetControlProperty(list_, rt::Prop::Selected, row);
  if (row != 0) OnNewSelection();
  UpdateThumb();
}

// Brings the selected queue row's values back into the record fields.
void BrowseManager::OnNewSelection() {
  const int64_t row = SelectedRow();
  if (row == 0) return;
  queue_->GetAt(row);
  for (const Column& column : columns_)
    column.field.Assign(column.queueField);
}

// Runs once per order; limitsOrder_ is reset to 0 elsewhere to force a new read. The first and
// last values come from restarting and reading each way, and a failed read leaves its value empty.
// The final Restart leaves the view at its start.
void BrowseManager::ReadLimits() {
  StepManager* steps = Steps();
  const int free = FreeComponent();
  if (!steps || !steps->NeedsLimits() || free == 0 || limitsOrder_ == CurrentOrder()) return;
  limitsOrder_ = CurrentOrder();
  const rt::ValueRef field = CurrentEntry().MAINKEY->ComponentField(free);
  rt::Value first;
  rt::Value last;
  if (Restart() == LevelContinue && ReadNext() == LevelContinue) first = rt::Value(field.Read());
  if (Restart() == LevelContinue && ReadPrevious() == LevelContinue) last = rt::Value(field.Read());
  steps->SetLimit(first.View(), last.View());
  Restart();
}

// Orders are 1-based into aids_; an order added without AddSortKey data gives null.
const BrowseManager::OrderAids* BrowseManager::CurrentAids() const {
  const int order = CurrentOrder();
  if (order < 1 || static_cast<std::size_t>(order) > aids_.size()) return nullptr;
  return &aids_[static_cast<std::size_t>(order) - 1];
}

StepManager* BrowseManager::Steps() const {
  const OrderAids* aids = CurrentAids();
  return aids ? aids->steps : nullptr;
}

Locator* BrowseManager::CurrentLocator() const {
  const OrderAids* aids = CurrentAids();
  return aids ? aids->locator : nullptr;
}

void BrowseManager::UpdateThumb() {
  const int64_t row = SelectedRow();
  StepManager* steps = Steps();
  const int free = FreeComponent();
  // The ends of the data are the thumb's ends; between them the step manager places it.
  if (row == 0 || (atStart_ && row == 1)) {
    thumb_ = 0;
  } else if (atEnd_ && row == queue_->Records()) {
    thumb_ = 100;
  } else if (steps && free != 0) {
    queue_->GetAt(row);
    thumb_ = steps->GetPercentile(CurrentEntry().MAINKEY->ComponentField(free).Read());
  }
  rt::SetControlProperty(list_, rt::Prop::VScrollPos, thumb_);
}

// The value and case flag stay stored for LocatedCondition and LocatesOutOfOrder during the fill.
void BrowseManager::LocateAt(const rt::Cell& value, bool noCase) {
  locateValue_.Slot().Own(value);
  locateNoCase_ = noCase;
  FetchRows(FetchHow::AtValue);
}

void BrowseManager::LocateRecord(std::string_view position) {
  locatePosition_ = position;
  FetchRows(FetchHow::AtRecord);
}

// The thumb's 0 and 100 map to the first and last pages. Between them, the step manager turns the
// percentage into a key value to locate; without one, nothing happens.
void BrowseManager::ThumbDragged() {
  const int position =
      static_cast<int>(rt::AsInteger(rt::GetControlProperty(list_, rt::Prop::VScrollPos).View()));
  StepManager* steps = Steps();
  if (position <= 0) {
    FetchRows(FetchHow::FirstPage);
  } else if (position >= 100) {
    FetchRows(FetchHow::LastPage);
  } else if (steps) {
    LocateAt(steps->GetValue(position).View());
  }
}

// Orders

void BrowseManager::ChooseSortOrder(bool force) {
  ApplySortOrder(CurrentOrder(), force);
}

// The selected row's position is taken before the order changes, so the new order fills around the
// same record, or at its first page when that fails. limitsOrder_ is reset so the new order's
// limits are read.
void BrowseManager::ApplySortOrder(int order, bool force) {
  if (!Alive() || order == 0) return;
  if (order == CurrentOrder() && !force) return;
  limitsOrder_ = 0;
  const std::string selected = RowPosition(SelectedRow());
  SelectOrder(order);
  if (InstallOrder() != LevelContinue) return;
  if (Locator* locator = CurrentLocator()) locator->Reset();
  installedOrder_ = CurrentOrder();
  locatePosition_ = selected;
  if (selected.empty() || !FullFill(FetchHow::AtRecord)) FullFill(FetchHow::FirstPage);
}

Level BrowseManager::NeedsRefresh() {
  // Only a relation-limited order can need a refresh; the answer is 1 when the parent's values no
  // longer match.
  if (!Alive() || CurrentOrder() == 0 || CurrentEntry().LIMITTYPE != LimitRelation) return 0;
  // The buffer holds the parent's values of the last full fill, compared as the key does.
  return CurrentEntry().RANGELIST->SecondMatchesBuffer() == 0 ? 1 : 0;
}

void BrowseManager::Refresh(bool force) {
  // Tries the selected row, then the first shown row, then the first page.
  if (!Alive() || (!force && NeedsRefresh() == 0)) return;
  limitsOrder_ = 0;
  RefillAt({RowPosition(SelectedRow()), RowPosition(1)});
}

// The first position that fills wins; empty positions are skipped, and none filling gives the
// first page.
void BrowseManager::RefillAt(const std::vector<std::string>& positions) {
  for (const std::string& position : positions) {
    if (position.empty()) continue;
    locatePosition_ = position;
    if (FullFill(FetchHow::AtRecord)) return;
  }
  FullFill(FetchHow::FirstPage);
}

// Buttons, keys, popup

void BrowseManager::UpdateButtons() {
  // Change and delete need a row to act on. The toolbar is redrawn only while this list's client
  // is the current one.
  const bool rows = queue_->Records() > 0;
  EnableControl(CHANGECONTROL, rows);
  EnableControl(DELETECONTROL, rows);
  if (toolbar_ && TOOLBARITEM && toolbar_->CurrentClient() == TOOLBARITEM.get())
    toolbar_->ShowButtons();
}

int BrowseManager::RequestOf(int control) const {
  // Button numbers left at 0 never match. If two buttons share a number, the earlier check wins.
  if (control == 0) return 0;
  if (control == INSERTCONTROL) return RequestInsert;
  if (control == CHANGECONTROL) return RequestChange;
  if (control == DELETECONTROL) return RequestDelete;
  if (control == VIEWCONTROL) return RequestView;
  return 0;
}

void BrowseManager::PressButton(int control) {
  // Missing, disabled or hidden buttons do nothing, so keys and popup entries follow the buttons'
  // state.
  if (ControlUsable(control)) Ask(RequestOf(control));
}

Level BrowseManager::OnListKey(int key) {
  // A key the in-place editor takes ends here.
  if (EIP && EIP->HandleListKey(key) != LevelContinue) return LevelContinue;
  // In select mode a double click chooses the row instead of changing it.
  if (key == rt::key::MouseLeft2 && CompleteSelection()) return LevelContinue;
  switch (key) {
    case rt::key::Insert:
      PressButton(INSERTCONTROL);
      break;
    case rt::key::Delete:
      PressButton(DELETECONTROL);
      break;
    case rt::key::MouseLeft2:
    case rt::key::CtrlEnter:
      PressButton(CHANGECONTROL);
      break;
    case rt::key::MouseRight:
      // A pressed row raised NewSelection, which shows the popup; an empty list raises none.
      if (queue_->Records() == 0) ShowPopup();
      break;
    default:
      // Any other alert key goes to the current order's locator with its character.
      if (Locator* locator = CurrentLocator()) locator->TakeKey(key, rt::EventKeyChar());
      break;
  }
  return LevelContinue;
}

bool BrowseManager::CompleteSelection() {
  // Completion needs a select request and no change button. It returns true once it has handled
  // the click even when the record could not be read, so a double click does nothing more.
  if (!controller_ || controller_->REQUEST != RequestSelect || CHANGECONTROL != 0) return false;
  if (ReadSelected() != LevelContinue) return true;
  // Nothing was edited, so nothing is asked: the window closes with the choice.
  controller_->CloseWithResponse(ResponseCompleted);
  return true;
}

void BrowseManager::ShowPopup() {
  // Only existing buttons get an entry, and unusable ones are shown disabled. With no entry no
  // menu appears, and the empty choice matches no name.
  if (USEPOPUP == 0 || EDITVIAPOPUP == 0) return;
  const struct {
    int control;
    const char* name;
    const char* text;
  } entries[] = {{INSERTCONTROL, "Insert", "&Insert"},
                 {CHANGECONTROL, "Change", "&Change"},
                 {DELETECONTROL, "Delete", "&Delete"}};
  PopupMenu menu;
  menu.SetUp();
  bool any = false;
  for (const auto& entry : entries) {
    if (!ControlExists(entry.control)) continue;
    menu.AddEntry(entry.name, entry.text);
    menu.SetEntryEnabled(entry.name, ControlUsable(entry.control));
    any = true;
  }
  const std::string choice = any ? menu.ShowAndChoose() : std::string();
  menu.TearDown();
  for (const auto& entry : entries) {
    if (choice == entry.name) PressButton(entry.control);
  }
}

void BrowseManager::RegisterAlertKeys() {
  // These keys are made alert keys so the list raises AlertKey for them.
  for (const int key : {rt::key::Insert, rt::key::Delete, rt::key::CtrlEnter, rt::key::MouseLeft2,
                        rt::key::MouseRight})
    rt::SetControlProperty(list_, rt::Prop::Alrt, key, rt::kAppendAlert);
  // Enter is claimed only when rows are edited in place; each locator registers its own keys.
  if (EIP) rt::SetControlProperty(list_, rt::Prop::Alrt, rt::key::Enter, rt::kAppendAlert);
  for (const OrderAids& aids : aids_) {
    if (aids.locator) aids.locator->RegisterKeys(list_);
  }
}

// Asking the form

Level BrowseManager::ReadSelected() {
  // Notify when nothing is selected. When the record can no longer be read, an error is reported
  // and the page refills near it (next row, previous row, first row). A Continue answer becomes
  // LevelUser, so callers still stop.
  const int64_t row = SelectedRow();
  if (row == 0) return LevelNotify;
  const std::string position = RowPosition(row);
  VIEW->Watch();
  if (VIEW->Reget(position)) return LevelContinue;
  FileManager* file = PRIMARY ? PRIMARY->ME : nullptr;
  const Level level =
      AppErrorHandler.ReportForFile(msg::RecordNotAvailable, file ? file->GetFileName() : "");
  RefillAt({RowPosition(row + 1), RowPosition(row - 1), RowPosition(1)});
  return level == LevelContinue ? LevelUser : level;
}

void BrowseManager::RefreshSelectedRow() {
  const int64_t row = SelectedRow();
  // RowPosition loaded the row into the queue buffer, so Put writes the reread columns and
  // position back over that same queue row.
  if (row == 0 || !VIEW->Reget(RowPosition(row))) return;
  FillQueueRecord();
  positionField_.Assign(rt::Cell::OfText(VIEW->Position()));
  queue_->Put();
}

// Inside the page the answer needs no read. At a flagged edge it is false. Otherwise, for example
// row 10 of 10 going down, the view is reset to that row and read twice.
bool BrowseManager::RecordBeyond(int64_t row, bool down) {
  if (row < 1 || row > queue_->Records()) return false;
  if (down ? row < queue_->Records() : row > 1) return true;
  if (down ? atEnd_ : atStart_) return false;
  if (EnsureSet() != LevelContinue || !VIEW->Reset(RowPosition(row))) return false;
  // The row itself, then the one beyond it.
  return ReadTaken(!down) == LevelContinue && ReadTaken(!down) == LevelContinue;
}

void BrowseManager::Ask(int request) {
  if (!Alive() || request == 0) return;
  // With an in-place editor, change edits in the list rather than through the form.
  if (request == RequestChange && EIP) {
    EIP->StartEditing();
    return;
  }
  for (;;) {
    // A navigation request left from an earlier pass is cleared, so only one made during this call
    // is followed.
    if (controller_->VCRREQUEST) *controller_->VCRREQUEST = 0;
    const int64_t row = SelectedRow();
    const std::string selected = RowPosition(row);
    // Neighbour positions are taken before the procedure runs, because it may change or delete the
    // selected record.
    const std::vector<std::string> neighbours = {RowPosition(row + 1), RowPosition(row - 1),
                                                 RowPosition(1)};
    if (request == RequestInsert) {
      if (PrepareNewRecord(false) != LevelContinue) return;
    } else if (ReadSelected() != LevelContinue) {
      return;
    }
    if (ASKPROCEDURE == 0) {
      // With no form to ask, a prepared insert gives back its auto-number.
      if (request == RequestInsert) PRIMARY->CancelAutoNumber();
      return;
    }
    const Level response = controller_->CallProcedure(ASKPROCEDURE, request);
    limitsOrder_ = 0;
    const bool completed = response == ResponseCompleted;
    if (request == RequestInsert && !completed) PRIMARY->CancelAutoNumber();
    if (request == RequestInsert && completed) {
      // A completed insert shows the new record, and a completed delete shows a neighbour.
      // Otherwise the page returns to the selected record, then its neighbours.
      RefillAt({PRIMARY->ME->GetPositionText(), selected, RowPosition(1)});
    } else if (request == RequestDelete && completed) {
      RefillAt(neighbours);
    } else {
      std::vector<std::string> targets = {selected};
      targets.insert(targets.end(), neighbours.begin(), neighbours.end());
      RefillAt(targets);
    }
    if (!NextRequest(request)) return;
  }
}

bool BrowseManager::NextRequest(int& request) {
  // Only navigation requests inside the form's toolbar range continue the loop.
  const int navigation = controller_->VCRREQUEST ? *controller_->VCRREQUEST : 0;
  if (navigation < kNavigationFirst || navigation > kNavigationLast) return false;
  // After an insert, insert or down keeps inserting, and request stays an insert.
  if (request == RequestInsert) return navigation == kToolbarInsert || navigation == kToolbarDown;
  if (request != RequestChange) return false;
  if (navigation == kToolbarInsert) {
    request = RequestInsert;
    return true;
  }
  const std::string before = RowPosition(SelectedRow());
  switch (navigation) {
    case kToolbarBottom:
      MoveList(ListMove::LastPage);
      // The last page is filled, and the form goes on with its final row.
      if (queue_->Records() > 0) SetSelection(queue_->Records());
      break;
    case kToolbarTop:
      MoveList(ListMove::FirstPage);
      break;
    case kToolbarPageDown:
      MoveList(ListMove::NextPage);
      break;
    case kToolbarPageUp:
      MoveList(ListMove::PriorPage);
      break;
    case kToolbarDown:
      MoveList(ListMove::NextRecord);
      break;
    case kToolbarUp:
      MoveList(ListMove::PriorRecord);
      break;
    default:
      return false;
  }
  // The loop continues only when the selection reached another record, so a move at the end of the
  // data ends it.
  return RowPosition(SelectedRow()) != before;
}

void BrowseManager::MoveList(ListMove move) {
  // An edited row must be let go before the list moves.
  if (!Alive() || !LeaveEditedRow()) return;
  const int64_t row = SelectedRow();
  switch (move) {
    case ListMove::LastPage:
      FetchRows(FetchHow::LastPage);
      break;
    case ListMove::FirstPage:
      FetchRows(FetchHow::FirstPage);
      break;
    case ListMove::NextPage:
      FetchRows(FetchHow::NextPage);
      break;
    case ListMove::PriorPage:
      FetchRows(FetchHow::PriorPage);
      break;
    case ListMove::NextRecord:
      // Inside the page only the selection moves; at an edge one row is fetched.
      if (row != 0 && row < queue_->Records()) {
        SetSelection(row + 1);
      } else {
        FetchRows(FetchHow::RowDown);
      }
      break;
    case ListMove::PriorRecord:
      if (row > 1) {
        SetSelection(row - 1);
      } else {
        FetchRows(FetchHow::RowUp);
      }
      break;
  }
}

// As a component

bool BrowseManager::LeaveEditedRow() {
  // True when no in-place editor is attached.
  return !EIP || EIP->LeaveRow() == LevelContinue;
}

Level BrowseManager::HandleEvent() {
  if (!Alive()) return LevelContinue;
  // While a row is edited the editor sees every event first; what it takes ends there.
  if (EIP && EIP->Editing() && EIP->HandleEvent() != LevelContinue) return LevelNotify;
  const int event = rt::CurrentEvent();
  const int control = rt::EventControl();
  if (control == 0) {
    // A window event has no control. On open the sort order is applied and filled even when it is
    // unchanged, and a resize refills at the same place because the page size may differ.
    if (event == rt::event::OpenWindow) ChooseSortOrder(true);
    if (event == rt::event::Sized) Refresh(true);
  } else if (control == list_) {
    HandleListEvent(event);
  } else if (event == rt::event::Accepted) {
    // The select button matches only when it is set, since an unset button number is 0.
    if (TOOLBARITEM && control == TOOLBARITEM->SELECTBUTTON && control != 0) {
      CompleteSelection();
    } else if (const int request = RequestOf(control); request != 0) {
      Ask(request);
    }
  }
  ChooseSortOrder(false);
  return LevelContinue;
}

void BrowseManager::HandleListEvent(int event) {
  // The scroll events are taken as the codes from ScrollUp to ScrollDrag; any of them first
  // requires leaving an edited row.
  const bool scrolling = event >= rt::event::ScrollUp && event <= rt::event::ScrollDrag;
  if (scrolling && !LeaveEditedRow()) return;
  switch (event) {
    case rt::event::Selected:
      // Focusing the list makes its toolbar client the current one.
      if (toolbar_) toolbar_->SelectClient(list_);
      break;
    case rt::event::NewSelection: {
      OnNewSelection();
      UpdateThumb();
      // A new selection ends a partly typed locate.
      if (Locator* locator = CurrentLocator()) locator->Reset();
      const int key = rt::EventKeyCode();
      if (key == rt::key::MouseRight || key == rt::key::Apps) ShowPopup();
      break;
    }
    case rt::event::AlertKey:
      OnListKey(rt::EventKeyCode());
      break;
    case rt::event::ScrollUp:
      FetchRows(FetchHow::RowUp);
      break;
    case rt::event::ScrollDown:
      FetchRows(FetchHow::RowDown);
      break;
    case rt::event::PageUp:
      FetchRows(FetchHow::PriorPage);
      break;
    case rt::event::PageDown:
      FetchRows(FetchHow::NextPage);
      break;
    case rt::event::ScrollTop:
      FetchRows(FetchHow::FirstPage);
      break;
    case rt::event::ScrollBottom:
      FetchRows(FetchHow::LastPage);
      break;
    case rt::event::ScrollDrag:
      ThumbDragged();
      break;
    default:
      break;
  }
}

Level BrowseManager::AllowClose() {
  // The window may close only once an edited row can be left.
  return LeaveEditedRow() ? LevelContinue : LevelNotify;
}

void BrowseManager::Shutdown() {
  // The editor is shut down and the toolbar released; unregistering from the controller is left to
  // TearDown.
  if (EIP) EIP->Shutdown();
  ReleaseToolbarClient();
}

void BrowseManager::UpdateBuffers() {
  if (EIP) EIP->UpdateBuffers();
}

void BrowseManager::UpdateDisplay() {}

}  // namespace fw
