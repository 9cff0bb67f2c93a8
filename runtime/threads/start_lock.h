// The start lock: one process-wide lock that holds back the start of every new thread.
// The window runtime takes it around opening a window so no other thread's window opens
// meanwhile; the display never takes it.
#pragma once

namespace rt {

// Waits while another thread holds the lock, then holds it; nothing when the caller
// already does. Not counted: one release undoes any number of takes. Waiting here is not
// idle and opens no start gate. Does nothing on a thread the runtime did not start.
void TakeStartLock();
// Releases the lock if the caller holds it and lets the waiting threads run. A thread
// that ends holding it releases it too.
void ReleaseStartLock();
// The number of the thread holding the lock; 0 when free.
int StartLockHolder();

}  // namespace rt
