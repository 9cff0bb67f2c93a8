/*
 * Chooses what one status bar zone shows. The inputs are the frame's snapshot, the active window's
 * snapshot and the highlighted menu item. Zone 1 tries the item's status text, then the focused
 * control's message, each only when non-empty.
 */
#include "runtime/ui/events/status_line.h"

namespace rt {
namespace {

std::string HighlightedStatus(const WindowSnapshot& frame, int number) {
  // 0 means no menu item is highlighted.
  if (number == 0) return {};
  for (const MenuItemSnapshot& item : frame.menu) {
    if (item.number == number) return item.status;
  }
  return {};
}

std::string FocusedMessage(const WindowSnapshot* active) {
  if (!active) return {};
  const ControlSnapshot* focused = active->Control(active->focus);
  return focused ? focused->message : std::string();
}

}  // namespace

std::string StatusZoneText(const WindowSnapshot& frame, const WindowSnapshot* active, int zone,
                           int highlightedMenuItem) {
  // Zones count from 1: a frame with three status texts has zones 1 to 3, so 0 and 4 give empty
  // text.
  if (zone < 1 || zone > static_cast<int>(frame.statusTexts.size())) return {};
  if (zone == 1) {
    if (std::string text = HighlightedStatus(frame, highlightedMenuItem); !text.empty()) {
      return text;
    }
    if (std::string text = FocusedMessage(active); !text.empty()) return text;
  }
  return frame.statusTexts[zone - 1];
}

}  // namespace rt
