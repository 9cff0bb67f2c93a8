/*
 * Builds the splash window's resource in code, registers it once under the splash's module and
 * label, and runs it as a procedure on the calling thread. SplashIt registers the resource,
 * constructs an MDI window from it and hands a SplashItController to RunWindowProcedure. The
 * controller's SetUp opens the window, restores its kept place, arms a timer and binds three mouse
 * actions to alert slots, so clicks arrive as alert-key events. OnWindowEvent then posts a close
 * on any of those clicks, on the timer, or on losing the focus, so the first of these ends the
 * procedure.
 */
#include "school/frame/splash.h"

#include <cstdio>
#include <string>

#include "runtime/data/error.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/resource/window_resource.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"

namespace school {
namespace {

// The timer property counts hundredths of a second, so 1000 gives ten seconds before the first
// Timer event closes the splash.
constexpr int kTenSeconds = 1000;  // hundredths
// The alert slots the mouse actions take.
constexpr int kLeftClickSlot = 255;
constexpr int kDoubleClickSlot = 254;
constexpr int kRightClickSlot = 253;

// A panel control of that name at that place; it carries no text and no font of its own.
rt::ControlResource Panel(std::string name, rt::PlaceResource place) {
  rt::ControlResource panel;
  panel.kind = rt::ControlKind::Panel;
  panel.name = std::move(name);
  panel.place = place;
  return panel;
}

// A string control with ownFont set, so the line's face, size and weight replace the window's font
// that SplashResource gives.
rt::ControlResource Line(std::string name, std::string text, rt::FontResource font,
                         rt::PlaceResource place) {
  rt::ControlResource line;
  line.kind = rt::ControlKind::String;
  line.name = std::move(name);
  line.text = std::move(text);
  line.font = std::move(font);
  line.ownFont = true;
  line.place = place;
  return line;
}

// Four panels frame the window, and each text line sits inside one of them: the title at y 12 and
// the next line at y 32 fall in the band from 6 to 46, the third line at 58 in the band from 50 to
// 80, and the last at 89 in the band from 84 to 104.
rt::WindowResource SplashResource() {
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.font = {"MS Sans Serif", 8, 400};
  w.place = {140, 60, 220, 110};
  w.controls = {
      Panel("?PANEL1", {0, 0, 220, 110}),
      Panel("?PANEL2", {6, 6, 208, 40}),
      Panel("?PANEL3", {6, 50, 208, 30}),
      Panel("?PANEL4", {6, 84, 208, 20}),
      Line("?STRING2", "Dravenholmes University", {"Arial", 14, 700}, {12, 12, 196, 20}),
      Line("?STRING3", "Dravenholmes, Inc. ", {"Arial", 8, 400}, {12, 32, 196, 10}),
      Line("?STRING1", "School of Quillmark", {"Verdana", 10, 700 | 0x1000}, {12, 58, 196, 14}),
      Line("?STRING4", "Kestrelwick LLC", {"Tahoma", 8, 400}, {12, 89, 196, 10}),
  };
  return w;
}

}  // namespace

// A second call finds the resource and returns, so registration happens once per process. A failed
// registration is only printed to stderr, and SplashIt goes on regardless.
void RegisterSplashResource() {
  if (rt::FindWindowResource(kSplashModule, kSplashLabel)) return;
  if (!rt::RegisterWindowResource(kSplashModule, kSplashLabel, SplashResource()))
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
}

fw::Level SplashItController::SetUp() {
  // The shared set-up runs first. Any level other than continue stops before the window opens, and
  // RunWindowProcedure then disposes the unopened window.
  if (const fw::Level level = ProcedureController::SetUp(); level != fw::LevelContinue) {
    return level;
  }
  OpenWindow(splash_);
  RestorePosition();
  rt::SetControlProperty(0, rt::Prop::Timer, kTenSeconds);
  // Each mouse action gets its own slot, so a left click, a double click and a right click each
  // reach OnWindowEvent as an AlertKey event with that key code; RegisterAlertKeys comes after the
  // slots are set.
  rt::SetControlProperty(0, rt::Prop::Alrt, rt::key::MouseLeft, kLeftClickSlot);
  rt::SetControlProperty(0, rt::Prop::Alrt, rt::key::MouseLeft2, kDoubleClickSlot);
  rt::SetControlProperty(0, rt::Prop::Alrt, rt::key::MouseRight, kRightClickSlot);
  RegisterAlertKeys();
  return fw::LevelContinue;
}

fw::Level SplashItController::OnWindowEvent() {
  // The base handler runs first, and its level is returned unchanged. The close is only posted, so
  // the window closes through the normal event path after this handler returns.
  const fw::Level level = ProcedureController::OnWindowEvent();
  const int event = rt::CurrentEvent();
  const int key = rt::EventKeyCode();
  const bool clicked =
      event == rt::event::AlertKey &&
      (key == rt::key::MouseLeft || key == rt::key::MouseLeft2 || key == rt::key::MouseRight);
  if (clicked || event == rt::event::LoseFocus || event == rt::event::Timer)
    rt::PostEvent(rt::event::CloseWindow);
  return level;
}

// The controller lives in this stack frame. RunWindowProcedure returns only after set-up, the
// event loop and tear-down have all finished.
void SplashIt() {
  RegisterSplashResource();
  rt::Window* window = rt::ConstructMdiWindow(kSplashModule, kSplashLabel);
  SplashItController controller(window);
  RunWindowProcedure(controller, window);
}

}  // namespace school
