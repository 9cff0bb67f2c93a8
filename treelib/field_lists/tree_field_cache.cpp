#include "treelib/field_lists/tree_field_cache.h"

#include "runtime/data/error.h"

namespace treelib {
namespace {

constexpr int kItemField = 1;

const rt::Key& ItemKey() {
  static const rt::Key key{kItemField};
  return key;
}

}  // namespace

int32_t TreeFieldCache::Add() {
  if (FIELDCACHE == nullptr) return 0;
  ClearForEntry();
  ++ITEM;
  FIELDCACHE->Field(kItemField).Assign(rt::Cell::OfInteger(ITEM));
  CopyFirstToSecond();
  const Added previous = added_;
  const uint64_t markBefore = FIELDCACHE->Mark();
  added_ = {};
  if (FIELDCACHE->AddByKey(ItemKey())) RememberAdded(previous, markBefore);
  return ITEM;
}

// The entries stand in item order, so a keyed read finds the new entry unless the one
// before holds the same item (one the application wrote), as the buffer's field keeps it.
// The one before is most often the entry made last, its item known.
void TreeFieldCache::RememberAdded(const Added& previous, uint64_t markBefore) {
  const int64_t at = FIELDCACHE->Pointer();
  const rt::Cell key = FIELDCACHE->Field(kItemField).Read();
  if (key.form != rt::Cell::Form::Integer) return;
  if (at > 1) {
    int64_t before = 0;
    if (previous.mark == markBefore && previous.position == at - 1) {
      before = previous.key;
    } else if (!FIELDCACHE->ReadInteger(at - 1, kItemField, before)) {
      return;
    }
    if (before >= key.integer) return;
  }
  added_ = {FIELDCACHE->Mark(), at, ITEM, key.integer};
}

void TreeFieldCache::TearDown() {
  clearPlan_.known = false;
  fw::FieldPairList::TearDown();
}

void TreeFieldCache::AddFieldPair(const rt::ValueRef& left, const rt::ValueRef& right) {
  clearPlan_.known = false;
  fw::FieldPairList::AddFieldPair(left, right);
}

// The item field takes a number whole unless it is a text of another kind or an ANY,
// which may write through to a variable; a pair writes its field whole when it copies all
// of its bytes. Every other field is cleared as ClearBuffer clears it.
void TreeFieldCache::ClearForEntry() {
  rt::Record& buffer = FIELDCACHE->Buffer();
  if (!clearPlan_.known || clearPlan_.queue != FIELDCACHE->Identity()) {
    clearPlan_ = {true, FIELDCACHE->Identity(), {}};
    for (int n = 1; n <= buffer.Count(); ++n) {
      const rt::ValueRef field = buffer.Field(n);
      const rt::Kind kind = field.Type().kind;
      bool whole = n == kItemField && kind != rt::Kind::CString && kind != rt::Kind::Memo &&
                   kind != rt::Kind::Blob && kind != rt::Kind::Any && kind != rt::Kind::Reference;
      for (const fw::FieldPair& pair : pairs_) {
        whole = whole || (pair.right.Data() == field.Data() &&
                          pair.bytes == rt::StorageSize(field.Type()) && pair.bytes != 0);
      }
      if (!whole) clearPlan_.fields.push_back(n);
    }
  }
  for (const int n : clearPlan_.fields)
    buffer.Field(n).Reset();
  rt::ClearError();
}

void TreeFieldCache::Save() {
  CopyFirstToSecond();
  if (FIELDCACHE != nullptr) FIELDCACHE->Put();
}

void TreeFieldCache::Restore(int32_t item) {
  if (Find(item)) CopySecondToFirst();
}

void TreeFieldCache::Update(int32_t item) {
  if (Find(item)) Save();
}

bool TreeFieldCache::Find(int32_t item) {
  if (FIELDCACHE == nullptr) return false;
  // The read fills the buffer, item field included, as a keyed read would.
  if (item == added_.item && FIELDCACHE->Mark() == added_.mark)
    return FIELDCACHE->GetAt(added_.position);
  FIELDCACHE->Field(kItemField).Assign(rt::Cell::OfInteger(item));
  if (const int64_t at = GuessedPosition(); at != 0) return FIELDCACHE->GetAt(at);
  return FIELDCACHE->GetByKey(ItemKey());
}

// Items are given out one after another, so while no entry between has gone an item stands
// as far after the first entry's as their numbers are apart. The guess is taken only when
// that entry holds the item and the one before a lower item: the entry a keyed read finds.
// Items are read as integers without cells; an item field of another kind is not guessed.
int64_t TreeFieldCache::GuessedPosition() const {
  const rt::Cell key = FIELDCACHE->Field(kItemField).Read();
  int64_t first = 0;
  if (key.form != rt::Cell::Form::Integer || !FIELDCACHE->ReadInteger(1, kItemField, first))
    return 0;
  const int64_t at = key.integer - first + 1;
  int64_t found = 0;
  if (at < 1 || !FIELDCACHE->ReadInteger(at, kItemField, found) || found != key.integer) return 0;
  if (at == 1) return at;
  int64_t before = 0;
  return FIELDCACHE->ReadInteger(at - 1, kItemField, before) && before < key.integer ? at : 0;
}

}  // namespace treelib
