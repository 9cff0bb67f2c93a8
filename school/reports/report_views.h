// The reports' views: each report's primary file with its joins, read through the calling
// thread's files (rt::ThreadView). Each view names the fields its report prints, so only the
// course enrollment reads the course memo and only the student IDs the photograph.
#pragma once

#include "runtime/files/view.h"

namespace school {

const rt::ViewDeclaration& ClassSchedules1View();
const rt::ViewDeclaration& ClassSchedules2View();
const rt::ViewDeclaration& AttendanceSheetsView();
const rt::ViewDeclaration& CourseEnrollmentView();
const rt::ViewDeclaration& EnrollSummaryView();
const rt::ViewDeclaration& FinalGradesView();
const rt::ViewDeclaration& StudentIDsView();

}  // namespace school
