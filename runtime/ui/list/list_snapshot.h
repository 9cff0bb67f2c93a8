// A list control as published to the displays: immutable once built, its shown rows held
// in chunks that the next snapshot shares wherever they did not change.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ui/list/list_cells.h"
#include "runtime/ui/list/list_geometry.h"

namespace rt {

// A run of consecutive chunks; entries and lines counted from the page's start, so a page
// survives changes before it.
struct ListChunkPage {
  static constexpr std::size_t kChunks = 64;
  std::vector<std::shared_ptr<const ListRowChunk>> chunks;
  std::vector<int64_t> firstEntry;  // entries before chunk k in the page
  std::vector<int64_t> firstLine;   // shown rows before chunk k in the page
  int64_t entries = 0;
  int64_t lines = 0;
};

// The looks of a format's columns, by format column.
std::shared_ptr<const ListColumnLooks> LooksOf(const ListFormat& format);

struct ListSnapshot {
  ListGeometry geometry;
  int64_t entries = 0;
  int64_t lines = 0;
  int64_t selected = 0;  // entry, 0 none
  int64_t topLine = 1;   // first line shown (VScrollPos + 1)
  bool immediate = false;
  int thumb = 0;       // immediate mode: the program's scroll bar position, 0-100
  int treeColumn = 0;  // format column drawing the tree, 0 none
  std::vector<int> columnTreeLevelOffsets;  // by format column
  std::vector<std::string> icons;           // icon n at index n - 1
  std::shared_ptr<const std::vector<ListStyle>> styles;
  std::shared_ptr<const ListColumnLooks> looks;  // the same for every snapshot of a list

  // Shown rows, in pages of chunks: page k holds the entries from pageFirstEntry[k],
  // its first row being line pageFirstLine[k].
  std::vector<std::shared_ptr<const ListChunkPage>> pages;
  std::vector<int64_t> pageFirstEntry;
  std::vector<int64_t> pageFirstLine;

  struct ShownRow {
    int64_t entry = 0;
    const ListRow* row = nullptr;  // null past the lines
  };
  ShownRow Row(int64_t line) const;
  // The icon's image name; empty for 0 or an unnamed icon.
  std::string IconName(int icon) const;
  // Format column c's look (from 1); a plain look past the columns.
  const ListColumnLook& Look(int column) const;
  // Style n, or null for 0 and numbers past the table.
  const ListStyle* Style(int style) const;
  // Every chunk, in order.
  std::vector<const ListRowChunk*> Chunks() const;
  // The column move a header drag from `press` to `release` asks for; none when it is not
  // one (see ListGeometry::HeaderDragMove).
  std::optional<ListColumnMove> HeaderDragMove(int pressX, int pressY, int releaseX,
                                               int releaseY) const;
};

using ListSnapshotPtr = std::shared_ptr<const ListSnapshot>;

}  // namespace rt
