/*
 * Describes the two relation-tree windows, class tree (courses, their classes, their enrollments)
 * and student tree (students, their enrollments), as specs for the shared tree mechanism. Both
 * share one window layout, which differs only in sizes and button order. Each level's format
 * routine reads the record already in its file's buffer, fetching related records first where the
 * text needs them. ClassTree and StudentTree each hand their spec to RunRelationTree.
 */
#include "runtime/text/text.h"
#include "school/dictionary/dictionary.h"
#include "school/windows/relation_tree.h"
#include "school/windows/resource_parts.h"
#include "school/windows/update_forms.h"

namespace school {
namespace {

constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kBlue = 0xFF0000;
// Row colour sets in RowColors order (text, background, selected text, selected background): the
// colour stays when the row is selected, and both backgrounds keep the list default.
constexpr RowColors kRedRow = {kRed, kDefaultColor, kRed, kDefaultColor};
constexpr RowColors kBlueRow = {kBlue, kDefaultColor, kBlue, kDefaultColor};

// Copies the clipped text into a string so it can be concatenated with other parts.
std::string Clipped(std::string_view text) {
  return std::string(rt::Clip(text));
}

// The window of both trees: the list and the buttons at their places, in window order.
struct TreeLook {
  std::string_view caption;
  std::string_view helpId;
  int height = 0;
  std::string_view format;
  rt::PlaceResource list;
  int hiddenButtonsY = 0;
  int buttonsY = 0;
  bool expandFirst = false;  // the Expand and Contract buttons before the hidden ones
};

// The control order decides the control numbers in the specs. With expandFirst the list is 1,
// Expand 2, Contract 3, Insert 4, Change 5, Delete 6, Close 7, Help 8. Without it, Insert, Change
// and Delete are 2 to 4 and Expand and Contract are 5 and 6.
rt::WindowResource TreeResource(const TreeLook& look) {
  using namespace parts;
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = look.caption;
  w.font = {"MS Sans Serif", 8, 400};
  w.helpId = look.helpId;
  w.place = {0, 0, 162, look.height};
  w.defaultPosition = true;
  rt::ControlResource list = Control(rt::ControlKind::List, "?RELTREE", "", look.list);
  list.format = look.format;
  list.use = kRelationTreeQueue;
  const std::vector<rt::ControlResource> all = {
      Button("?EXPAND", "&Expand All", {8, look.buttonsY, 45, 14}),
      Button("?CONTRACT", "Co&ntract All", {58, look.buttonsY, 45, 14})};
  // With expandFirst the hidden buttons sit one unit further left (7, 57, 107 instead of 8, 58,
  // 108).
  std::vector<rt::ControlResource> hidden = {
      Button("?INSERT", "&Insert", {look.expandFirst ? 7 : 8, look.hiddenButtonsY, 45, 14}),
      Button("?CHANGE", "&Change", {look.expandFirst ? 57 : 58, look.hiddenButtonsY, 45, 14}),
      Button("?DELETE", "&Delete", {look.expandFirst ? 107 : 108, look.hiddenButtonsY, 45, 14})};
  for (rt::ControlResource& button : hidden)
    button.hidden = true;
  rt::ControlResource help = HelpButton({0, 0, 45, 14});
  help.hidden = true;
  w.controls = {list};
  // Builds a vector of the two control groups in the chosen order and appends each group after the
  // list.
  for (const auto& part : look.expandFirst ? std::vector{all, hidden} : std::vector{hidden, all})
    w.controls.insert(w.controls.end(), part.begin(), part.end());
  w.controls.push_back(Button("?CLOSE", "Close", {108, look.buttonsY, 45, 14}));
  w.controls.push_back(help);
  return w;
}

// TreeLevel::table and the spec's opened and further want functions, so each table reference is
// wrapped in one.
fw::FileManager* CoursesFile() {
  return CoursesTableRef;
}
fw::FileManager* ClassesFile() {
  return ClassesTableRef;
}
fw::FileManager* EnrollmentFile() {
  return EnrollmentTableRef;
}
fw::FileManager* StudentsFile() {
  return StudentsTableRef;
}
fw::RelationManager* CoursesOpened() {
  return CoursesRelationsRef;
}
fw::RelationManager* ClassesOpened() {
  return ClassesRelationsRef;
}

// The student's last name, ", " and the first name; a student not found leaves blanks.
std::string StudentName() {
  // Only the last name is clipped; the first name keeps whatever trailing text its field holds.
  const StudentRecord& student = StudentsTableRef->Rec();
  return Clipped(student.LastName.View()) + ", " + std::string(student.FirstName.View());
}

// The pass mark: 69 is below, 70 is not.
bool BelowSeventy(int16_t grade) {
  return grade < 70;
}

// ClassTree

RowLook ClassTreeFormatCourse() {
  return {std::string(CoursesTableRef->Rec().Description.View()), kRedRow};
}

RowLook ClassTreeFormatClass() {
  return {std::string(ClassesTableRef->Rec().ScheduledTime.View()), kBlueRow};
}

RowLook ClassTreeFormatEnrollment() {
  // The student key field must be set from the enrollment before the fetch, or the fetch would
  // look up whatever student number the buffer held before.
  StudentsTableRef->Rec().Number = EnrollmentTableRef->Rec().StudentNumber;
  StudentsTableRef->FetchOrClear(StudentsTableRef->FILE->Key("STU:KeyStudentNumber"));
  return {StudentName(), kDefaultColors};
}

rt::WindowResource ClassTreeResource() {
  return TreeResource({.caption = "Tree List of Classes and Enrollments",
                       .helpId = "~ClassTree",
                       .height = 174,
                       .format = "800L|M*ITS(99)@s200@",
                       .list = {4, 5, 150, 147},
                       .hiddenButtonsY = 103,
                       .buttonsY = 155,
                       .expandFirst = true});
}

}  // namespace

const RelationTreeSpec& ClassTreeSpec() {
  // Built once on first call and returned by reference, so TreeLevel views and the popup text stay
  // valid for the window's life. For example, a course with NUMBER 5 has its classes read on
  // CLA:KeyCourseNumber from (5, 0) while CLA:CourseNumber stays 5.
  static const RelationTreeSpec spec{
      .procedure = "ClassTree",
      .module = "RUDAZARO$RUDAZARO008",
      .resource = ClassTreeResource,
      .rootText = "Classes and Enrollments",
      .popup = "&Insert|&Change|&Delete|-|&Expand All|Co&ntract All",
      .controls = {.list = 1,
                   .expand = 2,
                   .contract = 3,
                   .insert = 4,
                   .change = 5,
                   .remove = 6,
                   .close = 7,
                   .help = 8},
      .minWidth = 162,
      .minHeight = 174,
      .opened = CoursesOpened,
      .further = StudentsFile,
      .levels = {{.table = CoursesFile, .format = ClassTreeFormatCourse, .form = UpdateCourses},
                 {.table = ClassesFile,
                  .key = "CLA:KeyCourseNumber",
                  .link = "CLA:CourseNumber",
                  .other = "CLA:ClassNumber",
                  .parentValue = "COU:NUMBER",
                  .format = ClassTreeFormatClass,
                  .form = UpdateClasses},
                 {.table = EnrollmentFile,
                  .key = "ENR:SeqStu",
                  .link = "ENR:ClassNumber",
                  .other = "ENR:StudentNumber",
                  .parentValue = "CLA:ClassNumber",
                  .format = ClassTreeFormatEnrollment,
                  .form = UpdateEnrollment}}};
  return spec;
}

namespace {

// StudentTree

RowLook StudentTreeFormatStudent() {
  return {StudentName(), kBlueRow};
}

RowLook StudentTreeFormatEnrollment() {
  const EnrollmentRecord& enrollment = EnrollmentTableRef->Rec();
  // The lookups are chained: the enrollment gives the class number, and the fetched class gives
  // the course number, so the class must be fetched before the course key is set.
  ClassesTableRef->Rec().ClassNumber = enrollment.ClassNumber;
  ClassesTableRef->FetchOrClear(ClassesTableRef->FILE->Key("CLA:KeyClassNumber"));
  CoursesTableRef->Rec().Number = ClassesTableRef->Rec().CourseNumber;
  CoursesTableRef->FetchOrClear(CoursesTableRef->FILE->Key("COU:KeyNumber"));
  // Any one weak grade marks the row. For example, grades 85, 65 and 90 give red text because the
  // 65 is below 70.
  const bool low = BelowSeventy(enrollment.MidtermExam) || BelowSeventy(enrollment.FinalExam) ||
                   BelowSeventy(enrollment.TermPaper);
  // The row reads as the clipped course description, a space, then the class's scheduled time.
  return {Clipped(CoursesTableRef->Rec().Description.View()) + " " +
              std::string(ClassesTableRef->Rec().ScheduledTime.View()),
          low ? kRedRow : kDefaultColors};
}

rt::WindowResource StudentTreeResource() {
  return TreeResource({.caption = "Students and Classes",
                       .helpId = "~StudentTree",
                       .height = 183,
                       .format = "800L*ITS(99)@s200@",
                       .list = {3, 5, 154, 160},
                       .hiddenButtonsY = 109,
                       .buttonsY = 168,
                       .expandFirst = false});
}

}  // namespace

const RelationTreeSpec& StudentTreeSpec() {
  // This popup has only the three record items, so the popup offers no Expand All or Contract All
  // here. Its control numbers follow the layout without expandFirst.
  static const RelationTreeSpec spec{
      .procedure = "StudentTree",
      .module = "RUDAZARO$RUDAZARO019",
      .resource = StudentTreeResource,
      .rootText = "Students and Enrollment",
      .popup = "&Insert|&Change|&Delete",
      .controls = {.list = 1,
                   .expand = 5,
                   .contract = 6,
                   .insert = 2,
                   .change = 3,
                   .remove = 4,
                   .close = 7,
                   .help = 8},
      .minWidth = 162,
      .minHeight = 183,
      .opened = ClassesOpened,
      .further = CoursesFile,
      .levels = {
          {.table = StudentsFile, .format = StudentTreeFormatStudent, .form = UpdateStudents},
          {.table = EnrollmentFile,
           .key = "ENR:StuSeq",
           .link = "ENR:StudentNumber",
           .other = "ENR:ClassNumber",
           .parentValue = "STU:NUMBER",
           .format = StudentTreeFormatEnrollment,
           .form = UpdateEnrollment}}};
  return spec;
}

// Runs the window on the calling thread until it closes.
void ClassTree() {
  RunRelationTree(ClassTreeSpec());
}

void StudentTree() {
  RunRelationTree(StudentTreeSpec());
}

}  // namespace school
