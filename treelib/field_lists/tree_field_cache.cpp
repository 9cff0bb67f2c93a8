#include "treelib/field_lists/tree_field_cache.h"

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
  FIELDCACHE->ClearBuffer();
  ++ITEM;
  FIELDCACHE->Field(kItemField).Assign(rt::Cell::OfInteger(ITEM));
  CopyFirstToSecond();
  FIELDCACHE->AddByKey(ItemKey());
  return ITEM;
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
