// The per-thread event loop: Accept and what it tells about the current event, posting
// to threads' running windows, typed keystrokes and the hand clock for timers.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/ui/window/event_codes.h"

namespace rt {

// Waits for the next event of the calling thread's running window and makes it current;
// publishes the thread's changed windows and lets threads it started begin while it
// waits. False ("closed") once after the running window closed, and at once when the
// thread has no open window. Takes, in order: the thread's own pending events (translated
// input, the runtime's window events, typed keystrokes), one step of an accept-all pass,
// a due timer, then what was posted to the running window.
bool Accept();

int CurrentEvent();
int EventControl();     // 0: the window
int AcceptedControl();  // the control of an Accepted event, else 0
int EventKeyCode();
int EventKeyChar();
void SetEventKeyCode(int code);  // 0 after a PreAlert cancels its AlertKey
int NotifyCode();

// Posts to the running window of a thread (0: the caller's own); nothing for an ended or
// windowless thread. `code` travels with Notify.
void PostEvent(int event, int control = 0, int thread = 0, int code = 0);
// Types a key into the caller's running window after the current event.
void QueueKeystroke(int code);

// Tests watch the events a program handles: the watcher is called on the handling thread
// as each event becomes current (not for the runtime's own, which never reach the program).
// An empty function ends the watch.
using EventWatcher = std::function<void(int thread, int event, int control)>;
void WatchEvents(EventWatcher watcher);

// Timers normally follow the real clock; a driver with a hand clock switches this on and
// calls ClockMoved after every move so that waiting threads look at their timers again.
void SetHandClock(bool hand);
void ClockMoved();
// A driver may let its hand clock move on by itself whenever the program is idle with a
// timer running: the thread about to wait for its timer, finding every other thread idle
// and nothing posted to it, calls `step` (which moves the clock and calls ClockMoved)
// instead of sleeping until the driver's own thread sees the program idle and does the
// same. Empty: the clock moves only when the driver moves it.
void SetIdleClockStep(std::function<void()> step);

}  // namespace rt
