// The owning thread's half of input handling: raw input becomes model changes and
// events, queued ahead of the thread's posted events. Shared by the event loop and the
// operations; not for the program.
#pragma once

#include "runtime/ui/display/display.h"
#include "runtime/ui/window/window.h"

namespace rt {

// payload[0] key code, [1] typed character, [2] 1 when a PreAlert before it may cancel it.
void PushEvent(ThreadWindows& thread, const Window& window, int number, int control,
               int keyCode = 0, int keyChar = 0, bool cancellable = false);
// Moves focus to `target` (0: nowhere); leaving a changed entry stores it and raises
// Accepted first when `commit`; Selected on the new control.
void MoveFocus(ThreadWindows& thread, Window& window, int target, bool commit);
void ProcessInput(ThreadWindows& thread, Window& window, const RawInput& input);
// A move, resize, minimise, maximise or restore of the window.
bool ChangesWindowState(RawInput::Kind kind);
// The window became active (again): GainFocus, then Selected on its focused control.
void WindowActivated(ThreadWindows& thread, Window& window);
// Applies a size change and raises Sized, merged with one still pending.
void ApplySize(ThreadWindows& thread, Window& window, int width, int height);

// Snapshots of the thread's changed windows to the display.
void PublishWindows(ThreadWindows& thread, bool force = false);
WindowSnapshotPtr BuildSnapshot(Window& window);

}  // namespace rt
