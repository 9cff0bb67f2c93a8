/*
 * Declares the browse lists' views, each a function-local static built on the first call and
 * returned by reference after that. Each view has a primary file; the class, enrollment, student
 * and teacher views add one-level joins that bring in a related file's descriptive fields. Every
 * join's link field is also among the primary's fields.
 */
#include "school/windows/browse_views.h"

#include "school/dictionary/files.h"

namespace school {

// Two sibling joins from each class: its teacher's last name and its course's description.
const rt::ViewDeclaration& BrowseClassesView() {
  static const rt::ViewDeclaration view({
      .primary = &Classes(),
      .fields = {"CLA:ClassNumber", "CLA:ROOMNUMBER", "CLA:SCHEDULEDTIME", "CLA:CourseNumber",
                 "CLA:TeacherNumber"},
      .joins = {{.file = &Teachers(),
                 .key = "TEA:KeyTeacherNumber",
                 .links = {"CLA:TeacherNumber"},
                 .fields = {"TEA:LASTNAME", "TEA:NUMBER"}},
                {.file = &Courses(),
                 .key = "COU:KeyNumber",
                 .links = {"CLA:CourseNumber"},
                 .fields = {"COU:DESCRIPTION", "COU:NUMBER"}}},
  });
  return view;
}

// Courses, like Majors, has no join, so the list reads only the file's own fields.
const rt::ViewDeclaration& BrowseCoursesView() {
  static const rt::ViewDeclaration view(
      {.primary = &Courses(), .fields = {"COU:NUMBER", "COU:DESCRIPTION"}});
  return view;
}

// The join puts the student's names beside the exam and paper fields.
const rt::ViewDeclaration& BrowseEnrollmentView() {
  static const rt::ViewDeclaration view({
      .primary = &Enrollment(),
      .fields = {"ENR:StudentNumber", "ENR:MidtermExam", "ENR:FinalExam", "ENR:TermPaper",
                 "ENR:ClassNumber"},
      .joins = {{.file = &Students(),
                 .key = "STU:KeyStudentNumber",
                 .links = {"ENR:StudentNumber"},
                 .fields = {"STU:LASTNAME", "STU:FIRSTNAME", "STU:NUMBER"}}},
  });
  return view;
}

const rt::ViewDeclaration& BrowseMajorsView() {
  static const rt::ViewDeclaration view(
      {.primary = &Majors(), .fields = {"MAJ:DESCRIPTION", "MAJ:NUMBER"}});
  return view;
}

// A student's STU:Major is looked up in Majors by MAJ:KeyNumber to show the major's description.
const rt::ViewDeclaration& BrowseStudentsView() {
  static const rt::ViewDeclaration view({
      .primary = &Students(),
      .fields = {"STU:LASTNAME", "STU:FIRSTNAME", "STU:GRADYEAR", "STU:ADDRESS", "STU:ADDRESS2",
                 "STU:CITY", "STU:STATE", "STU:ZIP", "STU:TELEPHONE", "STU:NUMBER", "STU:Major"},
      .joins = {{.file = &Majors(),
                 .key = "MAJ:KeyNumber",
                 .links = {"STU:Major"},
                 .fields = {"MAJ:DESCRIPTION", "MAJ:NUMBER"}}},
  });
  return view;
}

// Teachers also join Majors, linked from TEA:Department, so a department is read as a Majors
// record.
const rt::ViewDeclaration& BrowseTeachersView() {
  static const rt::ViewDeclaration view({
      .primary = &Teachers(),
      .fields = {"TEA:LASTNAME", "TEA:FIRSTNAME", "TEA:ADDRESS", "TEA:CITY", "TEA:STATE", "TEA:ZIP",
                 "TEA:TELEPHONE", "TEA:NUMBER", "TEA:Department"},
      .joins = {{.file = &Majors(),
                 .key = "MAJ:KeyNumber",
                 .links = {"TEA:Department"},
                 .fields = {"MAJ:DESCRIPTION", "MAJ:NUMBER"}}},
  });
  return view;
}

}  // namespace school
