#include "runtime/data/entry_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace rt {
namespace {

struct Held {
  uint8_t* block;
  std::string bytes;
};

Held Put(EntryStore& store, std::size_t size, char fill) {
  Held held{store.Allocate(size), std::string(size, fill)};
  std::memcpy(held.block, held.bytes.data(), size);
  return held;
}

void ExpectIntact(const std::vector<Held>& held, const std::string& when) {
  for (std::size_t i = 0; i < held.size(); ++i) {
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(held[i].block), held[i].bytes.size()),
              held[i].bytes)
        << when << ", block " << i;
  }
}

// Blocks of sizes from one byte to a heap block of their own hold their bytes while
// others come and go; a block given back serves the next of its size without growing the
// store, and Clear gives every byte back, also after chunk ends were left waiting.
TEST(EntryStoreTest, BlocksKeepTheirBytesAndClearGivesEverythingBack) {
  EntryStore store;
  EXPECT_EQ(store.HeapBytes(), 0u);
  const std::vector<std::size_t> sizes = {1, 8, 9, 100, 250, 1000, 8000, 8193, 40000, 3, 0};
  for (int round = 0; round < 3; ++round) {
    std::vector<Held> held;
    for (int n = 0; n < 200; ++n) {
      const std::size_t size = sizes[static_cast<std::size_t>(n) % sizes.size()];
      held.push_back(Put(store, size, static_cast<char>('a' + n % 26)));
    }
    ExpectIntact(held, "filled");
    // Every other block given back and taken again at the same sizes: no new memory.
    const std::size_t full = store.HeapBytes();
    std::vector<Held> kept;
    std::vector<std::size_t> freed;
    for (std::size_t i = 0; i < held.size(); ++i) {
      if (i % 2 == 0) {
        kept.push_back(held[i]);
      } else {
        freed.push_back(held[i].bytes.size());
        store.Free(held[i].block);
      }
    }
    ExpectIntact(kept, "half given back");
    for (const std::size_t size : freed)
      kept.push_back(Put(store, size, 'z'));
    ExpectIntact(kept, "taken again");
    EXPECT_EQ(store.HeapBytes(), full);
    store.Clear();
    EXPECT_EQ(store.HeapBytes(), 0u) << "round " << round;
  }
}

// A rewrite stays in its block when it fits with little room left over, as the queue's
// Put asks: smaller by more than the slack, or larger, takes another block.
TEST(EntryStoreTest, FitsOnlyWhatLeavesLittleUnused) {
  EntryStore store;
  struct Case {
    std::size_t size, rewrite;
    bool fits;
  };
  for (const Case& c : std::vector<Case>{{100, 100, true},
                                         {100, 80, true},
                                         {100, 70, false},
                                         {100, 105, false},
                                         {20000, 20000, true},
                                         {20000, 100, false}}) {
    const uint8_t* block = store.Allocate(c.size);
    EXPECT_EQ(store.Fits(block, c.rewrite), c.fits) << c.size << " -> " << c.rewrite;
  }
}

}  // namespace
}  // namespace rt
