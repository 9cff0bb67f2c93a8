// A file section's copies of chosen record fields, one entry per tree row in a cache
// queue of the application, so that a row can be formatted again and its ancestors'
// records brought back into their buffers without reading a file.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/data/field_pair_list.h"
#include "runtime/data/queue.h"

namespace treelib {

// Each pair is (record field, cache-queue field). The cache queue's field 1 is the entry's
// item number; entries are added in item order and found by it in O(log n).
class TreeFieldCache : public fw::FieldPairList {
 public:
  rt::Queue* FIELDCACHE = nullptr;  // the application's
  int32_t ITEM = 0;                 // the last item given out; never given twice

  // A new entry holding the record fields as they are; its item number.
  int32_t Add();
  // The record fields into the current entry.
  void Save();
  // The entry's values back into the record fields; nothing when the item is gone.
  void Restore(int32_t item);
  // The record fields into the item's entry; nothing when the item is gone.
  void Update(int32_t item);

  void TearDown() override;
  void AddFieldPair(const rt::ValueRef& left, const rt::ValueRef& right) override;

 private:
  bool Find(int32_t item);
  // The entry a keyed read of the buffer's item would find, told without a search; 0 when
  // it cannot be told so.
  int64_t GuessedPosition() const;
  // The entry Add made last, where it went: while the queue has not changed since, a keyed
  // read of its item finds it there (the node just made is formatted from it next). The mark
  // names the queue as well as its state.
  struct Added {
    uint64_t mark = 0;
    int64_t position = 0;
    int32_t item = 0;
    int64_t key = 0;  // the item as the entry holds it
  };
  // previous: the one made before, and the queue's mark before this one went in.
  void RememberAdded(const Added& previous, uint64_t markBefore);
  Added added_;

  // The cache queue's buffer cleared for a new entry: only the fields that neither the item
  // nor a pair writes whole. Worked out again for another queue (its buffer is its own for
  // life) or new pairs.
  void ClearForEntry();
  struct ClearPlan {
    bool known = false;
    uint64_t queue = 0;  // its identity
    std::vector<int> fields;
  };
  ClearPlan clearPlan_;
};

}  // namespace treelib
