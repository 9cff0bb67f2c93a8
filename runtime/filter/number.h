// Numbers as filter comparisons see them: exact for integers and DECIMAL values,
// a double for REAL values and for numbers too large or too fine to hold exactly.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/text/decimal.h"

namespace rt {

class FilterNumber {
 public:
  FilterNumber() = default;
  static FilterNumber Integer(int64_t value);
  // units x 10^-scale, as a DECIMAL(p,s) holds it.
  static FilterNumber Scaled(int64_t units, int scale);
  // NaN reads as zero, as every numeric conversion of the runtime does.
  static FilterNumber Real(double value);
  // The leading number of a text, or 0 when it holds none.
  static FilterNumber FromText(std::string_view text);

  bool IsExact() const { return exact_; }
  const Decimal& Exact() const { return decimal_; }  // exact numbers only
  double ToDouble() const { return exact_ ? decimal_.ToReal() : real_; }
  bool IsZero() const { return exact_ ? decimal_ == Decimal{} : real_ == 0.0; }

  // <0, 0 or >0. Exact against exact compares exactly; against a REAL, as doubles.
  friend int Compare(const FilterNumber& a, const FilterNumber& b);

 private:
  bool exact_ = true;
  Decimal decimal_;
  double real_ = 0.0;
};

}  // namespace rt
