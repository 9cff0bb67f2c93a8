/*
 * Lists the procedures the frame's four menus start and keeps their entry points. Each menu's
 * commands sit in a constant array, and both FindFrameCommand overloads scan them in the order
 * Quillmark, Trees, Browse, Reports, answering with the first match. Entry points live in one
 * array of atomics indexed by the negated item number. Registering and reading both go through
 * EntryPoint, so an item absent from the tables can be neither registered nor read.
 */
#include "school/frame/frame_commands.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace school {
namespace {

// Stack sizes in bytes; most list windows take the larger one.
constexpr int kListStack = 50000;
constexpr int kTreeStack = 25000;

constexpr std::array<FrameCommand, 2> kQuillmark = {{
    {menu::kCourseTree, "?QMCOURSES", "QMClasses", kTreeStack},
    {menu::kTeacherTree, "?QMTEACHERS", "QMTeacher", kTreeStack},
}};

constexpr std::array<FrameCommand, 2> kTrees = {{
    {menu::kClassRelationTree, "?BROWSECLASSTREE", "ClassTree", kTreeStack},
    {menu::kStudentsRelationTree, "?BROWSESTUDENTSTREE", "StudentTree", kTreeStack},
}};

constexpr std::array<FrameCommand, 7> kBrowse = {{
    {menu::kBrowseStudents, "?BROWSESTUDENTS", "BrowseStudents", kListStack},
    {menu::kBrowseTeachers, "?BROWSETEACHERS", "BrowseTeachers", kListStack},
    {menu::kBrowseClasses, "?BROWSECLASSES", "BrowseClasses", kListStack},
    {menu::kBrowseEnrollment, "?BROWSEENROLLMENT", "BrowseEnrollment", kListStack},
    {menu::kBrowseCourses, "?BROWSECOURSES", "BrowseCourses", kListStack},
    {menu::kBrowseMajors, "?BROWSEMAJORS", "BrowseMajors", kListStack},
    {menu::kUpdateGrades, "?BROWSEUPDATEGRADES", "UpdateGrades", kTreeStack},
}};

constexpr std::array<FrameCommand, 7> kReports = {{
    {menu::kStudentClassSchedules, "?PRINTENR:STUSEQ", "ClassSchedules1", kListStack},
    {menu::kTeacherClassSchedules, "?REPORTSTEACHERCLASSSCHEDULES", "ClassSchedules2", kTreeStack},
    {menu::kAttendanceSheets, "?PRINTENR:SEQSTU", "AttendanceSheets", kListStack},
    {menu::kCourseEnrollment, "?PRINTCOU:KEYDESCRIPTION", "CourseEnrollment", kListStack},
    {menu::kCourseEnrollmentSummary, "?REPORTSCOURSEENROLLMENTSUMMARY", "EnrollSummary",
     kTreeStack},
    {menu::kFinalGrades, "?REPORTSFINALGRADES", "FinalGrades", kTreeStack},
    {menu::kStudentIDs, "?REPORTSSTUDENTIDS", "StudentIDs", kTreeStack},
}};

constexpr std::array<std::span<const FrameCommand>, 4> kMenus = {kQuillmark, kTrees, kBrowse,
                                                                 kReports};

// Starts from 0, so the result is never positive. With the tables shown the lowest item is -31,
// giving entryPoints 32 slots, 0 to 31. Slot 0 and the slots of numbers no command uses, such as
// 13 for item -13, stay null.
constexpr int LowestItem() {
  int lowest = 0;
  for (const auto commands : kMenus) {
    for (const FrameCommand& command : commands)
      lowest = std::min(lowest, command.item);
  }
  return lowest;
}

// The entry points by item number (menu items are numbered -1, -2 ...), registered before
// the program runs and read by its threads.
std::array<std::atomic<WindowProcedure>, 1 - LowestItem()> entryPoints{};

// The table check keeps the index in range: item -17 maps to slot 17, while 5 or -40 are not in
// the tables and get null instead of an index outside the array.
std::atomic<WindowProcedure>* EntryPoint(int item) {
  return FindFrameCommand(item) ? &entryPoints[-item] : nullptr;
}

// The pointer returned points into the static arrays, so it stays valid for the whole run.
template <typename Matches>
const FrameCommand* Find(Matches matches) {
  for (const auto commands : kMenus) {
    for (const FrameCommand& command : commands) {
      if (matches(command)) return &command;
    }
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
  return Find([item](const FrameCommand& command) { return command.item == item; });
}

// The use name must match exactly, case included.
const FrameCommand* FindFrameCommand(std::string_view useName) {
  return Find([useName](const FrameCommand& command) { return command.useName == useName; });
}

bool RegisterFrameProcedure(int item, WindowProcedure run) {
  std::atomic<WindowProcedure>* entryPoint = EntryPoint(item);
  if (entryPoint == nullptr) return false;
  // The store is atomic, so a thread reading the slot sees either the old or the new pointer.
  entryPoint->store(run);
  return true;
}

WindowProcedure RegisteredProcedure(int item) {
  const std::atomic<WindowProcedure>* entryPoint = EntryPoint(item);
  return entryPoint ? entryPoint->load() : nullptr;
}

}  // namespace school
