// The school's record forms: `UpdateEnrollment` edits which student takes which class with
// the three grades, `UpdateClasses` a class's course, teacher, room and time,
// `UpdateCourses` a course with its complete description, `UpdateTeachers` a teacher with
// the classes he gives, `UpdateMajors` a major with its teachers and students, and
// `UpdateStudents` a student with his enrollments and photograph. All run on their caller's
// thread with the request in PendingRequest; number entries are filled from lookup windows
// on threads of their own, child lists run their forms on the form's thread.
#pragma once

#include "school/windows/update_form.h"

namespace school {

inline constexpr char kUpdateEnrollmentModule[] = "RUDAZARO$RUDAZARO002";
inline constexpr char kUpdateClassesModule[] = "RUDAZARO$RUDAZARO004";
inline constexpr char kUpdateCoursesModule[] = "RUDAZARO$RUDAZARO007";
inline constexpr char kUpdateTeachersModule[] = "RUDAZARO$RUDAZARO013";
inline constexpr char kUpdateMajorsModule[] = "RUDAZARO$RUDAZARO015";
inline constexpr char kUpdateStudentsModule[] = "RUDAZARO$RUDAZARO016";
inline constexpr char kFormLabel[] = "P1$QUICKWINDOW";

// The controls of `UpdateEnrollment`, by their place in the window.
namespace enrollment_form {
inline constexpr int kStudentPrompt = 1;
inline constexpr int kStudentNumber = 2;
inline constexpr int kStudentButton = 3;
inline constexpr int kStudentLastName = 4;
inline constexpr int kClassPrompt = 5;
inline constexpr int kClassNumber = 6;
inline constexpr int kClassButton = 7;
inline constexpr int kCourseDescription = 8;
inline constexpr int kScheduledTime = 9;
inline constexpr int kMidterm = 11;
inline constexpr int kFinal = 13;
inline constexpr int kTermPaper = 15;
inline constexpr int kOk = 16;
inline constexpr int kCancel = 17;
inline constexpr int kHelp = 18;
}  // namespace enrollment_form

// The controls of `UpdateClasses`, by their place in the window (the sheet and its named tab
// come first).
namespace classes_form {
inline constexpr int kClassPrompt = 3;
inline constexpr int kClassNumber = 4;
inline constexpr int kCoursePrompt = 5;
inline constexpr int kCourseNumber = 6;
inline constexpr int kCourseButton = 7;
inline constexpr int kCourseDescription = 8;
inline constexpr int kTeacherNumber = 9;
inline constexpr int kTeacherButton = 10;
inline constexpr int kTeacherLastName = 12;
inline constexpr int kRoomNumber = 14;
inline constexpr int kScheduledTime = 16;
inline constexpr int kOk = 17;
inline constexpr int kCancel = 18;
inline constexpr int kHelp = 19;
}  // namespace classes_form

// The controls of `UpdateCourses`, by their place in the window.
namespace courses_form {
inline constexpr int kDescriptionPrompt = 3;
inline constexpr int kDescription = 4;
inline constexpr int kCompleteDescription = 6;
inline constexpr int kOk = 7;
inline constexpr int kCancel = 8;
inline constexpr int kHelp = 9;
}  // namespace courses_form

// The controls of `UpdateTeachers`, by their place in the window.
namespace teachers_form {
inline constexpr int kNumberPrompt = 3;
inline constexpr int kNumber = 4;
inline constexpr int kFirstName = 6;
inline constexpr int kLastName = 8;
inline constexpr int kAddress = 10;
inline constexpr int kCity = 12;
inline constexpr int kState = 14;
inline constexpr int kZip = 16;
inline constexpr int kTelephone = 18;
inline constexpr int kDepartment = 20;
inline constexpr int kDepartmentButton = 21;
inline constexpr int kMajorDescription = 22;
inline constexpr int kClassesTab = 23;
inline constexpr int kClasses = 24;
inline constexpr int kInsert = 25;
inline constexpr int kChange = 26;
inline constexpr int kDelete = 27;
inline constexpr int kOk = 28;
inline constexpr int kCancel = 29;
inline constexpr int kHelp = 30;
}  // namespace teachers_form

// The controls of `UpdateMajors`, by their place in the window.
namespace majors_form {
inline constexpr int kDescriptionPrompt = 3;
inline constexpr int kDescription = 4;
inline constexpr int kTeachersTab = 5;
inline constexpr int kTeachers = 6;
inline constexpr int kInsertTeacher = 7;
inline constexpr int kChangeTeacher = 8;
inline constexpr int kDeleteTeacher = 9;
inline constexpr int kStudentsTab = 10;
inline constexpr int kStudents = 11;
inline constexpr int kInsertStudent = 12;
inline constexpr int kChangeStudent = 13;
inline constexpr int kDeleteStudent = 14;
inline constexpr int kOk = 15;
inline constexpr int kCancel = 16;
inline constexpr int kHelp = 17;
}  // namespace majors_form

// The controls of `UpdateStudents`, by their place in the window.
namespace students_form {
inline constexpr int kFirstNamePrompt = 3;
inline constexpr int kFirstName = 4;
inline constexpr int kLastName = 6;
inline constexpr int kAddress = 8;
inline constexpr int kAddress2 = 10;
inline constexpr int kCity = 12;
inline constexpr int kState = 14;
inline constexpr int kZip = 16;
inline constexpr int kTelephone = 18;
inline constexpr int kGradYear = 20;
inline constexpr int kNumber = 22;
inline constexpr int kMajorDescription = 23;
inline constexpr int kMajor = 25;
inline constexpr int kMajorButton = 26;
inline constexpr int kEnrollmentTab = 27;
inline constexpr int kEnrollment = 28;
inline constexpr int kInsert = 29;
inline constexpr int kChange = 30;
inline constexpr int kDelete = 31;
inline constexpr int kPhotoTab = 32;
inline constexpr int kImage = 33;
inline constexpr int kFileName = 34;
inline constexpr int kLookupFile = 36;
inline constexpr int kOk = 37;
inline constexpr int kCancel = 38;
inline constexpr int kHelp = 39;
}  // namespace students_form

void UpdateEnrollment();
void UpdateClasses();
void UpdateCourses();
void UpdateTeachers();
void UpdateMajors();
void UpdateStudents();

class UpdateEnrollmentController : public FormController {
 public:
  explicit UpdateEnrollmentController(rt::Window* window);
  // Whatever the number, `SelectClasses` on this thread.
  fw::Level CallProcedure(int number, int request) override;

 protected:
  void ReadDisplayFields() override;
  // A class number typed that no class has opens the class list on this thread.
  fw::Level AfterAccepted(int control) override;
};

class UpdateClassesController : public FormController {
 public:
  explicit UpdateClassesController(rt::Window* window);

 protected:
  void ReadDisplayFields() override;
};

}  // namespace school
