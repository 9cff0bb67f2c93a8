/*
 * Records the running window's designed size and the designed place of each numbered control
 * outside toolbars, then on each Resize moves or stretches those controls by the difference
 * between the window's current and designed size. Record runs from SetUp, PrepareControls,
 * SetControlRule and Resize, and reads the design again only when the running window's id differs
 * from the one recorded. Under the ruled strategy a control with a rule follows its position and
 * size flags. Every other control uses the automatic layout: lists, sheets, panels and texts grow,
 * and siblings lying wholly right of or below a growing sibling shift by the same amount.
 */
#include "framework/window/window_resizer.h"

#include <algorithm>

#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "runtime/ui/window/window.h"

namespace fw {
namespace {

// Kinds that take the whole change in width and height under the automatic strategy; every other
// kind keeps its designed size and may only move.
bool GrowsByKind(rt::ControlKind kind) {
  return kind == rt::ControlKind::List || kind == rt::ControlKind::Sheet ||
         kind == rt::ControlKind::Panel || kind == rt::ControlKind::Text;
}

// Toolbars and what they hold stay where the window's frame draws them.
bool OnToolbar(const rt::Window& window, const rt::Control& control) {
  // Walks up the parent chain through Window::Find; a parent number of 0, or a parent Find does
  // not return, ends the walk.
  for (const rt::Control* c = &control; c; c = c->parent ? window.Find(c->parent) : nullptr) {
    if (c->kind == rt::ControlKind::Toolbar) return true;
  }
  return false;
}

// Example with designedExtent 400 and delta 100: keep-right turns place 50 into 150, and
// proportional turns it into 50 * 500 / 400 = 62, since integer division truncates. Any other
// mode, including keep-left and 0, leaves place unchanged, as does proportional when the designed
// extent is 0 or below.
int Moved(int place, int mode, int designedExtent, int delta) {
  if (mode == PositionKeepRight) return place + delta;
  if (mode == PositionProportional && designedExtent > 0) {
    // The product is taken in 64 bits so a large place times a large extent cannot overflow int
    // before the division.
    return static_cast<int>(static_cast<int64_t>(place) * (designedExtent + delta) /
                            designedExtent);
  }
  return place;
}

// Keeps a shrunken window from pushing controls to negative coordinates or to zero or negative
// sizes; a control designed 80 wide in a window 120 narrower ends up 1 wide.
rt::Rect Clamped(rt::Rect r) {
  r.x = std::max(r.x, 0);
  r.y = std::max(r.y, 0);
  r.width = std::max(r.width, 1);
  r.height = std::max(r.height, 1);
  return r;
}

}  // namespace

// Resetting window_ to 0 makes the next Record read the design again even for the same window, and
// clearing rules_ drops rules from any earlier setup.
void WindowResizer::SetUp(int strategy, int setMinimum, int setMaximum) {
  strategy_ = strategy;
  window_ = 0;
  designed_.clear();
  rules_.clear();
  // No maximum size exists for runtime windows; the flag is accepted and has no effect.
  static_cast<void>(setMaximum);
  // Without the minimum flag nothing is recorded here; the design is read later by
  // PrepareControls, SetControlRule or Resize.
  if (setMinimum == 0) return;
  Record();
  // window_ still 0 means Record found no running window with a resource, so there is no designed
  // size to impose.
  if (window_ == 0) return;
  // The designed size imposed here was already raised to the resource's own minimum in Record.
  rt::SetControlProperty(0, rt::Prop::MinWidth, designedWidth_);
  rt::SetControlProperty(0, rt::Prop::MinHeight, designedHeight_);
}

void WindowResizer::PrepareControls() {
  Record();
}

// Recording first means the design is known before any rule is stored; a second rule for the same
// control number replaces the first.
void WindowResizer::SetControlRule(int control, int position, int resize) {
  Record();
  rules_[control] = {position, resize};
}

// Always from the resource's design, so recording late (after a restore) changes nothing.
void WindowResizer::Record() {
  const rt::Window* window = rt::RunningWindow();
  // With no running window or no resource, the earlier record, if any, stays as it was.
  if (!window || !window->resource || window->id == window_) return;
  window_ = window->id;
  const rt::PlaceResource& place = window->resource->resource.place;
  // The designed size is at least the resource's minimum, so dW and dH are measured from the
  // larger of the two.
  designedWidth_ = std::max(place.width, window->resource->resource.minWidth);
  designedHeight_ = std::max(place.height, window->resource->resource.minHeight);
  designed_.clear();
  for (const auto& control : window->controls) {
    // Controls numbered 0, controls without a resource and anything on or inside a toolbar are
    // never recorded, so Resize never touches them.
    if (control->number == 0 || !control->resource || OnToolbar(*window, *control)) continue;
    designed_[control->number] = {rt::DesignedControlPosition(control->number), control->parent,
                                  GrowsByKind(control->kind)};
  }
}

// Under the ruled strategy a rule decides by its grow-width flag alone; otherwise the kind
// decides. at() throws for a number that was not recorded, so callers pass only recorded numbers.
bool WindowResizer::GrowsWidth(int control) const {
  const auto rule = rules_.find(control);
  if (strategy_ == ResizeRuled && rule != rules_.end()) {
    return (rule->second.resize & SizeGrowWidth) != 0;
  }
  return designed_.at(control).grows;
}

bool WindowResizer::GrowsHeight(int control) const {
  const auto rule = rules_.find(control);
  if (strategy_ == ResizeRuled && rule != rules_.end()) {
    return (rule->second.resize & SizeGrowHeight) != 0;
  }
  return designed_.at(control).grows;
}

// Growing controls take the whole change both ways. Others shift right by dW when any sibling
// under the same parent grows in width and ends at or left of this control's left edge, and
// likewise down by dH; a button at x 300 beside a growing list spanning x 10 to 290 moves by dW.
rt::Rect WindowResizer::Automatic(int control, const Designed& d, int dW, int dH) const {
  rt::Rect r = d.place;
  if (d.grows) {
    r.width += dW;
    r.height += dH;
    return r;
  }
  bool right = false;
  bool below = false;
  for (const auto& [number, other] : designed_) {
    // Only siblings under the same parent count, so a control inside a panel is not pushed by a
    // list outside it.
    if (number == control || other.parent != d.parent) continue;
    const rt::Rect& g = other.place;
    right = right || (GrowsWidth(number) && d.place.x >= g.x + g.width);
    below = below || (GrowsHeight(number) && d.place.y >= g.y + g.height);
  }
  if (right) r.x += dW;
  if (below) r.y += dH;
  return r;
}

rt::Rect WindowResizer::Ruled(const Designed& d, const Rule& rule, int dW, int dH) const {
  rt::Rect r = d.place;
  // The low byte of the position word moves x against the designed width and the next byte moves y
  // against the designed height; position 0x0402 keeps the distance to the right edge and scales
  // vertically.
  r.x = Moved(r.x, rule.position & 0xFF, designedWidth_, dW);
  r.y = Moved(r.y, (rule.position >> 8) & 0xFF, designedHeight_, dH);
  if (rule.resize & SizeGrowWidth) r.width += dW;
  if (rule.resize & SizeGrowHeight) r.height += dH;
  return r;
}

void WindowResizer::Resize() {
  // Any strategy other than automatic or ruled, including 0 before SetUp, leaves the controls
  // alone.
  if (strategy_ != ResizeAutomatic && strategy_ != ResizeRuled) return;
  Record();
  const rt::Window* window = rt::RunningWindow();
  // A running window other than the recorded one, which happens when it has no resource, is
  // skipped, as is a minimised window.
  if (!window || window->id != window_ || window->minimized) return;
  // Deltas are taken from the designed size, not the previous size, so each call lays out afresh
  // from the design; designed 400 wide in a window 520 wide gives dW 120.
  const int dW = window->place.width - designedWidth_;
  const int dH = window->place.height - designedHeight_;
  for (const auto& [number, d] : designed_) {
    const auto rule = rules_.find(number);
    const bool ruled = strategy_ == ResizeRuled && rule != rules_.end();
    rt::Rect place = ruled ? Ruled(d, rule->second, dW, dH) : Automatic(number, d, dW, dH);
    // A size the program gave a control that does not grow (a scaled picture) is kept.
    const rt::Rect current = rt::GetControlPosition(number);
    // Checked per axis, so a ruled control that grows only in width keeps its current height.
    if (!GrowsWidth(number)) place.width = current.width;
    if (!GrowsHeight(number)) place.height = current.height;
    rt::SetControlPosition(number, Clamped(place));
  }
}

}  // namespace fw
