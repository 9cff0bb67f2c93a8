// The tree as its window controller and its collaborators see it.
#include <cstdlib>

#include "framework/data/field_pair_list.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "treelib/sections/tree_section.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {

// WindowComponent.

void TreeManager::Shutdown() {
  // WMDEAD is raised before TearDown so that TearDown skips RemoveComponent; the window controller
  // is driving this shutdown itself.
  WMDEAD = 1;
  TearDown();
}

// Without force, this acts only when NeedsRefresh reports that the reset fields changed. It then
// posts a selection-keeping refresh and copies the first values to the second, so the pairs match
// again until the next change.
void TreeManager::Refresh(bool force) {
  if (!force && NeedsRefresh() == 0) return;
  PostRefresh(1);
  RESETFIELDS->CopyFirstToSecond();
}

// Answers 1 when the reset field pairs no longer match and 0 when they do.
fw::Level TreeManager::NeedsRefresh() {
  return RESETFIELDS->Matches() == 0 ? 1 : 0;
}

void TreeManager::UpdateBuffers() {
  // A ListChoice of 0 means no row is selected, and then no record is fetched.
  if (const int64_t selected = rt::ListChoice(LISTBOX); selected != 0) {
    FetchNodeRecord(selected, 0);
  }
}

void TreeManager::UpdateDisplay() {
  SyncLocator();
}

// TreeFacer.

int64_t TreeManager::RecordCount() {
  return TREEQ->Records();
}

int64_t TreeManager::CurrentRow() {
  return TREEQ->Pointer();
}

// ReadRow loads the row into the display buffer. The answer is the queue's pointer after that
// read, not the row that was asked for.
int64_t TreeManager::GetRow(int64_t row) {
  ReadRow(row);
  return TREEQ->Pointer();
}

int64_t TreeManager::SelectedRow() {
  return rt::ListChoice(LISTBOX);
}

// NewSelection is posted so that the tree's own selection handling runs as if the user had picked
// the row.
void TreeManager::SelectRow(int64_t row) {
  rt::SelectControl(LISTBOX, row);
  rt::PostEvent(rt::event::NewSelection, LISTBOX);
}

int32_t TreeManager::GetListbox() {
  return LISTBOX;
}

int64_t TreeManager::VisibleItems() {
  return rt::AsInteger(rt::GetControlProperty(LISTBOX, rt::Prop::Items).View());
}

int TreeManager::IsVisible() {
  return rt::AsInteger(rt::GetControlProperty(LISTBOX, rt::Prop::Visible).View()) != 0 ? 1 : 0;
}

void TreeManager::FetchNodeRecord(int64_t row) {
  FetchNodeRecord(row, 0);
}

// NodeState's second argument picks the state to test: 1 leaf, 2 contracted, 3 expanded.
int TreeManager::IsLeaf(int64_t row) {
  return NodeState(row, 1);
}

int TreeManager::IsContracted(int64_t row) {
  return NodeState(row, 2);
}

int TreeManager::IsExpanded(int64_t row) {
  return NodeState(row, 3);
}

int64_t TreeManager::NextSibling(int64_t row) {
  return SiblingFrom(row, 1);
}

int64_t TreeManager::PreviousSibling(int64_t row) {
  return SiblingFrom(row, -1);
}

int64_t TreeManager::LastSibling(int64_t row) {
  return OuterSiblingFrom(row, 1);
}

int64_t TreeManager::FirstSibling(int64_t row) {
  return OuterSiblingFrom(row, -1);
}

int64_t TreeManager::ParentRow(int64_t row, int skipHeaders) {
  return ParentOf(row, skipHeaders);
}

void TreeManager::ReformatNode(int64_t row) {
  // Rows outside 1 to Records() are ignored. A row whose section entry has no TreeSection is left
  // as it is.
  if (row < 1 || row > TREEQ->Records()) return;
  FetchNodeRecord(row, 1);
  TreeSection* section = SETQ->record.S.Get();
  if (section == nullptr) return;
  const int expanded = IsExpanded(row);
  const int contracted = IsContracted(row);
  const int leaf = IsLeaf(row);
  // The three states are taken first. The row is then read back into the display buffer, so
  // FormatNode works on this row and Put writes it.
  ReadRow(row);
  section->FormatNode(std::abs(GetLevelField()), expanded, contracted, leaf);
  TREEQ->Put();
}

int64_t TreeManager::DisplayLine(int64_t row) {
  return DisplayLineOfRow(row);
}

// The stored level can be negative, and its magnitude is the depth: a field of -2 answers 2.
int32_t TreeManager::Level() {
  return std::abs(GetLevelField());
}

std::string TreeManager::Position() {
  return GetPositionField();
}

int32_t TreeManager::Order() {
  return std::abs(GetOrderField());
}

int32_t TreeManager::PosQ() {
  return GetPosQField();
}

int32_t TreeManager::SectionId() {
  return GetSectionIdField();
}

void TreeManager::PostRefresh(int keepSelection) {
  // At most one refresh event is pending: REFRESHPOSTED blocks further posts. Nothing is posted
  // before the window has opened.
  if (REFRESHPOSTED != 0 || WINDOWOPENED == 0) return;
  rt::PostEvent(keepSelection == 1 ? TreeRefreshKeepSelectionEvent : TreeRefreshEvent, LISTBOX);
  REFRESHPOSTED = 1;
}

void TreeManager::RefreshTree(int keepSelection) {
  // keepSelection 1 maps to mode 4 (keep the selection) and any other value to mode 0. Depth 0
  // loads as deep as the memory says.
  RefreshTree(keepSelection == 1 ? 4 : 0, 0);
}

int TreeManager::FetchNodeRecord(int64_t row, int reread) {
  // The first computed values are cleared even when no row is found. A row of 0 or less means the
  // selected row, so 0 is answered when nothing is selected or the row has no section.
  COMPUTEDFIELDS->ClearFirst();
  if (row <= 0) row = rt::ListChoice(LISTBOX);
  if (row == 0) return 0;
  GetRowSection(row);
  TreeSection* section = SETQ->record.S.Get();
  return section != nullptr ? section->FetchRecord(row, reread) : 0;
}

}  // namespace treelib
