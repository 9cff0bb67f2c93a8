// The seven reports the frame's Reports menu starts, each on a thread of its own: a
// progress window while the records are processed, then the print preview.
#pragma once

namespace school {

void ClassSchedules1();   // "Student Class Schedules"
void ClassSchedules2();   // "Teacher Class Schedules"
void AttendanceSheets();  // "Attendance Sheets"
void CourseEnrollment();  // "Course Enrollment"
void EnrollSummary();     // "Course Enrollment Summary"
void FinalGrades();       // "Final Grades"
void StudentIDs();        // "Student IDs"

// Registers the seven with the frame's Reports menu.
void RegisterReports();

}  // namespace school
