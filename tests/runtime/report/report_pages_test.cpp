// Pagination: what fits, page numbers, headers kept with what follows, new pages per
// group, bands taller than the area, text boxes and detail columns. Without a display every
// character is a tenth of an inch wide at 10 points, so line breaks are known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/report_engine/pager.h"
#include "runtime/report_engine/text_layout.h"
#include "tests/runtime/report/report_fixture.h"

namespace rt::report_test {
namespace {

// The detail band is numbered 1, so Print(report, 1) picks it. Each detail prints a "D" label and
// the INNER number side by side on one line.
ReportResource Details(int areaHeight, int detailHeight) {
  ReportResource r = Paper(areaHeight);
  r.details = {Band(detailHeight, {Label("D", 0), Field("INNER", "n4", 1000)}, 1)};
  return r;
}

// The page and top of every "D" line.
std::vector<std::pair<int, int>> DetailPlaces(const PageList& pages) {
  // Pages are counted from 1. Only texts equal to "D" are kept, so the INNER numbers never count.
  // The y is a page coordinate, and Paper puts the area's top at 1000.
  std::vector<std::pair<int, int>> places;
  for (std::size_t p = 0; p < pages.pages.size(); ++p) {
    for (const PageText& text : ItemsOf<PageText>(pages.pages[p])) {
      if (text.text == "D") places.emplace_back(static_cast<int>(p) + 1, text.place.y);
    }
  }
  return places;
}

TEST_F(ReportTest, ABandThatFitsExactlyStaysAndOneAThousandthTallerMoves) {
  struct Case {
    int height;
    std::vector<std::pair<int, int>> places;
  };
  // In a 1000 high area, two 500 bands fill it exactly, with tops at 1000 and 1500, and the third
  // starts page 2. At 501 the second band would end at 1002, so every detail gets a page of its
  // own.
  for (const Case& c : {Case{500, {{1, 1000}, {1, 1500}, {2, 1000}}},
                        Case{501, {{1, 1000}, {2, 1000}, {3, 1000}}}}) {
    Report* report = Build(Details(1000, c.height));
    for (int i = 1; i <= 3; ++i) {
      vars_.Inner = i;
      ASSERT_TRUE(Print(report, 1)) << ErrorText();
    }
    EXPECT_EQ(DetailPlaces(*Finish()), c.places) << "height " << c.height;
  }
}

TEST(PageNumberText, KeepsInnerBlanksAndDropsOuterOnes) {
  // Blanks inside the picture are kept, so 1 fills its four places as "   1" after "Page ". Blanks
  // around the number are dropped, so "n5" gives just "7", and an empty picture prints the bare
  // number.
  EXPECT_EQ(PageNumberText(1, "pPage <<<#p"), "Page    1");
  EXPECT_EQ(PageNumberText(12, "pPage <<<#p"), "Page   12");
  EXPECT_EQ(PageNumberText(7, "n5"), "7");
  EXPECT_EQ(PageNumberText(3, ""), "3");
}

TEST_F(ReportTest, EveryPageEndsWithItsFooterAndNumber) {
  // A 1000 high detail fills the whole 1000 high area, so twelve prints give twelve pages. The
  // footer's place is given outright, at y 10500, outside the area.
  ReportResource r = Details(1000, 1000);
  r.pageFooter = Band(200, {PageNumber("pPage <<<#p", 0), PageNumber("n5", 3000)});
  r.pageFooter->place = {1000, 10500};
  Report* report = Build(r);
  for (int i = 1; i <= 12; ++i) {
    vars_.Inner = i;
    ASSERT_TRUE(Print(report, 1)) << ErrorText();
  }
  const auto pages = Finish();
  ASSERT_EQ(pages->pages.size(), 12u);
  EXPECT_EQ(TextLines(pages->pages[0]), (std::vector<std::string>{"D 1", "Page    1 1"}));
  EXPECT_EQ(TextLines(pages->pages[11]), (std::vector<std::string>{"D 12", "Page   12 12"}));
  // Texts come in print order: the detail's label and number first, then the two page numbers, so
  // indexes 2 and 3 are the footer. The "n5" number sits at the control's 3000 plus the footer's
  // left of 1000, which gives 4000.
  const auto footer = ItemsOf<PageText>(pages->pages[11]);
  EXPECT_EQ(footer[2].align, PageTextAlign::Left);
  EXPECT_EQ(footer[3].align, PageTextAlign::Right);
  EXPECT_EQ(footer[3].place, (PageRect{4000, 10500, 1500, 200}));
}

// A page header shows the values of the detail that opens its page, a page footer those of
// the last detail on its page, whatever is read after it.
TEST_F(ReportTest, PageBandsShowTheFirstAndLastDetailsOfTheirPage) {
  // Details 400 high in a 1000 high area: two fit (800) and a third would need 1200. Five details
  // therefore give pages of two, two and one.
  ReportResource r = Details(1000, 400);
  r.pageHeader = Band(200, {Label("First", 0), Field("INNER", "n4", 1000)});
  r.pageHeader->place = {1000, 500};
  r.pageFooter = Band(200, {Label("Last", 0), Field("INNER", "n4", 1000)});
  r.pageFooter->place = {1000, 10500};
  Report* report = Build(r);
  for (int i = 1; i <= 5; ++i) {
    vars_.Inner = i;
    ASSERT_TRUE(Print(report, 1)) << ErrorText();
  }
  // INNER changes after the last print but before closing. The last footer must still show 5, the
  // last printed detail, not 99.
  vars_.Inner = 99;
  const auto pages = Finish();
  ASSERT_EQ(pages->pages.size(), 3u);
  EXPECT_EQ(TextLines(pages->pages[0]),
            (std::vector<std::string>{"First 1", "D 1", "D 2", "Last 2"}));
  EXPECT_EQ(TextLines(pages->pages[1]),
            (std::vector<std::string>{"First 3", "D 3", "D 4", "Last 4"}));
  EXPECT_EQ(TextLines(pages->pages[2]), (std::vector<std::string>{"First 5", "D 5", "Last 5"}));
}

// Groups on OUTER with a 300 high header over 400 high details in a 1000 high area.
ReportResource GroupPages(bool keepWithNext, bool newPageBefore) {
  ReportResource r = Paper(1000);
  ReportGroupResource group;
  group.breakUse = "OUTER";
  group.header = Band(300, {Label("H", 0), Field("OUTER", "s10", 1000)});
  group.keepWithNext = keepWithNext;
  group.newPageBefore = newPageBefore;
  r.groups = {group};
  r.details = {Band(400, {Label("D", 0), Field("OUTER", "s10", 1000)}, 1)};
  return r;
}

std::vector<std::vector<std::string>> LinesPerPage(const PageList& pages) {
  std::vector<std::vector<std::string>> lines;
  for (const Page& page : pages.pages)
    lines.push_back(TextLines(page));
  return lines;
}

TEST_F(ReportTest, KeptHeadersGoWithTheBandAfterThemAndGroupsMayStartPages) {
  struct Case {
    const char* name;
    bool keep;
    bool newPage;
    std::vector<std::vector<std::string>> pages;
  };
  for (const Case& c : {
           // Flowing case: "H A" 300 + "D A" 400 + "H B" 300 fill the 1000 exactly, so "D B" moves
           // to page 2 without its header. Keeping with next, or starting a new page per group,
           // moves "H B" along with it. Group A starts no blank page.
           Case{"flowing: a header may end a page", false, false, {{"H A", "D A", "H B"}, {"D B"}}},
           Case{"kept with next: the header moves with its detail",
                true,
                false,
                {{"H A", "D A"}, {"H B", "D B"}}},
           Case{"a new page per group, none of them empty",
                false,
                true,
                {{"H A", "D A"}, {"H B", "D B"}}},
       }) {
    Report* report = Build(GroupPages(c.keep, c.newPage));
    for (const char* outer : {"A", "B"}) {
      // Each print changes OUTER, so every detail opens a new group and prints a header first.
      vars_.Set(outer, 0);
      ASSERT_TRUE(Print(report, 1)) << ErrorText();
    }
    EXPECT_EQ(LinesPerPage(*Finish()), c.pages) << c.name;
  }
}

TEST_F(ReportTest, ABandTallerThanTheAreaPrintsAloneClippedAtTheFoot) {
  ReportResource r = Paper(1000);
  ReportControlResource box;
  box.kind = ReportControlKind::Box;
  box.place = {0, 0, 3000, 2500};
  r.details = {Band(200, {Label("S", 0)}, 1), Band(2500, {Label("T", 0), box}, 2)};
  Report* report = Build(r);
  // The 200 high "S" fits on page 1. Each 2500 high "T" takes a page to itself, and the "S" after
  // the second "T" goes to a fresh page, which makes four pages.
  for (int band : {1, 2, 2, 1})
    ASSERT_TRUE(Print(report, band)) << ErrorText();
  const auto pages = Finish();
  EXPECT_EQ(LinesPerPage(*pages),
            (std::vector<std::vector<std::string>>{{"S"}, {"T"}, {"T"}, {"S"}}));
  const auto boxes = ItemsOf<PageBox>(pages->pages.at(1));
  ASSERT_EQ(boxes.size(), 1u);
  // The box starts at the area's corner (1000, 1000) and is cut from 2500 to 1000, the area's full
  // height. Nothing prints below the foot at 2000.
  EXPECT_EQ(boxes[0].place, (PageRect{1000, 1000, 3000, 1000}));
}

TEST_F(ReportTest, DetailsFlowAcrossColumnsThenDown) {
  ReportResource r = Paper();
  // An 8792 high area holds exactly four 2198 bands, and two columns split 8500 into 4250 each. A
  // page therefore holds eight cards.
  r.area = {0, 1104, 8500, 8792};
  r.columns = 2;
  ReportControlResource card;
  card.kind = ReportControlKind::Box;
  card.place = {0, 0, 4250, 2198};
  r.details = {Band(2198, {card}, 1)};
  Report* report = Build(r);
  for (int i = 0; i < 9; ++i)
    ASSERT_TRUE(Print(report, 1)) << ErrorText();
  const auto pages = Finish();
  ASSERT_EQ(pages->pages.size(), 2u);
  std::vector<PageRect> first;
  for (const PageBox& box : ItemsOf<PageBox>(pages->pages[0]))
    first.push_back(box.place);
  // Cards fill a row left then right before moving down. Row tops are 1104 plus multiples of 2198
  // (3302, 5500, 7698), and the ninth card opens page 2 at the first column's top.
  EXPECT_EQ(first, (std::vector<PageRect>{{0, 1104, 4250, 2198},
                                          {4250, 1104, 4250, 2198},
                                          {0, 3302, 4250, 2198},
                                          {4250, 3302, 4250, 2198},
                                          {0, 5500, 4250, 2198},
                                          {4250, 5500, 4250, 2198},
                                          {0, 7698, 4250, 2198},
                                          {4250, 7698, 4250, 2198}}));
  const auto second = ItemsOf<PageBox>(pages->pages[1]);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].place, (PageRect{0, 1104, 4250, 2198}));
}

TEST(TextMeasure, WrapsAtBlanksKeepsBreaksAndNeverSplitsACharacter) {
  const PageFont font;  // Arial 10: ten characters to the inch without a display
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string x1000(1000, 'x');
  std::vector<std::string> hundredLines(100, std::string(10, 'x'));
  // Line breaks are kept: \r\n counts as one break, so two of them leave one empty line. Leading
  // blanks stay. A two-byte character takes one of the ten places and moves to the next line
  // whole, never split between its bytes.
  for (const Case& c : {
           // At 1000 wide, ten characters fit. "aaaa bbbb" is 900, and adding " cccc" would reach
           // 1400, so the break falls at the blank. Blanks at a break are dropped, a run with no
           // blank is cut every ten characters, and a thousand characters make a hundred lines.
           Case{"aaaa bbbb cccc", {"aaaa bbbb", "cccc"}},
           Case{"aaaaaaaaaa   bbb", {"aaaaaaaaaa", "bbb"}},
           Case{std::string(25, 'x'), {"xxxxxxxxxx", "xxxxxxxxxx", "xxxxx"}},
           Case{x1000, hundredLines},
           Case{"line one\nline two", {"line one", "line two"}},
           Case{"a\r\n\r\nb", {"a", "", "b"}},
           Case{"  indented", {"  indented"}},
           Case{"123456789\xC3\xA9"
                "1234",
                {"123456789\xC3\xA9", "1234"}},
           Case{"1234567890\xC3\xA9", {"1234567890", "\xC3\xA9"}},
           Case{"\xFF\xFE"
                " bad",
                {"\xFF\xFE bad"}},
       }) {
    TextMeasure measure;
    EXPECT_EQ(measure.Wrap(font, c.text, 1000), c.lines) << c.text;
  }
  TextMeasure measure;
  // Three characters at 100 each give 300.
  EXPECT_NEAR(measure.Width(font, "abc"), 300.0, 1e-9);
  EXPECT_EQ(LineHeight(font), 167);
}

TEST_F(ReportTest, ATextBoxPrintsOneRunPerLineAndGrowsItsBand) {
  ReportResource r = Paper();
  ReportControlResource notes;
  notes.kind = ReportControlKind::TextBox;
  notes.use = "NOTES";
  // Runs start at the band's left plus 500 and 100 below its top, each 1000 wide and 167 high. At
  // ten characters to a line, "one two three" breaks after "one two".
  notes.place = {500, 100, 1000, 200};
  r.details = {Band(400, {Label("D", 0), notes}, 1)};
  Report* report = Build(r);
  // One line needs 100 + 167 = 267, which is less than the band's 400. So "x" leaves the band at
  // 400, just as the empty text does.
  for (const char* text : {"one two three", "", "x"}) {
    vars_.Notes = text;
    ASSERT_TRUE(Print(report, 1)) << ErrorText();
  }
  const auto pages = Finish();
  // Two lines need 100 + 2 x 167: the band grows from 400 to 434; an empty text adds
  // nothing and its band keeps its height.
  EXPECT_EQ(DumpPages(*pages),
            "title \"Test Report\"\n"
            "page 1 8500x11000\n"
            "  text 1000,1000 900x200 L Arial/10/400 \"D\"\n"
            "  text 1500,1100 1000x167 L Arial/10/400 \"one two\"\n"
            "  text 1500,1267 1000x167 L Arial/10/400 \"three\"\n"
            "  text 1000,1434 900x200 L Arial/10/400 \"D\"\n"
            "  text 1000,1834 900x200 L Arial/10/400 \"D\"\n"
            "  text 1500,1934 1000x167 L Arial/10/400 \"x\"\n");
}

}  // namespace
}  // namespace rt::report_test
