#include "school/frame/frame_commands.h"

#include <array>

namespace school {
namespace {

constexpr int kListStack = 50000;
constexpr int kTreeStack = 25000;

constexpr std::array<FrameCommand, 2> kQuillmark = {{
    {menu::kCourseTree, "?QMCOURSES", "QMClasses", kTreeStack, nullptr},
    {menu::kTeacherTree, "?QMTEACHERS", "QMTeacher", kTreeStack, nullptr},
}};

constexpr std::array<FrameCommand, 2> kTrees = {{
    {menu::kClassRelationTree, "?BROWSECLASSTREE", "ClassTree", kTreeStack, nullptr},
    {menu::kStudentsRelationTree, "?BROWSESTUDENTSTREE", "StudentTree", kTreeStack, nullptr},
}};

constexpr std::array<FrameCommand, 7> kBrowse = {{
    {menu::kBrowseStudents, "?BROWSESTUDENTS", "BrowseStudents", kListStack, nullptr},
    {menu::kBrowseTeachers, "?BROWSETEACHERS", "BrowseTeachers", kListStack, nullptr},
    {menu::kBrowseClasses, "?BROWSECLASSES", "BrowseClasses", kListStack, nullptr},
    {menu::kBrowseEnrollment, "?BROWSEENROLLMENT", "BrowseEnrollment", kListStack, nullptr},
    {menu::kBrowseCourses, "?BROWSECOURSES", "BrowseCourses", kListStack, nullptr},
    {menu::kBrowseMajors, "?BROWSEMAJORS", "BrowseMajors", kListStack, nullptr},
    {menu::kUpdateGrades, "?BROWSEUPDATEGRADES", "UpdateGrades", kTreeStack, nullptr},
}};

constexpr std::array<FrameCommand, 7> kReports = {{
    {menu::kStudentClassSchedules, "?PRINTENR:STUSEQ", "ClassSchedules1", kListStack, nullptr},
    {menu::kTeacherClassSchedules, "?REPORTSTEACHERCLASSSCHEDULES", "ClassSchedules2", kTreeStack,
     nullptr},
    {menu::kAttendanceSheets, "?PRINTENR:SEQSTU", "AttendanceSheets", kListStack, nullptr},
    {menu::kCourseEnrollment, "?PRINTCOU:KEYDESCRIPTION", "CourseEnrollment", kListStack, nullptr},
    {menu::kCourseEnrollmentSummary, "?REPORTSCOURSEENROLLMENTSUMMARY", "EnrollSummary", kTreeStack,
     nullptr},
    {menu::kFinalGrades, "?REPORTSFINALGRADES", "FinalGrades", kTreeStack, nullptr},
    {menu::kStudentIDs, "?REPORTSSTUDENTIDS", "StudentIDs", kTreeStack, nullptr},
}};

const FrameCommand* FindIn(std::span<const FrameCommand> commands, int item) {
  for (const FrameCommand& command : commands) {
    if (command.item == item) return &command;
  }
  return nullptr;
}

}  // namespace

std::span<const FrameCommand> QuillmarkCommands() {
  return kQuillmark;
}

std::span<const FrameCommand> TreesCommands() {
  return kTrees;
}

std::span<const FrameCommand> BrowseCommands() {
  return kBrowse;
}

std::span<const FrameCommand> ReportsCommands() {
  return kReports;
}

const FrameCommand* FindFrameCommand(int item) {
  for (const auto commands :
       {QuillmarkCommands(), TreesCommands(), BrowseCommands(), ReportsCommands()}) {
    if (const FrameCommand* command = FindIn(commands, item)) return command;
  }
  return nullptr;
}

}  // namespace school
