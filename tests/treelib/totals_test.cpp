/*
 * Checks the totals a TreeFileSection keeps over a load; each total has a name, a kind (count,
 * sum, average, maximum or minimum), a target field and a source field. ResetAll sets each target
 * to its kind's start value, AccumulateAll adds the current source to each total the section's
 * IncludeInTotal accepts, and CompleteAll ends the load. Totals run in name order and call the
 * section's reset, include and complete hooks. Targets of each shown type stop at their range's
 * edges, and averages round half away from zero as the real quotient does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/fields.h"
#include "runtime/data/value.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/totals/tree_totals.h"

namespace treelib {
namespace {

using Strings = std::vector<std::string>;

// A level whose hooks note their calls and refuse the totals named in `refused`.
class TotalledSection : public TreeFileSection {
 public:
  // Names listed here make IncludeInTotal return 0, so the rows of a load leave those totals
  // uncounted.
  std::set<std::string> refused;
  Strings calls;

  int IncludeInTotal(std::string_view name) override {
    calls.push_back("include " + std::string(name));
    return refused.count(std::string(name)) != 0 ? 0 : 1;
  }
  void TotalReset(std::string_view name) override { calls.push_back("reset " + std::string(name)); }
  void TotalCompleted(std::string_view name) override {
    calls.push_back("complete " + std::string(name));
  }
  bool FilterReadsJoins() const override { return false; }
};

// A full load of the level as the loading runs it: reset, one accumulation per kept row,
// completion only when rows were read.
void Load(TotalledSection& section, rt::Real& source, std::initializer_list<double> rows) {
  // Each load starts from a reset, so counts and sums never carry over from an earlier Load call.
  section.TOTALER->ResetAll();
  for (double value : rows) {
    source = value;
    section.TOTALER->AccumulateAll();
  }
  // With no rows read, CompleteAll is not called.
  if (rows.size() != 0) section.TOTALER->CompleteAll();
}

Totaler& TotalerOf(TotalledSection& section, std::string_view name) {
  // Find loads the named entry into TTQ's record, and the totaler is taken from that record, so
  // the result is the named one only when Find succeeds.
  EXPECT_TRUE(section.TOTALER->Find(name)) << name;
  return *section.TOTALER->TTQ->record.OBJECT.Get();
}

TEST(TotalsTest, EachKindOverOneLoad) {
  TotalledSection section;
  rt::Real source;
  rt::Long count;
  rt::Real sum, averageSum, average, maximum, minimum;
  section.AddTotal("COUNT", TotalCount, count.Ref(), source.Ref());
  section.AddTotal("SUM", TotalSum, sum.Ref(), source.Ref());
  section.AddAverage("AVERAGE", TotalAverage, averageSum.Ref(), average.Ref(), source.Ref());
  section.AddTotal("MAXIMUM", TotalMaximum, maximum.Ref(), source.Ref());
  section.AddTotal("MINIMUM", TotalMinimum, minimum.Ref(), source.Ref());
  EXPECT_EQ(section.TOTALING, 1);
  EXPECT_EQ(section.TOTALER->OWNER, &section);

  Load(section, source, {10, 20, 12.5});
  EXPECT_EQ(count, 3);
  EXPECT_DOUBLE_EQ(sum, 42.5);
  // The reset means the average covers only 80 and 91: 171 over 2 gives 85.5, and its own COUNT is
  // 2.
  Load(section, source, {80, 91});
  EXPECT_DOUBLE_EQ(averageSum, 171);
  EXPECT_DOUBLE_EQ(average, 85.5);
  EXPECT_EQ(TotalerOf(section, "AVERAGE").COUNT, 2);
  Load(section, source, {7, 12, 3});
  EXPECT_DOUBLE_EQ(maximum, 12);
  EXPECT_DOUBLE_EQ(minimum, 3);
  section.Destruct();
  EXPECT_EQ(section.TOTALING, 0);
  EXPECT_EQ(section.TOTALER, nullptr);
}

TEST(TotalsTest, RefusedRowsLeaveTheStartValuesAndTheLastAverage) {
  TotalledSection section;
  rt::Real source;
  rt::Real sum, average;
  rt::Byte maximum;
  section.AddAverage("AVERAGE", TotalAverage, sum.Ref(), average.Ref(), source.Ref());
  section.AddTotal("MAXIMUM", TotalMaximum, maximum.Ref(), source.Ref());
  Load(section, source, {80, 91});
  // From here the hook refuses both totals, so the second load's rows are never counted.
  section.refused = {"AVERAGE", "MAXIMUM"};
  Load(section, source, {40, 50});
  EXPECT_EQ(TotalerOf(section, "AVERAGE").COUNT, 0);
  EXPECT_DOUBLE_EQ(sum, 0);
  // Reset cleared the sum and the count to 0. Completing with nothing counted leaves the average
  // at the first load's 85.5, and the byte maximum keeps its start value 0.
  EXPECT_DOUBLE_EQ(average, 85.5);
  EXPECT_EQ(maximum, 0);
}

TEST(TotalsTest, ResetValuesFollowTheTargetsType) {
  TotalledSection section;
  rt::Real source;
  rt::Byte byteMax, byteMin;
  rt::Short shortMax;
  rt::Long longMin;
  rt::DecimalField<7, 2> decimalMin;
  rt::String<5> textCount;
  textCount = "stale";
  section.AddTotal("A", TotalMaximum, byteMax.Ref(), source.Ref());
  section.AddTotal("B", TotalMinimum, byteMin.Ref(), source.Ref());
  section.AddTotal("C", TotalMaximum, shortMax.Ref(), source.Ref());
  section.AddTotal("D", TotalMinimum, longMin.Ref(), source.Ref());
  section.AddTotal("E", TotalMinimum, decimalMin.Ref(), source.Ref());
  section.AddTotal("F", TotalCount, textCount.Ref(), source.Ref());
  section.TOTALER->ResetAll();
  // A maximum starts at its type's lowest value and a minimum at its highest: byte 0 and 255,
  // short -32768, long 2147483647, and DECIMAL(7,2)'s largest, 99999.99.
  EXPECT_EQ(byteMax, 0);
  EXPECT_EQ(byteMin, 255);
  EXPECT_EQ(shortMax, -32768);
  EXPECT_EQ(longMin, 2147483647);
  EXPECT_EQ(decimalMin.Text(), "99999.99");
  // A count aimed at a five-character text is reset to five spaces, replacing "stale".
  EXPECT_EQ(textCount.View(), "     ");
}

// Results outside the target's range stop at its edge instead of wrapping.
TEST(TotalsTest, ResultsSaturateToTheTargetsRange) {
  TotalledSection section;
  rt::Real source;
  rt::Byte maximum, minimum, sum;
  rt::DecimalField<7, 2> decimalSum;
  // Targets of more types than a writer remembers ranges for, met in turn on every row.
  rt::DecimalField<5, 2> smallDecimalSum;
  rt::DecimalField<5, 1> tenthsSum;
  rt::Short shortSum;
  section.AddTotal("MAXIMUM", TotalMaximum, maximum.Ref(), source.Ref());
  section.AddTotal("MINIMUM", TotalMinimum, minimum.Ref(), source.Ref());
  section.AddTotal("SUM", TotalSum, sum.Ref(), source.Ref());
  section.AddTotal("DECIMAL", TotalSum, decimalSum.Ref(), source.Ref());
  section.AddTotal("SMALL", TotalSum, smallDecimalSum.Ref(), source.Ref());
  section.AddTotal("TENTHS", TotalSum, tenthsSum.Ref(), source.Ref());
  section.AddTotal("SHORT", TotalSum, shortSum.Ref(), source.Ref());
  // 300 is over a byte's 255 and -5 under its 0, so the maximum and minimum stop at those edges.
  // The sum 60295 fits DECIMAL(7,2) exactly but stops at 999.99 for DECIMAL(5,2), 9999.9 for
  // DECIMAL(5,1) and 32767 for a short.
  Load(section, source, {300, -5, 60000});
  EXPECT_EQ(maximum, 255);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(sum, 255);
  EXPECT_EQ(decimalSum.Text(), "60295");
  EXPECT_EQ(smallDecimalSum.Text(), "999.99");
  EXPECT_EQ(tenthsSum.Text(), "9999.9");
  EXPECT_EQ(shortSum, 32767);
  Load(section, source, {99999, 99999});
  EXPECT_EQ(decimalSum.Text(), "99999.99");
  // -50700 stops at each target's lowest value, and the byte sum at 0.
  Load(section, source, {-700, -50000});
  EXPECT_EQ(smallDecimalSum.Text(), "-999.99");
  EXPECT_EQ(tenthsSum.Text(), "-9999.9");
  EXPECT_EQ(shortSum, -32768);
  EXPECT_EQ(sum, 0);
}

// An average reaches a DECIMAL target as the shortest decimal form of the real quotient,
// rounded half away from zero to the target's scale.
TEST(TotalsTest, AnAverageRoundsIntoADecimalTarget) {
  struct Case {
    std::initializer_list<double> rows;
    const char* average;
  };
  // 5/3 rounds to 1.67. 85.555 is taken in its shortest decimal form, so the half rounds away from
  // zero to 85.56 and -85.56. 0.1 plus 0.2 averages to 0.15, and 20 shows without decimals.
  const Case cases[] = {
      {{1, 2, 2}, "1.67"},  {{85.55, 85.56}, "85.56"}, {{-85.55, -85.56}, "-85.56"},
      {{0.1, 0.2}, "0.15"}, {{10, 20, 30}, "20"},
  };
  for (const Case& c : cases) {
    TotalledSection section;
    rt::Real source;
    rt::DecimalField<9, 2> sum;
    rt::DecimalField<7, 2> average;
    section.AddAverage("AVERAGE", TotalAverage, sum.Ref(), average.Ref(), source.Ref());
    Load(section, source, c.rows);
    EXPECT_EQ(average.Text(), c.average);
  }
}

// Over whole numbers an average is worked out without the real quotient; it must be the
// value the real quotient gives, ties (an exact half of the last place) included.
TEST(TotalsTest, AnAverageOfWholeNumbersRoundsAsTheRealQuotient) {
  struct Tie {
    int32_t sum;
    int32_t count;
    const char* average;
  };
  // Each quotient ends in an exact half at the third decimal: 1/8 is 0.125, 17111/200 is 85.555
  // and 10/2000 is 0.005. The last two pairs lie far outside DECIMAL(7,2) and stop at its edges.
  const Tie ties[] = {{1, 8, "0.13"},
                      {-1, 8, "-0.13"},
                      {17111, 200, "85.56"},
                      {-17111, 200, "-85.56"},
                      {10, 2000, "0.01"},
                      {-10, 2000, "-0.01"},
                      {2147483647, 1, "99999.99"},
                      {-2147483647, 3, "-99999.99"}};
  // Feeds the whole sum on the first row and zeros after it, so any sum and count can be paired.
  // It returns the totaler's count of accumulated rows.
  const auto average = [](int32_t sum, int32_t count, rt::DecimalField<7, 2>& target) {
    rt::Long source, total;
    AverageTotaler totaler;
    totaler.SetUpAverage(target.Ref(), total.Ref(), source.Ref());
    for (int32_t row = 0; row < count; ++row) {
      source = row == 0 ? sum : 0;
      totaler.Accumulate();
    }
    return totaler.COUNT;
  };
  for (const Tie& t : ties) {
    rt::DecimalField<7, 2> target;
    average(t.sum, t.count, target);
    EXPECT_EQ(target.Text(), t.average) << t.sum << " / " << t.count;
  }
  for (int32_t count = 1; count <= 40; ++count) {
    for (int32_t sum = -400; sum <= 4000; sum += 7) {
      rt::DecimalField<7, 2> target;
      ASSERT_EQ(average(sum, count, target), count);
      const double real = static_cast<double>(sum) / count;
      // Scaled(2) gives the target in hundredths. The expected side rounds the real quotient to
      // hundredths and limits it to 9999999, DECIMAL(7,2)'s largest value in hundredths.
      EXPECT_EQ(target.Ref().Scaled(2), rt::AsScaled(rt::Cell::OfReal(real), 2, 9999999))
          << sum << " / " << count;
    }
  }
}

TEST(TotalsTest, WholeNumberTotalsSaturateToTheTargetsRange) {
  TotalledSection section;
  rt::Long source;
  rt::Long sum;
  rt::Byte byteSum, count;
  rt::Short shortSum;
  section.AddTotal("SUM", TotalSum, sum.Ref(), source.Ref());
  section.AddTotal("BYTE", TotalSum, byteSum.Ref(), source.Ref());
  section.AddTotal("SHORT", TotalSum, shortSum.Ref(), source.Ref());
  section.AddTotal("COUNT", TotalCount, count.Ref(), source.Ref());
  section.TOTALER->ResetAll();
  // There is no reset between rows, so the long sum passes 2147483647 and stays there instead of
  // wrapping.
  for (int32_t value : {2147483647, 1, 2147483647}) {
    source = value;
    section.TOTALER->AccumulateAll();
  }
  EXPECT_EQ(sum, 2147483647);
  EXPECT_EQ(byteSum, 255);
  EXPECT_EQ(shortSum, 32767);
  for (int row = 0; row < 300; ++row) {
    // This is the lowest int32_t, spelled this way because the literal 2147483648 does not fit an
    // int. Enough such rows drive every sum to its lowest value.
    source = -2147483647 - 1;
    section.TOTALER->AccumulateAll();
  }
  EXPECT_EQ(sum, -2147483647 - 1);
  EXPECT_EQ(byteSum, 0);
  EXPECT_EQ(shortSum, -32768);
  // 303 rows are counted in all, so a byte count stops at 255.
  EXPECT_EQ(count, 255);
}

TEST(TotalsTest, TotalsRunInNameOrderAndAnEmptyLoadIsOnlyReset) {
  TotalledSection section;
  rt::Real source;
  rt::Long alpha, beta;
  // BETA is added before ALPHA, yet each hook call below comes for ALPHA first, because totals are
  // kept in name order.
  section.AddTotal("BETA", TotalCount, beta.Ref(), source.Ref());
  section.AddTotal("ALPHA", TotalCount, alpha.Ref(), source.Ref());
  section.calls.clear();
  Load(section, source, {1});
  EXPECT_EQ(section.calls, (Strings{"reset ALPHA", "reset BETA", "include ALPHA", "include BETA",
                                    "complete ALPHA", "complete BETA"}));
  section.calls.clear();
  Load(section, source, {});
  EXPECT_EQ(section.calls, (Strings{"reset ALPHA", "reset BETA"}));
}

TEST(TotalsTest, UnknownNamesAndKindsDoNothing) {
  TotalledSection section;
  rt::Real source;
  rt::Long count, odd;
  // EnsureTotals creates the totaler without adding a total, so calls by the unknown name GAMMA
  // reach a TOTALER and do nothing.
  section.EnsureTotals();
  section.TOTALER->ResetOne("GAMMA");
  section.TOTALER->AccumulateOne("GAMMA");
  section.TOTALER->CompleteOne("GAMMA");
  section.AddTotal("COUNT", TotalCount, count.Ref(), source.Ref());
  section.AddTotal("ODD", 9, odd.Ref(), source.Ref());
  // 9 is not a known kind, so ODD is not added and only COUNT is held.
  EXPECT_EQ(section.TOTALER->TTQ->Records(), 1);
  section.calls.clear();
  section.TOTALER->AccumulateOne("COUNT");
  for (const char* name : {"GAMMA", "ODD"}) {
    section.TOTALER->ResetOne(name);
    section.TOTALER->AccumulateOne(name);
    section.TOTALER->CompleteOne(name);
  }
  EXPECT_EQ(count, 1);
  EXPECT_EQ(section.calls, (Strings{"include COUNT"}));
  section.TOTALER->CompleteOne("COUNT");
  section.TOTALER->ResetOne("COUNT");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(section.calls, (Strings{"include COUNT", "complete COUNT", "reset COUNT"}));
}

TEST(TotalsTest, AnAverageAddedAsATotalKeepsOnlyItsSum) {
  TotalledSection section;
  rt::Real source, sum;
  // Added with AddTotal, the average has only a sum target: 80 plus 91 gives 171, and its count of
  // 2 is still kept.
  section.AddTotal("AVERAGE", TotalAverage, sum.Ref(), source.Ref());
  Load(section, source, {80, 91});
  EXPECT_DOUBLE_EQ(sum, 171);
  EXPECT_EQ(TotalerOf(section, "AVERAGE").COUNT, 2);
}

}  // namespace
}  // namespace treelib
