// What the tree does with its window's events: the list prepared once the window opens,
// then the list's own events (selection, expand boxes, keys, clicks, drags, the tree's
// refresh events), the events of controls tied to the tree (its sheet's tab, linked
// lists, the locate entry), its accepted buttons and the window's focus and size.
#include <cstdlib>
#include <functional>
#include <utility>

#include "framework/window/popup_menu.h"
#include "framework/window/toolbar.h"
#include "runtime/ui/events/drag_drop.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/resource/window_resource.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "treelib/field_lists/tree_sort_order.h"
#include "treelib/interfaces/qm_style_manager.h"
#include "treelib/page_loader/tree_locator.h"
#include "treelib/page_loader/tree_page_loader.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

// Compared with the list's press and release zone properties: the expand box and a column header.
constexpr int32_t kExpandBoxZone = 3;
constexpr int32_t kHeaderZone = 2;
// Compared with the event key code: right-button drags are ignored, and left press and release
// choose the click handling.
constexpr int32_t kRightButton = 2;
constexpr int32_t kLeftPress = 1;
constexpr int32_t kLeftRelease = 0x81;

// Reads a control property as an integer; index picks an element of an indexed property.
int64_t Property(int32_t control, rt::Prop prop, int index = 0) {
  return rt::AsInteger(rt::GetControlProperty(control, prop, index).View());
}

bool IsKind(int32_t control, rt::ControlKind kind) {
  return Property(control, rt::Prop::Type) == static_cast<int64_t>(kind);
}

// LCQ's entries name controls by their first field.
bool InLinkedControls(rt::Queue* links, int32_t control) {
  if (links == nullptr) return false;
  // Any entry whose first field equals the control counts.
  for (int64_t i = 1; i <= links->Records(); ++i) {
    if (rt::AsInteger(links->Read(i, 1)) == control) return true;
  }
  return false;
}

}  // namespace

fw::Level TreeManager::HandleEvent() {
  return HandleEventAndTags();
}

// No tagging collaborator exists: every event goes to the body alone.
fw::Level TreeManager::HandleEventAndTags() {
  return HandleEventBody();
}

fw::Level TreeManager::HandleEventBody() {
  const int event = rt::CurrentEvent();
  const int32_t control = rt::EventControl();
  // Saved before dispatch so any handler reached from here sees the event, control and list choice
  // being handled.
  LASTEVENT = event;
  LASTFIELD = control;
  LASTCHOICE = rt::ListChoice(LISTBOX);
  // Dispatch order: the list's own events, then controls tied to the tree, then accepted buttons.
  // Events with no control are window events.
  if (control == LISTBOX && control != 0) return HandleListEvent(event);
  if (control != 0) {
    // level is set by HandleTiedControlEvent and returned only when that call claims the event.
    if (fw::Level level = 0; HandleTiedControlEvent(event, control, level)) return level;
    if (event == rt::event::Accepted) return HandleAcceptedControl(control);
    return fw::LevelContinue;
  }
  return HandleWindowEvent(event);
}

// Part A: the events of the tree's own list.
fw::Level TreeManager::HandleListEvent(int event) {
  const int64_t rows = TREEQ->Records();
  // Selections are acted on only while the window is visible or INVISIBLEREFRESH allows refreshing
  // unseen.
  const bool shown = IsVisible() != 0 || INVISIBLEREFRESH != 0;
  switch (event) {
    case rt::event::Selected:
      if (ACCEPTTOOLBAR == 0) return fw::LevelContinue;
      TOOLBAR->SelectClient(LISTBOX);
      // This path passes 0 to HandleNewSelection; the NewSelection event passes 1.
      if (rows != 0 && shown) HandleNewSelection(0);
      return fw::LevelContinue;
    case rt::event::Expanded:
    case rt::event::Contracted: {
      const int64_t row = Property(LISTBOX, rt::Prop::ListPressRow);
      // Only a press in the expand-box zone on an existing row opens or closes a node. The flags
      // then choose the whole branch or one level.
      if (row < 1 || row > rows || Property(LISTBOX, rt::Prop::ListPressZone) != kExpandBoxZone)
        return fw::LevelContinue;
      if (event == rt::event::Expanded) {
        PLUSCLICKEXPLODE != 0 ? ExplodeNode(row) : ExpandNode(row);
      } else {
        MINUSCLICKCOLLAPSE != 0 ? CollapseNode(row) : ContractNode(row);
      }
      return fw::LevelNotify;
    }
    case rt::event::AlertKey:
      return HandleAlertKey();
    case rt::event::PreAlert:
      return HandleClick();
    case TreeRefreshEvent:
      // The plain refresh passes 0 and the keep-selection refresh passes 4, the same value the
      // toolbar's refresh button uses.
      RefreshTree(0, 0);
      return fw::LevelNotify;
    case TreeRefreshKeepSelectionEvent:
      RefreshTree(4, 0);
      return fw::LevelNotify;
    case rt::event::Drag:
      // An empty signature means the list has no drag agreement, and nothing happens. Otherwise
      // the record of the release row is fetched before the drag hook runs.
      if (rt::EventKeyCode() == kRightButton) return fw::LevelContinue;
      if (const std::string signature = rt::DragSignature(); !signature.empty()) {
        if (const int64_t row = Property(LISTBOX, rt::Prop::ListReleaseRow); row != 0)
          FetchNodeRecord(row, 0);
        NodeDragged(Property(LISTBOX, rt::Prop::ListPressRow), signature);
      }
      return fw::LevelContinue;
    case rt::event::Drop:
      if (const std::string signature = rt::DragSignature(); !signature.empty())
        NodeDropped(Property(LISTBOX, rt::Prop::ListDragRow), signature);
      return fw::LevelContinue;
    case rt::event::NewSelection:
      // Before HandleOpenWindow finishes, a new selection is answered without being handled.
      if (WINDOWOPENED == 0) return fw::LevelNotify;
      if (rows != 0 && shown) HandleNewSelection(1);
      return fw::LevelContinue;
    default:
      return fw::LevelContinue;
  }
}

fw::Level TreeManager::HandleAlertKey() {
  const int32_t key = rt::EventKeyCode();
  KEYCHAR = rt::EventKeyChar();
  TreeLocator* locator = LOCATORVM != nullptr ? LOCATORVM->LOCATORMGR : nullptr;
  // Keys the locator does not take go to the ordinary key actions.
  if (locator == nullptr || !locator->TakesKey(key)) return DoKeyAction(key);
  LOCATORVM->Locate(rt::Cell::OfText(locator->Text()));
  // The exploded and collapsed flags are cleared because the posted refresh rebuilds the tree
  // around the located record.
  EXPLODED = 0;
  COLLAPSED = 0;
  PostRefresh(0);
  if (LOCATORVM->LOCATORTYPE == 2) locator->Redisplay();
  return fw::LevelNotify;
}

// A click alerted on the list arrives as PreAlert before its AlertKey: a release on a
// column header sorts that column, a left press runs its hook.
fw::Level TreeManager::HandleClick() {
  const int32_t key = rt::EventKeyCode();
  if (key == kLeftRelease) {
    // A header release is first offered to BeforeColumnSort; any answer other than continue stops
    // the click there.
    if (const fw::Level refused = BeforeColumnSort(); refused != fw::LevelContinue) return refused;
  }
  if (COLUMNSORTKEY != 0 && key == COLUMNSORTKEY) {
    const int64_t row = Property(LISTBOX, rt::Prop::ListReleaseRow);
    // A release on a data row is no header click; sorting needs a sort helper and a release in the
    // header zone.
    if (row >= 1 && row <= TREEQ->Records()) return fw::LevelContinue;
    if (COLSORT == nullptr || Property(LISTBOX, rt::Prop::ListReleaseZone) != kHeaderZone)
      return fw::LevelContinue;
    SortByHeader(static_cast<int32_t>(Property(LISTBOX, rt::Prop::ListPressColumn)));
    // The key code is cleared once the sort has been taken.
    rt::SetEventKeyCode(0);
    return fw::LevelNotify;
  }
  if (key == kLeftPress) {
    BeforeLeftClick();
    return fw::LevelNotify;
  }
  return fw::LevelContinue;
}

// A column the tree does not format (no FQ entry) is not sorted: reading on would take
// the column of whichever entry was read last.
void TreeManager::SortByHeader(int32_t listColumn) {
  // The request is cleared first, so an unformatted or refused column leaves no sort pending.
  COLUMNSORTREQUEST = 0;
  COLUMNSORTCOLUMN = 0;
  int32_t column = 0;
  // FQ maps a list column C to the sort column C1, and the first match wins; for example, an entry
  // with C 3 and C1 5 sorts column 5 when list column 3 is clicked.
  for (int64_t i = 1; i <= FQ->Records() && column == 0; ++i) {
    FQ->GetAt(i);
    if (FQ->record.C == listColumn) column = FQ->record.C1;
  }
  if (column == 0 || ColumnSortRefused(column) != 0) return;
  COLUMNSORTCOLUMN = column;
  COLUMNSORTREQUEST = 1;
  // The flip is applied now; the posted refresh does the sorting with the request set.
  COLSORT->FlipColumn(column);
  PostRefresh(0);
}

// Part B: the sheet holding the list's tab, lists linked to the tree and the locate
// entry. True when the event was theirs; `level` is then the answer.
bool TreeManager::HandleTiedControlEvent(int event, int32_t control, fw::Level& level) {
  level = fw::LevelContinue;
  // Every event of the parent sheet is claimed. Only a new selection of this tree's tab while the
  // tree is empty loads it.
  if (MYSHEET != 0 && control == MYSHEET) {
    if (event == rt::event::NewSelection && Property(MYSHEET, rt::Prop::ChoiceFEQ) == MYTAB &&
        TREEQ->Records() == 0)
      RefreshTree(0, 0);
    return true;
  }
  if (LINKEDLIST != 0 && IsKind(control, rt::ControlKind::List) && InLinkedControls(LCQ, control)) {
    return HandleLinkedListEvent(event, control);
  }
  // Selecting the locate entry sends focus back to the list.
  if (LOCATORVM != nullptr && LOCATEENTRYCONTROL != 0 && control == LOCATEENTRYCONTROL &&
      event == rt::event::Selected) {
    rt::SelectControl(LISTBOX);
    return true;
  }
  return false;
}

// Scrolling a linked list raises a new selection per step; the tree reloads only on the
// selection that follows the last of them.
bool TreeManager::HandleLinkedListEvent(int event, int32_t control) {
  switch (event) {
    case rt::event::ScrollUp:
    case rt::event::ScrollDown:
    case rt::event::PageUp:
    case rt::event::PageDown:
      // Example: three ScrollDown steps then three NewSelection events move the counter 3, 2, 1,
      // 0, so the reload happens only on the third.
      ++LCSCROLLCTR;
      return true;
    case rt::event::NewSelection:
      if (LCSCROLLCTR > 0) --LCSCROLLCTR;
      if (WINDOWOPENED == 0) return true;
      // A linked list with no choice leaves the tree nothing to show, so it is cleared instead of
      // reloaded.
      if (rt::ListChoice(control) == 0) {
        ClearTree(1);
      } else if (LCSCROLLCTR == 0) {
        ReloadForLinkedControl();
      }
      return true;
    default:
      return false;
  }
}

void TreeManager::ReloadForLinkedControl() {
  COLLAPSED = 0;
  EXPLODED = 0;
  if (PAGEDSECTION != nullptr) {
    // A paged section reloads through page command 1, the same command the first-page control
    // sends.
    PageCommand(1);
  } else {
    PostRefresh(0);
  }
}

// Part C: the tree's buttons, the first equal member deciding.
fw::Level TreeManager::HandleAcceptedControl(int32_t control) {
  const int64_t selected = rt::ListChoice(LISTBOX);
  // Unset members are 0 and skipped, so they never match; when two members share a control, the
  // earlier one acts.
  const std::pair<int32_t, std::function<void()>> buttons[] = {
      {INSERTCONTROL, [this] { UpdateRecord(1); }},
      {CHANGECONTROL, [this] { UpdateRecord(2); }},
      {DELETECONTROL, [this] { UpdateRecord(3); }},
      {VIEWCONTROL, [this] { UpdateRecord(6); }},
      {SELECTCONTROL, [this] { CompleteSelection(); }},
      {EXPLODENODECONTROL, [this, selected] { ExplodeNode(selected); }},
      {COLLAPSENODECONTROL, [this, selected] { CollapseNode(selected); }},
      {EXPLODETREECONTROL, [this] { ExplodeTree(); }},
      {COLLAPSETREECONTROL, [this] { CollapseTree(); }}};
  for (const auto& [member, action] : buttons) {
    if (member != 0 && member == control) {
      action();
      return fw::LevelNotify;
    }
  }
  // Paging controls answer continue, unlike the buttons above, which answer notify.
  const std::pair<int32_t, int> pages[] = {{FIRSTPAGECONTROL, 1},  {LASTPAGECONTROL, 2},
                                           {PRIORPAGECONTROL, 3},  {NEXTPAGECONTROL, 4},
                                           {LOCATEPAGECONTROL, 6}, {LOCATEENTRYCONTROL, 5}};
  for (const auto& [member, command] : pages) {
    if (member != 0 && member == control) {
      PageCommand(command);
      return fw::LevelContinue;
    }
  }
  // Accepting a linked non-list control reloads the tree. The styler sees every accepted control
  // that reaches this point.
  if (LCQ != nullptr && !IsKind(control, rt::ControlKind::List) && InLinkedControls(LCQ, control))
    ReloadForLinkedControl();
  if (STYLER != nullptr) STYLER->HandleStyleButton(control);
  return fw::LevelContinue;
}

// Part D: the window's own events.
fw::Level TreeManager::HandleWindowEvent(int event) {
  switch (event) {
    case rt::event::LoseFocus:
      // Losing focus hides the tree's toolbar buttons, from the refresh button to the
      // collapse-node button, while the toolbar is in use.
      if (ACCEPTTOOLBAR != 0) rt::HideControls(kTreeRefreshButton, kTreeCollapseNodeButton);
      break;
    case rt::event::GainFocus:
      if (ACCEPTTOOLBAR != 0) TOOLBARITEM->Activate();
      if (WINDOWOPENED != 0 && STYLER != nullptr) STYLER->Reload();
      break;
    case rt::event::OpenWindow:
      HandleOpenWindow();
      // With a linked list, loading waits for that list's selection instead of refreshing on open.
      if (LINKEDLIST == 0) PostRefresh(0);
      break;
    case rt::event::Sized:
      // Resizing refreshes only when REFRESHONRESIZE is set.
      if (REFRESHONRESIZE != 0) PostRefresh(1);
      break;
    default:
      break;
  }
  return fw::LevelContinue;
}

fw::Level TreeManager::HandleOpenWindow() {
  rt::SetControlProperty(LISTBOX, rt::Prop::Imm, 0);
  PreparePopup();
  ReadListFormat();
  AssignIconList();
  FindParentSheet();
  FindLinkedLists();
  if (STYLER != nullptr) STYLER->SetUp(*this);
  // The list's height is captured after setup, as both the target height and the adjusted height.
  TARGETLISTHEIGHT = static_cast<int32_t>(Property(LISTBOX, rt::Prop::Height));
  ADJUSTEDLISTHEIGHT = TARGETLISTHEIGHT;
  rt::SetControlProperty(LISTBOX, rt::Prop::ColumnTreeLevelOffset, 0);
  INSERTOK = EMPTYTREEINSERT != 0 ? 1 : 0;
  UpdateControls();
  // Set last: selection events that come while opening are ignored until here.
  WINDOWOPENED = 1;
  return fw::LevelContinue;
}

void TreeManager::PreparePopup() {
  if (POPUP == nullptr) return;
  // The popup pointer is kept in POPUPSAVE before DefinePopup runs.
  POPUPSAVE = POPUP;
  DefinePopup();
  for (const char* item :
       {"RefreshNode", "RefreshTree", "ExpandAll", "ContractAll", "ExpandNode", "ContractNode"}) {
    POPUP->SetEntryEnabled(item, true);
  }
}

void TreeManager::FindParentSheet() {
  const int32_t parent = static_cast<int32_t>(Property(LISTBOX, rt::Prop::Parent));
  // Only a list placed on a tab takes part: the tab becomes MYTAB and the tab's parent becomes
  // MYSHEET.
  if (parent == 0 || !IsKind(parent, rt::ControlKind::Tab)) return;
  MYTAB = parent;
  MYSHEET = static_cast<int32_t>(Property(parent, rt::Prop::Parent));
}

void TreeManager::FindLinkedLists() {
  if (LCQ == nullptr) return;
  for (int64_t i = 1; i <= LCQ->Records(); ++i) {
    // Any list control in LCQ turns LINKEDLIST on; nothing here turns it off.
    if (IsKind(static_cast<int32_t>(rt::AsInteger(LCQ->Read(i, 1))), rt::ControlKind::List)) {
      LINKEDLIST = 1;
      return;
    }
  }
}

fw::Level TreeManager::HandleToolbarButton() {
  // Toolbar buttons are read from the accepted control, not the event control.
  const int32_t control = rt::AcceptedControl();
  const int64_t selected = rt::ListChoice(LISTBOX);
  switch (control) {
    case kTreeExplodeNodeButton:
      ExplodeNode(selected);
      // After opening or closing the node, the toolbar offers the opposite button.
      TOOLBARITEM->ShowCollapseNodeButton();
      break;
    case kTreeCollapseNodeButton:
      CollapseNode(selected);
      TOOLBARITEM->ShowExplodeNodeButton();
      break;
    case kTreeExplodeButton:
      ExplodeTree();
      break;
    case kTreeCollapseButton:
      CollapseTree();
      break;
    case kTreeRefreshButton:
      RefreshTree(4, 0);
      break;
    case fw::kToolbarInsert:
      UpdateRecord(1);
      break;
    case fw::kToolbarChange:
      UpdateRecord(2);
      break;
    case fw::kToolbarDelete:
      UpdateRecord(3);
      break;
    case fw::kToolbarSelect:
      CompleteSelection();
      break;
    default:
      // The remaining toolbar ids in the navigation range become keystrokes sent to the list.
      if (control >= fw::kToolbarBottom && control <= fw::kToolbarUp) NavigationButton(control);
      break;
  }
  return fw::LevelNotify;
}

void TreeManager::NavigationButton(int32_t control) {
  switch (control) {
    case fw::kToolbarDown:
      rt::QueueKeystroke(rt::key::Down);
      break;
    case fw::kToolbarUp:
      rt::QueueKeystroke(rt::key::Up);
      break;
    case fw::kToolbarPageDown:
      rt::QueueKeystroke(rt::key::PageDown);
      break;
    case fw::kToolbarPageUp:
      rt::QueueKeystroke(rt::key::PageUp);
      break;
    case fw::kToolbarTop:
      rt::QueueKeystroke(rt::key::Shift + rt::key::Home);
      break;
    case fw::kToolbarBottom:
      rt::QueueKeystroke(rt::key::Shift + rt::key::End);
      break;
    default:
      break;
  }
}

void TreeManager::PageCommand(int command) {
  if (PAGEDSECTION == nullptr) return;
  // Command 7 keeps the exploded and collapsed flags; every other command clears them.
  if (command != 7) {
    COLLAPSED = 0;
    EXPLODED = 0;
  }
  // Command 6 only moves focus to the locate entry; the others move the page through the section's
  // VM and refresh it.
  if (command == 6) {
    if (LOCATEENTRYCONTROL != 0) rt::SelectControl(LOCATEENTRYCONTROL);
  } else if (PAGEDSECTION->VM != nullptr) {
    PAGEDSECTION->VM->PageMove(command);
    PAGEDSECTION->PostRefresh();
  }
  // The locator is synced after every command.
  SyncLocator();
}

void TreeManager::SyncLocator() {
  if (LOCATORVM == nullptr) return;
  rt::SelectControl(LISTBOX);
  if (LOCATORVM->LOCATORMGR != nullptr) LOCATORVM->LOCATORMGR->Redisplay();
}

// Drag and drop hooks that do nothing here; they are reached only when the drag signature is not
// empty.
void TreeManager::NodeDragged(int64_t, const std::string&) {}

void TreeManager::NodeDropped(int64_t, const std::string&) {}

}  // namespace treelib
