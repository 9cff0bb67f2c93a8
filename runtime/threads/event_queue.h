// Per-thread event queues: any thread posts, the owning thread takes. The window runtime
// addresses windows on top of this; here an event is plain data in FIFO order.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace rt {

struct Event {
  int number = 0;
  int control = 0;
  std::int64_t window = 0;  // 0: addressed to no window
  std::array<std::int64_t, 4> payload{};

  bool operator==(const Event&) const = default;
};

// Chooses events; an empty filter chooses every event. It runs under the queue's lock, so
// it must not post, take or drop.
using EventFilter = std::function<bool(const Event&)>;
using Deadline = std::chrono::steady_clock::time_point;

// Appends to the queue of a running thread (0: the caller's own); the queue is unbounded
// and exists from StartThread on. False, and nothing kept, for a number never given, a
// thread that has ended, or 0 on a thread the runtime did not start.
bool PostToThread(int thread, const Event& event);

// Takes from the caller's queue the first event the filter chooses, the others keeping
// their order, waiting inside a BlockingWait until one comes or the deadline passes (a
// past deadline looks once). Nothing on a thread the runtime did not start.
std::optional<Event> WaitEvent(const EventFilter& choose,
                               std::optional<Deadline> deadline = std::nullopt);

// Removes every event the filter chooses from the caller's queue; answers how many.
int DropEvents(const EventFilter& choose);
// Whether the caller's queue holds an event the filter chooses.
bool HasEvent(const EventFilter& choose);

}  // namespace rt
