/*
 * Implements Decimal as a signed 128-bit count of 10^-18 units kept within +-(10^37 - 1). Sums and
 * differences clamp through Saturated. Products and quotients work on magnitudes and put the sign
 * back afterwards: MultiplyScaled splits each operand at 10^18, and DivideScaled runs long
 * division one digit at a time. Conversions to and from text go through NumberText, so rounding
 * matches the other number conversions.
 */
#include "runtime/text/decimal.h"

#include <cassert>
#include <cmath>

namespace rt {
namespace {

__extension__ typedef unsigned __int128 Magnitude;
__extension__ typedef __int128 Signed;

constexpr int kScale = 18;

constexpr Magnitude Power10(int exponent) {
  Magnitude value = 1;
  for (int i = 0; i < exponent; ++i)
    value *= 10;
  return value;
}

constexpr Magnitude kOne = Power10(kScale);
constexpr Magnitude kLimit = Power10(37) - 1;

Magnitude Abs(Signed value) {
  // Negating in unsigned arithmetic gives the magnitude even for the most negative value.
  return value < 0 ? Magnitude{0} - static_cast<Magnitude>(value) : static_cast<Magnitude>(value);
}

// Products of magnitudes below 10^37, split at 10^18 so that no partial product overflows.
bool MultiplyScaled(Magnitude a, Magnitude b, Magnitude& product) {
  const Magnitude aHigh = a / kOne, aLow = a % kOne;
  const Magnitude bHigh = b / kOne, bLow = b % kOne;
  Magnitude high = 0;
  // If high alone exceeds kLimit / kOne, the product is already out of range.
  if (__builtin_mul_overflow(aHigh, bHigh, &high) || high > kLimit / kOne) return false;
  // a x b / 10^18 = aHigh x bHigh x 10^18 + aHigh x bLow + aLow x bHigh + aLow x bLow / 10^18;
  // only the last term loses a fraction, truncating toward zero.
  product = high * kOne + aHigh * bLow + aLow * bHigh + aLow * bLow / kOne;
  return product <= kLimit;
}

// Long division one decimal digit at a time: remainders stay below 10^38.
Magnitude DivideScaled(Magnitude a, Magnitude b) {
  Magnitude quotient = a / b;
  Magnitude remainder = a % b;
  for (int i = 0; i < kScale; ++i) {
    remainder *= 10;
    // Each pass appends one fraction digit. For 1 / 3 (10^18 / 3 x 10^18) the quotient starts at
    // 0, then eighteen 3s follow: 0.333333333333333333.
    quotient = quotient * 10 + remainder / b;
    remainder %= b;
  }
  return quotient;
}

std::string MagnitudeDigits(Magnitude value) {
  std::string digits;
  // The do-while yields "0" for zero.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return digits;
}

}  // namespace

Decimal::Decimal(Units units) : units_(units) {
  assert(Abs(units) <= kLimit);
}

Decimal Decimal::Saturated(Units units) {
  // A sum or difference of two in-range values stays below 2 x 10^37, well inside __int128, so
  // clamping after the operation is enough.
  const auto limit = static_cast<Units>(kLimit);
  if (units > limit) return Decimal(limit);
  if (units < -limit) return Decimal(-limit);
  return Decimal(units);
}

Decimal Decimal::FromInteger(int64_t value) {
  // Any int64_t times 10^18 stays below 10^37.
  return Decimal(static_cast<Units>(value) * kOne);
}

Decimal Decimal::FromScaled(int64_t value, int scale) {
  // substr(1) skips the '-' of a negative; FromNumber does not need normalised digits.
  return FromNumber(NumberText{value < 0, std::to_string(value).substr(value < 0), -scale});
}

Decimal Decimal::FromReal(double value) {
  return FromNumber(ShortestForm(value));
}

Decimal Decimal::FromNumber(const NumberText& number) {
  // exponent places the digits relative to the 10^-18 unit; whole counts the digits that become
  // units, and the rest are dropped.
  const long long exponent = static_cast<long long>(number.exponent) + kScale;
  const long long whole = static_cast<long long>(number.digits.size()) + exponent;
  // whole of -1 or less puts the first digit two or more places below the unit, so it rounds to 0.
  if (number.digits.empty() || whole <= -1) return {};
  // More than 37 unit digits: a value one past the limit makes Saturated clamp it with the right
  // sign.
  if (whole > 37)
    return Saturated(number.negative ? -static_cast<Units>(kLimit) - 1
                                     : static_cast<Units>(kLimit) + 1);
  Magnitude units = 0;
  for (long long i = 0; i < whole; ++i) {
    const auto index = static_cast<std::size_t>(i);
    units = units * 10 + (index < number.digits.size() ? number.digits[index] - '0' : 0);
  }
  // Half away from zero, decided by the first dropped digit: digits "15" with exponent -19 give 1
  // unit, and the '5' rounds that up to 2.
  if (whole >= 0 && whole < static_cast<long long>(number.digits.size()) &&
      number.digits[static_cast<std::size_t>(whole)] >= '5') {
    ++units;
  }
  const auto value = static_cast<Units>(units);
  return Saturated(number.negative ? -value : value);
}

Decimal Decimal::operator+(const Decimal& other) const {
  return Saturated(units_ + other.units_);
}
Decimal Decimal::operator-(const Decimal& other) const {
  return Saturated(units_ - other.units_);
}
Decimal Decimal::operator-() const {
  return Decimal(-units_);
}

Decimal Decimal::operator*(const Decimal& other) const {
  Magnitude product = 0;
  // An overflowing product takes the largest magnitude, with the product's sign.
  if (!MultiplyScaled(Abs(units_), Abs(other.units_), product)) product = kLimit;
  const auto value = static_cast<Units>(product);
  return Decimal((units_ < 0) != (other.units_ < 0) ? -value : value);
}

Decimal Decimal::operator/(const Decimal& other) const {
  if (other.units_ == 0) return {};
  const Magnitude quotient = DivideScaled(Abs(units_), Abs(other.units_));
  const auto value = static_cast<Units>(quotient > kLimit ? kLimit : quotient);
  return Decimal((units_ < 0) != (other.units_ < 0) ? -value : value);
}

Decimal Decimal::Truncated() const {
  // __int128 division truncates toward zero, so -85.5 becomes -85.
  return Decimal(units_ / static_cast<Units>(kOne) * static_cast<Units>(kOne));
}

Decimal Decimal::Rounded() const {
  const auto half = static_cast<Units>(kOne / 2);
  // Saturated keeps the half-unit shift in range next to the limit.
  return Saturated(units_ < 0 ? units_ - half : units_ + half).Truncated();
}

int64_t Decimal::ToScaled(int scale, int64_t limit) const {
  return rt::ToScaled(ToNumber(), scale, limit);
}

double Decimal::ToReal() const {
  // A whole number below 2^53 converts exactly, without its text.
  const Magnitude magnitude = Abs(units_);
  constexpr Magnitude kExactWhole = Magnitude{1} << 53;
  // Whole numbers below 2^53 are exact doubles, so the text route is skipped.
  if (magnitude % kOne == 0 && magnitude / kOne < kExactWhole) {
    const auto whole = static_cast<double>(static_cast<int64_t>(magnitude / kOne));
    return units_ < 0 ? -whole : whole;
  }
  return rt::ToReal(ToNumber());
}

NumberText Decimal::ToNumber() const {
  if (units_ == 0) return {};
  // The round trip through PlainText and ReadNumber normalises: 1.5 held as units becomes digits
  // "15" with exponent -1.
  NumberText number{units_ < 0, MagnitudeDigits(Abs(units_)), -kScale};
  return ReadNumber(PlainText(number));
}

double RealIntPart(double value) {
  return std::trunc(value);
}

double RealDivide(double a, double b) {
  // b == 0 also holds for -0.
  return b == 0 ? 0.0 : a / b;
}

bool RealsDiffer(double a, double b) {
  return !(a == b);
}

}  // namespace rt
