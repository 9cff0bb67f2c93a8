#include <gtest/gtest.h>

#include "tests/framework/browse_window.h"

namespace fw::test {
namespace {

const std::vector<BrowseTest::Parent> kParents = {
    {"A", "Abel", 10}, {"B", "Baker", 20}, {"C", "Cole", 30}, {"D", "Dunn", 40},
    {"E", "Eady", 50}, {"F", "Fry", 60},   {"G", "Gray", 70}, {"H", "Hale", 80},
    {"I", "Ives", 90}, {"J", "Judd", 91},  {"K", "Kerr", 92}, {"L", "Lamb", 93}};

// Names in mixed case: the case-keeping descending name order puts "abbot" first, so a
// locator that ignores case must not read the order as if folded.
const std::vector<BrowseTest::Parent> kMixedCase = [] {
  std::vector<BrowseTest::Parent> parents = kParents;
  parents.push_back({"M", "abbot", 94});
  return parents;
}();

// A key typed on the list, a pause before it (hundredths), and the record selected after;
// or, with an order, the user choosing that order instead of a key.
struct Stroke {
  int key;
  long pause;
  std::string selected;
  int order = 0;
};

struct LocatorCase {
  std::string name;
  int order;  // 1 by number, 2 by name (descending, case kept), 3 by code (case ignored)
  std::vector<Stroke> strokes;
  std::vector<BrowseTest::Parent> parents = kParents;
};

class LocatorTest : public BrowseTest, public testing::WithParamInterface<LocatorCase> {
 protected:
  std::string Selected() { return Cell(Selection(), kNameColumn); }
};

TEST_P(LocatorTest, SelectsTheFirstRecordAtOrAfterTheText) {
  const LocatorCase& c = GetParam();
  const int order = c.order;
  Start(c.parents, false, [order](ParentBrowse& b) { b.list.SelectOrder(order); });
  for (const Stroke& stroke : c.strokes) {
    SCOPED_TRACE(stroke.order != 0 ? -stroke.order : stroke.key);
    driver.AdvanceClock(stroke.pause);
    if (stroke.order != 0) {
      const int next = stroke.order;
      On([next](ParentBrowse& b) { b.list.ApplySortOrder(next, false); });
    } else {
      ASSERT_TRUE(driver.SelectRow(kBrowseCaption, kList, Selection()));
      ASSERT_TRUE(Key(stroke.key));
    }
    EXPECT_EQ(Selected(), stroke.selected);
  }
  End();
}

constexpr long kQuick = 10;
constexpr long kPause = 101;  // past a second: the text starts afresh
constexpr int kKeypad1 = 0x61;

INSTANTIATE_TEST_SUITE_P(
    Table, LocatorTest,
    testing::Values(
        LocatorCase{"Digits", 1, {{'4', kQuick, "Dunn"}, {'7', kPause, "Gray"}}},
        // 1 then 1: 11; after the pause 1 alone.
        LocatorCase{"TwoDigits", 1, {{'1', kQuick, "Abel"}, {kKeypad1, kQuick, "Kerr"}}},
        LocatorCase{"Pause", 1, {{'1', kQuick, "Abel"}, {'2', kPause, "Baker"}}},
        LocatorCase{"PastTheEnd", 1, {{'9', kQuick, "Ives"}, {'9', kQuick, "Lamb"}}},
        LocatorCase{
            "BackspaceNumber",
            1,
            {{'1', kQuick, "Abel"}, {'2', kQuick, "Lamb"}, {rt::key::Backspace, kQuick, "Abel"}}},
        // Codes ignore case: "h" finds H, "ha" the next code after it.
        LocatorCase{"Text",
                    3,
                    {{'H', kQuick, "Hale"},
                     {'A', kQuick, "Ives"},
                     {rt::key::Backspace, kQuick, "Hale"},
                     {'E', kPause, "Eady"}}},
        LocatorCase{"ShiftedLetters", 3, {{rt::key::Shift + 'K', kQuick, "Kerr"}}},
        LocatorCase{"PastTheLastCode", 3, {{'Z', kQuick, "Lamb"}}},
        // The empty text locates the first record; Backspace on it does nothing.
        LocatorCase{"TextBackspaceToEmpty",
                    3,
                    {{'C', kQuick, "Cole"},
                     {rt::key::Backspace, kQuick, "Abel"},
                     {rt::key::Down, kQuick, "Baker"},
                     {rt::key::Backspace, kQuick, "Baker"}}},
        // Descending: the text bounds its prefixes, so "H" finds Hale, not Gray after it;
        // case is ignored on a key that keeps it; past the last name, the last record.
        LocatorCase{"DescendingText",
                    2,
                    {{rt::key::Shift + 'H', kQuick, "Hale"},
                     {'G', kPause, "Gray"},
                     {'K', kPause, "Kerr"},
                     {'A', kPause, "abbot"},
                     {'B', kQuick, "abbot"},
                     {'E', kQuick, "Abel"},
                     {rt::key::Backspace, kQuick, "abbot"},
                     {'0', kPause, "Abel"}},
                    kMixedCase},
        LocatorCase{"DescendingPrefix", 2, {{'H', kQuick, "Hale"}, {'A', kQuick, "Hale"}}},
        // Back on an order, its text starts afresh: "a", not "ha".
        LocatorCase{"OrderChange",
                    3,
                    {{'H', kQuick, "Hale"},
                     {0, kQuick, "Hale", 1},
                     {0, kQuick, "Hale", 3},
                     {'A', kQuick, "Abel"}}}),
    [](const testing::TestParamInfo<LocatorCase>& param) { return param.param.name; });

}  // namespace
}  // namespace fw::test
