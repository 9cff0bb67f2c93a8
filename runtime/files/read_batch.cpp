#include "runtime/files/read_batch.h"

#include <mutex>

#include "runtime/files/connection.h"
#include "runtime/threads/blocking_wait.h"

namespace rt {
namespace {

// Trivial thread storage: safe to read from any thread at any time, files or not.
thread_local int scopes = 0;
thread_local Connection* holder = nullptr;

}  // namespace

ReadBatch::ReadBatch() {
  static std::once_flag registered;
  std::call_once(registered, [] { SetBeforeWaitHook(EndReadBatch); });
  ++scopes;
}

ReadBatch::~ReadBatch() {
  if (--scopes == 0) EndReadBatch();
}

void EndReadBatch() {
  if (holder != nullptr) holder->EndReadBatch();
}

namespace detail {

bool ReadBatchScopeOpen() {
  return scopes > 0;
}

void SetReadBatchHolder(Connection* connection) {
  holder = connection;
}

}  // namespace detail
}  // namespace rt
