/*
 * Treats the tree's display queue as a flattened tree in which each row's level field gives its
 * depth, stored negated when the row is shown closed. Parent and sibling searches scan row numbers
 * up or in a step direction, comparing absolute levels and section ids. ParentRow loads each row
 * it passes into the queue buffer, so it returns with its answer loaded. Display-line conversions
 * skip the rows hidden under closed rows. NodeState loads the row's section entry before asking
 * ExpandedState, then puts the queue back on the entry it held.
 */
#include "treelib/tree_manager/row_navigation.h"

#include <cmath>
#include <cstdlib>

#include "runtime/ui/window/operations.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {

int32_t RowNavigation::LevelOfRow(int64_t row) const {
  // Read by row number without moving the buffer; truncation keeps a closed row's negative sign,
  // so callers take the absolute value for depth.
  return static_cast<int32_t>(std::trunc(rt::AsReal(tree_.TREEQ->Read(row, tree_.LEVEL))));
}

int32_t RowNavigation::SectionOfRow(int64_t row) const {
  return static_cast<int32_t>(rt::AsInteger(tree_.TREEQ->Read(row, tree_.SECTIONID)));
}

int64_t RowNavigation::ParentRow(int64_t row) {
  rt::Queue& rows = *tree_.TREEQ;
  // With no current entry there is nothing to climb from; a row other than the current one must
  // also be readable.
  if (row == 0) {
    row = rows.Pointer();
    if (row == 0) return 0;
  } else if (row != rows.Pointer() && !rows.GetAt(row)) {
    return 0;
  }
  // Example: a closed row at level -3 has depth 3, and the first row above with an absolute level
  // below 3 is its parent.
  const int32_t depth = std::abs(tree_.GetLevelField());
  for (int64_t r = row - 1; r >= 1; --r) {
    rows.GetAt(r);
    if (std::abs(tree_.GetLevelField()) < depth) return r;
  }
  return 0;
}

int64_t RowNavigation::ParentRecordRow(int64_t row) {
  int64_t r = ParentRow(row);
  // ParentRow leaves the parent's row in the buffer.
  while (r != 0) {
    // ParentRow left the parent in the buffer, so its section id is read straight from there.
    tree_.GetSectionEntry(tree_.GetSectionIdField(), 0);
    const int type = tree_.SETQ->record.TYPE;
    if (type != SectionTypeHeader && type != SectionTypeHeaderLike) break;
    r = ParentRow(r);
  }
  return r;
}

int64_t RowNavigation::ParentOf(int64_t row, int skipHeaders) {
  return skipHeaders != 0 ? ParentRecordRow(row) : ParentRow(row);
}

int64_t RowNavigation::SiblingFrom(int64_t row, int64_t step) {
  rt::Queue& rows = *tree_.TREEQ;
  if (!rows.GetAt(row)) return 0;
  const int32_t depth = std::abs(tree_.GetLevelField());
  const int32_t section = tree_.GetSectionIdField();
  // Deeper rows belong to branches between the two siblings and are skipped; a shallower row ends
  // the parent's branch.
  for (int64_t r = row + step; r >= 1 && r <= rows.Records(); r += step) {
    const int32_t d = std::abs(LevelOfRow(r));
    if (d > depth) continue;
    if (d < depth) return 0;
    return SectionOfRow(r) == section ? r : 0;
  }
  return 0;
}

int64_t RowNavigation::OuterSiblingFrom(int64_t row, int64_t step) {
  rt::Queue& rows = *tree_.TREEQ;
  if (!rows.GetAt(row)) return row;
  const int32_t depth = std::abs(tree_.GetLevelField());
  const int32_t section = tree_.GetSectionIdField();
  int64_t answer = row;
  // Unlike SiblingFrom, the scan goes on past matches and other sections at that depth, keeping
  // the last match until a shallower row.
  for (int64_t r = row + step; r >= 1 && r <= rows.Records(); r += step) {
    const int32_t d = std::abs(LevelOfRow(r));
    if (d < depth) break;
    if (d == depth && SectionOfRow(r) == section) answer = r;
  }
  return answer;
}

// Rows after a closed row that are deeper than it are not drawn.
int64_t RowNavigation::DisplayLineOfRow(int64_t row) {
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

int64_t RowNavigation::RowOfDisplayLine(int64_t line) {
  const int64_t rows = tree_.TREEQ->Records();
  int64_t q = 1;
  // Same skipping as DisplayLineOfRow; it stops at the last row, so a line past the end gives that
  // row.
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
int RowNavigation::ExpandedState(int64_t row) {
  // Reads the registry buffer, so the caller must already have loaded this row's section entry.
  const int type = tree_.SETQ->record.TYPE;
  if (type >= 1 && type <= SectionTypeFile) return tree_.IsRowRemembered();
  if (type != SectionTypeSelfLoading && type != SectionTypeHeader &&
      type != SectionTypeHeaderLike) {
    return 0;
  }
  const int32_t level = tree_.GetLevelField();
  // The last row has no children to show, and a closed or zero-level row is not expanded.
  if (row >= tree_.TREEQ->Records() || level <= 0) return 0;
  return std::abs(LevelOfRow(row + 1)) > level ? 1 : 0;
}

int RowNavigation::NodeState(int64_t row, int which) {
  rt::Queue& rows = *tree_.TREEQ;
  // The current entry is kept so it can be read back once the asked row has been examined.
  const int64_t noted = rows.Pointer();
  if (row != 0) {
    if (!rows.GetAt(row)) return 0;
  } else if (noted == 0) {
    return 0;
  }
  const int64_t own = rows.Pointer();
  tree_.GetSectionEntry(tree_.GetSectionIdField(), 0);
  const bool closed = tree_.GetLevelField() < 0;
  int answer = 0;
  // A leaf is a row that is open but has no deeper row after it.
  if (which == 1) answer = !closed && ExpandedState(own) == 0 ? 1 : 0;
  if (which == 2) answer = closed ? 1 : 0;
  if (which == 3) answer = ExpandedState(own);
  if (row != 0 && noted != 0) rows.GetAt(noted);
  return answer;
}

}  // namespace treelib
