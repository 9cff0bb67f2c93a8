// The reports' resources: the progress window every report module holds, and the seven
// reports' bands and controls (contents and order as the reports give them; the placement
// is ours: Letter portrait, Arial 10 points, bold headings over the columns they name).
#pragma once

#include "runtime/report_engine/report_resource.h"
#include "runtime/ui/resource/window_resource.h"

namespace school {

rt::WindowResource ProgressWindowResource();

rt::ReportResource ClassSchedules1Report();
rt::ReportResource ClassSchedules2Report();
rt::ReportResource AttendanceSheetsReport();
rt::ReportResource CourseEnrollmentReport();
rt::ReportResource EnrollSummaryReport();
rt::ReportResource FinalGradesReport();
rt::ReportResource StudentIDsReport();

// The photograph on an identification card.
inline constexpr int kPhotoControl = 4;

}  // namespace school
