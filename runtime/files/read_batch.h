// Read batches: the reads of one user action (a tree load, a report slice, a page fill)
// on this thread share one read transaction instead of locking the files per statement.
// A bounded departure from "no lock kept between two statements":
//  - while a scope is open, the first read begins a deferred read transaction on the
//    thread's connection (unless a transaction is open); later reads run inside it and
//    see one snapshot;
//  - it is committed when the outermost scope ends, before any write, transaction,
//    attach or detach on the connection, before every blocking wait of the thread
//    (BlockingWait: events, modal requests), and at the next statement once it has been
//    held kReadBatchHold, so a writer elsewhere waits at most about that long;
//  - sequential reads re-seek from key values, so they stay right across releases.
// Put a scope only around reads that run back to back, never around an event loop.
#pragma once

#include <chrono>

namespace rt {

class Connection;

constexpr std::chrono::milliseconds kReadBatchHold{25};

class ReadBatch {
 public:
  ReadBatch();
  ~ReadBatch();  // the outermost scope commits the batch
  ReadBatch(const ReadBatch&) = delete;
  ReadBatch& operator=(const ReadBatch&) = delete;
};

// Commits the thread's batch now, if one is held; the scope's next read begins another.
void EndReadBatch();

namespace detail {
// For the connection: whether a scope is open on this thread, and which connection holds
// the thread's batch (null when none).
bool ReadBatchScopeOpen();
void SetReadBatchHolder(Connection* connection);
}  // namespace detail

}  // namespace rt
