// Group breaks and totals: which bands print for a sequence of details, and what the
// totals of each group and of the whole report show.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "tests/runtime/report/report_fixture.h"

namespace rt::report_test {
namespace {

// A group on a constant, an outer group on a text and an inner one on a number; headers
// and footers name themselves, footers count their details.
ReportResource BreakReport() {
  ReportResource r = Paper();
  ReportGroupResource top;
  top.breakUse = "CONSTANT";
  top.header = Band(200, {Label("TOP", 0)});
  ReportGroupResource outer;
  outer.breakUse = "OUTER";
  outer.header = Band(200, {Label("H1", 0), Field("OUTER", "s10", 1000)});
  outer.footer = Band(200, {Label("F1", 0), Field("OUTER", "s10", 1000),
                            Total(TotalKind::Count, "", "OUTER", "n5", 2000)});
  ReportGroupResource inner;
  inner.breakUse = "INNER";
  inner.header = Band(200, {Label("H2", 0), Field("INNER", "n4", 1000)});
  inner.footer = Band(200, {Label("F2", 0), Field("INNER", "n4", 1000),
                            Total(TotalKind::Count, "", "INNER", "n5", 2000)});
  r.groups = {top, outer, inner};
  r.details = {
      Band(200, {Label("D", 0), Field("OUTER", "s10", 1000), Field("INNER", "n4", 2000)}, 1)};
  return r;
}

struct BreakCase {
  const char* name;
  std::vector<std::pair<std::string, int>> details;
  std::vector<std::string> printed;
};

class BreakTest : public ReportTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakTest, PrintsTheBandsOfEachBreak) {
  Report* report = Build(BreakReport());
  for (const auto& [outer, inner] : GetParam().details) {
    vars_.Set(outer, inner);
    ASSERT_TRUE(Print(report, 1)) << ErrorText();
  }
  EXPECT_EQ(TextLines(*Finish()), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, BreakTest,
    ::testing::Values(BreakCase{"AnOuterChangeClosesTheInnerGroupAndTheSameInnerValueBreaksAgain",
                                {{"A", 1}, {"A", 1}, {"A", 2}, {"B", 2}},
                                {"TOP", "H1 A", "H2 1", "D A 1", "D A 1", "F2 1 2", "H2 2", "D A 2",
                                 "F2 2 1", "F1 A 3", "H1 B", "H2 2", "D B 2", "F2 2 1", "F1 B 1"}},
                      BreakCase{"TrailingBlanksDoNotBreakCaseDoes",
                                {{"A", 1}, {"A   ", 1}, {"a", 1}},
                                {"TOP", "H1 A", "H2 1", "D A 1", "D A 1", "F2 1 2", "F1 A 2",
                                 "H1 a", "H2 1", "D a 1", "F2 1 1", "F1 a 1"}},
                      BreakCase{"AnInnerChangeLeavesTheOuterGroupOpen",
                                {{"A", 1}, {"A", 2}, {"A", 1}},
                                {"TOP", "H1 A", "H2 1", "D A 1", "F2 1 1", "H2 2", "D A 2",
                                 "F2 2 1", "H2 1", "D A 1", "F2 1 1", "F1 A 3"}},
                      BreakCase{"OneDetailOpensAndClosesEveryGroup",
                                {{"X", 5}},
                                {"TOP", "H1 X", "H2 5", "D X 5", "F2 5 1", "F1 X 1"}},
                      BreakCase{"NoDetailPrintsNothing", {}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// Totals per group and for the report, over whole numbers and decimals; a page header shows
// the report's totals before the first detail.
ReportResource TotalsReport() {
  ReportResource r = Paper();
  ReportGroupResource outer;
  outer.breakUse = "OUTER";
  outer.header = Band(200, {Label("H1", 0), Field("OUTER", "s10", 1000)});
  outer.footer = Band(200, {Label("F1", 0), Field("OUTER", "s10", 1000),
                            Total(TotalKind::Count, "", "OUTER", "n5", 2000),
                            Total(TotalKind::Sum, "WHOLE", "OUTER", "n7", 3000),
                            Total(TotalKind::Average, "AMOUNT", "OUTER", "n9.2", 4000)});
  ReportGroupResource inner;
  inner.breakUse = "INNER";
  inner.footer = Band(200, {Label("F2", 0), Field("INNER", "n4", 1000),
                            Total(TotalKind::Count, "", "INNER", "n5", 2000),
                            Total(TotalKind::Sum, "AMOUNT", "INNER", "n9.2", 3000),
                            Total(TotalKind::Average, "AMOUNT", "INNER", "n9.2", 4000)});
  r.groups = {outer, inner};
  r.details = {
      Band(200, {Label("D", 0), Field("INNER", "n4", 1000), Field("AMOUNT", "n9.2", 2000)}, 1),
      Band(500, {}, 2)};
  r.pageHeader = Band(200, {Label("P", 0), Total(TotalKind::Count, "", "", "n5", 1000),
                            Total(TotalKind::Average, "AMOUNT", "", "n9.2", 2000)});
  r.pageHeader->place = {1000, 500};
  r.pageFooter = Band(200, {Label("T", 0), Total(TotalKind::Count, "", "", "n5", 1000),
                            Total(TotalKind::Sum, "AMOUNT", "", "n9.2", 2000),
                            Total(TotalKind::Sum, "WHOLE", "", "n7", 3000),
                            Total(TotalKind::Average, "AMOUNT", "", "n9.2", 4000)});
  r.pageFooter->place = {1000, 10200};
  return r;
}

TEST_F(ReportTest, TotalsAccumulatePerDetailAndResetWithTheirGroup) {
  Report* report = Build(TotalsReport());
  using Row = std::tuple<const char*, int, const char*, int, int>;
  for (const auto& [outer, inner, amount, whole, band] :
       {Row{"A", 1, "10.25", 3, 1}, Row{"A", 1, "20.50", 4, 1}, Row{"A", 2, "1.00", 100, 2},
        Row{"A", 2, "-5", 1, 1}, Row{"B", 2, "0.05", 2, 1}}) {
    vars_.Set(outer, inner, amount, whole);
    ASSERT_TRUE(Print(report, band)) << ErrorText();
  }
  const auto pages = Finish();
  // The empty detail (band 2) is counted but prints nothing and takes no room; averages
  // round half away from zero (15.375 shows 15.38); a footer shows the values of its own
  // group's last detail.
  EXPECT_EQ(TextLines(*pages),
            (std::vector<std::string>{"P 0 0.00", "H1 A", "D 1 10.25", "D 1 20.50",
                                      "F2 1 2 30.75 15.38", "D 2 -5.00", "F2 2 2 -4.00 -2.00",
                                      "F1 A 4 108 6.69", "H1 B", "D 2 0.05", "F2 2 1 0.05 0.05",
                                      "F1 B 1 2 0.05", "T 5 26.80 110 5.36"}));
  const auto texts = ItemsOf<PageText>(pages->pages.at(0));
  ASSERT_GE(texts.size(), 12u);
  // "D 2 -5.00" follows "F2 1 ..." directly: the empty detail between them took no room.
  const auto footer =
      std::find_if(texts.begin(), texts.end(), [](const PageText& t) { return t.text == "F2"; });
  const auto next =
      std::find_if(footer, texts.end(), [](const PageText& t) { return t.text == "D"; });
  ASSERT_NE(next, texts.end());
  EXPECT_EQ(next->place.y - footer->place.y, 200);
}

TEST_F(ReportTest, OnlyEmptyDetailsMakeNoPage) {
  ReportResource r = TotalsReport();
  r.groups.clear();
  Report* report = Build(r);
  vars_.Set("A", 1, "7.5", 2);
  ASSERT_TRUE(Print(report, 2)) << ErrorText();
  // Only an empty detail was printed: no page has anything to hold.
  EXPECT_TRUE(Finish()->pages.empty());
}

}  // namespace
}  // namespace rt::report_test
