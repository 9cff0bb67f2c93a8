// Requests on the selected node (insert, change, delete, view, select): the node's section
// runs the application's form on this thread and answers completed or cancelled; the tree
// then brings the node's branch up to date and finds the changed or inserted node again.
#include <string>

#include "framework/base/error_manager.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/window/window_controller.h"
#include "runtime/text/text.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "treelib/page_loader/tree_page_loader.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

constexpr int kRequestInsert = 1;
constexpr int kRequestChange = 2;
constexpr int kRequestDelete = 3;
constexpr int kRequestView = 6;
constexpr int kCompleted = 1;
constexpr int kCancelled = 2;
constexpr int kLocateFromCurrent = 8;

bool IsHeader(int type) {
  return type == SectionTypeHeader || type == SectionTypeHeaderLike;
}

std::string FilePosition(const TreeFileSection* section) {
  if (section == nullptr || section->RM == nullptr || section->RM->ME == nullptr) return {};
  return section->RM->ME->GetPositionText();
}

}  // namespace

void TreeManager::UpdateRecord(int request) {
  if (TREEQ->Records() == 0) {
    if (request == kRequestInsert && INSERTOK != 0) InsertIntoEmptyTree();
    return;
  }
  if (CURRENTSECTION == 0 || !RequestAllowed(request)) return;
  const int64_t row = rt::ListChoice(LISTBOX);
  if (row != CURRENTCHOICE || (SELECTING != 0 && DISABLESELECTORUPDATE != 0)) return;
  GetRowSection(row);
  if (SETQ->record.TYPE == SectionTypeFooter) return;
  if (request == kRequestView) {
    if (TreeFileSection* file = SETQ->record.SB.Get(); file && SETQ->record.BLOCKTYPE != 0)
      file->UpdateRecord(kRequestView);
    return;
  }
  requestRow_ = row;
  requestParent_ = 0;
  if (request == kRequestInsert) {
    if (ChooseInsertSection() == 1) return;
  } else {
    requestParent_ = ParentRecordRow(row);
    if (RegetSelectedRecord() != 0) {
      ReportRecordGone();
      return;
    }
  }
  const int type = SETQ->record.TYPE;
  TreeFileSection* file = SETQ->record.SB.Get();
  if (file == nullptr) return;
  const int response = file->UpdateRecord(request);
  if (type == SectionTypeSelfLoading) {
    if (response == kCompleted) RefreshTree(0, 0);
    return;
  }
  if (request == kRequestInsert) {
    response == kCompleted ? LocateInserted() : static_cast<void>(FetchNodeRecord(row, 0));
    return;
  }
  if (response != kCompleted) return;
  if (request == kRequestDelete) {
    RemoveDeletedNode();
  } else if (requestParent_ != 0 && REFRESHTREEAFTERUPDATE == 0) {
    LocateChanged();
  } else {
    RefreshTree(4, 0);
  }
}

bool TreeManager::RequestAllowed(int request) const {
  switch (request) {
    case kRequestInsert:
      return INSERTOK != 0;
    case kRequestChange:
      return CHANGEOK != 0;
    case kRequestDelete:
      return DELETEOK != 0;
    case kRequestView:
      return VIEWOK != 0;
    default:
      return false;
  }
}

// The first top level that reads a view and takes inserts gets the tree's first record.
void TreeManager::InsertIntoEmptyTree() {
  for (int64_t i = 1; i <= SETQ->Records(); ++i) {
    SETQ->GetAt(i);
    TreeFileSection* file = SETQ->record.SB.Get();
    if (SETQ->record.BLOCKTYPE == 0 || file == nullptr || file->ISCHILD != 0 ||
        file->ALLOWINSERT == 0)
      continue;
    if (file->UpdateRecord(kRequestInsert) != kCancelled) PostRefresh(0);
    return;
  }
}

// A node whose record another station deleted opens no form on stale buffers: the user is
// told, and the node's parent is read again so the node goes.
void TreeManager::ReportRecordGone() {
  const TreeFileSection* file = SETQ->record.SB.Get();
  const fw::FileManager* manager = file && file->RM ? file->RM->ME : nullptr;
  fw::ErrorManager& errors = WM != nullptr ? *WM->ERRORS : fw::AppErrorHandler;
  errors.ReportForFile(fw::msg::RecordNotAvailable, manager ? manager->GetFileName() : "");
  RefreshParent(requestRow_);
}

void TreeManager::RemoveDeletedNode() {
  const int64_t row = requestRow_;
  const int64_t parent = requestParent_;
  ContractNode(row);
  const bool only = FirstSibling(row) == LastSibling(row);
  ReadRow(row);
  TREEQ->Delete();
  if (only && parent != 0) {
    if (const int64_t grandparent = ParentOf(parent, 1); grandparent != 0) RefreshNode(grandparent);
  }
  if (parent != 0 && REFRESHTREEAFTERUPDATE == 0) {
    RefreshNode(parent);
  } else {
    RefreshTree(4, 0);
  }
}

int TreeManager::ChooseInsertSection() {
  const int64_t row = requestRow_;
  const int type = SETQ->record.TYPE;
  if (type == SectionTypeSelfLoading) {
    insertSection_ = CURRENTSECTION;
    return 0;
  }
  if (IsHeader(type)) {
    insertSection_ = SETQ->record.LINKEDOBJECT;
    requestParent_ = row == 1 ? 0 : ParentRecordRow(row);
  } else {
    TreeFileSection* file = SETQ->record.SB.Get();
    if (file == nullptr) return 1;
    if (file->CHQ && file->CHQ->Records() != 0) {
      requestParent_ = CURRENTCHOICE;
      const int child = file->InsertChildSection();
      const int recursive = SETQ->record.RECURSIVE;
      if (child != 0) {
        GetSectionEntry(child, 0);
        if (SETQ->record.ID != child) return 1;
        insertSection_ = child;
      } else if (recursive != 0) {
        insertSection_ = CURRENTSECTION;
      } else {
        return 1;
      }
    } else if (ENABLELASTLEVELINSERTS != 0) {
      insertSection_ = CURRENTSECTION;
    } else {
      return 1;
    }
    if (insertSection_ == CURRENTSECTION) requestParent_ = ParentRecordRow(CURRENTCHOICE);
  }
  if (requestParent_ != 0) FetchNodeRecord(requestParent_, 0);
  GetSectionEntry(insertSection_, 0);
  return 0;
}

void TreeManager::LocateInserted() {
  GetSectionEntry(insertSection_, 0);
  TreeFileSection* section = SETQ->record.SB.Get();
  const std::string position(rt::Clip(FilePosition(section)));
  const int64_t parent = requestParent_;
  int64_t start = 1;
  if (section != nullptr && PAGEDSECTION == section) {
    if (section->VM != nullptr) section->VM->PageMove(kLocateFromCurrent);
    RefreshTree(0, 0);
  } else {
    if (insertSection_ == CURRENTSECTION) FetchNodeRecord(requestRow_, 0);
    if (parent != 0 && REFRESHTREEAFTERUPDATE == 0) {
      start = parent;
      RefreshBelow(parent);
    } else {
      RefreshTree(4, 0);
    }
  }
  if (SELECTINSERTED == 0) return;
  if (TREEQ->Records() == 1) {
    ScrollToRow(1, 0);
    return;
  }
  if (parent != 0) {
    if (IsContracted(parent) != 0) ExpandNode(parent);
    start = parent + 1;
  }
  SelectInserted(start, section != nullptr ? section->HEADER : 0, position);
}

// The parent's branch read again; a parent that was a leaf got its first child, so its
// own parent is rebuilt to show it openable.
void TreeManager::RefreshBelow(int64_t parent) {
  if (IsLeaf(parent) == 0) {
    RefreshNode(parent);
  } else if (const int64_t grandparent = ParentOf(parent, 1); grandparent != 0) {
    RefreshNode(grandparent);
  } else {
    RefreshTree(4, 0);
  }
}

// Closed headers of the new node's level open on the way; other closed headers are
// passed over with their rows. The node is shown on the line it stands on now, in view.
void TreeManager::SelectInserted(int64_t start, int header, const std::string& position) {
  const int64_t rows = TREEQ->Records();
  for (int64_t r = start; r <= rows && r <= TREEQ->Records(); ++r) {
    GetRowSection(r);
    const int32_t level = GetLevelField();
    const int section = GetSectionIdField();
    if (level < 0 && header != 0 && section == header) {
      ExpandNode(r);
      continue;
    }
    if (level < 0 && IsHeader(SETQ->record.TYPE)) {
      while (r < TREEQ->Records() && LevelAt(r + 1) > -level)
        ++r;
      continue;
    }
    if (section != insertSection_ || std::string(rt::Clip(NodePositionKey())) != position) continue;
    const int64_t scroll =
        rt::AsInteger(rt::GetControlProperty(LISTBOX, rt::Prop::VScrollPos).View());
    ScrollToRow(r, DisplayLineOfRow(r) - scroll);
    return;
  }
}

void TreeManager::LocateChanged() {
  const int64_t row = requestRow_;
  const int64_t parent = requestParent_;
  int64_t found = row;
  GetRowSection(row);
  const int type = SETQ->record.TYPE;
  if (!IsHeader(type) && type != SectionTypeFooter) {
    const std::string position(rt::Clip(FilePosition(SETQ->record.SB.Get())));
    RefreshNode(parent);
    const int32_t depth = LevelAt(parent);
    for (int64_t r = parent + 1; r <= TREEQ->Records() && LevelAt(r) > depth; ++r) {
      GetRowSection(r);
      const int t = SETQ->record.TYPE;
      if (IsHeader(t) || t == SectionTypeFooter) continue;
      if (std::string(rt::Clip(NodePositionKey())) == position) {
        found = r;
        break;
      }
    }
  }
  FetchNodeRecord(found, 0);
  ScrollToRow(found, 0);
}

// No selected row is no node: the registry's current entry belongs to another row.
void TreeManager::CompleteSelection() {
  const int64_t row = rt::ListChoice(LISTBOX);
  if (row == 0) return;
  FetchNodeRecord(row, 0);
  TreeFileSection* file = SETQ->record.SB.Get();
  const int type = SETQ->record.TYPE;
  const bool fileNode = type == SectionTypeFile || type == 1 || type == 2;
  if (SELECTING == 0 || file == nullptr || !fileNode || file->ALLOWSELECT == 0) return;
  file->NodeSelected();
  if (WM != nullptr) WM->CloseWithResponse(kCompleted);
}

int TreeManager::FetchSelectedRecord(int64_t row) {
  ClearAllRecords();
  if (row <= 0) row = rt::ListChoice(LISTBOX);
  if (row == 0) return 0;
  GetRowSection(row);
  TreeSection* section = SETQ->record.S.Get();
  return section != nullptr ? section->FetchRecord(row, 0) : 0;
}

// The node's record read again from its file, and the view's buffers with it; not 0 when
// the record is no longer there.
int TreeManager::RegetSelectedRecord() {
  const int64_t row = rt::ListChoice(LISTBOX);
  const int result = FetchNodeRecord(row, 1);
  GetRowSection(row);
  const int type = SETQ->record.TYPE;
  if (result != 0 || (type != SectionTypeFile && type != 2)) return result;
  TreeFileSection* view = SETQ->record.SV.Get();
  const std::string position = GetPositionField();
  if (view != nullptr) view->RegetView(position);
  GetRowSection(row);
  return 0;
}

}  // namespace treelib
