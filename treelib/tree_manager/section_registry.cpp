// The section registry, the node fields of a row, and the report of a lost selection.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/text/text.h"
#include "runtime/ui/events/request.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

std::string Clipped(std::string_view text) {
  return std::string(rt::Clip(text));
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
  // The loading asks for the entry it holds several times a row: read again, it would
  // give the buffer it has.
  if (type == 0 && EntryStillLoaded(sectionId)) {
    rt::ClearError();
    return;
  }
  loadedEntry_.valid = false;
  // An entry read fills every field of the buffer, so only a search needs it cleared first.
  bool found = GetSectionAtItsNumber(static_cast<uint16_t>(sectionId));
  if (!found) {
    SETQ->ClearBuffer();
    SETQ->record.ID = static_cast<uint16_t>(sectionId);
    found = SETQ->GetByKey({SETQ->record.ID});
  }
  if (type == 0) {
    if (found) loadedEntry_ = LoadedEntry();
    return;
  }
  SETQ->record.TYPE = static_cast<uint8_t>(type);
  SETQ->record.ID = static_cast<uint16_t>(sectionId);
  SETQ->AddByKey({SETQ->record.ID});
}

// Sections are numbered in registration order, so a section's entry is nearly always the
// one at its number: read there when it is the first entry of that id, as a keyed read
// would find it, without the search the loading would make several times a row.
bool TreeManager::GetSectionAtItsNumber(int64_t id) {
  if (id < 1 || id > SETQ->Records()) return false;
  EntriesAtNumbers& at = atNumbers_;
  if (at.mark != SETQ->Mark()) {
    at.mark = SETQ->Mark();
    at.known.assign(at.known.size(), 0);
  }
  if (at.known.size() <= static_cast<std::size_t>(id)) at.known.resize(id + 1, 0);
  int8_t& known = at.known[id];
  if (known == 0) {
    const int number = SETQ->Buffer().FieldNumber(SETQ->record.ID);
    const bool first = rt::AsInteger(SETQ->Read(id, number)) == id &&
                       (id == 1 || rt::AsInteger(SETQ->Read(id - 1, number)) < id);
    known = first ? 1 : -1;
  }
  return known == 1 && SETQ->GetAt(id);
}

// Every field of the registry's record, with where the queue stands.
TreeManager::LoadedSectionEntry TreeManager::LoadedEntry() const {
  const SectionRegistryRecord& entry = SETQ->record;
  return {true,
          SETQ->Pointer(),
          SETQ->Mark(),
          entry.ID,
          entry.TYPE,
          entry.BLOCKTYPE,
          entry.LINKEDOBJECT,
          entry.S.Get(),
          entry.SB.Get(),
          entry.SV.Get(),
          entry.SR.Get(),
          entry.LINKFIELDS.Get(),
          entry.BREAKLIST.Get(),
          entry.RECURSIVE};
}

// A field added to the record and not to LoadedEntry would go unseen: then never.
bool TreeManager::EntryStillLoaded(int sectionId) const {
  constexpr int kRecordFields = 11;
  return loadedEntry_.valid && loadedEntry_.id == sectionId &&
         SETQ->GetLayout().Count() == kRecordFields && LoadedEntry() == loadedEntry_;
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
  return QueueFieldRef(TREEQ, field).Whole();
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
  const PositionSnapshot* snapshot = nullptr;
  if (const int32_t number = GetPosQField(); number != 0) {
    PQL->record.PQITEM = number;
    if (PQL->GetByKey(SnapshotKey())) snapshot = PQL->record.PQ.Get();
  } else if (IsRowRemembered() != 0) {
    snapshot = ENQ->record.PQ.Get();
  }
  if (snapshot == nullptr || snapshot->Records() == 0) return {};
  return Clipped(snapshot->Position(1));
}

void TreeManager::ReportLostSelection() {
  rt::ShowMessage(kLostSelectionMessage);
  ScrollToRow(1, 1);
}

}  // namespace treelib
