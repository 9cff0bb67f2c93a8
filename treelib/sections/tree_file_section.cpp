/*
 * Turns the records of one file level's view into rows of the tree's display queue, and reads them
 * back by position. SetUp stores the page loader, relation manager and view, and builds the file
 * queue, field cache and sort order. Only then does the base set-up run; its DefineSection adds
 * the level's files to VFQ. The page loader's order is defined last. Each node carries a position
 * snapshot and a cache entry. PrepareNode makes them, FormatNode and FetchRecord restore the
 * cached fields, and RelocateNode reads the record again and refreshes its entry.
 */
#include "treelib/sections/tree_file_section.h"

#include <cmath>

#include "framework/data/field_pair_list.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/data/view_manager.h"
#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/files/view.h"
#include "runtime/text/text.h"
#include "runtime/ui/events/request.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "treelib/page_loader/tree_page_loader.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {

TreeFileSection::~TreeFileSection() {
  // LOADQ is owned by the section and made in SetUpLoadQueues; Destruct disposes it as well.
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
  // A level without a view registers like any other and loads nothing.
  if (view == nullptr) return;
  // Only a level with a view gets a page order queue, and its order is defined after
  // SetUpLoadQueues has run DefineSection.
  pageLoader.XSORT = std::make_unique<PageOrderQueue>();
  pageLoader.SetUp(*view, relations, pageLoader.XSORT.get());
  pageLoader.DefineOrder();
}

void TreeFileSection::SetUpLoadQueues(int sectionId, rt::Queue& loadQueue, TreeManager& tree) {
  ORIGLQ = &loadQueue;
  LQ = &loadQueue;
  // A repeated set-up drops the previous load queue before making a new one. With no display
  // queue, LOADQ stays null and SharesDisplayBuffer answers false.
  rt::Queue::Dispose(LOADQ);
  // Rows are made in the display queue's own buffer, so moving one there copies nothing.
  LOADQ = tree.TREEQ != nullptr ? new rt::Queue(tree.TREEQ->Buffer()) : nullptr;
  NODEOFFSET = 0;
  DDO = std::make_unique<TreeSortOrder>();
  DDO->SetUp();
  // Runs last because the base set-up calls DefineSection, whose AddFile calls need VFQ already
  // made.
  TreeSection::SetUp(sectionId, tree);
}

void TreeFileSection::AddFile(fw::FileManager& file) {
  // Each call appends one record: the manager, its file and the first primary key found by
  // scanning keys 1..KeyCount. A manager without a FILE skips the loop and goes in with ISKEY 0
  // and no key.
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
  // CHQ is made on the first link, so a level without children never has one.
  if (!CHQ) CHQ = std::make_unique<ChildLinkQueue>();
  CHQ->record.CHILDID = static_cast<uint16_t>(childId);
  // The lookup by CHILDID needs the queue sorted on that field first. For example, linking child 7
  // a second time finds the first record and stops.
  const bool linked = CHQ->Sort({CHQ->record.CHILDID}) && CHQ->GetByKey({CHQ->record.CHILDID});
  // The children load in CHILDIX order, also after a refused link.
  CHQ->Sort({CHQ->record.CHILDIX});
  if (linked) {
    rt::StopWithMessage(kMultipleAddLinkMessage);
    return;
  }
  // The lookup filled the buffer, so it is cleared and CHILDID set again; AddByKey then keeps the
  // queue in CHILDIX order.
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
  // The first AddTotal or AddAverage makes TOTALER, and later calls reuse it; Destruct sets
  // TOTALING back to 0.
  if (TOTALING != 0) return;
  TOTALER = std::make_unique<TreeTotals>();
  TOTALING = 1;
  TOTALER->SetUp(*this);
}

int32_t TreeFileSection::CurrentSortKeyId() {
  // A root level asked for a column sort answers the column negated, so column 3 gives -3. A child
  // level, or no request, answers SortKeyId.
  if (TM->COLUMNSORTREQUEST != 0 && ISCHILD == 0) return -TM->COLUMNSORTCOLUMN;
  return SortKeyId();
}

int TreeFileSection::AcceptsColumnSort(int32_t column) {
  // A root level accepts only a column its DDO knows, and answers 4 while DDO is not made.
  if (ISCHILD == 1) return 4;
  return DDO && DDO->HasColumn(column) == 1 ? 0 : 4;
}

void TreeFileSection::TearDown() {
  // The hot view manager is owned: it is torn down, deleted and nulled, so a second TearDown skips
  // it.
  if (HOTVM != nullptr) {
    HOTVM->TearDown();
    delete HOTVM;
    HOTVM = nullptr;
  }
  // The page loader is torn down only if INITED shows it was set up.
  if (VM != nullptr && VM->INITED != 0) VM->TearDown();
  FreeQueue(VFQ, true);
  if (CACHEMGR) CACHEMGR->TearDown();
  CACHEMGR.reset();
  ReleaseSectionEntry();
}

void TreeFileSection::ReleaseSectionEntry() {
  SectionEntry();
  SectionRegistryRecord& entry = TM->SETQ->record;
  // Without a current registry entry for this section, nothing is released and the base TearDown
  // does not run either.
  if (TM->SETQ->Pointer() == 0 || entry.ID != SECTIONID) return;
  fw::FieldPairList* links = entry.LINKFIELDS.Get();
  fw::FieldPairList* breaks = entry.BREAKLIST.Get();
  // Both lists are disposed, then their references are blanked and written back, so the registry
  // record keeps no pointer to freed lists.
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

bool TreeFileSection::SharesDisplayBuffer() const {
  // Compares buffer addresses, so this is true only while LOADQ was made over the buffer of the
  // tree's current display queue.
  return LOADQ != nullptr && &LOADQ->Buffer() == &TM->TREEQ->Buffer();
}

// Node fields of TREEQ's buffer (the display queue's, or LOADQ's during a read).

int32_t TreeFileSection::RowField(int32_t field) const {
  return QueueFieldRef(TREEQ, field).Whole();
}

std::string_view TreeFileSection::RowPosition() const {
  return rt::Clip(RowPositionField());
}

std::string_view TreeFileSection::RowPositionField() const {
  return QueueFieldRef(TREEQ, TM->POSITION).Read().text;
}

std::string TreeFileSection::FileName() const {
  // Without RM or its ME, the name is empty and the stop message still forms.
  if (RM == nullptr || RM->ME == nullptr) return {};
  return std::string(rt::Clip(RM->ME->GetFileName()));
}

// Making and formatting nodes.

// A level without a view makes no nodes of its own; one made for it takes the base's.
std::string TreeFileSection::GetPosition() {
  if (VIEW == nullptr) return TreeSection::GetPosition();
  std::string position = VIEW->Position();
  if (rt::ErrorCode() != 0) {
    rt::StopWithMessage(std::string(kNoPositionMessage) + FileName() + ".\r\n" + kNoPositionHint);
    return {};
  }
  // Clipped in place: only a last join that found nothing leaves blanks.
  const std::size_t clipped = rt::Clip(position).size();
  if (clipped != position.size()) position.resize(clipped);
  return position;
}

void TreeFileSection::PrepareNode(int32_t level) {
  // The base writes section, level and position into the display buffer first, so the section id
  // read back next is this node's.
  TreeSection::PrepareNode(level);
  const int sectionId = RowField(TM->SECTIONID);
  // The positions of every registered file are snapshotted. An expanded mark this node had in the
  // old snapshot is forgotten and remembered again under the new snapshot.
  const int32_t snapshot = TM->SnapshotPositions(*VFQ);
  const PositionSnapshot* positions = TM->PQL->record.PQ.Get();
  TM->ENQ->ClearBuffer();
  if (TM->FindExpandedInSnapshot(sectionId, positions, RowPositionField()) != 0) {
    TM->ForgetExpandedEntry(0);
    TM->RememberExpanded(sectionId, snapshot, RowPositionField());
  }
  // The node keeps the load order it was read with, its snapshot and a new cache entry that
  // CACHEMGR->Add makes from the current record.
  SetQueueField(TREEQ, TM->ORDER, rt::Cell::OfInteger(VM->LOADORDER));
  SetQueueField(TREEQ, TM->POSQ, rt::Cell::OfInteger(snapshot));
  SetQueueField(TREEQ, TM->CACHE, rt::Cell::OfInteger(CACHEMGR->Add()));
}

void TreeFileSection::FormatNode(int32_t level, int expanded, int contracted, int leaf) {
  // Cached fields come back before the application's formatting, so it sees this node's values
  // rather than those of the last record read.
  RestoreCachedFields();
  TreeSection::FormatNode(level, expanded, contracted, leaf);
}

void TreeFileSection::RestoreCachedFields() {
  CACHEMGR->Restore(RowField(TM->CACHE));
}

// Record access.

int TreeFileSection::FetchRecord(int64_t row, int reread) {
  if (row == 0) {
    if (VIEW != nullptr) {
      for (int n = 1; n <= VIEW->FileCount(); ++n)
        VIEW->File(n).Clear();
    }
    return 0;
  }
  // Only a level with a parent level fetches an ancestor. That fetch comes first, and
  // GetRowSection then returns to this row, so the RowField reads below see its node.
  if (MYPARENT != nullptr) {
    if (const int64_t ancestor = TM->ParentRecordRow(row); ancestor != 0) {
      TM->FetchNodeRecord(ancestor, 0);
    }
  }
  TM->GetRowSection(row);
  const int result = reread != 0 ? RelocateNode(1) : 0;
  RestoreCachedFields();
  return result;
}

// The cache entry is refreshed only from a record read: the buffers PrepareRead blanked
// would otherwise replace the node's texts and the link values its children are read with.
int TreeFileSection::RelocateNode(int watch) {
  // The cache item and position are copied before PrepareRead, because RowPosition views TREEQ's
  // buffer, which a read can change.
  const int32_t item = RowField(TM->CACHE);
  const std::string position(RowPosition());
  // Reading restarts from the base load order, not the order the node was loaded with.
  VM->LOADORDER = VM->BASEORDER;
  PrepareRead();
  if (watch == 0) return Reget(position);
  const int result = VM->RereadAtPosition(position);
  if (result == 0) {
    RecordRead();
    CACHEMGR->Update(item);
  }
  return result;
}

int TreeFileSection::Reget(const std::string& position) {
  // Any failure answers 4 and leaves the cache entry as it was: no view, a reset that fails, or no
  // record after the position.
  if (VIEW == nullptr || !VIEW->Reset(position) || !VIEW->Next()) return 4;
  RecordRead();
  CACHEMGR->Update(RowField(TM->CACHE));
  return 0;
}

int TreeFileSection::RegetView(const std::string& position) {
  if (VIEW == nullptr) return 0;
  VIEW->Reget(position);
  return rt::ErrorCode();
}

// Reading.

void TreeFileSection::PrepareRead() {
  // Walks VFQ from 1 until GetAt fails, clearing each registered file so no field of the previous
  // record survives into the next read.
  for (int64_t i = 1; VFQ->GetAt(i); ++i) {
    if (rt::FileInstance* file = VFQ->record.F.Get()) file->Clear();
  }
  VM->StartReading(VM->LOADORDER);
  BACKWARD = VM->BACKWARD;
}

int TreeFileSection::ReadNext() {
  const int result = VM->ReadNext();
  if (result != 5) return result;
  // A read that ends with fewer rows than the listbox shows (say 12 for 20) after a next or prior
  // page moves to the last or first page and refills it. A full page, or any other move, returns
  // as read.
  const int64_t shown = rt::AsInteger(rt::GetControlProperty(TM->LISTBOX, rt::Prop::Items).View());
  if (VM->XSORT->record.PAGERANGECOUNT >= shown) return result;
  if (VM->THISPAGE == 4) {
    VM->PageMove(2);
    TM->PostRefresh(0);
  } else if (VM->THISPAGE == 3) {
    VM->PageMove(1);
    TM->PostRefresh(0);
  }
  return result;
}

int32_t TreeFileSection::PageSize() {
  return VM->GetPageSize();
}

int TreeFileSection::UpdateRecord(int request) {
  if (request == 1) {
    PrepareRead();
    VM->PrepareNewRecord(true);
  }
  return 1;
}

// Page commands.

void TreeFileSection::PageCurrent() {
  // Each page command moves the page loader and posts one refresh: 7 current, 4 next, 3 prior, 1
  // first, 2 last.
  VM->PageMove(7);
  PostRefresh();
}

void TreeFileSection::PageNext() {
  VM->PageMove(4);
  PostRefresh();
}

void TreeFileSection::PagePrior() {
  VM->PageMove(3);
  PostRefresh();
}

void TreeFileSection::PageFirst() {
  VM->PageMove(1);
  PostRefresh();
}

void TreeFileSection::PageLast() {
  VM->PageMove(2);
  PostRefresh();
}

void TreeFileSection::LocateValue(const rt::Cell& value) {
  VM->Locate(value);
  PostRefresh();
}

void TreeFileSection::PostRefresh() {
  TM->PostRefresh(0);
}

// The view manager that follows the selected node.

void TreeFileSection::SelectionChanged(int64_t) {
  if (HOTVM != nullptr) RefreshHotView(*HOTVM);
}

void TreeFileSection::RefreshHotView(fw::ViewManager& hotView) {
  // A hot view with no current order is left as it is.
  if (hotView.CurrentOrder() == 0) return;
  // When the current entry has a range list, its first values are copied over its second before
  // the filter is installed.
  if (fw::RangeList* range = hotView.CurrentEntry().RANGELIST.Get()) range->CopyFirstToSecond();
  // The filter first: restarting sets the view, and a read does not set it again.
  hotView.InstallFilter();
  hotView.Restart();
  // Controls are redrawn only when the first read answers LevelContinue.
  if (hotView.ReadNext() == fw::LevelContinue) rt::DisplayControls();
}

}  // namespace treelib
