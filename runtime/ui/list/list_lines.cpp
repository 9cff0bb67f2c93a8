#include "runtime/ui/list/list_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace rt {
namespace {

// Levels are depths; anything beyond this is as deep as it.
constexpr int kDeepest = 1 << 20;

}  // namespace

int ListLines::Depth(int level) {
  return std::abs(level);
}

void ListLines::Reset(int64_t count, const LevelReader& read) {
  blocks_.clear();
  entries_ = std::max<int64_t>(count, 0);
  lines_ = 0;
  for (int64_t e = 0; e < entries_; ++e) {
    if (e % kBlockEntries == 0) {
      blocks_.emplace_back();
      blocks_.back().stale = true;
    }
    blocks_.back().entries.emplace_back();
  }
  prefixValid_ = 0;
  firstStale_ = 0;
  Settle(read);
}

std::pair<std::size_t, std::size_t> ListLines::Locate(int64_t entry) const {
  UpdatePrefix();
  const auto after = std::upper_bound(firstEntry_.begin(), firstEntry_.end(), entry - 1);
  const auto block = static_cast<std::size_t>(after - firstEntry_.begin() - 1);
  return {block, static_cast<std::size_t>(entry - 1 - firstEntry_[block])};
}

void ListLines::UpdatePrefix() const {
  firstEntry_.resize(blocks_.size());
  firstLine_.resize(blocks_.size());
  for (std::size_t b = prefixValid_; b < blocks_.size(); ++b) {
    firstEntry_[b] =
        b == 0 ? 0 : firstEntry_[b - 1] + static_cast<int64_t>(blocks_[b - 1].entries.size());
    firstLine_[b] = b == 0 ? 0 : firstLine_[b - 1] + blocks_[b - 1].shown;
  }
  prefixValid_ = blocks_.size();
}

void ListLines::Invalidate(std::size_t fromBlock) {
  prefixValid_ = std::min(prefixValid_, fromBlock);
  // Blocks were added or removed from here: a stale block may have moved down to it.
  firstStale_ = std::min(firstStale_, fromBlock);
}

int ListLines::Level(int64_t entry) const {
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
  const int level = Level(entry);
  if (level < 0) return ListBox::Closed;
  if (level > 0 && entry < entries_ && Depth(Level(entry + 1)) > level) return ListBox::Open;
  return ListBox::None;
}

int64_t ListLines::LineOf(int64_t entry) const {
  if (entry < 1 || entry > entries_) return 0;
  const auto [block, index] = Locate(entry);
  const std::vector<Entry>& entries = blocks_[block].entries;
  const auto end = entries.begin() + static_cast<std::ptrdiff_t>(index) + 1;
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
  firstStale_ = std::min(firstStale_, block);
  blocks_[block].entries[index].stale = true;
  blocks_[block].stale = true;
  blocks_[block].chunk.reset();
}

void ListLines::Inserted(int64_t position) {
  const int64_t at = std::clamp<int64_t>(position, 1, entries_ + 1);
  std::size_t block = 0;
  std::size_t index = 0;
  if (blocks_.empty()) {
    blocks_.emplace_back();
  } else if (at > entries_) {
    block = blocks_.size() - 1;
    index = blocks_[block].entries.size();
  } else {
    std::tie(block, index) = Locate(at);
  }
  std::vector<Entry>& entries = blocks_[block].entries;
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(index), Entry{});
  ++entries_;
  MarkStale(block, index);
  // The row before may gain an open box.
  if (index == 0 && block > 0) blocks_[block - 1].chunk.reset();
  Invalidate(block);
  if (entries.size() > 2 * kBlockEntries) Split(block);
}

void ListLines::Deleted(int64_t position) {
  if (position < 1 || position > entries_) return;
  const auto [block, index] = Locate(position);
  Block& holder = blocks_[block];
  if (holder.entries[index].shown) {
    --holder.shown;
    --lines_;
  }
  holder.entries.erase(holder.entries.begin() + static_cast<std::ptrdiff_t>(index));
  holder.chunk.reset();
  --entries_;
  Invalidate(block);
  if (holder.entries.empty()) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
  } else {
    MergeSmall(block);
  }
  // The entry that took its place is scanned again (its context changed), and the one
  // before may lose its open box.
  if (position <= entries_) {
    const auto [next, nextIndex] = Locate(position);
    MarkStale(next, nextIndex);
  }
  if (position > 1) blocks_[Locate(position - 1).first].chunk.reset();
}

void ListLines::Put(int64_t position) {
  if (position < 1 || position > entries_) return;
  const auto [block, index] = Locate(position);
  MarkStale(block, index);
}

void ListLines::Settle(const LevelReader& read) {
  UpdatePrefix();
  int prev = kOpen;
  bool walking = false;
  for (std::size_t b = std::min(firstStale_, blocks_.size()); b < blocks_.size(); ++b) {
    Block& block = blocks_[b];
    if (!walking && !block.stale) continue;
    if (!walking && b > 0) prev = blocks_[b - 1].entries.back().closedAfter;
    // Settling changes lines only: the entry counts before each block stay right.
    int64_t position = firstEntry_[b];
    block.stale = false;
    for (Entry& e : block.entries) {
      ++position;
      if (e.stale) {
        e.stale = false;
        const int level = std::clamp(read(position), -kDeepest, kDeepest);
        // The row before may gain or lose its open box.
        if (level != e.level && &e == &block.entries.front() && b > 0) {
          blocks_[b - 1].chunk.reset();
        }
        e.level = level;
        walking = true;
      }
      if (!walking) {
        prev = e.closedAfter;
        continue;
      }
      const bool shown = Depth(e.level) <= prev;
      const int after = !shown ? prev : (e.level < 0 ? Depth(e.level) : kOpen);
      if (shown != e.shown) {
        e.shown = shown;
        block.shown += shown ? 1 : -1;
        lines_ += shown ? 1 : -1;
        block.chunk.reset();
        Invalidate(b + 1);
      }
      // Past this entry everything is as before, until the next stale one.
      walking = after != e.closedAfter;
      e.closedAfter = after;
      prev = after;
    }
  }
  firstStale_ = SIZE_MAX;
}

ListLines::BlockSpan ListLines::Span(std::size_t block) const {
  UpdatePrefix();
  const Block& b = blocks_[block];
  return {firstEntry_[block] + 1, static_cast<int>(b.entries.size()), firstLine_[block] + 1,
          b.shown};
}

void ListLines::DropChunks() {
  for (Block& block : blocks_)
    block.chunk.reset();
}

void ListLines::Split(std::size_t block) {
  Block second;
  std::vector<Entry>& entries = blocks_[block].entries;
  const auto half = entries.begin() + static_cast<std::ptrdiff_t>(entries.size() / 2);
  second.entries.assign(half, entries.end());
  entries.erase(half, entries.end());
  second.shown = std::count_if(second.entries.begin(), second.entries.end(),
                               [](const Entry& e) { return e.shown; });
  blocks_[block].shown -= second.shown;
  second.stale = blocks_[block].stale;
  blocks_[block].chunk.reset();
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(second));
  Invalidate(block);
}

void ListLines::MergeSmall(std::size_t block) {
  if (blocks_[block].entries.size() >= kBlockEntries / 4 || blocks_.size() < 2) return;
  const std::size_t first = block + 1 < blocks_.size() ? block : block - 1;
  Block& into = blocks_[first];
  Block& from = blocks_[first + 1];
  if (into.entries.size() + from.entries.size() > kBlockEntries) return;
  into.entries.insert(into.entries.end(), from.entries.begin(), from.entries.end());
  into.shown += from.shown;
  into.stale = into.stale || from.stale;
  into.chunk.reset();
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(first) + 1);
  Invalidate(first);
}

}  // namespace rt
