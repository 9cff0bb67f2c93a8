// The section registry, the node fields of a row, the memory of expanded nodes with their
// position snapshots, and the memory of the selection across a reload.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/files/file.h"
#include "runtime/text/text.h"
#include "runtime/ui/display/request.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

bool SamePosition(std::string_view a, std::string_view b) {
  return rt::CollateCompare(a, b) == 0;
}

std::string Clipped(std::string_view text) {
  return std::string(rt::Clip(text));
}

void DisposePositions(PositionQueue* positions) {
  if (positions == nullptr) return;
  positions->Free();
  delete positions;
}

constexpr const char* kLostSelectionMessage = "Previously selected record no longer in queue";

}  // namespace

// Registry.

int TreeManager::AddSection(TreeSection& section, int type) {
  const int id = static_cast<int>(SETQ->Records()) + 1;
  GetSectionEntry(id, type);
  SETQ->record.S = &section;
  SETQ->record.BLOCKTYPE = type >= 1 && type <= SectionTypeSelfLoading ? 1 : 0;
  SETQ->Put();
  return id;
}

void TreeManager::GetSectionEntry(int sectionId, int type) {
  SETQ->ClearBuffer();
  SETQ->record.ID = static_cast<uint16_t>(sectionId);
  SETQ->GetByKey({SETQ->record.ID});
  if (type == 0) return;
  SETQ->record.TYPE = static_cast<uint8_t>(type);
  SETQ->record.ID = static_cast<uint16_t>(sectionId);
  SETQ->AddByKey({SETQ->record.ID});
}

void TreeManager::GetRowSection(int64_t row) {
  ReadRow(row);
  GetSectionEntry(GetSectionIdField(), 0);
}

void TreeManager::ClearAllRecords() {
  const int64_t count = SETQ->Records();
  for (int64_t id = 1; id <= count; ++id) {
    GetSectionEntry(static_cast<int>(id), 0);
    if (TreeSection* section = SETQ->record.S.Get()) section->FetchRecord(0, 0);
  }
}

void TreeManager::TearDownSections() {
  while (SETQ->GetAt(1)) {
    const int64_t before = SETQ->Records();
    if (TreeSection* section = SETQ->record.S.Get()) section->TearDown();
    // A section whose tear-down left its entry would otherwise be met again forever.
    if (SETQ->Records() == before && SETQ->GetAt(1)) SETQ->Delete();
    SETQ->ClearBuffer();
  }
}

void TreeManager::FreeCaches() {
  for (int64_t i = 1; i <= CACHES->Records(); ++i) {
    CACHES->GetAt(i);
    FreeQueue(CACHES->record.CACHE.Get());
  }
}

// Node fields.

int32_t TreeManager::NumberField(int32_t field) const {
  return static_cast<int32_t>(std::trunc(QueueFieldRef(TREEQ, field).Real()));
}

int32_t TreeManager::GetLevelField() const {
  return NumberField(LEVEL);
}

std::string TreeManager::GetPositionField() const {
  return QueueFieldRef(TREEQ, POSITION).Text();
}

int32_t TreeManager::GetPosQField() const {
  return NumberField(POSQ);
}

int32_t TreeManager::GetSectionIdField() const {
  return NumberField(SECTIONID);
}

int32_t TreeManager::GetOrderField() const {
  return static_cast<int16_t>(NumberField(ORDER));
}

int32_t TreeManager::GetCacheField() const {
  return NumberField(CACHE);
}

bool TreeManager::ReadRow(int64_t row) {
  return TREEQ->GetAt(row);
}

// Answers "" rather than reading through a memory entry or snapshot that has no positions.
std::string TreeManager::NodePositionKey() {
  const int type = SETQ->record.TYPE;
  if (type != SectionTypeFile && type != 2) return GetPositionField();
  const PositionQueue* snapshot = nullptr;
  if (const int32_t number = GetPosQField(); number != 0) {
    PQL->record.PQITEM = number;
    if (PQL->GetByKey({PQL->record.PQITEM})) snapshot = PQL->record.PQ.Get();
  } else if (IsRowRemembered() != 0) {
    snapshot = ENQ->record.PQ.Get();
  }
  if (snapshot == nullptr || snapshot->Records() == 0) return {};
  return Clipped(snapshot->Read(1, 1).text);
}

int64_t TreeManager::ParentRow(int64_t row) {
  if (row == 0) {
    row = TREEQ->Pointer();
    if (row == 0) return 0;
  } else if (row != TREEQ->Pointer() && !ReadRow(row)) {
    return 0;
  }
  const int32_t depth = std::abs(GetLevelField());
  for (int64_t r = row - 1; r >= 1; --r) {
    ReadRow(r);
    if (std::abs(GetLevelField()) < depth) return r;
  }
  return 0;
}

int64_t TreeManager::ParentRecordRow(int64_t row) {
  int64_t r = ParentRow(row);
  while (r != 0) {
    GetRowSection(r);
    const int type = SETQ->record.TYPE;
    if (type != SectionTypeHeader && type != SectionTypeHeaderLike) break;
    r = ParentRow(r);
  }
  return r;
}

// Expanded-node memory.

int TreeManager::IsRememberedPosition(int sectionId, const std::string& position) {
  for (int64_t i = 1; i <= ENQ->Records(); ++i) {
    ENQ->GetAt(i);
    if (ENQ->record.SECTIONID == sectionId && SamePosition(ENQ->record.POSITION.View(), position)) {
      return 1;
    }
  }
  return 0;
}

int TreeManager::FindExpanded(int sectionId, int32_t snapshot, const std::string& position) {
  const int remembered = IsRememberedPosition(sectionId, position);
  if (remembered == 0 || snapshot == 0) return remembered;
  for (int64_t i = ENQ->Pointer(); ENQ->GetAt(i); ++i) {
    if (ENQ->record.SECTIONID != sectionId ||
        !SamePosition(ENQ->record.POSITION.View(), position)) {
      return 0;
    }
    if (ENQ->record.PQITEM == snapshot) return 1;
  }
  return 0;
}

int TreeManager::FindExpandedInSnapshot(int sectionId, const PositionQueue* snapshot,
                                        const std::string& position) {
  if (IsRememberedPosition(sectionId, position) == 0) return 0;
  for (int64_t i = ENQ->Pointer(); ENQ->GetAt(i); ++i) {
    if (ENQ->record.SECTIONID != sectionId ||
        !SamePosition(ENQ->record.POSITION.View(), position)) {
      return 0;
    }
    if (SnapshotsEqual(snapshot, ENQ->record.PQ.Get()) != 0) return 1;
  }
  return 0;
}

int SnapshotsEqual(const PositionQueue* a, const PositionQueue* b) {
  if (a == nullptr || b == nullptr) return 0;
  if (a->Records() != b->Records()) return 0;
  for (int64_t i = 1; i <= a->Records(); ++i) {
    if (!SamePosition(a->Read(i, 1).text, b->Read(i, 1).text)) return 0;
  }
  return 1;
}

int TreeManager::IsRowRemembered() {
  ENQ->ClearBuffer();
  PQL->ClearBuffer();
  return FindExpanded(GetSectionIdField(), GetPosQField(), GetPositionField());
}

void TreeManager::RememberExpanded(int sectionId, int32_t snapshot, const std::string& position) {
  if (FindExpanded(sectionId, snapshot, position) != 0) return;
  ENQ->ClearBuffer();
  ENQ->record.POSITION = Clipped(position);
  ENQ->record.SECTIONID = static_cast<uint16_t>(sectionId);
  ENQ->record.PQITEM = snapshot;
  ENQ->record.PQ = nullptr;
  ENQ->AddByKey({ENQ->record.SECTIONID, ENQ->record.POSITION});
  ENQ->ClearBuffer();
}

void TreeManager::RememberRow(int64_t row) {
  if (!ReadRow(row)) return;
  RememberExpanded(GetSectionIdField(), GetPosQField(), Clipped(GetPositionField()));
}

void TreeManager::ForgetExpandedEntry(int releaseSnapshot) {
  if (ENQ->Pointer() == 0) return;
  if (PositionQueue* attached = ENQ->record.PQ.Get()) {
    DisposePositions(attached);
    ENQ->record.PQ = nullptr;
  } else if (releaseSnapshot != 0 && ENQ->record.PQITEM != 0) {
    FreePositionSnapshot(ENQ->record.PQITEM);
  }
  ENQ->Delete();
  ENQ->ClearBuffer();
}

void TreeManager::ForgetAllExpanded() {
  for (int64_t i = ENQ->Records(); i >= 1; --i) {
    ENQ->GetAt(i);
    ForgetExpandedEntry(0);
  }
}

// Position snapshots.

std::string QueueRowPosition(ViewFileQueue& viewFiles, int64_t row) {
  if (!viewFiles.GetAt(row)) return {};
  rt::FileInstance* file = viewFiles.record.F.Get();
  if (file == nullptr) return {};
  rt::KeyInstance* key = viewFiles.record.K.Get();
  return viewFiles.record.ISKEY != 0 && key != nullptr ? file->Position(*key) : file->Position();
}

int32_t TreeManager::SnapshotPositions(ViewFileQueue& viewFiles) {
  ++PQITEM;
  PQL->ClearBuffer();
  PQL->record.PQITEM = PQITEM;
  auto* positions = new PositionQueue;
  for (int64_t i = 1; i <= viewFiles.Records(); ++i) {
    positions->record.P = QueueRowPosition(viewFiles, i);
    positions->Add();
  }
  PQL->record.PQ = positions;
  PQL->AddByKey({PQL->record.PQITEM});
  return PQITEM;
}

void TreeManager::FreePositionSnapshot(int32_t snapshot) {
  if (snapshot != 0) {
    PQL->record.PQITEM = snapshot;
    if (!PQL->GetByKey({PQL->record.PQITEM})) return;
  }
  if (PQL->Pointer() == 0) return;
  DisposePositions(PQL->record.PQ.Get());
  PQL->record.PQ = nullptr;
  fw::FieldPairList* pairs = PQL->record.RRFPC.Get();
  DisposeFieldPairList(pairs);
  PQL->record.RRFPC = nullptr;
  PQL->Delete();
}

void TreeManager::AttachPositionSnapshot() {
  PQL->record.PQITEM = ENQ->record.PQITEM;
  PositionQueue* positions = nullptr;
  const bool found = PQL->GetByKey({PQL->record.PQITEM});
  if (found) positions = PQL->record.PQ.Get();
  ENQ->record.PQ = positions;
  ENQ->record.PQITEM = 0;
  ENQ->Put();
  if (found) {
    PQL->record.PQ = nullptr;
    PQL->Delete();
  }
}

void TreeManager::CompactExpandedMemory() {
  for (int64_t i = 1; i <= ENQ->Records(); ++i) {
    ENQ->GetAt(i);
    if (ENQ->record.PQITEM != 0) AttachPositionSnapshot();
  }
  while (PQL->GetAt(1))
    FreePositionSnapshot(0);
}

void TreeManager::ClearTree(int forget) {
  if (forget != 0) ForgetAllExpanded();
  CompactExpandedMemory();
  TREEQ->Free();
}

// Selection memory.

bool TreeManager::PathContinuesUpwards() {
  GetSectionEntry(GetSectionIdField(), 0);
  const int type = SETQ->record.TYPE;
  if (type == SectionTypeHeader || type == SectionTypeHeaderLike) return true;
  const TreeFileSection* file = SETQ->record.SB.Get();
  return SETQ->record.BLOCKTYPE != 0 && file != nullptr && file->ISCHILD == 1;
}

void TreeManager::SaveSelection() {
  const int64_t rows = TREEQ->Records();
  if (rows == 0) return;
  RSQ->Free();
  const int64_t scrolled =
      rt::AsInteger(rt::GetControlProperty(LISTBOX, rt::Prop::VScrollPos).View());
  int64_t row = rt::ListChoice(LISTBOX);
  // Scrolled off above the window, or no selection at all: the node on the top line.
  if (row < 1 || DisplayLineOfRow(row) < scrolled + 1) row = RowOfDisplayLine(scrolled + 1);
  if (row > rows) row = rows;
  LISTITEM = DisplayLineOfRow(row) - scrolled;
  ReadRow(row);
  while (true) {
    RSQ->ClearBuffer();
    RSQ->record.SECTIONID = static_cast<uint16_t>(GetSectionIdField());
    RSQ->record.POSITION = GetPositionField();
    RSQ->AddAt(1);
    if (!PathContinuesUpwards() || ParentRow(0) == 0) break;
  }
}

void TreeManager::RestoreSelection() {
  if (RSQ->Records() == 0) return;
  int64_t start = 1;
  int64_t found = 0;
  for (int64_t i = 1; i <= RSQ->Records(); ++i) {
    RSQ->GetAt(i);
    found = 0;
    for (int64_t row = start; row <= TREEQ->Records(); ++row) {
      if (rt::AsInteger(TREEQ->Read(row, SECTIONID)) == RSQ->record.SECTIONID &&
          SamePosition(TREEQ->Read(row, POSITION).text, RSQ->record.POSITION.View())) {
        found = row;
        start = row + 1;
        break;
      }
    }
  }
  RSQ->Free();
  if (found != 0) {
    ScrollToRow(found, LISTITEM);
  } else {
    ReportLostSelection();
  }
}

void TreeManager::ScrollToRow(int64_t row, int64_t line) {
  rt::SelectControl(LISTBOX, row);
  const int64_t top = DisplayLineOfRow(row) - std::max<int64_t>(line, 1);
  rt::SetControlProperty(LISTBOX, rt::Prop::VScrollPos, std::max<int64_t>(top, 0));
}

void TreeManager::ReportLostSelection() {
  rt::ShowMessage(kLostSelectionMessage);
  ScrollToRow(1, 1);
}

}  // namespace treelib
