// A view or a file read in a key's order gives the records in that order, equal key
// values by row id, whichever way it goes and however its reads ahead are cut: many
// records share each key value and the ids do not follow the keys, so batches resume
// inside runs of equal values, after a value, and on descending and case-ignoring
// components.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/data/fields.h"
#include "runtime/files/position.h"
#include "runtime/files/view.h"
#include "runtime/text/text.h"
#include "tests/runtime/files/temp_dir.h"

namespace rt::test {
namespace {

// Each of the four keys declared in Marks has a first component that many rows share, so every
// read has to order rows inside runs of equal key values.
struct MarkRecord : Record {
  Long Group{this, "MRK:Group"};
  Long Seq{this, "MRK:Seq"};
  String<10> Name{this, "MRK:Name"};
  Long Points{this, "MRK:Points"};
};

const FileDeclaration& Marks() {
  // Built once, on the first call; the false beside MRK:Seq in KeySeqDown and the KeyNoCase on
  // KeyName are what the cases below model with a negated seq and with Upper.
  static const FileDeclaration file = FileDeclaration::Of<MarkRecord>({
      .label = "Marks",
      .prefix = "MRK",
      .name = "Marks",
      .keys = {{"MRK:KeyGroupSeq", {{"MRK:Group"}, {"MRK:Seq"}}, KeyDup},
               {"MRK:KeySeqDown", {{"MRK:Group"}, {"MRK:Seq", false}}, KeyDup},
               {"MRK:KeyName", {{"MRK:Group"}, {"MRK:Name"}}, KeyNoCase},
               {"MRK:KeyPoints", {{"MRK:Points"}}, KeyDup}},
      .attributes = FileCreate | FileThread,
  });
  return file;
}

const ViewDeclaration& MarksView() {
  // Marks is the view's only file, so order and filter come solely from SetOrder and SetFilter in
  // each test.
  static const ViewDeclaration view(ViewSpec{.primary = &Marks()});
  return view;
}

// The test's own copy of each added record, from which the expected sequences are built; id is the
// row id the model takes the n-th Add (from zero) to get, n + 1.
struct Mark {
  int64_t id;
  int group;
  int seq;
  std::string name;
  int points;
};

// 300 records give each group value 100 rows, each of the 15 (group, seq) pairs 20 rows and each
// points value 75.
constexpr int kMarks = 300;

class ViewOrderTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    FileInstance& file = ThreadFile(Marks());
    ASSERT_TRUE(file.Open()) << ErrorText();
    // Added in an order unlike any key's, so row ids do not follow the keys.
    for (int n = 0; n < kMarks; ++n) {
      // 37 shares no factor with 300, so m takes every value 0 to 299 once while ids rise in add
      // order; n = 1 gives m = 37, so id 2 gets group 1, seq 4, name "k1037" and points 1.
      const int m = (n * 37) % kMarks;
      // Odd m gets a lowercase k and even m an uppercase K, so a case-ignoring order interleaves
      // them; the digits 1000 + m keep every name distinct whatever its case.
      Mark mark{n + 1, m % 3, (m * 7) % 5, (m % 2 ? "k" : "K") + std::to_string(1000 + m), m % 4};
      file.Clear();
      auto& r = file.BufferAs<MarkRecord>();
      r.Group = mark.group;
      r.Seq = mark.seq;
      r.Name = mark.name;
      r.Points = mark.points;
      ASSERT_TRUE(file.Add()) << ErrorText();
      marks_.push_back(mark);
    }
  }

  std::vector<Mark> marks_;
};

// The order and filter text given to the view, with before and keep as the test's model of which
// rows it must give and in what order.
struct OrderCase {
  const char* order;
  const char* filter;
  bool (*before)(const Mark&, const Mark&);  // the key's order, ids breaking ties
  bool (*keep)(const Mark&);
};

template <typename Key>
bool ByKey(const Mark& a, const Mark& b, Key key) {
  // Equal keys fall back to id, so sorting gives one defined order inside runs of equal values;
  // negating a numeric component, as -m.seq, models a descending one.
  return key(a) != key(b) ? key(a) < key(b) : a.id < b.id;
}

bool All(const Mark&) {
  return true;
}

// Filtered cases compare only the components the filter leaves free: with MRK:Group fixed at 1,
// ordering by seq alone matches ordering by (group, seq).
const OrderCase kCases[] = {
    {"+MRK:Group,+MRK:Seq", "",
     [](const Mark& a, const Mark& b) {
       return ByKey(a, b, [](const Mark& m) { return std::pair(m.group, m.seq); });
     },
     All},
    {"+MRK:Group,+MRK:Seq", "MRK:Group = 1",
     [](const Mark& a, const Mark& b) { return ByKey(a, b, [](const Mark& m) { return m.seq; }); },
     [](const Mark& m) { return m.group == 1; }},
    {"+MRK:Group,+MRK:Seq", "MRK:Group = 2 AND MRK:Seq >= 2",
     [](const Mark& a, const Mark& b) { return ByKey(a, b, [](const Mark& m) { return m.seq; }); },
     [](const Mark& m) { return m.group == 2 && m.seq >= 2; }},
    {"+MRK:Group,-MRK:Seq", "",
     [](const Mark& a, const Mark& b) {
       return ByKey(a, b, [](const Mark& m) { return std::pair(m.group, -m.seq); });
     },
     All},
    {"+MRK:Group,-MRK:Seq", "MRK:Group = 0",
     [](const Mark& a, const Mark& b) { return ByKey(a, b, [](const Mark& m) { return -m.seq; }); },
     [](const Mark& m) { return m.group == 0; }},
    {"+MRK:Group,+MRK:Name", "",
     [](const Mark& a, const Mark& b) {
       // Upper puts k and K names on one footing, as the case-ignoring key orders them.
       return ByKey(a, b, [](const Mark& m) { return std::pair(m.group, Upper(m.name)); });
     },
     All},
    {"+MRK:Group,+MRK:Name", "MRK:Group = 1",
     [](const Mark& a, const Mark& b) {
       return ByKey(a, b, [](const Mark& m) { return Upper(m.name); });
     },
     [](const Mark& m) { return m.group == 1; }},
    {"+MRK:Points", "",
     [](const Mark& a, const Mark& b) {
       return ByKey(a, b, [](const Mark& m) { return m.points; });
     },
     All},
    {"+MRK:Points", "MRK:Points = 3", [](const Mark& a, const Mark& b) { return a.id < b.id; },
     [](const Mark& m) { return m.points == 3; }},
};

TEST_F(ViewOrderTest, RunsOfEqualKeysComeInIdOrderHoweverTheReadsAreCut) {
  ViewInstance& view = ThreadView(MarksView());
  ASSERT_TRUE(view.Open()) << ErrorText();
  for (const OrderCase& c : kCases) {
    std::vector<Mark> model;
    // Names are unique, so the list of names identifies both the kept rows and their order.
    std::copy_if(marks_.begin(), marks_.end(), std::back_inserter(model), c.keep);
    std::sort(model.begin(), model.end(), c.before);
    std::vector<std::string> expected;
    for (const Mark& m : model)
      expected.push_back(m.name);
    // The smallest case keeps 60 rows (group 2 with seq 2 to 4, 3 × 20), so no case passes by
    // being nearly empty.
    ASSERT_GT(expected.size(), 20u);
    view.SetOrder(c.order);
    view.SetFilter(c.filter);
    // 7 does not divide the runs of 20 equal (group, seq) values, so reads are cut inside runs,
    // and 256 is less than the 300 unfiltered rows.
    for (const int rows : {0, 7, 256}) {
      for (const bool backward : {false, true}) {
        SCOPED_TRACE(std::string(c.order) + " | " + c.filter + " | expecting " +
                     std::to_string(rows) + (backward ? " | backward" : ""));
        ASSERT_TRUE(view.Set()) << ErrorText();
        view.ExpectRows(rows);
        std::vector<std::string> names;
        while (backward ? view.Previous() : view.Next())
          names.emplace_back(Clip(ThreadFile(Marks()).Field("MRK:Name").Text()));
        // The loop must stop at the end of the order, reported as RecordNotAvailable, and not on
        // another error.
        EXPECT_EQ(ErrorCode(), RecordNotAvailable) << ErrorText();
        // A backward pass gives rows last first, so once reversed it must match the same forward
        // model.
        if (backward) std::reverse(names.begin(), names.end());
        EXPECT_EQ(names, expected);
      }
    }
  }
  view.Close();
}

// The file's own reads by key: the cases without a filter, by the key they order by.
TEST_F(ViewOrderTest, AFileReadByKeyGivesRunsOfEqualKeysInIdOrder) {
  FileInstance& file = ThreadFile(Marks());
  const std::pair<const char*, const char*> keys[] = {{"+MRK:Group,+MRK:Seq", "MRK:KeyGroupSeq"},
                                                      {"+MRK:Group,-MRK:Seq", "MRK:KeySeqDown"},
                                                      {"+MRK:Group,+MRK:Name", "MRK:KeyName"},
                                                      {"+MRK:Points", "MRK:KeyPoints"}};
  for (const auto& [order, key] : keys) {
    // A key read covers all 300 rows, so the expected order is taken from the view case with the
    // same order and no filter.
    const OrderCase* c =
        std::find_if(std::begin(kCases), std::end(kCases), [&](const OrderCase& o) {
          return std::string(o.order) == order && std::string(o.filter).empty();
        });
    ASSERT_NE(c, std::end(kCases));
    std::vector<Mark> model = marks_;
    std::sort(model.begin(), model.end(), c->before);
    std::vector<std::string> expected;
    for (const Mark& m : model)
      expected.push_back(m.name);
    for (const bool backward : {false, true}) {
      SCOPED_TRACE(std::string(key) + (backward ? " | backward" : ""));
      ASSERT_TRUE(file.Set(file.Key(key))) << ErrorText();
      std::vector<std::string> names;
      while (backward ? file.Previous() : file.Next())
        names.emplace_back(Clip(file.Field("MRK:Name").Text()));
      EXPECT_EQ(ErrorCode(), RecordNotAvailable) << ErrorText();
      if (backward) std::reverse(names.begin(), names.end());
      EXPECT_EQ(names, expected);
    }
  }
}

// A row got again by its position whatever the filter, then read on from in either
// direction: the rows of the filter's range that follow it in the key's whole order, as
// when the filter is read record by record. The range fixes leading components to one
// value (a number, a text ignoring case), and the row got again lies before, inside or
// after it.
struct ResumeCase {
  const char* order;
  const char* filter;
  bool (*before)(const Mark&, const Mark&);  // the key's whole order, ids breaking ties
  bool (*keep)(const Mark&);
};

// The K1004 case keeps a single row: m = 4 gives group 1 and an even m, hence name "K1004", which
// every start row must still reach from either side.
const ResumeCase kResumeCases[] = {
    {"+MRK:Group,+MRK:Seq", "MRK:Group = 1",
     [](const Mark& a, const Mark& b) {
       return ByKey(a, b, [](const Mark& m) { return std::pair(m.group, m.seq); });
     },
     [](const Mark& m) { return m.group == 1; }},
    {"+MRK:Group,-MRK:Seq", "MRK:Group = 1 AND MRK:Seq <= 3",
     [](const Mark& a, const Mark& b) {
       return ByKey(a, b, [](const Mark& m) { return std::pair(m.group, -m.seq); });
     },
     [](const Mark& m) { return m.group == 1 && m.seq <= 3; }},
    {"+MRK:Group,-MRK:Seq", "MRK:Group = 1 AND MRK:Seq = 2",
     [](const Mark& a, const Mark& b) {
       return ByKey(a, b, [](const Mark& m) { return std::pair(m.group, -m.seq); });
     },
     [](const Mark& m) { return m.group == 1 && m.seq == 2; }},
    {"+MRK:Group,+MRK:Name", "MRK:Group = 2",
     [](const Mark& a, const Mark& b) {
       return ByKey(a, b, [](const Mark& m) { return std::pair(m.group, Upper(m.name)); });
     },
     [](const Mark& m) { return m.group == 2; }},
    {"+MRK:Group,+MRK:Name", "MRK:Group = 1 AND UPPER(MRK:Name) = 'K1004'",
     [](const Mark& a, const Mark& b) {
       return ByKey(a, b, [](const Mark& m) { return std::pair(m.group, Upper(m.name)); });
     },
     [](const Mark& m) { return m.group == 1 && Upper(m.name) == "K1004"; }},
    {"+MRK:Points", "MRK:Points = 2",
     [](const Mark& a, const Mark& b) {
       return ByKey(a, b, [](const Mark& m) { return m.points; });
     },
     [](const Mark& m) { return m.points == 2; }},
};

TEST_F(ViewOrderTest, ARowGotAgainOutsideTheRangeReadsOnIntoTheRangeInKeyOrder) {
  ViewInstance& view = ThreadView(MarksView());
  ASSERT_TRUE(view.Open()) << ErrorText();
  for (const ResumeCase& c : kResumeCases) {
    std::vector<Mark> sorted = marks_;
    std::sort(sorted.begin(), sorted.end(), c.before);
    view.SetOrder(c.order);
    view.SetFilter(c.filter);
    // A step of 23 gives 13 start rows, 0 to 276, landing before, inside and after each filter's
    // range in the whole order.
    for (std::size_t at = 0; at < sorted.size(); at += 23) {
      std::vector<std::string> after;
      std::vector<std::string> before;
      for (std::size_t m = 0; m < sorted.size(); ++m) {
        // after holds kept rows later than the start in the key's whole order; before holds
        // earlier ones nearest first, since each is inserted at the front, as Previous gives them;
        // the start row is in neither.
        if (!c.keep(sorted[m])) continue;
        if (m > at) after.push_back(sorted[m].name);
        if (m < at) before.insert(before.begin(), sorted[m].name);
      }
      // Both pushdown settings must give the same rows.
      for (const bool pushdown : {true, false}) {
        for (const bool backward : {false, true}) {
          SCOPED_TRACE(std::string(c.order) + " | " + c.filter + " | from " + sorted[at].name +
                       (pushdown ? "" : " | unpushed") + (backward ? " | backward" : ""));
          view.SetPushdown(pushdown);
          ASSERT_TRUE(view.Set()) << ErrorText();
          // The row is got again by its id whether or not the filter keeps it, and reading
          // continues from there.
          ASSERT_TRUE(view.Reget(PositionText(sorted[at].id))) << ErrorText();
          std::vector<std::string> names;
          while (backward ? view.Previous() : view.Next())
            names.emplace_back(Clip(ThreadFile(Marks()).Field("MRK:Name").Text()));
          EXPECT_EQ(ErrorCode(), RecordNotAvailable) << ErrorText();
          // Backward names are not reversed here, because before is already nearest first.
          EXPECT_EQ(names, backward ? before : after);
        }
      }
    }
  }
  view.Close();
}

}  // namespace
}  // namespace rt::test
