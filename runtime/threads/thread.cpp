/*
 * Starts numbered runtime threads on detached POSIX threads and carries each one to its end.
 * Launch registers a record, gates it behind its starter's next wait, and hands a heap-held shared
 * pointer to ThreadMain. ThreadMain waits for the gate and the start lock, runs the hooks,
 * procedure and cleanups, then removes the record in Finish. The last thread to finish, or
 * OnProgramEnd once nothing is left, runs the program-end callback under programEndMutex.
 */
#include "runtime/threads/thread.h"

#include <pthread.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdio>
#include <exception>
#include <utility>

#include "runtime/threads/blocking_wait.h"
#include "runtime/threads/registry.h"
#include "runtime/threads/thread_data.h"

namespace rt {

namespace {

using detail::CurrentRecord;
using detail::Registry;
using detail::TheRegistry;
using detail::ThreadRecord;

// What an ordinary process's first thread gets; the program's procedure runs the frame.
constexpr int kProgramStack = 8 << 20;

// A copy taken under the registry lock, so the stages run without holding it and later
// SetThreadHooks or AddThreadCleanup calls leave this thread's run unchanged.
struct Stages {
  Procedure startHook;
  Procedure endHook;
  std::vector<Procedure> cleanups;
};

Stages CurrentStages() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  return {registry.startHook, registry.endHook, registry.cleanups};
}

// Runs one stage; an exception ends the stage like a return, reported on stderr.
bool RunReported(const Procedure& stage, int number, const char* what) {
  // A missing stage counts as success, so with no start hook the procedure still runs.
  if (!stage) return true;
  try {
    stage();
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "runtime thread %d: %s ended by an exception: %s\n", number, what,
                 e.what());
  } catch (...) {
    std::fprintf(stderr, "runtime thread %d: %s ended by an exception\n", number, what);
  }
  return false;
}

void WaitToBegin(ThreadRecord& record) {
  Registry& registry = TheRegistry();
  std::unique_lock lock(registry.startMutex);
  // Needs both the open gate and a free start lock; while it waits the record is not idle, so
  // AllThreadsIdle stays false.
  registry.startChanged.wait(lock, [&] { return record.gateOpen && registry.lockHolder == 0; });
}

void RunStages(ThreadRecord& record) {
  const Stages stages = CurrentStages();
  if (RunReported(stages.startHook, record.number, "the start hook")) {
    RunReported(record.procedure, record.number, "the procedure");
  }
  record.procedure = nullptr;  // its captures die on their own thread
  RunReported(stages.endHook, record.number, "the end hook");
  for (auto cleanup = stages.cleanups.rbegin(); cleanup != stages.cleanups.rend(); ++cleanup) {
    RunReported(*cleanup, record.number, "a cleanup");
  }
  detail::CurrentThreadData().Clear();
}

// Whether the program has run and no thread is left; registry.mutex held.
bool ProgramOver(const Registry& registry) {
  return registry.programStarted && registry.threads.empty();
}

// Runs the program-end callback if the program is over; programEndMutex held.
void RunProgramEndIfOver() {
  Registry& registry = TheRegistry();
  Procedure callback;
  {
    std::lock_guard lock(registry.mutex);
    // Taking the callback out of the registry makes it run once, even when both the last thread
    // and OnProgramEnd reach this point.
    if (ProgramOver(registry)) callback = std::exchange(registry.programEnd, nullptr);
  }
  RunReported(callback, 0, "the program-end callback");
}

// Answers whether the thread was the last one.
bool Finish(ThreadRecord& record) {
  // Opens the gates this thread still holds closed, so the threads it started but never waited for
  // can begin. Events close before the number leaves the map, so no post is accepted for a thread
  // that is gone.
  detail::OpenStartGates(record);
  detail::ReleaseStartLockHeldBy(record.number);
  detail::CloseEvents(record);
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  [[maybe_unused]] const std::size_t erased = registry.threads.erase(record.number);
  assert(erased == 1);
  // Removing a thread can leave a waiter alone, which settles its wait for the others to end.
  detail::ReleaseSettledWaiters(registry);
  registry.changed.notify_all();
  return ProgramOver(registry);
}

void* ThreadMain(void* argument) {
  const std::unique_ptr<std::shared_ptr<ThreadRecord>> owned(
      static_cast<std::shared_ptr<ThreadRecord>*>(argument));
  ThreadRecord& record = **owned;
  CurrentRecord() = &record;
  WaitToBegin(record);
  RunStages(record);
  const bool last = Finish(record);
  // Cleared first, so CurrentThread answers 0 inside the program-end callback.
  CurrentRecord() = nullptr;
  if (last) {
    std::lock_guard running(TheRegistry().programEndMutex);
    RunProgramEndIfOver();
  }
  return nullptr;
}

std::size_t RealStack(int requested) {
  // Negative sizes count as 0; a request of 20000 runs on 1 << 20 bytes, while kProgramStack's 8
  // << 20 stays as asked.
  return std::max(kMinimumRealStack, static_cast<std::size_t>(std::max(requested, 0)));
}

bool CreateOsThread(std::shared_ptr<ThreadRecord> record, std::size_t stack) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  // The shared pointer lives on the heap for ThreadMain to adopt. It is released only after
  // pthread_create succeeds; otherwise the unique_ptr frees it here.
  auto argument = std::make_unique<std::shared_ptr<ThreadRecord>>(std::move(record));
  pthread_t id;
  const bool created = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                       pthread_attr_setstacksize(&attributes, stack) == 0 &&
                       pthread_create(&id, &attributes, ThreadMain, argument.get()) == 0;
  pthread_attr_destroy(&attributes);
  if (created) argument.release();
  return created;
}

// Numbers and registers the thread; null when starts are refused.
std::shared_ptr<ThreadRecord> Register(Procedure procedure, int stackSize, bool program) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  if (registry.shuttingDown || (program && registry.programStarted)) return nullptr;
  // Numbers are never reused: a post to an ended thread must never reach a new one.
  assert(registry.nextNumber >= 2 && registry.nextNumber < INT_MAX);
  // The program is always 1; other threads take the next number, starting from 2.
  const int number = program ? 1 : registry.nextNumber++;
  registry.programStarted = registry.programStarted || program;
  // A requested 4096 is recorded as 20000, the kMinimumRecordedStack floor.
  auto record = std::make_shared<ThreadRecord>(number, std::max(stackSize, kMinimumRecordedStack),
                                               std::move(procedure));
  [[maybe_unused]] const bool added = registry.threads.emplace(number, record).second;
  assert(added);
  return record;
}

void Unregister(int number) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.threads.erase(number);
  detail::ReleaseSettledWaiters(registry);
  registry.changed.notify_all();
}

int Launch(Procedure procedure, int stackSize, bool program) {
  if (!procedure) return 0;
  std::shared_ptr<ThreadRecord> record = Register(std::move(procedure), stackSize, program);
  if (!record) return 0;
  ThreadRecord* starter = CurrentRecord();
  // A starter already inside a wait will not enter another before the thread should run.
  const bool gated = starter != nullptr && starter->waitDepth == 0;
  // Set before the OS thread exists, so no startMutex is needed; an ungated thread passes
  // WaitToBegin as soon as the start lock is free.
  record->gateOpen = !gated;  // the OS thread does not exist yet
  const int number = record->number;
  // Queued before the OS thread is created, so the starter's next BlockingWait, or its Finish,
  // opens the gate.
  if (gated) starter->closedGates.push_back(record);
  if (!CreateOsThread(record, RealStack(stackSize))) {
    if (gated) {
      assert(starter->closedGates.back() == record);
      starter->closedGates.pop_back();
    }
    Unregister(number);
    return 0;
  }
  return number;
}

}  // namespace

int StartThread(Procedure procedure, int stackSize) {
  return Launch(std::move(procedure), stackSize, false);
}

int CurrentThread() {
  const ThreadRecord* record = CurrentRecord();
  return record == nullptr ? 0 : record->number;
}

int RecordedStackSize(int thread) {
  const std::shared_ptr<ThreadRecord> record =
      detail::FindThread(thread == 0 ? CurrentThread() : thread);
  return record == nullptr ? 0 : record->recordedStack;
}

void SetThreadHooks(Procedure startHook, Procedure endHook) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.startHook = std::move(startHook);
  registry.endHook = std::move(endHook);
}

void AddThreadCleanup(Procedure cleanup) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.cleanups.push_back(std::move(cleanup));
}

int StartProgram(Procedure procedure) {
  return Launch(std::move(procedure), kProgramStack, true);
}

bool WaitForProgramEnd(Timeout timeout) {
  return detail::AwaitState(detail::AwaitedState::OthersEnded, timeout);
}

void OnProgramEnd(Procedure callback) {
  Registry& registry = TheRegistry();
  // Holding programEndMutex first waits out a callback that is running. The new callback then runs
  // at once if the program is already over.
  std::lock_guard running(registry.programEndMutex);
  {
    std::lock_guard lock(registry.mutex);
    registry.programEnd = std::move(callback);
  }
  RunProgramEndIfOver();
}

bool Shutdown(Timeout timeout) {
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Register checks this flag under the same lock, so no start gets in after this point and
    // every earlier one is in the map being waited on.
    registry.shuttingDown = true;
  }
  return detail::AwaitState(detail::AwaitedState::OthersEnded, timeout);
}

}  // namespace rt
