#include "treelib/field_lists/tree_field_cache.h"

namespace treelib {
namespace {

constexpr int kItemField = 1;

}  // namespace

int32_t TreeFieldCache::Add() {
  if (FIELDCACHE == nullptr) return 0;
  FIELDCACHE->ClearBuffer();
  ++ITEM;
  FIELDCACHE->Field(kItemField).Assign(rt::Cell::OfInteger(ITEM));
  CopyFirstToSecond();
  FIELDCACHE->AddByKey({kItemField});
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
  return FIELDCACHE->GetByKey({kItemField});
}

}  // namespace treelib
