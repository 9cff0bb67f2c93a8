// Which entries of a tree list's queue are shown as display lines. A row with a negative
// level is a closed node: the run of entries after it that are deeper than it is hidden.
// The mirror follows the queue's changes in place, block by block, so a one-entry change
// costs about one block plus the run whose visibility it changes, never the whole queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <vector>

namespace rt {

struct ListRowChunk;

enum class ListBox : uint8_t { None, Closed, Open };

// The tree lines of a row, one value per tree cell (cell k holds the expand box of depth
// k): the segments drawn through the cell's centre. A row's own cell joins it to the line
// of its siblings (up, down while a later sibling follows: a last child has none) and
// reaches right to its box and text; the cells left of it carry the lines of its
// ancestors' siblings that pass it (up and down).
enum ListTreeLine : uint8_t {
  kListLineUp = 1,     // from the top edge to the centre
  kListLineDown = 2,   // from the centre to the bottom edge
  kListLineRight = 4,  // from the centre to the right edge
};
using ListTreeCells = std::vector<uint8_t>;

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

  // Whether rows carry tree lines: then a change of levels also drops the chunks whose
  // lines it may change; `joinTopLevel`: rows of depth 0 are joined by lines too.
  void TrackTreeLines(bool track, bool joinTopLevel);
  // The tree lines of the block's shown rows, in order. Depth d joins the shown rows of
  // depth d whose nearest shown row of depth d or less is the other (a line in cell d
  // from one to the next, passing the deeper rows between); depth 0 only when joined.
  // Row r's cells are cells[starts[r] .. starts[r + 1]); no rows without a shown entry.
  struct RowTreeLines {
    std::vector<uint8_t> cells;
    std::vector<std::size_t> starts;
    std::size_t Rows() const { return starts.empty() ? 0 : starts.size() - 1; }
    std::span<const uint8_t> Row(std::size_t r) const;
  };
  RowTreeLines TreeLines(std::size_t block) const;

  // Blocks, for publication: entry and line ranges, and the rows last built for the
  // block, out of date whenever anything in it (or its last row's box or lines) may have
  // changed. An out-of-date chunk still holds the rows of the entries whose fields did not
  // change since it was built, which a new chunk may take over.
  struct BlockSpan {
    int64_t firstEntry = 1;
    int entries = 0;
    int64_t firstLine = 1;
    int64_t lines = 0;
  };
  std::size_t BlockCount() const { return blocks_.size(); }
  BlockSpan Span(std::size_t block) const;
  // A block's entries and shown lines: its span without the counts before it.
  int EntriesIn(std::size_t block) const { return static_cast<int>(blocks_[block].entries.size()); }
  int64_t LinesIn(std::size_t block) const { return blocks_[block].shown; }
  // The block's shown entries in order, by index in the block, with their boxes and the
  // index of their row in the block's chunk (kNoRow when it must be built): one pass over
  // the block, where asking entry by entry would search the blocks for each.
  static constexpr int kNoRow = -1;
  struct ShownEntry {
    int index = 0;
    ListBox box = ListBox::None;
    int row = kNoRow;
  };
  std::vector<ShownEntry> ShownEntries(std::size_t block) const;
  // The rows last built for the block (null none), and whether they are up to date.
  const std::shared_ptr<const ListRowChunk>& Chunk(std::size_t block) const {
    return blocks_[block].chunk;
  }
  bool Current(std::size_t block) const { return blocks_[block].current; }
  // The block's rows built afresh: its shown entries' rows in order.
  void SetChunk(std::size_t block, std::shared_ptr<const ListRowChunk> chunk);
  // Every chunk out of date and none of its rows taken over (what rows show changed).
  void DropChunks();
  // The blocks whose chunks were dropped since the last call, and the first block from
  // which blocks were added or removed (SIZE_MAX none): every block from there on may
  // hold other entries than the published chunk at its index.
  struct Touched {
    std::set<std::size_t> blocks;
    std::size_t movedFrom = SIZE_MAX;
  };
  Touched TakeTouched();

 private:
  // A closed node's depth whose run the scan is in; kOpen outside any.
  static constexpr int kOpen = 1 << 30;
  static constexpr int kUnknown = -1;

  static constexpr int kNoDepth = -1;

  struct Entry {
    int level = 0;
    int closedAfter = kUnknown;   // scan state after this entry
    int deletedDepth = kNoDepth;  // an entry just before it was deleted, at this depth
    int row = kNoRow;             // its row in the block's chunk, while its fields are the same
    bool shown = false;
    bool stale = true;
  };
  struct Block {
    std::vector<Entry> entries;
    int64_t shown = 0;
    std::shared_ptr<const ListRowChunk> chunk;
    bool current = false;
    mutable int minShownDepth = kUnknown;  // least depth of its shown entries
  };
  // A change of levels at an entry that moves tree lines down to `depth`.
  struct LineChange {
    int64_t entry = 0;
    int depth = 0;
  };

  // Block holding the entry and the entry's index in it; the entry must exist.
  std::pair<std::size_t, std::size_t> Locate(int64_t entry) const;
  ListBox BoxAt(std::size_t block, std::size_t index) const;
  void UpdatePrefix() const;
  void Invalidate(std::size_t fromBlock);
  void MarkStale(std::size_t block, std::size_t index);
  void DropChunk(std::size_t block);
  // A block was inserted (+1) or erased (-1) at `at`: block numbers from there shift.
  void BlocksMoved(std::size_t at, int delta);
  void Split(std::size_t block);
  void MergeSmall(std::size_t block);
  void SettleStale(const LevelReader& read, bool trackLines);
  void SettleBlock(std::size_t b, int& prev, bool& walking, const LevelReader& read,
                   std::vector<LineChange>& changes);
  void DropLineChunks(const std::vector<LineChange>& changes);
  int MinShownDepth(std::size_t block) const;
  void CountShown(const Entry& e, int delta);
  // For checks: the rows counted by depth, the block's shown rows counted one by one,
  // and every block's and the list's counts against its entries (a whole pass).
  int64_t ShownByDepthTotal() const;
  static int64_t ShownIn(const Block& block);
  bool CountsHold() const;
  int LeastShownDepth() const;
  // Walks the shown entries from `entry` (excluded) one way (step +1 or -1), skipping
  // blocks whose shown entries are all deeper than bound(); visit(entry, depth) answers
  // false to stop.
  template <class Bound, class Visit>
  void WalkShown(int64_t entry, int step, Bound bound, Visit visit) const;
  // For each depth 0..deepest, the depth of the nearest shown entry that way of at most
  // that depth; kNoDepth none.
  // Depths below `floor` are left out (no shown row is shallower, or none is asked for).
  void NearestDepths(int64_t entry, int step, int floor, int deepest,
                     std::vector<int>& depths) const;
  // The nearest shown entry that way of at most `depth`; 0 none.
  int64_t NearestAtMost(int64_t entry, int step, int depth) const;
  static int Depth(int level);

  std::vector<Block> blocks_;
  int64_t entries_ = 0;
  int64_t lines_ = 0;
  // Entries and lines before each block, valid for the first prefixValid_ blocks.
  mutable std::vector<int64_t> firstEntry_;
  mutable std::vector<int64_t> firstLine_;
  mutable std::size_t prefixValid_ = 0;
  // Shown rows by depth (the deepest counting all deeper): walks for lines stop at the
  // least depth shown instead of searching the whole list for shallower rows.
  std::vector<int64_t> shownByDepth_;
  std::set<std::size_t> staleBlocks_;
  std::set<std::size_t> touched_;
  std::size_t movedFrom_ = SIZE_MAX;
  bool trackLines_ = false;
  bool joinTopLevel_ = false;
};

}  // namespace rt
