#include "framework/data/field_pair_list.h"

namespace fw {

void FieldPairList::SetUp() {
  TearDown();
}

void FieldPairList::TearDown() {
  pairs_.clear();
}

void FieldPairList::AddFieldPair(const rt::ValueRef& left, const rt::ValueRef& right) {
  pairs_.push_back({left, right});
}

void FieldPairList::CopyFirstToSecond() {
  for (const FieldPair& pair : pairs_)
    pair.right.Assign(pair.left);
}

void FieldPairList::CopySecondToFirst() {
  for (const FieldPair& pair : pairs_)
    pair.left.Assign(pair.right);
}

int FieldPairList::Matches() const {
  for (const FieldPair& pair : pairs_) {
    if (rt::Compare(pair.left.Read(), pair.right.Read()) != 0) return 0;
  }
  return 1;
}

void FieldPairList::ClearFirst() {
  for (const FieldPair& pair : pairs_)
    pair.left.Clear();
}

const FieldPair* FieldPairList::Pair(std::size_t n) const {
  return n >= 1 && n <= pairs_.size() ? &pairs_[n - 1] : nullptr;
}

void BufferedFieldPairList::TearDown() {
  FieldPairList::TearDown();
  buffers_.clear();
}

void BufferedFieldPairList::AddFieldPair(const rt::ValueRef& left, const rt::ValueRef& right) {
  FieldPairList::AddFieldPair(left, right);
  buffers_.emplace_back();
}

void BufferedFieldPairList::CopySecondToBuffer() {
  for (std::size_t i = 0; i < pairs_.size(); ++i)
    buffers_[i] = rt::Value(pairs_[i].right.Read());
}

int BufferedFieldPairList::SecondMatchesBuffer() const {
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    if (rt::CompareNoCase(pairs_[i].right.Read(), buffers_[i].View()) != 0) return 0;
  }
  return 1;
}

}  // namespace fw
