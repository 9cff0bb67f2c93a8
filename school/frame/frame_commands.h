// The window procedures the frame's menus start, each on a thread of its own with its
// stack size. The procedures are built in libraries above the frame, which register their
// entry points before the program runs; an item with none registered shows disabled.
#pragma once

#include <span>
#include <string_view>

namespace school {

using WindowProcedure = void (*)();

struct FrameCommand {
  int item;                    // the frame's menu item
  std::string_view useName;    // "?BROWSESTUDENTS"
  std::string_view procedure;  // "BrowseStudents"
  int stackSize;               // bytes asked of StartThread
};

// The frame's menu items, by the place of each in the menu definition.
namespace menu {
inline constexpr int kCourseTree = -11;
inline constexpr int kTeacherTree = -12;
inline constexpr int kClassRelationTree = -14;
inline constexpr int kStudentsRelationTree = -15;
inline constexpr int kBrowseStudents = -17;
inline constexpr int kBrowseTeachers = -18;
inline constexpr int kBrowseClasses = -19;
inline constexpr int kBrowseEnrollment = -20;
inline constexpr int kBrowseCourses = -21;
inline constexpr int kBrowseMajors = -22;
inline constexpr int kUpdateGrades = -23;
inline constexpr int kStudentClassSchedules = -25;
inline constexpr int kTeacherClassSchedules = -26;
inline constexpr int kAttendanceSheets = -27;
inline constexpr int kCourseEnrollment = -28;
inline constexpr int kCourseEnrollmentSummary = -29;
inline constexpr int kFinalGrades = -30;
inline constexpr int kStudentIDs = -31;
}  // namespace menu

// The commands of each menu, in menu order.
std::span<const FrameCommand> QuillmarkCommands();
std::span<const FrameCommand> TreesCommands();
std::span<const FrameCommand> BrowseCommands();
std::span<const FrameCommand> ReportsCommands();

// The command of a menu item; null for an item that starts no procedure.
const FrameCommand* FindFrameCommand(int item);
const FrameCommand* FindFrameCommand(std::string_view useName);

// Sets the entry point of the item's procedure (null takes it back); answers false, and
// registers nothing, for an item that starts no procedure. Called before ProgramMain: the
// frame shows what is registered when it opens.
bool RegisterFrameProcedure(int item, WindowProcedure run);
// The entry point registered for the item; null when there is none.
WindowProcedure RegisteredProcedure(int item);

}  // namespace school
