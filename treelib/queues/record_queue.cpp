/*
 * Helpers for display-queue buffers and lists, each doing nothing on null: writing consecutive
 * integer fields, emptying a queue, and tearing down a field-pair list.
 */
#include "treelib/queues/record_queue.h"

#include "framework/data/field_pair_list.h"

namespace treelib {

void SetQueueIntegers(rt::Queue* queue, int first, std::initializer_list<int64_t> values) {
  if (queue == nullptr) return;
  queue->Buffer().AssignIntegers(first, std::span(values.begin(), values.size()));
}

void FreeQueue(rt::Queue* queue) {
  if (queue != nullptr) queue->Free();
}

void DisposeFieldPairList(fw::FieldPairList*& pairs) {
  if (pairs == nullptr) return;
  pairs->TearDown();
  delete pairs;
  // Nulling the caller's pointer makes a second call do nothing.
  pairs = nullptr;
}

}  // namespace treelib
