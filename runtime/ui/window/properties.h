// Properties of the system, the running window and its controls: reading and writing
// them by number. Writes are synchronous and idempotent; a property that does not apply,
// or an index out of range, reads 0 or empty, ignores writes and sets the error.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/data/value.h"

namespace rt {

// The target of system properties; 0 is the running window; other numbers its controls
// (and the frame's toolbar for 3001-3013 the window lacks).
inline constexpr int kSystemTarget = -0x7FFF0000;

// Writing an alert key (Prop::Alrt) at this index appends it to the keys already set.
inline constexpr int kAppendAlert = 255;

// Property numbers are this runtime's own; programs use them only by name.
enum class Prop : int {
  Active = 1,   // system
  Icon,         // system
  LazyDisplay,  // system
  Thread,
  Xpos,
  Ypos,
  Width,
  Height,
  MinWidth,
  MinHeight,
  Maximized,
  Minimized,
  Timer,
  AcceptAll,
  Alrt,
  StatusText,
  MdiTabs,
  Type,
  Parent,
  Text,
  Hide,
  Disable,
  Visible,
  Tip,
  DragId,
  DropId,
  ChoiceFEQ,
  Selected,
  Imm,
  Items,
  VScrollPos,
  LineHeight,
  HeaderHeight,
  IconList,
  ListPressRow,
  ListPressColumn,
  ListPressZone,
  ListReleaseRow,
  ListReleaseZone,
  ListDragRow,
  ColumnPicture,
  ColumnWidth,
  ColumnFieldNumber,
  ColumnTreeLevelOffset,
  RangeLow,
  RangeHigh,
  Progress,
  // List columns [c]: 1 if the column has icons, colours, the tree, styles, tips.
  ColumnIcon,
  ColumnColor,
  ColumnTree,
  ColumnStyle,
  ColumnTip,
  // The list's style table [s].
  ListStyleTypeface,
  ListStylePointSize,
  ListStyleWeight,
  ListStyleCharSet,
  ListStyleForeground,
  ListStyleBackground,
  ListStyleSelectedForeground,
  ListStyleSelectedBackground,
  // Image controls.
  NoWidth,
  NoHeight,
  ImageBlob,
};

// The program's icon (system PROP:Icon) for windows that name none.
std::string SystemIcon();

Value GetControlProperty(int control, Prop prop, int index = 0);
void SetControlProperty(int control, Prop prop, const Cell& value, int index = 0);
void SetControlProperty(int control, Prop prop, int64_t value, int index = 0);
void SetControlProperty(int control, Prop prop, std::string_view value, int index = 0);
void SetControlPropertyFromRef(int control, Prop prop, const ValueRef& value, int index = 0);

// A mark of the running window's control that changes with every change, by the program or
// the user, of what the control keeps itself (type, flags, place, texts, range, progress;
// not what follows its parents, such as Visible, nor a list's rows, selection and scroll).
// It is never given twice, so a control destroyed and made again has another: a caller may
// trust what it read of those properties while the mark it read them under stays. 0 when
// the window has no such control. Clears the error.
uint64_t ControlChangeMark(int control);

}  // namespace rt
