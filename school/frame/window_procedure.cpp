#include "school/frame/window_procedure.h"

#include <algorithm>
#include <array>

#include "framework/base/error_manager.h"
#include "framework/window/ini_manager.h"
#include "runtime/ui/window/operations.h"
#include "school/frame/globals.h"

namespace school {
namespace {

constexpr std::array<std::string_view, 18> kPositionKeepers = {
    "SelectClasses",  "SelectMajors",     "BrowseCourses",    "BrowseMajors",    "BrowseTeachers",
    "UpdateTeachers", "UpdateMajors",     "UpdateStudents",   "SplashIt",        "QMClasses",
    "QMTeacher",      "CourseEnrollment", "AttendanceSheets", "ClassSchedules1", "EnrollSummary",
    "FinalGrades",    "StudentIDs",       "ClassSchedules2"};

}  // namespace

bool KeepsWindowPosition(std::string_view procedure) {
  return std::find(kPositionKeepers.begin(), kPositionKeepers.end(), procedure) !=
         kPositionKeepers.end();
}

fw::Level ProcedureController::SetUp() {
  fw::AppErrorHandler.TrackProcedure(procedure_, 0);
  REQUEST = PendingRequest;
  if (const fw::Level level = fw::WindowController::SetUp(); level != fw::LevelContinue) {
    return level;
  }
  VCRREQUEST = &NavigationRequest;
  ERRORS = &fw::AppErrorHandler;
  SetToolbar(TOOLBAR);
  PendingRequest = 0;
  LastResponse = 0;
  return fw::LevelContinue;
}

void ProcedureController::OpenWindow(rt::Window* window) {
  fw::WindowController::OpenWindow(window);
  if (OPENED) window_ = window;
}

void ProcedureController::RestorePosition() {
  if (window_ && KeepsWindowPosition(procedure_))
    fw::AppIniFile.RestoreWindowState(procedure_, window_);
}

fw::Level ProcedureController::TearDown() {
  if (OPENED && window_ && KeepsWindowPosition(procedure_))
    fw::AppIniFile.SaveWindowState(procedure_, window_);
  if (const fw::Level level = fw::WindowController::TearDown(); level != fw::LevelContinue) {
    return level;
  }
  window_ = nullptr;
  if (FILESOPENED) CloseFiles();
  fw::AppErrorHandler.TrackProcedure("", 1);
  return fw::LevelContinue;
}

void RunWindowProcedure(ProcedureController& controller, rt::Window* window) {
  LastResponse = static_cast<uint8_t>(controller.Execute());
  if (!controller.OPENED) rt::DisposeWindow(window);
}

}  // namespace school
