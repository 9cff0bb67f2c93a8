// The list's line height from the largest font in use and its height fitted to whole lines.
#include <cmath>

#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "treelib/interfaces/qm_style_manager.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

constexpr int32_t kDefaultLineFontSize = 8;

int64_t ListInteger(int32_t list, rt::Prop prop, int index = 0) {
  return rt::AsInteger(rt::GetControlProperty(list, prop, index).View());
}

}  // namespace

double TreeLineUnit() {
  return rt::WindowLineUnit(nullptr);
}

void TreeManager::SetLineHeight() {
  int32_t size = MINIMUMLINEHEIGHT > 0 ? MINIMUMLINEHEIGHT : kDefaultLineFontSize;
  if (STYLER != nullptr && STYLER->MaxFontSize() > size) size = STYLER->MaxFontSize();
  const double height = std::trunc(size * FONTLEADINGFACTOR * TreeLineUnit()) + 1;
  rt::SetControlProperty(LISTBOX, rt::Prop::LineHeight, static_cast<int64_t>(height));
}

// A height between the last fitted one and the target is the list left alone since the
// last fit; anything else was given by the window, a resizer or the user.
void TreeManager::FitListHeight() {
  const int32_t height = static_cast<int32_t>(ListInteger(LISTBOX, rt::Prop::Height));
  if (height < ADJUSTEDLISTHEIGHT || height > TARGETLISTHEIGHT) TARGETLISTHEIGHT = height;
  SetLineHeight();
  rt::SetControlProperty(LISTBOX, rt::Prop::Height, int64_t{TARGETLISTHEIGHT});
  rt::SetControlProperty(LISTBOX, rt::Prop::Items, ListInteger(LISTBOX, rt::Prop::Items));
  ADJUSTEDLISTHEIGHT = static_cast<int32_t>(ListInteger(LISTBOX, rt::Prop::Height));
}

void TreeManager::EnsureColumnWidth(int32_t column, int32_t width) {
  const int64_t current = ListInteger(LISTBOX, rt::Prop::ColumnWidth, column);
  if (current < width && current > 0) {
    rt::SetControlProperty(LISTBOX, rt::Prop::ColumnWidth, int64_t{width}, column);
  }
}

}  // namespace treelib
