// Internal to runtime/threads: the record of each running thread and the process-wide
// registry that holds them, the hooks, the start gates and the start lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "runtime/threads/event_queue.h"
#include "runtime/threads/thread.h"

namespace rt::detail {

enum class AwaitedState { Nothing, AllIdle, OthersEnded };

struct ThreadRecord {
  ThreadRecord(int number_, int recordedStack_, Procedure procedure_)
      : number(number_), recordedStack(recordedStack_), procedure(std::move(procedure_)) {}

  const int number;
  const int recordedStack;
  Procedure procedure;

  // Touched only by the thread itself.
  std::vector<std::shared_ptr<ThreadRecord>> closedGates;  // threads it started, not begun
  int waitDepth = 0;                                       // BlockingWait scopes entered

  // Guarded by Registry::mutex.
  bool idle = false;
  // A wait that ends on the registry's state rather than on a waker's hand-over; once
  // that state holds the thread is released and counts as busy until the wait ends.
  AwaitedState awaiting = AwaitedState::Nothing;
  bool released = false;

  // Guarded by Registry::startMutex.
  bool gateOpen = false;

  // The event queue, guarded by eventMutex.
  std::mutex eventMutex;
  std::condition_variable eventArrived;
  std::deque<Event> events;
  bool waitingForEvent = false;
  bool closed = false;  // the thread has ended: posts are refused
};

struct Registry {
  // Lock order: a thread's eventMutex may be held while taking mutex, never the reverse.
  std::mutex mutex;
  std::condition_variable changed;  // a thread ended or became idle
  std::map<int, std::shared_ptr<ThreadRecord>> threads;
  int nextNumber = 2;  // 1 belongs to the program
  bool programStarted = false;
  bool shuttingDown = false;
  Procedure startHook;
  Procedure endHook;
  std::vector<Procedure> cleanups;
  Procedure programEnd;  // run once when the last thread has ended

  // Held while the program-end callback runs; taken before mutex, never after it.
  std::mutex programEndMutex;

  std::mutex startMutex;
  std::condition_variable startChanged;  // a gate opened or the start lock was released
  int lockHolder = 0;
};

// Never destroyed, so threads still ending while the process exits find it intact.
Registry& TheRegistry();
// The record of the calling thread; null on threads the runtime did not start.
ThreadRecord*& CurrentRecord();
std::shared_ptr<ThreadRecord> FindThread(int number);

void SetIdle(ThreadRecord& record, bool idle);
// Releases the threads whose awaited state now holds; registry.mutex held. Runs whenever a
// thread becomes idle or ends. Answers whether it released any.
bool ReleaseSettledWaiters(Registry& registry);
// Waits, counting as idle, until the state holds (outside runtime threads: until every
// thread is idle, or none is left); false on timeout.
bool AwaitState(AwaitedState state, std::optional<std::chrono::milliseconds> timeout);
void OpenStartGates(ThreadRecord& record);
void ReleaseStartLockHeldBy(int number);
void CloseEvents(ThreadRecord& record);

}  // namespace rt::detail
