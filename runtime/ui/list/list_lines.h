// Which entries of a tree list's queue are shown as display lines. A row with a negative
// level is a closed node: the run of entries after it that are deeper than it is hidden.
// The mirror follows the queue's changes in place, block by block, so a one-entry change
// costs about one block plus the run whose visibility it changes, never the whole queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rt {

struct ListRowChunk;

enum class ListBox : uint8_t { None, Closed, Open };

class ListLines {
 public:
  // Entries are kept in blocks of about this many; a block is also the unit a published
  // snapshot shares with the previous one.
  static constexpr int kBlockEntries = 64;

  using LevelReader = std::function<int(int64_t entry)>;

  // Everything afresh: `count` entries, levels read from the queue.
  void Reset(int64_t count, const LevelReader& read);

  // Entries and lines, counting from 1.
  int64_t Entries() const { return entries_; }
  int64_t Lines() const { return lines_; }
  int Level(int64_t entry) const;  // 0 out of range
  bool Shown(int64_t entry) const;
  // A closed row, or a row with a deeper entry next.
  ListBox Box(int64_t entry) const;
  // The line showing the entry; for a hidden one, the line of the closed row above it.
  // 0 out of range.
  int64_t LineOf(int64_t entry) const;
  int64_t EntryAt(int64_t line) const;  // 0 out of range

  // The queue's changes, positions as its journal gives them. They only mark entries
  // as stale; Settle then reads their levels (in final numbering) and recomputes what
  // is hidden, from each stale entry until the state matches what was there before.
  void Inserted(int64_t position);
  void Deleted(int64_t position);
  void Put(int64_t position);
  void Settle(const LevelReader& read);

  // Blocks, for publication: entry and line ranges, and the rows last built for the
  // block, dropped whenever anything in it (or its last row's box) may have changed.
  struct BlockSpan {
    int64_t firstEntry = 1;
    int entries = 0;
    int64_t firstLine = 1;
    int64_t lines = 0;
  };
  std::size_t BlockCount() const { return blocks_.size(); }
  BlockSpan Span(std::size_t block) const;
  std::shared_ptr<const ListRowChunk>& Chunk(std::size_t block) { return blocks_[block].chunk; }
  void DropChunks();

 private:
  // A closed node's depth whose run the scan is in; kOpen outside any.
  static constexpr int kOpen = 1 << 30;
  static constexpr int kUnknown = -1;

  struct Entry {
    int level = 0;
    int closedAfter = kUnknown;  // scan state after this entry
    bool shown = false;
    bool stale = true;
  };
  struct Block {
    std::vector<Entry> entries;
    int64_t shown = 0;
    bool stale = false;
    std::shared_ptr<const ListRowChunk> chunk;
  };

  // Block holding the entry and the entry's index in it; the entry must exist.
  std::pair<std::size_t, std::size_t> Locate(int64_t entry) const;
  void UpdatePrefix() const;
  void Invalidate(std::size_t fromBlock);
  void MarkStale(std::size_t block, std::size_t index);
  void Split(std::size_t block);
  void MergeSmall(std::size_t block);
  static int Depth(int level);

  std::vector<Block> blocks_;
  int64_t entries_ = 0;
  int64_t lines_ = 0;
  // Entries and lines before each block, valid for the first prefixValid_ blocks.
  mutable std::vector<int64_t> firstEntry_;
  mutable std::vector<int64_t> firstLine_;
  mutable std::size_t prefixValid_ = 0;
  // No block before this one is stale.
  std::size_t firstStale_ = SIZE_MAX;
};

}  // namespace rt
