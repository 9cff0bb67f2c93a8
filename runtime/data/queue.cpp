#include "runtime/data/queue.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "runtime/data/entry.h"
#include "runtime/data/error.h"

namespace rt {
namespace {

// Beyond this many changes since the oldest mark the journal says "everything".
constexpr std::size_t kJournalLimit = 256;

// glibc keeps one size word in front of every block.
std::size_t BlockCost(void* block) {
  return malloc_usable_size(block) + sizeof(std::size_t);
}

uint8_t* NewBlock(const std::string& bytes, std::size_t& total) {
  void* block = std::malloc(std::max<std::size_t>(bytes.size(), 1));
  if (block == nullptr) throw std::bad_alloc();
  std::memcpy(block, bytes.data(), bytes.size());
  total += BlockCost(block);
  return static_cast<uint8_t*>(block);
}

void FreeBlock(uint8_t* block, std::size_t& total) {
  total -= BlockCost(block);
  std::free(block);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

Queue::Queue(Record& buffer) : layout_(buffer.GetLayout()), buffer_(&buffer) {
  Attach();
}

Queue::Queue(LayoutPtr layout)
    : layout_(std::move(layout)),
      ownBuffer_(std::make_unique<DynamicRecord>(layout_)),
      buffer_(ownBuffer_.get()) {
  Attach();
}

Queue::~Queue() {
  DropEntries();
}

void Queue::Attach() {
  for (int n = 1; n <= buffer_->Count(); ++n)
    bufferFields_.push_back(buffer_->Field(n));
  buffer_->Clear();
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
  for (std::size_t i = 0; i < entries_.Size(); ++i)
    FreeBlock(entries_[i], entryBytes_);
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
  std::string().swap(scratch_);
  decltype(journal_)().swap(journal_);
  ClearError();
}

void Queue::ClearBuffer() {
  buffer_->Clear();
  ClearError();
}

bool Queue::GetAt(int64_t position) {
  if (position < 1 || position > Records()) {
    SetError(EntryNotFound);
    return false;
  }
  DecodeEntry(entries_[position - 1], bufferFields_);
  current_ = position;
  ClearError();
  return true;
}

bool Queue::GetByKey(const Key& key) {
  ResolvedKey parts;
  if (!Resolve(key, parts)) return false;
  const std::size_t index = FirstMatch(parts);
  if (index == entries_.Size()) {
    SetError(EntryNotFound);
    return false;
  }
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
  ResolvedKey parts;
  if (!Resolve(key, parts)) return false;
  Insert(InsertionPoint(parts), &parts);
  ClearError();
  return true;
}

bool Queue::AddByOrder(std::string_view order) {
  ResolvedKey parts;
  if (!ParseOrder(order, parts)) {
    const int code = ErrorCode();
    const std::string text = ErrorText();
    Insert(entries_.Size(), nullptr);
    SetError(code, text);
    return false;
  }
  Insert(InsertionPoint(parts), &parts);
  ClearError();
  return true;
}

bool Queue::Put() {
  if (current_ == 0) {
    SetError(EntryNotFound);
    return false;
  }
  scratch_.clear();
  EncodeEntry(bufferFields_, scratch_);
  const std::size_t index = static_cast<std::size_t>(current_ - 1);
  FreeBlock(entries_[index], entryBytes_);
  entries_[index] = NewBlock(scratch_, entryBytes_);
  ordered_ = ordered_ && InOrderAt(index);
  Journal(QueueChange::Kind::Put, current_);
  ClearError();
  return true;
}

bool Queue::Delete() {
  if (current_ == 0) {
    SetError(EntryNotFound);
    return false;
  }
  const std::size_t index = static_cast<std::size_t>(current_ - 1);
  FreeBlock(entries_[index], entryBytes_);
  entries_.Erase(index);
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
  ResolvedKey parts;
  if (!ParseOrder(order, parts)) return false;
  SortBy(parts);
  ClearError();
  return true;
}

Cell Queue::Read(int64_t position, int number) const {
  if (position < 1 || position > Records()) return {};
  return ReadEntryField(entries_[position - 1], *layout_, number);
}

QueueChanges Queue::ChangesSince(uint64_t mark) const {
  QueueChanges result;
  if (mark < everythingAt_) {
    result.everything = true;
    return result;
  }
  for (const auto& [sequence, change] : journal_) {
    if (sequence > mark) result.changes.push_back(change);
  }
  return result;
}

std::size_t Queue::HeapBytes() const {
  const auto block = [](std::size_t bytes) {
    return bytes == 0 ? 0 : std::max<std::size_t>(bytes + sizeof(std::size_t), 32);
  };
  const std::size_t text = scratch_.capacity() > 15 ? block(scratch_.capacity() + 1) : 0;
  return entryBytes_ + block(entries_.Capacity() * sizeof(uint8_t*)) + text +
         block(journal_.capacity() * sizeof(journal_[0]));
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

int Queue::CompareToBuffer(const uint8_t* entry, const ResolvedKey& key) const {
  for (const KeyPart& part : key) {
    const int order = Compare(ReadEntryField(entry, *layout_, part.number),
                              bufferFields_[part.number - 1].Read());
    if (order != 0) return part.descending ? -order : order;
  }
  return 0;
}

std::size_t Queue::FirstMatch(const ResolvedKey& key) const {
  const std::size_t count = entries_.Size();
  if (ordered_ && order_ == key) {
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      (CompareToBuffer(entries_[middle], key) < 0 ? low = middle + 1 : high = middle);
    }
    return low < count && CompareToBuffer(entries_[low], key) == 0 ? low : count;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (CompareToBuffer(entries_[i], key) == 0) return i;
  }
  return count;
}

std::size_t Queue::InsertionPoint(const ResolvedKey& key) const {
  const std::size_t count = entries_.Size();
  if (ordered_ && order_ == key) {
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      (CompareToBuffer(entries_[middle], key) <= 0 ? low = middle + 1 : high = middle);
    }
    return low;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (CompareToBuffer(entries_[i], key) > 0) return i;
  }
  return count;
}

void Queue::Insert(std::size_t index, const ResolvedKey* keptOrder) {
  const bool wasEmpty = entries_.Size() == 0;
  scratch_.clear();
  EncodeEntry(bufferFields_, scratch_);
  entries_.Insert(index, NewBlock(scratch_, entryBytes_));
  current_ = static_cast<int64_t>(index) + 1;
  if (keptOrder != nullptr && (wasEmpty || (ordered_ && order_ == *keptOrder))) {
    ordered_ = true;
    order_ = *keptOrder;
  } else {
    ordered_ = ordered_ && InOrderAt(index);
  }
  Journal(QueueChange::Kind::Inserted, current_);
}

bool Queue::InOrderAt(std::size_t index) const {
  // The buffer holds what the entry at index holds.
  if (index > 0 && CompareToBuffer(entries_[index - 1], order_) > 0) return false;
  return index + 1 >= entries_.Size() || CompareToBuffer(entries_[index + 1], order_) >= 0;
}

void Queue::SortBy(const ResolvedKey& key) {
  const std::size_t count = entries_.Size();
  const std::size_t width = key.size();
  // Keys are read once; text cells view into the entries, which do not move.
  std::vector<Cell> cells(count * width);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t k = 0; k < width; ++k) {
      cells[i * width + k] = ReadEntryField(entries_[i], *layout_, key[k].number);
    }
  }
  std::vector<uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    for (std::size_t k = 0; k < width; ++k) {
      const Cell& x = cells[a * width + k];
      const Cell& y = cells[b * width + k];
      const bool integers = x.form == Cell::Form::Integer && y.form == Cell::Form::Integer;
      int result =
          integers ? (x.integer < y.integer ? -1 : (y.integer < x.integer ? 1 : 0)) : Compare(x, y);
      if (result != 0) return key[k].descending ? result > 0 : result < 0;
    }
    return false;
  });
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
  JournalEverything();
}

void Queue::Journal(QueueChange::Kind kind, int64_t position) {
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
  everythingAt_ = ++sequence_;
  journal_.clear();
}

}  // namespace rt
