// The list formats of the program's windows, exactly as their resources give them, for
// tests that need real lists (parsing, geometry, drawing).
#pragma once

#include <string_view>

namespace rt::test {

// Pairs a procedure name with its list format; both are string_views over string literals, so the
// table needs no storage of its own and can be built at compile time.
struct ProgramFormat {
  std::string_view name;  // the procedure whose window holds the list
  // Copied unchanged into a control resource's format by the tests (RegisterTreeWindow uses the
  // QMClasses entry), so editing a character here changes what those tests parse, measure and
  // draw.
  std::string_view text;
};

// Twenty entries, each with a distinct name and a non-empty text. Adjacent string literals are
// joined by the compiler, so a format split across lines is one string; the splits are for line
// width only and add no separators.
inline constexpr ProgramFormat kProgramFormats[] = {
    {"QMClasses",
     "150L(2)|M*IYT(L)@S255@50L(2)|M*Y@S16@80L(2)|M*Y@S25@20L(2)|M*Y@S16@50L(2)|M*Y@S16@"
     "28R(2)|M*Y@S5@28R(2)|M*Y@S5@28R(2)|M*Y@S5@4LM*Y@S1@"},
    {"QMTeacher",
     "150L(2)|M*IYT(L)@S255@50L(2)|M*Y@S16@80L(2)|M*Y@S25@20L(2)|M*Y@S16@50L(2)|M*Y@S16@"
     "28R(4)|M*Y@S5@28R(4)|M*Y@S5@28R(4)|M*Y@S5@4LM*Y@S1@"},
    {"ClassTree", "800L|M*ITS(99)@s200@"},
    {"StudentTree", "800L*ITS(99)@s200@"},
    {"UpdateTeachersClassesBrowser",
     "52L(2)|M~Class Number~@P##-#####P@120L(2)|M~Description~@S30@48R(2)|M~Room Number~C(0)"
     "@n4@80L(2)|M~Scheduled Time~@s20@"},
    {"UpdateMajorsTeachersBrowser",
     "80L(2)|M~First Name~L(2)@S20@80L(2)|M~Last Name~L(2)@S20@80L(2)|M~Address~L(2)@S20@"
     "80L(2)|M~City~L(2)@S20@24L(2)|M~State~L(2)@S2@24R(2)|M~Zip~C(0)@n05@52L(2)|M~Telephone~"
     "L(2)@s12@"},
    {"UpdateMajorsStudentsBrowser",
     "80L(2)|M~First Name~L(2)@S20@80L(2)|M~Last Name~L(2)@S20@80L(2)|M~Address~L(2)@S20@"
     "80L(2)|M~Address 2~L(2)@s20@80L(2)|M~City~L(2)@S20@24L(2)|M~State~L(2)@S2@24R(2)|M~Zip~"
     "C(0)@n05@52L(2)|M~Telephone~L(2)@s12@40R(2)|M~Grad Year~C(0)@n4@"},
    {"UpdateStudentsEnrollmentBrowser",
     "[52L(2)|M~Class Number~@p##-#####p@80L(2)|M~Scheduled Time~@s20@/120L(2)|M~Description~"
     "@S30@]|M~Class~[52R(2)|M~Midterm Exam~C(0)@n3@44R(2)|M~Final Exam~C(0)@n3@44R(2)|M~Term "
     "Paper~C(0)@n3@]|M~Grades~"},
    {"UpdateGrades",
     "67L(1)|_M*~Class~@S30@44L(1)|_M*~Time~@s20@51L(1)|_M*~Student~@s25@33R(8)|_M~Midterm~"
     "L(1)@n3@25R(8)|_M~Final~L(1)@n3@41R(8)_~Term Paper~L(1)@n3@4R(2)_@s1@"},
    {"BrowseClasses",
     "[49L(1)|M~Class Number~R@P##-#####P@120L|M~Course~@S30@/49R(1)|M~Room~@n4@80R(1)|M~"
     "Scheduled Time~R(0)@s20@]|M[80L|M~Instructor~L(2)@S20@/]|M"},
    {"BrowseCourses", "32R(1)|M~Number~L(2)@n4@80L(2)|M~Description~@S30@"},
    {"BrowseEnrollment",
     "[60L(2)|M~Student Number~@p###-##-####p@80L(2)|M~Last Name~@S20@80L(2)|M~First Name~"
     "@S20@/60C(2)M~Midterm Exam~C(0)@n3@79C(2)M~Final Exam~C(0)@n3@44C(2)|M~Term Paper~C(0)"
     "@n3@]|M"},
    {"BrowseMajors", "80L(2)|M~Description~@S20@"},
    {"BrowseStudents",
     "[80L(2)M~Last Name~@S20@80L(2)|M~First Name~@S20@/80C(2)M~Major~C(0)@S20@40C(2)|M~Grad "
     "Year~C(0)@n4@/80C(2)|_M@s20@]|M[123L(2)|M@S20@/80L(2)|M@s20@/83L(2)_M@S20@16L(2)_M@S2@"
     "24R(2)|_M@n05@]|M~Address~[52L(2)~Telephone~@s12@/]|M"},
    {"BrowseTeachers",
     "80L(2)|M~Department~@S20@80L(2)|M~Last Name~@S20@80L(2)|M~First Name~@S20@80L(2)|M~"
     "Address~@S20@80L(2)|M~City~@S20@24L(2)|M~State~@S2@24R(2)|M~Zip~C(0)@n05@52L(2)|M~"
     "Telephone~@s12@"},
    {"SelectClasses",
     "[52L(2)|M~Class Number~@P##-#####P@120L(2)|M~Description~@S30@/52C(2)|M~Room~C(0)@n4@"
     "80L(2)|M~Scheduled Time~@s20@80L(2)|M~Instructor~@S20@]|M"},
    {"SelectStudents",
     "[80L(2)|M~Last Name~@S20@80L(2)|M~First Name~@S20@/80C(1)|M~Number~C(0)@P###-##-####P@"
     "93C(3)|M~Major~C(0)@S20@40C(2)|M~Grad Year~@n4@]|M"},
    {"SelectCourses", "80L(2)|M~Description~L(2)@S30@"},
    {"SelectTeachers",
     "80L(2)|M~Last Name~@S20@80L(2)|M~First Name~@S20@80L(2)|M~Department~@S20@"},
    {"SelectMajors", "80L(2)|M~Description~L(2)@S20@"},
};

// The format of the named procedure's list; empty when there is none.
constexpr std::string_view ProgramFormatText(std::string_view name) {
  // A linear scan in table order with an exact, case-sensitive comparison: "qmclasses" finds
  // nothing. Because the function is constexpr, a constant name can be resolved at compile time.
  for (const ProgramFormat& format : kProgramFormats) {
    if (format.name == name) return format.text;
  }
  // A default string_view is empty. No entry has empty text, so an empty result always means the
  // name is not in the table.
  return {};
}

}  // namespace rt::test
