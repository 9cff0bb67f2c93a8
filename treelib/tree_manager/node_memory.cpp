#include "treelib/tree_manager/node_memory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/data/field_pair_list.h"
#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/text/text.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

bool SamePosition(std::string_view a, std::string_view b) {
  return rt::CollateCompare(a, b) == 0;
}

std::string Clipped(std::string_view text) {
  return std::string(rt::Clip(text));
}

// A position is at most kPositionSize long, so two bytes hold its length.
constexpr std::size_t kLengthBytes = PositionSnapshot::kLengthBytes;
static_assert(kPositionSize < (1 << (8 * kLengthBytes)));

}  // namespace

// Position snapshots.

PositionSnapshot::PositionSnapshot(const PositionSnapshot& other)
    : memory_(std::pmr::get_default_resource()) {
  Reserve(other.size_);
  if (other.size_ != 0) std::memcpy(text_, other.text_, other.size_);
  size_ = other.size_;
}

PositionSnapshot::PositionSnapshot(std::pmr::memory_resource* memory, std::string_view text,
                                   InBlock)
    : memory_(memory),
      text_(reinterpret_cast<char*>(this + 1)),
      size_(static_cast<uint32_t>(text.size())),
      inBlock_(size_) {
  if (size_ != 0) std::memcpy(text_, text.data(), size_);
}

PositionSnapshot* PositionSnapshot::HeapCopy(const PositionSnapshot& other) {
  void* block = ::operator new(sizeof(PositionSnapshot) + other.size_);
  return ::new (block) PositionSnapshot(std::pmr::get_default_resource(), other.Text(), InBlock{});
}

PositionSnapshot* PositionSnapshot::Make(std::pmr::memory_resource* memory, std::string_view text) {
  void* block = memory->allocate(sizeof(PositionSnapshot) + text.size(), alignof(PositionSnapshot));
  return ::new (block) PositionSnapshot(memory, text, InBlock{});
}

void PositionSnapshot::Dispose(PositionSnapshot* snapshot) {
  std::pmr::memory_resource* memory = snapshot->memory_;
  const std::size_t bytes = sizeof(PositionSnapshot) + snapshot->inBlock_;
  snapshot->~PositionSnapshot();
  memory->deallocate(snapshot, bytes, alignof(PositionSnapshot));
}

std::size_t PositionSnapshot::KeptLength(std::string_view position) {
  return rt::Clip(position.substr(0, kPositionSize)).size();
}

void PositionSnapshot::LayOutAppended(std::string& text, std::size_t start) {
  const std::size_t at = start + kLengthBytes;
  const std::size_t length = KeptLength(std::string_view(text).substr(at));
  text.resize(at + length);
  text[start] = static_cast<char>(length & 0xFF);
  text[start + 1] = static_cast<char>(length >> 8);
}

PositionSnapshot::~PositionSnapshot() {
  if (capacity_ != 0) memory_->deallocate(text_, capacity_, 1);
}

void PositionSnapshot::Reserve(std::size_t size) {
  if (size <= capacity_) return;
  constexpr std::size_t kFirstBlock = 16;
  const std::size_t capacity = std::max({size, std::size_t{capacity_} * 2, kFirstBlock});
  auto* text = static_cast<char*>(memory_->allocate(capacity, 1));
  if (size_ != 0) std::memcpy(text, text_, size_);
  if (capacity_ != 0) memory_->deallocate(text_, capacity_, 1);
  text_ = text;
  capacity_ = static_cast<uint32_t>(capacity);
}

void PositionSnapshot::Add(std::string_view position) {
  position = position.substr(0, KeptLength(position));
  const auto length = static_cast<uint16_t>(position.size());
  Reserve(size_ + kLengthBytes + position.size());
  text_[size_++] = static_cast<char>(length & 0xFF);
  text_[size_++] = static_cast<char>(length >> 8);
  if (!position.empty()) std::memcpy(text_ + size_, position.data(), position.size());
  size_ += static_cast<uint32_t>(position.size());
}

std::size_t PositionSnapshot::HeapBytes() const {
  const auto block = [](std::size_t bytes) {
    return std::max<std::size_t>(bytes + sizeof(std::size_t), 32);
  };
  const std::size_t own = block(sizeof(PositionSnapshot) + inBlock_);
  return capacity_ == 0 ? own : own + block(capacity_);
}

int64_t PositionSnapshot::Records() const {
  const std::string_view text = Text();
  int64_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    const auto low = static_cast<unsigned char>(text[at]);
    const auto high = static_cast<unsigned char>(text[at + 1]);
    at += kLengthBytes + (low | (high << 8));
  }
  return count;
}

std::string_view PositionSnapshot::Position(int64_t n) const {
  const std::string_view text = Text();
  std::size_t at = 0;
  for (int64_t i = 1; at < text.size(); ++i) {
    const auto low = static_cast<unsigned char>(text[at]);
    const auto high = static_cast<unsigned char>(text[at + 1]);
    const std::size_t length = low | (high << 8);
    if (i == n) return text.substr(at + kLengthBytes, length);
    at += kLengthBytes + length;
  }
  return {};
}

int SnapshotsEqual(const PositionSnapshot* a, const PositionSnapshot* b) {
  if (a == nullptr || b == nullptr) return 0;
  return a->SameAs(*b) ? 1 : 0;
}

const rt::Key& SnapshotKey() {
  static const rt::Key key{1};
  return key;
}

std::string QueueRowPosition(ViewFileQueue& viewFiles, int64_t row) {
  std::string position;
  AppendQueueRowPosition(viewFiles, row, position);
  return position;
}

void AppendQueueRowPosition(ViewFileQueue& viewFiles, int64_t row, std::string& text) {
  if (!viewFiles.GetAt(row)) return;
  rt::FileInstance* file = viewFiles.record.F.Get();
  if (file == nullptr) return;
  rt::KeyInstance* key = viewFiles.record.K.Get();
  if (viewFiles.record.ISKEY != 0 && key != nullptr) {
    file->AppendPosition(*key, text);
  } else {
    file->AppendPosition(text);
  }
}

// Life of the memory.

NodeMemory::~NodeMemory() {
  // Snapshots hang off the memory by reference; a tree never torn down still releases them.
  ForgetMemory();
}

void NodeMemory::MakeMemoryQueues() {
  keys_ = {};
  ENQ = std::make_unique<ExpandedNodeQueue>();
  RSQ = std::make_unique<SelectionMemoryQueue>();
  PQL = std::make_unique<PositionSnapshotList>();
}

void NodeMemory::ForgetMemory() {
  if (PQL) FreeAllPositionSnapshots();
  if (ENQ) ForgetAllExpanded();
}

void NodeMemory::DisposeMemoryQueues() {
  keys_ = {};
  FreeQueue(ENQ, true);
  FreeQueue(RSQ, true);
  FreeQueue(PQL, true);
}

// Lookups.

int NodeMemory::IsRememberedPosition(int sectionId, std::string_view position) {
  // Not remembered (every row of a level without open nodes, most rows of one with them):
  // the miss a keyed read reports, without building its key.
  if (!MayHoldKey(sectionId, position)) return NotRemembered();
  ENQ->record.SECTIONID = static_cast<uint16_t>(sectionId);
  ENQ->record.POSITION = position;
  return ENQ->GetByKey({ENQ->record.SECTIONID, ENQ->record.POSITION}) ? 1 : 0;
}

// The key as ENQ compares it: the section id as its USHORT keeps it, the position cut to
// its field and without trailing blanks.
NodeMemory::Key NodeMemory::KeyOf(int sectionId, std::string_view position) {
  if (position.size() > kPositionSize)
    position = position.substr(0, rt::FitBytes(position, kPositionSize));
  const auto section = static_cast<uint16_t>(sectionId);
  const uint64_t text = std::hash<std::string_view>{}(rt::Clip(position));
  constexpr uint64_t kSpread = 0x9E3779B97F4A7C15ULL;
  return {section, text ^ (static_cast<uint64_t>(section) * kSpread)};
}

bool NodeMemory::KeyHashesCurrent() const {
  return keys_.mark == ENQ->Mark();
}

int NodeMemory::NotRemembered() {
  ENQ->GetAt(0);
  return 0;
}

bool NodeMemory::MayHoldSection(int sectionId) {
  if (!KeyHashesCurrent()) {
    keys_ = {ENQ->Mark(), {}, {}};
    for (int64_t i = 1; i <= ENQ->Records(); ++i)
      CountKey(EntryKey(i), 1);
  }
  const auto section = static_cast<uint16_t>(sectionId);
  return section < keys_.sections.size() && keys_.sections[section] > 0;
}

bool NodeMemory::MayHoldKey(int sectionId, std::string_view position) {
  return MayHoldSection(sectionId) && keys_.counts.Contains(KeyOf(sectionId, position).hash);
}

void NodeMemory::CountKey(const Key& key, int32_t change) {
  keys_.counts.Add(key.hash, change);
  if (key.section >= keys_.sections.size()) keys_.sections.resize(key.section + 1u, 0);
  int32_t& entries = keys_.sections[key.section];
  entries = std::max(entries + change, 0);
  keys_.mark = ENQ->Mark();
}

NodeMemory::Key NodeMemory::EntryKey(int64_t position) const {
  const int section = ENQ->Buffer().FieldNumber(ENQ->record.SECTIONID);
  const int text = ENQ->Buffer().FieldNumber(ENQ->record.POSITION);
  return KeyOf(static_cast<int>(rt::AsInteger(ENQ->Read(position, section))),
               ENQ->Read(position, text).text);
}

template <typename Matches>
int NodeMemory::FindAmongEqual(int sectionId, std::string_view position, Matches matches) {
  // Clipped once: a blank padded position would be compared byte by byte with each entry.
  position = rt::Clip(position);
  for (int64_t i = ENQ->Pointer(); ENQ->GetAt(i); ++i) {
    if (ENQ->record.SECTIONID != sectionId ||
        !SamePosition(ENQ->record.POSITION.View(), position)) {
      return 0;
    }
    if (matches()) return 1;
  }
  return 0;
}

int NodeMemory::FindExpanded(int sectionId, int32_t snapshot, std::string_view position) {
  const int remembered = IsRememberedPosition(sectionId, position);
  if (remembered == 0 || snapshot == 0) return remembered;
  return FindAmongEqual(sectionId, position, [&] { return ENQ->record.PQITEM == snapshot; });
}

int NodeMemory::FindExpandedInSnapshot(int sectionId, const PositionSnapshot* snapshot,
                                       std::string_view position) {
  if (IsRememberedPosition(sectionId, position) == 0) return 0;
  return FindAmongEqual(sectionId, position,
                        [&] { return SnapshotsEqual(snapshot, ENQ->record.PQ.Get()) != 0; });
}

int NodeMemory::IsRowRemembered() {
  ENQ->ClearBuffer();
  PQL->ClearBuffer();
  return FindExpanded(tree_.GetSectionIdField(), tree_.GetPosQField(), tree_.GetPositionField());
}

// Remembering and forgetting.

void NodeMemory::RememberExpanded(int sectionId, int32_t snapshot, std::string_view position) {
  if (FindExpanded(sectionId, snapshot, position) != 0) return;
  AddExpanded(sectionId, snapshot, position);
}

void NodeMemory::AddExpanded(int sectionId, int32_t snapshot, std::string_view position) {
  ENQ->ClearBuffer();
  ENQ->record.POSITION = rt::Clip(position);
  ENQ->record.SECTIONID = static_cast<uint16_t>(sectionId);
  ENQ->record.PQITEM = snapshot;
  ENQ->record.PQ = nullptr;
  const bool counted = KeyHashesCurrent();
  ENQ->AddByKey({ENQ->record.SECTIONID, ENQ->record.POSITION});
  if (counted) CountKey(KeyOf(ENQ->record.SECTIONID, ENQ->record.POSITION.View()), 1);
  ENQ->ClearBuffer();
}

void NodeMemory::RememberRow(int64_t row) {
  if (!tree_.TREEQ->GetAt(row)) return;
  RememberExpanded(tree_.GetSectionIdField(), tree_.GetPosQField(),
                   Clipped(tree_.GetPositionField()));
}

void NodeMemory::RememberBufferRow() {
  if (IsRowRemembered() != 0 || tree_.TREEQ->Pointer() == 0) return;
  AddExpanded(tree_.GetSectionIdField(), tree_.GetPosQField(), Clipped(tree_.GetPositionField()));
}

void NodeMemory::ForgetExpandedEntry(int releaseSnapshot) {
  if (ENQ->Pointer() == 0) return;
  if (PositionSnapshot* attached = ENQ->record.PQ.Get()) {
    delete attached;
    ENQ->record.PQ = nullptr;
  } else if (releaseSnapshot != 0 && ENQ->record.PQITEM != 0) {
    FreePositionSnapshot(ENQ->record.PQITEM);
  }
  const bool counted = KeyHashesCurrent();
  const Key key = counted ? EntryKey(ENQ->Pointer()) : Key{};
  ENQ->Delete();
  if (counted) CountKey(key, -1);
  ENQ->ClearBuffer();
}

// Only attached snapshots are the memory's own; a live node's stays with its row. Each is
// read where it stands, and only when one may be there (live nodes carry none), and the
// queue is emptied at once, not entry by entry.
void NodeMemory::ForgetAllExpanded() {
  const int snapshots = ENQ->Buffer().FieldNumber(ENQ->record.PQ);
  const int64_t holding = ENQ->MayHoldPointer(snapshots) ? ENQ->Records() : 0;
  for (int64_t i = 1; i <= holding; ++i)
    delete static_cast<const PositionSnapshot*>(ENQ->Read(i, snapshots).pointer);
  ENQ->Free();
  ENQ->ClearBuffer();
  keys_ = {ENQ->Mark(), {}, {}};
}

// Snapshots.

// The positions are laid out in the memory's own text, then the snapshot is made in one
// block with a copy of it.
int32_t NodeMemory::SnapshotPositions(ViewFileQueue& viewFiles) {
  ++PQITEM;
  snapshotText_.clear();
  for (const ViewFileEntry& entry : ReadViewFiles(viewFiles)) {
    // Each file's entry is read as GetAt reads it: a read that finds its entry clears the
    // error before the file's position is asked for.
    rt::ClearError();
    const std::size_t start = snapshotText_.size();
    snapshotText_.append(kLengthBytes, '\0');
    AppendFilePosition(entry, snapshotText_);
    PositionSnapshot::LayOutAppended(snapshotText_, start);
  }
  // Every field of the buffer written, as a cleared buffer given these would hold them.
  PQL->record.PQITEM = PQITEM;
  PQL->record.PQ = PositionSnapshot::Make(&rowSnapshots_, snapshotText_);
  PQL->record.RRFPC = nullptr;
  PQL->AddByKey(SnapshotKey());
  return PQITEM;
}

// The view files' entries, with the buffer and pointer left on the last one as reading
// them in turn leaves them. While the queue's mark stands they are the entries read last
// time (a mark is no other queue's), and only the last is read again, when the buffer or
// pointer has moved off it.
const std::vector<NodeMemory::ViewFileEntry>& NodeMemory::ReadViewFiles(ViewFileQueue& viewFiles) {
  const auto known =
      std::find_if(viewFilesRead_.begin(), viewFilesRead_.end(),
                   [&](const ViewFilesRead& read) { return read.queue == viewFiles.Identity(); });
  ViewFilesRead& read = known != viewFilesRead_.end()
                            ? *known
                            : viewFilesRead_[nextViewFilesRead_++ % viewFilesRead_.size()];
  const int64_t count = viewFiles.Records();
  if (read.queue == viewFiles.Identity() && read.mark == viewFiles.Mark() &&
      static_cast<int64_t>(read.entries.size()) == count) {
    if (count == 0 ||
        (viewFiles.Pointer() == count && BufferEntry(viewFiles) == read.entries.back())) {
      return read.entries;
    }
    viewFiles.GetAt(count);
    return read.entries;
  }
  read = {viewFiles.Identity(), viewFiles.Mark(), {}};
  for (int64_t i = 1; i <= count; ++i) {
    viewFiles.GetAt(i);
    read.entries.push_back(BufferEntry(viewFiles));
  }
  return read.entries;
}

NodeMemory::ViewFileEntry NodeMemory::BufferEntry(const ViewFileQueue& viewFiles) {
  const ViewFileRecord& record = viewFiles.record;
  return {record.FM.Get(), record.K.Get(), record.F.Get(), record.ISKEY};
}

void NodeMemory::AppendFilePosition(const ViewFileEntry& entry, std::string& text) {
  if (entry.file == nullptr) return;
  if (entry.isKey != 0 && entry.key != nullptr) {
    entry.file->AppendPosition(*entry.key, text);
  } else {
    entry.file->AppendPosition(text);
  }
}

void NodeMemory::FreePositionSnapshot(int32_t snapshot) {
  if (snapshot != 0) {
    PQL->record.PQITEM = snapshot;
    if (!PQL->GetByKey(SnapshotKey())) return;
  }
  if (PQL->Pointer() == 0) return;
  if (PositionSnapshot* positions = PQL->record.PQ.Get()) PositionSnapshot::Dispose(positions);
  PQL->record.PQ = nullptr;
  fw::FieldPairList* pairs = PQL->record.RRFPC.Get();
  DisposeFieldPairList(pairs);
  PQL->record.RRFPC = nullptr;
  PQL->Delete();
}

void NodeMemory::AttachPositionSnapshot() {
  PQL->record.PQITEM = ENQ->record.PQITEM;
  PositionSnapshot* positions = nullptr;
  const bool found = PQL->GetByKey(SnapshotKey());
  if (found && PQL->record.PQ.Get() != nullptr)
    positions = PositionSnapshot::HeapCopy(*PQL->record.PQ.Get());
  ENQ->record.PQ = positions;
  ENQ->record.PQITEM = 0;
  // The entry's key as it stands and as written: the buffer holds whatever was set.
  const bool counted = KeyHashesCurrent();
  const Key before = counted ? EntryKey(ENQ->Pointer()) : Key{};
  ENQ->Put();
  if (counted) {
    CountKey(before, -1);
    CountKey(EntryKey(ENQ->Pointer()), 1);
  }
  if (found) FreePositionSnapshot(0);
}

void NodeMemory::CompactExpandedMemory() {
  for (int64_t i = 1; i <= ENQ->Records(); ++i) {
    ENQ->GetAt(i);
    if (ENQ->record.PQITEM != 0) AttachPositionSnapshot();
  }
  FreeAllPositionSnapshots();
}

// A rebuild lets go of a snapshot per row shown: the pool releases them all at once (a
// snapshot holds nothing else), each entry's pair list is read where it stands, without
// loading the entry, and the list is emptied at once rather than entry by entry. The
// library never sets a pair list: the entries are read only when an application's may be
// there.
void NodeMemory::FreeAllPositionSnapshots() {
  const int pairLists = PQL->Buffer().FieldNumber(PQL->record.RRFPC);
  const int64_t holding = PQL->MayHoldPointer(pairLists) ? PQL->Records() : 0;
  for (int64_t i = 1; i <= holding; ++i) {
    auto* pairs =
        static_cast<fw::FieldPairList*>(const_cast<void*>(PQL->Read(i, pairLists).pointer));
    DisposeFieldPairList(pairs);
  }
  PQL->Free();
  PQL->ClearBuffer();
  rowSnapshots_.release();
}

void NodeMemory::ClearTree(int forget) {
  if (forget != 0) ForgetAllExpanded();
  CompactExpandedMemory();
  tree_.TREEQ->Free();
}

// Selection memory.

bool NodeMemory::PathContinuesUpwards() {
  tree_.GetSectionEntry(tree_.GetSectionIdField(), 0);
  const SectionRegistryRecord& entry = tree_.SETQ->record;
  const int type = entry.TYPE;
  if (type == SectionTypeHeader || type == SectionTypeHeaderLike) return true;
  const TreeFileSection* file = entry.SB.Get();
  return entry.BLOCKTYPE != 0 && file != nullptr && file->ISCHILD == 1;
}

void NodeMemory::SaveSelection() {
  rt::Queue& rows = *tree_.TREEQ;
  const int64_t count = rows.Records();
  if (count == 0) return;
  RSQ->Free();
  const int32_t list = tree_.LISTBOX;
  const int64_t scrolled = rt::AsInteger(rt::GetControlProperty(list, rt::Prop::VScrollPos).View());
  int64_t row = rt::ListChoice(list);
  // Scrolled off above the window, or no selection at all: the node on the top line.
  if (row < 1 || tree_.DisplayLineOfRow(row) < scrolled + 1) {
    row = tree_.RowOfDisplayLine(scrolled + 1);
  }
  if (row > count) row = count;
  LISTITEM = tree_.DisplayLineOfRow(row) - scrolled;
  rows.GetAt(row);
  while (true) {
    RSQ->ClearBuffer();
    RSQ->record.SECTIONID = static_cast<uint16_t>(tree_.GetSectionIdField());
    RSQ->record.POSITION = tree_.GetPositionField();
    RSQ->AddAt(1);
    if (!PathContinuesUpwards() || tree_.ParentRow(0) == 0) break;
  }
}

void NodeMemory::RestoreSelection() {
  if (RSQ->Records() == 0) return;
  const rt::Queue& rows = *tree_.TREEQ;
  int64_t start = 1;
  int64_t found = 0;
  for (int64_t i = 1; i <= RSQ->Records(); ++i) {
    RSQ->GetAt(i);
    found = 0;
    for (int64_t row = start; row <= rows.Records(); ++row) {
      if (rt::AsInteger(rows.Read(row, tree_.SECTIONID)) == RSQ->record.SECTIONID &&
          SamePosition(rows.Read(row, tree_.POSITION).text, RSQ->record.POSITION.View())) {
        found = row;
        start = row + 1;
        break;
      }
    }
  }
  RSQ->Free();
  if (found != 0) {
    tree_.ScrollToRow(found, LISTITEM);
  } else {
    tree_.ReportLostSelection();
  }
}

}  // namespace treelib
