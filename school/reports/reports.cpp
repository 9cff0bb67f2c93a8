/*
 * Describes each of the seven reports as a ReportSpec and hands it to RunReport. A spec gives the
 * view it reads, its primary file's relations, the key that orders the read, a filter, what
 * progress is measured on, the report resource and an optional compute hook. ReadBy fills in the
 * ordering and progress members from a shared Reading, so reports that read the same way differ
 * only in what they pass. The compute hooks set locals through shared helpers, and the student ID
 * hook also sizes the card's photo. RegisterReports binds each public entry point to its menu
 * command.
 */
#include "school/reports/reports.h"

#include "runtime/text/decimal.h"
#include "school/dictionary/files.h"
#include "school/dictionary/references.h"
#include "school/dictionary/relations.h"
#include "school/frame/frame_commands.h"
#include "school/reports/report_frame.h"
#include "school/reports/report_resources.h"
#include "school/reports/report_views.h"

namespace school {
namespace {

// This shared filter drops rows whose ENR:StudentNumber is zero; four of the seven specs use it.
constexpr char kEnrolledOnly[] = "ENR:StudentNumber <> 0";
// This is the fixed total for the attendance sheets' progress, since that spec sets progressCount
// instead of progressField.
constexpr int64_t kAttendanceCount = 3000;
constexpr int64_t kPhotoSide = 1000;  // thousandths of an inch: the photo fits one inch

// Each getter reads its pointer only when called, so the specs hold the function and the pointer
// is fetched when a report uses it, not when these constants are initialized.
fw::RelationManager* EnrollmentPrimary() {
  return EnrollmentRelationsRef;
}
fw::RelationManager* TeachersPrimary() {
  return TeachersRelationsRef;
}
fw::RelationManager* CoursesPrimary() {
  return CoursesRelationsRef;
}
fw::RelationManager* StudentsPrimary() {
  return StudentsRelationsRef;
}

void FinalGradeOnly(ReportRun& run) {
  ComputeFinalGrade(run.locals);
}

void FinalGradeAndName(ReportRun& run) {
  ComputeFinalGrade(run.locals);
  ComputeFullName(run.locals);
}

// Reads one of the photo control's size properties back as an integer, compared against kPhotoSide
// in the same units.
int64_t PhotoSide(rt::Report* report, rt::Prop side) {
  return rt::AsInteger(rt::GetReportProperty(report, kPhotoControl, side).View());
}

// The card's photo at its natural size, fitted into one inch by one inch with its
// proportions kept: the height first, then the width.
void FitPhoto(rt::Report* report) {
  // Both No flags are set before ImageBlob, which takes the blob of the student record current on
  // this thread's Students file.
  rt::SetReportProperty(report, kPhotoControl, rt::Prop::NoWidth, rt::Cell::OfInteger(1));
  rt::SetReportProperty(report, kPhotoControl, rt::Prop::NoHeight, rt::Cell::OfInteger(1));
  rt::SetReportProperty(report, kPhotoControl, rt::Prop::ImageBlob,
                        rt::Cell::OfText(rt::ThreadFile(Students()).Blob()));
  const rt::Decimal side = rt::Decimal::FromInteger(kPhotoSide);
  // A photo never grows, because each step only shrinks a side above 1000. Example: 3000 wide by
  // 2000 high passes this test, giving ratio 1.5, height 1000 and width 1500; the width step then
  // sees 1500, takes ratio 1000/1500 and sets width 1000 and height about 666.67, keeping 3:2.
  if (const int64_t height = PhotoSide(report, rt::Prop::Height); height > kPhotoSide) {
    const rt::Decimal ratio = rt::Decimal::FromInteger(PhotoSide(report, rt::Prop::Width)) /
                              rt::Decimal::FromInteger(height);
    rt::SetReportProperty(report, kPhotoControl, rt::Prop::Height, rt::Cell::OfInteger(kPhotoSide));
    rt::SetReportProperty(report, kPhotoControl, rt::Prop::Width,
                          rt::Cell::OfReal((ratio * side).ToReal()));
  }
  // The width is read again, so this step sees what the height step set; afterward both sides are
  // at most 1000, because the height it scales is already at most 1000.
  if (const int64_t width = PhotoSide(report, rt::Prop::Width); width > kPhotoSide) {
    const rt::Decimal ratio = rt::Decimal::FromInteger(PhotoSide(report, rt::Prop::Height)) /
                              rt::Decimal::FromInteger(width);
    rt::SetReportProperty(report, kPhotoControl, rt::Prop::Width, rt::Cell::OfInteger(kPhotoSide));
    rt::SetReportProperty(report, kPhotoControl, rt::Prop::Height,
                          rt::Cell::OfReal((ratio * side).ToReal()));
  }
}

// Compute hook for the ID cards: fills the name and city/state/zip locals, then fits the current
// student's photo.
void IdentificationCard(ReportRun& run) {
  ComputeFullName(run.locals);
  ComputeCityStateZip(run.locals);
  FitPhoto(run.report);
}

// How a report reads: its primary file's relations object, the key it reads in and the
// text field its progress is measured on (text steps, case ignored).
struct Reading {
  // This is a function rather than the pointer, for the reason given at EnrollmentPrimary.
  fw::RelationManager* (*relations)();
  const rt::FileDeclaration* file;
  std::string_view order;
  std::string_view progressField;
};

// The course enrollment and enrollment summary reports both read this way.
const Reading kByCourseTitle{CoursesPrimary, &Courses(), "COU:KeyDescription", "COU:DESCRIPTION"};
// The final grades and student ID reports both read this way.
const Reading kByLastName{StudentsPrimary, &Students(), "STU:KeyLastName", "STU:LASTNAME"};

// A report over `reading`: the rest of its values as `spec` gives them.
ReportSpec ReadBy(const Reading& reading, ReportSpec spec) {
  // These five members are overwritten whatever `spec` held, and textSteps is always turned on.
  spec.relations = reading.relations;
  spec.orderFile = reading.file;
  spec.order = reading.order;
  spec.progressField = reading.progressField;
  spec.textSteps = true;
  return spec;
}

// This spec is not built with ReadBy: it orders by ENR:StuSeq, measures progress on
// ENR:StudentNumber and leaves textSteps at the spec's default.
const ReportSpec kClassSchedules1{
    .procedure = "ClassSchedules1",
    .module = "RUDAZARO$RUDAZARO024",
    .view = ClassSchedules1View,
    .relations = EnrollmentPrimary,
    .orderFile = &Enrollment(),
    .order = "ENR:StuSeq",
    .progressField = "ENR:StudentNumber",
    .detail = 8,
    .report = ClassSchedules1Report,
};

// It reads Teachers by last name but filters on CLA:TeacherNumber, a field of the joined Classes.
const ReportSpec kClassSchedules2 =
    ReadBy({TeachersPrimary, &Teachers(), "TEA:KeyLastName", "TEA:LASTNAME"},
           {.procedure = "ClassSchedules2",
            .module = "RUDAZARO$RUDAZARO028",
            .view = ClassSchedules2View,
            .filter = "CLA:TeacherNumber <> 0",
            .detail = 7,
            .report = ClassSchedules2Report});

// Measured against a fixed count of records instead of a field.
const ReportSpec kAttendanceSheets{
    .procedure = "AttendanceSheets",
    .module = "RUDAZARO$RUDAZARO023",
    .view = AttendanceSheetsView,
    .relations = CoursesPrimary,
    .orderFile = &Courses(),
    .order = "COU:KeyDescription",
    .filter = kEnrolledOnly,
    .progressCount = kAttendanceCount,
    .detail = 10,
    .report = AttendanceSheetsReport,
};

// It shares its reading and filter with kEnrollSummary and differs in its view and in the
// FinalGradeOnly hook.
const ReportSpec kCourseEnrollment = ReadBy(kByCourseTitle, {.procedure = "CourseEnrollment",
                                                             .module = "RUDAZARO$RUDAZARO022",
                                                             .view = CourseEnrollmentView,
                                                             .filter = kEnrolledOnly,
                                                             .detail = 8,
                                                             .report = CourseEnrollmentReport,
                                                             .compute = FinalGradeOnly});

const ReportSpec kEnrollSummary = ReadBy(kByCourseTitle, {.procedure = "EnrollSummary",
                                                          .module = "RUDAZARO$RUDAZARO025",
                                                          .view = EnrollSummaryView,
                                                          .filter = kEnrolledOnly,
                                                          .detail = 8,
                                                          .report = EnrollSummaryReport});

// FinalGradeAndName sets both the final grade and the full name locals for each row it computes.
const ReportSpec kFinalGrades = ReadBy(kByLastName, {.procedure = "FinalGrades",
                                                     .module = "RUDAZARO$RUDAZARO026",
                                                     .view = FinalGradesView,
                                                     .filter = kEnrolledOnly,
                                                     .detail = 12,
                                                     .report = FinalGradesReport,
                                                     .compute = FinalGradeAndName});

// Like kClassSchedules1, this spec sets no filter; its hook fits the photo.
const ReportSpec kStudentIDs = ReadBy(kByLastName, {.procedure = "StudentIDs",
                                                    .module = "RUDAZARO$RUDAZARO027",
                                                    .view = StudentIDsView,
                                                    .detail = 1,
                                                    .report = StudentIDsReport,
                                                    .compute = IdentificationCard});

}  // namespace

// Each entry point only runs its spec, and everything that differs between reports lives in the
// constants above.
void ClassSchedules1() {
  RunReport(kClassSchedules1);
}

void ClassSchedules2() {
  RunReport(kClassSchedules2);
}

void AttendanceSheets() {
  RunReport(kAttendanceSheets);
}

void CourseEnrollment() {
  RunReport(kCourseEnrollment);
}

void EnrollSummary() {
  RunReport(kEnrollSummary);
}

void FinalGrades() {
  RunReport(kFinalGrades);
}

void StudentIDs() {
  RunReport(kStudentIDs);
}

// Binds each menu command constant to the entry point that runs the matching spec.
void RegisterReports() {
  RegisterFrameProcedure(menu::kStudentClassSchedules, ClassSchedules1);
  RegisterFrameProcedure(menu::kTeacherClassSchedules, ClassSchedules2);
  RegisterFrameProcedure(menu::kAttendanceSheets, AttendanceSheets);
  RegisterFrameProcedure(menu::kCourseEnrollment, CourseEnrollment);
  RegisterFrameProcedure(menu::kCourseEnrollmentSummary, EnrollSummary);
  RegisterFrameProcedure(menu::kFinalGrades, FinalGrades);
  RegisterFrameProcedure(menu::kStudentIDs, StudentIDs);
}

}  // namespace school
