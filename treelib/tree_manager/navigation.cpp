// Rows of the display queue as a tree: parents, siblings, display lines and node states.
#include <cmath>
#include <cstdlib>

#include "runtime/ui/window/operations.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {

int32_t TreeManager::LevelOfRow(int64_t row) const {
  return static_cast<int32_t>(std::trunc(rt::AsReal(TREEQ->Read(row, LEVEL))));
}

int32_t TreeManager::SectionOfRow(int64_t row) const {
  return static_cast<int32_t>(rt::AsInteger(TREEQ->Read(row, SECTIONID)));
}

int64_t TreeManager::ParentOf(int64_t row, int skipHeaders) {
  return skipHeaders != 0 ? ParentRecordRow(row) : ParentRow(row);
}

// The neighbour of the same depth and section inside the parent's branch, 0 when a
// shallower row or a row of another section at that depth comes first.
int64_t TreeManager::NextSiblingFrom(int64_t row, int64_t step) {
  if (!ReadRow(row)) return 0;
  const int32_t depth = std::abs(GetLevelField());
  const int32_t section = GetSectionIdField();
  for (int64_t r = row + step; r >= 1 && r <= TREEQ->Records(); r += step) {
    const int32_t d = std::abs(LevelOfRow(r));
    if (d > depth) continue;
    if (d < depth) return 0;
    return SectionOfRow(r) == section ? r : 0;
  }
  return 0;
}

// The farthest row of the same depth and section inside the parent's branch, passing over
// rows of other sections at that depth; the row itself when there is none.
int64_t TreeManager::OuterSiblingFrom(int64_t row, int64_t step) {
  if (!ReadRow(row)) return row;
  const int32_t depth = std::abs(GetLevelField());
  const int32_t section = GetSectionIdField();
  int64_t answer = row;
  for (int64_t r = row + step; r >= 1 && r <= TREEQ->Records(); r += step) {
    const int32_t d = std::abs(LevelOfRow(r));
    if (d < depth) break;
    if (d == depth && SectionOfRow(r) == section) answer = r;
  }
  return answer;
}

int64_t TreeManager::NextSibling(int64_t row) {
  return NextSiblingFrom(row, 1);
}

int64_t TreeManager::PreviousSibling(int64_t row) {
  return NextSiblingFrom(row, -1);
}

int64_t TreeManager::LastSibling(int64_t row) {
  return OuterSiblingFrom(row, 1);
}

int64_t TreeManager::FirstSibling(int64_t row) {
  return OuterSiblingFrom(row, -1);
}

// Rows after a closed row that are deeper than it are not drawn.
int64_t TreeManager::DisplayLineOfRow(int64_t row) {
  int64_t line = 1;
  int64_t q = 1;
  while (q < row) {
    ++line;
    const int32_t level = LevelOfRow(q);
    ++q;
    if (level < 0) {
      while (q < row && std::abs(LevelOfRow(q)) > -level)
        ++q;
    }
  }
  return line;
}

int64_t TreeManager::RowOfDisplayLine(int64_t line) {
  const int64_t rows = TREEQ->Records();
  int64_t q = 1;
  for (int64_t shown = 1; shown < line && q < rows; ++shown) {
    const int32_t level = LevelOfRow(q);
    ++q;
    if (level < 0) {
      while (q < rows && std::abs(LevelOfRow(q)) > -level)
        ++q;
    }
  }
  return q;
}

// Expanded: a file-level node by the memory; a header or self-loading node when it is
// open and the next row is deeper; a footer never.
int TreeManager::ExpandedState(int64_t row) {
  const int type = SETQ->record.TYPE;
  if (type >= 1 && type <= SectionTypeFile) return IsRowRemembered();
  if (type != SectionTypeSelfLoading && type != SectionTypeHeader &&
      type != SectionTypeHeaderLike) {
    return 0;
  }
  const int32_t level = GetLevelField();
  if (row >= TREEQ->Records() || level <= 0) return 0;
  return std::abs(LevelOfRow(row + 1)) > level ? 1 : 0;
}

int TreeManager::NodeState(int64_t row, int which) {
  const int64_t noted = TREEQ->Pointer();
  if (row != 0) {
    if (!ReadRow(row)) return 0;
  } else if (noted == 0) {
    return 0;
  }
  const int64_t own = TREEQ->Pointer();
  GetSectionEntry(GetSectionIdField(), 0);
  const bool closed = GetLevelField() < 0;
  int answer = 0;
  if (which == 1) answer = !closed && ExpandedState(own) == 0 ? 1 : 0;
  if (which == 2) answer = closed ? 1 : 0;
  if (which == 3) answer = ExpandedState(own);
  if (row != 0 && noted != 0) ReadRow(noted);
  return answer;
}

int TreeManager::IsLeaf(int64_t row) {
  return NodeState(row, 1);
}

int TreeManager::IsContracted(int64_t row) {
  return NodeState(row, 2);
}

int TreeManager::IsExpanded(int64_t row) {
  return NodeState(row, 3);
}

}  // namespace treelib
