// What the school's windows share: the request, response and navigation bytes each thread
// has of its own, and the few variables the whole process shares.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "runtime/data/fields.h"

namespace school {

// Per thread, 0 on a new thread. PendingRequest is the action asked of the next window
// procedure run on this thread (1 insert, 2 change, 3 delete, 4 select, 6 view); the
// procedure takes it at set-up and clears it. LastResponse is the answer of the window
// procedure run last on this thread (1 completed, 2 cancelled). NavigationRequest is the
// frame toolbar button a form was closed with (3001, 3005-3010), for the list that
// called it; 0 for none.
extern thread_local uint8_t PendingRequest;
extern thread_local uint8_t LastResponse;
extern thread_local int32_t NavigationRequest;

// The desktop's full-window dragging as found at start: 1 on, else 0. Written before any
// other thread exists, read after the frame has closed.
extern int32_t SavedDragFullWindows;

// Process-wide values kept under their labels.
struct GlobalValues : rt::Record {
  rt::String<64> FILENAME{this, "GLO:FILENAME"};  // the student form's photograph file
};
extern GlobalValues GLO;

// A lookup entry's record of its running lookup window: the window's thread number, 0 for
// none. The form and the lookup window share it, so it stays valid while either holds it,
// also when the window closes after the form has returned.
using LookupCell = std::shared_ptr<std::atomic<int32_t>>;

// The mailbox between a form and the lookup window it starts on a thread of its own: the
// form's thread, the control the choice goes to, and the cell of that entry; the caller of
// the lookup started last. The lookup window gets the same three values with its start.
extern std::atomic<int32_t> LookupCallerThread;
extern std::atomic<int32_t> LookupCallerControl;
extern std::atomic<LookupCell> LookupThreadSlot;

}  // namespace school
