/*
 * Keeps the map between a list's entries and the lines it shows, where a shown row at a negative
 * level hides the deeper rows after it. Entries sit in blocks with lazily rebuilt prefix counts of
 * entries and shown lines, so an entry's line and a line's entry are found by a binary search over
 * blocks and a scan of one block. Inserted, Deleted and Put only mark entries stale; Settle reads
 * their levels again and walks forward, recomputing which entries are shown, until the closing
 * state matches what it was before. Each block can hold a shared chunk of rows, indexed by its
 * shown entries. Any change that could alter a block's rows drops that chunk and records the block
 * for TakeTouched, and TreeLines works out the connecting-line cells for one block's shown rows.
 */
#include "runtime/ui/list/list_lines.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "runtime/ui/list/list_geometry.h"

namespace rt {
namespace {

// Levels are depths; anything beyond this is as deep as it.
constexpr int kDeepest = 1 << 20;

}  // namespace

// A level's depth is its magnitude; the sign only marks a closed row.
int ListLines::Depth(int level) {
  return std::abs(level);
}

// Every entry is new: its level read once, in order, decides whether it is shown from the
// closed row whose run it may be in, with no stale entries or line changes to follow.
void ListLines::Reset(int64_t count, const LevelReader& read) {
  blocks_.clear();
  entries_ = std::max<int64_t>(count, 0);
  lines_ = 0;
  blocks_.resize(static_cast<std::size_t>((entries_ + kBlockEntries - 1) / kBlockEntries));
  prefixValid_ = 0;
  shownByDepth_.clear();
  staleBlocks_.clear();
  touched_.clear();
  movedFrom_ = 0;  // no block holds the rows published before
  int64_t position = 0;
  // closed is the deepest depth still shown. A shown row at a negative level closes everything
  // deeper than itself until a row at its depth or less reopens. Levels 1, -2, 3, 3, 2 show
  // entries 1, 2 and 5: after entry 2, closed is 2, so both depth-3 entries are hidden.
  int closed = kOpen;
  for (Block& block : blocks_) {
    block.entries.resize(
        static_cast<std::size_t>(std::min<int64_t>(entries_ - position, kBlockEntries)));
    for (Entry& e : block.entries) {
      // Levels are clamped to ±kDeepest, so Depth never takes the magnitude of the most negative
      // int.
      e.level = std::clamp(read(++position), -kDeepest, kDeepest);
      e.stale = false;
      e.shown = Depth(e.level) <= closed;
      if (e.shown) {
        closed = e.level < 0 ? Depth(e.level) : kOpen;
        CountShown(e, 1);
        ++block.shown;
      }
      // closedAfter records the state after each entry, so that settling can restart from any
      // block.
      e.closedAfter = closed;
    }
    lines_ += block.shown;
  }
  assert(CountsHold());
}

std::pair<std::size_t, std::size_t> ListLines::Locate(int64_t entry) const {
  assert(entry >= 1 && entry <= entries_);
  UpdatePrefix();
  // upper_bound finds the first block that starts after entry - 1, so the block before it holds
  // the entry. With starts 0, 100 and 250, entry 120 is block 1, index 19.
  const auto after = std::upper_bound(firstEntry_.begin(), firstEntry_.end(), entry - 1);
  const auto block = static_cast<std::size_t>(after - firstEntry_.begin() - 1);
  const auto index = static_cast<std::size_t>(entry - 1 - firstEntry_[block]);
  assert(index < blocks_[block].entries.size());
  return {block, index};
}

void ListLines::UpdatePrefix() const {
  // Prefix counts are rebuilt only from the first block whose counts changed, on to the end.
  if (prefixValid_ == blocks_.size() && firstEntry_.size() == blocks_.size()) return;
  firstEntry_.resize(blocks_.size());
  firstLine_.resize(blocks_.size());
  for (std::size_t b = prefixValid_; b < blocks_.size(); ++b) {
    firstEntry_[b] =
        b == 0 ? 0 : firstEntry_[b - 1] + static_cast<int64_t>(blocks_[b - 1].entries.size());
    firstLine_[b] = b == 0 ? 0 : firstLine_[b - 1] + blocks_[b - 1].shown;
  }
  prefixValid_ = blocks_.size();
  // The blocks' counts add up to the list's: the last prefix plus the last block.
  assert(!blocks_.empty() || (entries_ == 0 && lines_ == 0));
  assert(blocks_.empty() || firstEntry_.back() + EntriesIn(blocks_.size() - 1) == entries_);
  assert(blocks_.empty() || firstLine_.back() + blocks_.back().shown == lines_);
}

void ListLines::Invalidate(std::size_t fromBlock) {
  // The mark only moves down: prefixes of blocks before fromBlock stay valid.
  prefixValid_ = std::min(prefixValid_, fromBlock);
}

void ListLines::DropChunk(std::size_t block) {
  // The block's chunk is no longer current, its cached least depth becomes unknown, and the block
  // is recorded for TakeTouched. The chunk pointer itself is kept.
  blocks_[block].current = false;
  blocks_[block].minShownDepth = kUnknown;
  touched_.insert(block);
}

void ListLines::BlocksMoved(std::size_t at, int delta) {
  // After a block is inserted (delta > 0) or removed (delta < 0) at `at`, the recorded block
  // indexes are shifted to match. Inserting at 3 turns {1, 3, 5} into {1, 4, 6}; removing at 3
  // turns it into {1, 4}, dropping the removed block's own mark.
  const auto shift = [at, delta](std::set<std::size_t>& blocks) {
    std::set<std::size_t> moved;
    for (std::size_t b : blocks) {
      if (b < at) {
        moved.insert(b);
      } else if (delta > 0) {
        moved.insert(b + 1);
      } else if (b > at) {
        moved.insert(b - 1);
      }
    }
    blocks = std::move(moved);
  };
  shift(staleBlocks_);
  shift(touched_);
  // movedFrom_ keeps the lowest block index that has changed since the last TakeTouched.
  movedFrom_ = std::min(movedFrom_, at);
  Invalidate(at);
}

int ListLines::Level(int64_t entry) const {
  // An entry outside 1..entries_ reads as level 0.
  if (entry < 1 || entry > entries_) return 0;
  const auto [block, index] = Locate(entry);
  return blocks_[block].entries[index].level;
}

bool ListLines::Shown(int64_t entry) const {
  if (entry < 1 || entry > entries_) return false;
  const auto [block, index] = Locate(entry);
  return blocks_[block].entries[index].shown;
}

ListBox ListLines::Box(int64_t entry) const {
  if (entry < 1 || entry > entries_) return ListBox::None;
  const auto [block, index] = Locate(entry);
  return BoxAt(block, index);
}

ListBox ListLines::BoxAt(std::size_t block, std::size_t index) const {
  const std::vector<Entry>& entries = blocks_[block].entries;
  const int level = entries[index].level;
  // A negative level is a closed row, and it has a closed box whatever follows it.
  if (level < 0) return ListBox::Closed;
  // Blocks are never empty: the next entry is the next one here or the next block's first.
  const Entry* next = index + 1 < entries.size()   ? &entries[index + 1]
                      : block + 1 < blocks_.size() ? &blocks_[block + 1].entries.front()
                                                   : nullptr;
  // A positive level gets an open box only when the next entry is deeper, and level 0 never gets
  // one.
  if (level > 0 && next != nullptr && Depth(next->level) > level) return ListBox::Open;
  return ListBox::None;
}

int64_t ListLines::LineOf(int64_t entry) const {
  if (entry < 1 || entry > entries_) return 0;
  const auto [block, index] = Locate(entry);
  const std::vector<Entry>& entries = blocks_[block].entries;
  const auto end = entries.begin() + static_cast<std::ptrdiff_t>(index) + 1;
  // The line is the number of shown lines before the block plus those in the block up to and
  // including the entry. A hidden entry gets the line of the nearest shown entry before it, or 0
  // if there is none.
  return firstLine_[block] +
         std::count_if(entries.begin(), end, [](const Entry& e) { return e.shown; });
}

int64_t ListLines::EntryAt(int64_t line) const {
  if (line < 1 || line > lines_) return 0;
  UpdatePrefix();
  const auto after = std::upper_bound(firstLine_.begin(), firstLine_.end(), line - 1);
  const auto block = static_cast<std::size_t>(after - firstLine_.begin() - 1);
  int64_t seen = firstLine_[block];
  const std::vector<Entry>& entries = blocks_[block].entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].shown && ++seen == line) {
      return firstEntry_[block] + static_cast<int64_t>(i) + 1;
    }
  }
  return 0;
}

void ListLines::MarkStale(std::size_t block, std::size_t index) {
  // A stale entry is read again at the next Settle, and its row index stays void until a chunk is
  // set again.
  blocks_[block].entries[index].stale = true;
  blocks_[block].entries[index].row = kNoRow;
  staleBlocks_.insert(block);
  DropChunk(block);
}

void ListLines::Inserted(int64_t position) {
  // Positions past the end append the entry, and positions below 1 insert it first.
  const int64_t at = std::clamp<int64_t>(position, 1, entries_ + 1);
  std::size_t block = 0;
  std::size_t index = 0;
  if (blocks_.empty()) {
    blocks_.emplace_back();
    // The first block of an empty list is created here, and any recorded block indexes are
    // shifted.
    BlocksMoved(0, 1);
  } else if (at > entries_) {
    block = blocks_.size() - 1;
    index = blocks_[block].entries.size();
  } else {
    std::tie(block, index) = Locate(at);
  }
  std::vector<Entry>& entries = blocks_[block].entries;
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(index), Entry{});
  ++entries_;
  // The new entry's level, and whether it is shown, are decided when Settle reads it.
  MarkStale(block, index);
  // The row before may gain an open box.
  if (index == 0 && block > 0) DropChunk(block - 1);
  Invalidate(block);
  // A block is split once it holds more than twice kBlockEntries.
  if (entries.size() > 2 * kBlockEntries) Split(block);
}

void ListLines::Deleted(int64_t position) {
  if (position < 1 || position > entries_) return;
  const auto [block, index] = Locate(position);
  Block& holder = blocks_[block];
  const Entry gone = holder.entries[index];
  // A shown entry's line leaves the counts at once, since hidden entries never had one.
  if (gone.shown) {
    --holder.shown;
    --lines_;
    CountShown(gone, -1);
  }
  holder.entries.erase(holder.entries.begin() + static_cast<std::ptrdiff_t>(index));
  DropChunk(block);
  --entries_;
  Invalidate(block);
  // An emptied block is removed, because lookups need every block to hold entries; otherwise a
  // small block may be merged into a neighbour.
  if (holder.entries.empty()) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
    BlocksMoved(block, -1);
  } else {
    MergeSmall(block);
  }
  if (entries_ == 0) return;
  // The entry that took its place (else the new last) is scanned again, its context
  // changed, and carries the tree lines' change; the one before may lose its open box.
  const int64_t heir = std::min(position, entries_);
  const auto [next, nextIndex] = Locate(heir);
  MarkStale(next, nextIndex);
  // The heir carries the smallest depth from which lines may have moved. This is the deleted
  // entry's own depth if it had been settled, merged with any depth it carried from earlier
  // deletes; SettleBlock turns it into a line change.
  int& depth = blocks_[next].entries[nextIndex].deletedDepth;
  const bool settled = gone.closedAfter != kUnknown;
  for (int moved : {settled ? Depth(gone.level) : kNoDepth, gone.deletedDepth}) {
    if (moved != kNoDepth) depth = depth == kNoDepth ? moved : std::min(depth, moved);
  }
  // Locate runs again, because the erase or the merge can change which block holds the entry
  // before.
  if (position > 1) DropChunk(Locate(position - 1).first);
}

void ListLines::Put(int64_t position) {
  if (position < 1 || position > entries_) return;
  const auto [block, index] = Locate(position);
  MarkStale(block, index);
}

void ListLines::Settle(const LevelReader& read) {
  // Whether tree lines are tracked decides if line changes also drop chunks further out.
  SettleStale(read, trackLines_);
}

void ListLines::SettleStale(const LevelReader& read, bool trackLines) {
  UpdatePrefix();
  std::vector<LineChange> changes;
  // Blocks are visited starting from each stale one. While the walk is still going, the next block
  // follows even if it is not stale; otherwise the walk jumps to the next stale block, starting
  // from the closing state after the block before it.
  int prev = kOpen;
  bool walking = false;
  std::size_t b = 0;
  auto next = staleBlocks_.begin();
  for (;;) {
    if (!walking) {
      if (next == staleBlocks_.end()) break;
      b = *next;
      prev = b > 0 ? blocks_[b - 1].entries.back().closedAfter : kOpen;
    }
    if (b >= blocks_.size()) break;
    SettleBlock(b, prev, walking, read, changes);
    // Stale marks at or before the block just settled are passed over, including any that the walk
    // reached.
    while (next != staleBlocks_.end() && *next <= b)
      ++next;
    ++b;
  }
  staleBlocks_.clear();
  assert(lines_ >= 0 && lines_ <= entries_);
  assert(ShownByDepthTotal() == lines_);
  // Line changes are applied only after every level is settled, since finding the bounding rows
  // needs the final shown states.
  if (trackLines) DropLineChunks(changes);
}

void ListLines::SettleBlock(std::size_t b, int& prev, bool& walking, const LevelReader& read,
                            std::vector<LineChange>& changes) {
  Block& block = blocks_[b];
  // Settling changes lines only: the entry counts before each block stay right.
  int64_t position = firstEntry_[b];
  bool dropped = false;  // the block's chunk, once however many of its rows change
  for (Entry& e : block.entries) {
    ++position;
    if (e.stale) {
      e.stale = false;
      // The entry leaves the depth counts under its old level and rejoins them under the new one,
      // which keeps shownByDepth_ in step while shown is recomputed below.
      if (e.shown) CountShown(e, -1);
      const int level = std::clamp(read(position), -kDeepest, kDeepest);
      // The row before may gain or lose its open box.
      if (level != e.level && &e == &block.entries.front() && b > 0) DropChunk(b - 1);
      int moved = e.deletedDepth;
      // A new entry, with closedAfter still unknown, moves lines from its own depth. A changed
      // level moves them from the shallower of its old and new depths, so level 3 turning into -1
      // records depth 1. Either way, the result is merged with any depth left by deletions.
      if (e.closedAfter == kUnknown || level != e.level) {
        const int depth =
            e.closedAfter == kUnknown ? Depth(level) : std::min(Depth(level), Depth(e.level));
        moved = moved == kNoDepth ? depth : std::min(moved, depth);
      }
      if (moved != kNoDepth) changes.push_back({position, moved});
      e.deletedDepth = kNoDepth;
      e.level = level;
      block.minShownDepth = kUnknown;
      if (e.shown) CountShown(e, 1);
      // A stale entry always restarts the walk, since its shown state may now differ.
      walking = true;
    }
    if (!walking) {
      prev = e.closedAfter;
      continue;
    }
    // An entry is shown when no closed row above it hides its depth. A shown negative level closes
    // what follows down to its depth, another shown level reopens, and a hidden entry passes the
    // state on unchanged.
    const bool shown = Depth(e.level) <= prev;
    const int after = !shown ? prev : (e.level < 0 ? Depth(e.level) : kOpen);
    if (shown != e.shown) {
      e.shown = shown;
      CountShown(e, shown ? 1 : -1);
      block.shown += shown ? 1 : -1;
      lines_ += shown ? 1 : -1;
      // The chunk is dropped, and later prefixes invalidated, only once per block however many of
      // its entries change.
      if (!dropped) {
        DropChunk(b);
        Invalidate(b + 1);
        dropped = true;
      }
    }
    // Past this entry everything is as before, until the next stale one.
    walking = after != e.closedAfter;
    e.closedAfter = after;
    prev = after;
  }
  assert(!block.entries.empty() && block.entries.size() <= 2 * kBlockEntries);
  assert(block.shown == ShownIn(block));
}

// A change at depth m moves only lines of depth m or more, which never pass a shown row
// of depth m or less: the rows between the nearest such rows either side hold them all.
// So do those of a change strictly between them at depth m or more (the children of an
// opened node, say): their rows were dropped already. A change on a bounding row may move
// lines past it.
void ListLines::DropLineChunks(const std::vector<LineChange>& changes) {
  int64_t droppedFirst = 1;
  int64_t droppedLast = 0;
  int droppedDepth = 0;
  for (const LineChange& change : changes) {
    // A change recorded past the last entry is skipped.
    if (change.entry > entries_) continue;
    if (change.entry > droppedFirst && change.entry < droppedLast && change.depth >= droppedDepth)
      continue;
    // The range runs from the nearest shown row at or above the change's depth before it to the
    // nearest such row after it. A missing bound stretches the range to the first or last entry.
    const int64_t first = std::max<int64_t>(1, NearestAtMost(change.entry, -1, change.depth));
    int64_t last = NearestAtMost(change.entry, 1, change.depth);
    if (last == 0) last = entries_;
    const std::size_t to = Locate(last).first;
    for (std::size_t b = Locate(first).first; b <= to; ++b)
      DropChunk(b);
    droppedFirst = first;
    droppedLast = last;
    droppedDepth = change.depth;
  }
}

void ListLines::CountShown(const Entry& e, int delta) {
  // Depths beyond kListMaxTreeLevel share its count, and the histogram grows as deeper rows
  // appear.
  const auto depth = static_cast<std::size_t>(std::min(Depth(e.level), kListMaxTreeLevel));
  if (shownByDepth_.size() <= depth) shownByDepth_.resize(depth + 1);
  shownByDepth_[depth] += delta;
}

int64_t ListLines::ShownByDepthTotal() const {
  int64_t total = 0;
  for (const int64_t count : shownByDepth_)
    total += count;
  return total;
}

int64_t ListLines::ShownIn(const Block& block) {
  return std::count_if(block.entries.begin(), block.entries.end(),
                       [](const Entry& e) { return e.shown; });
}

bool ListLines::CountsHold() const {
  int64_t entries = 0;
  int64_t lines = 0;
  for (const Block& block : blocks_) {
    if (block.entries.empty() || block.shown != ShownIn(block)) return false;
    entries += static_cast<int64_t>(block.entries.size());
    lines += block.shown;
  }
  return entries == entries_ && lines == lines_ && ShownByDepthTotal() == lines_;
}

int ListLines::LeastShownDepth() const {
  for (std::size_t d = 0; d < shownByDepth_.size(); ++d) {
    if (shownByDepth_[d] > 0) return static_cast<int>(d);
  }
  // With nothing shown, the answer is kListMaxTreeLevel.
  return kListMaxTreeLevel;
}

int ListLines::MinShownDepth(std::size_t block) const {
  const Block& b = blocks_[block];
  // The cache is recomputed only after a change has cleared it, and it stays kOpen when nothing in
  // the block is shown.
  if (b.minShownDepth == kUnknown) {
    b.minShownDepth = kOpen;
    for (const Entry& e : b.entries) {
      if (e.shown) b.minShownDepth = std::min(b.minShownDepth, Depth(e.level));
    }
  }
  return b.minShownDepth;
}

template <class Bound, class Visit>
void ListLines::WalkShown(int64_t entry, int step, Bound bound, Visit visit) const {
  // Visits shown entries one at a time, starting from the entry after (step 1) or before (step -1)
  // the given one, passing each entry's number and depth, until visit returns false or the list
  // ends. A block whose shown rows are all deeper than bound() is skipped whole, by moving its
  // index past the far end; bound is asked again at each block, so a shrinking bound skips more.
  if (entry < 1 || entry > entries_) return;
  auto [b, i] = Locate(entry);
  auto index = static_cast<std::ptrdiff_t>(i) + step;
  for (;;) {
    while (index < 0 || index >= static_cast<std::ptrdiff_t>(blocks_[b].entries.size())) {
      if (step > 0 ? b + 1 >= blocks_.size() : b == 0) return;
      b = step > 0 ? b + 1 : b - 1;
      index = MinShownDepth(b) > bound()
                  ? (step > 0 ? static_cast<std::ptrdiff_t>(blocks_[b].entries.size()) : -1)
                  : (step > 0 ? 0 : static_cast<std::ptrdiff_t>(blocks_[b].entries.size()) - 1);
    }
    const Entry& e = blocks_[b].entries[static_cast<std::size_t>(index)];
    if (e.shown && !visit(firstEntry_[b] + index + 1, Depth(e.level))) return;
    index += step;
  }
}

void ListLines::NearestDepths(int64_t entry, int step, int floor, int deepest,
                              std::vector<int>& depths) const {
  // Fills depths[k], for each k up to deepest, with the depth of the nearest shown row in the
  // step's direction whose depth is at most k, or kNoDepth if there is none. Meeting depths 3, 2,
  // 3, 0 with deepest 3 gives {0, 0, 2, 3}, since the second 3 answers nothing new.
  depths.assign(static_cast<std::size_t>(deepest) + 1, kNoDepth);
  int least = deepest + 1;  // every depth from here up is answered
  // There is nothing to find when deepest is below floor.
  if (least <= floor) return;
  WalkShown(
      entry, step, [&least] { return least - 1; },
      [&](int64_t, int depth) {
        for (int k = depth; k < least; ++k)
          depths[static_cast<std::size_t>(k)] = depth;
        least = std::min(least, depth);
        // The walk stops once floor, and every depth above it, has been answered.
        return least > floor;
      });
}

int64_t ListLines::NearestAtMost(int64_t entry, int step, int depth) const {
  int64_t found = 0;
  // No row can be that shallow when depth is below the least shown depth, so the walk is skipped.
  if (depth < LeastShownDepth()) return 0;
  WalkShown(
      entry, step, [depth] { return depth; },
      [&](int64_t at, int d) {
        if (d <= depth) found = at;
        return found == 0;
      });
  return found;
}

void ListLines::TrackTreeLines(bool track, bool joinTopLevel) {
  trackLines_ = track;
  joinTopLevel_ = joinTopLevel;
}

std::span<const uint8_t> ListLines::RowTreeLines::Row(std::size_t r) const {
  // Row r's cells run from starts[r] up to starts[r + 1].
  return std::span<const uint8_t>(cells).subspan(starts[r], starts[r + 1] - starts[r]);
}

ListLines::RowTreeLines ListLines::TreeLines(std::size_t block) const {
  UpdatePrefix();
  const Block& b = blocks_[block];
  RowTreeLines lines;
  std::vector<int> depths;
  depths.reserve(static_cast<std::size_t>(b.shown));
  std::size_t cells = 0;
  // Each shown row gets depth + 1 cells, one for each tree level from 0 to its depth.
  for (const Entry& e : b.entries) {
    if (e.shown) {
      depths.push_back(std::min(Depth(e.level), kListMaxTreeLevel));
      cells += static_cast<std::size_t>(depths.back()) + 1;
    }
  }
  if (depths.empty()) return lines;
  const int deepest = *std::max_element(depths.begin(), depths.end());
  const auto width = static_cast<std::size_t>(deepest) + 1;
  const int64_t firstEntry = firstEntry_[block] + 1;
  const int64_t lastEntry = firstEntry_[block] + static_cast<int64_t>(b.entries.size());
  // The nearest rows of each depth or less after every row (row r's at r * width), then
  // before it.
  std::vector<int> after(depths.size() * width);
  std::vector<int> nearest;
  // The outward walks stop at the least depth that can draw a line: 1 unless top-level rows are
  // joined, and never below the least shown depth.
  const int floor = std::max(joinTopLevel_ ? 0 : 1, LeastShownDepth());
  NearestDepths(lastEntry, 1, floor, deepest, nearest);
  // Walking back from the last row, each row's slice of after holds the state of the rows after
  // it. Only then does the row update nearest, for depths from its own upward.
  for (std::size_t r = depths.size(); r-- > 0;) {
    int* const below = &after[r * width];
    for (std::size_t k = 0; k < width; ++k)
      below[k] = nearest[k];
    for (int k = depths[r]; k <= deepest; ++k)
      nearest[static_cast<std::size_t>(k)] = depths[r];
  }
  // nearest now starts from the rows before the block and is updated row by row going forward.
  NearestDepths(firstEntry, -1, floor, deepest, nearest);
  lines.cells.assign(cells, 0);
  lines.starts.reserve(depths.size() + 1);
  lines.starts.push_back(0);
  for (std::size_t r = 0; r < depths.size(); ++r) {
    const int d = depths[r];
    const std::size_t first = lines.starts.back();
    const int* const below = &after[r * width];
    // Level 0's cell stays empty unless top-level rows are joined.
    for (int k = joinTopLevel_ ? 0 : 1; k <= d; ++k) {
      const auto at = static_cast<std::size_t>(k);
      // At a shallower level k, a line goes up when the nearest earlier row at depth k or less
      // sits exactly at k. At the row's own depth, a line goes up when any row at that depth or
      // less came before.
      const bool up = k < d ? nearest[at] == k : nearest[at] != kNoDepth;
      const bool down = below[at] == k;
      // At a shallower level, a vertical line passes only when rows at that level lie both above
      // and below. At the row's own depth, the cell joins up, down or both, and then reaches right
      // to the row.
      if (k < d) {
        if (up && down) lines.cells[first + at] = kListLineUp | kListLineDown;
      } else if (up || down) {
        lines.cells[first + at] =
            (up ? kListLineUp : 0) | (down ? kListLineDown : 0) | kListLineRight;
      }
    }
    for (int k = d; k <= deepest; ++k)
      nearest[static_cast<std::size_t>(k)] = d;
    lines.starts.push_back(first + static_cast<std::size_t>(d) + 1);
  }
  assert(lines.starts.back() == lines.cells.size());
  return lines;
}

ListLines::Touched ListLines::TakeTouched() {
  // Hands over the touched blocks and the lowest moved block, then resets both; SIZE_MAX means no
  // block has moved.
  Touched touched{std::move(touched_), movedFrom_};
  touched_.clear();
  movedFrom_ = SIZE_MAX;
  return touched;
}

ListLines::BlockSpan ListLines::Span(std::size_t block) const {
  UpdatePrefix();
  const Block& b = blocks_[block];
  // The first entry and the first line are counted from 1.
  return {firstEntry_[block] + 1, static_cast<int>(b.entries.size()), firstLine_[block] + 1,
          b.shown};
}

std::vector<ListLines::ShownEntry> ListLines::ShownEntries(std::size_t block) const {
  const std::vector<Entry>& entries = blocks_[block].entries;
  std::vector<ShownEntry> shown;
  shown.reserve(static_cast<std::size_t>(blocks_[block].shown));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].shown) {
      // Row indexes are reported only while the block has a chunk they can index.
      const int row = blocks_[block].chunk != nullptr ? entries[i].row : kNoRow;
      shown.push_back({static_cast<int>(i), BoxAt(block, i), row});
    }
  }
  return shown;
}

void ListLines::SetChunk(std::size_t block, std::shared_ptr<const ListRowChunk> chunk) {
  Block& b = blocks_[block];
  int row = 0;
  // Shown entries are numbered in order as the chunk's rows 0, 1, 2 and so on.
  for (Entry& e : b.entries)
    e.row = e.shown ? row++ : kNoRow;
  assert(row == b.shown);
  b.chunk = std::move(chunk);
  b.current = true;
}

// A null chunk offers no rows: each entry's row index is set again with the next chunk.
void ListLines::DropChunks() {
  for (Block& block : blocks_) {
    block.chunk.reset();
    block.current = false;
    block.minShownDepth = kUnknown;
  }
  // movedFrom_ set to 0 counts every block as moved.
  movedFrom_ = 0;
}

void ListLines::Split(std::size_t block) {
  Block second;
  std::vector<Entry>& entries = blocks_[block].entries;
  const auto half = entries.begin() + static_cast<std::ptrdiff_t>(entries.size() / 2);
  // The upper half moves into a new block placed right after this one.
  second.entries.assign(half, entries.end());
  entries.erase(half, entries.end());
  second.shown = ShownIn(second);
  // Both halves' entries keep their rows in the chunk they were built in.
  second.chunk = blocks_[block].chunk;
  blocks_[block].shown -= second.shown;
  assert(blocks_[block].shown == ShownIn(blocks_[block]));
  const bool stale = staleBlocks_.count(block) != 0;
  DropChunk(block);
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(second));
  // Recorded indexes from block + 1 are shifted before the new half takes the stale mark of the
  // block it came from, since stale entries may sit in either half.
  BlocksMoved(block + 1, 1);
  if (stale) staleBlocks_.insert(block + 1);
  Invalidate(block);
}

void ListLines::MergeSmall(std::size_t block) {
  // A block is merged only when it holds fewer than a quarter of kBlockEntries and another block
  // exists. It joins the next block, or the previous one when it is last, unless together they
  // would hold more than kBlockEntries.
  if (blocks_[block].entries.size() >= kBlockEntries / 4 || blocks_.size() < 2) return;
  const std::size_t first = block + 1 < blocks_.size() ? block : block - 1;
  Block& into = blocks_[first];
  Block& from = blocks_[first + 1];
  if (into.entries.size() + from.entries.size() > kBlockEntries) return;
  // Entries that join a different chunk lose their row indexes, which only mean something in their
  // own chunk.
  if (from.chunk != into.chunk) {
    for (Entry& e : from.entries)
      e.row = kNoRow;
  }
  into.entries.insert(into.entries.end(), from.entries.begin(), from.entries.end());
  into.shown += from.shown;
  // The absorbed block's stale mark passes to the merged block before BlocksMoved drops it.
  if (staleBlocks_.count(first + 1) != 0) staleBlocks_.insert(first);
  DropChunk(first);
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(first) + 1);
  BlocksMoved(first + 1, -1);
  Invalidate(first);
}

}  // namespace rt
