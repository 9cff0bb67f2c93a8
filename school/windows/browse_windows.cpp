/*
 * Holds the six browse specs, each built once on first call as a function-local static and
 * returned by reference. Alongside them are the procedures that pass each spec to RunBrowse with
 * the family's types, and RegisterBrowses, which ties each procedure to its menu command. The
 * accessors in the anonymous namespace give BrowseSpec the function pointers it stores, so the
 * global relation and table pointers are read when the browse uses them, not when the spec is
 * built. Only Students has a controller of its own, which filters events through the start lock
 * RunBrowse takes for it.
 */
#include "school/windows/browse_windows.h"

#include "framework/base/levels.h"
#include "school/dictionary/dictionary.h"
#include "school/windows/browse_views.h"
#include "school/windows/update_forms.h"

namespace school {
namespace {

fw::RelationManager* ClassesRelationsOf() {
  return ClassesRelationsRef;
}
fw::RelationManager* CoursesRelationsOf() {
  return CoursesRelationsRef;
}
fw::RelationManager* EnrollmentRelationsOf() {
  return EnrollmentRelationsRef;
}
fw::RelationManager* MajorsRelationsOf() {
  return MajorsRelationsRef;
}
fw::RelationManager* StudentsRelationsOf() {
  return StudentsRelationsRef;
}
fw::RelationManager* TeachersRelationsOf() {
  return TeachersRelationsRef;
}
fw::FileManager* CoursesTableOf() {
  return CoursesTableRef;
}
fw::FileManager* TeachersTableOf() {
  return TeachersTableRef;
}
fw::FileManager* StudentsTableOf() {
  return StudentsTableRef;
}

}  // namespace

// Unnamed tabs take no number, so the sheet is 5 and Close follows at 6. With two orders, the
// current tab chooses the sort order.
const BrowseSpec& BrowseClassesSpec() {
  // FileField finds the COU: and TEA: labels in the Courses and Teachers buffers; the Courses and
  // Teachers tables are also kept in use by OpenFiles.
  static const BrowseSpec spec{
      .procedure = "BrowseClasses",
      .module = "RUDAZARO$RUDAZARO010",
      .title = "Browse the Classes File",
      .helpId = "~BrowseClasses",
      .list = 1,
      .insert = 2,
      .sheet = 5,
      .close = 6,
      .help = 7,
      .tabs = {{"", "by Class Number"}, {"", "by Course Number"}},
      .listWidth = 260,
      .listHeight = 160,
      .view = BrowseClassesView,
      .queue = {"CLA:ClassNumber", "COU:DESCRIPTION", "CLA:ROOMNUMBER", "CLA:SCHEDULEDTIME",
                "TEA:LASTNAME", "CLA:CourseNumber", "CLA:TeacherNumber", "TEA:NUMBER",
                "COU:NUMBER"},
      .format =
          "[49L(1)|M~Class Number~R@P##-#####P@120L|M~Course~@S30@/49R(1)|M~Room~@n4@80R(1)"
          "|M~Scheduled Time~R(0)@s20@]|M[80L|M~Instructor~L(2)@S20@/]|M",
      .orders = {{.key = "CLA:KeyCourseNumber"}, {.key = "CLA:KeyClassNumber"}},
      .opened = ClassesRelationsOf,
      .relatedFiles = true,
      .inUse = {CoursesTableOf, TeachersTableOf},
      .listRelations = ClassesRelationsOf,
      .form = UpdateClasses,
  };
  return spec;
}

// With listOnTab the buttons come first: 1 to 3 from insert 1, then sheet 4, its named tab 5, the
// list 6 on that tab, Close 7 and Help 8. With a single order the list keeps its own sort choice,
// and lookupMode makes that order's step manager a text one.
const BrowseSpec& BrowseCoursesSpec() {
  static const BrowseSpec spec{
      .procedure = "BrowseCourses",
      .module = "RUDAZARO$RUDAZARO011",
      .title = "Browse the Courses File",
      .helpId = "~BrowseCourses",
      .list = 6,
      .insert = 1,
      .sheet = 4,
      .close = 7,
      .help = 8,
      .listOnTab = true,
      .tabs = {{"?TAB1", "by Course Description"}},
      .listWidth = 200,
      .listHeight = 120,
      .view = BrowseCoursesView,
      .queue = {"COU:NUMBER", "COU:DESCRIPTION"},
      .format = "32R(1)|M~Number~L(2)@n4@80L(2)|M~Description~@S30@",
      .orders = {{.key = "COU:KeyDescription", .lookupMode = fw::StepLookupFrequency}},
      .opened = CoursesRelationsOf,
      .relatedFiles = true,
      .listRelations = CoursesRelationsOf,
      .form = UpdateCourses,
  };
  return spec;
}

// Both orders are unlocated, so no locator is made. Opening goes through the Classes relations
// with related files, while the list ranges over the Enrollment relations; the Students table is
// kept in use.
const BrowseSpec& BrowseEnrollmentSpec() {
  static const BrowseSpec spec{
      .procedure = "BrowseEnrollment",
      .module = "RUDAZARO$RUDAZARO012",
      .title = "Browse the Enrollment File",
      .helpId = "~BrowseEnrollment",
      .list = 1,
      .insert = 2,
      .sheet = 5,
      .close = 6,
      .help = 7,
      .tabs = {{"", "by Student Number"}, {"", "by Class Number"}},
      .listWidth = 240,
      .listHeight = 160,
      .view = BrowseEnrollmentView,
      .queue = {"ENR:StudentNumber", "STU:LASTNAME", "STU:FIRSTNAME", "ENR:MidtermExam",
                "ENR:FinalExam", "ENR:TermPaper", "ENR:ClassNumber", "STU:NUMBER"},
      .format =
          "[60L(2)|M~Student Number~@p###-##-####p@80L(2)|M~Last Name~@S20@80L(2)|M~First "
          "Name~@S20@/60C(2)M~Midterm Exam~C(0)@n3@79C(2)M~Final Exam~C(0)@n3@44C(2)|M~Term "
          "Paper~C(0)@n3@]|M",
      .orders = {{.key = "ENR:SeqStu", .located = false}, {.key = "ENR:StuSeq", .located = false}},
      .opened = ClassesRelationsOf,
      .relatedFiles = true,
      .inUse = {StudentsTableOf},
      .listRelations = EnrollmentRelationsOf,
      .form = UpdateEnrollment,
  };
  return spec;
}

// One named tab takes number 6 after the sheet, so Close is 7 and Help 8. Since lineHeight is
// non-zero, SetUp applies 30 to the list. Without relatedFiles only the Majors relations are
// opened.
const BrowseSpec& BrowseMajorsSpec() {
  static const BrowseSpec spec{
      .procedure = "BrowseMajors",
      .module = "RUDAZARO$RUDAZARO017",
      .title = "Browse the Majors File",
      .helpId = "~BrowseMajors",
      .list = 1,
      .insert = 2,
      .sheet = 5,
      .close = 7,
      .help = 8,
      .tabs = {{"?TAB1", "by Major Description"}},
      .listWidth = 160,
      .listHeight = 150,
      .lineHeight = 30,
      .view = BrowseMajorsView,
      .queue = {"MAJ:DESCRIPTION", "MAJ:NUMBER"},
      .format = "80L(2)|M~Description~@S20@",
      .orders = {{.key = "MAJ:KeyDescription", .lookupMode = fw::StepLookupRuntime}},
      .opened = MajorsRelationsOf,
      .listRelations = MajorsRelationsOf,
      .form = UpdateMajors,
  };
  return spec;
}

// Three named tabs take 6 to 8, so Close is 9 and Help 10. Junk is the blank local: its queue
// field is typed STRING(20) and its column shows local_. startSync makes RunBrowse take the start
// lock and pass it to BrowseStudentsController.
const BrowseSpec& BrowseStudentsSpec() {
  static const BrowseSpec spec{
      .procedure = "BrowseStudents",
      .module = "RUDAZARO$RUDAZARO018",
      .title = "Browse the Students File",
      .helpId = "~BrowseStudents",
      .list = 1,
      .insert = 2,
      .sheet = 5,
      .close = 9,
      .help = 10,
      .tabs = {{"?TAB1", "by Major"}, {"?TAB2", "by Last Name"}, {"?TAB3", "by Grad Year"}},
      .listWidth = 370,
      .listHeight = 180,
      .view = BrowseStudentsView,
      .queue = {"STU:LASTNAME", "STU:FIRSTNAME", "MAJ:DESCRIPTION", "STU:GRADYEAR", "Junk",
                "STU:ADDRESS", "STU:ADDRESS2", "STU:CITY", "STU:STATE", "STU:ZIP", "STU:TELEPHONE",
                "STU:NUMBER", "STU:Major", "MAJ:NUMBER"},
      .format =
          "[80L(2)M~Last Name~@S20@80L(2)|M~First Name~@S20@/80C(2)M~Major~C(0)@S20@40C(2)|M~"
          "Grad Year~C(0)@n4@/80C(2)|_M@s20@]|M[123L(2)|M@S20@/80L(2)|M@s20@/83L(2)_M@S20@"
          "16L(2)_M@S2@24R(2)|_M@n05@]|M~Address~[52L(2)~Telephone~@s12@/]|M",
      .orders = {{.key = "STU:KeyLastName", .lookupMode = fw::StepLookupLinear},
                 {.key = "STU:KeyGradYear", .steps = fw::StepLetters | fw::StepDescending},
                 {.key = "STU:MajorKey"}},
      .opened = StudentsRelationsOf,
      .relatedFiles = true,
      .listRelations = StudentsRelationsOf,
      .form = UpdateStudents,
      .blankLocal = "Junk",
      .startSync = true,
  };
  return spec;
}

// The department order has no locator. The last-name order steps with linear lookup and locates on
// its first component. Opening goes through the Majors relations while the list ranges over the
// Teachers relations.
const BrowseSpec& BrowseTeachersSpec() {
  static const BrowseSpec spec{
      .procedure = "BrowseTeachers",
      .module = "RUDAZARO$RUDAZARO020",
      .title = "Browse the Teachers File",
      .helpId = "~BrowseTeachers",
      .list = 1,
      .insert = 2,
      .sheet = 5,
      .close = 6,
      .help = 7,
      .tabs = {{"", "by Last Name"}, {"", "by Department"}},
      .listWidth = 500,
      .listHeight = 120,
      .view = BrowseTeachersView,
      .queue = {"MAJ:DESCRIPTION", "TEA:LASTNAME", "TEA:FIRSTNAME", "TEA:ADDRESS", "TEA:CITY",
                "TEA:STATE", "TEA:ZIP", "TEA:TELEPHONE", "TEA:NUMBER", "TEA:Department",
                "MAJ:NUMBER"},
      .format =
          "80L(2)|M~Department~@S20@80L(2)|M~Last Name~@S20@80L(2)|M~First Name~@S20@80L(2)|"
          "M~Address~@S20@80L(2)|M~City~@S20@24L(2)|M~State~@S2@24R(2)|M~Zip~C(0)@n05@52L(2)"
          "|M~Telephone~@s12@",
      .orders = {{.key = "TEA:KeyDepartment", .located = false},
                 {.key = "TEA:KeyLastName", .lookupMode = fw::StepLookupLinear}},
      .opened = MajorsRelationsOf,
      .listRelations = TeachersRelationsOf,
      .form = UpdateTeachers,
  };
  return spec;
}

// sync is non-null here because the Students spec sets startSync. An event the filter consumes
// returns LevelNotify and never reaches the base handling.
fw::Level BrowseStudentsController::OnEvent() {
  if (Parts().sync->FilterEvent()) return fw::LevelNotify;
  return BrowseController::OnEvent();
}

// RunBrowse registers the module's resource on first use, then runs one window until it closes.
void BrowseClasses() {
  RunBrowse<BrowseClassesController, BrowseClassesBrowser, BrowseClassesResizer>(
      BrowseClassesSpec());
}

void BrowseCourses() {
  RunBrowse<BrowseCoursesController, BrowseCoursesBrowser, BrowseCoursesResizer>(
      BrowseCoursesSpec());
}

void BrowseEnrollment() {
  RunBrowse<BrowseEnrollmentController, BrowseEnrollmentBrowser, BrowseEnrollmentResizer>(
      BrowseEnrollmentSpec());
}

void BrowseMajors() {
  RunBrowse<BrowseMajorsController, BrowseMajorsBrowser, BrowseMajorsResizer>(BrowseMajorsSpec());
}

void BrowseStudents() {
  RunBrowse<BrowseStudentsController, BrowseStudentsBrowser, BrowseStudentsResizer>(
      BrowseStudentsSpec());
}

void BrowseTeachers() {
  RunBrowse<BrowseTeachersController, BrowseTeachersBrowser, BrowseTeachersResizer>(
      BrowseTeachersSpec());
}

void RegisterBrowses() {
  RegisterFrameProcedure(menu::kBrowseClasses, BrowseClasses);
  RegisterFrameProcedure(menu::kBrowseCourses, BrowseCourses);
  RegisterFrameProcedure(menu::kBrowseEnrollment, BrowseEnrollment);
  RegisterFrameProcedure(menu::kBrowseMajors, BrowseMajors);
  RegisterFrameProcedure(menu::kBrowseStudents, BrowseStudents);
  RegisterFrameProcedure(menu::kBrowseTeachers, BrowseTeachers);
}

}  // namespace school
