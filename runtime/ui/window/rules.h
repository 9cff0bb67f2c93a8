// The rules a window model keeps as it changes: the events it raises go ahead of its
// thread's posted events, focus moves store what was typed, size changes respect the
// minimum and report once, activation tells both windows. Used by the operations and by
// the event loop's input translation; not for the program.
#pragma once

#include <cstdint>

namespace rt {

struct ThreadWindows;
class Window;

// payload[0] key code, [1] typed character, [2] 1 when a PreAlert before it may cancel it.
void PushEvent(ThreadWindows& thread, const Window& window, int number, int control,
               int keyCode = 0, int keyChar = 0, bool cancellable = false);
// Moves focus to `target` (0: nowhere); leaving a changed entry stores it and raises
// Accepted first when `commit`; Selected on the new control.
void MoveFocus(ThreadWindows& thread, Window& window, int target, bool commit);
// Applies a size change and raises Sized, merged with one still pending.
void ApplySize(ThreadWindows& thread, Window& window, int width, int height);
// Any thread: makes an open window the active one, posting LoseFocus to the window that
// was and the internal Activated to it; nothing when it already is.
void MakeActive(int64_t window);
// Owner thread, on the internal Activated: GainFocus, then Selected on its focused control.
void WindowActivated(ThreadWindows& thread, Window& window);

}  // namespace rt
