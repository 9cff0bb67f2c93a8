// Letting go of replaced window snapshots away from the thread that replaced them: the
// last hold on a snapshot of a long list frees thousands of blocks, which would hold up
// the window's thread right after the change that made the list short.
#pragma once

#include "runtime/ui/display/snapshot.h"

namespace rt {

// Drops this hold on the snapshot on the retiring thread; the snapshot goes there if no
// one else holds it. Sound because a snapshot is immutable plain data: freeing it has no
// other effect, on any thread, and whoever still holds it keeps it whole.
void RetireSnapshot(WindowSnapshotPtr snapshot);

}  // namespace rt
