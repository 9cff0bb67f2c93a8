// Step managers: positions of key values and values of positions, for numbers and texts
// in every lookup mode, ascending and descending.
#include "framework/data/step_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/files/collation.h"

namespace fw {
namespace {

rt::Cell Number(int64_t value) {
  return rt::Cell::OfInteger(value);
}
rt::Cell Text(const std::string& text) {
  return rt::Cell::OfText(text);
}

// One row of NumberPositions: the lookup controls, a key value and the percent position
// GetPercentile must return for it.
struct NumberCase {
  unsigned controls;
  int64_t first, last;  // the order's first and last value
  int64_t value;
  int position;
};

// Each row gives whole percents from first to last, truncated. For example, 50 in 0..200 is 25,
// and 199 is 99.5 and gives 99. Values outside the bounds clamp to 0 or 100, swapped bounds give
// the same answer, and equal bounds put every value at 0. In the 0x11 rows, 2023 lies half way
// from 2026 down to 2020, so 50. The last row spans more than an int64 can hold.
TEST(StepManagerTest, NumberPositions) {
  const NumberCase cases[] = {{0x1, 0, 200, 0, 0},
                              {0x1, 0, 200, 50, 25},
                              {0x1, 0, 200, 199, 99},
                              {0x1, 0, 200, 200, 100},
                              {0x1, 0, 200, -5, 0},
                              {0x1, 0, 200, 900, 100},
                              {0x1, 200, 0, 50, 25},
                              {0x4, 1, 4, 2, 33},
                              {0x1, 7, 7, 7, 0},
                              {0x1, 7, 7, 1000, 0},
                              {0x11, 2026, 2020, 2026, 0},
                              {0x11, 2026, 2020, 2023, 50},
                              {0x11, 2026, 2020, 2020, 100},
                              {0x11, 2026, 2020, 1999, 100},
                              {0x1, INT64_MIN, INT64_MAX, 0, 50}};
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.controls << " " << c.first << ".." << c.last << " " << c.value);
    // A fresh manager for each row, used in the order SetUp, SetLimit, then the lookup.
    StepManager step;
    step.SetUp(c.controls);
    step.SetLimit(Number(c.first), Number(c.last));
    EXPECT_EQ(step.GetPercentile(Number(c.value)), c.position);
  }
}

// One row of the reverse lookup: a percent and the value GetValue must give for it.
struct NumberBackCase {
  unsigned controls;
  int64_t first, last;
  int percent;
  int64_t value;
};

TEST(StepManagerTest, NumberValuesOfPositions) {
  // Percents clamp to 0..100, so 150 gives 200 and -3 gives 0. Half of 0..3 is 1.5, and the
  // expected value is 2. Equal bounds give their one value at any percent, and the 0x11 rows run
  // from 2026 down to 2020.
  const NumberBackCase cases[] = {{0x1, 0, 200, 0, 0},          {0x1, 0, 200, 25, 50},
                                  {0x1, 0, 200, 100, 200},      {0x1, 0, 200, 150, 200},
                                  {0x1, 0, 200, -3, 0},         {0x1, 0, 3, 50, 2},
                                  {0x1, 7, 7, 60, 7},           {0x11, 2026, 2020, 0, 2026},
                                  {0x11, 2026, 2020, 50, 2023}, {0x11, 2026, 2020, 100, 2020}};
  for (const NumberBackCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.controls << " " << c.percent);
    NumberStepManager step;
    step.SetUp(c.controls);
    step.SetLimit(Number(c.first), Number(c.last));
    EXPECT_EQ(step.GetValue(c.percent).View().integer, c.value);
  }
}

TEST(StepManagerTest, NumbersAreMonotonicAndLandAtOrBeforeTheirValue) {
  for (const unsigned controls : {0x1u, 0x11u}) {
    StepManager step;
    step.SetUp(controls);
    step.SetLimit(Number(-37), Number(1234));
    // The 0x11 controls make the order descending, so the loop feeds values from high to low to
    // keep the positions rising.
    const bool descending = controls == 0x11u;
    int previous = -1;
    for (int64_t i = -40; i <= 1240; ++i) {
      // Descending, i from -40 to 1240 gives 1243 down to -37, which crosses both bounds.
      const int64_t value = descending ? 1203 - i : i;  // in the order's direction
      const int position = step.GetPercentile(Number(value));
      ASSERT_GE(position, previous) << value;
      ASSERT_LE(position, 100);
      previous = position;
      const int64_t back = step.GetValue(position).View().integer;
      // Only values inside -37..1234 get the round trip check. The value back must not pass the
      // value in the order's direction, and it must map to the same position again.
      if (value >= -37 && value <= 1234) {
        ASSERT_TRUE(descending ? back >= value : back <= value) << value << " " << back;
        ASSERT_EQ(step.GetPercentile(Number(back)), position) << value;
      }
    }
  }
}

TEST(StepManagerTest, RealBoundsMapLinearly) {
  StepManager step;
  step.SetUp(0x1);
  step.SetLimit(rt::Cell::OfReal(0.5), rt::Cell::OfReal(2.5));
  // The bounds 0.5..2.5 span 2, so 1.5 is half way and 9 clamps to 100. At 25 percent the value
  // back is 0.5 + 0.25 * 2 = 1.0.
  EXPECT_EQ(step.GetPercentile(rt::Cell::OfReal(1.5)), 50);
  EXPECT_EQ(step.GetPercentile(rt::Cell::OfReal(9)), 100);
  EXPECT_DOUBLE_EQ(step.GetValue(25).View().real, 1.0);
}

// One text row. caseSensitive is copied into CASESENSITIVEVALUE before SetUp.
struct TextCase {
  unsigned controls;
  int mode;
  int caseSensitive;
  std::string first, last;  // mode 3 only
  std::string value;
  int position;
};

// By the letter base, "Smith" counts as s, m, i: 19 * 729 + 13 * 27 + 9 = 14211 of 19683, which is
// 72. Trailing spaces and case change nothing, and "zzz" is 19682, which gives 99. In the table
// mode "m" sits at 546 of 997 parts, so 54. In the run-time rows anything before the first bound
// is 0, anything after the last is 100, and equal bounds give 0.
TEST(StepManagerTest, TextPositions) {
  // Letters: base 27, 19683 numerators; "m" is 13 * 729.
  const TextCase cases[] = {
      {0x1, 1, 0, "", "", "", 0},
      {0x1, 1, 0, "", "", "a", 3},
      {0x1, 1, 0, "", "", "M", 48},
      {0x1, 1, 0, "", "", "m", 48},
      {0x1, 1, 0, "", "", "Smith", 72},
      {0x1, 1, 0, "", "", "SMITH   ", 72},
      {0x1, 1, 0, "", "", "zzz", 99},
      {0x1, 1, 0, "", "", "~~~", 99},
      {0x5, 1, 0, "", "", "0", 2},
      {0x5, 1, 0, "", "", "9", 27},
      {0x5, 1, 0, "", "", "a", 29},
      // Frequency table: "m" after 1 + 545 of 997 parts, "s" after 1 + 782.
      {0x1, 2, 0, "", "", "a", 0},
      {0x1, 2, 0, "", "", "m", 54},
      {0x1, 2, 0, "", "", "s", 78},
      {0x1, 2, 0, "", "", "zzz", 99},
      // Built at run time between the order's first and last.
      {0x1, 3, 0, "Adams", "Young", "Adams", 0},
      {0x1, 3, 0, "Adams", "Young", "young", 100},
      {0x1, 3, 0, "Adams", "Young", "Aaron", 0},
      {0x1, 3, 0, "Adams", "Young", "Zed", 100},
      {0x1, 3, 0, "Young", "Adams", "Adams", 0},
      {0x1, 3, 0, "Lee", "Lee", "Lee", 0},
      {0x1, 3, 0, "Lee", "Lee", "Zed", 0},
      // Descending: mirrored.
      {0x11, 1, 0, "", "", "", 100},
      {0x11, 1, 0, "", "", "zzz", 1},
      {0x11, 3, 0, "Adams", "Young", "Young", 0},
      // Case kept: upper case letters sort before lower case ones.
      {0x1, 1, 1, "", "", "Z", 49},
      {0x1, 1, 1, "", "", "a", 50},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.controls << " mode " << c.mode << " '" << c.value << "'");
    StringStepManager step;
    step.CASESENSITIVEVALUE = c.caseSensitive;
    step.SetUp(c.controls, c.mode);
    // NeedsLimits must be true exactly for the StepLookupRuntime mode and false for the other
    // modes.
    EXPECT_EQ(step.NeedsLimits(), c.mode == StepLookupRuntime);
    step.SetLimit(Text(c.first), Text(c.last));
    EXPECT_EQ(step.GetPercentile(Text(c.value)), c.position);
  }
}

// Names in the folded key order, with characters outside the alphabet among them.
std::vector<std::string> SortedNames() {
  // The literal list need not be in order, because the sort below decides it. Spaces, digits and
  // punctuation land wherever NoCaseKeyCompare puts them, and the lookups must follow that order.
  std::vector<std::string> names = {
      "",        "  x",   "0042", "9lives", "[bracket", "_under", "a",     "A-b",
      "ab",      "Abz",   "ac",   "b",      "b'c",      "bz",     "c",     "Mac",
      "Mac Kay", "Mack",  "m~",   "O'Neil", "Smith",    "smith",  "Smyth", "Sz",
      "u",       "young", "Zed",  "zz",     "zzz",      "zzzz",   "{zz",   "~"};
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return rt::NoCaseKeyCompare(a, b) < 0;
  });
  return names;
}

TEST(StepManagerTest, TextPositionsNeverDecreaseAndValuesLandAtOrBefore) {
  const std::vector<std::string> names = SortedNames();
  for (const unsigned controls : {0x1u, 0x5u}) {
    for (const int mode : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << controls << " mode " << mode);
      StringStepManager step;
      step.SetUp(controls, mode);
      // Every mode gets the same bounds, Abz..young. These lie inside the list, so names fall
      // before, between and after them.
      step.SetLimit(Text("Abz"), Text("young"));
      int previous = 0;
      for (const std::string& name : names) {
        const int position = step.GetPercentile(Text(name));
        EXPECT_GE(position, previous) << name;
        EXPECT_LE(position, 100);
        previous = position;
        // The value of a position must be a text that sorts at or before the name it came from, in
        // the same case-insensitive order.
        const rt::Value back = step.GetValue(position);
        EXPECT_LE(rt::NoCaseKeyCompare(back.View().text, name), 0)
            << name << " -> " << std::string(back.View().text);
      }
    }
  }
}

TEST(StepManagerTest, ATextPositionReadsANumberAsItsText) {
  StringStepManager step;
  step.SetUp(0x5, 3);
  // The bounds are texts. A number key such as 42 must land exactly where the text "42" does.
  step.SetLimit(Text("0"), Text("zzz"));
  for (const int value : {0, 7, 42, 999}) {
    EXPECT_EQ(step.GetPercentile(Number(value)), step.GetPercentile(Text(std::to_string(value))))
        << value;
  }
}

TEST(StepManagerTest, TearDownForgetsTheBounds) {
  StringStepManager text;
  text.SetUp(0x1, 3);
  text.SetLimit(Text("a"), Text("z"));
  // A second TearDown must be harmless. Afterwards a lookup returns 0, as with equal bounds.
  text.TearDown();
  text.TearDown();
  EXPECT_EQ(text.GetPercentile(Text("m")), 0);
  StepManager number;
  number.SetUp(0x1);
  number.SetLimit(Number(0), Number(10));
  number.TearDown();
  EXPECT_EQ(number.GetPercentile(Number(5)), 0);
}

}  // namespace
}  // namespace fw
