// Queues the tree library owns, each with a record struct of its own as its buffer, and
// the small helpers that reach display-queue fields by number and release queues.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "runtime/data/queue.h"
#include "runtime/data/record.h"
#include "runtime/data/value.h"

namespace fw {
class FieldPairList;
}

namespace treelib {

// Holds the buffer so that it is built before the queue that keeps a reference to it.
template <typename R>
struct QueueRecordHolder {
  R record;
};

// A queue whose buffer is a record struct: fields by member (`queue->record.F`).
template <typename R>
class RecordQueue : public QueueRecordHolder<R>, public rt::Queue {
 public:
  RecordQueue() : rt::Queue(this->record) {}
};

// Field fieldNumber of the queue's buffer; a null reference when the queue has no such
// field (or no queue is given).
inline rt::ValueRef QueueFieldRef(const rt::Queue* queue, int fieldNumber) {
  return queue != nullptr ? queue->Field(fieldNumber) : rt::ValueRef();
}
// The value converted to the field's type; nothing for a field the queue lacks. Inline: a
// row's formatting writes a few dozen fields.
inline void SetQueueField(rt::Queue* queue, int fieldNumber, const rt::Cell& value) {
  QueueFieldRef(queue, fieldNumber).Assign(value);
}
// Integers into the fields from `first` on, one after another, each as SetQueueField writes
// it: a row's run of attribute fields in one call.
void SetQueueIntegers(rt::Queue* queue, int first, std::initializer_list<int64_t> values);

// Removes every entry; with dispose the queue itself goes too. Null does nothing.
template <typename Q>
void FreeQueue(std::unique_ptr<Q>& queue, bool dispose) {
  if (!queue) return;
  queue->Free();
  if (dispose) queue.reset();
}
void FreeQueue(rt::Queue* queue);

// Tears the list down and frees it; null does nothing.
void DisposeFieldPairList(fw::FieldPairList*& pairs);

}  // namespace treelib
