// A count per 64-bit hash in one open-addressed array: the node memory's count of its keys,
// which a tree with every node open fills with one hash per node and forgets at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace treelib {

class HashCounts {
 public:
  bool Contains(uint64_t hash) const;
  // A count that falls to 0 or below takes the hash out.
  void Add(uint64_t hash, int32_t change);
  std::size_t Size() const { return live_; }

 private:
  // A slot keeps its hash once taken (count 0: out) so that probes pass it; a rebuild
  // drops such slots.
  struct Slot {
    uint64_t hash = 0;
    int32_t count = 0;
    bool taken = false;
  };
  std::size_t Find(uint64_t hash) const;  // its slot, or the free slot that ends its probe
  void Rebuild(std::size_t capacity);

  std::vector<Slot> slots_;  // a power of two long, at most 3/4 taken
  int shift_ = 64;           // 64 less the bits of a slot number
  std::size_t taken_ = 0;
  std::size_t live_ = 0;
};

}  // namespace treelib
