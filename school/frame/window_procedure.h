// The shape every school window procedure shares, reports' progress windows included: a
// controller that takes the thread's request, records the procedure on the error handler,
// keeps the window's place in the settings file for the procedures that keep one, and
// leaves its answer in LastResponse.
#pragma once

#include <string>
#include <string_view>

#include "framework/window/report_controller.h"
#include "framework/window/toolbar.h"
#include "framework/window/window_controller.h"

namespace rt {
class Window;
}

namespace school {

// The settings file, in the working directory.
inline constexpr char kIniFileName[] = ".\\RUDAZARO.INI";

// Whether the procedure keeps its window's place in the settings file (18 of them do).
bool KeepsWindowPosition(std::string_view procedure);

// The base of every procedure's controller, over the framework's window controller or its
// report controller. A subclass's SetUp calls this SetUp first and stops at a non-zero
// level; then, in order, it opens its files and lists, OpenWindow, sets up its resizer,
// RestorePosition, attaches its lists to TOOLBAR and ends with RegisterAlertKeys.
template <typename Base>
class ProcedureShape : public Base {
 public:
  explicit ProcedureShape(std::string_view procedure) : procedure_(procedure) {}

  // Records the procedure, takes PendingRequest into REQUEST, runs the framework's
  // set-up, points VCRREQUEST at the thread's NavigationRequest, attaches TOOLBAR and
  // clears PendingRequest and LastResponse.
  fw::Level SetUp() override;
  // Opens the window with no owner; the controller disposes it at tear-down.
  void OpenWindow(rt::Window* window);
  // The window's place as last saved, for the procedures that keep one.
  void RestorePosition();
  // Saves the place of an opened window that keeps one, runs the framework's tear-down
  // (a non-zero level is returned at once), closes the files set-up opened (CloseFiles,
  // when FILESOPENED) and ends the procedure's record. The place is saved first because
  // the framework's tear-down disposes the window.
  fw::Level TearDown() override;

  const std::string& Procedure() const { return procedure_; }
  rt::Window* Window() const { return window_; }

  fw::Toolbar TOOLBAR;

 protected:
  // Closes the files this procedure's set-up opened.
  virtual void CloseFiles() {}

 private:
  std::string procedure_;
  rt::Window* window_ = nullptr;
};

// Windows and reports: both shapes are built once, in window_procedure.cpp.
using ProcedureController = ProcedureShape<fw::WindowController>;
using ReportProcedureController = ProcedureShape<fw::ReportController>;
extern template class ProcedureShape<fw::WindowController>;
extern template class ProcedureShape<fw::ReportController>;

// Runs the controller on the calling thread (set-up, event loop, tear-down) and leaves its
// answer in LastResponse; disposes the window when set-up stopped before opening it.
void RunWindowProcedure(ProcedureController& controller, rt::Window* window);
void RunWindowProcedure(ReportProcedureController& controller, rt::Window* window);

}  // namespace school
