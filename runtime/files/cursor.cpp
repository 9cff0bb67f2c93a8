/*
 * Keeps a file instance's read position and serves Next/Previous from a batch read ahead. Every
 * position change (the Set calls, Unposition, MoveTo, Forget, SetPlace) drops the batch. Read
 * dispatches on the Place state: it serves from a batch that is still fresh, or calls Fill, which
 * runs one or more prepared First/After statements through RunSegment and appends their rows to
 * batch_. Serve hands rows out one by one and copies each row's resume point into place_.point, so
 * a later Fill re-seeks strictly after it. batch_ storage is reused from batch to batch, and
 * batchSize_ marks how many of its rows are live.
 */
#include "runtime/files/cursor.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <limits>

#include "runtime/data/error.h"
#include "runtime/files/declaration.h"
#include "runtime/text/date_time.h"

namespace rt {
namespace {

using State = ReadCursor::Place::State;

// Copies a whole position but clears memo and blob, so the point keeps only what a seek can bind.
void CopyPoint(const StoredRow& from, StoredRow& to) {
  to.id = from.id;
  to.version = from.version;
  to.numbers = from.numbers;
  to.texts = from.texts;
  to.memo.clear();
  to.blob.clear();
}

// Per row read: only what a re-seek binds, the row id and the order key's values.
void CopyResumePoint(const StoredRow& from, const FileDeclaration& declaration, int order,
                     StoredRow& to) {
  to.id = from.id;
  to.version = from.version;
  // Row id order (0) binds only the id, so no key fields are copied.
  if (order <= 0) return;
  // Sized like the source so field numbers can index it; fields outside the key keep whatever they
  // held, since no seek binds them.
  to.numbers.resize(from.numbers.size());
  to.texts.resize(from.texts.size());
  for (const KeyComponent& component : declaration.Key(order).Components()) {
    // Field numbers count from 1.
    const std::size_t field = static_cast<std::size_t>(component.field) - 1;
    if (component.text) {
      to.texts[field] = from.texts[field];
    } else {
      to.numbers[field] = from.numbers[field];
    }
  }
}

}  // namespace

void ReadCursor::SetOrder(int order) {
  place_.order = order;
  place_.state = State::Fresh;
  // Any batch was read for the old order and position, so it cannot serve the new one.
  DropBatch();
}

void ReadCursor::SetBound(int key, const StoredRow& values) {
  place_.order = key;
  place_.state = State::Bound;
  CopyPoint(values, place_.point);
  DropBatch();
}

void ReadCursor::SetPending(int order, int64_t id) {
  place_.order = order;
  place_.state = State::Pending;
  place_.pendingId = id;
  DropBatch();
}

void ReadCursor::Unposition() {
  place_.state = State::Unpositioned;
  DropBatch();
}

void ReadCursor::MoveTo(const StoredRow& row) {
  DropBatch();
  // With no order set there is nothing to resume from, so the state is left as it is.
  if (place_.order < 0) return;
  place_.state = State::At;
  CopyPoint(row, place_.point);
}

void ReadCursor::Forget() {
  place_ = Place{};
  DropBatch();
}

void ReadCursor::SetPlace(const Place& place) {
  place_ = place;
  DropBatch();
}

void ReadCursor::DropBatch() {
  batchSize_ = 0;
  served_ = 0;
  batchBytes_ = 0;
  batchReachedEnd_ = false;
  // A new run of reads starts with a one-row batch, which Fill then doubles.
  nextLimit_ = 1;
}

const StoredRow* ReadCursor::Read(AttachedFile& file, const FileDeclaration& declaration,
                                  bool backward, FileFailure& failure) {
  switch (place_.state) {
    case State::Unpositioned:
      failure = {RecordNotAvailable, "no read position"};
      return nullptr;
    case State::Pending:
      return ReadPending(file, declaration, failure);
    case State::BeforeFirst:
    case State::AfterLast:
      // Reading on past an end already reached fails again. The other direction (Next after
      // BeforeFirst, Previous after AfterLast) starts over from that end, like Fresh.
      if ((place_.state == State::AfterLast) != backward) {
        failure = {RecordNotAvailable,
                   backward ? "before the first record" : "past the last record"};
        return nullptr;
      }
      [[fallthrough]];
    case State::Fresh:
      if (!Fill(file, declaration, backward, nullptr, failure)) return nullptr;
      break;
    case State::Bound: {
      // Bound is inclusive: with id 0 going forward or the largest id going backward, the
      // strictly-after seek takes the records equal to the bound values.
      place_.point.id = backward ? std::numeric_limits<int64_t>::max() : 0;
      if (!Fill(file, declaration, backward, &place_.point, failure)) return nullptr;
      break;
    }
    case State::At:
      if (BatchServes(file, backward)) return Serve(declaration);
      // The batch is used up and its statements ran out of rows, so the code falls through to the
      // end case below without a query.
      if (BatchKnowsEnd(file, backward)) break;
      if (!Fill(file, declaration, backward, &place_.point, failure)) return nullptr;
      break;
  }
  // A fill that found nothing marks the end in the read's direction, so the opposite read starts
  // from that end.
  if (served_ >= batchSize_) {
    place_.state = backward ? State::BeforeFirst : State::AfterLast;
    DropBatch();
    failure = {RecordNotAvailable, backward ? "before the first record" : "past the last record"};
    return nullptr;
  }
  return Serve(declaration);
}

const StoredRow* ReadCursor::ReadPending(AttachedFile& file, const FileDeclaration& declaration,
                                         FileFailure& failure) {
  const StatementId id{StatementKind::ReadByIdInKey, place_.order, false, 0};
  sqlite3_stmt* statement = file.Prepared(id, failure);
  if (statement == nullptr) return nullptr;
  StatementUse use(statement);
  sqlite3_bind_int64(statement, 1, place_.pendingId);
  const int rc = sqlite3_step(statement);
  // DONE means the id is gone or no longer among the key's rows, so the position is lost; a step
  // error leaves the place as it was.
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) {
      failure = StatementFailure(statement, rc);
      return nullptr;
    }
    place_.state = State::Unpositioned;
    failure = {RecordNotAvailable, "the record at that position is gone or outside the key"};
    return nullptr;
  }
  // Builds a one-row batch with no stamp and batchReachedEnd_ false. The next read finds it used
  // up and re-seeks from the point that Serve sets.
  DropBatch();
  batch_.resize(std::max<std::size_t>(batch_.size(), 1));
  ReadRow(statement, declaration, batch_[0]);
  batchSize_ = 1;
  return Serve(declaration);
}

bool ReadCursor::BatchIsFresh(AttachedFile& file, bool backward) const {
  if (batchBackward_ != backward || !(batchStamp_ == file.Stamp())) return false;
  const long age = MonotonicHundredths() - batchTick_;
  // A negative age (the tick moved back) counts as stale, as does anything older than
  // kBatchAgeHundredths.
  return age >= 0 && age <= kBatchAgeHundredths;
}

bool ReadCursor::BatchServes(AttachedFile& file, bool backward) const {
  return served_ < batchSize_ && BatchIsFresh(file, backward);
}

bool ReadCursor::BatchKnowsEnd(AttachedFile& file, bool backward) const {
  return served_ >= batchSize_ && batchReachedEnd_ && BatchIsFresh(file, backward);
}

const StoredRow* ReadCursor::Serve(const FileDeclaration& declaration) {
  // Rows past batchSize_ are storage kept from an earlier, larger batch.
  assert(served_ < batchSize_ && batchSize_ <= batch_.size());
  const StoredRow& row = batch_[served_++];
  place_.state = State::At;
  CopyResumePoint(row, declaration, place_.order, place_.point);
  return &row;
}

bool ReadCursor::Fill(AttachedFile& file, const FileDeclaration& declaration, bool backward,
                      const StoredRow* from, FileFailure& failure) {
  // Doubling holds only while reads keep one direction: forward fills read 1, 2, 4, ... up to 256
  // rows, and a turn starts again at 1.
  const int limit = batchBackward_ == backward ? nextLimit_ : 1;
  batchSize_ = 0;
  served_ = 0;
  batchBytes_ = 0;
  batchBackward_ = backward;
  batchStamp_ = file.Stamp();  // before reading: a write meanwhile makes the batch stale
  batchTick_ = MonotonicHundredths();
  nextLimit_ = std::min(limit * 2, kMaxBatchRows);
  const int order = place_.order;
  bool ok = true;
  // Row id order seeks on the id alone, so one statement is enough.
  if (from == nullptr || order == 0) {
    const StatementKind kind = from == nullptr ? StatementKind::First : StatementKind::After;
    ok = RunSegment(file, declaration, {kind, order, backward, 0}, from, limit, failure);
  } else {
    // The innermost run first: after the point among records equal on the runs before.
    for (int s = declaration.Schema().SegmentCount(order) - 1; ok && s >= 0; --s) {
      // Each later segment fills only the rows still missing: with a limit of 8 and 3 rows from
      // the first segment, 5 remain.
      const int remaining = limit - static_cast<int>(batchSize_);
      if (remaining <= 0 || batchBytes_ >= kMaxBatchBytes) break;
      ok = RunSegment(file, declaration, {StatementKind::After, order, backward, s}, from,
                      remaining, failure);
    }
  }
  // Fewer rows than asked for, with the byte cap not hit, means the statements ran dry. For
  // example, a limit of 8 that returns 5 rows lets BatchKnowsEnd report the end without another
  // query.
  batchReachedEnd_ = ok && static_cast<int>(batchSize_) < limit && batchBytes_ < kMaxBatchBytes;
  return ok;
}

bool ReadCursor::RunSegment(AttachedFile& file, const FileDeclaration& declaration,
                            const StatementId& id, const StoredRow* from, int limit,
                            FileFailure& failure) {
  sqlite3_stmt* statement = file.Prepared(id, failure);
  if (statement == nullptr) return false;
  StatementUse use(statement);
  const int components =
      id.key > 0 ? static_cast<int>(declaration.Key(id.key).Components().size()) : 0;
  // Parameters are the key values first, then the id at components+1 and the limit at
  // components+2; a First statement binds only the limit, in that same slot.
  if (from != nullptr) {
    if (id.key > 0) BindKey(statement, declaration.Key(id.key), *from);
    sqlite3_bind_int64(statement, components + 1, from->id);
  }
  sqlite3_bind_int(statement, components + 2, limit);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    // Storage from earlier batches is reused and grows only past its largest size so far.
    if (batch_.size() <= batchSize_) batch_.emplace_back();
    StoredRow& row = batch_[batchSize_++];
    batchBytes_ += ReadRow(statement, declaration, row);
    // Stopping at the byte cap leaves rc as SQLITE_ROW, which counts as success.
    if (batchBytes_ >= kMaxBatchBytes) break;
  }
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
  // A failure discards the whole batch, including rows from earlier segments.
  batchSize_ = 0;
  failure = StatementFailure(statement, rc);
  return false;
}

}  // namespace rt
