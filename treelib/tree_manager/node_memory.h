// A tree's memory of its nodes across reloads: the expanded nodes (by section id,
// position and, for file-section nodes, a snapshot of the positions of every data file
// that makes the node up), the snapshots of the nodes in the display queue, and the path
// to the selected node.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "treelib/queues/tree_queues.h"
#include "treelib/tree_manager/hash_counts.h"

namespace treelib {

class TreeManager;

// The positions of the data files that make up one node, in registration order, kept
// clipped and back to back in one text, each after its length: a node's snapshot costs
// one small block of the memory it is given, not a queue. A copy takes the default heap,
// so it outlives the memory of the original.
class PositionSnapshot {
 public:
  explicit PositionSnapshot(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : memory_(memory) {}
  PositionSnapshot(const PositionSnapshot& other);
  PositionSnapshot& operator=(const PositionSnapshot&) = delete;
  ~PositionSnapshot();
  // A copy on the default heap with its text in the same block: one block to free (with
  // delete, as any snapshot made with new).
  static PositionSnapshot* HeapCopy(const PositionSnapshot& other);
  // A snapshot of the text positions were laid out in by AppendPosition, made in one block
  // of memory's with its text; given back by Dispose.
  static PositionSnapshot* Make(std::pmr::memory_resource* memory, std::string_view text);
  static void Dispose(PositionSnapshot* snapshot);
  // The position text appended to text after `start` laid out as Add lays it out: the two
  // bytes it was appended after, left for its length, get it.
  static void LayOutAppended(std::string& text, std::size_t start);
  static constexpr std::size_t kLengthBytes = 2;
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* snapshot) { ::operator delete(snapshot); }

  void Add(std::string_view position);
  int64_t Records() const;
  // Position n (1-based); empty past the end.
  std::string_view Position(int64_t n) const;
  // Equal row by row, trailing blanks ignored.
  bool SameAs(const PositionSnapshot& other) const { return Text() == other.Text(); }
  // The object with its text, counted as the queues count their heap blocks.
  std::size_t HeapBytes() const;

 private:
  std::string_view Text() const { return {text_, size_}; }
  void Reserve(std::size_t size);

  struct InBlock {};
  PositionSnapshot(std::pmr::memory_resource* memory, std::string_view text, InBlock);
  // The clipped length a position is kept at.
  static std::size_t KeptLength(std::string_view position);

  std::pmr::memory_resource* memory_;
  char* text_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;  // 0 with a text: the text lies in the snapshot's own block
  uint32_t inBlock_ = 0;   // the bytes of text room in the snapshot's own block
};

// ENQ: remembered expanded nodes, in order of section id, then position; an attached
// snapshot is on the heap, outliving the rebuilds.
struct ExpandedNodeRecord : rt::Record {
  rt::UShort SECTIONID{this, "SECTIONID"};
  rt::String<kPositionSize> POSITION{this, "POSITION"};
  rt::Reference<PositionSnapshot> PQ{this, "PQ"};  // owned once attached
  rt::Long PQITEM{this, "PQITEM"};                 // live: the node's snapshot number
};
using ExpandedNodeQueue = RecordQueue<ExpandedNodeRecord>;

// PQL: the snapshots of the nodes in the display queue, in number order; the memory's
// pool holds them, so a rebuild lets them all go at once.
struct PositionSnapshotRecord : rt::Record {
  rt::Long PQITEM{this, "PQITEM"};  // first: SnapshotKey names it by number
  rt::Reference<PositionSnapshot> PQ{this, "PQ"};
  rt::Reference<fw::FieldPairList> RRFPC{this, "RRFPC"};
};
using PositionSnapshotList = RecordQueue<PositionSnapshotRecord>;
// PQL's key, PQITEM by number: one made once, not per statement.
const rt::Key& SnapshotKey();

// RSQ: the path to the selected node, top-level ancestor first.
struct SelectionMemoryRecord : rt::Record {
  rt::UShort SECTIONID{this, "SECTIONID"};
  rt::String<kPositionSize> POSITION{this, "POSITION"};
};
using SelectionMemoryQueue = RecordQueue<SelectionMemoryRecord>;

// The memory part of a tree. Lookups leave the entry they found current (its fields in
// ENQ's buffer) so the caller can forget it; a node is live while its row is in the
// display queue (PQITEM its snapshot number) and carries its own snapshot (PQ) between a
// rebuild and its next preparation.
class NodeMemory {
 public:
  explicit NodeMemory(TreeManager& tree) : tree_(tree) {}
  ~NodeMemory();
  NodeMemory(const NodeMemory&) = delete;
  NodeMemory& operator=(const NodeMemory&) = delete;

  std::unique_ptr<ExpandedNodeQueue> ENQ;
  std::unique_ptr<SelectionMemoryQueue> RSQ;
  std::unique_ptr<PositionSnapshotList> PQL;
  int32_t PQITEM = 0;    // the snapshot counter; never reset
  int64_t LISTITEM = 0;  // line of the list window the saved selection stood on

  // Searched by key: the memory is kept in section id, position order. A miss leaves
  // ENQ's buffer as it was.
  int IsRememberedPosition(int sectionId, std::string_view position);
  // Snapshot number 0: section and position alone decide.
  int FindExpanded(int sectionId, int32_t snapshot, std::string_view position);
  int FindExpandedInSnapshot(int sectionId, const PositionSnapshot* snapshot,
                             std::string_view position);
  // False when no node of the section is remembered: every lookup in it then misses, so a
  // row's other fields need not be read for it.
  bool MayHoldSection(int sectionId);
  // The miss a lookup reports (ENQ's error), answering 0.
  int NotRemembered();
  // The display buffer's row.
  int IsRowRemembered();
  void RememberExpanded(int sectionId, int32_t snapshot, std::string_view position);
  void RememberRow(int64_t row);
  // IsRowRemembered, and when it is not, RememberRow of the display buffer's row, which is
  // the row at the display queue's pointer: neither read again nor looked up twice.
  void RememberBufferRow();
  // The current entry; a live node's snapshot stays with its row unless released.
  void ForgetExpandedEntry(int releaseSnapshot);
  void ForgetAllExpanded();
  // A new snapshot of the current records of the data files; its number.
  int32_t SnapshotPositions(ViewFileQueue& viewFiles);
  void AttachPositionSnapshot();
  // 0: the entry in PQL's buffer.
  void FreePositionSnapshot(int32_t snapshot);
  void FreeAllPositionSnapshots();
  void CompactExpandedMemory();
  // The memory side of a rebuild; also empties the display queue.
  void ClearTree(int forget);

  void SaveSelection();
  void RestoreSelection();

 protected:
  void MakeMemoryQueues();
  // Frees every position snapshot and forgets every remembered expanded node.
  void ForgetMemory();
  void DisposeMemoryQueues();

 private:
  // Walks from the current entry over the entries of that section and position.
  template <typename Matches>
  int FindAmongEqual(int sectionId, std::string_view position, Matches matches);
  bool PathContinuesUpwards();
  // RememberExpanded of a node its lookup missed.
  void AddExpanded(int sectionId, int32_t snapshot, std::string_view position);

  // The memory's keys as hashes, each with the number of its entries, and the entries of
  // each section: a section or a key hash not there is certainly not remembered, so a row
  // of a level is told so without a keyed search (an equal hash still searches). They
  // follow the memory's own changes of ENQ; any other change of ENQ, or another queue (its
  // mark moved: a mark is no other queue's), has them counted again from its entries.
  struct Key {
    uint16_t section = 0;
    uint64_t hash = 0;
  };
  struct KeyHashes {
    uint64_t mark = 0;
    HashCounts counts;
    // Entries per section id, indexed by the id (ids are registration numbers: small).
    std::vector<int32_t> sections;
  };
  static Key KeyOf(int sectionId, std::string_view position);
  // Whether the key may be remembered: false only when it certainly is not. The position
  // is hashed only for a section with entries.
  bool MayHoldKey(int sectionId, std::string_view position);
  bool KeyHashesCurrent() const;
  // After an own change of ENQ that kept the hashes current: the key's counts move by
  // change and the hashes stand at ENQ's new mark.
  void CountKey(const Key& key, int32_t change);
  // The key of ENQ's entry at position.
  Key EntryKey(int64_t position) const;

  // A data file's entry among a section's view files, as a snapshot reads it.
  struct ViewFileEntry {
    fw::FileManager* manager = nullptr;
    rt::KeyInstance* key = nullptr;
    rt::FileInstance* file = nullptr;
    uint8_t isKey = 0;
    friend bool operator==(const ViewFileEntry&, const ViewFileEntry&) = default;
  };
  // A view file queue's entries as read at its mark: a few queues' at once, the levels of
  // a load taking turns.
  struct ViewFilesRead {
    uint64_t queue = 0;  // its identity
    uint64_t mark = 0;
    std::vector<ViewFileEntry> entries;
  };
  const std::vector<ViewFileEntry>& ReadViewFiles(ViewFileQueue& viewFiles);
  static ViewFileEntry BufferEntry(const ViewFileQueue& viewFiles);
  static void AppendFilePosition(const ViewFileEntry& entry, std::string& text);

  TreeManager& tree_;
  KeyHashes keys_;
  std::array<ViewFilesRead, 4> viewFilesRead_;
  std::size_t nextViewFilesRead_ = 0;
  // The snapshots of PQL; one node's freed goes back for reuse.
  std::pmr::unsynchronized_pool_resource rowSnapshots_;
  // A new snapshot's text as it is laid out, kept with its room from one to the next.
  std::string snapshotText_;
};

// The position of the current record of the row-th data file (through its primary key
// when it has one).
std::string QueueRowPosition(ViewFileQueue& viewFiles, int64_t row);
// The same appended to text.
void AppendQueueRowPosition(ViewFileQueue& viewFiles, int64_t row, std::string& text);
// 1 when both snapshots hold the same positions row by row; a missing one equals nothing.
int SnapshotsEqual(const PositionSnapshot* a, const PositionSnapshot* b);

}  // namespace treelib
