/*
 * Drives a view through its records in order while keeping a percentage from 0 to 100 in a program
 * variable. On its first call Next starts the view, then each call reads one record and measures
 * progress. With a step manager, progress is the progress field's place between the view's first
 * and last values; without one, it is the records read against a known count. SetUp goes through
 * SetUpWithCount with a count of 0 and then attaches the steps, so the step manager is the one
 * that measures.
 */
#include "framework/data/process_manager.h"

#include <algorithm>

namespace fw {
namespace {

constexpr int kFullPercent = 100;

}  // namespace

void ProcessManager::SetUp(rt::ViewInstance& view, RelationManager& relations, int progressControl,
                           const rt::ValueRef& percent, StepManager& steps,
                           const rt::AnySlot& progressField) {
  SetUpWithCount(view, relations, progressControl, percent, 0);
  steps_ = &steps;
  progressField_ = progressField;
}

void ProcessManager::SetUpWithCount(rt::ViewInstance& view, RelationManager& relations,
                                    int progressControl, const rt::ValueRef& percent,
                                    int64_t count) {
  ViewManager::SetUp(view, relations);
  progressControl_ = progressControl;
  percentVariable_ = percent;
  // Drops any earlier step manager, so a count-based set-up never measures through an old one.
  steps_ = nullptr;
  progressField_.Empty();
  count_ = count;
  started_ = false;
  read_ = 0;
  percent_ = 0;
  // The variable shows 0 from set-up on, before any record is read.
  percentVariable_.Assign(rt::Cell::OfInteger(0));
}

void ProcessManager::TearDown() {
  ViewManager::TearDown();
  steps_ = nullptr;
  progressField_.Empty();
  percentVariable_ = rt::ValueRef();
}

std::string ProcessManager::ProgressText() const {
  return std::to_string(percent_) + "% Complete";
}

Level ProcessManager::OnRecord() {
  return LevelContinue;
}

// One record taken, or the end (5), or an error (3): records CheckRecord skips go by.
Level ProcessManager::ReadOne(bool backward) {
  for (;;) {
    const Level level = backward ? ReadPrevious() : ReadNext();
    if (level == LevelCancel) continue;
    if (level == LevelContinue || level == LevelNotify) return level;
    // Any level other than continue, end or a skipped record becomes LevelFatal.
    return LevelFatal;
  }
}

// The order, its range and filter installed and the view set at its start; a step manager
// that measures between the order's ends reads them now.
Level ProcessManager::Start() {
  // Marked as started before any step runs, so a failed start is not tried again by the next call
  // to Next.
  started_ = true;
  if (InstallOrder() != LevelContinue) return LevelFatal;
  if (Open() != LevelContinue) return LevelFatal;
  InstallRange();
  if (Restart() != LevelContinue) return LevelFatal;
  if (!steps_) return LevelContinue;
  steps_->CASESENSITIVEVALUE = CASESENSITIVEVALUE;
  if (!steps_->NeedsLimits()) return LevelContinue;
  rt::Value first;
  rt::Value last;
  // The first forward read gives the lowest progress value and the first backward read the
  // highest; an empty view leaves both values empty for SetLimit.
  Level level = ReadOne(false);
  if (level == LevelFatal) return level;
  if (level == LevelContinue) first = rt::Value(progressField_.Read());
  if (Restart() != LevelContinue) return LevelFatal;
  level = ReadOne(true);
  if (level == LevelFatal) return level;
  if (level == LevelContinue) last = rt::Value(progressField_.Read());
  steps_->SetLimit(first.View(), last.View());
  // A last Restart, so the first Next reads from the start of the order.
  return Restart() == LevelContinue ? LevelContinue : LevelFatal;
}

Level ProcessManager::Next() {
  if (!started_) {
    if (const Level level = Start(); level != LevelContinue) return level;
  }
  const Level level = ReadOne(false);
  if (level != LevelContinue) return level;
  // read_ counts only the records taken, not those the filter skipped.
  ++read_;
  Measure();
  return LevelContinue;
}

void ProcessManager::Measure() {
  int64_t percent = 0;
  if (steps_) {
    percent = steps_->GetPercentile(progressField_.Read());
  } else if (count_ > 0) {
    // Example: 37 records read against a count of 200 gives 3700 / 200 = 18 percent; with no step
    // manager and no count, the percentage stays 0.
    percent = read_ * kFullPercent / count_;
  }
  // The clamp keeps the shown value within 0 to 100 even when the count is lower than the records
  // read or the step manager answers outside that range.
  percent_ = static_cast<int>(std::clamp<int64_t>(percent, 0, kFullPercent));
  percentVariable_.Assign(rt::Cell::OfInteger(percent_));
}

}  // namespace fw
