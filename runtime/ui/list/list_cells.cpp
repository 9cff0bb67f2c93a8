#include "runtime/ui/list/list_cells.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "runtime/data/format_value.h"
#include "runtime/data/queue.h"
#include "runtime/text/picture.h"
#include "runtime/ui/list/list_format.h"
#include "runtime/ui/list/list_geometry.h"

namespace rt {
namespace {

constexpr int64_t kRgbMask = 0xFFFFFF;

int ClampedInt(int64_t value) {
  return static_cast<int>(
      std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

const ListSystemColor* FindSystemColor(int64_t color) {
  for (const ListSystemColor& known : kListSystemColors) {
    if (color == kListSystemColorBase + known.index) return &known;
  }
  return nullptr;
}

// A text field keeps the blanks that pad it to its size; they would push a right-aligned
// or centred text away from its edge, so only a left-aligned column shows them. Appended
// to the chunk's texts: a cell's text is never a string of its own.
void AppendShownText(std::string& out, const Cell& value, const Picture& picture, ListAlign align) {
  if (value.form != Cell::Form::Text) {
    out += FormatValue(value, picture);
    return;
  }
  const bool trimmed = align != ListAlign::Left;
  if (picture.GetKind() == Picture::Kind::String) {
    if (!trimmed) {
      picture.AppendText(out, value.text);
      return;
    }
    // The picture pads with blanks: without them, only the cut's own are left to drop.
    const std::string_view cut = picture.Cut(value.text);
    out.append(cut.substr(0, cut.find_last_not_of(' ') + 1));
    return;
  }
  const std::string shown = FormatValue(value, picture);
  out.append(trimmed ? std::string_view(shown).substr(0, shown.find_last_not_of(' ') + 1)
                     : std::string_view(shown));
}

// An entry's fields read once (field n at n - 1); a field number outside them reads as
// empty, as Queue::Read answers.
const Cell& Field(std::span<const Cell> cells, int number) {
  static const Cell kEmpty;
  if (number < 1 || static_cast<std::size_t>(number) > cells.size()) return kEmpty;
  return cells[static_cast<std::size_t>(number) - 1];
}

int64_t Number(std::span<const Cell> cells, int number) {
  if (number == 0) return 0;
  const Cell& cell = Field(cells, number);
  return cell.form == Cell::Form::Integer ? cell.integer : AsInteger(cell);
}

ListColors FieldColors(std::span<const Cell> entry, const ListColumnFields& fields) {
  ListColors colors = kListDefaultColors;
  if (fields.colors[0] == 0) return colors;
  for (std::size_t k = 0; k < colors.size(); ++k)
    colors[k] = NormalizedListColor(Number(entry, fields.colors[k]));
  return colors;
}

}  // namespace

int64_t NormalizedListColor(int64_t raw) {
  int64_t color = raw;
  if (color == kListDefaultColor) return color;
  if (color < 0 && color >= std::numeric_limits<int32_t>::min()) color += int64_t{1} << 32;
  if (color >= 0 && color <= kRgbMask) return color;
  return FindSystemColor(color) != nullptr ? color : kListDefaultColor;
}

int64_t ListColorRgb(int64_t color) {
  const ListSystemColor* known = FindSystemColor(color);
  return known != nullptr ? known->rgb : color;
}

bool operator==(const ListRow& a, const ListRow& b) {
  return a.offset == b.offset && a.level == b.level && a.depth == b.depth && a.box == b.box &&
         std::ranges::equal(a.treeLines, b.treeLines) && std::ranges::equal(a.cells, b.cells);
}

ListChunkBuilder::ListChunkBuilder(std::size_t rows, int columns)
    : chunk_(std::make_shared<ListRowChunk>()) {
  const std::size_t cells = rows * static_cast<std::size_t>(std::max(columns, 0));
  chunk_->rows.reserve(rows);
  chunk_->cells_.reserve(cells);
  placed_.reserve(rows);
  texts_.reserve(cells);
}

void ListChunkBuilder::StartRow(int offset, int level, int depth, ListBox box) {
  ListRow& row = chunk_->rows.emplace_back();
  row.offset = offset;
  row.level = level;
  row.depth = depth;
  row.box = box;
  placed_.push_back({chunk_->cells_.size(), 0, 0});
}

void ListChunkBuilder::BuildRow(const Queue& queue, int64_t entry, int offset,
                                const ListCellContext& context, ListBox box) {
  queue.ReadAll(entry, fields_);
  const std::span<const Cell> fields = fields_;
  int level = 0;
  int depth = 0;
  if (context.treeColumn != 0) {
    const int levelField = context.format->Column(context.treeColumn)->fields.treeLevel;
    level = ClampedInt(Number(fields, levelField));
    const int64_t deep = std::min<int64_t>(std::abs(int64_t{level}), kListMaxTreeLevel);
    depth =
        static_cast<int>(std::clamp<int64_t>(deep + context.treeLevelOffset, 0, kListMaxTreeLevel));
  }
  StartRow(offset, level, depth, box);
  const int count = context.format->ColumnCount();
  for (int c = 1; c <= count; ++c)
    BuildCell(fields, c, context);
}

void ListChunkBuilder::BuildCell(std::span<const Cell> entry, int c,
                                 const ListCellContext& context) {
  const ListColumn& column = *context.format->Column(c);
  const ListColumnFields& fields = column.fields;
  const int64_t icon = Number(entry, fields.icon);
  const int64_t style = Number(entry, fields.style);
  const std::vector<ListStyle>& styles = *context.styles;
  const bool styled = style >= 1 && style <= static_cast<int64_t>(styles.size());

  std::string& texts = chunk_->texts_;
  TextPlace& place = texts_.emplace_back();
  place.text = texts.size();
  AppendShownText(texts, Field(entry, fields.text), (*context.pictures)[c - 1], column.align);
  place.textSize = texts.size() - place.text;
  place.tip = texts.size();
  if (fields.tip != 0) texts += AsText(Field(entry, fields.tip));
  place.tipSize = texts.size() - place.tip;

  const ListColors own = FieldColors(entry, fields);
  ListCell& cell = chunk_->cells_.emplace_back();
  for (std::size_t k = 0; k < cell.colors.size(); ++k) {
    const int64_t fromStyle = styled ? NormalizedListColor(styles[style - 1].colors[k]) : -1;
    cell.colors[k] = fromStyle != kListDefaultColor ? fromStyle
                     : own[k] != kListDefaultColor  ? own[k]
                                                    : context.listColors[k];
  }
  cell.icon = icon > 0 ? ClampedInt(icon) : 0;
  cell.style = styled ? static_cast<int>(style) : 0;
}

// The row's texts lie in one run of its chunk's texts, cell after cell: copied at once.
void ListChunkBuilder::CopyRow(const ListRow& row, int offset, ListBox box) {
  StartRow(offset, row.level, row.depth, box);
  if (row.cells.empty()) return;
  const char* const first = row.cells.front().text.data();
  const std::size_t size =
      static_cast<std::size_t>(row.cells.back().tip.data() + row.cells.back().tip.size() - first);
  std::string& texts = chunk_->texts_;
  const std::size_t at = texts.size();
  texts.append(first, size);
  for (const ListCell& cell : row.cells) {
    const auto text = static_cast<std::size_t>(cell.text.data() - first);
    const auto tip = static_cast<std::size_t>(cell.tip.data() - first);
    assert(text + cell.text.size() <= size && tip + cell.tip.size() <= size);
    texts_.push_back({at + text, cell.text.size(), at + tip, cell.tip.size()});
    chunk_->cells_.push_back(cell);
  }
}

void ListChunkBuilder::AddCell(std::string_view text, const ListColors& colors, int icon, int style,
                               std::string_view tip) {
  std::string& texts = chunk_->texts_;
  TextPlace& place = texts_.emplace_back();
  place.text = texts.size();
  place.textSize = text.size();
  texts.append(text);
  place.tip = texts.size();
  place.tipSize = tip.size();
  texts.append(tip);
  ListCell& cell = chunk_->cells_.emplace_back();
  cell.colors = colors;
  cell.icon = icon;
  cell.style = style;
}

void ListChunkBuilder::SetTreeLines(std::span<const uint8_t> cells) {
  std::vector<uint8_t>& tree = chunk_->treeCells_;
  Placed& placed = placed_.back();
  placed.firstTreeCell = tree.size();
  placed.treeCells = cells.size();
  tree.insert(tree.end(), cells.begin(), cells.end());
}

std::shared_ptr<const ListRowChunk> ListChunkBuilder::Finish() {
  ListRowChunk& chunk = *chunk_;
  const std::string_view texts = chunk.texts_;
  for (std::size_t k = 0; k < chunk.cells_.size(); ++k) {
    chunk.cells_[k].text = texts.substr(texts_[k].text, texts_[k].textSize);
    chunk.cells_[k].tip = texts.substr(texts_[k].tip, texts_[k].tipSize);
  }
  const std::span<const ListCell> cells = chunk.cells_;
  const std::span<const uint8_t> tree = chunk.treeCells_;
  for (std::size_t r = 0; r < chunk.rows.size(); ++r) {
    const Placed& placed = placed_[r];
    const std::size_t end = r + 1 < placed_.size() ? placed_[r + 1].firstCell : cells.size();
    chunk.rows[r].cells = cells.subspan(placed.firstCell, end - placed.firstCell);
    chunk.rows[r].treeLines = tree.subspan(placed.firstTreeCell, placed.treeCells);
  }
  return std::move(chunk_);
}

}  // namespace rt
