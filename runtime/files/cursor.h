// The read position of a file instance: the order last set (row id or a key), the point
// reads continue from, and a small batch read ahead. No statement stays open between
// two calls: every read re-seeks from (key values, row id) unless the batch may serve it.
//
// A batch serves Next/Previous only while no write through this connection and no
// commit in this process touched the file since it was read (ChangeStamp), and while it
// is younger than kBatchAgeHundredths on the runtime's steady tick (which a test's time
// source replaces), so commits of other processes show soon. Batches double while reads follow each
// other in one direction.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/files/connection.h"
#include "runtime/files/row.h"

namespace rt {

class FileDeclaration;

constexpr long kBatchAgeHundredths = 5;
constexpr int kMaxBatchRows = 256;
constexpr std::size_t kMaxBatchBytes = 1 << 20;

class ReadCursor {
 public:
  // What SaveState keeps: everything but the batch.
  struct Place {
    enum class State : uint8_t {
      Unpositioned,  // no order set, or a failed Reset: reads give 33
      Fresh,         // after Set: Next reads the first, Previous the last
      BeforeFirst,   // Previous passed the start: Next reads the first
      AfterLast,     // Next passed the end: Previous reads the last
      At,            // after the record in point
      Bound,         // Set(key, key): from the values in point, inclusive
      Pending,       // Reset: the record with pendingId comes next
    };
    State state = State::Unpositioned;
    int order = -1;  // -1 none, 0 row id order, else the key's number
    int64_t pendingId = 0;
    StoredRow point;  // memo and blob empty; after a read only the id and key values
  };

  void SetOrder(int order);
  void SetBound(int key, const StoredRow& values);
  void SetPending(int order, int64_t id);
  void Unposition();                  // keeps the order; reads give 33 until the next Set
  void MoveTo(const StoredRow& row);  // a record was read some other way
  void Forget();                      // closed: no order, no point

  const Place& GetPlace() const { return place_; }
  void SetPlace(const Place& place);

  // The next record in the direction; null with failure (33 at the ends) otherwise.
  // The row stays valid until the cursor is used again.
  const StoredRow* Read(AttachedFile& file, const FileDeclaration& declaration, bool backward,
                        FileFailure& failure);

 private:
  const StoredRow* ReadPending(AttachedFile& file, const FileDeclaration& declaration,
                               FileFailure& failure);
  bool BatchIsFresh(AttachedFile& file, bool backward) const;
  bool BatchServes(AttachedFile& file, bool backward) const;
  bool BatchKnowsEnd(AttachedFile& file, bool backward) const;
  // Fills the batch from the start (from == nullptr) or strictly after from.
  bool Fill(AttachedFile& file, const FileDeclaration& declaration, bool backward,
            const StoredRow* from, FileFailure& failure);
  bool RunSegment(AttachedFile& file, const FileDeclaration& declaration, const StatementId& id,
                  const StoredRow* from, int limit, FileFailure& failure);
  const StoredRow* Serve(const FileDeclaration& declaration);
  void DropBatch();

  Place place_;
  std::vector<StoredRow> batch_;
  std::size_t batchSize_ = 0;  // rows in batch_ that hold this batch
  std::size_t served_ = 0;
  bool batchBackward_ = false;
  bool batchReachedEnd_ = false;
  ChangeStamp batchStamp_;
  long batchTick_ = 0;  // MonotonicHundredths when read
  int nextLimit_ = 1;
  std::size_t batchBytes_ = 0;
};

}  // namespace rt
