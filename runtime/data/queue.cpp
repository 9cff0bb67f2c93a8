#include "runtime/data/queue.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>

#include "runtime/data/entry.h"
#include "runtime/data/error.h"
#include "runtime/text/text.h"

namespace rt {
namespace {

// Beyond this many changes since the oldest mark the journal says "everything".
constexpr std::size_t kJournalLimit = 4096;

// Marks come in ranges of this many, aligned to it; the process has 2^44 ranges to hand out.
// A queue that uses up its range takes a new one and reports "everything" once.
constexpr uint64_t kMarkRange = uint64_t{1} << 20;
// Range 0 is no queue's, so neither a mark nor an identity is ever 0.
std::atomic<uint64_t> nextMarkRange{kMarkRange};

// A read or write that found no entry to act on.
bool NoEntry() {
  SetError(EntryNotFound);
  return false;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Scans and sorts read the entries front to back, touching a separate block for each:
// asking for the blocks a few entries ahead hides most of the memory latency.
void PrefetchAhead(const GapBuffer<uint8_t*>& entries, std::size_t index) {
  constexpr std::size_t kAhead = 8;
  constexpr int kLines = 4;  // a typical wide row
  if (index + kAhead >= entries.Size()) return;
  const uint8_t* entry = entries[index + kAhead];
  for (int line = 0; line < kLines; ++line)
    __builtin_prefetch(entry + 64 * line);
}

// Numbers by value, texts by their collation: Compare, quicker for two integers.
int CompareKeyCells(const Cell& a, const Cell& b) {
  if (a.form == Cell::Form::Integer && b.form == Cell::Form::Integer) {
    return a.integer < b.integer ? -1 : (b.integer < a.integer ? 1 : 0);
  }
  return Compare(a, b);
}

// A text sort key: its first bytes, blank padded and most significant first, decide
// most comparisons without reaching into the entry.
struct TextKey {
  explicit TextKey(std::string_view view) : text(view) {
    for (std::size_t i = 0; i < sizeof(prefix); ++i) {
      prefix = prefix << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : ' ');
    }
  }

  friend bool operator<(const TextKey& a, const TextKey& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return CollateCompare(a.text, b.text) < 0;
  }

  uint64_t prefix = 0;
  std::string_view text;
};

// How a field's values are sorted: integers (DECIMAL scaled) and texts on their own
// keys, the rest as cells.
enum class Column : uint8_t { Integer, Text, Other };

Column ColumnOf(Kind kind) {
  switch (kind) {
    case Kind::String:
    case Kind::CString:
    case Kind::Memo:
    case Kind::Blob:
      return Column::Text;
    case Kind::Real:
    case Kind::Any:
    case Kind::Reference:
      return Column::Other;
    default:
      return Column::Integer;
  }
}

// Field number of every entry, in entry order (the entries are read front to back).
template <typename Make>
auto ReadColumn(const GapBuffer<uint8_t*>& entries, const EntryCodec& codec, int number,
                Make make) {
  std::vector<decltype(make(Cell()))> column;
  column.reserve(entries.Size());
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    PrefetchAhead(entries, i);
    column.push_back(make(codec.Read(entries[i], number)));
  }
  return column;
}

// Reorders order (entry indexes) stably by column[index].
template <typename T, typename Less>
void StablePass(std::vector<uint32_t>& order, const std::vector<T>& column, bool descending,
                Less less) {
  struct Item {
    T key;
    uint32_t index;
  };
  std::vector<Item> items;
  items.reserve(order.size());
  for (const uint32_t index : order)
    items.push_back({column[index], index});
  const auto before = [&](const Item& a, const Item& b) {
    return descending ? less(b.key, a.key) : less(a.key, b.key);
  };
  std::stable_sort(items.begin(), items.end(), before);
  for (std::size_t i = 0; i < items.size(); ++i)
    order[i] = items[i].index;
}

void SortPass(const GapBuffer<uint8_t*>& entries, const Layout& layout, const EntryCodec& codec,
              int number, bool descending, std::vector<uint32_t>& order) {
  switch (ColumnOf(layout.Field(number).type.kind)) {
    case Column::Integer: {
      const auto integer = [](const Cell& cell) { return cell.integer; };
      StablePass(order, ReadColumn(entries, codec, number, integer), descending,
                 std::less<int64_t>());
      break;
    }
    case Column::Text: {
      const auto text = [](const Cell& cell) { return TextKey(cell.text); };
      StablePass(order, ReadColumn(entries, codec, number, text), descending, std::less<TextKey>());
      break;
    }
    case Column::Other: {
      const auto cell = [](const Cell& value) { return value; };
      StablePass(order, ReadColumn(entries, codec, number, cell), descending,
                 [](const Cell& a, const Cell& b) { return Compare(a, b) < 0; });
      break;
    }
  }
}

}  // namespace

Queue::Queue(Record& buffer)
    : layout_(buffer.GetLayout()),
      buffer_(&buffer),
      bufferFields_(FieldsOf(buffer)),
      codec_(bufferFields_),
      references_(ReferencesOf(bufferFields_)) {
  buffer_->Clear();
}

Queue::Queue(LayoutPtr layout)
    : layout_(std::move(layout)),
      ownBuffer_(std::make_unique<DynamicRecord>(layout_)),
      buffer_(ownBuffer_.get()),
      bufferFields_(FieldsOf(*buffer_)),
      codec_(bufferFields_),
      references_(ReferencesOf(bufferFields_)) {
  buffer_->Clear();
}

Queue::~Queue() {
  DropEntries();
}

std::vector<Queue::ReferenceField> Queue::ReferencesOf(const std::vector<ValueRef>& fields) {
  std::vector<ReferenceField> references;
  for (std::size_t n = 0; n < fields.size(); ++n) {
    if (fields[n].Type().kind == Kind::Reference)
      references.push_back({static_cast<int>(n) + 1, fields[n].Data(), false});
  }
  return references;
}

std::vector<ValueRef> Queue::FieldsOf(const Record& buffer) {
  std::vector<ValueRef> fields;
  fields.reserve(static_cast<std::size_t>(buffer.Count()));
  for (int n = 1; n <= buffer.Count(); ++n)
    fields.push_back(buffer.Field(n));
  return fields;
}

Queue* Queue::New(LayoutPtr layout) {
  return layout ? new Queue(std::move(layout)) : nullptr;
}

Queue* Queue::New(const Queue* like) {
  return like ? new Queue(like->layout_) : nullptr;
}

void Queue::Dispose(Queue*& queue) {
  delete queue;
  queue = nullptr;
}

void Queue::DropEntries() {
  store_.Clear();
  ForgetReferences();
  entries_.Clear();
  current_ = 0;
  ordered_ = false;
  JournalEverything();
}

void Queue::Free() {
  DropEntries();
  ClearError();
}

void Queue::Release() {
  DropEntries();
  entries_.Release();
  codec_.Release();
  decltype(journal_)().swap(journal_);
  ClearError();
}

void Queue::ClearBuffer() {
  buffer_->Clear();
  ClearError();
}

bool Queue::GetAt(int64_t position) {
  if (position < 1 || position > Records()) return NoEntry();
  codec_.Decode(entries_[position - 1]);
  current_ = position;
  ClearError();
  return true;
}

bool Queue::GetByKey(const Key& key) {
  ResolvedKey& parts = resolved_;
  parts.clear();
  if (!Resolve(key, parts)) return false;
  const std::size_t index = FirstMatch(parts);
  if (index == entries_.Size()) return NoEntry();
  return GetAt(static_cast<int64_t>(index) + 1);
}

void Queue::Add() {
  Insert(entries_.Size(), nullptr);
  ClearError();
}

void Queue::AddAt(int64_t position) {
  const int64_t index = std::clamp<int64_t>(position - 1, 0, Records());
  Insert(static_cast<std::size_t>(index), nullptr);
  ClearError();
}

bool Queue::AddByKey(const Key& key) {
  ResolvedKey& parts = resolved_;
  parts.clear();
  if (!Resolve(key, parts)) return false;
  Insert(InsertionPoint(parts), &parts);
  ClearError();
  return true;
}

bool Queue::AddByOrder(std::string_view order) {
  const ResolvedKey* parts = OrderParts(order);
  if (parts == nullptr) {
    const int code = ErrorCode();
    const std::string text = ErrorText();
    Insert(entries_.Size(), nullptr);
    SetError(code, text);
    return false;
  }
  Insert(InsertionPoint(*parts), parts);
  ClearError();
  return true;
}

bool Queue::AddEntryAt(int64_t position, const Queue& from, int64_t fromPosition) {
  if (fromPosition < 1 || fromPosition > from.Records()) return NoEntry();
  if (from.layout_ != layout_ && !from.layout_->SameShape(*layout_)) {
    SetError(DifferentLayouts);
    return false;
  }
  // A block holds its entry and at most the store's rounding: copied whole it costs what
  // its original costs.
  uint8_t* const source = from.entries_[fromPosition - 1];
  const std::size_t bytes = from.store_.Capacity(source);
  uint8_t* const block = store_.Allocate(bytes);
  std::memcpy(block, source, bytes);
  // Same shape, same reference fields: the copy may hold what the other queue's entries may.
  for (std::size_t r = 0; r < references_.size(); ++r)
    references_[r].held = references_[r].held || from.references_[r].held;
  const std::size_t index =
      static_cast<std::size_t>(std::clamp<int64_t>(position - 1, 0, Records()));
  entries_.Insert(index, block);
  current_ = static_cast<int64_t>(index) + 1;
  ordered_ = ordered_ && InOrderAt(index, true);
  Journal(QueueChange::Kind::Inserted, current_);
  ClearError();
  return true;
}

bool Queue::Put() {
  if (current_ == 0) return NoEntry();
  const std::string_view bytes = codec_.Encode();
  const std::size_t index = static_cast<std::size_t>(current_ - 1);
  uint8_t*& block = entries_[index];
  if (!store_.Fits(block, bytes.size())) {
    store_.Free(block);
    block = store_.Allocate(bytes.size());
  }
  std::memcpy(block, bytes.data(), bytes.size());
  NoteReferences();
  ordered_ = ordered_ && InOrderAt(index);
  Journal(QueueChange::Kind::Put, current_);
  ClearError();
  return true;
}

bool Queue::Delete() {
  if (current_ == 0) return NoEntry();
  const std::size_t index = static_cast<std::size_t>(current_ - 1);
  store_.Free(entries_[index]);
  entries_.Erase(index);
  // The last entry gone, the store's chunks go with it.
  if (entries_.Size() == 0) {
    store_.Clear();
    ForgetReferences();
  }
  Journal(QueueChange::Kind::Deleted, current_);
  current_ = 0;
  ClearError();
  return true;
}

bool Queue::Sort(const Key& key) {
  ResolvedKey parts;
  if (!Resolve(key, parts)) return false;
  SortBy(parts);
  ClearError();
  return true;
}

bool Queue::Sort(std::string_view order) {
  const ResolvedKey* parts = OrderParts(order);
  if (parts == nullptr) return false;
  SortBy(*parts);
  ClearError();
  return true;
}

Cell Queue::Read(int64_t position, int number) const {
  if (position < 1 || position > Records()) return {};
  return codec_.Read(entries_[position - 1], number);
}

void Queue::ReadAll(int64_t position, std::vector<Cell>& cells) const {
  if (position < 1 || position > Records()) {
    cells.clear();
    return;
  }
  codec_.ReadAll(entries_[position - 1], cells);
}

void Queue::ReadFields(int64_t position, std::span<const int> numbers, Cell* cells) const {
  if (position < 1 || position > Records()) {
    std::fill_n(cells, numbers.size(), Cell());
    return;
  }
  codec_.ReadFields(entries_[position - 1], numbers, cells);
}

bool Queue::ReadInteger(int64_t position, int number, int64_t& value) const {
  if (position < 1 || position > Records()) return false;
  return codec_.ReadInteger(entries_[position - 1], number, value);
}

bool Queue::MayHoldPointer(int number) const {
  for (const ReferenceField& field : references_) {
    if (field.number == number) return field.held;
  }
  return true;
}

void Queue::NoteReferences() {
  for (ReferenceField& field : references_) {
    const void* pointer = nullptr;
    std::memcpy(&pointer, field.data, sizeof(pointer));
    field.held = field.held || pointer != nullptr;
  }
}

void Queue::ForgetReferences() {
  for (ReferenceField& field : references_)
    field.held = false;
}

QueueChanges Queue::ChangesSince(uint64_t mark) const {
  QueueChanges result;
  if (mark < everythingAt_ || mark > sequence_) {
    result.everything = true;
    return result;
  }
  // The journal is in sequence order: skip what the caller has seen without visiting it.
  auto first =
      std::upper_bound(journal_.begin(), journal_.end(), mark,
                       [](uint64_t seen, const auto& entry) { return seen < entry.first; });
  for (; first != journal_.end(); ++first)
    result.changes.push_back(first->second);
  return result;
}

std::size_t Queue::HeapBytes() const {
  const auto block = [](std::size_t bytes) {
    return bytes == 0 ? 0 : std::max<std::size_t>(bytes + sizeof(std::size_t), 32);
  };
  return store_.HeapBytes() + block(entries_.Capacity() * sizeof(uint8_t*)) +
         block(codec_.HeapBytes()) + block(journal_.capacity() * sizeof(journal_[0]));
}

bool Queue::Resolve(const Key& key, ResolvedKey& parts) const {
  for (const KeyField& field : key) {
    int number = 0;
    if (const int* byNumber = std::get_if<int>(&field.field)) {
      number = *byNumber >= 1 && *byNumber <= layout_->Count() ? *byNumber : 0;
    } else if (const auto* member = std::get_if<const FieldBase*>(&field.field)) {
      number = buffer_->FieldNumber(**member);
    } else {
      number = layout_->Find(std::get<std::string_view>(field.field));
    }
    if (number == 0) {
      SetError(UnknownField);
      return false;
    }
    parts.push_back({number, field.descending});
  }
  if (parts.empty()) {
    SetError(UnknownField);
    return false;
  }
  return true;
}

bool Queue::ParseOrder(std::string_view order, ResolvedKey& parts) const {
  std::string item;
  for (std::size_t start = 0; start <= order.size();) {
    const std::size_t comma = std::min(order.find(',', start), order.size());
    item.clear();
    for (char c : order.substr(start, comma - start)) {
      if (!IsBlank(c)) item.push_back(c);
    }
    start = comma + 1;
    const bool descending = !item.empty() && item[0] == '-';
    const std::string_view label =
        std::string_view(item).substr(!item.empty() && (item[0] == '-' || item[0] == '+'));
    if (label.empty()) {
      SetError(BadOrderText);
      return false;
    }
    const int number = layout_->Find(label);
    if (number == 0) {
      SetError(UnknownField, "Unknown field " + std::string(label));
      return false;
    }
    parts.push_back({number, descending});
  }
  return true;
}

const Queue::ResolvedKey* Queue::OrderParts(std::string_view order) const {
  if (!parsedOrder_.empty() && order == parsedOrderText_) return &parsedOrder_;
  ResolvedKey parts;
  if (!ParseOrder(order, parts)) return nullptr;
  parsedOrderText_ = order;
  parsedOrder_ = std::move(parts);
  return &parsedOrder_;
}

const std::vector<Cell>& Queue::KeyCells(const ResolvedKey& key) const {
  keyCells_.clear();
  for (const KeyPart& part : key)
    keyCells_.push_back(bufferFields_[part.number - 1].Read());
  return keyCells_;
}

const std::vector<Cell>& Queue::KeyCells(const ResolvedKey& key, const uint8_t* entry) const {
  keyCells_.clear();
  for (const KeyPart& part : key)
    keyCells_.push_back(codec_.Read(entry, part.number));
  return keyCells_;
}

int Queue::CompareEntry(const uint8_t* entry, const ResolvedKey& key,
                        const std::vector<Cell>& keyCells) const {
  for (std::size_t k = 0; k < key.size(); ++k) {
    const int order = CompareField(entry, key[k].number, keyCells[k]);
    if (order != 0) return key[k].descending ? -order : order;
  }
  return 0;
}

int Queue::CompareField(const uint8_t* entry, int number, const Cell& keyCell) const {
  // A text or an integer against a key cell of its own form compares as their cells would,
  // read straight from the entry.
  if (keyCell.form == Cell::Form::Text) {
    std::string_view text;
    if (codec_.ReadText(entry, number, text)) return CollateCompare(text, keyCell.text);
  } else if (keyCell.form == Cell::Form::Integer) {
    int64_t value = 0;
    if (codec_.ReadInteger(entry, number, value)) {
      return value < keyCell.integer ? -1 : (keyCell.integer < value ? 1 : 0);
    }
  }
  return CompareKeyCells(codec_.Read(entry, number), keyCell);
}

bool Queue::CompareIntegerKey(const uint8_t* entry, const ResolvedKey& key, int& order) const {
  int found = 0;
  for (const KeyPart& part : key) {
    if (!codec_.CompareInteger(entry, part.number, found)) return false;
    if (found != 0) {
      order = part.descending ? -found : found;
      return true;
    }
  }
  order = 0;
  return true;
}

bool Queue::InKeyOrder(const ResolvedKey& key) const {
  return ordered_ && order_ == key;
}

template <typename Passes>
std::size_t Queue::FirstPassing(const ResolvedKey& key, const std::vector<Cell>& keyCells,
                                Passes passes) const {
  const std::size_t count = entries_.Size();
  if (InKeyOrder(key)) {
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      (passes(CompareEntry(entries_[middle], key, keyCells)) ? high = middle : low = middle + 1);
    }
    return low;
  }
  for (std::size_t i = 0; i < count; ++i) {
    PrefetchAhead(entries_, i);
    if (passes(CompareEntry(entries_[i], key, keyCells))) return i;
  }
  return count;
}

std::size_t Queue::FirstMatch(const ResolvedKey& key) const {
  const std::vector<Cell>& keyCells = KeyCells(key);
  // In key order the first match is where the entries stop being below the key.
  const std::size_t at = InKeyOrder(key)
                             ? FirstPassing(key, keyCells, [](int order) { return order >= 0; })
                             : FirstPassing(key, keyCells, [](int order) { return order == 0; });
  const bool found = at < entries_.Size() && CompareEntry(entries_[at], key, keyCells) == 0;
  return found ? at : entries_.Size();
}

std::size_t Queue::InsertionPoint(const ResolvedKey& key) const {
  // Keys given out in rising order (item and snapshot numbers) go after the last entry, and
  // rows read against their sort before the first: told by one comparison each instead of a
  // search through entries spread over the heap. An integer key is compared with the last
  // entry without reading the buffer's cells.
  const std::size_t count = entries_.Size();
  const bool inOrder = count > 0 && InKeyOrder(key);
  int last = 0;
  const bool integers = inOrder && CompareIntegerKey(entries_[count - 1], key, last);
  if (integers && last <= 0) return count;
  const std::vector<Cell>& keyCells = KeyCells(key);
  if (inOrder) {
    // Rows read against their sort come one before another: the first entry is asked first.
    if (frontInserts_ && CompareEntry(entries_[0], key, keyCells) > 0) return 0;
    if (!integers) last = CompareEntry(entries_[count - 1], key, keyCells);
    if (last <= 0) return count;
    if (!frontInserts_ && CompareEntry(entries_[0], key, keyCells) > 0) return 0;
  }
  return FirstPassing(key, keyCells, [](int order) { return order > 0; });
}

void Queue::Insert(std::size_t index, const ResolvedKey* keptOrder) {
  const bool wasEmpty = entries_.Size() == 0;
  const std::string_view bytes = codec_.Encode();
  uint8_t* block = store_.Allocate(bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  NoteReferences();
  entries_.Insert(index, block);
  current_ = static_cast<int64_t>(index) + 1;
  frontInserts_ = keptOrder != nullptr && index == 0;
  const bool inKeyOrder = keptOrder != nullptr && InKeyOrder(*keptOrder);
  if (keptOrder != nullptr && (wasEmpty || inKeyOrder)) {
    ordered_ = true;
    if (!inKeyOrder) order_ = *keptOrder;
    // Keyed reads search by halves from now on: a misplaced entry would hide others.
    assert(InOrderAt(index));
  } else {
    ordered_ = ordered_ && InOrderAt(index);
  }
  Journal(QueueChange::Kind::Inserted, current_);
}

bool Queue::InOrderAt(std::size_t index, bool fromEntry) const {
  const std::vector<Cell>& keyCells =
      fromEntry ? KeyCells(order_, entries_[index]) : KeyCells(order_);
  if (index > 0 && CompareEntry(entries_[index - 1], order_, keyCells) > 0) return false;
  return index + 1 >= entries_.Size() || CompareEntry(entries_[index + 1], order_, keyCells) >= 0;
}

void Queue::SortBy(const ResolvedKey& key) {
  const std::size_t count = entries_.Size();
  std::vector<uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  // Parts from the last to the first, each pass stable: ties keep the order the later
  // parts gave them, which is the order of the whole key.
  for (auto part = key.rbegin(); part != key.rend(); ++part)
    SortPass(entries_, *layout_, codec_, part->number, part->descending, order);
  std::vector<uint8_t*> handles(count);
  for (std::size_t i = 0; i < count; ++i)
    handles[i] = entries_[order[i]];
  const int64_t current = current_;
  entries_.Clear();
  for (std::size_t i = 0; i < count; ++i) {
    entries_.Insert(i, handles[i]);
    if (static_cast<int64_t>(order[i]) + 1 == current) current_ = static_cast<int64_t>(i) + 1;
  }
  ordered_ = true;
  order_ = key;
  assert(current_ >= 0 && current_ <= Records());
  assert(InOrderThroughout());
  JournalEverything();
}

bool Queue::InOrderThroughout() const {
  std::vector<Cell> previous(order_.size());
  for (std::size_t i = 1; i < entries_.Size(); ++i) {
    for (std::size_t k = 0; k < order_.size(); ++k)
      previous[k] = codec_.Read(entries_[i - 1], order_[k].number);
    if (CompareEntry(entries_[i], order_, previous) < 0) return false;
  }
  return true;
}

void Queue::Journal(QueueChange::Kind kind, int64_t position) {
  // Lists follow these positions into their own mirrors of the entries.
  assert(position >= 1 && position <= Records() + (kind == QueueChange::Kind::Deleted ? 1 : 0));
  if (MarkRangeUsedUp()) [[unlikely]] {
    JournalEverything();
    return;
  }
  ++sequence_;
  if (journal_.size() >= kJournalLimit) {
    // The older half is forgotten: marks taken before it see "everything".
    const std::size_t dropped = kJournalLimit / 2;
    everythingAt_ = journal_[dropped - 1].first;
    journal_.erase(journal_.begin(), journal_.begin() + dropped);
  }
  journal_.push_back({sequence_, QueueChange{kind, position}});
}

void Queue::JournalEverything() {
  if (MarkRangeUsedUp()) sequence_ = NewMarkRange();
  everythingAt_ = ++sequence_;
  journal_.clear();
}

uint64_t Queue::NewMarkRange() {
  return nextMarkRange.fetch_add(kMarkRange, std::memory_order_relaxed);
}

bool Queue::MarkRangeUsedUp() const {
  return ((sequence_ + 1) & (kMarkRange - 1)) == 0;
}

}  // namespace rt
