/*
 * Checks a decimal of up to 19 integer and 18 fraction digits. Arithmetic saturates at the largest
 * magnitude, division cuts after 18 fraction digits and gives 0 for a zero divisor, and rounding
 * goes half away from zero. Values convert from text, integers, doubles and scaled integers. The
 * last test covers the helpers for doubles.
 */
#include "runtime/text/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace rt {
namespace {

// ReadNumber parses the text, so exponents such as "1e18" are accepted.
Decimal Dec(const char* text) {
  return Decimal::FromNumber(ReadNumber(text));
}

TEST(Decimal, AveragesOfTheGradeReports) {
  struct Case {
    int64_t a, b, c;
    const char* average;
  };
  // Each sum is divided by 4: 359 / 4 = 89.75 and 310 / 4 = 77.5. Text drops trailing fraction
  // zeros.
  const Case cases[] = {{100, 200, 100, "100"},
                        {89, 180, 90, "89.75"},
                        {80, 140, 90, "77.5"},
                        {59, 120, 60, "59.75"}};
  for (const auto& k : cases) {
    const Decimal sum =
        Decimal::FromInteger(k.a) + Decimal::FromInteger(k.b) + Decimal::FromInteger(k.c);
    const Decimal average = sum / Decimal::FromInteger(4);
    EXPECT_EQ(average.Text(), k.average);
  }
  // 100 scaled by 10^2 gives 10000, inside the 99999 limit.
  EXPECT_EQ((Decimal::FromInteger(100) / Decimal::FromInteger(1)).ToScaled(2, 99999), 10000);
  EXPECT_EQ((Dec("89.75") / Decimal::FromInteger(10)).Truncated().Text(), "8");
}

TEST(Decimal, DivisionByZeroGivesZero) {
  EXPECT_EQ((Dec("12.5") / Decimal{}).Text(), "0");
  EXPECT_EQ((Decimal{} / Decimal{}).Text(), "0");
}

TEST(Decimal, DivisionKeepsEighteenFractionDigits) {
  // The eighteenth digit is cut, not rounded, so 2/3 ends in 6. 10^36 is past the largest value
  // and saturates.
  EXPECT_EQ((Decimal::FromInteger(1) / Decimal::FromInteger(3)).Text(), "0.333333333333333333");
  EXPECT_EQ((Decimal::FromInteger(-2) / Decimal::FromInteger(3)).Text(), "-0.666666666666666666");
  EXPECT_EQ((Dec("1e18") / Dec("1e-18")).Text(), "9999999999999999999.999999999999999999");
}

TEST(Decimal, RoundsHalfAwayFromZero) {
  const std::pair<const char*, const char*> cases[] = {{"85.5", "86"},   {"76.5", "77"},
                                                       {"-85.5", "-86"}, {"85.49", "85"},
                                                       {"-0.5", "-1"},   {"0.4", "0"}};
  for (const auto& [value, rounded] : cases)
    EXPECT_EQ(Dec(value).Rounded().Text(), rounded) << value;
  EXPECT_EQ(Dec("-89.75").Truncated().Text(), "-89");
  // 77.505 at 2 places rounds to 7751. 1234.5 would be 123450, so it is held at the 99999 limit.
  EXPECT_EQ(Dec("77.505").ToScaled(2, 99999), 7751);
  EXPECT_EQ(Dec("-77.505").ToScaled(2, 99999), -7751);
  EXPECT_EQ(Dec("1234.5").ToScaled(2, 99999), 99999);
}

TEST(Decimal, ConvertsFromAndToTheOtherKinds) {
  EXPECT_EQ(Decimal::FromReal(77.505).ToScaled(2, 99999), 7751);
  // The test expects a double to arrive as its short decimal, 0.1, not its binary expansion. NaN
  // gives 0.
  EXPECT_EQ(Decimal::FromReal(0.1).Text(), "0.1");
  EXPECT_EQ(Decimal::FromReal(std::nan("")).Text(), "0");
  EXPECT_EQ(Decimal::FromScaled(-7750, 2).Text(), "-77.5");
  EXPECT_EQ(Decimal::FromScaled(std::numeric_limits<int64_t>::min(), 0).Text(),
            "-9223372036854775808");
  // 150 × 10^-20 is 1.5 × 10^-18, which rounds half away to 2 in the eighteenth digit.
  EXPECT_EQ(Decimal::FromScaled(150, 20).Text(), "0.000000000000000002");
  EXPECT_EQ(Dec("89.75").ToReal(), 89.75);
  // 2^53 − 1 converts exactly. −9007199254740993 lies beyond a double's integer precision and
  // comes back as the nearest double.
  for (const auto& [text, real] : {std::pair{"0", 0.0},
                                   {"-42", -42.0},
                                   {"9007199254740991", 9007199254740991.0},
                                   {"-9007199254740993", -9007199254740992.0},
                                   {"1234567890123456789", 1234567890123456789.0}})
    EXPECT_EQ(Dec(text).ToReal(), real) << text;
  // Unlike doubles, 0.1 + 0.2 gives exactly 0.3.
  EXPECT_EQ((Dec("0.1") + Dec("0.2")).Text(), "0.3");
  EXPECT_EQ((Dec("1.5") * Dec("-2.25")).Text(), "-3.375");
  EXPECT_EQ((Dec("0.000000001") * Dec("0.000000001")).Text(), "0.000000000000000001");
}

TEST(Decimal, HoldsThirtySevenDigitsAndSaturatesBeyond) {
  const Decimal big = Dec("1234567890123456789.123456789012345678");
  EXPECT_EQ(big.Text(), "1234567890123456789.123456789012345678");
  // big squared is about 1.5 × 10^36, and 9e18 + 9e18 is 1.8 × 10^19. Both exceed the 19-digit
  // integer part and saturate.
  EXPECT_EQ((big * big).Text(), "9999999999999999999.999999999999999999");
  EXPECT_EQ((-big * big).Text(), "-9999999999999999999.999999999999999999");
  EXPECT_EQ((Dec("9e18") + Dec("9e18")).Text(), "9999999999999999999.999999999999999999");
  EXPECT_EQ(Dec("-1e300").Text(), "-9999999999999999999.999999999999999999");
  EXPECT_EQ(Dec("1e300").Rounded().Text(), "9999999999999999999");
  // Rounding away from zero would need a twentieth integer digit, so the value stays at the
  // largest 19-digit magnitude.
  EXPECT_EQ(Dec("-9999999999999999999.5").Rounded().Text(), "-9999999999999999999");
  // ToScaled clamps to the limit it is given.
  EXPECT_EQ(Decimal::FromReal(1e300).ToScaled(0, std::numeric_limits<int64_t>::max()),
            std::numeric_limits<int64_t>::max());
  EXPECT_LT(Dec("-1"), Dec("0.5"));
}

TEST(RealHelpers, WholePartDivisionAndExactEquality) {
  // RealIntPart cuts toward zero, and RealDivide gives 0 for a zero divisor. RealsDiffer compares
  // exactly: −0 equals 0, while NaN differs from itself.
  EXPECT_EQ(RealIntPart(-3.99), -3.0);
  EXPECT_EQ(RealIntPart(89.75), 89.0);
  EXPECT_EQ(RealDivide(1.0, 0.0), 0.0);
  EXPECT_EQ(RealDivide(1.0, 4.0), 0.25);
  EXPECT_FALSE(RealsDiffer(-0.0, 0.0));
  EXPECT_TRUE(RealsDiffer(0.1 + 0.2, 0.3));
  EXPECT_TRUE(RealsDiffer(std::nan(""), std::nan("")));
}

}  // namespace
}  // namespace rt
