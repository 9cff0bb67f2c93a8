/*
 * Gives every tree section its colour and icon queues, its link to the tree manager and display
 * queue, and a load that makes a single row. PrepareNode writes section, level and position into
 * the display buffer, then copies it to the section's own queue when that queue has another
 * buffer. Load adds and formats the row at the tree's load index. A header section's row follows
 * its parent row, takes that row's position, and can open contracted or expanded.
 */
#include "treelib/sections/tree_section.h"

#include "framework/window/popup_menu.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {

TreeSection::~TreeSection() = default;

// The queues are made and followed before DefineSection runs, so it can add colours and icons.
void TreeSection::SetUp(int sectionId, TreeManager& tree) {
  CQ = std::make_unique<ColorQueue>();
  IQ = std::make_unique<IconQueue>();
  colours_.Follow(CQ.get());
  icons_.Follow(IQ.get());
  ForgetTargets();
  TM = &tree;
  TREEQ = tree.TREEQ;
  SECTIONID = sectionId;
  DefineSection();
}

void TreeSection::SectionEntry() {
  TM->GetSectionEntry(SECTIONID, 0);
}

// Looks the entry up again by the ID SectionEntry left in the buffer. Its four section references
// are cleared before it is deleted.
void TreeSection::TearDown() {
  SectionEntry();
  if (POPUP != nullptr) POPUP->TearDown();
  SectionRegistry& registry = *TM->SETQ;
  if (registry.GetByKey({registry.record.ID})) {
    registry.record.S = nullptr;
    registry.record.SB = nullptr;
    registry.record.SV = nullptr;
    registry.record.SR = nullptr;
    registry.Delete();
  }
}

void TreeSection::Destruct() {
  FreeQueue(CQ, true);
  colours_.Follow(nullptr);
  if (IQ) {
    // Icons are deleted one at a time from the front before the queue itself is freed.
    while (IQ->GetAt(1))
      IQ->Delete();
  }
  FreeQueue(IQ, true);
  icons_.Follow(nullptr);
  ForgetTargets();
}

void TreeSection::ForgetTargets() {
  targets_.clear();
  targetsQueue_ = 0;
  // targetsMade_ is bumped, not cleared, so it counts every reset.
  ++targetsMade_;
  applied_.clear();
}

void TreeSection::FormatNode(int32_t, int, int, int) {}

void TreeSection::SelectionChanged(int64_t) {}

void TreeSection::PrepareNode(int32_t level) {
  const std::string position = GetPosition();
  rt::Queue* display = TM->TREEQ;
  display->ClearBuffer();
  SetQueueField(display, TM->SECTIONID, rt::Cell::OfInteger(SECTIONID));
  SetQueueField(display, TM->LEVEL, rt::Cell::OfInteger(level));
  SetQueueField(display, TM->POSITION, rt::Cell::OfText(position));
  NodePrepared();
  if (TREEQ != display && &TREEQ->Buffer() != &display->Buffer()) {
    // A copy between buffers of one shape writes every field; only another shape, which
    // copies nothing, leaves the cleared buffer.
    const rt::Layout& layout = TREEQ->GetLayout();
    if (&layout != &display->GetLayout() && !layout.SameShape(display->GetLayout())) {
      TREEQ->ClearBuffer();
    }
    TREEQ->Buffer().CopyFrom(display->Buffer());
  }
}

int TreeSection::Load(int32_t level) {
  if (SUPPRESS != 0) return 4;
  PrepareNode(level);
  ++TM->LOADINDEX;
  // LOADINDEX moves first, so the row goes right after the previous one. When formatting does not
  // read the display queue, the row is added once, already formatted. Otherwise it is added first
  // so FormatNode finds it, and Put writes the formatting back.
  if (!FormatReadsDisplay()) {
    FormatNode(level, 0, 0, 1);
    TM->TREEQ->AddAt(TM->LOADINDEX);
    return 0;
  }
  TM->TREEQ->AddAt(TM->LOADINDEX);
  FormatNode(level, 0, 0, 1);
  TM->TREEQ->Put();
  return 0;
}

std::string TreeSection::GetPosition() {
  return TM->GetPositionField();
}

// A footer acts on the record of the group it closes: the row above, fetched in turn.
int TreeSection::FetchRecord(int64_t row, int) {
  if (row == 0) return 0;
  if (row > 1) TM->FetchNodeRecord(row - 1, 0);
  TM->GetRowSection(row);
  return 0;
}

int TreeHeaderSection::Load(int32_t level) {
  if (SUPPRESS != 0) return 4;
  const int32_t own = level + NOINDENT;
  PrepareNode(own);
  // A negative level marks a contracted header. For example, level 2 with NOINDENT 0, EXPAND 1 and
  // OPENEXPANDED 0 gives -2. That becomes 2 below if the row is remembered, the tree explodes, or
  // LOADDEPTH exceeds 2.
  int32_t shown = EXPAND == 0 || NOINDENT != 0 || OPENEXPANDED == 1 ? own : -own;
  SetQueueField(TREEQ, TM->LEVEL, rt::Cell::OfInteger(shown));
  // Until it is in the queue the node is written once, when formatted.
  bool added = FormatReadsDisplay();
  if (added) TREEQ->AddAt(LOADINDEX);
  ++TM->LOADINDEX;
  const int remembered = TM->IsRowRemembered();
  if (shown < 0 && (remembered != 0 || TM->EXPLODE != 0 || TM->LOADDEPTH > own)) {
    shown = own;
    SetQueueField(TREEQ, TM->LEVEL, rt::Cell::OfInteger(shown));
    if (added) {
      TREEQ->Put();
    } else {
      TREEQ->AddAt(LOADINDEX);
      added = true;
    }
    // The header's own row: the tree's load index has already moved past it.
    if (remembered == 0) TM->RememberRow(LOADINDEX);
  }
  // Contracted when negative, expanded when positive with EXPAND, and a leaf when positive without
  // it.
  const int contracted = shown < 0 ? 1 : 0;
  const int expanded = shown > 0 && EXPAND != 0 ? 1 : 0;
  const int leaf = shown > 0 && EXPAND == 0 ? 1 : 0;
  FormatNode(own, expanded, contracted, leaf);
  if (added) {
    TREEQ->Put();
  } else {
    TREEQ->AddAt(LOADINDEX);
  }
  return 0;
}

int TreeHeaderSection::FetchRecord(int64_t row, int) {
  if (row == 0) return 0;
  // The parent row's record is fetched first, then this row is got back.
  if (const int64_t parent = TM->ParentRow(row); parent != 0) TM->FetchNodeRecord(parent, 0);
  TM->GetRowSection(row);
  return 0;
}

std::string TreeHeaderSection::GetPosition() {
  // With bit value 2 set in FLAGS, the position is the text "0". Otherwise it is the position of
  // the row at PARENTINDEX, read after getting that row.
  if ((FLAGS & 2) != 0) return "0";
  TM->GetRow(PARENTINDEX);
  return TM->GetPositionField();
}

}  // namespace treelib
