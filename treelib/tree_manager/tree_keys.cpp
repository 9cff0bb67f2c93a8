// The tree's keys: 21 key actions, each owning the list's alert slot of its number so
// that its key arrives as an alert key instead of moving the list; the popup's items; the
// whole-tree commands; and the moves between levels.
#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>

#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "treelib/page_loader/tree_locator.h"
#include "treelib/page_loader/tree_page_loader.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/toolbar/tree_toolbar_client.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

// Action n gets the placeholder 10000 + n, so action 3 gets 10003.
constexpr int32_t kPlaceholderBase = 10000;
// The locator's keys share this one action number, which fits the one-byte INDEX of the key map.
constexpr int kLocatorAction = 255;
// The list's press zone value that DoKeyAction treats as the expand box.
constexpr int32_t kExpandBoxZone = 3;

int64_t Property(int32_t control, rt::Prop prop) {
  return rt::AsInteger(rt::GetControlProperty(control, prop).View());
}

}  // namespace

void TreeManager::RegisterAlertKeys() {
  RegisterKeyMap();
}

// Every action first gets a code no key produces, so action n owns alert slot n.
void TreeManager::RegisterKeyMap() {
  // The key map is emptied first, so a second registration rebuilds it instead of keeping old
  // bindings.
  AQ->Free();
  for (int action = 1; action <= kKeyActions; ++action)
    SetAlert(action, kPlaceholderBase + action);
  DefineKeys();
  // Letters and digits become alert keys either when the locator is disabled or when a page loader
  // exists. DoKeyAction then swallows any of them that has no action.
  if (DISABLELOCATOR != 0 || LOCATORVM != nullptr) {
    for (int32_t code = 'A'; code <= 'Z'; ++code)
      rt::SetControlProperty(LISTBOX, rt::Prop::Alrt, int64_t{code}, rt::kAppendAlert);
    for (int32_t code = '0'; code <= '9'; ++code)
      rt::SetControlProperty(LISTBOX, rt::Prop::Alrt, int64_t{code}, rt::kAppendAlert);
  }
  // Without a page loader there are no locator keys to bind.
  if (LOCATORVM == nullptr) return;
  if (LOCATORVM->LOCATORMGR != nullptr) LOCATORVM->LOCATORMGR->RegisterKeys(LISTBOX);
  SetAlert(kLocatorAction, 0xBE);
  SetAlert(kLocatorAction, 0x6E);
  for (int32_t code = 0x60; code <= 0x69; ++code)
    SetAlert(kLocatorAction, code);
}

void TreeManager::DefineKeys() {
  SetDefaultKeys();
}

void TreeManager::SetDefaultKeys() {
  using rt::key::Ctrl;
  using rt::key::Shift;
  // A later SetAlert for the same action replaces the key bound here, which is how an override of
  // DefineKeys rebinds.
  SetAlert(KeyAction::ParentBranch, Ctrl + rt::key::PageUp);
  SetAlert(KeyAction::NextBranch, Ctrl + rt::key::PageDown);
  SetAlert(KeyAction::ContractNode, Ctrl + rt::key::Up);
  SetAlert(KeyAction::ExpandNode, Ctrl + rt::key::Down);
  SetAlert(KeyAction::CollapseNode, Ctrl + rt::key::Left);
  SetAlert(KeyAction::ExplodeNode, Ctrl + rt::key::Right);
  // The double click is bound to change only outside select mode. In select mode the next
  // statement gives it to SelectByClick instead.
  if (ENABLEKEYBOARDUPDATE != 0) {
    SetAlert(KeyAction::Insert, rt::key::Insert);
    SetAlert(KeyAction::Delete, rt::key::Delete);
    SetAlert(KeyAction::Change, Ctrl + rt::key::Enter);
    if (SELECTING == 0) SetAlert(KeyAction::ChangeByClick, rt::key::MouseLeft2);
  }
  if (SELECTING != 0) SetAlert(KeyAction::SelectByClick, rt::key::MouseLeft2);
  if (ENABLETREEEXPLODE != 0) {
    SetAlert(KeyAction::CollapseTree, Shift + rt::key::Up);
    SetAlert(KeyAction::ExplodeTree, Shift + rt::key::Down);
  }
  SetAlert(KeyAction::RefreshTree, Ctrl + rt::key::Alt + 0x6A);
  SetAlert(KeyAction::ColumnSort, rt::key::MouseLeftUp);
}

// A key with no action is swallowed, so typing on the list does nothing.
fw::Level TreeManager::DoKeyAction(int32_t keyCode) {
  rt::SetEventKeyCode(0);
  // AQ is sorted by KEY so that GetByKey finds the action bound to this code. An unbound code
  // still answers LevelNotify, so the key ends there.
  AQ->Sort({AQ->record.KEY});
  AQ->record.KEY = keyCode;
  if (!AQ->GetByKey({AQ->record.KEY})) return fw::LevelNotify;
  const int action = AQ->record.INDEX;
  const int64_t row = rt::ListChoice(LISTBOX);
  // Page actions 13 to 18 map to page commands 1 to 6. PageLocate, for example, is 17 - 13 + 1 =
  // 5, which locates the entry's value.
  if (action >= KeyAction::PageFirst && action <= KeyAction::PageLocateEntry) {
    PageCommand(action - KeyAction::PageFirst + 1);
    return fw::LevelNotify;
  }
  switch (action) {
    case KeyAction::Insert:
      UpdateRecord(1);
      break;
    case KeyAction::Delete:
      if (DELETEOK != 0) UpdateRecord(3);
      break;
    case KeyAction::SelectByClick:
      if (SELECTING != 0 && SELECTOK != 0) CompleteSelection();
      break;
    case KeyAction::ChangeByClick:
      // A double click changes the record only if the press was outside the expand box and on the
      // selected row. Double clicking a box to open a node therefore does not open the form.
      if (Property(LISTBOX, rt::Prop::ListPressZone) != kExpandBoxZone &&
          Property(LISTBOX, rt::Prop::ListPressRow) == row && CHANGEOK != 0)
        UpdateRecord(2);
      break;
    case KeyAction::Change:
      if (CHANGEOK != 0) UpdateRecord(2);
      break;
    case KeyAction::CollapseTree:
      CollapseTree();
      break;
    case KeyAction::ExplodeTree:
      ExplodeTree();
      break;
    case KeyAction::CollapseNode:
    case KeyAction::ContractNode:
      // CollapseNode always collapses. ContractNode collapses only when MINUSCLICKCOLLAPSE is set,
      // and otherwise just contracts.
      action == KeyAction::CollapseNode || MINUSCLICKCOLLAPSE != 0 ? CollapseNode(row)
                                                                   : ContractNode(row);
      if (ACCEPTTOOLBAR != 0 && TOOLBARITEM) TOOLBARITEM->ShowExplodeNodeButton();
      break;
    case KeyAction::ExplodeNode:
    case KeyAction::ExpandNode:
      action == KeyAction::ExplodeNode || PLUSCLICKEXPLODE != 0 ? ExplodeNode(row)
                                                                : ExpandNode(row);
      if (ACCEPTTOOLBAR != 0 && TOOLBARITEM) TOOLBARITEM->ShowCollapseNodeButton();
      break;
    case KeyAction::RefreshTree:
      PostRefresh(1);
      break;
    case KeyAction::NextBranch:
      MoveDownLevel();
      break;
    case KeyAction::ParentBranch:
      MoveUpLevel();
      break;
    // ColumnSort, the locator action and any other unhandled action answer LevelContinue, leaving
    // the event to the next handler.
    default:
      return fw::LevelContinue;
  }
  return fw::LevelNotify;
}

// To the parent, or from a top-level node to the one before; never above row 1.
int TreeManager::MoveUpLevel() {
  int64_t row = rt::ListChoice(LISTBOX);
  if (row == 0) return 0;
  // For a nested node the loop stops at the first shallower row. If rows 9, 8 and 7 hold levels 4,
  // 3 and 2 and the selected row 10 is at level 3, it stops at row 7. Starting at row 1 gives row
  // 0, which is clamped to 1.
  const int32_t depth = LevelAt(row);
  do {
    --row;
  } while (row > 1 && (depth > 1 ? LevelAt(row) >= depth : LevelAt(row) != 1));
  ScrollToRow(row < 1 ? 1 : row, 0);
  return 0;
}

// Past the end of the parent's branch, or from a top-level node to the next one; never
// past the last row.
int TreeManager::MoveDownLevel() {
  int64_t row = rt::ListChoice(LISTBOX);
  if (row == 0) return 0;
  const int64_t rows = TREEQ->Records();
  // The loop skips every row at the node's depth or deeper. From row 5 at level 2, with rows 6, 7
  // and 8 at levels 3, 2 and 1, it lands on row 8.
  const int32_t depth = LevelAt(row);
  do {
    ++row;
  } while (row < rows && (depth > 1 ? LevelAt(row) >= depth : LevelAt(row) != 1));
  ScrollToRow(row > rows ? rows : row, 0);
  return 0;
}

// Disabled items cannot be chosen, so the node's flags are not tested again here.
void TreeManager::DoPopupAction(const std::string& itemName) {
  // The row is read once and captured by the node items. Names must match exactly, the first match
  // runs, and an unknown name does nothing.
  const int64_t row = rt::ListChoice(LISTBOX);
  const std::pair<std::string_view, std::function<void()>> items[] = {
      {"Insert", [this] { UpdateRecord(1); }},
      {"Change", [this] { UpdateRecord(2); }},
      {"Delete", [this] { UpdateRecord(3); }},
      {"View", [this] { UpdateRecord(6); }},
      {"Select", [this] { CompleteSelection(); }},
      {"ExpandAll", [this] { ExplodeTree(); }},
      {"ContractAll", [this] { CollapseTree(); }},
      {"ExpandNode", [this, row] { ExplodeNode(row); }},
      {"ContractNode", [this, row] { CollapseNode(row); }},
      {"RefreshNode", [this, row] { RefreshNode(row); }},
      {"RefreshTree", [this] { RefreshTree(4, 0); }}};
  for (const auto& [name, action] : items) {
    if (itemName == name) {
      action();
      return;
    }
  }
}

// The first top level that reads a view decides; 4 when there is none.
int TreeManager::ColumnSortRefused(int32_t column) {
  // The registry's pointer is saved and restored so callers keep their current entry. A pointer of
  // 0 is not restored.
  const int64_t saved = SETQ->Pointer();
  int answer = 4;
  for (int64_t i = 1; i <= SETQ->Records(); ++i) {
    SETQ->GetAt(i);
    TreeFileSection* file = SETQ->record.SB.Get();
    // Entries with BLOCKTYPE 0, without a file section, or with a file section that is a child are
    // skipped.
    if (SETQ->record.BLOCKTYPE == 0 || file == nullptr || file->ISCHILD != 0) continue;
    answer = file->AcceptsColumnSort(column);
    break;
  }
  if (saved != 0) SETQ->GetAt(saved);
  return answer;
}

void TreeManager::ExplodeTree() {
  // Mode 5 is 1 (explode each loaded node) plus 4 (keep the selection). CollapseTree uses mode 2,
  // which forgets the open nodes.
  RefreshTree(5, 0);
  EXPLODED = 1;
  COLLAPSED = 0;
  EnableTreeCommands();
}

void TreeManager::CollapseTree() {
  RefreshTree(2, 0);
  COLLAPSED = 1;
  EXPLODED = 0;
  EnableTreeCommands();
}

void TreeManager::EnableTreeCommands() {
  // Each command is disabled while its state is already in effect.
  EnableControl(EXPLODETREECONTROL, EXPLODED == 0 ? 1 : 0);
  EnableControl(COLLAPSETREECONTROL, COLLAPSED == 0 ? 1 : 0);
}

}  // namespace treelib
