/*
 * Works out where a list's header band, rows and cells lie for a given size, line height, column
 * order and column widths, and answers hit tests over that layout. LayOut computes everything
 * once: the header band lines, how many rows fit, and each column's place in display order, with a
 * group placed as a block whose lines start together at its left. The other methods only read the
 * stored layout. Their column arguments are display positions into columns, while looks are
 * indexed by format column.
 */
#include "runtime/ui/list/list_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace rt {
namespace {

int Clamped(int64_t value) {
  // Keeps 64-bit sums inside the extent the geometry uses, so converting back to int cannot
  // overflow.
  return static_cast<int>(std::clamp<int64_t>(value, -kListMaxExtent, kListMaxExtent));
}

int WidthOf(const ListLayoutInput& input, int column) {
  const auto index = static_cast<std::size_t>(column - 1);
  return index < input.widths.size() ? input.widths[index] : 0;
}

// Places by format column; a group's lines start together at the group's left and the
// group is as wide as its widest line.
std::vector<ListColumnPlace> PlaceColumns(const ListFormat& format, const ListLayoutInput& input,
                                          std::vector<int>& groupLefts,
                                          std::vector<int>& groupWidths) {
  std::vector<ListColumnPlace> places(format.Columns().size());
  groupLefts.assign(format.Groups().size(), 0);
  groupWidths.assign(format.Groups().size(), 0);
  int x = kListFrame;
  int lastGroup = 0;
  for (const int c : input.order) {
    const ListColumn& column = *format.Column(c);
    if (column.group == 0) {
      places[c - 1] = {c, x, WidthOf(input, c), 1, format.RowLines()};
      x = Clamped(int64_t{x} + WidthOf(input, c));
      continue;
    }
    // The first member met in the order places the whole group; later members that follow it
    // directly are skipped.
    if (column.group == lastGroup) continue;
    lastGroup = column.group;
    const ListGroup& group = format.Groups()[column.group - 1];
    // One running x per group line, indexed from 1, all starting at the group's left.
    std::vector<int> lineX(group.lineCount + 1, x);
    int right = x;
    for (int g = group.firstColumn; g < group.firstColumn + group.columnCount; ++g) {
      const ListColumn& member = format.Columns()[g];
      const int w = WidthOf(input, g + 1);
      // Members are placed in format order on their own line, one line high, so their widths add
      // up along each line.
      places[g] = {g + 1, lineX[member.line], w, member.line, 1};
      lineX[member.line] = Clamped(int64_t{lineX[member.line]} + w);
      right = std::max(right, lineX[member.line]);
    }
    groupLefts[column.group - 1] = x;
    // The group's width is its widest line as laid out, which its header spans in LayOut.
    groupWidths[column.group - 1] = right - x;
    x = right;
  }
  return places;
}

// Header band lines: the group-header line (if any), then each row line holding a header.
std::vector<int> HeaderLineOfRowLine(const ListFormat& format, bool& groupLine) {
  groupLine = std::any_of(format.Groups().begin(), format.Groups().end(),
                          [](const ListGroup& g) { return g.header.has_value(); });
  // Entry n is the band line of row line n, or -1 when no column on it has a header; entry 0 holds
  // the band's line count.
  std::vector<int> index(format.RowLines() + 1, -1);
  int next = groupLine ? 1 : 0;
  for (int line = 1; line <= format.RowLines(); ++line) {
    const bool held =
        std::any_of(format.Columns().begin(), format.Columns().end(),
                    [line](const ListColumn& c) { return c.line == line && c.header.has_value(); });
    if (held) index[line] = next++;
  }
  index[0] = next;  // the count
  return index;
}

}  // namespace

ListGeometry ListGeometry::LayOut(const ListFormat& format, const ListLayoutInput& input) {
  ListGeometry g;
  g.width = std::clamp(input.width, 0, kListMaxExtent);
  g.height = std::clamp(input.height, 0, kListMaxExtent);
  g.lineHeight = std::clamp(input.lineHeight, 1, kListMaxLineHeight);
  g.rowLines = format.RowLines();
  g.rowHeight = g.lineHeight * g.rowLines;
  g.headerLineHeight = g.lineHeight + kListHeaderLinePadding;

  bool groupLine = false;
  const std::vector<int> headerLine = HeaderLineOfRowLine(format, groupLine);
  g.headerHeight = headerLine[0] * g.headerLineHeight;
  if (groupLine) g.headerRowLines.push_back(0);
  for (int line = 1; line <= g.rowLines; ++line) {
    if (headerLine[line] >= 0) g.headerRowLines.push_back(line);
  }
  // Counts the rows that fit fully below the header inside both frames, never negative: with
  // rowHeight 12 and 100 units left, 8 rows fit.
  g.items = std::max(0, (g.height - g.headerHeight - 2 * kListFrame) / g.rowHeight);

  std::vector<int> groupLefts;
  std::vector<int> groupWidths;
  const std::vector<ListColumnPlace> places = PlaceColumns(format, input, groupLefts, groupWidths);
  for (std::size_t i = 0; i < input.order.size(); ++i) {
    // g.columns follows the display order, so index i is display position i + 1, which the header
    // entry records.
    const ListColumnPlace& place = places[input.order[i] - 1];
    g.columns.push_back(place);
    const ListColumn& column = *format.Column(place.column);
    if (!column.header || place.width == 0) continue;
    // A column header sits on the band line of its own row line; zero-width columns get no header.
    const ListRect rect{place.left, kListFrame + headerLine[place.line] * g.headerLineHeight,
                        place.width, g.headerLineHeight};
    g.header.push_back({rect, static_cast<int>(i) + 1, column.header->text, column.header->align,
                        column.header->indent});
  }
  for (std::size_t n = 0; n < format.Groups().size(); ++n) {
    const ListGroup& group = format.Groups()[n];
    if (!group.header || groupWidths[n] == 0) continue;
    const ListRect rect{groupLefts[n], kListFrame, groupWidths[n], g.headerLineHeight};
    g.header.push_back({rect, 0, group.header->text, group.header->align, group.header->indent});
  }
  return g;
}

ListRect ListGeometry::RowRect(int64_t index) const {
  return {kListFrame, Clamped(RowsTop() + index * rowHeight), std::max(0, width - 2 * kListFrame),
          rowHeight};
}

ListRect ListGeometry::CellRect(int64_t index, int c) const {
  if (c < 1 || c > static_cast<int>(columns.size())) return {};
  const ListColumnPlace& place = columns[c - 1];
  // Taken in 64 bits so a large index cannot overflow before clamping; a group member moves down
  // by its line.
  const int64_t top = RowsTop() + index * rowHeight + int64_t{place.line - 1} * lineHeight;
  return {place.left, Clamped(top), place.width, place.lines * lineHeight};
}

ListCellParts ListGeometry::CellParts(int64_t index, int c, int depth, bool tree, bool icon) const {
  ListCellParts parts;
  parts.cell = CellRect(index, c);
  int x = parts.cell.x;
  if (tree) {
    // The expand box cell comes after depth indent cells: depth 2 puts it two indents right of the
    // cell's left edge.
    const int boxCell = Clamped(x + int64_t{depth} * kListTreeIndent);
    const int boxSize = std::min(kListExpandBox, lineHeight);
    // The box is centred in its indent cell and in the first line, shrunk to the line height when
    // lines are shorter.
    parts.box = {boxCell + (kListTreeIndent - boxSize) / 2,
                 parts.cell.y + (lineHeight - boxSize) / 2, boxSize, boxSize};
    x = boxCell + kListTreeIndent;
  }
  if (icon) {
    parts.icon = {x, parts.cell.y, kListIconCell, lineHeight};
    x += kListIconCell;
  }
  const int right = parts.cell.x + parts.cell.width;
  // The text takes what is left of the cell, and is 0 wide when the tree and icon already reach
  // past its right edge.
  parts.text = {x, parts.cell.y, std::max(0, right - x), parts.cell.height};
  return parts;
}

int ListGeometry::ColumnAt(int x, int rowLine) const {
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const ListColumnPlace& place = columns[c];
    // A column spanning several lines matches any of them; edges are half-open, so a shared border
    // belongs to the right-hand column.
    const bool onLine = rowLine >= place.line && rowLine < place.line + place.lines;
    if (onLine && x >= place.left && x < place.left + place.width) return static_cast<int>(c) + 1;
  }
  return 0;
}

ListHeaderPoint ListGeometry::HeaderAt(int x, int y, const ListColumnLooks& looks) const {
  const bool inBand = y >= kListFrame && y < kListFrame + headerHeight && x >= 0 && x < width;
  if (!inBand || headerLineHeight <= 0) return {};
  const auto band = static_cast<std::size_t>((y - kListFrame) / headerLineHeight);
  // The group-header line stands over the rows' first line.
  const int rowLine = band < headerRowLines.size() ? std::max(1, headerRowLines[band]) : 1;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const ListColumnPlace& place = columns[c];
    const auto look = static_cast<std::size_t>(place.column - 1);
    // A format column without a look counts as not resizable.
    const bool resizable = look < looks.size() && looks[look].resizable;
    const bool onLine = rowLine >= place.line && rowLine < place.line + place.lines;
    const int right = place.left + place.width;
    // Grips are tested across all columns before the column under x, so a point near a resizable
    // column's right edge counts as its grip.
    if (onLine && place.width > 0 && resizable && std::abs(x - right) <= kListResizeGrip) {
      return {static_cast<int>(c) + 1, true};
    }
  }
  return {ColumnAt(x, rowLine), false};
}

std::optional<ListColumnMove> ListGeometry::HeaderDragMove(int pressX, int pressY, int releaseX,
                                                           int releaseY,
                                                           const ListColumnLooks& looks) const {
  const ListHeaderPoint from = HeaderAt(pressX, pressY, looks);
  const ListHeaderPoint to = HeaderAt(releaseX, releaseY, looks);
  // Only a press on a column body, not on a grip, released over a different column is a move.
  if (from.column == 0 || from.grip || to.column == 0 || to.column == from.column) {
    return std::nullopt;
  }
  const auto look = static_cast<std::size_t>(columns[from.column - 1].column - 1);
  if (look >= looks.size() || !looks[look].movable) return std::nullopt;
  return ListColumnMove{from.column, to.column};
}

int ListGeometry::HeightFor(int count) const {
  const int64_t total = int64_t{headerHeight} + 2 * kListFrame + int64_t{count} * rowHeight;
  return static_cast<int>(std::min<int64_t>(total, kListMaxExtent));
}

}  // namespace rt
