// The list columns of a tree as its sections format them: which display-queue field each
// column shows, the attribute fields its list format gives it (colours, icon, tree level,
// style, tip), its own picture, and the icons of the list by number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "treelib/queues/tree_queues.h"

namespace treelib {

class TreeManager;

// FQ: one entry per list column registered with AddField.
struct ColumnFormatRecord : rt::Record {
  rt::Long C{this, "C"};    // the column's place in the list now
  rt::Long C1{this, "C1"};  // the column as registered
  rt::Long F{this, "F"};    // display-queue field of its text
  rt::Byte HASICON{this, "HASICON"};
  rt::Byte HASCOLOR{this, "HASCOLOR"};  // 4: four colour fields follow the text
  rt::Byte HASTREE{this, "HASTREE"};
  rt::Byte HASSTYLE{this, "HASSTYLE"};
  rt::Byte HASTIP{this, "HASTIP"};
  rt::CString<255> USERPICTURE{this, "USERPICTURE"};
  rt::CString<10> REALPICTURE{this, "REALPICTURE"};
};
using ColumnFormatQueue = RecordQueue<ColumnFormatRecord>;

// What the formatting setters ask of a column; an unknown column has none of it.
struct ColumnAttributes {
  int colours = 0;  // 4: four colour fields follow the text
  int icon = 0;
  int tree = 0;
  int style = 0;
  std::string picture;  // its own, clipped
};

// The column part of a tree. A column is named by its text field everywhere but in the
// list itself, where it is named by its place.
class ColumnFormats {
 public:
  explicit ColumnFormats(TreeManager& tree) : tree_(tree) {}
  ColumnFormats(const ColumnFormats&) = delete;
  ColumnFormats& operator=(const ColumnFormats&) = delete;

  std::unique_ptr<ColumnFormatQueue> FQ;
  std::unique_ptr<IconQueue> IQ;  // icon number, use count, file name

  // The list format read once the window is open: each column's picture (kept for the
  // sections, the list then shows their texts as they are) and its attribute flags.
  void ReadListFormat();
  // The list's icons from the names the sections registered.
  void AssignIconList();
  // Each column's place in the list, as the user may have moved it.
  void SyncColumns();

  // The icon number of a file name, adding it when new.
  int32_t AddIconName(const std::string& iconName);
  // The picture the column's values are formatted with; empty for an unknown column.
  std::string ColumnPicture(int32_t field);
  int ColumnHasIcon(int32_t field);
  int ColumnColorCount(int32_t field);
  int ColumnHasTree(int32_t field);
  int ColumnHasStyle(int32_t field);
  // The same answers for the setters of every row, read from the index: FQ's buffer and
  // current entry stay as they are.
  const ColumnAttributes& Attributes(int32_t field);
  // Changes whenever the answers of Attributes may have (FQ changed or replaced); those for
  // fields 1 .. kIndexedFields come from the index alone.
  static constexpr int32_t kIndexedFields = 4096;
  uint64_t IndexGeneration() {
    RefreshColumnIndex();
    return generation_;
  }

 protected:
  void MakeColumnQueues();
  // Registering the field again moves it to the new column.
  void RegisterColumn(int32_t column, int32_t field);
  void ReleaseIcons();
  void DisposeColumnQueues();

 private:
  bool ReadColumn(int32_t field);
  // FQ's position of the field's first entry, 0 when the index does not know it.
  int64_t IndexedPosition(int32_t field);
  void RebuildColumnIndex();

  TreeManager& tree_;
  struct IndexedColumn {
    int64_t position = 0;  // 0: no entry
    ColumnAttributes attributes;
  };
  // Asked by every setter of every row: the check stays inline.
  void RefreshColumnIndex() {
    if (indexedMark_ != FQ->Mark()) RebuildColumnIndex();
  }

  // Each row's setters look their columns up many times a row: FQ's positions and answers
  // by field, rebuilt once FQ has changed since or is another queue (its journal mark moves
  // with every change and is no other queue's; 0 is none).
  std::vector<IndexedColumn> columns_;
  ColumnAttributes unindexed_;  // a field beyond the index, read by key
  uint64_t indexedMark_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace treelib
