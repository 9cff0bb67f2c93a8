/*
 * Builds the reports' view declarations, each a tree made of a primary file and nested joins. Each
 * join names the file it reads, the key it is read by, the parent field it links from and the
 * fields to read. Shared join helpers and two field lists keep the class, teacher, course and
 * enrollment parts alike across views. Each public function keeps its declaration as a
 * function-local static. It is built on the first call, C++ runs that initialization once even
 * under concurrent first calls, and later calls return the same object by reference.
 */
#include "school/reports/report_views.h"

#include "school/dictionary/files.h"

namespace school {
namespace {

// The teacher of a class is the Teachers record whose TEA:KeyTeacherNumber matches the class's
// CLA:TeacherNumber.
rt::ViewJoinSpec TeacherOfClass() {
  return {.file = &Teachers(),
          .key = "TEA:KeyTeacherNumber",
          .links = {"CLA:TeacherNumber"},
          .fields = {"TEA:NUMBER", "TEA:FIRSTNAME", "TEA:LASTNAME"}};
}

// The course of a class is the Courses record found by COU:KeyNumber from the class's
// CLA:CourseNumber.
rt::ViewJoinSpec CourseOfClass() {
  return {.file = &Courses(),
          .key = "COU:KeyNumber",
          .links = {"CLA:CourseNumber"},
          .fields = {"COU:NUMBER", "COU:DESCRIPTION"}};
}

// The caller picks which student fields to read: class schedules and attendance sheets read first
// and last names, while course enrollment reads only the last name.
rt::ViewJoinSpec StudentOfEnrollment(std::vector<std::string_view> fields) {
  return {.file = &Students(),
          .key = "STU:KeyStudentNumber",
          .links = {"ENR:StudentNumber"},
          .fields = std::move(fields)};
}

// Every view reads these under Classes or Enrollment, and they include the class, course, teacher
// and student numbers that the nested joins link from.
const std::vector<std::string_view> kClassFields = {"CLA:ClassNumber", "CLA:CourseNumber",
                                                    "CLA:TeacherNumber", "CLA:ROOMNUMBER",
                                                    "CLA:SCHEDULEDTIME"};
const std::vector<std::string_view> kEnrollmentFields = {
    "ENR:StudentNumber", "ENR:ClassNumber", "ENR:MidtermExam", "ENR:FinalExam", "ENR:TermPaper"};

// Courses; Classes by CLA:KeyCourseNumber, within it Teachers and Enrollment, and within
// that, when `students` has fields, Students.
rt::ViewSpec CourseTree(std::vector<std::string_view> courseFields,
                        std::vector<std::string_view> students) {
  // Enrollment is built on its own so the optional Students join can be attached before it goes
  // under Classes; with an empty `students`, as in EnrollSummaryView, the tree ends at Enrollment.
  rt::ViewJoinSpec enrollment{.file = &Enrollment(),
                              .key = "ENR:SeqStu",
                              .links = {"CLA:ClassNumber"},
                              .fields = kEnrollmentFields};
  if (!students.empty()) enrollment.joins = {StudentOfEnrollment(std::move(students))};
  // Every caller lists COU:NUMBER among the course fields, since the Classes join links from it.
  return {.primary = &Courses(),
          .fields = std::move(courseFields),
          .joins = {{.file = &Classes(),
                     .key = "CLA:KeyCourseNumber",
                     .links = {"COU:NUMBER"},
                     .fields = kClassFields,
                     .joins = {TeacherOfClass(), enrollment}}}};
}

}  // namespace

// Enrollment is the primary here, with its class (carrying that class's teacher and course) and
// its student as sibling joins.
const rt::ViewDeclaration& ClassSchedules1View() {
  static const rt::ViewDeclaration view({
      .primary = &Enrollment(),
      .fields = kEnrollmentFields,
      .joins = {{.file = &Classes(),
                 .key = "CLA:KeyClassNumber",
                 .links = {"ENR:ClassNumber"},
                 .fields = kClassFields,
                 .joins = {TeacherOfClass(), CourseOfClass()}},
                StudentOfEnrollment({"STU:NUMBER", "STU:FIRSTNAME", "STU:LASTNAME"})},
  });
  return view;
}

// Teachers is the primary, with the classes keyed by each teacher's number and each class's
// course.
const rt::ViewDeclaration& ClassSchedules2View() {
  static const rt::ViewDeclaration view({
      .primary = &Teachers(),
      .fields = {"TEA:NUMBER", "TEA:FIRSTNAME", "TEA:LASTNAME"},
      .joins = {{.file = &Classes(),
                 .key = "CLA:KeyTeacherNumber",
                 .links = {"TEA:NUMBER"},
                 .fields = kClassFields,
                 .joins = {CourseOfClass()}}},
  });
  return view;
}

const rt::ViewDeclaration& AttendanceSheetsView() {
  static const rt::ViewDeclaration view(CourseTree(
      {"COU:NUMBER", "COU:DESCRIPTION"}, {"STU:NUMBER", "STU:FIRSTNAME", "STU:LASTNAME"}));
  return view;
}

// Unlike AttendanceSheetsView, this also reads COU:CompleteDescription and only the student's
// number and last name.
const rt::ViewDeclaration& CourseEnrollmentView() {
  static const rt::ViewDeclaration view(
      CourseTree({"COU:NUMBER", "COU:DESCRIPTION", "COU:CompleteDescription"},
                 {"STU:NUMBER", "STU:LASTNAME"}));
  return view;
}

const rt::ViewDeclaration& EnrollSummaryView() {
  static const rt::ViewDeclaration view(CourseTree({"COU:NUMBER", "COU:DESCRIPTION"}, {}));
  return view;
}

// Three levels deep: a student's enrollments by ENR:StuSeq, the class of each one, then that
// class's teacher and course.
const rt::ViewDeclaration& FinalGradesView() {
  static const rt::ViewDeclaration view({
      .primary = &Students(),
      .fields = {"STU:NUMBER", "STU:FIRSTNAME", "STU:LASTNAME"},
      .joins = {{.file = &Enrollment(),
                 .key = "ENR:StuSeq",
                 .links = {"STU:NUMBER"},
                 .fields = kEnrollmentFields,
                 .joins = {{.file = &Classes(),
                            .key = "CLA:KeyClassNumber",
                            .links = {"ENR:ClassNumber"},
                            .fields = kClassFields,
                            .joins = {TeacherOfClass(), CourseOfClass()}}}}},
  });
  return view;
}

// There are no joins, because one Students read supplies the name, address and photograph fields.
const rt::ViewDeclaration& StudentIDsView() {
  static const rt::ViewDeclaration view({
      .primary = &Students(),
      .fields = {"STU:NUMBER", "STU:FIRSTNAME", "STU:LASTNAME", "STU:ADDRESS", "STU:ADDRESS2",
                 "STU:CITY", "STU:STATE", "STU:ZIP", "STU:PHOTOGRAPH"},
  });
  return view;
}

}  // namespace school
