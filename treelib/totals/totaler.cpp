#include "treelib/totals/totaler.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace treelib {
namespace {

// Whether the type holds numbers with a range of their own.
bool IsNumber(rt::Kind kind) {
  switch (kind) {
    case rt::Kind::Byte:
    case rt::Kind::Short:
    case rt::Kind::UShort:
    case rt::Kind::Long:
    case rt::Kind::ULong:
    case rt::Kind::Real:
    case rt::Kind::Decimal:
    case rt::Kind::Date:
    case rt::Kind::Time:
      return true;
    default:
      return false;
  }
}

// The lowest or highest value a variable of the type holds.
double Limit(const rt::FieldType& type, bool highest) {
  int64_t storage = 0;  // wide enough for every number kind
  const rt::ValueRef limit(type, &storage);
  highest ? limit.SetHighest() : limit.SetLowest();
  return limit.Real();
}

struct Range {
  rt::FieldType type;
  double lowest = 0;
  double highest = 0;
};

// The type's range. It depends on the type alone, so the few types a thread's totals write
// last are remembered: a tree's totals write the same handful of targets on every row.
const Range& RangeOf(const rt::FieldType& type) {
  constexpr std::size_t kRemembered = 4;
  thread_local std::array<Range, kRemembered> ranges;
  thread_local std::size_t used = 0;
  thread_local std::size_t next = 0;
  for (std::size_t i = 0; i < used; ++i) {
    if (ranges[i].type == type) return ranges[i];
  }
  Range& range = ranges[next];
  range = {type, Limit(type, false), Limit(type, true)};
  next = (next + 1) % kRemembered;
  used = std::max(used, next == 0 ? kRemembered : next);
  return range;
}

// Whether the type holds whole numbers that every total adds up exactly in 64 bits.
bool IsWhole(const rt::ValueRef& ref) {
  if (ref.IsNull()) return false;
  switch (ref.Type().kind) {
    case rt::Kind::Byte:
    case rt::Kind::Short:
    case rt::Kind::UShort:
    case rt::Kind::Long:
    case rt::Kind::ULong:
      return true;
    default:
      return false;
  }
}

// What Write does with a whole number for a whole-number target (its range's limits are
// whole, and the number is exact as a real), without the real.
void WriteWhole(const rt::ValueRef& target, int64_t value) {
  const Range& range = RangeOf(target.Type());
  target.AssignInteger(
      std::clamp(value, static_cast<int64_t>(range.lowest), static_cast<int64_t>(range.highest)));
}

// The quotient sum / count rounded half away from zero to a DECIMAL's scale and saturated
// at its precision, as whole numbers. Write gives the same from the real quotient while
// the scaled quotient stays below 2^32 (precision 9 at most) and count below 2^19: the
// real result then lies within 2^-20 of the exact one, and the exact one, unless it is a
// tie, lies at least 1 / (2 count) from one; a tie has few enough digits to be the real's
// shortest decimal form, which Write rounds half away from zero.
constexpr int kWholeAveragePrecision = 9;
constexpr int32_t kWholeAverageCount = 1 << 19;

bool WholeAverage(const rt::FieldType& type, int64_t sum, int32_t count, int64_t& scaled) {
  if (type.kind != rt::Kind::Decimal || type.precision > kWholeAveragePrecision || count <= 0 ||
      count >= kWholeAverageCount) {
    return false;
  }
  uint64_t power = 1;
  for (int i = 0; i < type.scale; ++i)
    power *= 10;
  uint64_t limit = 1;
  for (int i = 0; i < type.precision; ++i)
    limit *= 10;
  const uint64_t magnitude =
      (sum < 0 ? uint64_t{0} - static_cast<uint64_t>(sum) : static_cast<uint64_t>(sum)) * power;
  const auto divisor = static_cast<uint64_t>(count);
  uint64_t rounded = magnitude / divisor + (2 * (magnitude % divisor) >= divisor ? 1 : 0);
  rounded = std::min(rounded, limit - 1);
  scaled = sum < 0 ? -static_cast<int64_t>(rounded) : static_cast<int64_t>(rounded);
  return true;
}

// The variable an ANY refers to, or the variable itself.
rt::ValueRef Variable(const rt::ValueRef& ref) {
  if (ref.Type().kind != rt::Kind::Any) return ref;
  return static_cast<const rt::AnySlot*>(ref.Data())->Target();
}

}  // namespace

void Totaler::Write(const rt::ValueRef& target, const rt::Cell& value) {
  const rt::ValueRef variable = Variable(target);
  if (rt::UfoIsString(value) || variable.IsNull() || !IsNumber(variable.Type().kind)) {
    target.Assign(value);
    return;
  }
  const Range& range = RangeOf(variable.Type());
  const double real = std::clamp(rt::AsReal(value), range.lowest, range.highest);
  target.Assign(rt::Cell::OfReal(real));
}

void Totaler::SetUp(const rt::ValueRef& target, const rt::ValueRef& source) {
  TARGET = target;
  SOURCE = source;
  Reset();
}

void Totaler::Reset() {
  COUNT = 0;
  TARGET.Clear();
}

void CountTotaler::Accumulate() {
  Tick();
  if (IsWhole(TARGET)) {
    WriteWhole(TARGET, COUNT);
  } else {
    Write(TARGET, rt::Cell::OfInteger(COUNT));
  }
}

void SumTotaler::Accumulate() {
  Tick();
  if (IsWhole(TARGET) && IsWhole(SOURCE)) {
    WriteWhole(TARGET, TARGET.Integer() + SOURCE.Integer());
  } else {
    Write(TARGET, rt::Cell::OfReal(TARGET.Real() + SOURCE.Real()));
  }
}

void SumTotaler::SetUpAverage(const rt::ValueRef&, const rt::ValueRef&, const rt::ValueRef&) {}

void AverageTotaler::Accumulate() {
  SumTotaler::Accumulate();
  int64_t scaled = 0;
  if (IsWhole(TARGET) && !REALTARGET.IsNull() &&
      WholeAverage(REALTARGET.Type(), TARGET.Integer(), COUNT, scaled)) {
    REALTARGET.Assign(rt::Cell::OfDecimal(scaled, REALTARGET.Type().scale));
  } else {
    Write(REALTARGET, rt::Cell::OfReal(TARGET.Real() / COUNT));
  }
}

void AverageTotaler::SetUpAverage(const rt::ValueRef& averageTarget, const rt::ValueRef& sumTarget,
                                  const rt::ValueRef& source) {
  SetUp(sumTarget, source);
  REALTARGET = averageTarget;
}

void MaximumTotaler::Reset() {
  Totaler::Reset();
  TARGET.SetLowest();
}

void MaximumTotaler::Accumulate() {
  Tick();
  const rt::Cell source = SOURCE.Read();
  if (rt::Compare(source, TARGET.Read()) > 0) Write(TARGET, source);
}

void MinimumTotaler::Reset() {
  Totaler::Reset();
  TARGET.SetHighest();
}

void MinimumTotaler::Accumulate() {
  Tick();
  const rt::Cell source = SOURCE.Read();
  if (rt::Compare(source, TARGET.Read()) < 0) Write(TARGET, source);
}

}  // namespace treelib
