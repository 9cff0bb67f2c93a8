// The program's start and end: the process-wide services set up around the frame, and the
// hooks that give every thread its own dictionary objects.
#pragma once

namespace school {

// The help file the program names; it is never opened.
inline constexpr char kHelpFile[] = "RIVIZO.HLP";

// The program's procedure, run as runtime thread 1: sets up the error handler, the word
// matcher, the settings file and the main thread's dictionary, switches the desktop's
// full-window dragging off for the run when it was on, runs the frame until the user
// closes it (which ends every other thread first), then undoes what it set up.
void ProgramMain();

// Around every runtime thread: the start hook makes the thread's dictionary objects (the
// main thread's come from ProgramMain), the end hook tears them down.
void ThreadStartHook();
void ThreadEndHook();
// Installs both hooks with the runtime; before the program starts.
void InstallThreadHooks();

}  // namespace school
