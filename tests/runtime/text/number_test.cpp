/*
 * Tests the number layer, working from its normal form and checked by the expectations below.
 * ReadNumber turns the leading number of a text into a sign, the significant digits with leading
 * and trailing zeros stripped, and a power-of-ten exponent. ToInteger, ToReal and ToScaled convert
 * that form, each with its own rounding and saturation. ShortestForm builds the form from a
 * double, and RealToScaled must agree with scaling that form. IntegerText, RealText and ScaledText
 * write values back as plain decimal text.
 */
#include "runtime/text/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace rt {
namespace {

// The saturation bounds that integer conversions are expected to clamp to.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// The expected normal form: the value is digits × 10^exponent, so "1200" reads as "12" with
// exponent 2. Zero has empty digits and is never negative, as "-0" shows.
struct ReadCase {
  const char* text;
  bool negative;
  const char* digits;
  int exponent;
};

TEST(ReadNumber, ReadsTheLeadingNumberInOneNormalForm) {
  // A dangling exponent marker ("1e", "1e+") is ignored, reading stops at a second point
  // ("1.2.3"), leading blanks and tabs are skipped but a blank after the sign ends the number, and
  // a huge exponent is expected to come back as 100000.
  const ReadCase cases[] = {
      {"  42abc", false, "42", 0},
      {"abc", false, "", 0},
      {"-3.7", true, "37", -1},
      {"1e3", false, "1", 3},
      {"1e", false, "1", 0},
      {"1e+", false, "1", 0},
      {"2.5E-2x", false, "25", -3},
      {"+007", false, "7", 0},
      {"1200", false, "12", 2},
      {"-0", false, "", 0},
      {"0.000", false, "", 0},
      {".5", false, "5", -1},
      {"-.", false, "", 0},
      {"1.2.3", false, "12", -1},
      {"", false, "", 0},
      {"\t 9", false, "9", 0},
      {"e5", false, "", 0},
      {"- 5", false, "", 0},
      {"1e99999999999999", false, "1", 100000},
  };
  // Each expectation streams the input text so a failure names its case.
  for (const auto& c : cases) {
    const NumberText number = ReadNumber(c.text);
    EXPECT_EQ(number.negative, c.negative) << c.text;
    EXPECT_EQ(number.digits, c.digits) << c.text;
    EXPECT_EQ(number.exponent, c.exponent) << c.text;
  }
}

TEST(ToInteger, TruncatesTowardZeroAndSaturates) {
  // Truncation is toward zero before saturation: "-3.7" gives -3, and one past either int64 bound,
  // or 1e30, gives the bound.
  const std::pair<const char*, int64_t> cases[] = {
      {"-3.7", -3},
      {"3.99", 3},
      {"99999999999", 99999999999},
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {"-9223372036854775808", kMin},
      {"-9223372036854775809", kMin},
      {"1e30", kMax},
      {"-1e30", kMin},
      {"1e-30", 0},
      {"12e2", 1200},
      {"0.9", 0},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(ToInteger(ReadNumber(text)), expected) << text;
}

// Overflow saturates to the largest finite double rather than infinity, underflow gives zero, and
// a text with no number reads as zero.
TEST(ToReal, GivesTheNearestDoubleAndSaturatesOnOverflow) {
  EXPECT_EQ(ToReal(ReadNumber("0.1")), 0.1);
  EXPECT_EQ(ToReal(ReadNumber("-2.5e3")), -2500.0);
  EXPECT_EQ(ToReal(ReadNumber("1e400")), std::numeric_limits<double>::max());
  EXPECT_EQ(ToReal(ReadNumber("-1e400")), -std::numeric_limits<double>::max());
  EXPECT_EQ(ToReal(ReadNumber("1e-400")), 0.0);
  EXPECT_EQ(ToReal(ReadNumber("junk")), 0.0);
}

// The value is multiplied by 10^scale, rounded half away from zero and clamped to ±limit. For
// example, "12.345" at scale 2 is 1234.5 and becomes 1235, while "999.995" gives 99999.5, rounds
// to 100000 and clamps to 99999.
TEST(ToScaled, RoundsHalfAwayFromZeroAndSaturatesToTheLimit) {
  struct Case {
    const char* text;
    int scale;
    int64_t limit;
    int64_t expected;
  };
  // A limit of 0 forces 0, and "0.7" at scale 1 is 7, clamped to the limit 5.
  const Case cases[] = {
      {"12.345", 2, 99999, 1235},
      {"-12.345", 2, 99999, -1235},
      {"1234.5", 2, 99999, 99999},
      {"-1234.5", 2, 99999, -99999},
      {"0.005", 2, 99999, 1},
      {"0.0049", 2, 99999, 0},
      {"85.5", 0, kMax, 86},
      {"-85.5", 0, kMax, -86},
      {"76.5", 0, kMax, 77},
      {"1e30", 2, kMax, kMax},
      {"999.995", 2, 99999, 99999},
      {"0.5", 0, 0, 0},
      // A limit below a single digit holds too.
      {"0.7", 1, 5, 5},
      {"-7", 0, 5, -5},
      {"3", 0, 0, 0},
      {"9223372036854775807", 0, kMax, kMax},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToScaled(ReadNumber(c.text), c.scale, c.limit), c.expected) << c.text;
  }
}

TEST(ShortestForm, IsTheShortestTextThatReadsBack) {
  EXPECT_EQ(ShortestForm(77.505).digits, "77505");
  EXPECT_EQ(ShortestForm(77.505).exponent, -3);
  EXPECT_EQ(ToScaled(ShortestForm(77.505), 2, 99999), 7751);
  EXPECT_EQ(ToScaled(ShortestForm(2.675), 2, 99999), 268);
  EXPECT_TRUE(ShortestForm(std::nan("")).digits.empty());
  EXPECT_TRUE(ShortestForm(-INFINITY).digits.empty());
  // The values include the smallest subnormal and the largest finite double, so the round trip is
  // checked at both ends of the range.
  for (double value : {0.1, 1e-300, 123456.789, -4.9e-324, 1.7976931348623157e308}) {
    EXPECT_EQ(ToReal(ShortestForm(value)), value) << value;
  }
}

// Scaling a REAL without its text must give what its shortest form gives, halves and
// near-halves, limits, signs, tiny and huge values and every scale included.
TEST(RealToScaled, GivesWhatTheShortestFormGives) {
  // Hand-picked values cover signed zeros, halves, limits, infinities and NaN. The loop below adds
  // random ones.
  std::vector<double> values = {
      0.0,       -0.0,   0.5,      -0.5,      1.005,        2.675,
      77.505,    85.5,   -85.25,   0.3,       0.1,          1e-300,
      -4.9e-324, 85.125, 1234.5,   999.995,   4294967295.5, 4294967296.0,
      1e30,      -1e30,  INFINITY, -INFINITY, std::nan(""), 1.7976931348623157e308};
  // A fixed seed keeps the random values the same on every run.
  std::mt19937_64 random(20261213);
  std::uniform_int_distribution<int64_t> whole(-10'000'000'000, 10'000'000'000);
  std::uniform_int_distribution<int> power(0, 12);
  std::uniform_real_distribution<double> any(-1e6, 1e6);
  for (int i = 0; i < 20'000; ++i) {
    // tenth is 10^0 to 10^12, so exact has up to 12 fraction digits.
    const double tenth = std::pow(10.0, power(random));
    const double exact = static_cast<double>(whole(random)) / tenth;
    // Exact decimals, the halves between them and their neighbours, and any double.
    const double half = (static_cast<double>(whole(random)) + 0.5) / tenth;
    values.insert(values.end(), {exact, half, std::nextafter(half, 0.0),
                                 std::nextafter(half, INFINITY), any(random)});
  }
  for (const double value : values) {
    // Scales 0 to 17 and limits including 0 and the negative -5 are crossed with every value.
    // ASSERT stops at the first mismatch, which avoids a flood of failures.
    for (int scale = 0; scale <= 17; ++scale) {
      for (const int64_t limit :
           {int64_t{99999}, int64_t{9999999}, int64_t{0}, int64_t{-5}, kMax}) {
        ASSERT_EQ(RealToScaled(value, scale, limit), ToScaled(ShortestForm(value), scale, limit))
            << value << " at scale " << scale << " up to " << limit;
      }
    }
  }
}

// Doubles truncate toward zero. 2^63 as a double lies just past the int64 range and saturates to
// kMax, infinity saturates too, and NaN gives 0.
TEST(RealToInteger, TruncatesSaturatesAndMapsNanToZero) {
  EXPECT_EQ(RealToInteger(-3.99), -3);
  EXPECT_EQ(RealToInteger(1e12), 1000000000000);
  EXPECT_EQ(RealToInteger(1e300), kMax);
  EXPECT_EQ(RealToInteger(-1e300), kMin);
  EXPECT_EQ(RealToInteger(INFINITY), kMax);
  EXPECT_EQ(RealToInteger(std::nan("")), 0);
  EXPECT_EQ(RealToInteger(9223372036854775808.0), kMax);
  EXPECT_EQ(RealToInteger(-9223372036854775808.0), kMin);
}

// RealText writes plain decimal without an exponent, to 15 significant digits: 2/3 becomes
// "0.666666666666667" and 123456789012345678 becomes "123456789012346000". ScaledText drops
// trailing fraction zeros, so 7750 at scale 2 is "77.5", and it handles kMin.
TEST(NumberTexts, ArePlainDecimalWithoutTrailingFractionZeros) {
  EXPECT_EQ(IntegerText(0), "0");
  EXPECT_EQ(IntegerText(-42), "-42");
  EXPECT_EQ(IntegerText(kMin), "-9223372036854775808");
  EXPECT_EQ(RealText(0.1 + 0.2), "0.3");
  EXPECT_EQ(RealText(-0.0), "0");
  EXPECT_EQ(RealText(1e20), "100000000000000000000");
  EXPECT_EQ(RealText(1.5e-7), "0.00000015");
  EXPECT_EQ(RealText(2.0 / 3.0), "0.666666666666667");
  EXPECT_EQ(RealText(123456789012345678.0), "123456789012346000");
  EXPECT_EQ(RealText(std::nan("")), "0");
  EXPECT_EQ(ScaledText(7750, 2), "77.5");
  EXPECT_EQ(ScaledText(-5, 3), "-0.005");
  EXPECT_EQ(ScaledText(10000, 2), "100");
  EXPECT_EQ(ScaledText(kMin, 2), "-92233720368547758.08");
  EXPECT_EQ(ScaledText(0, 2), "0");
}

}  // namespace
}  // namespace rt
