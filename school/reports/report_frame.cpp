/*
 * Runs any school report from a ReportSpec. RunReport registers the module's progress window and
 * report resources on first use, builds both with bindings to the thread's file buffers and the
 * run's locals, and drives a SchoolReportController on the calling thread. The controller opens
 * the spec's relations, then the progress window, builds the process over the view with a step
 * manager chosen by the progress field, and hands the process, report and previewer to the
 * framework. For each record, the process fills the computed fields, runs the base record step and
 * prints the detail band. The compute functions derive report variables from the current
 * Enrollment and Students buffers.
 */
#include "school/reports/report_frame.h"

#include <cstdio>

#include "framework/base/error_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/window/ini_manager.h"
#include "runtime/data/error.h"
#include "runtime/text/decimal.h"
#include "runtime/text/text.h"
#include "runtime/ui/resource/window_resource.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "school/dictionary/files.h"
#include "school/frame/globals.h"
#include "school/reports/report_resources.h"

namespace school {
namespace {

// The progress window's timer fires every 10 hundredths of a second, which is every tenth of a
// second.
constexpr int kProgressTimer = 10;  // hundredths: a tenth of a second
// Text progress fields step over letters and digits; number fields step over digits alone.
constexpr unsigned kTextStepControls = fw::StepLetters | fw::StepDigits;
constexpr unsigned kNumberStepControls = fw::StepDigits;

// The five files whose fields the reports bind, in the order DictionaryField searches them.
std::vector<const rt::FileDeclaration*> ReportFiles() {
  return {&Courses(), &Classes(), &Teachers(), &Enrollment(), &Students()};
}

// The calling thread's field of that label in the files the reports read.
rt::ValueRef DictionaryField(std::string_view label) {
  // The first file with a field of that label wins, so a label repeated across files resolves to
  // the earlier file in ReportFiles. A label found in no file gives an empty reference.
  for (const rt::FileDeclaration* file : ReportFiles()) {
    const rt::ValueRef field = rt::ThreadFile(*file).Field(label);
    if (!field.IsNull()) return field;
  }
  return {};
}

// Every field and memo of the files the reports read, and the report's own variables.
std::vector<rt::Binding> ReportBindings(ReportLocals& locals) {
  // Fields are bound under their layout labels, numbered from 1 through Count, and a file with an
  // empty memo label adds no memo binding. The report's own variables follow: CONSTANT under its
  // use name and the others under their own names. PERCENT is absent here because it is bound to
  // the progress window instead.
  std::vector<rt::Binding> bindings;
  for (const rt::FileDeclaration* declaration : ReportFiles()) {
    rt::FileInstance& file = rt::ThreadFile(*declaration);
    const rt::LayoutPtr& layout = file.Buffer().GetLayout();
    for (int n = 1; n <= layout->Count(); ++n)
      bindings.push_back({layout->Field(n).label, file.Buffer().Field(n)});
    if (!declaration->MemoLabel().empty())
      bindings.push_back({declaration->MemoLabel(), file.Memo()});
  }
  bindings.push_back({kConstantUse, locals.CONSTANT.Ref()});
  bindings.push_back({"FINALGRADE", locals.FINALGRADE.Ref()});
  bindings.push_back({"FINALLETTERGRADE", locals.FINALLETTERGRADE.Ref()});
  bindings.push_back({"FULLNAME", locals.FULLNAME.Ref()});
  bindings.push_back({"CSZ", locals.CSZ.Ref()});
  return bindings;
}

// Each resource is registered only when the module has none under that label, so the first run of
// a report registers it and later runs reuse it. A failed registration is printed to stderr and
// the run goes on.
void RegisterResources(const ReportSpec& spec) {
  if (!rt::FindWindowResource(spec.module, kProgressLabel) &&
      !rt::RegisterWindowResource(spec.module, kProgressLabel, ProgressWindowResource())) {
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
  }
  if (!rt::FindReportResource(spec.module, kReportLabel) &&
      !rt::RegisterReportResource(spec.module, kReportLabel, spec.report())) {
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
  }
}

}  // namespace

fw::Level SchoolReportProcess::OnRecord() {
  // The computed fields are filled before the base OnRecord and the print, so the detail band
  // shows this record's values. The band prints whatever level the base returns.
  if (spec_.compute) spec_.compute(run_);
  const fw::Level level = fw::ProcessManager::OnRecord();
  rt::Print(run_.report, spec_.detail);
  return level;
}

SchoolReportController::SchoolReportController(const ReportSpec& spec, ReportRun& run,
                                               rt::Window* window)
    : ReportProcedureController(spec.procedure),
      PROCESS(spec, run),
      spec_(spec),
      run_(run),
      window_(window) {}

fw::Level SchoolReportController::SetUp() {
  if (const fw::Level level = ReportProcedureController::SetUp(); level != fw::LevelContinue) {
    return level;
  }
  // The related files are requested before Open, so that they open along with the primary file.
  fw::RelationManager& relations = *spec_.relations();
  relations.RequestRelatedOpen();
  // A file that cannot be opened has been reported: no progress window shows.
  if (const fw::Level level = relations.Open(); level != fw::LevelContinue) return level;
  // FILESOPENED is set only after a successful Open, so TearDown calls CloseFiles only when the
  // relations were opened.
  FILESOPENED = 1;
  OpenWindow(window_);
  RestorePosition();
  rt::SetControlProperty(0, rt::Prop::Timer, kProgressTimer);
  rt::ViewInstance& view = rt::ThreadView(spec_.view());
  // With no progress field, the bar advances against the fixed progressCount of records. Otherwise
  // a step manager tracks progress from the field's value.
  if (spec_.progressField.empty()) {
    PROCESS.SetUpWithCount(view, relations, kPercentText, run_.locals.PERCENT.Ref(),
                           spec_.progressCount);
  } else {
    // numberSteps_ is the default, and only the chosen manager is set up here, while TearDown
    // tears both down.
    fw::StepManager* steps = &numberSteps_;
    if (spec_.textSteps) {
      textSteps_.SetUp(kTextStepControls, fw::StepLookupRuntime);
      steps = &textSteps_;
    } else {
      numberSteps_.SetUp(kNumberStepControls);
    }
    // The field is looked up by label across the report files on this thread; an unknown label
    // leaves progressField_ referring to an empty reference.
    progressField_.Refer(DictionaryField(spec_.progressField));
    PROCESS.SetUp(view, relations, kPercentText, run_.locals.PERCENT.Ref(), *steps, progressField_);
    // Text steps compare without regard to case.
    if (spec_.textSteps) PROCESS.CASESENSITIVEVALUE = 0;
  }
  // Records are read in the order of the named key of orderFile on this thread.
  PROCESS.AddOrder(rt::ThreadFile(*spec_.orderFile).Key(spec_.order));
  if (!spec_.filter.empty()) PROCESS.DefineFilter(spec_.filter);
  // Cancel (control 4) ends the run with the cancelled response.
  AddButton(kCancel, fw::ResponseCancelled);
  fw::ReportController::SetUp(PROCESS, run_.report, PREVIEWER);
  // The cap is read once at set-up, so changing ReportRowsPerSlice later does not affect a running
  // report.
  ROWSPERSLICE = ReportRowsPerSlice;
  rt::SetControlProperty(kUserString, rt::Prop::Text, "");
  relations.SetFastScan(true, true);
  SKIPPREVIEW = 0;
  PREVIEWER.AttachIniManager(fw::AppIniFile);
  PREVIEWER.ALLOWUSERZOOM = 1;
  RegisterAlertKeys();
  return fw::LevelContinue;
}

fw::Level SchoolReportController::TearDown() {
  if (const fw::Level level = ReportProcedureController::TearDown(); level != fw::LevelContinue) {
    return level;
  }
  // Both step managers are torn down, whichever one was set up. A non-continue level from the
  // shared tear-down returns before this point.
  numberSteps_.TearDown();
  textSteps_.TearDown();
  return fw::LevelContinue;
}

void SchoolReportController::CloseFiles() {
  spec_.relations()->Close();
}

// The report is built before the controller and disposed only after the controller's scope has
// closed, so the process and previewer never outlive it.
void RunReport(const ReportSpec& spec) {
  RegisterResources(spec);
  ReportRun run;
  rt::Window* window =
      rt::ConstructWindow(spec.module, kProgressLabel, {{kPercentUse, run.locals.PERCENT.Ref()}});
  run.report = rt::ConstructReport(spec.module, kReportLabel, ReportBindings(run.locals));
  {
    SchoolReportController controller(spec, run, window);
    RunWindowProcedure(controller, window);
  }
  rt::DisposeWindow(run.report);
}

// Computed fields

void ComputeFinalGrade(ReportLocals& locals) {
  // The final exam counts double, and the sum is taken in 64 bits. For example, a midterm of 80, a
  // final of 90 and a term paper of 70 give points 80 + 180 + 70 = 330, a grade of 330 / 4 =
  // 82.50, band 8 and the letter B.
  const EnrollmentRecord& enrollment = rt::ThreadFile(Enrollment()).BufferAs<EnrollmentRecord>();
  const int64_t points = int64_t{enrollment.MidtermExam} + 2 * int64_t{enrollment.FinalExam} +
                         int64_t{enrollment.TermPaper};
  const rt::Decimal grade = rt::Decimal::FromInteger(points) / rt::Decimal::FromInteger(4);
  locals.FINALGRADE.Assign(rt::Cell::OfDecimal(grade.ToScaled(2, 9999999), 2));
  const rt::Decimal band = (grade / rt::Decimal::FromInteger(10)).Truncated();
  const rt::Decimal zero = rt::Decimal::FromInteger(0), ten = rt::Decimal::FromInteger(10);
  // Truncation goes toward zero, so only a grade of -10 or less gives a band below 0, and only a
  // grade of 110 or more gives a band above 10. Either case blanks the letter but keeps the
  // numeric grade.
  if (band < zero || band > ten) {
    locals.FINALLETTERGRADE = "";
    return;
  }
  // Indexed by band: bands 0 to 5 give F, 6 gives D, 7 C, 8 B, and 9 and 10 give A. Band 10 covers
  // grades from 100 up to, but not including, 110.
  static constexpr const char* kLetters[] = {"F", "F", "F", "F", "F", "F", "D", "C", "B", "A", "A"};
  locals.FINALLETTERGRADE = kLetters[band.ToScaled(0, 10)];
}

void ComputeFullName(ReportLocals& locals) {
  const StudentRecord& student = rt::ThreadFile(Students()).BufferAs<StudentRecord>();
  // Only the first name loses its trailing blanks; the last name keeps its padding until
  // FULLNAME's 35-character limit cuts it.
  std::string name(rt::Clip(student.FirstName.View()));
  name += ' ';
  name += student.LastName.View();
  locals.FULLNAME = name;
}

void ComputeCityStateZip(ReportLocals& locals) {
  const StudentRecord& student = rt::ThreadFile(Students()).BufferAs<StudentRecord>();
  std::string place(rt::Clip(student.City.View()));
  place += ", ";
  place += student.State.View();
  place += ' ';
  // The zip prints as a plain signed 32-bit number, so it has no leading zeros: a stored 2134
  // prints as 2134.
  place += std::to_string(static_cast<int32_t>(student.Zip));
  locals.CSZ = place;
}

}  // namespace school
