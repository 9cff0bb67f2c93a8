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
  Write(TARGET, rt::Cell::OfInteger(COUNT));
}

void SumTotaler::Accumulate() {
  Tick();
  Write(TARGET, rt::Cell::OfReal(TARGET.Real() + SOURCE.Real()));
}

void SumTotaler::SetUpAverage(const rt::ValueRef&, const rt::ValueRef&, const rt::ValueRef&) {}

void AverageTotaler::Accumulate() {
  SumTotaler::Accumulate();
  Write(REALTARGET, rt::Cell::OfReal(TARGET.Real() / COUNT));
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
