/*
 * Keeps a level's totals in TTQ, one entry per name, each holding a heap totaler made by kind.
 * Find loads a named entry into TTQ's buffer, and the private Reset, Accumulate and Complete act
 * on whichever entry the buffer holds, passing its name to the owner's hooks when an owner is set.
 * AccumulateOne, CompleteOne and the All methods clear the buffer afterwards. TearDown deletes
 * every totaler before freeing the queue.
 */
#include "treelib/totals/tree_totals.h"

#include "treelib/sections/tree_file_section.h"

namespace treelib {
namespace {

// Null for any kind outside 1-5, which AddTotal then drops without adding an entry.
std::unique_ptr<Totaler> MakeTotaler(int kind) {
  switch (kind) {
    case TotalCount:
      return std::make_unique<CountTotaler>();
    case TotalSum:
      return std::make_unique<SumTotaler>();
    case TotalAverage:
      return std::make_unique<AverageTotaler>();
    case TotalMaximum:
      return std::make_unique<MaximumTotaler>();
    case TotalMinimum:
      return std::make_unique<MinimumTotaler>();
    default:
      return nullptr;
  }
}

}  // namespace

TreeTotals::~TreeTotals() {
  TearDown();
}

void TreeTotals::SetUp(TreeFileSection& owner) {
  // A second call keeps the first owner and queue.
  if (TTQ) return;
  TTQ = std::make_unique<TotalsQueue>();
  OWNER = &owner;
}

void TreeTotals::AddTotal(int kind, const rt::ValueRef& target, const rt::ValueRef& source,
                          std::string_view totalName) {
  std::unique_ptr<Totaler> totaler = MakeTotaler(kind);
  if (!totaler) return;
  totaler->SetUp(target, source);
  Insert(kind, std::move(totaler), totalName);
}

// The kind argument is unused: the entry is always stored as TotalAverage.
void TreeTotals::AddAverage(int, const rt::ValueRef& sumTarget, const rt::ValueRef& averageTarget,
                            const rt::ValueRef& source, std::string_view totalName) {
  auto average = std::make_unique<AverageTotaler>();
  average->SetUpAverage(averageTarget, sumTarget, source);
  Insert(TotalAverage, std::move(average), totalName);
}

void TreeTotals::Insert(int kind, std::unique_ptr<Totaler> totaler, std::string_view totalName) {
  // Made here too, so totals added before SetUp still work; they then run without owner hooks.
  if (!TTQ) TTQ = std::make_unique<TotalsQueue>();
  TTQ->ClearBuffer();
  TTQ->record.ID = totalName;
  TTQ->record.TYPE = static_cast<uint8_t>(kind);
  // From here the entry holds the totaler's only pointer; TearDown deletes it.
  TTQ->record.OBJECT = totaler.release();
  TTQ->AddByKey({TTQ->record.ID});
}

bool TreeTotals::Find(std::string_view totalName) {
  if (!TTQ) return false;
  TTQ->ClearBuffer();
  TTQ->record.ID = totalName;
  return TTQ->GetByKey({TTQ->record.ID});
}

// The hooks get the name as a text of their own: they may look totals up meanwhile. The
// current entry holds it as its buffer shows it, without the blanks that fill ID.
std::string TreeTotals::CurrentName() const {
  return std::string(TTQ->Read(TTQ->Pointer(), 1).text);
}

void TreeTotals::Reset() {
  TTQ->record.OBJECT->Reset();
  if (OWNER != nullptr) OWNER->TotalReset(CurrentName());
}

void TreeTotals::Accumulate() {
  Totaler* totaler = TTQ->record.OBJECT.Get();
  // Without an owner every row counts; with one, a hook result of 0 skips the row, so COUNT is not
  // ticked either.
  if (OWNER == nullptr || OWNER->IncludeInTotal(CurrentName()) != 0) totaler->Accumulate();
}

void TreeTotals::Complete() {
  if (OWNER != nullptr) OWNER->TotalCompleted(CurrentName());
}

void TreeTotals::ResetOne(std::string_view totalName) {
  if (Find(totalName)) Reset();
}

void TreeTotals::AccumulateOne(std::string_view totalName) {
  if (!Find(totalName)) return;
  Accumulate();
  TTQ->ClearBuffer();
}

void TreeTotals::CompleteOne(std::string_view totalName) {
  if (!Find(totalName)) return;
  Complete();
  TTQ->ClearBuffer();
}

template <typename Step>
void TreeTotals::ForEach(Step step) {
  if (!TTQ) return;
  // Positions start at 1; GetAt fails past the last entry, ending the loop, and each step reads
  // the entry it left in the buffer.
  for (int64_t i = 1; TTQ->GetAt(i); ++i)
    (this->*step)();
  TTQ->ClearBuffer();
}

void TreeTotals::ResetAll() {
  ForEach(&TreeTotals::Reset);
}

void TreeTotals::AccumulateAll() {
  ForEach(&TreeTotals::Accumulate);
}

void TreeTotals::CompleteAll() {
  ForEach(&TreeTotals::Complete);
}

void TreeTotals::TearDown() {
  if (!TTQ) return;
  for (int64_t i = 1; TTQ->GetAt(i); ++i) {
    // The reference is emptied and put back so that no entry keeps the deleted totaler's address.
    delete TTQ->record.OBJECT.Get();
    TTQ->record.OBJECT = nullptr;
    TTQ->Put();
  }
  FreeQueue(TTQ, true);
}

}  // namespace treelib
