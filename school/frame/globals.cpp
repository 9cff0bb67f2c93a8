/*
 * Defines the per-thread request, response and navigation values, each starting at 0 on every
 * thread, and the process-wide frame, lookup and global-record variables.
 */
#include "school/frame/globals.h"

namespace school {

thread_local uint8_t PendingRequest = 0;
thread_local uint8_t LastResponse = 0;
thread_local int32_t NavigationRequest = 0;

int32_t SavedDragFullWindows = 0;
GlobalValues GLO;

std::atomic<int32_t> LookupCallerThread{0};
std::atomic<int32_t> LookupCallerControl{0};
std::atomic<LookupCell> LookupThreadSlot;

}  // namespace school
