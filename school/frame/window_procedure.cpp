/*
 * Implements the shared procedure controller for both framework bases, together with the list of
 * procedures that keep their window's place in the settings file. SetUp records the procedure on
 * the error handler and takes the thread's pending request before the framework's own set-up, then
 * wires navigation, errors and the toolbar. TearDown saves the place before the framework's
 * tear-down and closes the files after it. RunWindowProcedure drives a controller through Execute
 * and leaves its answer in LastResponse.
 */
#include "school/frame/window_procedure.h"

#include <algorithm>
#include <array>

#include "framework/base/error_manager.h"
#include "framework/window/ini_manager.h"
#include "runtime/ui/window/operations.h"
#include "school/frame/globals.h"

namespace school {
namespace {

// Names are matched exactly, case included; a procedure that is not listed neither restores nor
// saves its place.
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

template <typename Base>
fw::Level ProcedureShape<Base>::SetUp() {
  fw::AppErrorHandler.TrackProcedure(procedure_, 0);
  // REQUEST is taken before Base::SetUp, so the framework's set-up already sees it. If that set-up
  // stops early, PendingRequest and LastResponse are left as they were.
  this->REQUEST = PendingRequest;
  if (const fw::Level level = Base::SetUp(); level != fw::LevelContinue) return level;
  this->VCRREQUEST = &NavigationRequest;
  this->ERRORS = &fw::AppErrorHandler;
  this->SetToolbar(TOOLBAR);
  PendingRequest = 0;
  LastResponse = 0;
  return fw::LevelContinue;
}

template <typename Base>
void ProcedureShape<Base>::OpenWindow(rt::Window* window) {
  fw::WindowController::OpenWindow(window);
  // window_ is recorded only when the framework reports the window opened, so RestorePosition and
  // TearDown pass over a window that did not open.
  if (this->OPENED) window_ = window;
}

template <typename Base>
void ProcedureShape<Base>::RestorePosition() {
  if (window_ && KeepsWindowPosition(procedure_))
    fw::AppIniFile.RestoreWindowState(procedure_, window_);
}

template <typename Base>
fw::Level ProcedureShape<Base>::TearDown() {
  if (this->OPENED && window_ && KeepsWindowPosition(procedure_))
    fw::AppIniFile.SaveWindowState(procedure_, window_);
  if (const fw::Level level = Base::TearDown(); level != fw::LevelContinue) return level;
  window_ = nullptr;
  if (this->FILESOPENED) CloseFiles();
  fw::AppErrorHandler.TrackProcedure("", 1);
  return fw::LevelContinue;
}

template class ProcedureShape<fw::WindowController>;
template class ProcedureShape<fw::ReportController>;

namespace {

template <typename Controller>
void Run(Controller& controller, rt::Window* window) {
  // Execute's level is narrowed to a byte for LastResponse. When set-up stopped before OPENED was
  // set, the window is disposed here instead of at tear-down.
  LastResponse = static_cast<uint8_t>(controller.Execute());
  if (!controller.OPENED) rt::DisposeWindow(window);
}

}  // namespace

void RunWindowProcedure(ProcedureController& controller, rt::Window* window) {
  Run(controller, window);
}

void RunWindowProcedure(ReportProcedureController& controller, rt::Window* window) {
  Run(controller, window);
}

}  // namespace school
