// What a list row shows: each cell's formatted text, resolved colours, icon, style and tip,
// with the row's tree depth and expand box; the style table and system colours they use.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/value.h"
#include "runtime/ui/list/list_format.h"
#include "runtime/ui/list/list_lines.h"

namespace rt {

class Picture;
class Queue;

// Colours are 0x00BBGGRR, -1 for the default, or 0x800000nn for system colour nn.
inline constexpr int64_t kListDefaultColor = -1;
inline constexpr int64_t kListSystemColorBase = 0x80000000;

enum ListColorSlot : std::size_t {
  kListText,
  kListBackground,
  kListSelectedText,
  kListSelectedBackground
};
using ListColors = std::array<int64_t, 4>;
inline constexpr ListColors kListDefaultColors{-1, -1, -1, -1};

// The runtime's system colours. Programs name only these two; any other system colour
// is the default. The RGB is what a display without a palette of its own (the headless
// one) draws.
struct ListSystemColor {
  int index;
  std::string_view name;
  int64_t rgb;
};
inline constexpr ListSystemColor kListSystemColors[] = {
    {0x03, "read-only text", 0x6D6D6D},
    {0x11, "grey text", 0x808080},
};

// A colour as stored by a program (LONG fields hold 0x800000nn as a negative number):
// the colour, a known system colour, or the default for anything else.
int64_t NormalizedListColor(int64_t raw);
// The RGB drawn for a normalised colour; -1 stays the default.
int64_t ListColorRgb(int64_t color);

// Font weight bits of a style.
inline constexpr int kListWeightMask = 0x07FF;
inline constexpr int kListItalic = 0x1000;
inline constexpr int kListUnderline = 0x2000;
inline constexpr int kListStrikeOut = 0x4000;

// A style of the style table; empty face, size 0 and weight 0 take the list's font.
struct ListStyle {
  std::string typeface;
  int pointSize = 0;
  int weight = 0;
  int charset = 0;
  ListColors colors = kListDefaultColors;
  friend bool operator==(const ListStyle&, const ListStyle&) = default;
};

// A row's cell; its texts are held by the row's chunk.
struct ListCell {
  // As formatted; a text field's trailing blanks are dropped in right-aligned and centred
  // columns (they would move the text off its edge) and kept in left-aligned ones.
  std::string_view text;
  ListColors colors = kListDefaultColors;  // resolved: style, else field, else list
  int icon = 0;                            // index into the icon list; 0 none
  int style = 0;                           // index into the style table; 0 none
  std::string_view tip;
  friend bool operator==(const ListCell&, const ListCell&) = default;
};

// A shown row; its cells and tree cells are held by its chunk.
struct ListRow {
  int offset = 0;  // entry within its chunk's block, from 0
  int level = 0;   // the tree column's level as the queue holds it
  int depth = 0;   // drawn depth: |level| plus the tree column's offset, at least 0
  ListBox box = ListBox::None;
  std::span<const uint8_t> treeLines;  // by drawn tree cell, 0..depth; empty without a tree
  std::span<const ListCell> cells;     // format order
  // The same row drawn: equal fields, cells and tree cells, wherever they are held.
  friend bool operator==(const ListRow& a, const ListRow& b);
};

// The shown rows of one block of entries, built by ListChunkBuilder and then only read.
// The chunk, its rows, cells, tree cells and texts lie in one heap block, so building or
// freeing a chunk costs one allocation however many rows and cells it has. A row's texts
// and tips lie in one run of the chunk's texts, cell after cell.
class ListRowChunk {
 public:
  ListRowChunk(const ListRowChunk&) = delete;
  ListRowChunk& operator=(const ListRowChunk&) = delete;

  std::span<const ListRow> rows;

 private:
  friend class ListChunkBuilder;
  ListRowChunk() = default;
};

// What a format's rows read: the fields their cells and tree level show, each once and in
// ascending order, and where each column finds its own among them. Worked out once per
// format; it reads any queue, a field past the queue's reading as empty.
class ListRowPlan {
 public:
  // A column's places among the cells read; a field it has not reads the empty place.
  struct Column {
    ListAlign align = ListAlign::Left;
    bool colored = false;
    bool tipped = false;
    std::size_t text = 0;
    std::size_t tip = 0;
    std::size_t icon = 0;
    std::size_t style = 0;
    std::array<std::size_t, 4> colors{};
  };

  ListRowPlan() = default;
  ListRowPlan(const ListFormat& format, int treeColumn);

  std::span<const int> Fields() const { return fields_; }
  // Cells a row is read into: one per field, then the empty one.
  std::size_t Places() const { return fields_.size() + 1; }
  const std::vector<Column>& Columns() const { return columns_; }  // format order
  std::size_t TreeLevel() const { return treeLevel_; }

 private:
  std::vector<int> fields_;
  std::vector<Column> columns_;
  std::size_t treeLevel_ = 0;
};

// Everything a row's cells depend on besides the queue.
struct ListCellContext {
  const ListRowPlan* plan = nullptr;               // the format's
  const std::vector<Picture>* pictures = nullptr;  // by format column; malformed = none
  const std::vector<ListStyle>* styles = nullptr;  // style n at index n - 1
  ListColors listColors = kListDefaultColors;
  int treeColumn = 0;  // format column with the tree, 0 none
  int treeLevelOffset = 0;
};

// Builds chunks row after row: each chunk is started, each row started, then given its
// cells and tree lines. One builder serves many chunks, reusing its room.
class ListChunkBuilder {
 public:
  // A new chunk with room for that many rows of that many cells.
  void Start(std::size_t rows, int columns);
  void StartRow(int offset, int level, int depth, ListBox box);
  // Entry `entry`'s row as it is drawn.
  void BuildRow(const Queue& queue, int64_t entry, int offset, const ListCellContext& context,
                ListBox box);
  // Another chunk's row, with its place and box set again; its tree lines are set anew.
  void CopyRow(const ListRow& row, int offset, ListBox box);
  void AddCell(std::string_view text, const ListColors& colors, int icon, int style,
               std::string_view tip);
  void SetTreeLines(std::span<const uint8_t> cells);
  // Every row's tree lines at once, row r's being lines.Row(r), taken over whole: for rows
  // drawn at their own depths, the block's lines are the chunk's tree cells as they are.
  void TakeTreeLines(ListLines::RowTreeLines&& lines);
  // The chunk, in a block of its own; the builder is ready for the next.
  std::shared_ptr<const ListRowChunk> Finish();

 private:
  struct Placed {
    std::size_t firstCell = 0;
    std::size_t firstTreeCell = 0;
    std::size_t treeCells = 0;
  };
  struct TextPlace {
    std::size_t text = 0;
    std::size_t textSize = 0;
    std::size_t tip = 0;
    std::size_t tipSize = 0;
  };

  // The chunk's texts: bytes appended at the end, the room kept from chunk to chunk.
  class Texts {
   public:
    std::size_t Size() const { return size_; }
    std::string_view View() const { return {bytes_.get(), size_}; }
    void Clear() { size_ = 0; }
    void Append(std::string_view text) {
      if (!text.empty()) std::memcpy(Extend(text.size()), text.data(), text.size());
    }
    // The text followed by that many blanks.
    void AppendPadded(std::string_view text, std::size_t blanks) {
      if (text.size() + blanks == 0) return;
      char* const at = Extend(text.size() + blanks);
      if (!text.empty()) std::memcpy(at, text.data(), text.size());
      std::memset(at + text.size(), ' ', blanks);
    }

   private:
    // Room for `more` bytes at the end, which the caller writes.
    char* Extend(std::size_t more) {
      if (more > capacity_ - size_) Grow(more);
      char* const at = bytes_.get() + size_;
      size_ += more;
      return at;
    }
    void Grow(std::size_t more);

    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };

  // A cell of the row being built, from the fields read into values_.
  void BuildCell(const ListRowPlan::Column& planned, const Picture& picture,
                 const ListCellContext& context);
  void AppendShownText(const Cell& value, const Picture& picture, ListAlign align);

  // The chunk being built, its views set only once its block is laid out.
  std::vector<ListRow> rows_;
  std::vector<ListCell> cells_;
  Texts texts_;
  std::vector<uint8_t> treeCells_;
  std::vector<Placed> placed_;         // by row
  std::vector<TextPlace> textPlaces_;  // by cell: where its text and tip start
  std::vector<Cell> values_;  // the entry being built, read by the plan into the same cells
};

}  // namespace rt
