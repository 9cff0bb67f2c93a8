/*
 * Starts lookup threads and hands each its caller through a thread-local set at the start of the
 * new thread.
 */
#include "school/windows/lookup.h"

#include <utility>

#include "runtime/threads/thread.h"

namespace school {
namespace {

thread_local LookupCaller handedCaller;

}  // namespace

void StartLookup(WindowProcedure select, int control, const LookupCell& cell) {
  const LookupCaller caller{rt::CurrentThread(), control, cell};
  LookupCallerThread = caller.thread;
  LookupCallerControl = caller.control;
  const int thread = rt::StartThread(
      [caller, select] {
        handedCaller = caller;
        select();
      },
      0);
  // The cell is written after StartThread returns, so it holds the new thread's number.
  cell->store(thread);
  LookupThreadSlot.store(cell);
}

LookupCaller TakeLookupCaller() {
  return std::exchange(handedCaller, {});
}

void ForgetLookup(const LookupCaller& caller) {
  if (!caller.cell) return;
  int32_t own = rt::CurrentThread();
  // The cell is zeroed only while it still holds this thread's number, so a newer lookup's entry
  // is kept.
  caller.cell->compare_exchange_strong(own, 0);
}

}  // namespace school
