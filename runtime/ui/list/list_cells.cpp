/*
 * Builds list row chunks. ListRowPlan reduces a format's columns to a sorted, unique list of field
 * numbers, plus each column's places in that list. ListChunkBuilder reads each entry's fields from
 * a Queue, or copies a built row, and collects rows, cells, tree cells and one run of text bytes,
 * storing offsets rather than pointers. Finish packs all of it into one shared block whose spans
 * and views point into the block, then resets the builder. Start must run before rows are added,
 * and SetTreeLines applies to the last started row.
 */
#include "runtime/ui/list/list_cells.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "runtime/data/format_value.h"
#include "runtime/data/queue.h"
#include "runtime/text/picture.h"
#include "runtime/ui/list/list_format.h"
#include "runtime/ui/list/list_geometry.h"

namespace rt {
namespace {

// The low 24 bits hold a plain RGB colour.
constexpr int64_t kRgbMask = 0xFFFFFF;

// Clamps to the int range; e.g. 2^40 becomes INT_MAX.
int ClampedInt(int64_t value) {
  return static_cast<int>(
      std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

const ListSystemColor* FindSystemColor(int64_t color) {
  for (const ListSystemColor& known : kListSystemColors) {
    // A system colour is stored as kListSystemColorBase plus its index.
    if (color == kListSystemColorBase + known.index) return &known;
  }
  return nullptr;
}

// A field the column has not reads the empty cell: 0 without a call.
int64_t Number(const Cell& cell) {
  // Forms other than integer and empty go through AsInteger.
  if (cell.form == Cell::Form::Integer) return cell.integer;
  return cell.form == Cell::Form::Empty ? 0 : AsInteger(cell);
}

// The default and plain RGB colours, which nearly every cell holds, are their own
// normalised form.
int64_t Normalized(int64_t raw) {
  // Values from kListDefaultColor up to 0xFFFFFF come back unchanged without the full
  // normalisation.
  return raw >= kListDefaultColor && raw <= kRgbMask ? raw : NormalizedListColor(raw);
}

}  // namespace

int64_t NormalizedListColor(int64_t raw) {
  int64_t color = raw;
  if (color == kListDefaultColor) return color;
  // A negative 32-bit value is read as unsigned, e.g. -1 as 0xFFFFFFFF; values below the int32
  // range stay as they are.
  if (color < 0 && color >= std::numeric_limits<int32_t>::min()) color += int64_t{1} << 32;
  if (color >= 0 && color <= kRgbMask) return color;
  // Anything neither plain RGB nor a known system colour becomes the default.
  return FindSystemColor(color) != nullptr ? color : kListDefaultColor;
}

int64_t ListColorRgb(int64_t color) {
  const ListSystemColor* known = FindSystemColor(color);
  // A system colour maps to its RGB; any other value is returned unchanged.
  return known != nullptr ? known->rgb : color;
}

bool operator==(const ListRow& a, const ListRow& b) {
  // Spans are compared by content, so equal rows in different chunks compare equal.
  return a.offset == b.offset && a.level == b.level && a.depth == b.depth && a.box == b.box &&
         std::ranges::equal(a.treeLines, b.treeLines) && std::ranges::equal(a.cells, b.cells);
}

void ListChunkBuilder::Texts::Grow(std::size_t more) {
  // At least enough to fit, else double; e.g. size 10, capacity 16: 4 more gives 32, 40 more gives
  // 50. The old bytes are copied and the rest is left unset.
  const std::size_t capacity = std::max(size_ + more, 2 * capacity_);
  auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

void ListChunkBuilder::Start(std::size_t rows, int columns) {
  // Negative column counts count as 0; room is reserved for rows times columns cells and text
  // places.
  const std::size_t cells = rows * static_cast<std::size_t>(std::max(columns, 0));
  rows_.clear();
  cells_.clear();
  texts_.Clear();
  treeCells_.clear();
  placed_.clear();
  textPlaces_.clear();
  rows_.reserve(rows);
  cells_.reserve(cells);
  placed_.reserve(rows);
  textPlaces_.reserve(cells);
}

void ListChunkBuilder::StartRow(int offset, int level, int depth, ListBox box) {
  ListRow& row = rows_.emplace_back();
  row.offset = offset;
  row.level = level;
  row.depth = depth;
  row.box = box;
  // Only the first cell's index is known here; the tree counts come from SetTreeLines or
  // TakeTreeLines.
  placed_.push_back({cells_.size(), 0, 0});
}

ListRowPlan::ListRowPlan(const ListFormat& format, int treeColumn) {
  std::vector<int> numbers;
  for (const ListColumn& column : format.Columns()) {
    const ListColumnFields& f = column.fields;
    numbers.insert(numbers.end(), {f.text, f.tip, f.icon, f.style});
    numbers.insert(numbers.end(), f.colors.begin(), f.colors.end());
  }
  if (treeColumn != 0) numbers.push_back(format.Column(treeColumn)->fields.treeLevel);
  // Numbers below 1 mean no field; e.g. {3, 0, 5, 3} becomes {3, 5}.
  std::erase_if(numbers, [](int number) { return number < 1; });
  std::ranges::sort(numbers);
  const auto [last, end] = std::ranges::unique(numbers);
  numbers.erase(last, end);
  fields_ = std::move(numbers);

  // A field's index in fields_, or fields_.size() when absent; e.g. with fields_ {3, 5}, 5 gives 1
  // and 0 gives 2.
  const auto place = [this](int number) {
    const auto found = std::ranges::lower_bound(fields_, number);
    return found != fields_.end() && *found == number
               ? static_cast<std::size_t>(found - fields_.begin())
               : fields_.size();
  };
  for (const ListColumn& column : format.Columns()) {
    const ListColumnFields& f = column.fields;
    Column& planned = columns_.emplace_back();
    planned.align = column.align;
    // A column counts as coloured when its first colour field is set.
    planned.colored = f.colors[0] != 0;
    planned.tipped = f.tip != 0;
    planned.text = place(f.text);
    planned.tip = place(f.tip);
    planned.icon = place(f.icon);
    planned.style = place(f.style);
    for (std::size_t k = 0; k < f.colors.size(); ++k)
      planned.colors[k] = place(f.colors[k]);
  }
  treeLevel_ =
      treeColumn != 0 ? place(format.Column(treeColumn)->fields.treeLevel) : fields_.size();
}

// Only the fields the plan names are read; the last cell stays the empty one.
void ListChunkBuilder::BuildRow(const Queue& queue, int64_t entry, int offset,
                                const ListCellContext& context, ListBox box) {
  const ListRowPlan& plan = *context.plan;
  // Reassigned only when the plan's size changes, so values_ is reused from row to row.
  if (values_.size() != plan.Places()) values_.assign(plan.Places(), Cell());
  queue.ReadFields(entry, plan.Fields(), values_.data());
  int level = 0;
  int depth = 0;
  if (context.treeColumn != 0) {
    // level keeps its sign; depth is |level| capped at kListMaxTreeLevel plus treeLevelOffset,
    // kept within 0..kListMaxTreeLevel; e.g. level -3 with offset -1 gives depth 2.
    level = ClampedInt(Number(values_[plan.TreeLevel()]));
    const int64_t deep = std::min<int64_t>(std::abs(int64_t{level}), kListMaxTreeLevel);
    depth =
        static_cast<int>(std::clamp<int64_t>(deep + context.treeLevelOffset, 0, kListMaxTreeLevel));
  }
  StartRow(offset, level, depth, box);
  const std::vector<Picture>& pictures = *context.pictures;
  const std::vector<ListRowPlan::Column>& columns = plan.Columns();
  // One picture per planned column, indexed alike.
  for (std::size_t c = 0; c < columns.size(); ++c)
    BuildCell(columns[c], pictures[c], context);
}

// A text field keeps the blanks that pad it to its size; they would push a right-aligned
// or centred text away from its edge, so only a left-aligned column shows them. Appended
// to the chunk's texts: a cell's text is never a string of its own.
void ListChunkBuilder::AppendShownText(const Cell& value, const Picture& picture, ListAlign align) {
  if (value.form != Cell::Form::Text) {
    texts_.Append(FormatValue(value, picture));
    return;
  }
  const bool trimmed = align != ListAlign::Left;
  if (picture.GetKind() == Picture::Kind::String) {
    const auto [cut, blanks] = picture.PaddedCut(value.text);
    // Without the picture's blanks, only the cut's own are left to drop.
    if (trimmed) {
      texts_.Append(cut.substr(0, cut.find_last_not_of(' ') + 1));
    } else {
      texts_.AppendPadded(cut, blanks);
    }
    return;
  }
  const std::string shown = FormatValue(value, picture);
  // E.g. "ab  " in a right-aligned column is appended as "ab".
  texts_.Append(trimmed ? std::string_view(shown).substr(0, shown.find_last_not_of(' ') + 1)
                        : std::string_view(shown));
}

void ListChunkBuilder::BuildCell(const ListRowPlan::Column& planned, const Picture& picture,
                                 const ListCellContext& context) {
  const Cell* const values = values_.data();
  TextPlace& place = textPlaces_.emplace_back();
  // Text and tip are appended back to back and kept as offsets, since Grow moves the bytes.
  place.text = texts_.Size();
  AppendShownText(values[planned.text], picture, planned.align);
  place.tip = texts_.Size();
  // An untipped column gets an empty tip.
  if (planned.tipped) texts_.Append(AsText(values[planned.tip]));
  place.textSize = place.tip - place.text;
  place.tipSize = texts_.Size() - place.tip;

  const int64_t icon = Number(values[planned.icon]);
  const int64_t style = Number(values[planned.style]);
  const std::vector<ListStyle>& styles = *context.styles;
  // Style numbers are 1-based into styles; e.g. with 3 styles, style 4 counts as no style.
  const bool styled = style >= 1 && style <= static_cast<int64_t>(styles.size());
  ListCell& cell = cells_.emplace_back();
  cell.colors = context.listColors;
  // The style's colour, else the field's, else the list's.
  if (styled || planned.colored) {
    const ListColors* const own = styled ? &styles[style - 1].colors : nullptr;
    for (std::size_t k = 0; k < cell.colors.size(); ++k) {
      // E.g. a style giving the default for slot k, with a field giving 0xFF0000, uses 0xFF0000;
      // if both give the default, the list's colour stays.
      int64_t color = own != nullptr ? Normalized((*own)[k]) : kListDefaultColor;
      if (color == kListDefaultColor && planned.colored)
        color = Normalized(Number(values[planned.colors[k]]));
      if (color != kListDefaultColor) cell.colors[k] = color;
    }
  }
  // Icons of 0 or below become 0.
  cell.icon = icon > 0 ? ClampedInt(icon) : 0;
  cell.style = styled ? static_cast<int>(style) : 0;
}

// The row's texts lie in one run of its chunk's texts, cell after cell: copied at once.
void ListChunkBuilder::CopyRow(const ListRow& row, int offset, ListBox box) {
  StartRow(offset, row.level, row.depth, box);
  if (row.cells.empty()) return;
  // Assumes the row's texts run contiguously from the first cell's text to the last cell's tip, as
  // BuildCell and AddCell append them; each cell keeps its offset within that run.
  const char* const first = row.cells.front().text.data();
  const std::size_t size =
      static_cast<std::size_t>(row.cells.back().tip.data() + row.cells.back().tip.size() - first);
  const std::size_t at = texts_.Size();
  texts_.Append(std::string_view(first, size));
  for (const ListCell& cell : row.cells) {
    const auto text = static_cast<std::size_t>(cell.text.data() - first);
    const auto tip = static_cast<std::size_t>(cell.tip.data() - first);
    assert(text + cell.text.size() <= size && tip + cell.tip.size() <= size);
    textPlaces_.push_back({at + text, cell.text.size(), at + tip, cell.tip.size()});
    cells_.push_back(cell);
  }
}

void ListChunkBuilder::AddCell(std::string_view text, const ListColors& colors, int icon, int style,
                               std::string_view tip) {
  TextPlace& place = textPlaces_.emplace_back();
  place.text = texts_.Size();
  place.textSize = text.size();
  texts_.Append(text);
  place.tip = texts_.Size();
  place.tipSize = tip.size();
  texts_.Append(tip);
  ListCell& cell = cells_.emplace_back();
  cell.colors = colors;
  cell.icon = icon;
  cell.style = style;
}

void ListChunkBuilder::SetTreeLines(std::span<const uint8_t> cells) {
  // Applies to the row last started by StartRow.
  Placed& placed = placed_.back();
  placed.firstTreeCell = treeCells_.size();
  placed.treeCells = cells.size();
  treeCells_.insert(treeCells_.end(), cells.begin(), cells.end());
}

void ListChunkBuilder::TakeTreeLines(ListLines::RowTreeLines&& lines) {
  assert(lines.Rows() == placed_.size() && treeCells_.empty());
  for (std::size_t r = 0; r < placed_.size(); ++r) {
    // starts holds Rows() + 1 offsets, and row r spans starts[r] up to starts[r + 1]; the swap
    // takes the cells without copying.
    placed_[r].firstTreeCell = lines.starts[r];
    placed_[r].treeCells = lines.starts[r + 1] - lines.starts[r];
  }
  treeCells_.swap(lines.cells);
}

// The block: the chunk, its rows, its cells, then the tree cells and texts as bytes. Every
// part is trivially destructible, so dropping the block's last owner only frees it.
std::shared_ptr<const ListRowChunk> ListChunkBuilder::Finish() {
  static_assert(std::is_trivially_destructible_v<ListRowChunk> &&
                std::is_trivially_copyable_v<ListRow> && std::is_trivially_copyable_v<ListCell>);
  using Unit = std::max_align_t;
  static_assert(alignof(Unit) >= alignof(ListRow) && alignof(Unit) >= alignof(ListCell));
  // Rounds up to a multiple; e.g. aligned(13, 8) is 16.
  const auto aligned = [](std::size_t at, std::size_t to) { return (at + to - 1) / to * to; };
  const std::size_t rowsAt = aligned(sizeof(ListRowChunk), alignof(ListRow));
  const std::size_t cellsAt = aligned(rowsAt + rows_.size() * sizeof(ListRow), alignof(ListCell));
  const std::size_t treeAt = cellsAt + cells_.size() * sizeof(ListCell);
  // Tree cells and texts are bytes, so they need no alignment and follow the cells directly.
  const std::size_t textsAt = treeAt + treeCells_.size();
  const std::size_t size = textsAt + texts_.Size();
  std::shared_ptr<Unit[]> block =
      std::make_shared_for_overwrite<Unit[]>((size + sizeof(Unit) - 1) / sizeof(Unit));
  auto* const base = reinterpret_cast<std::byte*>(block.get());

  auto* const tree = reinterpret_cast<uint8_t*>(base + treeAt);
  std::copy(treeCells_.begin(), treeCells_.end(), tree);
  auto* const textBytes = reinterpret_cast<char*>(base + textsAt);
  if (texts_.Size() != 0) std::memcpy(textBytes, texts_.View().data(), texts_.Size());
  const char* const texts = textBytes;
  // uninitialized_copy returns the end, so subtracting the count gives the start.
  auto* const cells = std::uninitialized_copy(cells_.begin(), cells_.end(),
                                              reinterpret_cast<ListCell*>(base + cellsAt)) -
                      cells_.size();
  for (std::size_t k = 0; k < cells_.size(); ++k) {
    // The views are set only now, pointing into the block's own text bytes.
    cells[k].text = std::string_view(texts + textPlaces_[k].text, textPlaces_[k].textSize);
    cells[k].tip = std::string_view(texts + textPlaces_[k].tip, textPlaces_[k].tipSize);
  }
  auto* const rows = std::uninitialized_copy(rows_.begin(), rows_.end(),
                                             reinterpret_cast<ListRow*>(base + rowsAt)) -
                     rows_.size();
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const Placed& placed = placed_[r];
    // A row's cells run up to the next row's first cell, or to the end for the last row.
    const std::size_t end = r + 1 < placed_.size() ? placed_[r + 1].firstCell : cells_.size();
    rows[r].cells = std::span<const ListCell>(cells + placed.firstCell, end - placed.firstCell);
    rows[r].treeLines = std::span<const uint8_t>(tree + placed.firstTreeCell, placed.treeCells);
  }
  // The chunk header sits at offset 0, the space set aside before rowsAt.
  auto* const chunk = new (base) ListRowChunk();
  chunk->rows = std::span<const ListRow>(rows, rows_.size());
  // Clears the builder for the next chunk; the vectors keep their capacity.
  Start(0, 0);
  // Shares ownership of the whole block while pointing at the chunk inside it.
  return std::shared_ptr<const ListRowChunk>(std::move(block), chunk);
}

}  // namespace rt
