// Lookups across threads: a form starts a lookup window on a thread of its own for one of
// its entries; the window hands the chosen number back as a drop on that entry and clears
// the entry's record of it when it closes.
#pragma once

#include <cstdint>
#include <memory>

#include "school/frame/frame_commands.h"
#include "school/frame/globals.h"

namespace school {

// Who a lookup window works for, fixed when its thread starts.
struct LookupCaller {
  int32_t thread = 0;   // the form's thread
  int32_t control = 0;  // the entry the choice is dropped on
  LookupCell cell;      // the entry's record of the lookup
};

inline LookupCell NewLookupCell() {
  return std::make_shared<std::atomic<int32_t>>(0);
}

// Starts `select` on a thread of its own (stack size 0) for the calling thread's entry
// `control` and records the new thread in `cell` (0 when none could be started). The
// mailbox is written as always; the window itself takes its caller from its start, so two
// forms starting lookups at once never swap them.
void StartLookup(WindowProcedure select, int control, const LookupCell& cell);

// The caller handed to the calling thread with its start; empty on a thread that was not
// started as a lookup, and after the first call.
LookupCaller TakeLookupCaller();

// The closing lookup window clears its caller's record, unless that record has already
// moved on to a newer lookup.
void ForgetLookup(const LookupCaller& caller);

}  // namespace school
