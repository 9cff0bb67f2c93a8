// The report tests' pieces: a progress window and a report over the children, a process
// printing one detail per child, and a report procedure on the report controller with a
// thread of its own, over real data files in a temporary working directory.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "tests/framework/window_fixture.h"

#include "framework/data/process_manager.h"
#include "framework/data/step_manager.h"
#include "framework/window/ini_manager.h"
#include "framework/window/preview_manager.h"
#include "framework/window/report_controller.h"
#include "runtime/files/view.h"
#include "runtime/report_engine/report.h"
#include "runtime/report_engine/report_resource.h"
#include "tests/framework/data_fixture.h"
#include "tests/framework/frame_files_fixture.h"

namespace fw::test {

// The progress window: 1 the bar, 2 a text line, 3 the percentage, 4 Cancel.
inline constexpr int kBar = 1, kUserText = 2, kPercentText = 3, kCancelButton4 = 4;
inline const std::string kProgress = "Report Progress...";

inline void RegisterReportResources() {
  using rt::ControlKind;
  using rt::test::MakeControl;
  rt::WindowResource w;
  w.kind = rt::WindowKind::Plain;
  w.caption = kProgress;
  w.place = {40, 40, 150, 60};
  w.timer = 10;
  rt::ControlResource bar =
      MakeControl(ControlKind::Progress, "?PROGRESS:THERMOMETER", "", "PERCENT");
  w.controls = {bar, MakeControl(ControlKind::String, "?PROGRESS:USERSTRING", "Working"),
                MakeControl(ControlKind::String, "?PROGRESS:PCTTEXT", "0% Complete"),
                MakeControl(ControlKind::Button, "?PROGRESS:CANCEL", "Cancel")};
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "PROGRESS", w)) << rt::ErrorText();

  rt::ReportResource r;
  r.title = "Children";
  r.area = {1000, 1000, 6500, 9000};
  rt::ReportControlResource number;
  number.kind = rt::ReportControlKind::Variable;
  number.use = "CHI:ChildNo";
  number.picture = "n6";
  number.place = {0, 0, 1000, 200};
  rt::ReportControlResource tag = number;
  tag.use = "CHI:Tag";
  tag.picture = "s10";
  tag.place.x = 1200;
  r.details = {{1, {}, 200, {number, tag}}};
  ASSERT_TRUE(rt::RegisterReportResource(kModule, "REPORT", r)) << rt::ErrorText();
}

inline const rt::ViewDeclaration& ChildrenView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{.primary = &Children()});
  return view;
}

// One detail per child; stops when asked to.
class ChildrenProcess : public ProcessManager {
 public:
  rt::Report* report = nullptr;
  int64_t stopAt = 0;  // OnRecord answers 4 at this record

  Level OnRecord() override {
    const Level level = ProcessManager::OnRecord();
    rt::Print(report, 1);
    return RecordsRead() == stopAt ? LevelCancel : level;
  }
};

struct ReportOptions {
  int64_t count = 0;  // progress against a count; 0: by the child's number
  int rowsPerSlice = 5;
  int skipPreview = 0;
  int64_t stopAt = 0;
  IniManager* ini = nullptr;
};

// A report procedure's controller, as the school's reports set theirs up.
class ChildrenReport : public ReportController {
 public:
  explicit ChildrenReport(ReportOptions options) : options_(options) {}

  TestFiles files;
  rt::Byte percent;
  ChildrenProcess process;
  NumberStepManager steps;
  rt::AnySlot progressField;
  PreviewManager previewer;
  rt::Report* report = nullptr;
  rt::Window* window = nullptr;

  Level SetUp() override {
    if (const Level level = ReportController::SetUp(); level != LevelContinue) return level;
    files.SetUp();
    files.childRelations.Open();
    FILESOPENED = 1;
    window = rt::ConstructWindow(kModule, "PROGRESS", {{"PERCENT", percent.Ref()}});
    ChildRecord& child = files.children.Rec();
    report = rt::ConstructReport(kModule, "REPORT",
                                 {{"CHI:ChildNo", child.Id.Ref()}, {"CHI:Tag", child.Tag.Ref()}});
    OpenWindow(window);
    rt::ViewInstance& view = rt::ThreadView(ChildrenView());
    if (options_.count > 0) {
      process.SetUpWithCount(view, files.childRelations, kPercentText, percent.Ref(),
                             options_.count);
    } else {
      steps.SetUp(StepDigits);
      progressField.Refer(child.Id.Ref());
      process.SetUp(view, files.childRelations, kPercentText, percent.Ref(), steps, progressField);
    }
    process.report = report;
    process.stopAt = options_.stopAt;
    process.AddOrder(files.children.FILE->Key("CHI:KeyChildNo"));
    AddButton(kCancelButton4, ResponseCancelled);
    ReportController::SetUp(process, report, previewer);
    rt::SetControlProperty(kUserText, rt::Prop::Text, "");
    ROWSPERSLICE = options_.rowsPerSlice;
    SKIPPREVIEW = options_.skipPreview;
    if (options_.ini) previewer.AttachIniManager(*options_.ini);
    previewer.ALLOWUSERZOOM = 1;
    return LevelContinue;
  }

  Level TearDown() override {
    const Level level = ReportController::TearDown();
    if (FILESOPENED) files.childRelations.Close();
    files.TearDown();
    rt::DisposeWindow(report);
    return level;
  }

  Level OnEvent() override {
    if (rt::test::RanTask()) return LevelContinue;
    return ReportController::OnEvent();
  }

 private:
  ReportOptions options_;
};

class ReportTest : public FrameFilesTest {
 protected:
  void RegisterResources() override { RegisterReportResources(); }

  // Children 1..count with tags.
  void AddChildren(int count, std::function<std::string(int)> tag = {}) {
    WriteChildren(count, [&tag](int id) {
      return ChildValues{"", 0, tag ? tag(id) : "T" + std::to_string(id)};
    });
  }

  // Starts the report on a thread of its own; its response lands in `response`.
  int StartReport(ReportOptions options, std::atomic<int>& response) {
    return StartProcedure([options, &response] {
      ChildrenReport report(options);
      response = report.Execute();
    });
  }

  // One timer tick of the progress windows.
  void Tick() {
    driver.AdvanceClock(10);
    ASSERT_TRUE(driver.WaitIdle());
  }

  std::vector<std::shared_ptr<const rt::DisplayRequest>> Asked(rt::DisplayRequest::Kind kind) {
    std::vector<std::shared_ptr<const rt::DisplayRequest>> asked;
    for (const auto& request : driver.AskedRequests()) {
      if (request->kind == kind) asked.push_back(request);
    }
    return asked;
  }
};

}  // namespace fw::test
