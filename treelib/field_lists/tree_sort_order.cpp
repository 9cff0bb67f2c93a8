/*
 * Keeps a section's sort-key texts in KEYQ, keyed by (ID, FLIP), and its sortable list columns in
 * COLQ, keyed by column number, with a negative key ID standing for column -ID. AddSortKey stores
 * or replaces a key and registers its column. GetSortKey reads the column's current FLIP from COLQ
 * to pick which of the column's keys to return, so FlipColumn changes the answer of later
 * GetSortKey calls. FillKeyFields copies record fields into load-queue key fields through
 * FIELDLIST. The queues exist only between SetUp and TearDown.
 */
#include "treelib/field_lists/tree_sort_order.h"

#include "runtime/text/text.h"

namespace treelib {

void TreeSortOrder::SetUp() {
  FieldPairList::SetUp();
  KEYQ = std::make_unique<SortKeyQueue>();
  COLQ = std::make_unique<ColumnSortQueue>();
}

void TreeSortOrder::TearDown() {
  FreeQueue(KEYQ, true);
  FreeQueue(COLQ, true);
  FIELDLIST.clear();
  FieldPairList::TearDown();
}

void TreeSortOrder::AddFieldPair(const rt::ValueRef& left, const rt::ValueRef& right) {
  FieldPairList::AddFieldPair(left, right);
  // Every pair added through the base list also gets a FIELDLIST entry with NOCASE 0; AddField
  // then sets the flag on that newest entry.
  FIELDLIST.push_back({left, right, 0});
}

void TreeSortOrder::AddField(const rt::ValueRef& keyField, const rt::ValueRef& recordField,
                             int noCase) {
  AddFieldPair(keyField, recordField);
  FIELDLIST.back().NOCASE = noCase;
}

bool TreeSortOrder::FindKey(int32_t id, int flip) {
  KEYQ->ClearBuffer();
  KEYQ->record.ID = id;
  KEYQ->record.FLIP = static_cast<uint8_t>(flip);
  return KEYQ->GetByKey({KEYQ->record.ID, KEYQ->record.FLIP});
}

void TreeSortOrder::AddSortKey(int32_t id, int flip, std::string_view keyText) {
  if (!KEYQ) return;
  // Deleting the existing entry first keeps one key per (id, flip): a second key for id -3, flip 1
  // replaces the first.
  if (FindKey(id, flip)) KEYQ->Delete();
  const std::string_view clipped = rt::Clip(keyText);
  KEYQ->ClearBuffer();
  KEYQ->record.ID = id;
  // A text that clips to nothing is stored as a single blank, so KEY is never empty.
  KEYQ->record.KEY = clipped.empty() ? std::string_view(" ") : clipped;
  KEYQ->record.FLIP = static_cast<uint8_t>(flip);
  KEYQ->AddByKey({KEYQ->record.ID, KEYQ->record.FLIP});
  // Key id -3 makes column 3 sortable; AddColumn adds the column only once.
  if (id < 0) AddColumn(id);
}

std::string TreeSortOrder::GetSortKey(int32_t id) {
  if (!KEYQ) return {};
  int flip = 0;
  // A column key's direction is the column's FLIP in COLQ; an unregistered column gives an empty
  // text.
  if (id < 0) {
    COLQ->record.COLUMN = -id;
    if (!COLQ->GetByKey({COLQ->record.COLUMN})) return {};
    flip = COLQ->record.FLIP;
  }
  if (!FindKey(id, flip)) return {};
  return std::string(KEYQ->record.KEY.View());
}

void TreeSortOrder::FillKeyFields() const {
  for (const KeyFieldPair& pair : FIELDLIST) {
    const rt::Cell value = pair.RIGHT.Read();
    if (pair.NOCASE == 1 && rt::UfoIsString(value)) {
      // A STRING pads what it takes with blanks: trailing ones need not be upper-cased.
      const bool padded = pair.LEFT.Type().kind == rt::Kind::String;
      rt::UpperInto(padded ? rt::Clip(value.text) : value.text, upper_);
      pair.LEFT.Assign(rt::Cell::OfText(upper_));
    } else {
      pair.LEFT.Assign(value);
    }
  }
}

int TreeSortOrder::FlipColumn(int32_t column) {
  if (!COLQ) return 255;
  COLQ->record.COLUMN = column;
  if (!COLQ->GetByKey({COLQ->record.COLUMN})) return 255;
  // Toggles 0 to 1 and any other value to 0; Put stores the new direction, so GetSortKey picks the
  // other key from now on.
  COLQ->record.FLIP = COLQ->record.FLIP == 0 ? 1 : 0;
  COLQ->Put();
  FLIP = COLQ->record.FLIP;
  return FLIP;
}

int TreeSortOrder::HasColumn(int32_t column) {
  if (!COLQ) return 0;
  COLQ->record.COLUMN = column;
  return COLQ->GetByKey({COLQ->record.COLUMN}) ? 1 : 0;
}

void TreeSortOrder::AddColumn(int32_t id) {
  // Takes the key id, not the column: id -3 checks and adds column 3.
  if (HasColumn(-id) == 1) return;
  COLQ->ClearBuffer();
  COLQ->record.COLUMN = -id;
  COLQ->AddByKey({COLQ->record.COLUMN});
}

}  // namespace treelib
