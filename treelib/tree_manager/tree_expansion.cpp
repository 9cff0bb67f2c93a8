// Opening and closing one node: a file-level node's children are loaded when it opens and
// dropped when it closes; a header or self-loading node keeps its rows and only the sign
// of levels changes; a footer neither opens nor closes. The memory of open nodes follows,
// and the selection stays on its record while rows come and go above it.
#include <cmath>
#include <cstdlib>

#include "runtime/files/read_batch.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/toolbar/tree_toolbar_client.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

int64_t ScrollPosition(int32_t list) {
  return rt::AsInteger(rt::GetControlProperty(list, rt::Prop::VScrollPos).View());
}

}  // namespace

void TreeManager::ExpandNode(int64_t row) {
  ExpandRow(row, 0);
  EnableTreeCommands();
}

void TreeManager::ExplodeNode(int64_t row) {
  ExpandRow(row, 1);
  EnableTreeCommands();
}

void TreeManager::ContractNode(int64_t row) {
  ContractRows(row, 0);
  EnableTreeCommands();
}

void TreeManager::CollapseNode(int64_t row) {
  ContractRows(row, 1);
  EnableTreeCommands();
}

void TreeManager::RefreshNode(int64_t row) {
  BeginBusy(TreeWaitCursor);
  const int wasOpen = IsExpanded(row);
  FetchNodeRecord(row, 0);
  ContractRows(row, 0);
  const int64_t rows = TREEQ->Records();
  ExpandRow(row, 0);
  // Fewer rows: the node went as childless, and row now names the node after it.
  if (wasOpen == 0 && TREEQ->Records() >= rows) ContractRows(row, 0);
  EndBusy();
}

void TreeManager::ExpandRow(int64_t row, int explode) {
  const rt::ReadBatch batch;
  COLLAPSED = 0;
  // A row shown closed is no leaf: only an open one is asked.
  if (row < 1 || row > TREEQ->Records() ||
      (std::trunc(rt::AsReal(TREEQ->Read(row, LEVEL))) >= 0 && IsLeaf(row) != 0)) {
    return;
  }
  SyncLocator();
  const int64_t saved = TREEQ->Pointer();
  ReadRow(row);
  if (GetLevelField() > 0) {
    if (explode == 0) {
      if (saved != 0) ReadRow(saved);
      return;
    }
    ContractRows(row, 0);
    ReadRow(row);
  }
  GetSectionEntry(GetSectionIdField(), 0);
  const int32_t depth = std::abs(GetLevelField());
  const int type = SETQ->record.TYPE;
  const int64_t choice = rt::ListChoice(LISTBOX);
  if (choice > row) SaveSelection();
  const int64_t scroll = ScrollPosition(LISTBOX);
  if (type == SectionTypeSelfLoading) {
    OpenSelfLoadingRows(row, depth, explode);
    if (saved != 0) ReadRow(saved);
    return;
  }
  if (type == SectionTypeFooter) {
    if (saved != 0) ReadRow(saved);
    return;
  }
  FetchNodeRecord(row, 0);
  GetRowSection(row);
  bool removed = false;
  if (type == SectionTypeHeader || type == SectionTypeHeaderLike) {
    if (TreeSection* header = SETQ->record.S.Get()) header->FormatNode(depth, 1, 0, 0);
    SetQueueField(TREEQ, LEVEL, rt::Cell::OfInteger(depth));
    TREEQ->Put();
    RememberRow(row);
  } else if (TreeFileSection* file = SETQ->record.SB.Get()) {
    // A childless node left out is gone; the selection is still brought back to its node.
    removed = LoadChildren(row, depth, explode, *file);
    // The parent shown open; ParentRow leaves its row in the buffer, and a row already
    // open is not written again.
    if (!removed && file->ISCHILD != 0) {
      if (const int64_t parent = RowNavigation::ParentRow(row); parent != 0) {
        if (const int32_t level = GetLevelField(); level < 0) {
          SetQueueField(TREEQ, LEVEL, rt::Cell::OfInteger(-level));
          TREEQ->Put();
        }
      }
    }
  }
  if (choice > row) {
    LISTITEM = 1;
    RestoreSelection();
    rt::SetControlProperty(LISTBOX, rt::Prop::VScrollPos, scroll);
  } else if (removed && choice == row) {
    // The selected node went: the row in its place is taken over, so no request acts
    // with the rights of the node that is no longer shown. Its line is counted over the
    // rows above it, which the expansion left alone.
    ScrollToRow(row, DisplayLineOfRow(row) - scroll);
  } else if (choice != 0) {
    FetchNodeRecord(choice, 0);
  }
  if (ACCEPTTOOLBAR != 0 && TOOLBARITEM && !removed && row == CURRENTCHOICE)
    TOOLBARITEM->ShowCollapseNodeButton();
}

// Answers whether the node was removed as childless. The node's row is in the buffer.
bool TreeManager::LoadChildren(int64_t row, int32_t depth, int explode, TreeFileSection& section) {
  LOADINDEX = row;
  SetQueueField(TREEQ, LEVEL, rt::Cell::OfInteger(depth));
  TREEQ->Put();
  RememberBufferRow();
  if (explode != 0) EXPLODE = 1;
  section.TREEQ = TREEQ;
  if (PROGRESS != nullptr) PROGRESS->StartClock();
  ReadRow(row);
  const int answer = section.LoadLevel(depth);
  if (explode != 0) EXPLODE = 0;
  if (answer == 0 || section.EXCLUDECHILDLESS == 0) return false;
  ReadRow(row);
  TREEQ->Delete();
  return true;
}

// Without explode only the node itself; with it every closed node of its branch.
void TreeManager::OpenSelfLoadingRows(int64_t row, int32_t depth, int explode) {
  TreeSection* section = SETQ->record.S.Get();
  for (int64_t i = row; i < TREEQ->Records() && LevelAt(i + 1) > depth; ++i) {
    ReadRow(i);
    if (const int32_t level = GetLevelField(); level < 0) {
      SetQueueField(TREEQ, LEVEL, rt::Cell::OfInteger(-level));
      if (section != nullptr) section->FormatNode(-level, 1, 0, 0);
      TREEQ->Put();
    }
    if (explode == 0) break;
  }
  rt::DisplayControls(LISTBOX);
}

void TreeManager::ContractRows(int64_t row, int collapse) {
  if (row < 1 || row > TREEQ->Records() || IsExpanded(row) == 0) return;
  int64_t choice = rt::ListChoice(LISTBOX);
  // Lines taken before rows go: afterwards the entry numbers name other rows.
  const int64_t scroll = ScrollPosition(LISTBOX);
  const int64_t choiceLine = choice != 0 ? DisplayLineOfRow(choice) - scroll : 0;
  const int64_t rowLine = DisplayLineOfRow(row) - scroll;
  ReadRow(row);
  GetSectionEntry(GetSectionIdField(), 0);
  if (IsRowRemembered() != 0) ForgetExpandedEntry(0);
  EXPLODED = 0;
  TREEQ->ClearBuffer();
  ReadRow(row);
  const int32_t depth = std::abs(GetLevelField());
  GetRowSection(row);
  const int type = SETQ->record.TYPE;
  bool inside = false;
  if (type == SectionTypeSelfLoading) {
    CloseSelfLoadingRows(row, depth, collapse);
    if (choice != 0) {
      ReadRow(choice);
    } else {
      TREEQ->ClearBuffer();
    }
    return;
  }
  if (type == SectionTypeFooter) return;
  if (type == SectionTypeHeader || type == SectionTypeHeaderLike) {
    // A top-level header has no parent record: cleared records, not the selected row's.
    if (const int64_t parent = ParentOf(row, 1); parent != 0) {
      FetchNodeRecord(parent, 0);
    } else {
      ClearAllRecords();
    }
    GetRowSection(row);
    if (TreeSection* header = SETQ->record.S.Get()) header->FormatNode(depth, 0, 1, 0);
    SetQueueField(TREEQ, LEVEL, rt::Cell::OfInteger(-depth));
    TREEQ->Put();
    for (int64_t i = row + 1; choice > row && i <= TREEQ->Records() && LevelAt(i) > depth; ++i) {
      if (i == choice) inside = true;
    }
  } else {
    inside = RemoveBranch(row, depth, collapse, choice);
  }
  if (inside) {
    FetchNodeRecord(row, 0);
    ScrollToRow(row, rowLine);
  } else if (choice > row) {
    FetchNodeRecord(choice, 0);
    ScrollToRow(choice, choiceLine);
  } else if (choice != 0 && choice < row) {
    FetchNodeRecord(choice, 0);
  }
  if (ACCEPTTOOLBAR != 0 && TOOLBARITEM && row == rt::ListChoice(LISTBOX))
    TOOLBARITEM->ShowExplodeNodeButton();
}

void TreeManager::CloseSelfLoadingRows(int64_t row, int32_t depth, int collapse) {
  TreeSection* section = SETQ->record.S.Get();
  for (int64_t i = row; i < TREEQ->Records() && LevelAt(i + 1) > depth; ++i) {
    ReadRow(i);
    if (const int32_t level = GetLevelField(); level > 0 && LevelAt(i + 1) > level) {
      SetQueueField(TREEQ, LEVEL, rt::Cell::OfInteger(-level));
      if (section != nullptr) section->FormatNode(level, 0, 1, 0);
      TREEQ->Put();
    }
    if (collapse == 0) break;
  }
  rt::DisplayControls(LISTBOX);
}

// Deletes the rows of the node's branch, settling each one's memory and snapshot; choice
// follows its row up. Answers whether the selection was inside the branch.
bool TreeManager::RemoveBranch(int64_t row, int32_t depth, int collapse, int64_t& choice) {
  ReadRow(row);
  SetQueueField(TREEQ, LEVEL, rt::Cell::OfInteger(-depth));
  TREEQ->Put();
  bool inside = false;
  const int64_t next = row + 1;
  while (next <= TREEQ->Records() && LevelAt(next) > depth) {
    if (next == choice) inside = true;
    ReadRow(next);
    GetSectionEntry(GetSectionIdField(), 0);
    const int32_t snapshot = GetPosQField();
    if (IsRowRemembered() != 0) {
      if (collapse != 0) {
        ForgetExpandedEntry(1);
      } else if (ENQ->record.PQITEM != 0) {
        AttachPositionSnapshot();
      }
    } else if (snapshot != 0) {
      FreePositionSnapshot(snapshot);
    }
    ReadRow(next);
    TREEQ->Delete();
    if (choice > next) --choice;
  }
  FetchNodeRecord(row, 0);
  GetRowSection(row);
  if (TreeSection* section = SETQ->record.S.Get()) section->FormatNode(depth, 0, 1, 0);
  TREEQ->Put();
  return inside;
}

int32_t TreeManager::LevelAt(int64_t row) const {
  return std::abs(static_cast<int32_t>(rt::AsInteger(TREEQ->Read(row, LEVEL))));
}

}  // namespace treelib
