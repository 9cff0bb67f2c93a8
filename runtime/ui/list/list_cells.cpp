#include "runtime/ui/list/list_cells.h"

#include <algorithm>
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
// or centred text away from its edge, so only a left-aligned column shows them.
std::string ShownText(const Cell& value, const Picture& picture, ListAlign align) {
  std::string text = FormatValue(value, picture);
  if (value.form == Cell::Form::Text && align != ListAlign::Left) {
    text.erase(text.find_last_not_of(' ') + 1);
  }
  return text;
}

// An entry's fields read once (field n at n - 1); a field number outside them reads as
// empty, as Queue::Read answers.
class EntryFields {
 public:
  EntryFields(const Queue& queue, int64_t entry) { queue.ReadAll(entry, cells_); }
  const Cell& Field(int number) const {
    static const Cell kEmpty;
    if (number < 1 || static_cast<std::size_t>(number) > cells_.size()) return kEmpty;
    return cells_[static_cast<std::size_t>(number) - 1];
  }
  int64_t Number(int number) const { return number == 0 ? 0 : AsInteger(Field(number)); }

 private:
  std::vector<Cell> cells_;
};

ListColors FieldColors(const EntryFields& entry, const ListColumnFields& fields) {
  ListColors colors = kListDefaultColors;
  if (fields.colors[0] == 0) return colors;
  for (std::size_t k = 0; k < colors.size(); ++k)
    colors[k] = NormalizedListColor(entry.Number(fields.colors[k]));
  return colors;
}

ListCell BuildCell(const EntryFields& entry, int c, const ListCellContext& context) {
  const ListColumn& column = *context.format->Column(c);
  const ListColumnFields& fields = column.fields;
  ListCell cell;
  cell.text = ShownText(entry.Field(fields.text), (*context.pictures)[c - 1], column.align);
  const int64_t icon = entry.Number(fields.icon);
  cell.icon = icon > 0 ? ClampedInt(icon) : 0;
  const int64_t style = entry.Number(fields.style);
  const std::vector<ListStyle>& styles = *context.styles;
  const bool styled = style >= 1 && style <= static_cast<int64_t>(styles.size());
  cell.style = styled ? static_cast<int>(style) : 0;
  if (fields.tip != 0) cell.tip = AsText(entry.Field(fields.tip));

  const ListColors own = FieldColors(entry, fields);
  for (std::size_t k = 0; k < cell.colors.size(); ++k) {
    const int64_t fromStyle = styled ? NormalizedListColor(styles[style - 1].colors[k]) : -1;
    cell.colors[k] = fromStyle != kListDefaultColor ? fromStyle
                     : own[k] != kListDefaultColor  ? own[k]
                                                    : context.listColors[k];
  }
  return cell;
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

ListRow BuildListRow(const Queue& queue, int64_t entry, const ListCellContext& context,
                     ListBox box) {
  ListRow row;
  row.box = box;
  const EntryFields fields(queue, entry);
  if (context.treeColumn != 0) {
    const int levelField = context.format->Column(context.treeColumn)->fields.treeLevel;
    row.level = ClampedInt(fields.Number(levelField));
    const int64_t depth = std::min<int64_t>(std::abs(int64_t{row.level}), kListMaxTreeLevel);
    row.depth = static_cast<int>(
        std::clamp<int64_t>(depth + context.treeLevelOffset, 0, kListMaxTreeLevel));
  }
  const int count = context.format->ColumnCount();
  row.cells.reserve(static_cast<std::size_t>(count));
  for (int c = 1; c <= count; ++c)
    row.cells.push_back(BuildCell(fields, c, context));
  return row;
}

}  // namespace rt
