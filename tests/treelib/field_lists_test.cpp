/*
 * Tests the sort-order and field-cache helpers of a tree level, both free-standing and as owned by
 * a root level linked to a child level in a running tree window. Sort keys are registered by key
 * id and flip; a column's keys use the negated column number as id, and flipping the column
 * switches between its ascending and descending text. The field cache stores chosen record fields
 * under increasing item numbers in a queue and copies them back into the record buffer on Restore.
 * The table-driven cases share one window and its levels, so what one case leaves in the caches
 * carries into the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/text/text.h"
#include "tests/treelib/tree_fixture.h"
#include "treelib/field_lists/tree_field_cache.h"
#include "treelib/field_lists/tree_sort_order.h"

namespace treelib::test {
namespace {

// A load queue's sort-key field and the record field it is filled from.
struct LoadKeys : rt::Record {
  // The label DDOF4:1 is the field the key texts +DDOF4:1 and -DDOF4:1 name; the sign in front
  // sets the direction.
  rt::String<20> DDOF4{this, "DDOF4:1"};
};

// What one case works on: a root level and a child level of a tree window, a free-standing
// sort order and the record buffer of the groups.
struct Scene {
  TreeWindow& w;
  FileLevel& root;
  FileLevel& child;
  // Set up in the constructor and torn down in the destructor, so every case starts from a fresh
  // free-standing order.
  TreeSortOrder order;
  LoadKeys keys;
  rt::String<20> subject;

  Scene(TreeWindow& window, FileLevel& r, FileLevel& c) : w(window), root(r), child(c) {
    order.SetUp();
  }
  ~Scene() { order.TearDown(); }
  // The groups file's record buffer: the root level's cache field copies Name from it on Add and
  // back into it on Restore.
  GroupRecord& Group() { return w.Files().groups.Rec(); }
  // A column's two keys, ascending for flip 0.
  static void AddColumnKeys(TreeSortOrder& o, int column) {
    o.AddSortKey(-column, 0, "+DDOF4:1");
    o.AddSortKey(-column, 1, "-DDOF4:1");
  }
};

struct Case {
  const char* what;
  // Returns a text built from everything the case observed, compared whole against expected.
  std::function<std::string(Scene&)> run;
  std::string expected;
};

const Case kCases[] = {
    {"no key registered: key 0 is empty",
     [](Scene& s) {
       return std::to_string(s.root.section.SortKeyId()) + "[" +
              s.root.section.DDO->GetSortKey(s.root.section.CurrentSortKeyId()) + "]";
     },
     "0[]"},
    {"column 3 flips between loads of a root level",
     [](Scene& s) {
       TreeSortOrder& ddo = *s.root.section.DDO;
       Scene::AddColumnKeys(ddo, 3);
       // While a column-sort request for column 3 is pending, the root section's current key id is
       // that column's, so GetSortKey follows each flip: 1 gives the descending text, 0 the
       // ascending one again.
       s.w.tree.COLUMNSORTREQUEST = 1;
       s.w.tree.COLUMNSORTCOLUMN = 3;
       std::string seen = ddo.GetSortKey(s.root.section.CurrentSortKeyId());
       for (int click = 0; click < 2; ++click) {
         const int flip = ddo.FlipColumn(3);
         seen +=
             " " + std::to_string(flip) + ":" + ddo.GetSortKey(s.root.section.CurrentSortKeyId());
       }
       // Once the request is withdrawn the current key id falls back to 0.
       s.w.tree.COLUMNSORTREQUEST = 0;
       return seen + " " + std::to_string(s.root.section.CurrentSortKeyId());
     },
     "+DDOF4:1 1:-DDOF4:1 0:+DDOF4:1 0"},
    {"a column without keys answers 255 and nothing changes",
     [](Scene& s) {
       Scene::AddColumnKeys(s.order, 2);
       s.order.FlipColumn(2);
       // Column 4 has no keys: FlipColumn answers 255 and FLIP keeps the 1 left by column 2's
       // flip, so GetSortKey(-2) still gives column 2's descending key.
       const int answer = s.order.FlipColumn(4);
       return std::to_string(answer) + " " + std::to_string(s.order.FLIP) + " " +
              std::to_string(s.order.HasColumn(4)) + " " + s.order.GetSortKey(-2);
     },
     "255 1 0 -DDOF4:1"},
    {"column sorts: child levels refuse, root levels take columns with keys",
     [](Scene& s) {
       Scene::AddColumnKeys(*s.root.section.DDO, 1);
       Scene::AddColumnKeys(*s.child.section.DDO, 1);
       // AcceptsColumnSort answers 0 to accept and 4 to refuse. The child level refuses even a
       // column with keys, and the root refuses column 2, which has none, giving 4, 0, 4.
       return std::to_string(s.child.section.AcceptsColumnSort(1)) +
              std::to_string(s.root.section.AcceptsColumnSort(1)) +
              std::to_string(s.root.section.AcceptsColumnSort(2));
     },
     "404"},
    {"a key added again replaces its text; blanks are clipped",
     [](Scene& s) {
       s.order.AddSortKey(0, 0, "+A");
       // Same id 0 and flip 0 as the line above, so the text is replaced and clipped to -B. The
       // all-blank key under id 1 comes back as one blank, and the queue holds 2 entries, not 3.
       s.order.AddSortKey(0, 0, "-B   ");
       s.order.AddSortKey(1, 0, "   ");
       return s.order.GetSortKey(0) + "[" + s.order.GetSortKey(1) + "]" +
              std::to_string(s.order.KEYQ->Records());
     },
     "-B[ ]2"},
    {"a no-case key field receives the record value upper-cased",
     [](Scene& s) {
       // Key field first, record field second; the third argument sets NOCASE, so FillKeyFields
       // stores ALGEBRA until NOCASE is cleared, and then Algebra as it is.
       s.order.AddField(s.keys.DDOF4.Ref(), s.subject.Ref(), 1);
       s.subject = "Algebra";
       s.order.FillKeyFields();
       const std::string upper(rt::Clip(s.keys.DDOF4.View()));
       s.order.FIELDLIST.back().NOCASE = 0;
       s.order.FillKeyFields();
       return upper + " " + std::string(rt::Clip(s.keys.DDOF4.View()));
     },
     "ALGEBRA Algebra"},
    {"items are 1, 2, 3, then 4 after a full refresh emptied the cache",
     [](Scene& s) {
       TreeFieldCache& cache = *s.root.section.CACHEMGR;
       std::string items;
       for (int i = 0; i < 3; ++i)
         items += std::to_string(cache.Add());
       // FreeCaches empties the cache queue but item numbers keep counting, so the next Add
       // answers 4 and the queue holds only that entry.
       s.w.tree.FreeCaches();
       items += std::to_string(cache.Add());
       return items + " " + std::to_string(s.root.cacheQueue.Records());
     },
     "1234 1"},
    {"restore finds its item; a vanished item leaves the record as it is",
     [](Scene& s) {
       TreeFieldCache& cache = *s.root.section.CACHEMGR;
       s.w.tree.FreeCaches();
       std::vector<int32_t> items;
       for (const char* name : {"Algebra", "Botany", "Chemistry"}) {
         s.Group().Name = name;
         items.push_back(cache.Add());
       }
       cache.Restore(items[1]);
       std::string seen(rt::Clip(s.Group().Name.View()));
       s.Group().Name = "Drama";
       // Update overwrites the first item's stored Name with Drama, which a later Restore brings
       // back even after items[2] was restored in between.
       cache.Update(items[0]);
       cache.Restore(items[2]);
       cache.Restore(items[0]);
       seen += " " + std::string(rt::Clip(s.Group().Name.View()));
       s.Group().Name = "Ethics";
       // An item number past the last one added matches nothing: Restore leaves Ethics in the
       // buffer and Update adds no entry, so the queue keeps 3.
       cache.Restore(items[2] + 1);
       cache.Update(items[2] + 1);
       return seen + " " + std::string(rt::Clip(s.Group().Name.View())) + " " +
              std::to_string(s.root.cacheQueue.Records());
     },
     "Botany Drama Ethics 3"},
    {"entries gone from among the others: each item left restores its own values",
     [](Scene& s) {
       TreeFieldCache& cache = *s.root.section.CACHEMGR;
       s.w.tree.FreeCaches();
       std::vector<int32_t> items;
       for (const char* name : {"Algebra", "Botany", "Chemistry", "Drama", "Ethics"}) {
         s.Group().Name = name;
         items.push_back(cache.Add());
       }
       // Position 4 goes first so that position 2 still names the second entry; Drama and Botany
       // leave, while Algebra, Chemistry and Ethics stay.
       for (const int64_t position : {4, 2}) {
         s.root.cacheQueue.GetAt(position);
         s.root.cacheQueue.Delete();
       }
       std::string seen;
       // Restores in an order unlike the queue's: the three items left bring back their own names,
       // and the two removed leave Gone in the buffer.
       for (const int32_t item : {items[4], items[2], items[0], items[3], items[1]}) {
         s.Group().Name = "Gone";
         cache.Restore(item);
         seen += std::string(rt::Clip(s.Group().Name.View())) + " ";
       }
       return seen + std::to_string(s.root.cacheQueue.Records());
     },
     "Ethics Chemistry Algebra Gone Gone 3"},
    {"restored as added, or as a keyed read finds it once the queue has moved under it",
     [](Scene& s) {
       TreeFieldCache& cache = *s.root.section.CACHEMGR;
       rt::Queue& queue = s.root.cacheQueue;
       s.w.tree.FreeCaches();
       std::string seen;
       const auto restore = [&](int32_t item) {
         s.Group().Name = "Gone";
         cache.Restore(item);
         seen += std::string(rt::Clip(s.Group().Name.View())) + " ";
       };
       s.Group().Name = "Algebra";
       restore(cache.Add());
       // The application's entry of the next item: a keyed read finds it first.
       queue.ClearBuffer();
       // An entry carrying the number the next Add will use, added by key; the following Add of
       // Botany is then restored as Own, because the keyed read finds this entry first.
       s.root.cacheRow.Number = cache.ITEM + 1;
       s.root.cacheRow.Name = "Own";
       queue.AddByKey({s.root.cacheRow.Number});
       s.Group().Name = "Botany";
       restore(cache.Add());
       s.Group().Name = "Chemistry";
       const int32_t moved = cache.Add();
       // Deleting the first entry moves every later entry up one position, yet Chemistry is still
       // restored.
       queue.GetAt(1);
       queue.Delete();
       restore(moved);
       s.Group().Name = "Drama";
       const int32_t rewritten = cache.Add();
       queue.GetAt(queue.Records());
       // Changing the last entry's Number to rewritten + 5 leaves its item unfound, so Restore
       // leaves Gone. Four entries remain: Own, Botany, Chemistry and Drama.
       s.root.cacheRow.Number = rewritten + 5;
       queue.Put();
       restore(rewritten);
       return seen + std::to_string(queue.Records());
     },
     "Algebra Own Chemistry Gone 4"},
};

// A no-case key field holds the upper-cased record value as it would take it whole,
// trailing blanks and all: texts shorter, as long as and longer than the key field, cut
// inside a character, into a STRING and a CSTRING.
TEST(TreeSortOrderTest, NoCaseKeyFieldsTakeTheUpperCasedValueAsAWhole) {
  rt::String<12> source;
  rt::String<6> padded;
  rt::CString<6> terminated;
  TreeSortOrder order;
  order.SetUp();
  order.AddField(padded.Ref(), source.Ref(), 1);
  order.AddField(terminated.Ref(), source.Ref(), 1);
  for (const char* text : {"", "ab", "ab   ", "abc\xc3\xa9", "abcd\xc3\xa9   ", "abcdef", "a  b",
                           "abcdefgh  ", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "\xff z "}) {
    source = text;
    order.FillKeyFields();
    rt::String<6> expectedPadded;
    rt::CString<6> expectedTerminated;
    const std::string upper = rt::Upper(source.View());
    // The expected values come from assigning the whole upper-cased source to fields of the same
    // sizes, so each key field must equal what that plain assignment gives.
    expectedPadded.Ref().Assign(rt::Cell::OfText(upper));
    expectedTerminated.Ref().Assign(rt::Cell::OfText(upper));
    EXPECT_EQ(padded.View(), expectedPadded.View()) << text;
    EXPECT_EQ(terminated.View(), expectedTerminated.View()) << text;
  }
  order.TearDown();
}

// A cache queue's record: its item, then fields pairs may copy as bytes or convert into,
// and fields of kinds no pair writes.
struct CacheRow : rt::Record {
  // Receives the item number each Add returns; the test sets it to 99 first, so a stale value
  // would show.
  rt::Long ITEM{this, "ITEM"};
  rt::Long Number{this, "Number"};
  rt::String<8> Name{this, "Name"};
  rt::String<8> Converted{this, "Converted"};
  rt::String<8> Other{this, "Other"};
  rt::Real Amount{this, "Amount"};
  rt::Any Slot{this, "Slot"};
};
struct SourceRow : rt::Record {
  rt::Long Number{this, "Number"};
  rt::String<8> Name{this, "Name"};
  rt::Long Count{this, "Count"};
};

// Whatever the buffer held before, a new entry holds its item and what the pairs copy,
// every other field as cleared, through pairs added, taken down and added again and a
// queue replaced; an ANY referring to a variable is emptied, the variable left alone.
TEST(TreeFieldCacheTest, ANewEntryHoldsItsItemAndPairsAndEveryOtherFieldCleared) {
  SourceRow source;
  source.Number = 7;
  source.Name = "Ann";
  source.Count = 3;
  CacheRow row;
  rt::Queue queue{row};
  rt::Queue other{row};
  rt::String<8> outside;
  TreeFieldCache cache;
  cache.SetUp();
  const auto entry = [&](rt::Queue& q) {
    std::string fields;
    // Reads every field of the queue's last entry in declaration order, clipped and joined with a
    // bar.
    for (int n = 1; n <= row.Count(); ++n)
      fields += std::string(rt::Clip(rt::AsText(q.Read(q.Records(), n)))) + "|";
    return fields;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    rt::Queue* queue;
    std::string expected;
  };
  // Expected fields run item, Number, Name, Converted, Other, Amount, Slot. The item goes on
  // counting across TearDown, so it reaches 3 and then 4, and the last entry gets Amount 3
  // converted from Count.
  const Step steps[] = {
      {"bytes and a conversion",
       [&] {
         cache.AddFieldPair(source.Number.Ref(), row.Number.Ref());
         cache.AddFieldPair(source.Name.Ref(), row.Name.Ref());
         cache.AddFieldPair(source.Count.Ref(), row.Converted.Ref());
       },
       &queue, "1|7|Ann|3||0||"},
      {"a pair added", [&] { cache.AddFieldPair(source.Name.Ref(), row.Other.Ref()); }, &queue,
       "2|7|Ann|3|Ann|0||"},
      {"pairs taken down", [&] { cache.TearDown(); }, &queue, "3|0||||0||"},
      {"pairs added again, another queue",
       [&] {
         cache.AddFieldPair(source.Number.Ref(), row.Number.Ref());
         cache.AddFieldPair(source.Count.Ref(), row.Amount.Ref());
       },
       &other, "4|7||||3||"},
  };
  for (const Step& step : steps) {
    step.change();
    // The queue is chosen after the pairs change, so the last step's entry lands in other.
    cache.FIELDCACHE = step.queue;
    // Every field gets junk before Add, so any field that Add failed to clear would show in the
    // entry.
    row.ITEM = 99;
    row.Number = 98;
    for (rt::String<8>* text : {&row.Name, &row.Converted, &row.Other})
      *text = "junk";
    row.Amount = 1.5;
    outside = "kept";
    row.Slot.Slot().Refer(outside.Ref());
    cache.Add();
    EXPECT_EQ(entry(*step.queue), step.expected) << step.what;
    EXPECT_EQ(rt::Clip(outside.View()), "kept") << step.what;
  }
  cache.TearDown();
}

TEST_F(TreeTest, SortOrderAndFieldCacheEdgeCases) {
  RunTree({}, [](TreeWindow& w) {
    FileLevel root, child;
    TreeFiles& f = w.Files();
    const int rootId = w.AddLevel(root, f.groupRelations);
    const int childId = w.AddLevel(child, f.memberRelations);
    w.tree.AddLink(childId, rootId, 0);
    // This cache field makes each cache Add in the cases store the groups record's Name, which the
    // Restore cases read back.
    root.section.AddCacheField(f.groups.Rec().Name.Ref(), root.cacheRow.Name.Ref());
    for (const Case& c : kCases) {
      // A fresh Scene per case gives a new free-standing order, while the window, both levels and
      // their caches carry over from case to case.
      Scene scene(w, root, child);
      EXPECT_EQ(c.run(scene), c.expected) << c.what;
    }
    w.tree.TearDown();
  });
}

}  // namespace
}  // namespace treelib::test
