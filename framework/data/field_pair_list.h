// Pairs of field references (record fields, queue buffers, locals) that are copied and
// compared together: a list's key fields against the form's, a tree's sort order, the
// values a page loader remembers.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "runtime/data/value.h"

namespace fw {

struct FieldPair {
  rt::ValueRef left;
  rt::ValueRef right;
  // Two fields of one type whose value is their bytes (numbers, dates, times, REAL,
  // STRING): a copy either way is a byte copy of this many bytes; 0 converts.
  std::size_t bytes = 0;
};

class FieldPairList {
 public:
  FieldPairList() = default;
  virtual ~FieldPairList() = default;
  FieldPairList(const FieldPairList&) = delete;
  FieldPairList& operator=(const FieldPairList&) = delete;

  void SetUp();
  // Drops every pair; calling it again does nothing.
  virtual void TearDown();

  // Subclasses extend what a pair holds (a buffered copy, a no-case flag).
  virtual void AddFieldPair(const rt::ValueRef& left, const rt::ValueRef& right);

  // Values converted by the runtime's rules into the destination's type.
  void CopyFirstToSecond();
  void CopySecondToFirst();
  // 1 when every left equals its right (numbers by value, texts ignoring trailing blanks,
  // case kept); 1 for no pairs.
  int Matches() const;
  // Every left to 0 or blank.
  void ClearFirst();

  std::size_t PairCount() const { return pairs_.size(); }
  // 1-based; null past the end.
  const FieldPair* Pair(std::size_t n) const;

 protected:
  std::vector<FieldPair> pairs_;
};

// Each pair also keeps a copy of its right value, to tell when the rights have changed.
class BufferedFieldPairList : public FieldPairList {
 public:
  void TearDown() override;
  void AddFieldPair(const rt::ValueRef& left, const rt::ValueRef& right) override;

  void CopySecondToBuffer();
  // 1 when every right equals its copy, texts ignoring case and trailing blanks.
  int SecondMatchesBuffer() const;

 private:
  std::vector<rt::Value> buffers_;  // one per pair; empty until the first copy
};

}  // namespace fw
