// The exact decimal the Dec statements compute with, and the few REAL helpers that
// sit beside them (whole part, division, equality).
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "runtime/text/number.h"

namespace rt {

// A fixed-point decimal with 18 fraction digits and at most 37 digits in all (19 whole
// digits: every LONG and DECIMAL(p<=18,s) fits exactly). Results beyond the range
// saturate at +-(10^37 - 1) x 10^-18; products and quotients keep 18 fraction digits,
// the rest dropped toward zero; a divisor of 0 gives 0.
class Decimal {
 public:
  Decimal() = default;
  static Decimal FromInteger(int64_t value);
  // A DECIMAL(p,s) held as value x 10^-scale; scales beyond 18 round half away from zero.
  static Decimal FromScaled(int64_t value, int scale);
  // From the shortest decimal form of the REAL (77.505 is 77.505, not 77.50499...).
  static Decimal FromReal(double value);
  static Decimal FromNumber(const NumberText& number);

  Decimal operator+(const Decimal& other) const;
  Decimal operator-(const Decimal& other) const;
  Decimal operator*(const Decimal& other) const;
  Decimal operator/(const Decimal& other) const;
  Decimal operator-() const;

  // Whole numbers: toward zero, and half away from zero (85.5 -> 86, -85.5 -> -86).
  Decimal Truncated() const;
  Decimal Rounded() const;

  // Rounded half away from zero to scale places, saturated to [-limit, limit]: the
  // DECIMAL(p,s) store with limit 10^p - 1.
  int64_t ToScaled(int scale, int64_t limit) const;
  double ToReal() const;
  NumberText ToNumber() const;
  std::string Text() const { return PlainText(ToNumber()); }

  friend bool operator==(const Decimal&, const Decimal&) = default;
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    return a.units_ <=> b.units_;
  }

 private:
  __extension__ typedef __int128 Units;
  // Every value is within the range: the operations below rely on it not to overflow.
  explicit Decimal(Units units);
  static Decimal Saturated(Units units);

  Units units_ = 0;  // the value x 10^18
};

// The whole part of a REAL, toward zero (NaN and infinities unchanged).
double RealIntPart(double value);
// a / b, with 0 for a divisor of 0.
double RealDivide(double a, double b);
// Exact comparison: -0 equals 0; NaN differs from everything.
bool RealsDiffer(double a, double b);

}  // namespace rt
