#include "treelib/progress/tree_progress.h"

#include <algorithm>
#include <cmath>

#include "runtime/text/date_time.h"
#include "runtime/ui/resource/window_resource.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"

namespace treelib {
namespace {

int64_t IntegerOf(int control, rt::Prop prop) {
  return rt::AsInteger(rt::GetControlProperty(control, prop).View());
}

}  // namespace

int32_t TreeProgress::Open(int32_t type, int32_t control) {
  ++ACTIVECOUNT;
  if (ACTIVECOUNT == 1) {
    if (control != 0 && ACTIVECONTROL == 0) {
      ACTIVECONTROL = rt::CreateControl(control, static_cast<rt::ControlKind>(type));
    }
    if (ACTIVECONTROL != 0 && type == TreeProgressType) {
      rt::SetControlProperty(ACTIVECONTROL, rt::Prop::Progress, int64_t{0});
    }
  }
  return ACTIVECONTROL;
}

void TreeProgress::SetPosition(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (ACTIVECONTROL != 0) rt::SetControlPosition(ACTIVECONTROL, {x, y, width, height});
}

void TreeProgress::SetDelay(int32_t delay) {
  DELAY = delay;
}

void TreeProgress::StartClock() {
  CLOCKSTARTTIME = static_cast<int32_t>(rt::Clock());
  over_ = false;
}

// A load that started before midnight has run for the time up to midnight and after it.
int32_t TreeProgress::Elapsed() const {
  return static_cast<int32_t>(rt::ElapsedHundredths(CLOCKSTARTTIME, rt::Clock()));
}

// Whether the delay has not passed yet. A load asks at every row: the time of day is read
// again only once the monotonic clock says the delay may be over, a few hundredths early for
// the two clocks' resolutions, and no more once it was over for that start and delay.
bool TreeProgress::Waiting() {
  constexpr long kMargin = 3;
  const bool same = waitStart_ == CLOCKSTARTTIME && waitDelay_ == DELAY;
  if (over_ && same) return false;
  const long now = rt::MonotonicHundredths();
  if (waiting_ && same && now < waitUntil_) return true;
  const int32_t elapsed = Elapsed();
  waiting_ = elapsed < DELAY;
  over_ = !waiting_;
  waitStart_ = CLOCKSTARTTIME;
  waitDelay_ = DELAY;
  waitUntil_ = now + (DELAY - elapsed) - kMargin;
  return waiting_;
}

// Whether the bar, as last read and not changed since, already shows the value over the
// range: then an update would write nothing, and its reads are left out.
bool TreeProgress::Unchanged(uint64_t mark, int32_t range, int64_t value) const {
  if (mark == 0 || mark != seen_.mark || ACTIVECONTROL != seen_.control) return false;
  if (seen_.hide != 0) return false;
  return seen_.type != TreeProgressType ||
         (seen_.rangeLow == 0 && seen_.rangeHigh == range && value <= seen_.progress);
}

// Whether the bar already shows the whole range: no fraction can move it.
bool TreeProgress::Full(int32_t range) const {
  return range >= 0 && Unchanged(rt::ControlChangeMark(ACTIVECONTROL), range, range);
}

void TreeProgress::Update(int32_t range, double fraction) {
  if (ACTIVECONTROL == 0 || Waiting()) return;
  Show(range, fraction);
}

// A load updates once per row; the window is redisplayed only when the bar changed, since
// a redisplay publishes every row the list changed meanwhile.
void TreeProgress::Show(int32_t range, double fraction) {
  // Kept inside the range: a fraction outside 0-1 must not show a bar beyond its ends.
  const int64_t value = static_cast<int64_t>(std::trunc(range * std::clamp(fraction, 0.0, 1.0)));
  const uint64_t mark = rt::ControlChangeMark(ACTIVECONTROL);
  if (Unchanged(mark, range, value)) return;
  Seen seen{mark, ACTIVECONTROL};
  bool changed = false;
  seen.type = IntegerOf(ACTIVECONTROL, rt::Prop::Type);
  if (seen.type == TreeProgressType) {
    seen.rangeLow = IntegerOf(ACTIVECONTROL, rt::Prop::RangeLow);
    if (seen.rangeLow == 0) seen.rangeHigh = IntegerOf(ACTIVECONTROL, rt::Prop::RangeHigh);
    if (seen.rangeLow != 0 || seen.rangeHigh != range) {
      rt::SetControlProperty(ACTIVECONTROL, rt::Prop::RangeLow, int64_t{0});
      rt::SetControlProperty(ACTIVECONTROL, rt::Prop::RangeHigh, int64_t{range});
      changed = true;
    }
    seen.progress = IntegerOf(ACTIVECONTROL, rt::Prop::Progress);
    if (value > seen.progress) {
      rt::SetControlProperty(ACTIVECONTROL, rt::Prop::Progress, value);
      changed = true;
    }
  }
  seen.hide = IntegerOf(ACTIVECONTROL, rt::Prop::Hide);
  if (seen.hide != 0) {
    rt::EnableControls(ACTIVECONTROL);
    rt::UnhideControls(ACTIVECONTROL);
    changed = true;
  }
  seen_ = changed ? Seen{} : seen;
  if (changed) rt::DisplayControls(ACTIVECONTROL);
}

void TreeProgress::Close() {
  if (ACTIVECOUNT <= 0) return;
  --ACTIVECOUNT;
  if (ACTIVECOUNT == 0 && ACTIVECONTROL != 0) {
    rt::HideControls(ACTIVECONTROL);
    rt::DisableControls(ACTIVECONTROL);
  }
}

void TreeProgress::Destruct() {
  if (ACTIVECONTROL == 0) return;
  rt::DestroyControls(ACTIVECONTROL);
  ACTIVECONTROL = 0;
}

}  // namespace treelib
