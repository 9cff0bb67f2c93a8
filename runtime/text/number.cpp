/*
 * Reads number texts into NumberText (sign, digit string and power of ten, exact) and converts
 * that form to integers, doubles, scaled integers and plain texts. ReadNumber and Normalise give
 * each value one form, with zero as empty digits and a positive sign. ShortestForm and RoundedForm
 * reach the same form from a double through std::to_chars. WholeMagnitude is the shared step that
 * turns digits into a saturated unsigned whole part for ToInteger and ToScaled.
 */
#include "runtime/text/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <system_error>

namespace rt {
namespace {

// Exponents beyond this saturate every conversion anyway; capping keeps int arithmetic safe.
constexpr int kExponentCap = 100000;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Leading zeros go into nothing, trailing zeros into the exponent: one form per value.
void Normalise(NumberText& number) {
  const std::size_t first = number.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    // Every zero, "-0" included, becomes the default: positive, no digits, exponent 0.
    number = NumberText{};
    return;
  }
  number.digits.erase(0, first);
  const std::size_t last = number.digits.find_last_not_of('0');
  const std::size_t trailing = number.digits.size() - last - 1;
  number.digits.resize(last + 1);
  // "01200" with exponent -1 becomes "12" with exponent 1.
  number.exponent += static_cast<int>(trailing);
}

int ReadExponent(std::string_view text, std::size_t& at) {
  // at points at the exponent marker and moves only when digits follow, so "1e" and "1e+" leave it
  // on the marker.
  std::size_t pos = at + 1;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  if (pos >= text.size() || !IsDigit(text[pos])) return 0;
  int value = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    // The cap at each step keeps value * 10 within int however long the digit run.
    value = std::min(value * 10 + (text[pos] - '0'), kExponentCap);
  }
  at = pos;
  return negative ? -value : value;
}

// |value| as decimal digits; works for the most negative value too.
std::string MagnitudeDigits(int64_t value) {
  // Unsigned negation gives 2^63 for INT64_MIN.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
  (void)ec;
  return std::string(buffer, end);
}

// The whole part of digits x 10^exponent (truncated), saturated at limit.
uint64_t WholeMagnitude(const std::string& digits, int exponent, uint64_t limit, bool& saturated) {
  // kept counts the whole digits: "123" with exponent -1 keeps 2, giving 12.
  const long long kept = static_cast<long long>(digits.size()) + exponent;
  saturated = false;
  if (kept <= 0) return 0;
  // A uint64_t holds at most 20 digits, so more whole digits always saturate.
  if (kept > 20) {
    saturated = true;
    return limit;
  }
  uint64_t value = 0;
  for (long long i = 0; i < kept; ++i) {
    const unsigned digit =
        i < static_cast<long long>(digits.size()) ? static_cast<unsigned>(digits[i] - '0') : 0;
    // Tests value * 10 + digit > limit without overflowing; the digit > limit test guards the
    // subtraction when limit is below 9.
    if (digit > limit || value > (limit - digit) / 10) {
      saturated = true;
      return limit;
    }
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

NumberText ReadNumber(std::string_view text) {
  NumberText number;
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
    ++at;
  // A sign counts only right after the blanks, with digits directly after it: " - 5" reads as
  // zero.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) number.negative = text[at++] == '-';
  bool point = false;
  int fraction = 0;
  for (; at < text.size(); ++at) {
    if (IsDigit(text[at])) {
      number.digits += text[at];
      if (point) ++fraction;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  int exponent = 0;
  // An exponent counts only after at least one digit, so ".e5" reads as zero.
  if (!number.digits.empty() && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    exponent = ReadExponent(text, at);
  }
  // "-12.50e2" reads digits "1250" with two fraction digits and exponent 2, giving exponent 0;
  // Normalise then makes it "125" with exponent 1, which is -1250.
  number.exponent = exponent - fraction;
  Normalise(number);
  return number;
}

NumberText ShortestForm(double value) {
  if (!std::isfinite(value) || value == 0) return {};
  char buffer[64];
  // Scientific format without a precision gives the shortest text that reads back as the same
  // double.
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc{}) return {};
  return ReadNumber(std::string_view(buffer, end - buffer));
}

int64_t ToInteger(const NumberText& number) {
  bool saturated = false;
  // A negative may reach 2^63 so that INT64_MIN is representable; it is returned directly, since
  // 2^63 cannot be negated as an int64_t.
  const uint64_t limit = number.negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  const uint64_t magnitude = WholeMagnitude(number.digits, number.exponent, limit, saturated);
  if (!number.negative) return static_cast<int64_t>(magnitude);
  return magnitude == limit ? std::numeric_limits<int64_t>::min()
                            : -static_cast<int64_t>(magnitude);
}

double ToReal(const NumberText& number) {
  if (number.digits.empty()) return 0;
  // The exact digits go to from_chars, which rounds to the nearest double once.
  std::string text = number.digits + 'e' + std::to_string(number.exponent);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    // Out of range means overflow when the number has whole digits, and underflow to 0 otherwise.
    const bool overflow = static_cast<long long>(number.digits.size()) + number.exponent > 0;
    value = overflow ? std::numeric_limits<double>::max() : 0.0;
  } else if (ec != std::errc{}) {
    value = 0;
  }
  return number.negative ? -value : value;
}

int64_t ToScaled(const NumberText& number, int scale, int64_t limit) {
  // A negative limit counts as 0.
  if (limit < 0) limit = 0;
  const auto cap = static_cast<uint64_t>(limit);
  const int exponent = number.exponent + scale;
  bool saturated = false;
  uint64_t magnitude = WholeMagnitude(number.digits, exponent, cap, saturated);
  // The first dropped digit decides: the digits are exact, so >= 5 is half or more.
  const long long dropped = static_cast<long long>(number.digits.size()) + exponent;
  // dropped indexes the first digit below the scaled unit. For 12.345 ("12345", exponent -3) at
  // scale 2 the exponent is -1, the whole part 1234 and dropped 4, a '5', so the result is 1235.
  // With dropped below 0 the first dropped digit is an implied zero and nothing rounds.
  if (!saturated && exponent < 0 && dropped >= 0 &&
      dropped < static_cast<long long>(number.digits.size()) && number.digits[dropped] >= '5') {
    // Rounding up never passes the cap.
    magnitude = magnitude < cap ? magnitude + 1 : cap;
  }
  const auto result = static_cast<int64_t>(magnitude);
  return number.negative ? -result : result;
}

int64_t RealToScaled(double value, int scale, int64_t limit) {
  // The product value x 10^scale, below 2^32, lies within 2^-20 of the shortest form's
  // (each differs from the exact product by at most half an ulp): wherever its fraction
  // is farther than that from a half, both round the same way, and need no text.
  constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr double kProductLimit = 4294967296.0;
  constexpr double kHalfMargin = 1.0 / 1024;
  // The fast path covers scales 0..15, where kPowers holds an exact power.
  if (std::isfinite(value) && scale >= 0 && scale < static_cast<int>(std::size(kPowers))) {
    const double magnitude = std::fabs(value) * kPowers[scale];
    const double whole = std::floor(magnitude);
    const double fraction = magnitude - whole;
    // Near a half, the double product cannot tell which way the shortest form rounds. 77.505 at
    // scale 2 lands within the margin of 7750.5, goes through the text, and gives 7751.
    if (magnitude < kProductLimit && std::fabs(fraction - 0.5) > kHalfMargin) {
      const uint64_t cap = limit < 0 ? 0 : static_cast<uint64_t>(limit);
      const auto rounded =
          std::min<uint64_t>(static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0), cap);
      const auto result = static_cast<int64_t>(rounded);
      return value < 0 ? -result : result;
    }
  }
  // NaN, infinities, large products and negative or large scales take the text route.
  return ToScaled(ShortestForm(value), scale, limit);
}

int64_t RealToInteger(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kTwo63 = 9223372036854775808.0;
  // Doubles at or beyond +-2^63 saturate, because converting them to int64_t would be undefined.
  if (value >= kTwo63) return std::numeric_limits<int64_t>::max();
  if (value <= -kTwo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

std::string PlainText(const NumberText& number) {
  if (number.digits.empty()) return "0";
  std::string text = number.negative ? "-" : "";
  // "15" gives "1500" with exponent 2, "1.5" with exponent -1, and "0.015" with exponent -3 (whole
  // -1).
  const long long whole = static_cast<long long>(number.digits.size()) + number.exponent;
  if (number.exponent >= 0) {
    text += number.digits;
    text.append(static_cast<std::size_t>(number.exponent), '0');
  } else if (whole > 0) {
    text.append(number.digits, 0, static_cast<std::size_t>(whole));
    text += '.';
    text.append(number.digits, static_cast<std::size_t>(whole));
  } else {
    text += "0.";
    text.append(static_cast<std::size_t>(-whole), '0');
    text += number.digits;
  }
  return text;
}

std::string IntegerText(int64_t value) {
  return value < 0 ? '-' + MagnitudeDigits(value) : MagnitudeDigits(value);
}

NumberText RoundedForm(double value, int significant) {
  if (!std::isfinite(value) || value == 0) return {};
  significant = std::clamp(significant, 1, 17);
  char buffer[64];
  // A precision of significant - 1 digits after the point gives significant digits in all;
  // ReadNumber then drops trailing zeros.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                 std::chars_format::scientific, significant - 1);
  if (ec != std::errc{}) return {};
  return ReadNumber(std::string_view(buffer, end - buffer));
}

std::string RealText(double value) {
  // Fifteen digits hide binary noise: 0.1 + 0.2 prints as "0.3".
  return PlainText(RoundedForm(value, 15));
}

std::string ScaledText(int64_t value, int scale) {
  // 12345 at scale 2 gives "123.45"; 1200 at scale 2 normalises to "12".
  NumberText number{value < 0, MagnitudeDigits(value), -scale};
  Normalise(number);
  return PlainText(number);
}

}  // namespace rt
