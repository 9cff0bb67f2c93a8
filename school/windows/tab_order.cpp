/*
 * Applies the sort order the sheet's chosen tab picks; with three orders, tab 3 gives order 2, and
 * tab 1 or tab 4 gives order 3.
 */
#include "school/windows/tab_order.h"

#include "runtime/ui/window/operations.h"

namespace school {

void ApplyOrderOfTab(fw::BrowseManager& list, int sheet, bool force) {
  // A list with no ORDER counts as 0 orders, so order 0 is applied.
  const int orders = static_cast<int>(list.ORDER ? list.ORDER->Records() : 0);
  const int tab = static_cast<int>(rt::ListChoice(sheet));
  list.ApplySortOrder(tab >= 2 && tab <= orders ? tab - 1 : orders, force);
}

}  // namespace school
