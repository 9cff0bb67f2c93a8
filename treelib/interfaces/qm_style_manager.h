// The face of a style manager as a tree sees it: set up with the tree's facade, released
// with the tree, asked for the largest font size and for the number of a style name, and
// offered the window's accepted controls.
// The operations keep this order.
#pragma once

#include <cstdint>
#include <string_view>

namespace treelib {

class TreeFacer;

class QMStyleManager {
 public:
  virtual ~QMStyleManager() = default;

  virtual void SetUp(TreeFacer& treeFacer) = 0;
  virtual void Release() = 0;
  virtual void Reload() = 0;
  // The largest font size of the styles; 0 when there are none.
  virtual int32_t MaxFontSize() = 0;
  // The style's number, adding the style when it is new.
  virtual int32_t StyleNumber(std::string_view styleName) = 0;
  // A control accepted on the tree's window: a button that configures a style opens it.
  virtual void HandleStyleButton(int32_t control) = 0;
};

}  // namespace treelib
