#include "treelib/tree_manager/hash_counts.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace treelib {
namespace {

constexpr std::size_t kFirstCapacity = 16;

}  // namespace

std::size_t HashCounts::Find(uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  // The top bits of the product mix every bit of the hash.
  std::size_t at = static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ULL) >> shift_);
  while (slots_[at].taken && slots_[at].hash != hash)
    at = (at + 1) & mask;
  return at;
}

bool HashCounts::Contains(uint64_t hash) const {
  if (live_ == 0) return false;
  const Slot& slot = slots_[Find(hash)];
  return slot.taken && slot.count > 0;
}

void HashCounts::Add(uint64_t hash, int32_t change) {
  if (change <= 0 && !Contains(hash)) return;
  if ((taken_ + 1) * 4 > slots_.size() * 3) {
    // Mostly slots of hashes gone: the same room, cleared of them; else twice the room.
    const bool crowded = live_ * 4 > slots_.size();
    Rebuild(std::max(kFirstCapacity, crowded ? slots_.size() * 2 : slots_.size()));
  }
  Slot& slot = slots_[Find(hash)];
  if (!slot.taken) {
    slot = {hash, 0, true};
    ++taken_;
  }
  const bool wasLive = slot.count > 0;
  slot.count = std::max(slot.count + change, 0);
  if (wasLive && slot.count == 0) --live_;
  if (!wasLive && slot.count > 0) ++live_;
}

void HashCounts::Rebuild(std::size_t capacity) {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
  shift_ = 64 - std::countr_zero(capacity);
  taken_ = 0;
  for (const Slot& slot : old) {
    if (!slot.taken || slot.count <= 0) continue;
    slots_[Find(slot.hash)] = slot;
    ++taken_;
  }
}

}  // namespace treelib
