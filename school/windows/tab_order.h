// The order a list with a tab sheet shows, chosen from the selected tab: one rule for every
// list of the program whose orders sit on tabs.
#pragma once

#include "framework/window/browse_manager.h"

namespace school {

// Tab k (from 2) shows order k - 1; any other tab, the first included, shows the order
// declared last. The order is applied with the force flag given.
void ApplyOrderOfTab(fw::BrowseManager& list, int sheet, bool force);

}  // namespace school
