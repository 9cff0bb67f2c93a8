// A view's joins read in the statement of the record they link from give exactly the rows,
// buffers and positions of joins looked up one by one: text links in a key's case rule
// with trailing blanks, numbers linked to text components and texts to numbers, joins
// under joins, a join under one that gives several records, missing records, filters over
// joined fields; writes to a joined file show at the next row; and joins skipped where
// that leaves the rows as they are.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/data/fields.h"
#include "runtime/files/position.h"
#include "runtime/files/view.h"
#include "runtime/text/text.h"
#include "tests/runtime/files/temp_dir.h"

namespace rt::test {
namespace {

struct OrderRecord : Record {
  Long Number{this, "ORD:NUMBER"};
  String<10> Code{this, "ORD:Code"};
  String<10> Tag{this, "ORD:Tag"};
  Long Kind{this, "ORD:Kind"};
  String<8> Ref{this, "ORD:Ref"};
};

struct CodeRecord : Record {
  String<10> Code{this, "COD:Code"};
  String<20> Name{this, "COD:NAME"};
  Long Region{this, "COD:Region"};
};

struct RegionRecord : Record {
  Long Number{this, "REG:NUMBER"};
  String<20> Name{this, "REG:NAME"};
};

struct TagRecord : Record {
  String<10> Tag{this, "TAG:Tag"};
  String<20> Label{this, "TAG:LABEL"};
};

struct KindRecord : Record {
  String<10> Name{this, "KND:NAME"};
  String<20> Label{this, "KND:LABEL"};
};

struct RefRecord : Record {
  Long Number{this, "REF:NUMBER"};
  String<20> Label{this, "REF:LABEL"};
};

struct LineRecord : Record {
  Long Order{this, "LIN:Order"};
  Long Line{this, "LIN:LINE"};
  String<10> Item{this, "LIN:Item"};
};

struct ItemRecord : Record {
  String<10> Code{this, "ITM:Code"};
  String<20> Name{this, "ITM:NAME"};
};

constexpr unsigned kAttributes = FileCreate | FileThread;

template <typename R>
const FileDeclaration& Declare(std::string_view label, std::string_view prefix,
                               std::vector<KeySpec> keys, std::string_view memo = {}) {
  static const FileDeclaration file = FileDeclaration::Of<R>({
      .label = label,
      .prefix = prefix,
      .name = label,
      .memoLabel = memo,
      .memoSize = memo.empty() ? 0u : 100u,
      .keys = std::move(keys),
      .attributes = kAttributes,
  });
  return file;
}

const FileDeclaration& Orders() {
  return Declare<OrderRecord>("Orders", "ORD", {{"ORD:KeyNumber", {{"ORD:NUMBER"}}, KeyPrimary}});
}
// A unique text key that keeps case and takes blank codes.
const FileDeclaration& Codes() {
  return Declare<CodeRecord>("Codes", "COD", {{"COD:KeyCode", {{"COD:Code"}}, 0}}, "COD:Notes");
}
const FileDeclaration& Regions() {
  return Declare<RegionRecord>("Regions", "REG",
                               {{"REG:KeyNumber", {{"REG:NUMBER"}}, KeyPrimary | KeyOpt}});
}
const FileDeclaration& Tags() {
  return Declare<TagRecord>("Tags", "TAG", {{"TAG:KeyTag", {{"TAG:Tag"}}, KeyOpt | KeyNoCase}});
}
const FileDeclaration& Kinds() {
  return Declare<KindRecord>("Kinds", "KND", {{"KND:KeyName", {{"KND:NAME"}}, 0}});
}
const FileDeclaration& Refs() {
  return Declare<RefRecord>("Refs", "REF", {{"REF:KeyNumber", {{"REF:NUMBER"}}, KeyPrimary}});
}
const FileDeclaration& Lines() {
  return Declare<LineRecord>("Lines", "LIN",
                             {{"LIN:KeyOrder", {{"LIN:Order"}, {"LIN:LINE"}}, KeyDup}});
}
const FileDeclaration& Items() {
  return Declare<ItemRecord>("Items", "ITM", {{"ITM:KeyCode", {{"ITM:Code"}}, KeyNoCase}});
}

// Orders with: a code (case kept) and its region under it; a tag (case ignored); a kind,
// a number read as a text; a reference, a text read as a number; and its lines, several
// per order, each with its item.
const ViewDeclaration& OrdersView() {
  static const ViewDeclaration view(ViewSpec{
      .primary = &Orders(),
      .joins = {{.file = &Codes(),
                 .key = "COD:KeyCode",
                 .links = {"ORD:Code"},
                 .joins = {{.file = &Regions(), .key = "REG:KeyNumber", .links = {"COD:Region"}}}},
                {.file = &Tags(), .key = "TAG:KeyTag", .links = {"ORD:Tag"}},
                {.file = &Kinds(), .key = "KND:KeyName", .links = {"ORD:Kind"}},
                {.file = &Refs(), .key = "REF:KeyNumber", .links = {"ORD:Ref"}},
                {.file = &Lines(),
                 .key = "LIN:KeyOrder",
                 .links = {"ORD:NUMBER"},
                 .joins = {{.file = &Items(), .key = "ITM:KeyCode", .links = {"LIN:Item"}}}}},
  });
  return view;
}

const std::vector<const FileDeclaration*> kFiles = {&Orders(), &Codes(), &Regions(), &Tags(),
                                                    &Kinds(),  &Refs(),  &Lines(),   &Items()};

template <typename R, typename Fill>
void Add(const FileDeclaration& file, Fill fill) {
  FileInstance& instance = ThreadFile(file);
  instance.Clear();
  fill(instance.BufferAs<R>(), instance);
  ASSERT_TRUE(instance.Add()) << ErrorText();
}

class ViewJoinTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const FileDeclaration* file : kFiles) {
      ASSERT_TRUE(ThreadFile(*file).Open()) << ErrorText();
    }
    struct Order {
      int number;
      const char* code;
      const char* tag;
      int kind;
      const char* ref;
    };
    for (const Order& o : {Order{1, "ab", "red", 7, "12"}, Order{2, "AB", "Blue", 8, "12abc"},
                           Order{3, "", "", 0, ""}, Order{4, "cd", "GREEN", 70, " 5"}}) {
      Add<OrderRecord>(Orders(), [&](OrderRecord& r, FileInstance&) {
        r.Number = o.number;
        r.Code = o.code;
        r.Tag = o.tag;
        r.Kind = o.kind;
        r.Ref = o.ref;
      });
    }
    struct Code {
      const char* code;
      const char* name;
      int region;
      const char* notes;
    };
    for (const Code& c : {Code{"ab", "Alpha", 0, "first"}, Code{"cd", "Charlie", 5, "second"},
                          Code{"", "Blank", 6, ""}}) {
      Add<CodeRecord>(Codes(), [&](CodeRecord& r, FileInstance& file) {
        r.Code = c.code;
        r.Name = c.name;
        r.Region = c.region;
        file.Memo().Assign(Cell::OfText(c.notes));
      });
    }
    for (const auto& [number, name] : {std::pair{5, "North"}, {0, "Nowhere"}}) {
      Add<RegionRecord>(Regions(), [&](RegionRecord& r, FileInstance&) {
        r.Number = number;
        r.Name = name;
      });
    }
    for (const auto& [tag, label] : {std::pair{"RED", "r"}, {"blue", "b"}, {"Green", "g"}}) {
      Add<TagRecord>(Tags(), [&](TagRecord& r, FileInstance&) {
        r.Tag = tag;
        r.Label = label;
      });
    }
    for (const auto& [name, label] :
         {std::pair{"7", "seven"}, {"08", "eight"}, {"70", "seventy"}}) {
      Add<KindRecord>(Kinds(), [&](KindRecord& r, FileInstance&) {
        r.Name = name;
        r.Label = label;
      });
    }
    for (const auto& [number, label] : {std::pair{12, "twelve"}, {5, "five"}, {0, "zero"}}) {
      Add<RefRecord>(Refs(), [&](RefRecord& r, FileInstance&) {
        r.Number = number;
        r.Label = label;
      });
    }
    struct Line {
      int order;
      int line;
      const char* item;
    };
    for (const Line& l : {Line{1, 1, "x"}, Line{1, 2, "Y"}, Line{2, 1, "zz"}, Line{4, 1, "X"}}) {
      Add<LineRecord>(Lines(), [&](LineRecord& r, FileInstance&) {
        r.Order = l.order;
        r.Line = l.line;
        r.Item = l.item;
      });
    }
    for (const auto& [code, name] : {std::pair{"x", "ex"}, {"y", "why"}}) {
      Add<ItemRecord>(Items(), [&](ItemRecord& r, FileInstance&) {
        r.Code = code;
        r.Name = name;
      });
    }
  }

  // The row in the view's buffers: every file's fields and the codes' memo.
  static std::string Row() {
    std::string text;
    for (const FileDeclaration* file : kFiles) {
      FileInstance& instance = ThreadFile(*file);
      for (int n = 1; n <= instance.Buffer().GetLayout()->Count(); ++n)
        text += std::string(Clip(instance.Field(n).Text())) + "|";
    }
    return text + std::string(Clip(ThreadFile(Codes()).Memo().Text()));
  }

  // The row's order, code, region, tag, kind, reference, line and item names, for reading.
  static std::string Names() {
    std::string text = ThreadFile(Orders()).Field("ORD:NUMBER").Text();
    for (const char* label : {"COD:NAME", "REG:NAME", "TAG:LABEL", "KND:LABEL", "REF:LABEL"}) {
      for (const FileDeclaration* file : kFiles) {
        const ValueRef field = ThreadFile(*file).Field(label);
        if (!field.IsNull()) text += "|" + std::string(Clip(field.Text()));
      }
    }
    const std::string line = ThreadFile(Lines()).Field("LIN:LINE").Text();
    text += "|" + (line == "0" ? std::string() : line);
    return text + "|" + std::string(Clip(ThreadFile(Items()).Field("ITM:NAME").Text()));
  }

  struct Read {
    std::vector<std::string> names;
    std::vector<std::string> rows;
    std::vector<std::string> positions;
  };

  static Read ReadAll(bool folding, std::string_view filter, bool backward) {
    ViewInstance& view = ThreadView(OrdersView());
    EXPECT_TRUE(view.Open()) << ErrorText();
    view.SetFolding(folding);
    view.SetOrder("+ORD:NUMBER");
    view.SetFilter(filter);
    EXPECT_TRUE(view.Set()) << ErrorText();
    Read read;
    while (backward ? view.Previous() : view.Next()) {
      read.names.push_back(Names());
      read.rows.push_back(Row());
      read.positions.push_back(view.Position());
    }
    EXPECT_EQ(ErrorCode(), RecordNotAvailable) << ErrorText();
    return read;
  }
};

TEST_F(ViewJoinTest, JoinsInTheirParentsStatementGiveTheRowsOfSeparateReads) {
  // Order 4's code and its region's tag were written by another program with trailing
  // blanks, which no comparison counts.
  RawSql("Orders.WXM", "UPDATE rz_records SET \"Code\" = 'cd   ' WHERE \"NUMBER\" = 4");
  RawSql("Tags.WXM", "UPDATE rz_records SET \"Tag\" = 'Green  ' WHERE \"LABEL\" = 'g'");
  struct JoinCase {
    const char* filter;
    std::vector<std::string> names;  // forwards
  };
  const JoinCase cases[] = {
      {"",
       {// "ab" keeps its case; region 0 is no key value; "red" finds "RED"; 7 finds "7";
        // "12" reads as 12; two lines, "Y" finds "y".
        "1|Alpha||r|seven|twelve|1|ex", "1|Alpha||r|seven|twelve|2|why",
        // "AB" finds no code, so no region; 8 is not "08"; "12abc" reads as 12; no item "zz".
        "2|||b||twelve|1|",
        // The blank code is a value of its key; the blank tag is left out of its OPT key;
        // 0 is not a kind, "" reads as 0; no lines.
        "3|Blank||||zero||", "4|Charlie|North|g|seventy|five|1|ex"}},
      {"COD:NAME <> ''",
       {"1|Alpha||r|seven|twelve|1|ex", "1|Alpha||r|seven|twelve|2|why", "3|Blank||||zero||",
        "4|Charlie|North|g|seventy|five|1|ex"}},
      {"REG:NAME = 'North'", {"4|Charlie|North|g|seventy|five|1|ex"}},
      {"ITM:NAME <> '' AND KND:LABEL <> 'seventy'",
       {"1|Alpha||r|seven|twelve|1|ex", "1|Alpha||r|seven|twelve|2|why"}},
      {"UPPER(TAG:LABEL) = 'B' OR LIN:LINE = 0", {"2|||b||twelve|1|", "3|Blank||||zero||"}},
      {"COD:Notes = 'second'", {"4|Charlie|North|g|seventy|five|1|ex"}},
  };
  for (const JoinCase& c : cases) {
    for (const bool backward : {false, true}) {
      SCOPED_TRACE(std::string(c.filter) + (backward ? " backwards" : " forwards"));
      const Read folded = ReadAll(true, c.filter, backward);
      const Read separate = ReadAll(false, c.filter, backward);
      std::vector<std::string> expected = c.names;
      if (backward) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(folded.names, expected);
      EXPECT_EQ(folded.rows, separate.rows);
      EXPECT_EQ(folded.positions, separate.positions);
    }
  }
}

// Every row found again by its position, by Reset then Next and by Reget, with its joins
// read both ways, gives the same buffers.
TEST_F(ViewJoinTest, RowsFoundAgainByPositionAreTheRowsRead) {
  const Read read = ReadAll(true, "", false);
  ASSERT_EQ(read.rows.size(), 5u);
  for (const bool folding : {true, false}) {
    ViewInstance& view = ThreadView(OrdersView());
    view.SetFolding(folding);
    ASSERT_TRUE(view.Set()) << ErrorText();
    for (std::size_t r = 0; r < read.rows.size(); ++r) {
      SCOPED_TRACE(read.names[r] + (folding ? " folded" : " separate"));
      ASSERT_TRUE(view.Reset(read.positions[r])) << ErrorText();
      ASSERT_TRUE(view.Next()) << ErrorText();
      EXPECT_EQ(Row(), read.rows[r]);
      if (r + 1 < read.rows.size()) {
        ASSERT_TRUE(view.Next()) << ErrorText();
        EXPECT_EQ(Row(), read.rows[r + 1]);
      }
      ASSERT_TRUE(view.Reget(read.positions[r])) << ErrorText();
      EXPECT_EQ(Row(), read.rows[r]);
      EXPECT_EQ(view.Position(), read.positions[r]);
    }
  }
}

// A write to a file read in another join's statement (an item, read with order 1's lines)
// shows at the next row, made through this thread's files or another thread's.
TEST_F(ViewJoinTest, WritesToAFoldedFileShowAtTheNextRow) {
  const auto rename = [](const char* name) {
    FileInstance& items = ThreadFile(Items());
    items.BufferAs<ItemRecord>().Code = "y";
    ASSERT_TRUE(items.Get(items.Key("ITM:KeyCode"))) << ErrorText();
    items.BufferAs<ItemRecord>().Name = name;
    ASSERT_TRUE(items.Put()) << ErrorText();
  };
  const auto elsewhere = [&rename](const char* name) {
    std::thread([&rename, name] {
      for (const FileDeclaration* file : kFiles)
        ASSERT_TRUE(ThreadFile(*file).Open()) << ErrorText();
      rename(name);
      CloseThreadFiles();
    }).join();
  };
  const std::pair<const char*, std::function<void(const char*)>> changes[] = {
      {"this thread", rename}, {"another thread", elsewhere}};
  for (const auto& [who, change] : changes) {
    SCOPED_TRACE(who);
    ViewInstance& view = ThreadView(OrdersView());
    ASSERT_TRUE(view.Open());
    view.SetOrder("+ORD:NUMBER");
    ASSERT_TRUE(view.Set()) << ErrorText();
    ASSERT_TRUE(view.Next()) << ErrorText();
    ASSERT_EQ(Names(), "1|Alpha||r|seven|twelve|1|ex");
    change(who);
    ASSERT_TRUE(view.Next()) << ErrorText();
    EXPECT_EQ(Names(), std::string("1|Alpha||r|seven|twelve|2|") + who);
  }
}

// Orders with their code (and its region) and tag: joins that match at most one record.
const ViewDeclaration& OrderCodesView() {
  static const ViewDeclaration view(ViewSpec{
      .primary = &Orders(),
      .joins = {{.file = &Codes(),
                 .key = "COD:KeyCode",
                 .links = {"ORD:Code"},
                 .joins = {{.file = &Regions(), .key = "REG:KeyNumber", .links = {"COD:Region"}}}},
                {.file = &Tags(), .key = "TAG:KeyTag", .links = {"ORD:Tag"}}},
  });
  return view;
}

// The order, its code's name and notes, its region's name and its tag's label.
std::string CodeNames() {
  std::string text = ThreadFile(Orders()).Field("ORD:NUMBER").Text();
  for (const auto& [file, label] :
       {std::pair{&Codes(), "COD:NAME"}, {&Regions(), "REG:NAME"}, {&Tags(), "TAG:LABEL"}})
    text += "|" + std::string(Clip(ThreadFile(*file).Field(label).Text()));
  return text + "|" + std::string(Clip(ThreadFile(Codes()).Memo().Text()));
}

// Reads every row with the joins skipped or not; each row's names and position.
std::vector<std::string> ReadSkipping(const ViewDeclaration& declaration, std::string_view filter,
                                      bool skip, bool backward) {
  ViewInstance& view = ThreadView(declaration);
  EXPECT_TRUE(view.Open()) << ErrorText();
  view.SetOrder("+ORD:NUMBER");
  view.SetFilter(filter);
  view.SkipJoins(skip);
  EXPECT_TRUE(view.Set()) << ErrorText();
  std::vector<std::string> rows;
  while (backward ? view.Previous() : view.Next())
    rows.push_back(CodeNames() + " " + std::string(Clip(view.Position())));
  EXPECT_EQ(ErrorCode(), RecordNotAvailable) << ErrorText();
  view.SkipJoins(false);
  return rows;
}

// Skipping the joins gives the same primary records, in order, with the joined files
// cleared; where that could change the rows (a filter reading a joined file, a join giving
// several records) the joins are read all the same.
TEST_F(ViewJoinTest, SkippedJoinsLeaveTheRowsAsTheyAre) {
  struct SkipCase {
    const ViewDeclaration* view;
    const char* filter;
    bool skipped;
  };
  const SkipCase cases[] = {
      {&OrderCodesView(), "", true},
      {&OrderCodesView(), "ORD:Kind > 0 AND UPPER(ORD:Tag) <> 'RED'", true},
      {&OrderCodesView(), "COD:NAME <> 'Blank'", false},
      {&OrderCodesView(), "REG:NAME = '' AND ORD:Kind <> 8", false},
      {&OrderCodesView(), "COD:Notes <> 'first'", false},
      {&OrdersView(), "", false},
  };
  for (const SkipCase& c : cases) {
    for (const bool backward : {false, true}) {
      SCOPED_TRACE(std::string(c.filter) + (c.view == &OrdersView() ? " with lines" : "") +
                   (backward ? " backwards" : " forwards"));
      const std::vector<std::string> read = ReadSkipping(*c.view, c.filter, false, backward);
      ASSERT_FALSE(read.empty());
      std::vector<std::string> expected;
      for (const std::string& row : read) {
        if (!c.skipped) {
          expected.push_back(row);
          continue;
        }
        // The order's number, blank joined fields, the order's own position part.
        const std::string number = row.substr(0, row.find('|'));
        const std::string position(Clip(row.substr(row.find(' ') + 1, kPositionSize)));
        expected.push_back(number + "|||| " + position);
      }
      EXPECT_EQ(ReadSkipping(*c.view, c.filter, true, backward), expected);
    }
  }
}

// Turned off in the middle of a read, the next rows have their joins again; a row found
// again by position always has them.
TEST_F(ViewJoinTest, JoinsSkippedNoLongerAreReadAgain) {
  ViewInstance& view = ThreadView(OrderCodesView());
  ASSERT_TRUE(view.Open());
  view.SetOrder("+ORD:NUMBER");
  view.SkipJoins(true);
  ASSERT_TRUE(view.Set()) << ErrorText();
  ASSERT_TRUE(view.Next()) << ErrorText();
  EXPECT_EQ(CodeNames(), "1||||");
  const std::string first = view.Position();
  ASSERT_TRUE(view.Reget(first)) << ErrorText();
  EXPECT_EQ(CodeNames(), "1|Alpha||r|first");
  ASSERT_TRUE(view.Reset(first)) << ErrorText();
  ASSERT_TRUE(view.Next()) << ErrorText();
  EXPECT_EQ(CodeNames(), "1|Alpha||r|first");
  view.SkipJoins(false);
  ASSERT_TRUE(view.Next()) << ErrorText();
  EXPECT_EQ(CodeNames(), "2|||b|");
  // Set again without skipping: the joins are read in the primary's statement again.
  ASSERT_TRUE(view.Set()) << ErrorText();
  ASSERT_TRUE(view.Next()) << ErrorText();
  ASSERT_TRUE(view.Next()) << ErrorText();
  ASSERT_TRUE(view.Next()) << ErrorText();
  ASSERT_TRUE(view.Next()) << ErrorText();
  EXPECT_EQ(CodeNames(), "4|Charlie|North|g|second");
}

const ViewDeclaration& TagsView() {
  static const ViewDeclaration view(ViewSpec{.primary = &Tags()});
  return view;
}

const ViewDeclaration& LinesView() {
  static const ViewDeclaration view(ViewSpec{.primary = &Lines()});
  return view;
}

// Every field of the view's files, as their buffers hold them.
std::string ViewRow(ViewInstance& view) {
  std::string text;
  for (int n = 1; n <= view.FileCount(); ++n) {
    FileInstance& file = view.File(n);
    for (int f = 1; f <= file.Buffer().GetLayout()->Count(); ++f)
      text += std::string(Clip(file.Field(f).Text())) + "|";
  }
  return text;
}

// The plan of the statement text.
std::string Plan(const std::string& text) {
  sqlite3* db = ThreadConnection()->Handle();
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + text).c_str(), -1, &statement, nullptr) !=
      SQLITE_OK)
    return sqlite3_errmsg(db);
  std::string plan;
  while (sqlite3_step(statement) == SQLITE_ROW)
    plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3))) + ";";
  sqlite3_finalize(statement);
  return plan;
}

// Skipping the records gives the same rows, in order, at the same positions (the joins' parts
// blank, as SkipJoins leaves them), with every file
// of the view cleared, read from the order's index alone where the filter needs no other
// column; where that could change the rows (a filter SQL does not answer wholly, a filter
// reading a joined file, a join giving several records) the records are read all the same.
TEST_F(ViewJoinTest, SkippedRecordsLeaveTheRowsAsTheyAre) {
  struct SkipCase {
    const ViewDeclaration* view;
    const char* order;
    const char* filter;
    bool skipped;
    bool indexOnly;  // the statement reads the key's index alone
  };
  const SkipCase cases[] = {
      {&OrderCodesView(), "+ORD:NUMBER", "", true, true},
      {&OrderCodesView(), "", "ORD:Kind <> 0", true, false},
      {&OrderCodesView(), "+ORD:NUMBER", "ORD:Kind > 7", true, false},
      {&OrderCodesView(), "+ORD:NUMBER", "ORD:NUMBER > 1 AND ORD:NUMBER < 4", true, true},
      {&OrderCodesView(), "+ORD:NUMBER", "UPPER(ORD:Tag) <> 'RED'", false, false},
      {&OrderCodesView(), "+ORD:NUMBER", "ORD:Code = 'ab'", false, false},
      {&OrderCodesView(), "+ORD:NUMBER", "COD:NAME <> 'Blank'", false, false},
      {&OrdersView(), "+ORD:NUMBER", "", false, false},
      {&TagsView(), "+TAG:Tag", "", true, true},
      {&LinesView(), "+LIN:Order,+LIN:LINE", "", true, true},
      {&LinesView(), "+LIN:Order,+LIN:LINE", "LIN:Order = 1", true, true},
  };
  for (const SkipCase& c : cases) {
    ViewInstance& view = ThreadView(*c.view);
    ASSERT_TRUE(view.Open()) << ErrorText();
    view.SetOrder(c.order);
    view.SetFilter(c.filter);
    for (const bool backward : {false, true}) {
      SCOPED_TRACE(std::string(c.order) + " " + c.filter + (backward ? " backwards" : ""));
      std::vector<std::string> whole;
      std::vector<std::string> positions;
      ASSERT_TRUE(view.Set()) << ErrorText();
      while (backward ? view.Previous() : view.Next()) {
        whole.push_back(ViewRow(view));
        positions.push_back(view.Position().substr(0, kPositionSize));
      }
      ASSERT_FALSE(whole.empty());
      for (int n = 1; n <= view.FileCount(); ++n)
        view.File(n).Clear();
      const std::string cleared = ViewRow(view);
      view.SkipRecords(true);
      ASSERT_TRUE(view.Set()) << ErrorText();
      EXPECT_EQ(Plan(view.StatementTexts()[backward ? view.StatementTexts().size() / 2 : 0])
                        .find("COVERING INDEX") != std::string::npos,
                c.indexOnly);
      std::vector<std::string> read;
      std::vector<std::string> readPositions;
      while (backward ? view.Previous() : view.Next()) {
        read.push_back(ViewRow(view));
        readPositions.push_back(view.Position().substr(0, kPositionSize));
      }
      EXPECT_EQ(ErrorCode(), RecordNotAvailable) << ErrorText();
      view.SkipRecords(false);
      EXPECT_EQ(readPositions, positions);
      EXPECT_EQ(read, c.skipped ? std::vector<std::string>(whole.size(), cleared) : whole);
    }
  }
}

// A filter set again with other literals is answered by SQL, and its records left unread,
// only while every literal is an integer: a fraction between two integers reads whole
// records again, and the rows stay those the filter accepts.
TEST_F(ViewJoinTest, RecordsAreSkippedOnlyWhileTheNewLiteralsAreIntegers) {
  ViewInstance& view = ThreadView(OrderCodesView());
  ASSERT_TRUE(view.Open());
  view.SetOrder("+ORD:NUMBER");
  const std::pair<const char*, bool> filters[] = {
      {"ORD:NUMBER > 1", true},    {"ORD:NUMBER > 1.5", false}, {"ORD:NUMBER > 2", true},
      {"ORD:NUMBER > 0.5", false}, {"ORD:NUMBER > 0", true},
  };
  const auto rows = [&view](bool skip) {
    view.SkipRecords(skip);
    std::vector<std::string> read;
    EXPECT_TRUE(view.Set()) << ErrorText();
    while (view.Next())
      read.push_back(ViewRow(view));
    view.SkipRecords(false);
    return read;
  };
  for (const auto& [filter, skipped] : filters) {
    SCOPED_TRACE(filter);
    view.SetFilter(filter);
    const std::vector<std::string> whole = rows(false);
    ASSERT_FALSE(whole.empty());
    for (int n = 1; n <= view.FileCount(); ++n)
      view.File(n).Clear();
    const std::string cleared = ViewRow(view);
    view.SetFilter(filter);
    EXPECT_EQ(rows(true), skipped ? std::vector<std::string>(whole.size(), cleared) : whole);
  }
}

// Turned off in the middle of a read, the next rows have their records again; a row found
// again by position always has them; a row added meanwhile, through this thread's files or
// another thread's, is read like any other.
TEST_F(ViewJoinTest, RecordsSkippedNoLongerAreReadAgain) {
  ViewInstance& view = ThreadView(OrderCodesView());
  ASSERT_TRUE(view.Open());
  view.SetOrder("+ORD:NUMBER");
  view.SkipRecords(true);
  ASSERT_TRUE(view.Set()) << ErrorText();
  ASSERT_TRUE(view.Next()) << ErrorText();
  EXPECT_EQ(CodeNames(), "0||||");
  const std::string first = view.Position();
  ASSERT_TRUE(view.Reget(first)) << ErrorText();
  EXPECT_EQ(CodeNames(), "1|Alpha||r|first");
  ASSERT_TRUE(view.Reset(first)) << ErrorText();
  ASSERT_TRUE(view.Next()) << ErrorText();
  EXPECT_EQ(CodeNames(), "1|Alpha||r|first");
  ASSERT_TRUE(view.Next()) << ErrorText();
  EXPECT_EQ(CodeNames(), "0||||");
  view.SkipRecords(false);
  ASSERT_TRUE(view.Next()) << ErrorText();
  EXPECT_EQ(CodeNames(), "3|Blank|||");
  const auto add = [](int number) {
    Add<OrderRecord>(Orders(), [number](OrderRecord& r, FileInstance&) { r.Number = number; });
  };
  const auto elsewhere = [&add](int number) {
    std::thread([&add, number] {
      for (const FileDeclaration* file : kFiles)
        ASSERT_TRUE(ThreadFile(*file).Open()) << ErrorText();
      add(number);
      CloseThreadFiles();
    }).join();
  };
  const std::pair<int, std::function<void(int)>> changes[] = {{5, add}, {6, elsewhere}};
  for (const auto& [number, change] : changes) {
    SCOPED_TRACE(number);
    view.SetFilter("ORD:NUMBER >= " + std::to_string(number));
    view.SkipRecords(true);
    ASSERT_TRUE(view.Set()) << ErrorText();
    EXPECT_FALSE(view.Next());
    change(number);
    ASSERT_TRUE(view.Set()) << ErrorText();
    ASSERT_TRUE(view.Next()) << ErrorText();
    EXPECT_EQ(CodeNames(), "0||||");
    view.SkipRecords(false);
    ASSERT_TRUE(view.Reget(view.Position())) << ErrorText();
    EXPECT_EQ(CodeNames(), std::to_string(number) + "|Blank|||");
  }
}

// Every statement the view reads with prepares, searches its index and never sorts.
TEST_F(ViewJoinTest, FoldedStatementsSearchTheirIndexes) {
  ViewInstance& view = ThreadView(OrdersView());
  ASSERT_TRUE(view.Open());
  view.SetOrder("+ORD:NUMBER");
  ASSERT_TRUE(view.Set()) << ErrorText();
  sqlite3* db = ThreadConnection()->Handle();
  for (const std::string& text : view.StatementTexts()) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + text).c_str(), -1, &statement, nullptr),
        SQLITE_OK)
        << text << ": " << sqlite3_errmsg(db);
    std::string plan;
    while (sqlite3_step(statement) == SQLITE_ROW)
      plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3))) + ";";
    sqlite3_finalize(statement);
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << text << "\n" << plan;
    EXPECT_EQ(plan.find("SCAN j"), std::string::npos) << text << "\n" << plan;
  }
}

}  // namespace
}  // namespace rt::test
