// The owning thread's half of input handling: raw input becomes model changes and
// events, queued ahead of the thread's posted events. Used by the event loop and the
// router; not for the program.
#pragma once

#include "runtime/ui/display/display.h"
#include "runtime/ui/window/window.h"

namespace rt {

void ProcessInput(ThreadWindows& thread, Window& window, const RawInput& input);
// A move, resize, minimise, maximise or restore of the window.
bool ChangesWindowState(RawInput::Kind kind);

}  // namespace rt
