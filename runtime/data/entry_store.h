// Where a queue's entries live: blocks cut from chunks that grow with the queue, so that
// emptying a queue hands back a few chunks instead of every entry, and filling it again
// takes no heap call per entry. A block given back waits for the next entry of its size;
// an entry too large for a chunk has a heap block of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

class EntryStore {
 public:
  EntryStore() = default;
  ~EntryStore() { Clear(); }
  EntryStore(const EntryStore&) = delete;
  EntryStore& operator=(const EntryStore&) = delete;

  // A block for `bytes` (at least one), its contents unspecified; it stays where it is
  // until given back or the store is cleared.
  uint8_t* Allocate(std::size_t bytes);
  // The block is given back: a chunk's block waits for the next entry of its size.
  void Free(uint8_t* block);
  // The bytes the block holds (at least those asked for).
  std::size_t Capacity(const uint8_t* block) const;
  // Whether `bytes` may be written over the block: they fit without leaving much unused.
  bool Fits(const uint8_t* block, std::size_t bytes) const;
  // Every block gone at once and the memory given back.
  void Clear();

  // Heap bytes held, each heap block counted with the heap's own bookkeeping.
  std::size_t HeapBytes() const { return heapBytes_; }

 private:
  struct Chunk;
  struct OwnBlock;

  uint8_t* AllocateOwn(std::size_t capacity);
  void FreeOwn(uint8_t* block);
  // A chunk with room for at least `bytes` after its header; the old one's unused end
  // waits as a block of its size.
  void NewChunk(std::size_t bytes);
  // Cuts a block of that capacity from the chunk being filled.
  uint8_t* Cut(std::size_t capacity);
  void Wait(uint8_t* block);

  Chunk* chunks_ = nullptr;    // newest first
  uint8_t* cursor_ = nullptr;  // the chunk being filled, from here
  uint8_t* end_ = nullptr;
  std::size_t nextChunk_ = 0;  // bytes of the next chunk; 0 before the first
  // Blocks given back, by capacity in words; each links the next through its first bytes.
  std::vector<uint8_t*> waiting_;
  OwnBlock* own_ = nullptr;
  std::size_t heapBytes_ = 0;
};

}  // namespace rt
