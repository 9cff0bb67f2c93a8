// What a frame's status bar shows. Zone 1 is shared: a highlighted menu item's status
// text, else the active window's focused control's message text, else the frame's own
// text for the zone. Displays draw it through this so they all show the same.
#pragma once

#include <string>

#include "runtime/ui/display/snapshot.h"

namespace rt {

// `active`: the active window's latest snapshot (null none); `highlightedMenuItem`: the
// number of the menu item under the pointer in an open menu, 0 none. Empty for a zone the
// frame lacks.
std::string StatusZoneText(const WindowSnapshot& frame, const WindowSnapshot* active, int zone,
                           int highlightedMenuItem);

}  // namespace rt
