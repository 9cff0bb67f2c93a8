#include "treelib/queues/record_queue.h"

#include "framework/data/field_pair_list.h"

namespace treelib {

rt::ValueRef QueueFieldRef(const rt::Queue* queue, int fieldNumber) {
  if (queue == nullptr || fieldNumber < 1 || fieldNumber > queue->GetLayout().Count()) return {};
  return queue->Field(fieldNumber);
}

void SetQueueField(rt::Queue* queue, int fieldNumber, const rt::Cell& value) {
  const rt::ValueRef field = QueueFieldRef(queue, fieldNumber);
  if (!field.IsNull()) field.Assign(value);
}

void SetQueueIntegers(rt::Queue* queue, int first, std::initializer_list<int64_t> values) {
  if (queue == nullptr) return;
  const rt::Record& buffer = queue->Buffer();
  int number = first;
  for (const int64_t value : values)
    buffer.Field(number++).AssignInteger(value);
}

void FreeQueue(rt::Queue* queue) {
  if (queue != nullptr) queue->Free();
}

void DisposeFieldPairList(fw::FieldPairList*& pairs) {
  if (pairs == nullptr) return;
  pairs->TearDown();
  delete pairs;
  pairs = nullptr;
}

}  // namespace treelib
