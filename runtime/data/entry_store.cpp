#include "runtime/data/entry_store.h"

#include <malloc.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace rt {
namespace {

constexpr std::size_t kWord = 8;
// The first chunk of a queue holds a few entries; each next one twice the last, up to a
// size the heap still keeps among its own blocks (larger ones it maps and unmaps).
constexpr std::size_t kFirstChunk = 256;
constexpr std::size_t kLargestChunk = 64 * 1024 - 16;
// Larger entries take a heap block of their own, so a chunk wastes at most an eighth.
constexpr std::size_t kLargestInChunk = kLargestChunk / 8;
// A rewrite keeps its block when it leaves no more than this unused.
constexpr std::size_t kSlack = 32;

// In front of every block: its capacity and whether it is a heap block of its own.
struct Header {
  uint32_t capacity;
  uint32_t own;
};
static_assert(sizeof(Header) == kWord);

Header HeaderOf(const uint8_t* block) {
  Header header;
  std::memcpy(&header, block - sizeof(Header), sizeof(Header));
  return header;
}

std::size_t Rounded(std::size_t bytes) {
  return (std::max<std::size_t>(bytes, 1) + kWord - 1) / kWord * kWord;
}

// glibc keeps one size word in front of every block.
std::size_t HeapCost(void* block) {
  return malloc_usable_size(block) + sizeof(std::size_t);
}

void* HeapBlock(std::size_t bytes) {
  void* block = std::malloc(bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// Under the address sanitizer, bytes no entry owns read as freed memory.
void Poison(const void* at, std::size_t bytes) {
  ASAN_POISON_MEMORY_REGION(at, bytes);
}

void Unpoison(const void* at, std::size_t bytes) {
  ASAN_UNPOISON_MEMORY_REGION(at, bytes);
}

}  // namespace

struct EntryStore::Chunk {
  Chunk* next;
  std::size_t bytes;
};

struct EntryStore::OwnBlock {
  OwnBlock* previous;
  OwnBlock* next;
  Header header;  // last: the block follows it, as in a chunk
};

uint8_t* EntryStore::Allocate(std::size_t bytes) {
  const std::size_t capacity = Rounded(bytes);
  if (capacity > kLargestInChunk) return AllocateOwn(capacity);
  const std::size_t words = capacity / kWord;
  if (words < waiting_.size() && waiting_[words] != nullptr) {
    uint8_t* block = waiting_[words];
    Unpoison(block, capacity);
    std::memcpy(&waiting_[words], block, sizeof(uint8_t*));
    return block;
  }
  if (static_cast<std::size_t>(end_ - cursor_) < sizeof(Header) + capacity)
    NewChunk(sizeof(Header) + capacity);
  return Cut(capacity);
}

void EntryStore::Free(uint8_t* block) {
  if (HeaderOf(block).own != 0) return FreeOwn(block);
  Wait(block);
}

std::size_t EntryStore::Capacity(const uint8_t* block) const {
  return HeaderOf(block).capacity;
}

bool EntryStore::Fits(const uint8_t* block, std::size_t bytes) const {
  const std::size_t capacity = Capacity(block);
  return bytes <= capacity && capacity - bytes <= kSlack;
}

void EntryStore::Clear() {
  while (own_ != nullptr) {
    OwnBlock* next = own_->next;
    std::free(own_);
    own_ = next;
  }
  while (chunks_ != nullptr) {
    Chunk* next = chunks_->next;
    Unpoison(chunks_, chunks_->bytes);
    std::free(chunks_);
    chunks_ = next;
  }
  cursor_ = end_ = nullptr;
  nextChunk_ = 0;
  std::vector<uint8_t*>().swap(waiting_);
  heapBytes_ = 0;
}

uint8_t* EntryStore::AllocateOwn(std::size_t capacity) {
  static_assert(sizeof(OwnBlock) == 3 * kWord);
  void* memory = HeapBlock(sizeof(OwnBlock) + capacity);
  heapBytes_ += HeapCost(memory);
  auto* block = new (memory) OwnBlock{nullptr, own_, Header{static_cast<uint32_t>(capacity), 1}};
  if (own_ != nullptr) own_->previous = block;
  own_ = block;
  return reinterpret_cast<uint8_t*>(block + 1);
}

void EntryStore::FreeOwn(uint8_t* block) {
  OwnBlock* own = reinterpret_cast<OwnBlock*>(block) - 1;
  (own->previous != nullptr ? own->previous->next : own_) = own->next;
  if (own->next != nullptr) own->next->previous = own->previous;
  heapBytes_ -= HeapCost(own);
  std::free(own);
}

void EntryStore::NewChunk(std::size_t bytes) {
  if (static_cast<std::size_t>(end_ - cursor_) >= sizeof(Header) + kWord)
    Wait(Cut(static_cast<std::size_t>(end_ - cursor_) - sizeof(Header)));
  nextChunk_ = nextChunk_ == 0 ? kFirstChunk : std::min(nextChunk_ * 2, kLargestChunk);
  const std::size_t size = std::max(nextChunk_, sizeof(Chunk) + bytes);
  void* memory = HeapBlock(size);
  heapBytes_ += HeapCost(memory);
  chunks_ = new (memory) Chunk{chunks_, size};
  cursor_ = static_cast<uint8_t*>(memory) + sizeof(Chunk);
  end_ = static_cast<uint8_t*>(memory) + size;
  Poison(cursor_, static_cast<std::size_t>(end_ - cursor_));
}

uint8_t* EntryStore::Cut(std::size_t capacity) {
  uint8_t* header = cursor_;
  Unpoison(header, sizeof(Header) + capacity);
  const Header written{static_cast<uint32_t>(capacity), 0};
  std::memcpy(header, &written, sizeof(Header));
  cursor_ += sizeof(Header) + capacity;
  return header + sizeof(Header);
}

void EntryStore::Wait(uint8_t* block) {
  const std::size_t capacity = HeaderOf(block).capacity;
  const std::size_t words = capacity / kWord;
  if (words >= waiting_.size()) waiting_.resize(words + 1, nullptr);
  std::memcpy(block, &waiting_[words], sizeof(uint8_t*));
  waiting_[words] = block;
  Poison(block, capacity);
}

}  // namespace rt
