// Where a list control's parts sit: the documented sizes every display draws with (headless
// and desktop alike) and the placing of columns, header band and rows they give. Dialog
// units throughout (pixels in the headless display), relative to the control's top left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ui/list/list_format.h"

namespace rt {

// Sizes shared by both displays. Tests and the program's own arithmetic depend on them:
// change them only together with the displays' drawing.
inline constexpr int kListDefaultLineHeight = 10;  // a row's text line until LineHeight is set
inline constexpr int kListHeaderLinePadding = 2;   // a header line is a text line plus this
inline constexpr int kListFrame = 1;               // border on every side of the control
inline constexpr int kListTreeIndent = 12;         // one tree level's cell in the tree column
inline constexpr int kListExpandBox = 9;           // square, centred in its level's cell on line 1
inline constexpr int kListIconCell = 16;        // icon cell after the tree cells, before the text
inline constexpr int kListResizeGrip = 3;       // header: this near a resizable right edge
inline constexpr int kListMinDraggedWidth = 4;  // a user's resize never hides a column

// Bounds that keep absurd property values from overflowing the arithmetic.
inline constexpr int kListMaxLineHeight = 1000;
inline constexpr int kListMaxExtent = 1 << 20;  // widths, heights, column widths
inline constexpr int kListMaxTreeLevel = 1000;  // |level| beyond this is drawn at this depth

struct ListRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool Contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  friend bool operator==(const ListRect&, const ListRect&) = default;
};

// How a format column's cells are drawn, as the format gives it.
struct ListColumnLook {
  ListAlign align = ListAlign::Left;
  int indent = 0;  // from the aligned edge
  bool rightBorder = false;
  bool underline = false;
  bool resizable = false;
  bool movable = false;  // a header drag moves it: resizable, in a list without groups
  bool hasIcon = false;  // an icon cell is reserved whether or not the cell has an icon
  friend bool operator==(const ListColumnLook&, const ListColumnLook&) = default;
};
using ListColumnLooks = std::vector<ListColumnLook>;

// A user's move of the column at place `from` to place `to` (current order, from 1).
struct ListColumnMove {
  int from = 0;
  int to = 0;
  friend bool operator==(const ListColumnMove&, const ListColumnMove&) = default;
};

// What a point of the header band is on: a column (current order, from 1; 0 none) and
// whether it is that column's resize grip.
struct ListHeaderPoint {
  int column = 0;
  bool grip = false;
  friend bool operator==(const ListHeaderPoint&, const ListHeaderPoint&) = default;
};

// A column as shown, in the current column order.
struct ListColumnPlace {
  int column = 0;  // format column (1-based)
  int left = 0;
  int width = 0;  // 0: hidden
  int line = 1;   // the row's text line it starts on
  int lines = 1;  // text lines it covers: a lone column covers the whole row
  friend bool operator==(const ListColumnPlace&, const ListColumnPlace&) = default;
};

// A header cell: a column's (column = its place in the current order) or a group's (0).
struct ListHeaderCell {
  ListRect rect;
  int column = 0;
  std::string text;
  ListAlign align = ListAlign::Left;
  int indent = 0;
  friend bool operator==(const ListHeaderCell&, const ListHeaderCell&) = default;
};

// The parts of one cell of a shown row.
struct ListCellParts {
  ListRect cell;
  ListRect box;   // the tree column's expand box cell (empty elsewhere)
  ListRect icon;  // empty without an icon cell
  ListRect text;
};

// What the layout depends on besides the format.
struct ListLayoutInput {
  int width = 0;
  int height = 0;
  int lineHeight = kListDefaultLineHeight;
  std::vector<int> order;   // format columns in current order
  std::vector<int> widths;  // by format column (index 0 = column 1)
};

struct ListGeometry {
  int width = 0;
  int height = 0;
  int lineHeight = kListDefaultLineHeight;
  int rowLines = 1;
  int rowHeight = kListDefaultLineHeight;
  int headerLineHeight = kListDefaultLineHeight + kListHeaderLinePadding;
  int headerHeight = 0;
  int items = 0;  // whole rows that fit
  std::vector<ListColumnPlace> columns;
  std::vector<ListHeaderCell> header;
  std::vector<int> headerRowLines;  // per header band line: its row line, 0 = group headers

  static ListGeometry LayOut(const ListFormat& format, const ListLayoutInput& input);

  int RowsTop() const { return kListFrame + headerHeight; }
  // Row `index` of those shown (0 = the top line shown).
  ListRect RowRect(int64_t index) const;
  // Column c (current order, from 1) of row `index`; an empty rect past the columns.
  ListRect CellRect(int64_t index, int c) const;
  // The tree part of a cell: `depth` tree cells, then the icon cell when `icon`.
  ListCellParts CellParts(int64_t index, int c, int depth, bool tree, bool icon) const;
  // The control height that shows exactly n whole rows.
  int HeightFor(int items) const;
  // The column (current order, from 1) under x on a row's text line; 0 none.
  int ColumnAt(int x, int rowLine) const;
  // A header band point; a resizable column's grip reaches a little into the next column
  // and wins over it. Nothing outside the band.
  ListHeaderPoint HeaderAt(int x, int y, const ListColumnLooks& looks) const;
  // A header drag moves a column when it is pressed on a movable column's header (not on
  // a grip) and released over another column's header: the column takes that place.
  std::optional<ListColumnMove> HeaderDragMove(int pressX, int pressY, int releaseX, int releaseY,
                                               const ListColumnLooks& looks) const;
  friend bool operator==(const ListGeometry&, const ListGeometry&) = default;
};

}  // namespace rt
