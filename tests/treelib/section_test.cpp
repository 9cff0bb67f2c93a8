#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/text/text.h"
#include "tests/treelib/tree_fixture.h"
#include "treelib/styles/tree_style_manager.h"

namespace treelib::test {
namespace {

// The arguments of the last FormatNode: level, expanded, contracted, leaf.
using FormatCall = std::array<int, 4>;

// A section whose FormatNode notes its arguments and runs what the test gives it.
template <typename Base>
class Scripted : public Base {
 public:
  std::function<void(TreeSection&)> format;
  FormatCall last{};
  std::vector<int64_t> fetched;  // rows whose record this section was asked for
  bool ownRecord = false;        // fetches its own record, like a file level

  void FormatNode(int32_t level, int expanded, int contracted, int leaf) override {
    Base::FormatNode(level, expanded, contracted, leaf);
    last = {level, expanded, contracted, leaf};
    if (format) format(*this);
  }
  int FetchRecord(int64_t row, int flag) override {
    fetched.push_back(row);
    return ownRecord ? 0 : Base::FetchRecord(row, flag);
  }
};
using Node = Scripted<TreeSection>;
using Header = Scripted<TreeHeaderSection>;

// The display buffer's fields 1 to 19 as texts: numbers in digits, texts clipped.
std::vector<std::string> BufferFields(rt::Queue& queue) {
  std::vector<std::string> fields;
  for (int f = 1; f <= kCacheItem; ++f)
    fields.emplace_back(rt::Clip(queue.Field(f).Text()));
  return fields;
}

// What BufferFields reads from a cleared buffer with `written` put into it.
std::vector<std::string> Expected(const std::map<int, std::string>& written) {
  std::vector<std::string> fields;
  for (int f = 1; f <= kCacheItem; ++f) {
    const bool text = f == kName || f == kCount || f == kPosition;
    const auto it = written.find(f);
    fields.push_back(it != written.end() ? it->second : text ? "" : "0");
  }
  return fields;
}

std::string RowText(rt::Queue& queue, int64_t row) {
  queue.GetAt(row);
  const TreeRow& r = static_cast<TreeRow&>(queue.Buffer());
  return std::to_string(r.SectionId) + ":" + std::to_string(r.Level) + ":" +
         std::string(rt::Clip(r.Position.View()));
}

std::vector<std::string> Rows(rt::Queue& queue) {
  std::vector<std::string> rows;
  for (int64_t i = 1; i <= queue.Records(); ++i)
    rows.push_back(RowText(queue, i));
  return rows;
}

TEST_F(TreeTest, ReadingTheListFormatGivesEachColumnItsFlagsAndMovesItsPicture) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    t.ReadListFormat();
    struct Case {
      int field;
      int colours, icon, tree, style;
      std::string user, shown;
    };
    for (const Case& c :
         {Case{kName, 4, 1, 1, 1, "@s30", "@s30"}, Case{kCount, 4, 0, 0, 1, "@n5", "@S5"}}) {
      EXPECT_EQ(t.ColumnColorCount(c.field), c.colours) << c.field;
      EXPECT_EQ(t.ColumnHasIcon(c.field), c.icon) << c.field;
      EXPECT_EQ(t.ColumnHasTree(c.field), c.tree) << c.field;
      EXPECT_EQ(t.ColumnHasStyle(c.field), c.style) << c.field;
      EXPECT_EQ(t.ColumnPicture(c.field), c.user) << c.field;
      EXPECT_EQ(std::string(t.FQ->record.REALPICTURE.View()), c.shown) << c.field;
      EXPECT_EQ(
          rt::AsText(rt::GetControlProperty(kList, rt::Prop::ColumnPicture, t.FQ->record.C).View()),
          c.shown);
    }
    // A field that is no column has no attributes.
    EXPECT_EQ(t.ColumnColorCount(kLevel), 0);
    EXPECT_EQ(t.ColumnPicture(kLevel), "");
  });
}

// The column answers are asked for every row, so they are remembered by position; they must
// still follow the column table through every change made to it.
TEST_F(TreeTest, ColumnAnswersFollowTheColumnTableAsItChanges) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    t.ReadListFormat();
    ASSERT_EQ(t.ColumnColorCount(kName), 4);
    // The answer loads the column's entry, as a keyed read does.
    EXPECT_EQ(t.ColumnHasStyle(kCount), 1);
    EXPECT_EQ(t.FQ->record.F, kCount);

    t.FQ->GetAt(1);
    const int32_t first = t.FQ->record.F;
    t.FQ->record.HASCOLOR = 0;
    t.FQ->Put();
    EXPECT_EQ(t.ColumnColorCount(first), 0);

    // An entry added again for a field does not hide the first one.
    t.FQ->ClearBuffer();
    t.FQ->record.F = first;
    t.FQ->record.HASCOLOR = 4;
    t.FQ->Add();
    EXPECT_EQ(t.ColumnColorCount(first), 0);

    t.FQ->GetAt(1);
    t.FQ->Delete();
    EXPECT_EQ(t.ColumnColorCount(first), 4);

    t.FQ->Free();
    for (const int32_t field : {kName, kCount}) {
      EXPECT_EQ(t.ColumnColorCount(field), 0) << field;
      EXPECT_EQ(t.ColumnHasStyle(field), 0) << field;
      EXPECT_EQ(t.ColumnPicture(field), "") << field;
    }
  });
}

// The list's format read, and the styles' manager, with the header's and the footer's fonts,
// styling the tree.
void StyleHeadersAndFooters(TreeManager& t, TreeStyleManager& styles) {
  t.ReadListFormat();
  styles.SetUp(t);
  styles.SetFont("Header", "Arial", 10, FontWeightBold);
  styles.SetFont("Footer", "Arial", 8, FontWeightNormal);
  t.STYLER = &styles;
}

// The setters of every row remember what they looked up (column answers, colours, style
// numbers); a table changed between two rows must show in the next row.
TEST_F(TreeTest, SettersFollowTheirTablesChangedBetweenRows) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    TreeStyleManager styles;
    StyleHeadersAndFooters(t, styles);
    FileLevel groups;
    const int level = w.AddLevel(groups, w.Files().groupRelations);
    Node node;
    t.AddFooter(node, level, 1);
    node.AddColors(kName, 0, 1, 2, 3, 4);
    const auto row = [&](const std::function<void()>& set) {
      w.queue.ClearBuffer();
      set();
      return BufferFields(w.queue);
    };
    const auto colours = [&] { node.ApplyColors(kName, 0); };
    const auto style = [&] { node.SetStyle(kName, "Footer"); };
    const std::array<int32_t, 1> name = {kName};
    const std::array<std::string, 1> footer = {"Footer"};
    const auto styleAtOnce = [&] { node.SetStyles(name, footer); };
    // A row set for all its columns at once (first, so it finds any change first), then
    // column by column: the same fields.
    const auto both = [&](const std::function<void()>& all, const std::function<void()>& one) {
      const auto written = row(all);
      EXPECT_EQ(row(one), written);
      return written;
    };
    const auto picture = [&] { node.SetText(rt::Cell::OfInteger(42), kCount, 0); };
    EXPECT_EQ(row(colours), Expected({{2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}}));
    EXPECT_EQ(both(styleAtOnce, style), Expected({{8, "2"}}));
    EXPECT_EQ(row(picture), Expected({{kCount, "   42"}}));

    // Rows written into another display queue of the same layout, then the tree's again.
    rt::Queue* other = rt::Queue::New(&w.queue);
    node.TREEQ = other;
    other->ClearBuffer();
    colours();
    style();
    EXPECT_EQ(BufferFields(*other), Expected({{2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {8, "2"}}));
    EXPECT_EQ(row(colours), Expected({}));
    node.TREEQ = &w.queue;
    rt::Queue::Dispose(other);
    EXPECT_EQ(row(colours), Expected({{2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}}));

    // A display queue made again where the last one stood, over another row: the setters
    // write into the new queue's buffer, not through what they found in the old one's.
    std::array<TreeRow, 2> rows;
    std::optional<rt::Queue> again;
    const rt::Queue* address = nullptr;
    for (TreeRow& buffer : rows) {
      again.reset();
      again.emplace(buffer);
      if (address != nullptr) {
        ASSERT_EQ(&*again, address);
      }
      address = &*again;
      node.TREEQ = &*again;
      colours();
      style();
      EXPECT_EQ(BufferFields(*again), Expected({{2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {8, "2"}}));
    }
    node.TREEQ = &w.queue;
    again.reset();

    // Only a style written into another queue between two rows of colours (the colours
    // registered again, as they were, once the rows write into the tree's queue, so that a
    // row finds them anew there): the colours' fields are found again for the tree's queue,
    // not taken from the other one.
    EXPECT_EQ(row(colours), Expected({{2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}}));
    node.AddColors(kName, 0, 1, 2, 3, 4);
    EXPECT_EQ(row(colours), Expected({{2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}}));
    rt::Queue* styled = rt::Queue::New(&w.queue);
    node.TREEQ = styled;
    styled->ClearBuffer();
    style();
    node.TREEQ = &w.queue;
    EXPECT_EQ(row(colours), Expected({{2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}}));
    EXPECT_EQ(BufferFields(*styled), Expected({{8, "2"}}));
    rt::Queue::Dispose(styled);

    // Colours registered again, and every colour gone.
    node.AddColors(kName, 0, 5, 6, 7, 8);
    EXPECT_EQ(row(colours), Expected({{2, "5"}, {3, "6"}, {4, "7"}, {5, "8"}}));
    node.CQ->Free();
    EXPECT_EQ(row(colours), Expected({}));

    // An icon's number changed in place, then every icon gone.
    node.AddIcon(kName, 3, "~OPENED.ICO");
    const auto icon = [&] { node.SetIcon(kName, 3); };
    const std::string first = row(icon)[5];
    ASSERT_NE(first, "0");
    ASSERT_TRUE(node.IQ->GetAt(1));
    node.IQ->record.I.Slot().Own(rt::Cell::OfInteger(7));
    node.IQ->Put();
    EXPECT_EQ(row(icon), Expected({{6, "7"}}));
    node.IQ->Free();
    EXPECT_EQ(row(icon), Expected({}));

    // The styles begun again: the same name is the first style now.
    styles.STYLES->Free();
    EXPECT_EQ(both(styleAtOnce, style), Expected({{8, "1"}}));
    styles.TearDown();
    styles.DefineStyles();
    styles.SetFont("Total", "Arial", 8, FontWeightNormal);
    EXPECT_EQ(both(styleAtOnce, style), Expected({{8, "2"}}));

    // Column 1 loses its colours: its style field moves up by four; column 2 another picture.
    ASSERT_TRUE(t.FQ->GetAt(1));
    ASSERT_EQ(t.FQ->record.F, kName);
    t.FQ->record.HASCOLOR = 0;
    t.FQ->Put();
    ASSERT_TRUE(t.FQ->GetAt(2));
    t.FQ->record.USERPICTURE = "@n3";
    t.FQ->Put();
    node.AddColors(kName, 0, 1, 2, 3, 4);
    EXPECT_EQ(row(colours), Expected({}));
    EXPECT_EQ(both(styleAtOnce, style), Expected({{4, "2"}}));
    EXPECT_EQ(row(picture), Expected({{kCount, " 42"}}));

    t.STYLER = nullptr;
    styles.Release();
    t.TearDown();
    node.Destruct();
  });
}

// Column 1 (text 1): colours 2-5, icon 6, tree level 7, style 8. Column 2 (text 9):
// colours 10-13, style 14. Section id 15 follows.
TEST_F(TreeTest, SettersWriteOnlyTheAttributeFieldsTheColumnHas) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    TreeStyleManager styles;
    StyleHeadersAndFooters(t, styles);
    FileLevel groups;
    const int level = w.AddLevel(groups, w.Files().groupRelations);
    Node node, fallback;
    t.AddFooter(node, level, 1);
    t.AddFooter(fallback, level, 2);
    node.AddIcon(kName, 3, "~OPENED.ICO");
    node.AddIcon(kCount, 3, "~CLOSED.ICO");
    node.AddColors(0, 0, 1, 2, 3, 4);
    node.AddColors(kCount, 0, 5, 6, 7, 8);
    node.AddColors(kName, 7, 9, 10, 11, 12);
    // Colours kept for (0, 0): what key 0 falls back to.
    fallback.CQ->record.F = 0;
    fallback.CQ->record.C = 0;
    fallback.CQ->record.FN = 31;
    fallback.CQ->record.BN = 32;
    fallback.CQ->record.FS = 33;
    fallback.CQ->record.BS = 34;
    fallback.CQ->AddByKey({fallback.CQ->record.F, fallback.CQ->record.C});

    struct Case {
      const char* what;
      std::function<void()> set;
      std::map<int, std::string> written;
    };
    const std::vector<Case> cases = {
        {"four colours, column 1",
         [&] { node.SetColors(kName, 11, 12, 13, 14); },
         {{2, "11"}, {3, "12"}, {4, "13"}, {5, "14"}}},
        {"four colours, column 2",
         [&] { node.SetColors(kCount, 11, 12, 13, 14); },
         {{10, "11"}, {11, "12"}, {12, "13"}, {13, "14"}}},
        {"background", [&] { node.SetColor(kName, 21, 2); }, {{3, "21"}}},
        {"selected background", [&] { node.SetColor(kCount, 21, 4); }, {{13, "21"}}},
        {"which 5 is not the icon", [&] { node.SetColor(kName, 21, 5); }, {}},
        {"which 5 is not the style", [&] { node.SetColor(kCount, 21, 5); }, {}},
        {"which 6 is not the next column", [&] { node.SetColor(kCount, 21, 6); }, {}},
        {"which 0 is not the text", [&] { node.SetColor(kName, 21, 0); }, {}},
        {"icon", [&] { node.SetIcon(kName, 3); }, {{6, "1"}}},
        {"no icon in column 2", [&] { node.SetIcon(kCount, 3); }, {}},
        {"unregistered icon key", [&] { node.SetIcon(kName, 99); }, {}},
        {"style, column 1", [&] { node.SetStyle(kName, "Footer"); }, {{8, "2"}}},
        {"style, column 2", [&] { node.SetStyle(kCount, "Header"); }, {{14, "1"}}},
        {"a new style name", [&] { node.SetStyle(kCount, "Total"); }, {{14, "3"}}},
        {"no style manager",
         [&] {
           t.STYLER = nullptr;
           node.SetStyle(kName, "Header");
           t.STYLER = &styles;
         },
         {}},
        {"defaults for every column",
         [&] { node.ApplyColors(kName, 0); },
         {{2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}}},
        {"a column's own replaces the defaults",
         [&] { node.ApplyColors(kCount, 0); },
         {{10, "5"}, {11, "6"}, {12, "7"}, {13, "8"}}},
        {"a key of one column",
         [&] { node.ApplyColors(kName, 7); },
         {{2, "9"}, {3, "10"}, {4, "11"}, {5, "12"}}},
        {"an unknown key", [&] { node.ApplyColors(kName, 5); }, {}},
        {"a key of another column", [&] { node.ApplyColors(kCount, 7); }, {}},
        {"key 0 falls back to (0, 0)",
         [&] { fallback.ApplyColors(kCount, 0); },
         {{10, "31"}, {11, "32"}, {12, "33"}, {13, "34"}}},
        {"no fallback for another key", [&] { fallback.ApplyColors(kCount, 5); }, {}},
        {"styles of both columns at once",
         [&] {
           node.SetStyles(std::array<int32_t, 2>{kName, kCount},
                          std::array<std::string, 2>{"Footer", "Header"});
         },
         {{8, "2"}, {14, "1"}}},
        {"no style manager, at once",
         [&] {
           t.STYLER = nullptr;
           node.SetStyles(std::array<int32_t, 2>{kName, kCount},
                          std::array<std::string, 2>{"Footer", "Header"});
           t.STYLER = &styles;
         },
         {}},
        {"a number through the column's picture",
         [&] { node.SetText(rt::Cell::OfInteger(42), kCount, 0); },
         {{kCount, "   42"}}},
        {"raw", [&] { node.SetText(rt::Cell::OfInteger(42), kCount, 1); }, {{kCount, "42"}}},
        {"raw text",
         [&] { node.SetText(rt::Cell::OfText("7 items"), kCount, 1); },
         {{kCount, "7 items"}}},
        {"text through a text picture",
         [&] { node.SetText(rt::Cell::OfText("Ann"), kName, 0); },
         {{kName, "Ann"}}},
    };
    for (const Case& c : cases) {
      w.queue.ClearBuffer();
      c.set();
      EXPECT_EQ(BufferFields(w.queue), Expected(c.written)) << c.what;
    }
    t.STYLER = nullptr;
    styles.Release();
    t.TearDown();
    node.Destruct();
    fallback.Destruct();
  });
}

TEST_F(TreeTest, AnIconNameGetsOneNumberForTheWholeTree) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    Node first, second;
    t.AddFooter(first, 0, 1);
    t.AddFooter(second, 0, 2);
    first.AddIcon(kName, 1, "~OPENED.ICO");
    first.AddIcon(kName, 2, "~CLOSED.ICO");
    second.AddIcon(kName, 5, "~OPENED.ICO");
    ASSERT_EQ(t.IQ->Records(), 2);
    t.IQ->GetAt(1);
    EXPECT_EQ(rt::AsText(t.IQ->record.I.Slot().Read()), "~OPENED.ICO");
    EXPECT_EQ(t.IQ->record.F, 1);
    EXPECT_EQ(t.IQ->record.C, 2);
    // The second section's key maps to the same number.
    t.ReadListFormat();
    w.queue.ClearBuffer();
    second.SetIcon(kName, 5);
    EXPECT_EQ(w.row.NameIcon, 1);
    t.AssignIconList();
    EXPECT_EQ(rt::AsText(rt::GetControlProperty(kList, rt::Prop::IconList, 2).View()),
              "~CLOSED.ICO");
    t.TearDown();
    first.Destruct();
    second.Destruct();
  });
}

// The display queue before the header loads: a group (row 1) and the two members the
// member level loaded under it at level 2; the header goes between them.
void LoadUnderGroup(TreeWindow& w, TreeHeaderSection& header, int groupSection, int memberSection) {
  w.tree.ClearTree(0);
  AddRow(w.queue, 1, groupSection, "G1");
  AddRow(w.queue, 2, memberSection, "M1");
  AddRow(w.queue, 2, memberSection, "M2");
  w.tree.LOADINDEX = 3;
  header.PARENTINDEX = 1;
  header.LOADINDEX = 2;
  header.FLAGS = 0;
}

TEST_F(TreeTest, HeaderLoadsOpenOrClosedAndRemembersItsOwnRow) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    FileLevel groups, members;
    const int g = w.AddLevel(groups, w.Files().groupRelations);
    const int m = w.AddLevel(members, w.Files().memberRelations);
    Header header;
    const int h = t.AddHeader(header, m);
    struct Case {
      const char* what;
      int noIndent, openExpanded, expand, rememberedBefore, explode, loadDepth;
      int level;  // as stored in the row
      FormatCall format;
      int remembered;  // the header's node is remembered afterwards
    };
    for (const Case& c : {
             Case{"no records: a leaf", 0, 0, 0, 0, 0, 0, 1, {1, 0, 0, 1}, 0},
             Case{"records: closed", 0, 0, 1, 0, 0, 0, -1, {1, 0, 1, 0}, 0},
             Case{"opens expanded", 0, 1, 1, 0, 0, 0, 1, {1, 1, 0, 0}, 0},
             Case{"at its records' level: never closed", 1, 0, 1, 0, 0, 0, 2, {2, 1, 0, 0}, 0},
             Case{"remembered: open", 0, 0, 1, 1, 0, 0, 1, {1, 1, 0, 0}, 1},
             Case{"tree explodes: open and remembered", 0, 0, 1, 0, 1, 0, 1, {1, 1, 0, 0}, 1},
             Case{"within the load depth: open and remembered",
                  0,
                  0,
                  1,
                  0,
                  0,
                  2,
                  1,
                  {1, 1, 0, 0},
                  1},
             Case{"at the load depth: closed", 0, 0, 1, 0, 0, 1, -1, {1, 0, 1, 0}, 0},
         }) {
      t.ForgetAllExpanded();
      LoadUnderGroup(w, header, g, m);
      header.NOINDENT = c.noIndent;
      header.OPENEXPANDED = c.openExpanded;
      header.EXPAND = c.expand;
      t.EXPLODE = c.explode;
      t.LOADDEPTH = c.loadDepth;
      if (c.rememberedBefore != 0) t.RememberExpanded(h, 0, "G1");
      EXPECT_EQ(header.Load(1), 0) << c.what;
      EXPECT_EQ(Rows(w.queue), (std::vector<std::string>{
                                   std::to_string(g) + ":1:G1",
                                   std::to_string(h) + ":" + std::to_string(c.level) + ":G1",
                                   std::to_string(m) + ":2:M1", std::to_string(m) + ":2:M2"}))
          << c.what;
      EXPECT_EQ(t.LOADINDEX, 4) << c.what;
      EXPECT_EQ(header.last, c.format) << c.what;
      // The header's own node, not the member that stands at the tree's load index.
      EXPECT_EQ(t.IsRememberedPosition(h, "G1"), c.remembered) << c.what;
      EXPECT_EQ(t.IsRememberedPosition(m, "M2"), 0) << c.what;
      EXPECT_EQ(t.ENQ->Records(), c.remembered) << c.what;
    }
    // Suppressed: nothing is added.
    LoadUnderGroup(w, header, g, m);
    header.SUPPRESS = 1;
    EXPECT_EQ(header.Load(1), 4);
    EXPECT_EQ(w.queue.Records(), 3);
    EXPECT_EQ(t.LOADINDEX, 3);
    t.TearDown();
  });
}

TEST_F(TreeTest, TopLevelHeadersStandAtPositionZeroAndDifferBySection) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    FileLevel groups, members;
    const int g = w.AddLevel(groups, w.Files().groupRelations);
    const int m = w.AddLevel(members, w.Files().memberRelations);
    Header groupHeader, memberHeader;
    const int gh = t.AddHeader(groupHeader, g);
    const int mh = t.AddHeader(memberHeader, m);
    for (Header* header : {&groupHeader, &memberHeader}) {
      header->FLAGS = 2;
      header->LOADINDEX = 1;
      header->EXPAND = 1;
      header->OPENEXPANDED = 1;
      EXPECT_EQ(header->Load(0), 0);
      t.RememberRow(1);
    }
    EXPECT_EQ(Rows(w.queue),
              (std::vector<std::string>{std::to_string(mh) + ":0:0", std::to_string(gh) + ":0:0"}));
    EXPECT_EQ(t.ENQ->Records(), 2);
    t.TearDown();
  });
}

TEST_F(TreeTest, ASingleNodeGoesAfterTheLastLoadedRowAsALeaf) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    FileLevel members;
    const int m = w.AddLevel(members, w.Files().memberRelations);
    Node footer;
    const int f = t.AddFooter(footer, m, 1);
    AddRow(w.queue, 1, m, "M1");
    AddRow(w.queue, 1, m, "M2");
    AddRow(w.queue, 1, m, "M3");
    // The members loaded so far end at row 2: the footer follows M2 and takes its position.
    t.LOADINDEX = 2;
    t.GetRow(2);
    EXPECT_EQ(footer.Load(1), 0);
    EXPECT_EQ(Rows(w.queue),
              (std::vector<std::string>{std::to_string(m) + ":1:M1", std::to_string(m) + ":1:M2",
                                        std::to_string(f) + ":1:M2", std::to_string(m) + ":1:M3"}));
    EXPECT_EQ(footer.last, (FormatCall{1, 0, 0, 1}));
    EXPECT_EQ(t.LOADINDEX, 3);
    footer.SUPPRESS = 1;
    EXPECT_EQ(footer.Load(1), 4);
    EXPECT_EQ(w.queue.Records(), 4);
    EXPECT_EQ(t.LOADINDEX, 3);
    t.TearDown();
  });
}

// Rows: 1 group, 2 its header, 3 a member, 4 and 5 two footers of the members.
TEST_F(TreeTest, FootersAndHeadersFetchTheRecordTheyStandFor) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    Node group, member, firstFooter, secondFooter;
    Header header;
    const int g = t.AddFooter(group, 0, 1);
    const int h = t.AddHeader(header, 0);
    const int m = t.AddFooter(member, 0, 2);
    const int f1 = t.AddFooter(firstFooter, 0, 3);
    const int f2 = t.AddFooter(secondFooter, 0, 4);
    group.ownRecord = member.ownRecord = true;
    AddRow(w.queue, 1, g, "G1");
    AddRow(w.queue, 2, h, "G1");
    AddRow(w.queue, 3, m, "M1");
    AddRow(w.queue, 3, f1, "M1");
    AddRow(w.queue, 3, f2, "M1");
    struct Case {
      TreeSection* section;
      int64_t row;
      std::vector<int64_t> groupFetched, memberFetched;
    };
    for (const Case& c : {Case{&secondFooter, 5, {}, {3}}, Case{&firstFooter, 4, {}, {3}},
                          Case{&header, 2, {1}, {}}}) {
      group.fetched.clear();
      member.fetched.clear();
      EXPECT_EQ(c.section->FetchRecord(c.row, 0), 0);
      EXPECT_EQ(group.fetched, c.groupFetched) << c.row;
      EXPECT_EQ(member.fetched, c.memberFetched) << c.row;
      // The asking row and its section are current again.
      EXPECT_EQ(w.queue.Pointer(), c.row);
      EXPECT_EQ(t.SETQ->record.ID, c.section->SECTIONID);
    }
    // Row 1 of a footer: only that row is made current.
    member.fetched.clear();
    EXPECT_EQ(firstFooter.FetchRecord(1, 0), 0);
    EXPECT_TRUE(member.fetched.empty());
    EXPECT_EQ(w.queue.Pointer(), 1);
    t.TearDown();
  });
}

}  // namespace
}  // namespace treelib::test
