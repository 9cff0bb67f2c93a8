// The face of a tree that collaborators (the style manager, sections) reach it through:
// its rows, the list, the node commands and the row navigation. The 33 operations keep
// this order. Rows are 1-based entries of the display queue.
#pragma once

#include <cstdint>
#include <string>

namespace treelib {

class TreeFacer {
 public:
  virtual ~TreeFacer() = default;

  virtual int64_t RecordCount() = 0;
  virtual int64_t CurrentRow() = 0;
  // Reads the row into the display buffer; answers the current entry afterwards.
  virtual int64_t GetRow(int64_t row) = 0;
  virtual int64_t SelectedRow() = 0;
  virtual void SelectRow(int64_t row) = 0;
  virtual int32_t GetListbox() = 0;
  virtual int64_t VisibleItems() = 0;
  virtual int IsVisible() = 0;
  virtual void FetchNodeRecord(int64_t row) = 0;
  virtual void ExplodeTree() = 0;
  virtual void ExpandNode(int64_t row) = 0;
  virtual void ExplodeNode(int64_t row) = 0;
  virtual void ContractNode(int64_t row) = 0;
  virtual void CollapseNode(int64_t row) = 0;
  virtual int IsLeaf(int64_t row) = 0;
  virtual int IsContracted(int64_t row) = 0;
  virtual int IsExpanded(int64_t row) = 0;
  virtual int64_t ParentRow(int64_t row, int skipHeaders) = 0;
  virtual void RefreshNode(int64_t row) = 0;
  virtual void ReformatNode(int64_t row) = 0;
  virtual int64_t PreviousSibling(int64_t row) = 0;
  virtual int64_t NextSibling(int64_t row) = 0;
  virtual int64_t FirstSibling(int64_t row) = 0;
  virtual int64_t LastSibling(int64_t row) = 0;
  virtual int64_t DisplayLine(int64_t row) = 0;
  // The display buffer's row: depth, position, order, snapshot number, section id.
  virtual int32_t Level() = 0;
  virtual std::string Position() = 0;
  virtual int32_t Order() = 0;
  virtual int32_t PosQ() = 0;
  virtual int32_t SectionId() = 0;
  virtual void PostRefresh(int keepSelection) = 0;
  // Reloads now, keeping the selection when keepSelection is 1.
  virtual void RefreshTree(int keepSelection) = 0;
  virtual void SetLineHeight() = 0;
};

}  // namespace treelib
