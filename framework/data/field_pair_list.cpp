/*
 * Keeps an ordered list of field-reference pairs and copies, compares or clears them as one set.
 * Each pair's byte count is worked out once, when the pair is added, so every later copy goes
 * straight to a raw memcpy or to the runtime's converting Assign without checking types again. The
 * buffered subclass keeps a second vector of value copies at the same index as pairs_, so its
 * AddFieldPair and TearDown must keep both vectors the same length.
 */
#include "framework/data/field_pair_list.h"

#include <cstring>

namespace fw {
namespace {

// What the conversion would write between two fields of one such type is the other's
// bytes, so they are copied as bytes.
std::size_t CopiedBytes(const rt::ValueRef& left, const rt::ValueRef& right) {
  // A null side, or two references to the same storage, gets 0, so the copy goes through Assign
  // instead of a memcpy onto itself or from nothing.
  if (left.IsNull() || right.IsNull() || left.Data() == right.Data()) return 0;
  if (!(left.Type() == right.Type())) return 0;
  // Only the kinds listed here take the byte path; any kind not listed returns 0 and is converted
  // on every copy.
  switch (left.Type().kind) {
    case rt::Kind::Byte:
    case rt::Kind::Short:
    case rt::Kind::UShort:
    case rt::Kind::Long:
    case rt::Kind::ULong:
    case rt::Kind::Date:
    case rt::Kind::Time:
    case rt::Kind::Real:
    case rt::Kind::String:
      return rt::StorageSize(left.Type());
    default:
      return 0;
  }
}

// bytes is the pair's stored count, so it holds for both directions: a nonzero count means both
// sides share one type.
void Copy(const rt::ValueRef& to, const rt::ValueRef& from, std::size_t bytes) {
  if (bytes != 0) {
    std::memcpy(to.Data(), from.Data(), bytes);
  } else {
    to.Assign(from);
  }
}

}  // namespace

void FieldPairList::SetUp() {
  TearDown();
}

void FieldPairList::TearDown() {
  pairs_.clear();
}

void FieldPairList::AddFieldPair(const rt::ValueRef& left, const rt::ValueRef& right) {
  // The byte count is fixed from the references as they are now; a later change to what they point
  // at does not recompute it.
  pairs_.push_back({left, right, CopiedBytes(left, right)});
}

void FieldPairList::CopyFirstToSecond() {
  for (const FieldPair& pair : pairs_)
    Copy(pair.right, pair.left, pair.bytes);
}

void FieldPairList::CopySecondToFirst() {
  for (const FieldPair& pair : pairs_)
    Copy(pair.left, pair.right, pair.bytes);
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
  // Example: with three pairs, Pair(1) is pairs_[0] and Pair(3) is pairs_[2], while Pair(0) and
  // Pair(4) give null.
  return n >= 1 && n <= pairs_.size() ? &pairs_[n - 1] : nullptr;
}

void BufferedFieldPairList::TearDown() {
  FieldPairList::TearDown();
  buffers_.clear();
}

void BufferedFieldPairList::AddFieldPair(const rt::ValueRef& left, const rt::ValueRef& right) {
  FieldPairList::AddFieldPair(left, right);
  // One empty value per pair keeps buffers_ index-aligned with pairs_, which CopySecondToBuffer
  // and SecondMatchesBuffer both index by i.
  buffers_.emplace_back();
}

void BufferedFieldPairList::CopySecondToBuffer() {
  for (std::size_t i = 0; i < pairs_.size(); ++i)
    buffers_[i] = rt::Value(pairs_[i].right.Read());
}

int BufferedFieldPairList::SecondMatchesBuffer() const {
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    // Unlike Matches, which keeps case, this comparison ignores it; a list with no pairs answers
    // 1.
    if (rt::CompareNoCase(pairs_[i].right.Read(), buffers_[i].View()) != 0) return 0;
  }
  return 1;
}

}  // namespace fw
