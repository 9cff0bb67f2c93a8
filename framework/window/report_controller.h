// The report controller: a progress window's controller that runs a process over its
// records in slices on the window's timer, prints them into a report, and at the end of the
// data shows the pages in the preview (or sends them to the printer).
#pragma once

#include "framework/base/levels.h"
#include "framework/window/window_controller.h"

namespace rt {
class Report;
}

namespace fw {

class PreviewManager;
class ProcessManager;

class ReportController : public WindowController {
 public:
  int SKIPPREVIEW = 0;   // 0: the pages go to the preview, 1: straight to the printer
  int ROWSPERSLICE = 0;  // a slice takes at most this many records; 0: only its time budget

  using WindowController::SetUp;
  // Ties the process, the report and the previewer together; the process is set up and
  // has its order already.
  void SetUp(ProcessManager& process, rt::Report* report, PreviewManager& previewer);
  // Discards a report still open, tears the process down, then the base.
  Level TearDown() override;
  // Every timer event processes one slice: records until 80% of the timer's interval is
  // spent or ROWSPERSLICE are taken, at least one; the progress shows at the slice's end.
  // The report opens at the first record; when the first read finds nothing, message 25
  // shows and the window closes with RESPONSE 2, nothing opened or previewed. At the end
  // of the data the report closes and its pages are previewed (printed with SKIPPREVIEW
  // 1) while the window stays open; then it closes with RESPONSE 1, printed or not. A
  // read error (after its message) or OnRecord stopping closes it with RESPONSE 2, the
  // pages discarded: a partial report never looks complete. Cancel, the close box and the
  // frame's close act between slices and likewise leave no pages.
  Level OnWindowEvent() override;

 private:
  void ProcessSlice();
  void Publish();
  void Finish();
  void Abandon();
  long Budget() const;

  ProcessManager* process_ = nullptr;
  rt::Report* report_ = nullptr;
  PreviewManager* previewer_ = nullptr;
  bool opened_ = false;  // the report is open and holds pages
  bool done_ = false;    // the data has ended or the run was abandoned
};

}  // namespace fw
