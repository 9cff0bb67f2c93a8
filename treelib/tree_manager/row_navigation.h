// Rows of a tree's display queue as a tree: parents, siblings, the display lines rows are
// drawn on (rows below a closed row are not drawn) and the state of a node.
#pragma once

#include <cstdint>

namespace treelib {

class TreeManager;

// The navigation part of a tree. Row 0 stands for the display queue's current entry.
class RowNavigation {
 public:
  explicit RowNavigation(TreeManager& tree) : tree_(tree) {}
  RowNavigation(const RowNavigation&) = delete;
  RowNavigation& operator=(const RowNavigation&) = delete;

  // The nearest row above with a smaller depth; 0 when there is none.
  int64_t ParentRow(int64_t row);
  // The same, passing over headers.
  int64_t ParentRecordRow(int64_t row);
  int64_t ParentOf(int64_t row, int skipHeaders);
  // The neighbour of the same depth and section inside the parent's branch (step 1 after,
  // -1 before), 0 when a shallower row or a row of another section at that depth comes
  // first.
  int64_t SiblingFrom(int64_t row, int64_t step);
  // The farthest row of the same depth and section inside the parent's branch, passing
  // over rows of other sections at that depth; the row itself when there is none.
  int64_t OuterSiblingFrom(int64_t row, int64_t step);
  int64_t DisplayLineOfRow(int64_t row);
  // The row drawn on that display line; the last row for a line past the end.
  int64_t RowOfDisplayLine(int64_t line);
  // which: 1 leaf, 2 contracted, 3 expanded.
  int NodeState(int64_t row, int which);

 private:
  int32_t LevelOfRow(int64_t row) const;
  int32_t SectionOfRow(int64_t row) const;
  int ExpandedState(int64_t row);

  TreeManager& tree_;
};

}  // namespace treelib
