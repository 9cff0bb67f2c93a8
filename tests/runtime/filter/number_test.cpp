/*
 * Checks FilterNumber ordering across integers, scaled decimals, reals and numbers read from text,
 * and checks that plain digit texts read as exact integers. Only the sign of Compare is tested,
 * and each pair is checked in both orders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "runtime/filter/number.h"

namespace rt {
namespace {

struct OrderCase {
  FilterNumber a;
  FilterNumber b;
  int expected;
};

// Reduces a result to -1, 0 or 1 (for example 7 to 1), since only the sign of Compare is tested.
int Sign(int value) {
  return (value > 0) - (value < 0);
}

TEST(FilterNumber, ComparesExactlyAcrossKindsAndScales) {
  const int64_t big = std::numeric_limits<int64_t>::max();
  // Per this table, NaN compares equal to 0. Text reads its leading number after blanks and
  // ignores trailing words, and text with no number reads 0. The integer 2^53 + 1 equals the real
  // 2^53, the nearest double to it.
  const OrderCase cases[] = {
      {FilterNumber::Integer(120), FilterNumber::Integer(9), 1},
      {FilterNumber::Integer(-3), FilterNumber::Integer(2), -1},
      {FilterNumber::Scaled(1250, 2), FilterNumber::Scaled(125, 1), 0},
      {FilterNumber::Scaled(-25, 1), FilterNumber::Integer(-2), -1},
      {FilterNumber::Scaled(1, 18), FilterNumber::Integer(0), 1},
      {FilterNumber::Integer(big), FilterNumber::Integer(big - 1), 1},
      {FilterNumber::Integer(big), FilterNumber::FromText("9223372036854775807"), 0},
      {FilterNumber::Integer(9007199254740993), FilterNumber::Real(9007199254740992.0), 0},
      {FilterNumber::Real(0.1), FilterNumber::FromText("0.1"), 0},
      {FilterNumber::Real(2.5), FilterNumber::Scaled(25, 1), 0},
      {FilterNumber::Real(std::nan("")), FilterNumber::Integer(0), 0},
      {FilterNumber::Real(-INFINITY), FilterNumber::Integer(-big), -1},
      {FilterNumber::FromText("  12.50 pounds"), FilterNumber::Scaled(125, 1), 0},
      {FilterNumber::FromText("abc"), FilterNumber::Integer(0), 0},
      {FilterNumber::FromText("-0"), FilterNumber::Integer(0), 0},
      {FilterNumber::FromText("1e3"), FilterNumber::Integer(1000), 0},
      // Beyond an exact decimal: read as the nearest double, still ordered.
      {FilterNumber::FromText("1e30"), FilterNumber::Integer(big), 1},
      {FilterNumber::FromText("1e-30"), FilterNumber::Integer(0), 1},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(Sign(Compare(c.a, c.b)), c.expected) << c.a.ToDouble() << " vs " << c.b.ToDouble();
    EXPECT_EQ(Sign(Compare(c.b, c.a)), -c.expected) << c.b.ToDouble() << " vs " << c.a.ToDouble();
  }
}

// Texts of digits alone read as exactly the integer they write, as any other text reads.
TEST(FilterNumber, PlainDigitsReadAsTheirInteger) {
  const std::pair<const char*, int64_t> cases[] = {
      {"0", 0},
      {"7", 7},
      {"0012", 12},
      {"123456789012345678", 123456789012345678},
      {"999999999999999999", 999999999999999999},
      {"1234567890123456789", 1234567890123456789},
  };
  // Each value must compare above value - 1, so a read rounded through a double would fail for
  // 1234567890123456789, which has more digits than a double's 53 bits hold. A leading blank must
  // give the same exact value.
  for (const auto& [text, value] : cases) {
    const FilterNumber read = FilterNumber::FromText(text);
    EXPECT_TRUE(read.IsExact()) << text;
    EXPECT_EQ(Compare(read, FilterNumber::Integer(value)), 0) << text;
    EXPECT_EQ(Compare(read, FilterNumber::Integer(value - 1)), 1) << text;
    EXPECT_EQ(read.Exact(), FilterNumber::FromText(std::string(" ") + text).Exact()) << text;
  }
}

}  // namespace
}  // namespace rt
