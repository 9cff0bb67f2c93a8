// Queues: a record layout, one buffer and a list of compact entries, positions from 1.
// Reads copy an entry into the buffer and make it current; writes copy the buffer in.
// Every statement sets the calling thread's error (0 on success; EntryNotFound,
// UnknownField, BadOrderText). A queue belongs to one thread and takes no locks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/data/entry.h"
#include "runtime/data/entry_store.h"
#include "runtime/data/gap_buffer.h"
#include "runtime/data/record.h"
#include "runtime/data/value.h"

namespace rt {

class FieldBase;

// One key field, named by number, by member of the buffer's record or by label;
// descending when asked. Texts compare byte-wise ignoring trailing blanks, numbers by value.
struct KeyField {
  KeyField(int number, bool isDescending = false) : field(number), descending(isDescending) {}
  KeyField(const FieldBase& member, bool isDescending = false)
      : field(&member), descending(isDescending) {}
  KeyField(std::string_view label, bool isDescending = false)
      : field(label), descending(isDescending) {}
  KeyField(const char* label, bool isDescending = false)
      : field(std::string_view(label)), descending(isDescending) {}

  std::variant<int, const FieldBase*, std::string_view> field;
  bool descending = false;
};

using Key = std::vector<KeyField>;

// What happened to the entries since a mark, in order, each position as it was when the
// change was made. `everything` after Free, Release, Sort or more changes than are kept.
struct QueueChange {
  enum class Kind : uint8_t { Inserted, Deleted, Put };
  Kind kind;
  int64_t position;
};

struct QueueChanges {
  bool everything = false;
  std::vector<QueueChange> changes;
};

class Queue {
 public:
  // An application queue: its buffer is the record variable, which must outlive it.
  explicit Queue(Record& buffer);
  // A queue with its own buffer of that layout.
  explicit Queue(LayoutPtr layout);
  ~Queue();
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  // New: an empty queue with a cleared buffer, of a layout or of another queue's
  // layout. Dispose releases it and sets the pointer to null; null does nothing.
  static Queue* New(LayoutPtr layout);
  static Queue* New(const Queue* like);
  static void Dispose(Queue*& queue);

  // The buffer: fields by number or label with conversion, labels and kinds by number.
  Record& Buffer() { return *buffer_; }
  const Layout& GetLayout() const { return *layout_; }
  ValueRef Field(int number) const { return buffer_->Field(number); }
  ValueRef Field(std::string_view label) const { return buffer_->Field(label); }

  int64_t Records() const { return static_cast<int64_t>(entries_.Size()); }
  int64_t Pointer() const { return current_; }

  // Statements.
  void Free();     // all entries removed, buffer kept, Pointer 0
  void Release();  // the same, and the memory given back
  void ClearBuffer();
  bool GetAt(int64_t position);
  bool GetByKey(const Key& key);
  void Add();
  void AddAt(int64_t position);  // beyond the end appends, below 1 inserts first
  bool AddByKey(const Key& key);
  bool AddByOrder(std::string_view order);  // "+A,-B"; a bad text appends and sets the error
  // A copy of entry fromPosition of a queue of the same shape, added at position as AddAt
  // adds: what GetAt there and AddAt here would add, without reading or writing either
  // buffer or moving the other queue's pointer. EntryNotFound when there is no such entry,
  // DifferentLayouts across shapes; nothing is added then.
  bool AddEntryAt(int64_t position, const Queue& from, int64_t fromPosition);
  bool Put();
  bool Delete();
  bool Sort(const Key& key);
  bool Sort(std::string_view order);

  // Field number of entry position, read without touching the buffer, the current
  // entry or the error (the list control draws rows this way). Texts view into the
  // entry until it changes; out of range reads as empty (0, blank).
  Cell Read(int64_t position, int number) const;
  // Every field of entry position the same way, in one pass (cells[n - 1] is field n);
  // out of range leaves cells empty.
  void ReadAll(int64_t position, std::vector<Cell>& cells) const;
  // An integer field (BYTE, SHORT, USHORT, LONG, ULONG, DATE, TIME) of entry position read
  // the same way, without making a cell; false, value untouched, for another kind of field
  // or a position out of range.
  bool ReadInteger(int64_t position, int number, int64_t& value) const;
  // The numbered fields of entry position the same way: cells[k] is field numbers[k]. Out
  // of range reads every one as empty.
  void ReadFields(int64_t position, std::span<const int> numbers, Cell* cells) const;

  // Whether an entry may hold a pointer in field number: for a reference field, false only
  // when no entry written since the queue was last emptied held one, so a caller releasing
  // what entries point to may skip reading them; true for any other field.
  bool MayHoldPointer(int number) const;

  // The change journal. No other queue of the process, even one made later at the same
  // address, ever shows a mark of this one: a mark tells which queue and which state, and a
  // mark of another queue reads as "everything".
  uint64_t Mark() const { return sequence_; }
  QueueChanges ChangesSince(uint64_t mark) const;
  // Which queue this is, never another queue's, for caches that must tell a queue from one
  // made later at its address; never 0.
  uint64_t Identity() const { return identity_; }

  // Heap bytes the queue holds for its entries and bookkeeping.
  std::size_t HeapBytes() const;

 private:
  struct KeyPart {
    int number;
    bool descending;
    friend bool operator==(const KeyPart&, const KeyPart&) = default;
  };
  using ResolvedKey = std::vector<KeyPart>;

  struct ReferenceField;
  static std::vector<ValueRef> FieldsOf(const Record& buffer);
  static std::vector<ReferenceField> ReferencesOf(const std::vector<ValueRef>& fields);
  bool Resolve(const Key& key, ResolvedKey& parts) const;
  bool ParseOrder(std::string_view order, ResolvedKey& parts) const;
  // The parts of an order text, parsed once per text (they depend only on the text and the
  // layout, which is the queue's for life); null, with the error set, when it does not parse.
  const ResolvedKey* OrderParts(std::string_view order) const;
  // The buffer's key fields, read once to compare many entries with, or an entry's; into
  // space the queue keeps, valid until the next call.
  const std::vector<Cell>& KeyCells(const ResolvedKey& key) const;
  const std::vector<Cell>& KeyCells(const ResolvedKey& key, const uint8_t* entry) const;
  int CompareEntry(const uint8_t* entry, const ResolvedKey& key,
                   const std::vector<Cell>& keyCells) const;
  // Field number of the entry against a key cell, as CompareEntry orders one part.
  int CompareField(const uint8_t* entry, int number, const Cell& keyCell) const;
  // The entry against the buffer as CompareEntry with the buffer's key cells, told without
  // cells when every part of the key is an integer field; false, order untouched, otherwise.
  bool CompareIntegerKey(const uint8_t* entry, const ResolvedKey& key, int& order) const;
  // Whether the entries are known to stand in that key's order: searched by halves then.
  bool InKeyOrder(const ResolvedKey& key) const;
  // The first entry whose comparison with the key passes; in key order passes must hold
  // from some entry on. The entry count when none passes.
  template <typename Passes>
  std::size_t FirstPassing(const ResolvedKey& key, const std::vector<Cell>& keyCells,
                           Passes passes) const;
  std::size_t FirstMatch(const ResolvedKey& key) const;
  std::size_t InsertionPoint(const ResolvedKey& key) const;
  void Insert(std::size_t index, const ResolvedKey* keptOrder);
  void SortBy(const ResolvedKey& key);
  // Whether the entry at index stands in order_ among its neighbours; its key cells are
  // the buffer's (which holds what the entry holds), or the entry's own with fromEntry.
  bool InOrderAt(std::size_t index, bool fromEntry = false) const;
  // Every entry in order_'s order; a whole pass, for checks after a sort.
  bool InOrderThroughout() const;
  void DropEntries();
  // The buffer's reference fields holding pointers now count as held by the entries.
  void NoteReferences();
  void ForgetReferences();
  void Journal(QueueChange::Kind kind, int64_t position);
  void JournalEverything();
  // The first of a range of marks no queue has had: a queue starts on one and takes another
  // when it has used up its own.
  static uint64_t NewMarkRange();
  bool MarkRangeUsedUp() const;

  LayoutPtr layout_;
  std::unique_ptr<DynamicRecord> ownBuffer_;
  Record* buffer_;
  std::vector<ValueRef> bufferFields_;
  EntryCodec codec_;
  // The buffer's reference fields, each with whether an entry written since the queue was
  // last emptied held a pointer there.
  struct ReferenceField {
    int number;
    const void* data;
    bool held;
  };
  std::vector<ReferenceField> references_;
  EntryStore store_;
  GapBuffer<uint8_t*> entries_;
  int64_t current_ = 0;
  // The key the entries are known to be ordered by (Sort, AddByKey): keyed reads and
  // inserts then search in O(log n).
  bool ordered_ = false;
  ResolvedKey order_;
  // The last keyed insert went before every entry (a hint: the entries decide).
  bool frontInserts_ = false;
  // The last order text that parsed, and its parts.
  mutable std::string parsedOrderText_;
  mutable ResolvedKey parsedOrder_;
  // Space for keyed statements: the key resolved, and its cells.
  ResolvedKey resolved_;
  mutable std::vector<Cell> keyCells_;
  // The first mark of the queue's first range.
  const uint64_t identity_ = NewMarkRange();
  // Journal: every change numbered above everythingAt_ is in journal_.
  uint64_t sequence_ = identity_;
  uint64_t everythingAt_ = identity_;
  std::vector<std::pair<uint64_t, QueueChange>> journal_;
};

}  // namespace rt
