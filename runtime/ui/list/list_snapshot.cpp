/*
 * Answers queries on a published snapshot. Row finds a line's row with two binary searches, first
 * over the pages and then over the chunks of the page found, and adds the page's, chunk's and
 * row's entry offsets to get the entry. LooksOf builds the column looks every snapshot of a list
 * shares. The icon, style and look lookups count from 1 and answer empty, null or a plain look
 * outside their tables.
 */
#include "runtime/ui/list/list_snapshot.h"

#include <algorithm>
#include <cassert>

namespace rt {

namespace {

// The last of the sorted starts at or before `at`: runs without shown rows share their
// first line with the next, and the last of them is the one holding the line.
std::size_t Holding(const std::vector<int64_t>& starts, int64_t at) {
  const auto after = std::upper_bound(starts.begin(), starts.end(), at);
  return static_cast<std::size_t>(after - starts.begin() - 1);
}

}  // namespace

std::shared_ptr<const ListColumnLooks> LooksOf(const ListFormat& format) {
  auto looks = std::make_shared<ListColumnLooks>();
  for (const ListColumn& c : format.Columns()) {
    // A column moves only when it is resizable and the format has no groups.
    const bool movable = c.resizable && !format.HasGroups();
    looks->push_back(
        {c.align, c.indent, c.rightBorder, c.underline, c.resizable, movable, c.hasIcon});
  }
  return looks;
}

std::optional<ListColumnMove> ListSnapshot::HeaderDragMove(int pressX, int pressY, int releaseX,
                                                           int releaseY) const {
  if (!looks) return std::nullopt;
  return geometry.HeaderDragMove(pressX, pressY, releaseX, releaseY, *looks);
}

const ListColumnLook& ListSnapshot::Look(int column) const {
  static const ListColumnLook kPlain;
  const bool known = looks != nullptr && column >= 1 && column <= static_cast<int>(looks->size());
  return known ? (*looks)[column - 1] : kPlain;
}

ListSnapshot::ShownRow ListSnapshot::Row(int64_t line) const {
  // Lines outside 1..lines answer entry 0 with a null row.
  if (line < 1 || line > lines) return {};
  const std::size_t p = Holding(pageFirstLine, line);
  const ListChunkPage& page = *pages[p];
  // Chunk starts are counted from the page's first line, so the page's first line is 0 here.
  const int64_t inPage = line - pageFirstLine[p];
  const std::size_t k = Holding(page.firstLine, inPage);
  const auto index = static_cast<std::size_t>(inPage - page.firstLine[k]);
  assert(index < page.chunks[k]->rows.size());
  const ListRow& row = page.chunks[k]->rows[index];
  // The entry is the page's first entry, plus the chunk's entries before it in the page, plus the
  // row's own offset in the chunk.
  return {pageFirstEntry[p] + page.firstEntry[k] + row.offset, &row};
}

std::vector<const ListRowChunk*> ListSnapshot::Chunks() const {
  std::vector<const ListRowChunk*> all;
  for (const auto& page : pages) {
    for (const auto& chunk : page->chunks)
      all.push_back(chunk.get());
  }
  return all;
}

std::string ListSnapshot::IconName(int icon) const {
  const bool named = icon >= 1 && icon <= static_cast<int>(icons.size());
  return named ? icons[icon - 1] : std::string();
}

const ListStyle* ListSnapshot::Style(int style) const {
  const bool set = styles != nullptr && style >= 1 && style <= static_cast<int>(styles->size());
  return set ? &(*styles)[style - 1] : nullptr;
}

}  // namespace rt
