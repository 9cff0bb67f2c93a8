// The grade entry window: every enrollment by class and student with its course, time and
// student, the three grades typed straight into the list's cells and written through the
// Enrollment relation row by row.
#pragma once

#include "runtime/files/view.h"

namespace school {

inline constexpr char kUpdateGradesModule[] = "RUDAZARO$RUDAZARO021";
inline constexpr char kUpdateGradesLabel[] = "P1$BROWSEWINDOW";
inline constexpr char kUpdateGradesCaption[] = "Update Grades for a Class";

// The controls of `UpdateGrades`, by their place in the window, and the list's columns.
namespace grades_window {
inline constexpr int kList = 1;
inline constexpr int kChange = 2;
inline constexpr int kClose = 3;
inline constexpr int kHelp = 4;
inline constexpr int kClassColumn = 1;
inline constexpr int kTimeColumn = 2;
inline constexpr int kStudentColumn = 3;
inline constexpr int kMidtermColumn = 4;
inline constexpr int kFinalColumn = 5;
inline constexpr int kTermPaperColumn = 6;
inline constexpr int kDummyColumn = 7;
}  // namespace grades_window

// Enrollment with its class, the class's course and the student; outer joins throughout,
// so an enrollment whose class is gone has a class number of 0 (which the window filters
// out).
const rt::ViewDeclaration& UpdateGradesView();

// The procedure the frame's "Update Grades" item starts.
void UpdateGrades();

}  // namespace school
