// The totals of one file level: named totalers kept in name order, reset before each full
// load, fed with every row the load keeps and completed when it found rows; the owning
// section's hooks choose the rows and hear of resets and completions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The picture header must come before the record fields (their type names).
#include "runtime/text/picture.h"

#include "runtime/data/fields.h"
#include "treelib/queues/record_queue.h"
#include "treelib/totals/totaler.h"

namespace treelib {

class TreeFileSection;

// Total kinds.
inline constexpr int TotalCount = 1;
inline constexpr int TotalSum = 2;
inline constexpr int TotalAverage = 3;
inline constexpr int TotalMaximum = 4;
inline constexpr int TotalMinimum = 5;

// TTQ: one entry per total in ID order; OBJECT is owned.
struct TotalsRecord : rt::Record {
  rt::String<255> ID{this, "ID"};
  rt::Byte TYPE{this, "TYPE"};
  rt::Reference<Totaler> OBJECT{this, "OBJECT"};
};
using TotalsQueue = RecordQueue<TotalsRecord>;

class TreeTotals {
 public:
  TreeTotals() = default;
  ~TreeTotals();
  TreeTotals(const TreeTotals&) = delete;
  TreeTotals& operator=(const TreeTotals&) = delete;

  std::unique_ptr<TotalsQueue> TTQ;
  TreeFileSection* OWNER = nullptr;

  // Once; a second call changes nothing.
  void SetUp(TreeFileSection& owner);
  // Kinds 1-5; any other kind adds nothing. An average added here keeps only its sum.
  void AddTotal(int kind, const rt::ValueRef& target, const rt::ValueRef& source,
                std::string_view totalName);
  void AddAverage(int kind, const rt::ValueRef& sumTarget, const rt::ValueRef& averageTarget,
                  const rt::ValueRef& source, std::string_view totalName);
  // The entry into TTQ's buffer; false when no total has the name.
  bool Find(std::string_view totalName);

  // One total, or all in name order. A name without a total does nothing.
  void ResetOne(std::string_view totalName);
  void ResetAll();
  void AccumulateOne(std::string_view totalName);
  void AccumulateAll();
  void CompleteOne(std::string_view totalName);
  void CompleteAll();

  void TearDown();

 private:
  void Insert(int kind, std::unique_ptr<Totaler> totaler, std::string_view totalName);
  std::string CurrentName() const;
  // The current entry's step, with the owner's hook.
  void Reset();
  void Accumulate();
  void Complete();
  template <typename Step>
  void ForEach(Step step);
};

}  // namespace treelib
