// Publication: the owning thread hands snapshots of its changed windows to the display.
// A control snapshot is rebuilt only when its control changed or its list published anew;
// the window snapshot shares the rest with the previous one.
#pragma once

namespace rt {

struct ThreadWindows;

// Snapshots of the thread's changed windows to the display; while the thread's display is
// lazy only progress bars, unless forced.
void PublishWindows(ThreadWindows& thread, bool force = false);

}  // namespace rt
