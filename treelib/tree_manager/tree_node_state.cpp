// The selected node as the tree takes it over: its record in the file buffers, its
// section, what may be done with it, and every control, toolbar button and popup item
// that follows from that.
#include <cstdlib>

#include "framework/window/popup_menu.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/toolbar/tree_toolbar_client.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

constexpr int32_t kRightButton = 2;

}  // namespace

void TreeManager::HandleNewSelection(int withPopup) {
  SetCurrentNode();
  ResetControls();
  // SetCurrentNode must run before ResetControls, which reads the node and rights it sets. The
  // popup opens only for a key code equal to kRightButton, and the code is cleared to 0 before the
  // popup is shown.
  if (withPopup == 0 || rt::EventKeyCode() != kRightButton || POPUP == nullptr) return;
  rt::SetEventKeyCode(0);
  DoPopupAction(POPUP->ShowAndChoose());
}

void TreeManager::SetCurrentNode() {
  // With an empty tree nothing is taken over, and the previous node state stays as it was.
  if (TREEQ->Records() == 0) return;
  LASTCHOICE = CURRENTCHOICE;
  CURRENTCHOICE = rt::ListChoice(LISTBOX);
  CURRENTSELECTEDROW = CURRENTCHOICE;
  PREVIOUSSELECTEDROW = LASTCHOICE;
  // Buffers left over from the previously selected row are cleared before the new row's record is
  // fetched.
  ClearAllRecords();
  if (CURRENTCHOICE == 0) {
    ForgetCurrentNode();
  } else {
    FetchNodeRecord(CURRENTCHOICE, 0);
    GetRowSection(CURRENTCHOICE);
    CURRENTSECTION = SETQ->record.ID;
    // The level field can be negative (SelectInserted expands rows whose level is below zero), so
    // only its magnitude is kept as the depth.
    CURRENTLEVEL = std::abs(GetLevelField());
    CURRENTOBJECT = SETQ->record.S.Get();
    CURRENTTYPE = SETQ->record.TYPE;
    // The object's own popup replaces the saved default only when a default was saved; otherwise
    // POPUP is left alone.
    if (POPUPSAVE != nullptr) {
      POPUP = CURRENTOBJECT != nullptr && CURRENTOBJECT->POPUP != nullptr ? CURRENTOBJECT->POPUP
                                                                          : POPUPSAVE;
    }
    ComputeNodeState();
  }
  // Runs after both branches, so the display is refreshed even when no row is chosen.
  rt::DisplayControls();
}

// Rows but no selected row (after a reload that restores none): no node, so no request
// can act on a row the user never chose.
void TreeManager::ForgetCurrentNode() {
  CURRENTSECTION = 0;
  CURRENTTYPE = 0;
  CURRENTOBJECT = nullptr;
  CURRENTLEVEL = 0;
  INSERTOK = 0;
  CHANGEOK = 0;
  DELETEOK = 0;
  VIEWOK = 0;
  SELECTOK = 0;
  LEAF = 0;
  EXPANDED = 0;
  CONTRACTED = 0;
  if (POPUPSAVE != nullptr) POPUP = POPUPSAVE;
}

// Every right is reset to 0 first, so types outside the switch get none. When the row has no file
// section, the allowed lambda yields 0 for each flag.
void TreeManager::ComputeNodeState() {
  const TreeFileSection* file = SETQ->record.SB.Get();
  const auto allowed = [file](int TreeFileSection::*flag) { return file ? file->*flag : 0; };
  VIEWOK = SELECTOK = CHANGEOK = DELETEOK = INSERTOK = 0;
  switch (CURRENTTYPE) {
    case 1:
    case 2:
    case SectionTypeFile:
    case SectionTypeSelfLoading:
      VIEWOK = 1;
      SELECTOK = allowed(&TreeFileSection::ALLOWSELECT);
      CHANGEOK = allowed(&TreeFileSection::ALLOWCHANGE);
      DELETEOK = allowed(&TreeFileSection::ALLOWDELETE);
      // Types 2 and self-loading use the section's own insert flag. Types 1 and file depend on
      // their child levels through FileNodeInsertOk.
      INSERTOK = CURRENTTYPE == 2 || CURRENTTYPE == SectionTypeSelfLoading
                     ? allowed(&TreeFileSection::ALLOWINSERT)
                     : FileNodeInsertOk(file);
      break;
    case SectionTypeHeader:
    case SectionTypeHeaderLike:
      // A header row takes inserts only, judged by the section it links to; it gets no view,
      // select, change or delete right.
      GetSectionEntry(SETQ->record.LINKEDOBJECT, 0);
      if (const TreeFileSection* owner = SETQ->record.SB.Get()) INSERTOK = owner->ALLOWINSERT;
      break;
    default:
      break;
  }
  // The header branch and FileNodeInsertOk leave other entries loaded in SETQ, so the node's own
  // section entry is loaded again here.
  GetSectionEntry(CURRENTSECTION, 0);
  LEAF = IsLeaf(CURRENTCHOICE);
  EXPANDED = IsExpanded(CURRENTCHOICE);
  CONTRACTED = IsContracted(CURRENTCHOICE);
}

// A node with child levels takes an insert when any child level allows one; a node of the
// lowest level only as a sibling.
int TreeManager::FileNodeInsertOk(const TreeFileSection* file) {
  // For example, with two child levels where only one allows inserts, the result is still 1.
  bool hasChildren = false;
  int ok = 0;
  for (int64_t i = 1; i <= CHQ->Records(); ++i) {
    CHQ->GetAt(i);
    if (CHQ->record.ID != CURRENTSECTION) continue;
    hasChildren = true;
    GetSectionEntry(CHQ->record.CHILDID, 0);
    if (const TreeFileSection* child = SETQ->record.SB.Get(); child && child->ALLOWINSERT != 0)
      ok = 1;
  }
  if (hasChildren) return ok;
  // A node with no child level takes an insert only with last-level inserts enabled and its own
  // section allowing it.
  return ENABLELASTLEVELINSERTS != 0 && file != nullptr && file->ALLOWINSERT != 0 ? 1 : 0;
}

void TreeManager::ResetControls() {
  ENQCOUNT = ENQ->Records();
  // The object is told of the new row even for an empty tree, but controls are updated only when
  // rows exist.
  if (CURRENTOBJECT != nullptr) CURRENTOBJECT->SelectionChanged(CURRENTSELECTEDROW);
  if (TREEQ->Records() != 0) UpdateControls();
}

void TreeManager::UpdateControls() {
  // While selecting with selector updates disabled, insert, change and delete go off; view and
  // select are unaffected.
  const int update = SELECTING != 0 && DISABLESELECTORUPDATE != 0 ? 0 : 1;
  const int ins = INSERTOK != 0 && update != 0 ? 1 : 0;
  const int chg = CHANGEOK != 0 && update != 0 ? 1 : 0;
  const int del = DELETEOK != 0 && update != 0 ? 1 : 0;
  const int view = VIEWOK != 0 ? 1 : 0;
  const int sel = SELECTOK != 0 ? 1 : 0;
  if (ACCEPTTOOLBAR != 0 && TOOLBARITEM) {
    TOOLBARITEM->EnableRecordButtons(ins != 0, chg != 0, del != 0, sel != 0);
    // A contracted node offers explode and an expanded one offers collapse. A node that is neither
    // gets both buttons disabled.
    if (CONTRACTED != 0) {
      TOOLBARITEM->ShowExplodeNodeButton();
    } else if (EXPANDED != 0) {
      TOOLBARITEM->ShowCollapseNodeButton();
    } else {
      rt::DisableControls(kTreeCollapseNodeButton);
      rt::DisableControls(kTreeExplodeNodeButton);
    }
  }
  if (POPUP != nullptr) {
    POPUP->SetEntryEnabled("Insert", ins != 0);
    POPUP->SetEntryEnabled("Change", chg != 0);
    POPUP->SetEntryEnabled("Delete", del != 0);
    POPUP->SetEntryEnabled("Select", sel != 0);
    POPUP->SetEntryEnabled("View", view != 0);
    POPUP->SetEntryEnabled("ExpandAll", EXPLODED == 0);
    POPUP->SetEntryEnabled("ContractAll", COLLAPSED == 0);
  }
  EnableControl(INSERTCONTROL, ins);
  EnableControl(CHANGECONTROL, chg);
  EnableControl(DELETECONTROL, del);
  EnableControl(SELECTCONTROL, sel);
  EnableControl(VIEWCONTROL, view);
  EnableControl(EXPLODETREECONTROL, EXPLODED == 0 ? 1 : 0);
  EnableControl(COLLAPSETREECONTROL, COLLAPSED == 0 ? 1 : 0);
}

void TreeManager::EnableControl(int32_t control, int enable) {
  // A control id of 0 means no such control and is skipped. The Disable property is set to the
  // inverse of enable.
  if (control == 0) return;
  rt::SetControlProperty(control, rt::Prop::Disable, enable != 0 ? 0 : 1);
}

}  // namespace treelib
