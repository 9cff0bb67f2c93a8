/*
 * Drags a list row to a drop target through the test driver. HoldRowOver presses on the source
 * row's cell and sends one move, offset by kDragThreshold, that names the window and control under
 * the pointer. It keeps the release pending in heldRelease_, and ReleaseHeldRow sends it, so a
 * test can look at the held state between the two calls. DragRow makes both calls. With an empty
 * target caption, the release carries only its kind and no window.
 */
#include <gtest/gtest.h>

#include "runtime/ui/events/drag_drop.h"
#include "runtime/ui/headless/test_driver.h"

namespace rt {

bool TestDriver::DragRow(const std::string& caption, int list, int64_t entry,
                         const std::string& targetCaption, int target, int64_t targetEntry) {
  if (!HoldRowOver(caption, list, entry, targetCaption, target, targetEntry)) return false;
  ReleaseHeldRow();
  return true;
}

bool TestDriver::HoldRowOver(const std::string& caption, int list, int64_t entry,
                             const std::string& targetCaption, int target, int64_t targetEntry) {
  RawInput press;
  if (!ListPoint(caption, list, entry, 0, false, press)) return false;
  RawInput release;
  release.kind = RawInput::Kind::Release;
  if (!targetCaption.empty()) {
    const WindowSnapshotPtr window = FindWindow(targetCaption);
    const ControlSnapshot* c = window ? window->Control(target) : nullptr;
    // Target 0 stands for the window itself, so only a nonzero target has to name a visible
    // control.
    if (!window || (target != 0 && (!c || !c->visible))) {
      ADD_FAILURE() << "nothing shown to drop on: control " << target << " of \"" << targetCaption
                    << "\"";
      return false;
    }
    // Over a list the user can reach, the drop lands on a row.
    const bool onRow =
        c && c->list && c->list->entries > 0 && !c->disabled && !RefusesInput(*window);
    const int64_t row =
        targetEntry != 0 || !onRow ? targetEntry : c->list->Row(c->list->topLine).entry;
    if (onRow && !ListPoint(targetCaption, target, row, 0, false, release)) return false;
    // The release names the target window and control whether or not it lands on a row; off a row
    // it keeps its default coordinates.
    release.kind = RawInput::Kind::Release;
    release.window = window->window;
    release.control = target;
  }
  SendMouse(press, RawInput::Kind::Press);
  RawInput move = press;
  // The move lies kDragThreshold left of the press point and says what the pointer is over, taken
  // from the release.
  move.x -= kDragThreshold;
  move.overWindow = release.window;
  move.overControl = release.control;
  SendMouse(move, RawInput::Kind::Move);
  // Kept until ReleaseHeldRow; a second HoldRowOver replaces a release that was never sent.
  heldRelease_ = release;
  return true;
}

void TestDriver::ReleaseHeldRow() {
  // With nothing held, nothing is sent.
  if (heldRelease_) Send(*heldRelease_);
  heldRelease_.reset();
}

}  // namespace rt
