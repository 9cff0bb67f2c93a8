// Running the program with the Qt display: the display check, the application object,
// the program's procedure as runtime thread 1 and Qt's event loop on the main thread
// until the procedure and every thread it started have ended.
#pragma once

#include "runtime/threads/thread.h"

namespace gui {

inline constexpr char kNoDisplayMessage[] =
    "rudazaro: no display available (set DISPLAY or WAYLAND_DISPLAY, or "
    "QT_QPA_PLATFORM=offscreen)";
// The exit status when there is no display to draw on.
inline constexpr int kNoDisplayStatus = 2;

// Whether the environment names a display: QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY.
bool DisplayNamed();

// Runs `programMain` under the Qt display and answers the process's exit status: 0 once
// it and its threads have ended, kNoDisplayStatus (after the message on standard error)
// when no display is named or the one named cannot be reached, 1 when the program
// cannot start.
int RunProgram(int argc, char** argv, rt::Procedure programMain);

}  // namespace gui
