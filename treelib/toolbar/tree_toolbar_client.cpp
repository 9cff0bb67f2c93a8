#include "treelib/toolbar/tree_toolbar_client.h"

#include <string>

namespace treelib {

void TreeToolbarClient::SetUp(TreeManager& tree) {
  TearDown();
  TIPS = std::make_unique<TipQueue>();
  TREE = &tree;
  TBUTTON = kTreeExplodeButton;
  NBUTTON = kTreeExplodeNodeButton;
}

void TreeToolbarClient::TearDown() {
  if (!TIPS) return;
  while (TIPS->GetAt(1))
    TIPS->Delete();
  TIPS.reset();
}

void TreeToolbarClient::SetTip(int32_t control, std::string_view tipText) {
  std::string text(tipText.substr(0, tipText.find_last_not_of(' ') + 1));
  if (text.size() > 254) text.resize(254);
  TIPS->record.C = control;
  const bool found = TIPS->GetByKey({TIPS->record.C});
  TIPS->record.C = control;
  TIPS->record.T.Slot().Own(rt::Cell::OfText(text));
  if (found) {
    TIPS->Put();
  } else {
    TIPS->AddByKey({TIPS->record.C});
  }
}

}  // namespace treelib
