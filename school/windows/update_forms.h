// The enrollment and class forms: `UpdateEnrollment` edits which student takes which class
// with the three grades, `UpdateClasses` a class's course, teacher, room and time. Both run
// on their caller's thread with the request in PendingRequest and fill their number entries
// from lookup windows on threads of their own.
#pragma once

#include "school/windows/update_form.h"

namespace school {

inline constexpr char kUpdateEnrollmentModule[] = "RUDAZARO$RUDAZARO002";
inline constexpr char kUpdateClassesModule[] = "RUDAZARO$RUDAZARO004";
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

void UpdateEnrollment();
void UpdateClasses();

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
