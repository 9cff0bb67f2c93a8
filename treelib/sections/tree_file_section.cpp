#include "treelib/sections/tree_file_section.h"

#include "framework/field_pair_list.h"
#include "framework/file_manager.h"
#include "runtime/files/file.h"
#include "runtime/ui/events/request.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {

TreeFileSection::~TreeFileSection() {
  rt::Queue::Dispose(LOADQ);
}

void TreeFileSection::SetUp(int sectionId, rt::ViewInstance* view, fw::RelationManager& relations,
                            TreeManager& tree, rt::Queue& loadQueue, rt::Queue& cacheQueue,
                            TreePageLoader& pageLoader) {
  VM = &pageLoader;
  RM = &relations;
  VIEW = view;
  VFQ = std::make_unique<ViewFileQueue>();
  CACHEMGR = std::make_unique<TreeFieldCache>();
  CACHEMGR->FIELDCACHE = &cacheQueue;
  CACHEMGR->SetUp();
  SetUpLoadQueues(sectionId, loadQueue, tree);
}

void TreeFileSection::SetUpLoadQueues(int sectionId, rt::Queue& loadQueue, TreeManager& tree) {
  ORIGLQ = &loadQueue;
  LQ = &loadQueue;
  rt::Queue::Dispose(LOADQ);
  LOADQ = rt::Queue::New(tree.TREEQ);
  NODEOFFSET = 0;
  DDO = std::make_unique<TreeSortOrder>();
  DDO->SetUp();
  TreeSection::SetUp(sectionId, tree);
}

void TreeFileSection::AddFile(fw::FileManager& file) {
  VFQ->ClearBuffer();
  ViewFileRecord& entry = VFQ->record;
  entry.FM = &file;
  entry.F = file.FILE;
  entry.ISKEY = 0;
  for (int n = 1; file.FILE != nullptr && n <= file.FILE->KeyCount(); ++n) {
    rt::KeyInstance& key = file.FILE->Key(n);
    if (key.IsPrimary()) {
      entry.K = &key;
      entry.ISKEY = 1;
      break;
    }
  }
  VFQ->Add();
}

void TreeFileSection::AddCacheField(const rt::ValueRef& field, const rt::ValueRef& cacheField) {
  CACHEMGR->AddFieldPair(field, cacheField);
}

void TreeFileSection::SetAllow(int insert, int change, int remove) {
  ALLOWINSERT = insert;
  ALLOWCHANGE = change;
  ALLOWDELETE = remove;
}

void TreeFileSection::AddChildLink(int childId, int order) {
  if (!CHQ) CHQ = std::make_unique<ChildLinkQueue>();
  CHQ->record.CHILDID = static_cast<uint16_t>(childId);
  if (CHQ->Sort({CHQ->record.CHILDID}) && CHQ->GetByKey({CHQ->record.CHILDID})) {
    rt::StopWithMessage(kMultipleAddLinkMessage);
    return;
  }
  CHQ->Sort({CHQ->record.CHILDIX});
  CHQ->ClearBuffer();
  CHQ->record.ID = static_cast<uint16_t>(SECTIONID);
  CHQ->record.CHILDIX = order;
  CHQ->record.CHILDID = static_cast<uint16_t>(childId);
  CHQ->AddByKey({CHQ->record.CHILDIX});
}

void TreeFileSection::AddTotal(std::string_view totalName, int kind, const rt::ValueRef& target,
                               const rt::ValueRef& source) {
  EnsureTotals();
  TOTALER->AddTotal(kind, target, source, totalName);
}

void TreeFileSection::AddAverage(std::string_view totalName, int kind,
                                 const rt::ValueRef& sumTarget, const rt::ValueRef& averageTarget,
                                 const rt::ValueRef& source) {
  EnsureTotals();
  TOTALER->AddAverage(kind, sumTarget, averageTarget, source, totalName);
}

void TreeFileSection::EnsureTotals() {
  if (TOTALING != 0) return;
  TOTALER = std::make_unique<TreeTotals>();
  TOTALING = 1;
  TOTALER->SetUp(*this);
}

int32_t TreeFileSection::CurrentSortKeyId() {
  if (TM->COLUMNSORTREQUEST != 0 && ISCHILD == 0) return -TM->COLUMNSORTCOLUMN;
  return SortKeyId();
}

int TreeFileSection::AcceptsColumnSort(int32_t column) {
  if (ISCHILD == 1) return 4;
  return DDO && DDO->HasColumn(column) == 1 ? 0 : 4;
}

void TreeFileSection::TearDown() {
  FreeQueue(VFQ, true);
  if (CACHEMGR) CACHEMGR->TearDown();
  CACHEMGR.reset();
  ReleaseSectionEntry();
}

void TreeFileSection::ReleaseSectionEntry() {
  SectionEntry();
  SectionRegistryRecord& entry = TM->SETQ->record;
  if (TM->SETQ->Pointer() == 0 || entry.ID != SECTIONID) return;
  fw::FieldPairList* links = entry.LINKFIELDS.Get();
  fw::FieldPairList* breaks = entry.BREAKLIST.Get();
  DisposeFieldPairList(links);
  DisposeFieldPairList(breaks);
  entry.LINKFIELDS = nullptr;
  entry.BREAKLIST = nullptr;
  TM->SETQ->Put();
  TreeSection::TearDown();
}

void TreeFileSection::Destruct() {
  if (TOTALER) TOTALER->TearDown();
  TOTALER.reset();
  TOTALING = 0;
  FreeQueue(CHQ, true);
  FreeQueue(FOOTQ, true);
  rt::Queue::Dispose(LOADQ);
  if (DDO) DDO->TearDown();
  DDO.reset();
  TreeSection::Destruct();
}

}  // namespace treelib
