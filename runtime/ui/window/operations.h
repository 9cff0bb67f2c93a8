// Operations on windows and controls: building, opening and closing windows, focus and
// selection, control ranges and places, reading uses into controls and back, window
// state and the line unit. Controls are those of the caller's running window; a null
// window means the running one. Every operation sets the thread's error state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/value.h"
#include "runtime/ui/display/snapshot.h"

namespace rt {

class Queue;
class Window;

// A use name bound to the caller's variable, or to a list's queue.
struct Binding {
  std::string name;
  ValueRef value;
  Queue* queue = nullptr;
};

// Building: nothing shows. Null, error set, for an unknown resource or a second frame.
Window* ConstructWindow(std::string_view module, std::string_view label,
                        const std::vector<Binding>& bindings = {});
// Without a frame the child is built as a plain window.
Window* ConstructMdiWindow(std::string_view module, std::string_view label,
                           const std::vector<Binding>& bindings = {});
Window* ConstructApplicationFrame(std::string_view module, std::string_view label);

// Refused (false, ProgramIsEnding) on any thread but the frame's while the frame's close
// is closing the other threads' windows.
bool OpenWindow(Window* window);
// Ends the window: Accept answers "closed", its events are dropped; a window never opened
// just goes, and the window below it runs on. Closing the frame
// first closes every other thread's windows and waits for those threads to end; it is
// abandoned (false) when one of them keeps its window open.
bool CloseWindow(Window* window);
void DisposeWindow(Window*& window);
// True from the moment the frame's close starts closing the other threads' windows until
// that close is abandoned or the frame is gone.
bool ProgramEnding();
void ActivateWindow(Window* window);
Window* RunningWindow();
int64_t WindowId(const Window* window);

// Focus and selection. A control that cannot take focus passes it on in window order.
void SelectControl(int control, int64_t row = 0);
int64_t ListChoice(int control);

// Inclusive ranges of numbers; missing ones are skipped. last 0: first alone.
void HideControls(int first, int last = 0);
void UnhideControls(int first, int last = 0);
void EnableControls(int first, int last = 0);
void DisableControls(int first, int last = 0);
void DestroyControls(int first, int last = 0);

Rect GetControlPosition(int control);
// The place the resource gave the control, for a resizer; error for run-time controls.
Rect DesignedControlPosition(int control);
void SetControlPosition(int control, const Rect& place);

// A progress bar or an entry made at run time, hidden and without size; answers its
// number (0 on failure; number 0 lets the runtime choose).
int CreateControl(int number, ControlKind kind, int parent = 0);
void BindControl(int control, const ValueRef& use, std::string_view picture);

void DisplayControls(int control = 0);
void UpdateFromControls(int control = 0);

// The window's state for saving and restoring.
struct WindowState {
  Rect normal;
  bool maximized = false;
  bool minimized = false;
};
WindowState GetWindowState(Window* window);
void SetWindowState(Window* window, const WindowState& state);

double WindowLineUnit(Window* window);
void SetMouseCursor(int cursor);

}  // namespace rt
