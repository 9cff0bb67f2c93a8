/*
 * Builds FilterNumbers from integers, scaled decimals, doubles and literal text, and orders them.
 * A value goes into the Decimal when it fits the Decimal's digits; otherwise it goes into a double
 * with exact_ cleared. Compare uses the Decimal only when both sides are exact.
 */
#include "runtime/filter/number.h"

#include <algorithm>
#include <cmath>

#include "runtime/text/number.h"

namespace rt {
namespace {

// What a Decimal holds without rounding or saturating.
constexpr int kWholeDigits = 19;
constexpr int kFractionDigits = 18;
// Digits an int64_t always holds.
constexpr std::size_t kPlainDigits = 18;

// A number fits when its digit count plus its exponent leaves at most 19 whole digits and its
// exponent needs at most 18 fraction digits. For example, 5 digits with exponent -2 leave 3 whole
// digits.
bool FitsDecimal(const NumberText& number) {
  const long long whole = static_cast<long long>(number.digits.size()) + number.exponent;
  return whole <= kWholeDigits && number.exponent >= -kFractionDigits;
}

}  // namespace

FilterNumber FilterNumber::Integer(int64_t value) {
  FilterNumber number;
  number.decimal_ = Decimal::FromInteger(value);
  return number;
}

FilterNumber FilterNumber::Scaled(int64_t units, int scale) {
  FilterNumber number;
  number.decimal_ = Decimal::FromScaled(units, scale);
  return number;
}

FilterNumber FilterNumber::Real(double value) {
  FilterNumber number;
  number.exact_ = false;
  number.real_ = std::isnan(value) ? 0.0 : value;
  return number;
}

FilterNumber FilterNumber::FromText(std::string_view text) {
  // Plain digits (a literal of a range's link value, mostly) need no general reading.
  if (!text.empty() && text.size() <= kPlainDigits &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Up to 18 digits this sum cannot overflow int64_t, whose largest value has 19 digits. A sign,
    // a point or a longer run of digits takes the general reading instead.
    int64_t value = 0;
    for (const char c : text)
      value = value * 10 + (c - '0');
    return Integer(value);
  }
  const NumberText read = ReadNumber(text);
  if (!FitsDecimal(read)) return Real(ToReal(read));
  FilterNumber number;
  number.decimal_ = Decimal::FromNumber(read);
  return number;
}

int Compare(const FilterNumber& a, const FilterNumber& b) {
  if (a.exact_ && b.exact_) return (a.decimal_ > b.decimal_) - (a.decimal_ < b.decimal_);
  // When a REAL meets an exact value, the exact one is converted to double, which may round it
  // before the comparison.
  const double x = a.ToDouble();
  const double y = b.ToDouble();
  return (x > y) - (x < y);
}

}  // namespace rt
