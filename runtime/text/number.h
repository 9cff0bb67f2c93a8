// Plain conversions between numbers and text: the one rule set that values,
// pictures, INI files and filters share. None of them touches the error state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

// The leading number of a text, exactly as written: value = -/+ digits x 10^exponent.
// Leading blanks, a sign, digits, one point and an exponent ("1e3") are read; an
// exponent marker without digits is ignored ("1e" is 1); whatever follows is ignored;
// a text holding no number reads as zero.
struct NumberText {
  bool negative = false;
  std::string digits;  // significant digits without leading zeros; empty for zero
  int exponent = 0;
};

NumberText ReadNumber(std::string_view text);

// The shortest decimal form that reads back as the same double (NaN and infinities: zero).
NumberText ShortestForm(double value);

// Truncated toward zero and saturated to 64 bits.
int64_t ToInteger(const NumberText& number);
// The nearest double (overflow gives the largest finite double of the sign).
double ToReal(const NumberText& number);
// number x 10^scale, rounded half away from zero, saturated to [-limit, limit].
int64_t ToScaled(const NumberText& number, int scale, int64_t limit);
// A REAL scaled as its shortest form is: ToScaled(ShortestForm(value), scale, limit).
int64_t RealToScaled(double value, int scale, int64_t limit);

// REAL to integer: truncated toward zero, saturated to 64 bits, NaN gives 0.
int64_t RealToInteger(double value);

// Plain texts: decimal digits, no grouping, no exponent, no trailing fraction zeros.
std::string IntegerText(int64_t value);
std::string RealText(double value);                // at most 15 significant digits
std::string ScaledText(int64_t value, int scale);  // a DECIMAL held as value x 10^-scale

// A number written out plainly, however large or small (zero: "0").
std::string PlainText(const NumberText& number);
// A REAL rounded to the given number of significant digits (1-17); NaN and infinities: zero.
NumberText RoundedForm(double value, int significant);

}  // namespace rt
