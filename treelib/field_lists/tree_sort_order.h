// A file section's own order for the rows of one read: record fields copied (upper-cased
// where asked) into fields of the level's load queue, and numbered sort-key texts over
// those fields, one per key the section chooses and two per sortable list column.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The picture header must come before the record fields (their type names).
#include "runtime/text/picture.h"

#include "framework/data/field_pair_list.h"
#include "runtime/data/fields.h"
#include "treelib/queues/record_queue.h"

namespace treelib {

// FIELDLIST: one key field per pair of the base list, in the order added.
struct KeyFieldPair {
  rt::ValueRef LEFT;   // the load-queue key field
  rt::ValueRef RIGHT;  // the record field it is copied from
  int NOCASE = 0;      // 1: upper-cased when copied
};

// KEYQ: the sort keys in (ID, FLIP) order. ID is 0 or more for the section's own keys,
// -c for the key of list column c. KEY holds the text at its own length.
struct SortKeyRecord : rt::Record {
  rt::Long ID{this, "ID"};
  rt::Memo<0> KEY{this, "KEY"};  // "+LABEL,-LABEL" as the ordered insert takes it
  rt::Byte FLIP{this, "FLIP"};
};
using SortKeyQueue = RecordQueue<SortKeyRecord>;

// COLQ: the sortable list columns in COLUMN order, each with its current direction.
struct ColumnSortRecord : rt::Record {
  rt::Long COLUMN{this, "COLUMN"};
  rt::Byte FLIP{this, "FLIP"};
};
using ColumnSortQueue = RecordQueue<ColumnSortRecord>;

class TreeSortOrder : public fw::FieldPairList {
 public:
  std::vector<KeyFieldPair> FIELDLIST;
  std::unique_ptr<SortKeyQueue> KEYQ;
  std::unique_ptr<ColumnSortQueue> COLQ;
  int FLIP = 0;  // the direction the last FlipColumn gave

  // Set-up and tear-down by the section.
  void SetUp();
  void TearDown() override;
  void AddFieldPair(const rt::ValueRef& left, const rt::ValueRef& right) override;

  // Registration, from the section's DefineSection.
  void AddField(const rt::ValueRef& keyField, const rt::ValueRef& recordField, int noCase);
  // Replaces the key of the same (id, flip); a negative id makes column -id sortable.
  void AddSortKey(int32_t id, int flip, std::string_view keyText);

  // Reading: the key text of id (a column's key in the column's current direction), empty
  // when there is none; the key fields filled from the record fields.
  std::string GetSortKey(int32_t id);
  void FillKeyFields() const;

  // Column sorting: the column's new direction, 255 for a column without keys.
  int FlipColumn(int32_t column);
  int HasColumn(int32_t column);
  void AddColumn(int32_t id);

 private:
  bool FindKey(int32_t id, int flip);

  mutable std::string upper_;  // FillKeyFields' upper-cased text, its storage kept
};

}  // namespace treelib
