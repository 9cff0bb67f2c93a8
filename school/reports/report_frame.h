// The frame every school report shares: the progress window, the report procedure, its
// controller (set-up and tear-down in the order the reports follow) and its process
// (computed fields, then the detail band), all driven by a table of per-report values.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/data/process_manager.h"
#include "framework/data/step_manager.h"
#include "framework/window/preview_manager.h"
#include "runtime/data/fields.h"
#include "runtime/files/view.h"
#include "runtime/report_engine/report.h"
#include "runtime/report_engine/report_resource.h"
#include "school/frame/window_procedure.h"

namespace school {

// The use names of a report's own variables besides those named as themselves.
inline constexpr char kPercentUse[] = "LOC:Percent";
inline constexpr char kConstantUse[] = "LOC:Constant";

// A report's own variables, bound to its progress window and report; all start at 0 or
// blank.
struct ReportLocals {
  rt::Byte PERCENT;                   // the progress bar's
  rt::Long CONSTANT;                  // never changes
  rt::DecimalField<7, 2> FINALGRADE;  // any three SHORT grades fit
  rt::String<1> FINALLETTERGRADE;
  rt::String<35> FULLNAME;
  rt::String<35> CSZ;
};

class ReportRun;
using ComputeFields = void (*)(ReportRun& run);

// What tells one report from another.
struct ReportSpec {
  std::string_view procedure{};  // "ClassSchedules1"; also its place in the settings file
  std::string_view module{};     // "RUDAZARO$RUDAZARO024"
  const rt::ViewDeclaration& (*view)() = nullptr;
  fw::RelationManager* (*relations)() = nullptr;  // the thread's primary relations object
  const rt::FileDeclaration* orderFile = nullptr;
  std::string_view order{};   // the key read in
  std::string_view filter{};  // empty: none
  // Progress: a text field (text steps, case ignored), a number field (number steps), or
  // a fixed count of records when `progressField` is empty.
  std::string_view progressField{};
  bool textSteps = false;
  int64_t progressCount = 0;
  int detail = 0;                            // the band each record prints
  rt::ReportResource (*report)() = nullptr;  // "P1$REPORT" of the module, registered on first use
  ComputeFields compute = nullptr;           // before the detail prints; none: nothing to compute
};

// One run of a report procedure on its thread: its variables and report.
class ReportRun {
 public:
  ReportLocals locals;
  rt::Report* report = nullptr;
};

// The process: computed fields, the base OnRecord, the detail band; the base's level.
class SchoolReportProcess : public fw::ProcessManager {
 public:
  SchoolReportProcess(const ReportSpec& spec, ReportRun& run) : spec_(spec), run_(run) {}
  fw::Level OnRecord() override;

 private:
  const ReportSpec& spec_;
  ReportRun& run_;
};

class SchoolReportController : public ReportProcedureController {
 public:
  SchoolReportController(const ReportSpec& spec, ReportRun& run, rt::Window* window);

  // Set-up in the reports' order: the procedure recorded and the request taken; the
  // primary file opened with its related files (a failure, reported by the framework,
  // ends the report before any window shows); the progress window opened at its kept
  // place with a timer of a tenth of a second; the step manager and the process over the
  // view, its order and filter; Cancel (control 4) answering 2; the report controller
  // tied to process, report and previewer; control 2 emptied; fast scanning; the preview
  // with the settings file and zoom; the alert keys.
  fw::Level SetUp() override;
  // The framework's tear-down (the place saved before it), the files closed, the step
  // manager torn down, the procedure's record ended.
  fw::Level TearDown() override;

  SchoolReportProcess PROCESS;
  fw::PreviewManager PREVIEWER;

 protected:
  void CloseFiles() override;

 private:
  const ReportSpec& spec_;
  ReportRun& run_;
  rt::Window* window_;
  fw::StepManager numberSteps_;
  fw::StringStepManager textSteps_;
  rt::AnySlot progressField_;
};

// The progress window ("P1$PROGRESSWINDOW") of a report's module: "Report Progress...",
// 1 the bar over the percent variable, 2 a text line, 3 the percentage, 4 Cancel.
inline constexpr char kProgressLabel[] = "P1$PROGRESSWINDOW";
inline constexpr char kReportLabel[] = "P1$REPORT";
inline constexpr int kProgressBar = 1, kUserString = 2, kPercentText = 3, kCancel = 4;

// The most records a slice of any report takes; 0: only the slice's time budget. Under a
// hand clock a slice never spends its budget, so tests and benchmarks set this to have a
// report take several ticks.
inline std::atomic<int> ReportRowsPerSlice{0};

// Runs the report on the calling thread; its response goes to LastResponse.
void RunReport(const ReportSpec& spec);

// The computed fields, kept apart so tests reach them.
// FINALGRADE = (midterm + 2 x final + term paper) / 4 in exact decimals; the letter by its
// band (the grade / 10, toward zero): 10 or 9 A, 8 B, 7 C, 6 D, 0-5 F; a band outside 0-10
// (grades stored outside 0-100) has no letter.
void ComputeFinalGrade(ReportLocals& locals);
// FULLNAME: first name without trailing blanks, a blank, the last name; cut at 35 without
// splitting a character.
void ComputeFullName(ReportLocals& locals);
// CSZ: city without trailing blanks, ", ", the state's two letters, a blank and the zip as
// plain digits; cut likewise.
void ComputeCityStateZip(ReportLocals& locals);

}  // namespace school
