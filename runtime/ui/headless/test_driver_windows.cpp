/*
 * Drives window actions from a test. Minimize, maximize, restore and move each build a RawInput of
 * one kind, stamp it with the window found by caption and send it through SendInput. A missing
 * window fails the test and returns false. The frame from WindowRegistry serves for a click on the
 * MDI background and for reading a status-line zone together with the active window.
 */
#include <gtest/gtest.h>

#include "runtime/ui/events/router.h"
#include "runtime/ui/events/status_line.h"
#include "runtime/ui/headless/test_driver.h"
#include "runtime/ui/window/window_registry.h"

namespace rt {
namespace {

// The caption is looked up afresh on each call, so an action only reaches a window on the screen
// at that moment.
bool SendWindowInput(const TestDriver& driver, const std::string& caption, RawInput input) {
  WindowSnapshotPtr window = driver.FindWindow(caption);
  if (!window) {
    ADD_FAILURE() << "no window \"" << caption << "\" on the screen";
    return false;
  }
  input.window = window->window;
  SendInput(input);
  return true;
}

RawInput Of(RawInput::Kind kind) {
  RawInput input;
  input.kind = kind;
  return input;
}

}  // namespace

bool TestDriver::Minimize(const std::string& caption) {
  return SendWindowInput(*this, caption, Of(RawInput::Kind::Minimize));
}

bool TestDriver::Maximize(const std::string& caption) {
  return SendWindowInput(*this, caption, Of(RawInput::Kind::Maximize));
}

bool TestDriver::Restore(const std::string& caption) {
  return SendWindowInput(*this, caption, Of(RawInput::Kind::Restore));
}

bool TestDriver::Move(const std::string& caption, int x, int y) {
  RawInput input = Of(RawInput::Kind::Moved);
  input.x = x;
  input.y = y;
  return SendWindowInput(*this, caption, input);
}

bool TestDriver::ClickMdiBackground() {
  WindowSnapshotPtr frame = display_.Window(WindowRegistry::Instance().Frame());
  if (!frame) {
    ADD_FAILURE() << "no frame on the screen";
    return false;
  }
  // Control 0 is the frame itself; the release is tried only if the press succeeded.
  return Press(frame->caption, 0) && Release(frame->caption, 0);
}

std::string TestDriver::StatusText(int zone) const {
  WindowSnapshotPtr frame = display_.Window(WindowRegistry::Instance().Frame());
  // No frame gives empty text; with no active window, null is passed on.
  if (!frame) return {};
  WindowSnapshotPtr active = display_.Window(WindowRegistry::Instance().Active());
  return StatusZoneText(*frame, active.get(), zone, highlightedMenuItem_);
}

}  // namespace rt
