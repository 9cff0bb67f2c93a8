/*
 * Maps the list control's properties onto its ListModel. GetListProperty and SetListProperty first
 * send column and style properties to helpers that read the index as a column place or a style
 * number, then handle the rest in one switch. A property that is not a list's gives nullopt or
 * false, so the caller can try others. A bad index sets InvalidProperty; on a read it also returns
 * an empty Value, so the property still counts as handled. Integers narrowed to int are clamped
 * first; Selected, VScrollPos and PressRow take the full 64-bit value.
 */
#include "runtime/ui/window/list_properties.h"

#include <algorithm>

#include "runtime/data/error.h"

namespace rt {
namespace {

// Bound for every integer narrowed to int here; clamping to it before the cast keeps the cast from
// overflowing.
constexpr int kMaxExtent = 32000;

Value Int(int64_t value) {
  return Value(Cell::OfInteger(value));
}

Value Text(std::string_view text) {
  return Value(Cell::OfText(text));
}

// An out-of-range read answers an empty Value, not nullopt, so the caller does not go on to try
// the common properties.
Value OutOfRange() {
  SetError(InvalidProperty);
  return Value();
}

// Used only on reads. SetListProperty handles ColumnPicture and ColumnWidth in its own switch; it
// has no case for the flag properties, which fall to its false branch.
bool IsColumnFlag(Prop prop) {
  switch (prop) {
    case Prop::ColumnIcon:
    case Prop::ColumnColor:
    case Prop::ColumnTree:
    case Prop::ColumnStyle:
    case Prop::ColumnTip:
    case Prop::ColumnPicture:
    case Prop::ColumnWidth:
    case Prop::ColumnFieldNumber:
      return true;
    default:
      return false;
  }
}

// The column properties indexed by place in the current order.
Value GetColumn(const ListModel& list, Prop prop, int c) {
  // A null column means the index is outside the current columns. ColumnFieldNumber reaches the
  // default branch, because IsColumnFlag lets no other property through.
  const ListColumn* column = list.ColumnAt(c);
  if (column == nullptr) return OutOfRange();
  switch (prop) {
    case Prop::ColumnIcon:
      return Int(column->hasIcon);
    case Prop::ColumnColor:
      return Int(column->hasColors);
    case Prop::ColumnTree:
      return Int(column->hasTree);
    case Prop::ColumnStyle:
      return Int(column->hasStyle);
    case Prop::ColumnTip:
      return Int(column->hasTip);
    case Prop::ColumnPicture:
      return Text(list.ColumnPicture(c));
    case Prop::ColumnWidth:
      return Int(list.ColumnWidth(c));
    default:
      return Int(list.ColumnFieldNumber(c));
  }
}

// Relies on the style properties being contiguous in Prop, from ListStyleTypeface through
// ListStyleSelectedBackground. A style property placed outside that span would not reach the style
// helpers.
bool IsStyleProperty(Prop prop) {
  return prop >= Prop::ListStyleTypeface && prop <= Prop::ListStyleSelectedBackground;
}

// Returns a reference into the given style, so one switch serves both reading and writing the four
// colours. Any unnamed property falls to the selected background, so only colour properties may be
// passed.
int64_t& StyleColor(ListStyle& style, Prop prop) {
  switch (prop) {
    case Prop::ListStyleForeground:
      return style.colors[kListText];
    case Prop::ListStyleBackground:
      return style.colors[kListBackground];
    case Prop::ListStyleSelectedForeground:
      return style.colors[kListSelectedText];
    default:
      return style.colors[kListSelectedBackground];
  }
}

// Styles are numbered from 1 to kListMaxStyles; the model's style is copied before its field is
// read.
Value GetStyle(const ListModel& list, Prop prop, int s) {
  if (s < 1 || s > kListMaxStyles) return OutOfRange();
  ListStyle style = list.Style(s);
  switch (prop) {
    case Prop::ListStyleTypeface:
      return Text(style.typeface);
    case Prop::ListStylePointSize:
      return Int(style.pointSize);
    case Prop::ListStyleWeight:
      return Int(style.weight);
    case Prop::ListStyleCharSet:
      return Int(style.charset);
    default:
      return Int(StyleColor(style, prop));
  }
}

// Read, modify, write: the whole style is copied, one field is changed and the copy is stored
// back, so the other fields keep their values.
void SetStyle(ListModel& list, Prop prop, const Cell& value, int s) {
  if (s < 1 || s > kListMaxStyles) {
    SetError(InvalidProperty);
    return;
  }
  ListStyle style = list.Style(s);
  const int64_t n = AsInteger(value);
  // Point size, weight and charset are clamped to 0..32000; a point size of -5 is stored as 0, and
  // 50000 as 32000.
  const int small = static_cast<int>(std::clamp<int64_t>(n, 0, kMaxExtent));
  switch (prop) {
    case Prop::ListStyleTypeface:
      style.typeface = AsText(value);
      // Trailing spaces are trimmed. For an all-space name find_last_not_of gives npos, and npos +
      // 1 wraps to 0, so the whole text is erased.
      style.typeface.erase(style.typeface.find_last_not_of(' ') + 1);
      break;
    case Prop::ListStylePointSize:
      style.pointSize = small;
      break;
    case Prop::ListStyleWeight:
      // Only the weight bits and the italic, underline and strike-out flags survive the mask.
      style.weight = small & (kListWeightMask | kListItalic | kListUnderline | kListStrikeOut);
      break;
    case Prop::ListStyleCharSet:
      style.charset = small;
      break;
    default:
      // Colours take the unclamped value, normalized by NormalizedListColor.
      StyleColor(style, prop) = NormalizedListColor(n);
      break;
  }
  list.SetStyle(s, style);
}

}  // namespace

std::optional<Value> GetListProperty(ListModel& list, Prop prop, int index) {
  if (IsColumnFlag(prop)) return GetColumn(list, prop, index);
  if (IsStyleProperty(prop)) return GetStyle(list, prop, index);
  switch (prop) {
    case Prop::Selected:
      return Int(list.Selected());
    case Prop::Imm:
      return Int(list.Immediate());
    case Prop::Items:
      return Int(list.Items());
    case Prop::VScrollPos:
      return Int(list.VScrollPos());
    case Prop::LineHeight:
      return Int(list.LineHeight());
    case Prop::HeaderHeight:
      return Int(list.HeaderHeight());
    case Prop::IconList:
      if (index < 1 || index > kListMaxIcons) return OutOfRange();
      return Text(list.IconName(index));
    case Prop::ListPressRow:
      return Int(list.PressRow());
    case Prop::ListPressColumn:
      return Int(list.PressColumn());
    case Prop::ListPressZone:
      return Int(static_cast<int>(list.PressZone()));
    case Prop::ListReleaseRow:
      return Int(list.ReleaseRow());
    case Prop::ListReleaseZone:
      return Int(static_cast<int>(list.ReleaseZone()));
    case Prop::ListDragRow:
      return Int(list.DragRow());
    case Prop::ColumnTreeLevelOffset:
      // Index 0 is accepted without a column; any other index must name an existing column.
      if (index != 0 && list.ColumnAt(index) == nullptr) return OutOfRange();
      return Int(list.ColumnTreeLevelOffset(index));
    default:
      return std::nullopt;
  }
}

bool SetListProperty(ListModel& list, Prop prop, const Cell& value, int index) {
  // Style properties are always claimed, even with a bad style number, because SetStyle sets the
  // error itself.
  if (IsStyleProperty(prop)) {
    SetStyle(list, prop, value, index);
    return true;
  }
  const int64_t n = AsInteger(value);
  // Clamped to -32000..32000 for the int setters. Items narrows this again to 0..32000, so -3
  // items become 0.
  const int small = static_cast<int>(std::clamp<int64_t>(n, -kMaxExtent, kMaxExtent));
  switch (prop) {
    case Prop::Selected:
      list.SetSelected(n);
      return true;
    case Prop::Imm:
      list.SetImmediate(n != 0);
      return true;
    case Prop::Items:
      list.SetItems(std::clamp(small, 0, kMaxExtent));
      return true;
    case Prop::VScrollPos:
      list.SetVScrollPos(n);
      return true;
    case Prop::LineHeight:
      list.SetLineHeight(small);
      return true;
    case Prop::IconList:
      // A setter that refuses the index or value sets InvalidProperty, but true is still returned:
      // the property was a list's.
      if (!list.SetIconName(index, AsText(value))) SetError(InvalidProperty);
      return true;
    case Prop::ListPressRow:
      list.SetPressRow(n);
      return true;
    case Prop::ColumnPicture:
      if (!list.SetColumnPicture(index, AsText(value))) SetError(InvalidProperty);
      return true;
    case Prop::ColumnWidth:
      if (!list.SetColumnWidth(index, small)) SetError(InvalidProperty);
      return true;
    case Prop::ColumnTreeLevelOffset:
      if (!list.SetColumnTreeLevelOffset(index, small)) SetError(InvalidProperty);
      return true;
    default:
      return false;
  }
}

}  // namespace rt
