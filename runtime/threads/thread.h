// Runtime threads: numbered procedures on OS threads of their own, the hooks and
// cleanups around each procedure, and the orderly end of the program.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace rt {

using Procedure = std::function<void()>;
using Timeout = std::optional<std::chrono::milliseconds>;

// A requested stack size below this is recorded as this.
inline constexpr int kMinimumRecordedStack = 20000;
// No runtime thread runs on less: image, font and print code need the room.
inline constexpr std::size_t kMinimumRealStack = std::size_t{1} << 20;

// Starting threads. A thread is numbered and takes posts before StartThread returns; its
// procedure begins once its starter next waits (see BlockingWait) or ends, at once when
// the starter is no runtime thread, and never while another thread holds the start lock.
// Numbers are never reused; 1 is the program's own thread. 0 answers a null procedure, a
// refusal of the OS and any start once Shutdown has begun.
int StartThread(Procedure procedure, int stackSize);
// The caller's number; 0 on a thread the runtime did not start.
int CurrentThread();
// The stack size recorded for a running thread (0: the caller); 0 for any other number.
int RecordedStackSize(int thread);

// What runs around every procedure, thread 1's included: the start hook before it, then
// the end hook, then the cleanups in reverse order of registration (components close the
// thread's files and views there), then the thread's data (ThreadData) newest first. An
// exception escaping any of them is reported on stderr; one from the start hook skips
// the procedure, the rest still run.
void SetThreadHooks(Procedure startHook, Procedure endHook);
void AddThreadCleanup(Procedure cleanup);

// The program. Its procedure runs as thread 1 on an OS thread of its own, so the process's
// first thread stays free for the display; once per process (0 after that).
int StartProgram(Procedure procedure);
// Waits until no runtime thread is left but the caller: the program and all its threads
// have ended. False when the timeout passes first.
bool WaitForProgramEnd(Timeout timeout = std::nullopt);
// Runs `callback` once, on the OS thread of the last runtime thread to end, when the
// program has started and no runtime thread is left; at once on the caller when that is
// already so. Null takes a callback back that has not run. Either call first waits for a
// running callback to return, so its captures may go after it: a callback must not wait
// for runtime threads nor call OnProgramEnd.
void OnProgramEnd(Procedure callback);
// Refuses every later start, then waits as WaitForProgramEnd does; threads registered
// before the refusal are waited for, even those whose procedure only begins meanwhile.
bool Shutdown(Timeout timeout = std::nullopt);

}  // namespace rt
