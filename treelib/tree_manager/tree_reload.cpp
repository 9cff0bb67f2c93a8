// Rebuilds of the tree: the display queue is never patched after a change of data or
// options, it is loaded again from its top-level sections, with the memory of open nodes
// and the selection carried across; and the busy state around long work.
#include <algorithm>

#include "framework/data/field_pair_list.h"
#include "runtime/files/read_batch.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/toolbar/tree_toolbar_client.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

constexpr int kExplodeBit = 1;
constexpr int kForgetBit = 2;
constexpr int kKeepSelectionBit = 4;

int64_t ListProperty(int32_t list, rt::Prop prop) {
  return rt::AsInteger(rt::GetControlProperty(list, prop).View());
}

}  // namespace

void TreeManager::RefreshTree(int mode, int depth) {
  if (WINDOWOPENED == 0) return;
  BeginBusy(TreeWaitCursor);
  Reload(mode, depth);
  EndBusy();
}

void TreeManager::Reload(int mode, int depth) {
  SyncColumns();
  REFRESHPOSTED = 0;
  if (PROGRESS == nullptr) {
    ownProgress_ = std::make_unique<TreeProgress>();
    PROGRESS = ownProgress_.get();
    PROGRESSCREATED = 1;
  }
  PROGRESS->StartClock();
  BeforeRefresh();
  RESETFIELDS->CopyFirstToSecond();
  reloadMode_ = mode;
  if (TREEQ->Records() != 0) SaveTreeState();
  if (depth != 0) LOADDEPTH = depth;
  if ((mode & kExplodeBit) != 0) EXPLODE = 1;
  // An explode or a depth lasts for this reload only, also when it loads nothing: left
  // set, the next plain reload would open every node and forget the memory.
  const auto endLoadOptions = [this, mode, depth] {
    if (depth != 0) LOADDEPTH = 0;
    if ((mode & kExplodeBit) != 0) EXPLODE = 0;
  };
  const bool shown = ListProperty(LISTBOX, rt::Prop::Visible) != 0 &&
                     ListProperty(LISTBOX, rt::Prop::Disable) == 0;
  if (shown || INVISIBLEREFRESH != 0) {
    FitListHeight();
    if (LoadRoots() != 0) {
      endLoadOptions();
      if (TREEQ->Records() == 0) TakeEmptyTree();
      return;
    }
    if ((mode & kKeepSelectionBit) != 0 && TREEQ->Records() != 0) {
      RestoreSelection();
    } else if (CURRENTCHOICE != 0 && TREEQ->Records() != 0) {
      // The list keeps its entry number, which now names another row (or none): that row
      // is taken over, so no request acts with the rights of the node selected before.
      HandleNewSelection(0);
    }
    // Selecting the list raises its Selected, once; a row chosen here is a new selection.
    if (SELECTAFTERREFRESH != 0) {
      const bool none = rt::ListChoice(LISTBOX) == 0;
      rt::SelectControl(LISTBOX, none ? 1 : 0);
      if (none) rt::PostEvent(rt::event::NewSelection, LISTBOX);
    }
  }
  if (ACCEPTTOOLBAR != 0 && TOOLBARITEM) {
    EXPLODE != 0 ? TOOLBARITEM->ShowCollapseTreeButton() : TOOLBARITEM->ShowExplodeTreeButton();
  }
  endLoadOptions();
  AfterRefresh();
}

// No node is left to act on: the controls follow the rights of an empty tree, as when the
// window opened, not those of the node selected before.
void TreeManager::TakeEmptyTree() {
  ForgetCurrentNode();
  INSERTOK = EMPTYTREEINSERT != 0 ? 1 : 0;
  UpdateControls();
}

void TreeManager::SaveTreeState() {
  if ((reloadMode_ & kKeepSelectionBit) != 0 && TREEQ->Records() != 0) SaveSelection();
  const bool forget = (reloadMode_ & (kForgetBit | kExplodeBit)) != 0 || EXPLODE != 0;
  ClearTree(forget ? 1 : 0);
  FreeCaches();
}

int TreeManager::LoadRoots() {
  const rt::ReadBatch batch;
  BeginBusy(TreeWaitCursor);
  const int base = ENABLETREECONTRACT != 0 ? 1 : 0;
  int result = 0;
  for (int64_t i = 1; i <= SETQ->Records(); ++i) {
    LOADINDEX = TREEQ->Records();
    SETQ->GetAt(i);
    TreeFileSection* file = SETQ->record.SB.Get();
    if (SETQ->record.BLOCKTYPE != 0 && file != nullptr) {
      if (file->ISCHILD != 0) continue;  // loads under its parent's nodes
      rt::DisplayControls(LISTBOX);
      const TreeHeaderSection* header = file->HDRMGR;
      const bool indentedHeader = file->HASHEADER != 0 && header != nullptr &&
                                  header->NOINDENT == 0 && header->SUPPRESS == 0;
      file->NODEOFFSET = indentedHeader ? base + 1 : 1;
      result = file->LoadSection(file->NODEOFFSET, 0);
      if ((reloadMode_ & kForgetBit) != 0 && file->HASHEADER != 0 && ENABLETREECONTRACT != 0)
        ContractRows(1, 0);
    } else if (SETQ->record.TYPE == SectionTypeSelfLoading && SETQ->record.BLOCKTYPE == 0) {
      if (TreeSection* section = SETQ->record.S.Get()) result = section->Load(base);
    }
  }
  EndBusy();
  return result != 0 ? 1 : 0;
}

void TreeManager::BeginBusy(int cursor) {
  if (++DELAYCOUNT != 1) return;
  rt::SetMouseCursor(cursor);
  rt::SetControlProperty(rt::kSystemTarget, rt::Prop::LazyDisplay, 1);
}

void TreeManager::EndBusy() {
  if (DELAYCOUNT == 0 || --DELAYCOUNT != 0) return;
  rt::SetControlProperty(rt::kSystemTarget, rt::Prop::LazyDisplay, 0);
  rt::SetMouseCursor(0);
}

// The line is bounded to the lines shown, also when it is taken from a selection scrolled
// off the list, so the selected row always ends up in view.
void TreeManager::ScrollToRow(int64_t row, int64_t line) {
  const int64_t rows = TREEQ->Records();
  if (rows == 0) return;
  row = std::clamp<int64_t>(row, 1, rows);
  const int64_t lines = std::max<int64_t>(ListProperty(LISTBOX, rt::Prop::Items), 1);
  if (line == 0) {
    const int64_t selected = rt::ListChoice(LISTBOX);
    line = selected != 0 ? DisplayLineOfRow(selected) - ListProperty(LISTBOX, rt::Prop::VScrollPos)
                         : 1;
  }
  line = std::clamp<int64_t>(line, 1, lines);
  const int64_t top = std::max(DisplayLineOfRow(row), line);
  rt::SetControlProperty(LISTBOX, rt::Prop::Selected, row);
  rt::SetControlProperty(LISTBOX, rt::Prop::VScrollPos, top - line);
  HandleNewSelection(0);
}

void TreeManager::RefreshParent(int64_t row) {
  if (const int64_t parent = ParentRecordRow(row); parent != 0) {
    RefreshNode(parent);
    return;
  }
  RefreshTree(4, 0);
}

}  // namespace treelib
