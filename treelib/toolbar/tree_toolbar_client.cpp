/*
 * Keeps the tree's tip texts in TIPS, keyed by control, and reapplies them together with the
 * tree's button layout each time the tree becomes the toolbar's client. SetUp must come before
 * SetTip, which writes into TIPS without checking it. The explode and collapse buttons come in
 * pairs that share one place; TBUTTON and NBUTTON remember which button of each pair is shown, so
 * Activate restores that state.
 */
#include "treelib/toolbar/tree_toolbar_client.h"

#include <string>

#include "runtime/ui/window/operations.h"

namespace treelib {

// Each set-up starts with the explode button of both pairs shown.
void TreeToolbarClient::SetUp(ToolbarTree& tree) {
  TearDown();
  TIPS = std::make_unique<TipQueue>();
  TREE = &tree;
  TBUTTON = kTreeExplodeButton;
  NBUTTON = kTreeExplodeNodeButton;
}

void TreeToolbarClient::TearDown() {
  // Records are deleted one at a time from the first until none is left, and then the queue itself
  // goes.
  if (!TIPS) return;
  while (TIPS->GetAt(1))
    TIPS->Delete();
  TIPS.reset();
}

void TreeToolbarClient::SetTip(int32_t control, std::string_view tipText) {
  // Trailing spaces are cut, so "Expand  " becomes "Expand". An empty or all-blank text gives npos
  // + 1, which wraps to 0, so the tip is empty.
  std::string text(tipText.substr(0, tipText.find_last_not_of(' ') + 1));
  if (text.size() > 254) text.resize(254);
  TIPS->record.C = control;
  const bool found = TIPS->GetByKey({TIPS->record.C});
  // The key is set again so the buffer holds this control whatever the lookup left there.
  TIPS->record.C = control;
  TIPS->record.T.Slot().Own(rt::Cell::OfText(text));
  if (found) {
    TIPS->Put();
  } else {
    TIPS->AddByKey({TIPS->record.C});
  }
}

// The frame's tips go on first: a tree sets only some, and must not show those another
// window left on the rest.
void TreeToolbarClient::Activate() {
  SetFrameTips();
  if (TIPS) {
    for (int64_t i = 1; i <= TIPS->Records(); ++i) {
      TIPS->GetAt(i);
      SetButtonTip(TIPS->record.C, rt::AsText(TIPS->record.T.Slot().Read()));
    }
  }
  rt::EnableControls(kTreeRefreshButton);
  // The pairs sit to the right of the refresh button, one and two of its widths along: refresh at
  // x 10 with width 24 puts the tree button at 34 and the node button at 58.
  const rt::Rect refresh = rt::GetControlPosition(kTreeRefreshButton);
  rt::SetControlPosition(TBUTTON,
                         {refresh.x + refresh.width, refresh.y, refresh.width, refresh.height});
  rt::SetControlPosition(NBUTTON,
                         {refresh.x + 2 * refresh.width, refresh.y, refresh.width, refresh.height});
  TBUTTON == kTreeExplodeButton ? ShowExplodeTreeButton() : ShowCollapseTreeButton();
  NBUTTON == kTreeExplodeNodeButton ? ShowExplodeNodeButton() : ShowCollapseNodeButton();
  rt::UnhideControls(kTreeRefreshButton);
  rt::EnableControls(kTreeRefreshButton);
  EnableButtons(fw::kToolbarBottom, fw::kToolbarUp, true);
  rt::UnhideControls(TBUTTON);
  rt::UnhideControls(NBUTTON);
  EnableButton(fw::kToolbarHistory, false);
  EnableButton(fw::kToolbarHelp, true);
  EnableRecordButtons(false, false, false, false);
}

int TreeToolbarClient::ActivateIfVisible() {
  if (TREE == nullptr || TREE->IsVisible() == 0) return 0;
  Activate();
  return 1;
}

void TreeToolbarClient::OnToolbarButton(int button) {
  if (TREE != nullptr) TREE->HandleToolbarButton();
  fw::ToolbarClient::OnToolbarButton(button);
}

void TreeToolbarClient::ShowExplodeTreeButton() {
  ShowButton(TBUTTON, kTreeExplodeButton, kTreeCollapseButton);
}

void TreeToolbarClient::ShowCollapseTreeButton() {
  ShowButton(TBUTTON, kTreeCollapseButton, kTreeExplodeButton);
}

void TreeToolbarClient::ShowExplodeNodeButton() {
  ShowButton(NBUTTON, kTreeExplodeNodeButton, kTreeCollapseNodeButton);
  rt::DisplayControls(NBUTTON);
}

void TreeToolbarClient::ShowCollapseNodeButton() {
  ShowButton(NBUTTON, kTreeCollapseNodeButton, kTreeExplodeNodeButton);
  rt::DisplayControls(NBUTTON);
}

void TreeToolbarClient::ShowButton(int32_t& shown, int32_t show, int32_t other) {
  // The place is read before the other button is parked. When switching, `shown` is that other
  // button, and a later read would give the 1 by 1 corner.
  const rt::Rect place = rt::GetControlPosition(shown);
  rt::HideControls(other);
  rt::DisableControls(other);
  rt::SetControlPosition(other, {0, 0, 1, 1});
  rt::SetControlPosition(show, place);
  rt::UnhideControls(show);
  rt::EnableControls(show);
  // Activate and the next switch use this to know which button of the pair is in place.
  shown = show;
}

}  // namespace treelib
