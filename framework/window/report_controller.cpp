/*
 * Drives a ProcessManager record by record from the window's timer events. OnWindowEvent lets the
 * base handle each event and runs ProcessSlice only on a timer event it continued. Each slice
 * reads records until its time budget or ROWSPERSLICE runs out, opening the report at the first
 * record. The end of the data leads to Finish and a failure to Abandon. done_ then stops further
 * slices, and TearDown discards a report still open.
 */
#include "framework/window/report_controller.h"

#include "framework/data/process_manager.h"
#include "framework/window/preview_manager.h"
#include "runtime/files/read_batch.h"
#include "runtime/report_engine/report.h"
#include "runtime/text/date_time.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/events/request.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"

namespace fw {
namespace {

constexpr int kMessageNoRecords = 25;
constexpr long kBudgetPercent = 80;

}  // namespace

void ReportController::SetUp(ProcessManager& process, rt::Report* report,
                             PreviewManager& previewer) {
  process_ = &process;
  report_ = report;
  previewer_ = &previewer;
  opened_ = false;
  done_ = false;
}

Level ReportController::TearDown() {
  if (opened_) rt::DiscardReport(report_);
  opened_ = false;
  if (process_) process_->TearDown();
  process_ = nullptr;
  report_ = nullptr;
  previewer_ = nullptr;
  return WindowController::TearDown();
}

Level ReportController::OnWindowEvent() {
  const Level level = WindowController::OnWindowEvent();
  if (level == LevelContinue && rt::CurrentEvent() == rt::event::Timer) ProcessSlice();
  return level;
}

// Hundredths a slice may take: 80% of the timer's interval, measured on the clock a test
// moves by hand.
long ReportController::Budget() const {
  // The interval comes from the window's timer property: a timer of 50 gives a budget of 40
  // hundredths.
  const long interval =
      static_cast<long>(rt::AsInteger(rt::GetControlProperty(0, rt::Prop::Timer).View()));
  return interval * kBudgetPercent / 100;
}

void ReportController::ProcessSlice() {
  if (done_ || !process_) return;
  // The batch is held for the whole slice.
  const rt::ReadBatch batch;
  const long start = rt::MonotonicHundredths();
  const long budget = Budget();
  for (int rows = 0;;) {
    const Level read = process_->Next();
    // LevelNotify before any record opened the report means the data was empty.
    if (read == LevelNotify && !opened_) {
      done_ = true;
      ERRORS->Report(kMessageNoRecords);
      CloseWithResponse(ResponseCancelled);
      return;
    }
    if (read == LevelNotify) {
      Publish();
      Finish();
      return;
    }
    if (read != LevelContinue) {
      Abandon();
      return;
    }
    // The report opens only once, at the first record read.
    if (!opened_) opened_ = rt::OpenReport(report_);
    if (process_->OnRecord() != LevelContinue) {
      Abandon();
      return;
    }
    ++rows;
    // Both limits are checked after the count, so every slice takes at least one record.
    if (ROWSPERSLICE > 0 && rows >= ROWSPERSLICE) break;
    if (rt::MonotonicHundredths() - start >= budget) break;
  }
  Publish();
}

void ReportController::Publish() {
  rt::SetControlProperty(process_->ProgressControl(), rt::Prop::Text, process_->ProgressText());
  rt::DisplayControls();
}

// The footers print, then the pages go to the preview or the printer; the window stays
// open meanwhile.
void ReportController::Finish() {
  done_ = true;
  rt::CloseReport(report_);
  // The pages are taken after the close, and opened_ is cleared so TearDown does not discard them.
  std::shared_ptr<rt::PageList> pages = rt::TakePageList(report_);
  opened_ = false;
  // Only exactly 1 sends the pages straight to the printer.
  if (SKIPPREVIEW == 1) {
    rt::PrintPageList(std::move(pages));
  } else if (previewer_) {
    previewer_->Display(std::move(pages));
  }
  CloseWithResponse(ResponseCompleted);
}

void ReportController::Abandon() {
  done_ = true;
  if (opened_) rt::DiscardReport(report_);
  opened_ = false;
  CloseWithResponse(ResponseCancelled);
}

}  // namespace fw
