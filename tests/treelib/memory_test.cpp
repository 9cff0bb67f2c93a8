#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <memory_resource>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/text/text.h"
#include "tests/treelib/tree_fixture.h"
#include "treelib/tree_manager/hash_counts.h"

namespace treelib::test {
namespace {

using Strings = std::vector<std::string>;

Strings Path(SelectionMemoryQueue& memory) {
  Strings entries;
  for (int64_t i = 1; memory.GetAt(i); ++i) {
    entries.push_back(std::to_string(memory.record.SECTIONID) + ":" +
                      std::string(rt::Clip(memory.record.POSITION.View())));
  }
  return entries;
}

std::unique_ptr<PositionSnapshot> Snapshot(const Strings& positions) {
  auto snapshot = std::make_unique<PositionSnapshot>();
  for (const std::string& p : positions)
    snapshot->Add(p);
  return snapshot;
}

TEST(SnapshotsEqualTest, ComparesRowByRow) {
  const auto two = Snapshot({"1", "2"});
  const auto three = Snapshot({"1", "2", "3"});
  const auto otherTwo = Snapshot({"1", "4"});
  const auto padded = Snapshot({"1   ", "2"});
  const auto empty = Snapshot({});
  const auto alsoEmpty = Snapshot({});
  struct Case {
    const PositionSnapshot* a;
    const PositionSnapshot* b;
    int equal;
  };
  for (const Case& c : {Case{two.get(), three.get(), 0}, Case{two.get(), otherTwo.get(), 0},
                        Case{two.get(), padded.get(), 1}, Case{empty.get(), alsoEmpty.get(), 1},
                        Case{two.get(), nullptr, 0}, Case{nullptr, nullptr, 0}}) {
    EXPECT_EQ(SnapshotsEqual(c.a, c.b), c.equal);
  }
}

// A node's snapshot is one text, not a queue: each row of the tree carries one.
TEST(PositionSnapshotTest, KeepsClippedPositionsInOneText) {
  static_assert(sizeof(PositionSnapshot) <= sizeof(std::string));
  PositionSnapshot snapshot;
  const std::string longest(kPositionSize + 10, 'x');
  for (const std::string& p : Strings{"12   ", "", longest, "7"})
    snapshot.Add(p);
  EXPECT_EQ(snapshot.Records(), 4);
  EXPECT_EQ(snapshot.Position(1), "12");
  EXPECT_EQ(snapshot.Position(2), "");
  EXPECT_EQ(snapshot.Position(3), std::string(kPositionSize, 'x'));
  EXPECT_EQ(snapshot.Position(4), "7");
  EXPECT_EQ(snapshot.Position(5), "");
  EXPECT_EQ(PositionSnapshot().Records(), 0);
}

// A copy lives on the default heap: it outlives the memory its original came from.
TEST(PositionSnapshotTest, ACopyOutlivesTheMemoryOfItsOriginal) {
  std::unique_ptr<PositionSnapshot> copy;
  {
    std::pmr::unsynchronized_pool_resource pool;
    auto* pooled = std::pmr::polymorphic_allocator<>(&pool).new_object<PositionSnapshot>(&pool);
    for (const std::string& p : Strings{"a position longer than a block", "", "B2"})
      pooled->Add(p);
    copy = std::make_unique<PositionSnapshot>(*pooled);
    EXPECT_TRUE(copy->SameAs(*pooled));
    pool.release();
  }
  EXPECT_EQ(copy->Records(), 3);
  EXPECT_EQ(copy->Position(1), "a position longer than a block");
  EXPECT_EQ(copy->Position(2), "");
  EXPECT_EQ(copy->Position(3), "B2");
  EXPECT_EQ(PositionSnapshot(PositionSnapshot()).Records(), 0);
}

// A heap copy holds its text in its own block; added to, it moves the text out and keeps
// every position; deleted like any snapshot made with new.
TEST(PositionSnapshotTest, AHeapCopyHoldsItsTextAndGrowsOutOfItsBlock) {
  const std::vector<Strings> cases = {
      {}, {""}, {"G1"}, {"a position longer than a block", "", "B2"}};
  for (const Strings& positions : cases) {
    PositionSnapshot original;
    for (const std::string& p : positions)
      original.Add(p);
    std::unique_ptr<PositionSnapshot> copy(PositionSnapshot::HeapCopy(original));
    EXPECT_TRUE(copy->SameAs(original));
    EXPECT_EQ(copy->Records(), static_cast<int64_t>(positions.size()));
    copy->Add("added");
    EXPECT_EQ(copy->Records(), static_cast<int64_t>(positions.size()) + 1);
    for (std::size_t n = 0; n < positions.size(); ++n)
      EXPECT_EQ(copy->Position(static_cast<int64_t>(n) + 1), positions[n]);
    EXPECT_EQ(copy->Position(static_cast<int64_t>(positions.size()) + 1), "added");
  }
}

// Positions appended to a text and laid out there make, in one block of a pool, the
// snapshot Add makes of them; such snapshots, some grown out of their blocks, go back to
// the pool one by one while others are made, each keeping its own positions.
TEST(PositionSnapshotTest, OneMadeInABlockHoldsWhatAddKeeps) {
  const std::string longest(kPositionSize + 10, 'x');
  const std::vector<Strings> cases = {
      {}, {""}, {"12   "}, {"0000000000000001", "   ", longest, "7"}, {"A", "B", "C"}};
  std::pmr::unsynchronized_pool_resource pool;
  std::vector<std::pair<PositionSnapshot*, Strings>> made;
  std::string text = "left";
  for (int round = 0; round < 40; ++round) {
    const Strings& positions = cases[static_cast<std::size_t>(round) % cases.size()];
    text.clear();
    for (const std::string& p : positions) {
      const std::size_t start = text.size();
      text.append(PositionSnapshot::kLengthBytes, '?');
      text += p;
      PositionSnapshot::LayOutAppended(text, start);
    }
    PositionSnapshot* snapshot = PositionSnapshot::Make(&pool, text);
    ASSERT_TRUE(snapshot->SameAs(*Snapshot(positions))) << round;
    if (round % 3 == 0) snapshot->Add("grown");
    made.emplace_back(snapshot, positions);
    if (round % 3 == 0) made.back().second.push_back("grown");
    if (round % 4 == 1) {
      PositionSnapshot::Dispose(made.front().first);
      made.erase(made.begin());
    }
  }
  for (const auto& [snapshot, positions] : made) {
    EXPECT_TRUE(snapshot->SameAs(*Snapshot(positions)));
    EXPECT_EQ(snapshot->Records(), static_cast<int64_t>(positions.size()));
    PositionSnapshot::Dispose(snapshot);
  }
}

// The key counts against a plain map through adds and removals that fill the table, leave
// it mostly of removed hashes and refill it; hashes that share their low bits too.
TEST(HashCountsTest, FollowAPlainMapThroughAddsRemovalsAndRebuilds) {
  std::mt19937_64 random(7);
  for (const uint64_t spread : {uint64_t{1}, uint64_t{1} << 40}) {
    HashCounts counts;
    std::unordered_map<uint64_t, int32_t> expected;
    for (int step = 0; step < 20000; ++step) {
      const uint64_t hash = (random() % 3000) * spread;
      const bool removing = (step / 4000) % 2 == 1 ? random() % 4 != 0 : random() % 4 == 0;
      const int32_t change = removing ? -1 : 1;
      counts.Add(hash, change);
      int32_t& count = expected[hash];
      count = std::max(count + change, 0);
      if (count == 0) expected.erase(hash);
      if (step % 500 == 0) {
        for (uint64_t h = 0; h < 3000; ++h)
          ASSERT_EQ(counts.Contains(h * spread), expected.contains(h * spread)) << step;
        ASSERT_EQ(counts.Size(), expected.size()) << step;
      }
    }
  }
}

// The memory is searched by key: entries remembered in any order, with many sections and
// positions around them, are each found, and forgetting keeps the others findable.
TEST_F(TreeTest, MemoryIsFoundByKeyAmongManyEntries) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    constexpr int kEntries = 500;
    for (int i = 0; i < kEntries; ++i) {
      const int n = (i * 7919) % kEntries;  // a scrambled order
      t.RememberExpanded(1 + n % 3, n + 1, "P" + std::to_string(n));
    }
    ASSERT_EQ(t.ENQ->Records(), kEntries);
    for (int n = 0; n < kEntries; ++n) {
      const std::string position = "P" + std::to_string(n);
      ASSERT_EQ(t.IsRememberedPosition(1 + n % 3, position + "  "), 1) << n;
      EXPECT_EQ(t.ENQ->record.PQITEM, n + 1);
      EXPECT_EQ(t.IsRememberedPosition(1 + (n + 1) % 3, position), 0) << n;
    }
    for (int n = 0; n < kEntries; n += 2) {
      ASSERT_EQ(t.FindExpanded(1 + n % 3, n + 1, "P" + std::to_string(n)), 1);
      t.ForgetExpandedEntry(0);
    }
    for (int n = 0; n < kEntries; ++n)
      EXPECT_EQ(t.FindExpanded(1 + n % 3, n + 1, "P" + std::to_string(n)), n % 2) << n;
  });
}

// Sections with nothing remembered, below, between and above those with entries, miss and
// leave the keyed read's miss; the others' entries are still found, also after a whole
// section is forgotten.
TEST_F(TreeTest, MemoryMissesSectionsWithoutEntries) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    for (const int section : {5, 2, 7, 2, 5})
      t.RememberExpanded(section, 0, "P" + std::to_string(t.ENQ->Records()));
    struct Case {
      int section;
      std::string position;
      int remembered;
    };
    const auto check = [&t](const std::vector<Case>& cases) {
      for (const Case& c : cases) {
        EXPECT_EQ(t.IsRememberedPosition(c.section, c.position), c.remembered)
            << c.section << " " << c.position;
        EXPECT_EQ(rt::ErrorCode() != 0, c.remembered == 0) << c.section << " " << c.position;
      }
    };
    check({{1, "P0", 0},
           {2, "P1", 1},
           {2, "P3", 1},
           {2, "P0", 0},
           {3, "P1", 0},
           {5, "P0", 1},
           {5, "P4", 1},
           {6, "P2", 0},
           {7, "P2", 1},
           {8, "P2", 0},
           {0, "P0", 0}});
    for (const std::string position : {"P0", "P4"}) {
      ASSERT_EQ(t.IsRememberedPosition(5, position), 1);
      t.ForgetExpandedEntry(0);
    }
    check({{5, "P0", 0}, {5, "P4", 0}, {2, "P1", 1}, {2, "P3", 1}, {7, "P2", 1}});
    // The same section asked again after each way the memory changes.
    t.RememberExpanded(5, 0, "Q");
    check({{5, "Q", 1}, {5, "Q", 1}});
    t.ClearTree(1);
    check({{5, "Q", 0}, {2, "P1", 0}});
    t.RememberExpanded(5, 0, "Q");
    check({{5, "Q", 1}});
    t.ENQ->Free();
    check({{5, "Q", 0}});
    t.ENQ->ClearBuffer();
    t.ENQ->record.SECTIONID = 5;
    t.ENQ->record.POSITION = "Q";
    t.ENQ->AddByKey({t.ENQ->record.SECTIONID, t.ENQ->record.POSITION});
    check({{5, "Q", 1}});
    // An entry's key rewritten, and the entry deleted, by the queue's own calls.
    ASSERT_TRUE(t.ENQ->GetAt(1));
    t.ENQ->record.POSITION = "R";
    t.ENQ->Put();
    check({{5, "R", 1}, {5, "Q", 0}});
    ASSERT_TRUE(t.ENQ->GetAt(1));
    t.ENQ->Delete();
    check({{5, "R", 0}});
    // A position is the memory's key as its field keeps it: cut to the field, blanks ignored.
    const std::string longest(kPositionSize, 'x');
    t.RememberExpanded(5, 0, longest + "tail");
    t.RememberExpanded(5, 0, "S  ");
    check({{5, longest, 1}, {5, longest + "other", 1}, {5, longest.substr(1), 0}, {5, "S", 1}});
  });
}

TEST_F(TreeTest, MemoryTellsNodesApartBySnapshotNumber) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    t.RememberExpanded(1, 7, "P1");
    t.RememberExpanded(1, 9, "P1");
    t.RememberExpanded(1, 9, "P1   ");
    EXPECT_EQ(t.ENQ->Records(), 2);
    struct Case {
      int section;
      int snapshot;
      const char* position;
      int found;
    };
    for (const Case& c : {Case{1, 7, "P1", 1}, Case{1, 9, "P1", 1}, Case{1, 8, "P1", 0},
                          Case{1, 0, "P1", 1}, Case{2, 7, "P1", 0}, Case{1, 7, "P2", 0}}) {
      EXPECT_EQ(t.FindExpanded(c.section, c.snapshot, c.position), c.found)
          << c.section << " " << c.snapshot << " " << c.position;
    }
    // A found entry stays current, so it can be forgotten.
    ASSERT_EQ(t.FindExpanded(1, 9, "P1"), 1);
    t.ForgetExpandedEntry(0);
    EXPECT_EQ(t.FindExpanded(1, 9, "P1"), 0);
    EXPECT_EQ(t.FindExpanded(1, 7, "P1"), 1);
  });
}

// A node opens again after a rebuild only when every record that makes it up is the same.
TEST_F(TreeTest, ExpandedNodesSurviveARebuildOnlyOnTheSameRecords) {
  RunTree({}, [](TreeWindow& w) {
    TreeFiles& f = w.Files();
    FileLevel level;
    level.section.files = {&f.groups, &f.members};
    const int id = w.AddLevel(level, f.groupRelations);
    TreeManager& t = w.tree;
    ASSERT_EQ(f.groups.Open(), fw::LevelContinue);
    ASSERT_EQ(f.members.Open(), fw::LevelContinue);
    f.AddGroup(1, "Alpha");
    f.AddMember(10, 1, "Ann");
    const int32_t before = t.SnapshotPositions(*level.section.VFQ);
    ASSERT_EQ(before, 1);
    AddRow(w.queue, 1, id, "G1", before);
    t.RememberRow(1);
    t.ClearTree(0);
    EXPECT_EQ(w.queue.Records(), 0);
    EXPECT_EQ(t.PQL->Records(), 0);
    ASSERT_TRUE(t.ENQ->GetAt(1));
    EXPECT_EQ(t.ENQ->record.PQITEM, 0);
    ASSERT_NE(t.ENQ->record.PQ.Get(), nullptr);
    // The rebuild let the rows' snapshots go; the memory's own still reads.
    EXPECT_EQ(t.ENQ->record.PQ.Get()->Records(), 2);

    // Reloaded on the same records: found in the new snapshot and live again under it.
    const int32_t same = t.SnapshotPositions(*level.section.VFQ);
    t.PQL->record.PQITEM = same;
    ASSERT_TRUE(t.PQL->GetByKey({t.PQL->record.PQITEM}));
    ASSERT_EQ(t.FindExpandedInSnapshot(id, t.PQL->record.PQ.Get(), "G1"), 1);
    t.ForgetExpandedEntry(0);
    t.RememberExpanded(id, same, "G1");
    EXPECT_EQ(t.FindExpanded(id, same, "G1"), 1);

    // The same group joined to another member is another node.
    t.ClearTree(0);
    f.AddMember(11, 1, "Bob");
    const int32_t other = t.SnapshotPositions(*level.section.VFQ);
    EXPECT_GT(other, same);
    t.PQL->record.PQITEM = other;
    ASSERT_TRUE(t.PQL->GetByKey({t.PQL->record.PQITEM}));
    EXPECT_EQ(t.FindExpandedInSnapshot(id, t.PQL->record.PQ.Get(), "G1"), 0);
    f.groups.Close();
    f.members.Close();
    w.tree.TearDown();
  });
}

// A snapshot reads each file's entry as GetAt does, whatever was done to the view files
// between two snapshots: entries put, added or deleted, the queue emptied and filled
// again, its buffer written without a put, its pointer moved. Each snapshot holds the
// positions the entries name, and the buffer and pointer end on the last entry.
TEST_F(TreeTest, SnapshotsReadTheViewFilesAsTheyStandAfterEveryChange) {
  RunTree({}, [](TreeWindow& w) {
    TreeFiles& f = w.Files();
    FileLevel level;
    level.section.files = {&f.groups, &f.members};
    w.AddLevel(level, f.groupRelations);
    TreeManager& t = w.tree;
    ViewFileQueue& files = *level.section.VFQ;
    ASSERT_EQ(f.groups.Open(), fw::LevelContinue);
    ASSERT_EQ(f.members.Open(), fw::LevelContinue);
    // The files' current records stand at different row ids, so their positions differ.
    f.AddGroup(1, "Alpha");
    f.AddGroup(2, "Beta");
    f.AddMember(10, 1, "Ann");
    ASSERT_EQ(files.Records(), 2);
    ASSERT_NE(QueueRowPosition(files, 1), QueueRowPosition(files, 2));
    ASSERT_TRUE(files.GetAt(1));
    rt::FileInstance* const groupFile = files.record.F.Get();
    rt::KeyInstance* const groupKey = files.record.K.Get();
    ASSERT_TRUE(files.GetAt(2));
    rt::FileInstance* const memberFile = files.record.F.Get();
    rt::KeyInstance* const memberKey = files.record.K.Get();
    const auto name = [&files](rt::FileInstance* file, rt::KeyInstance* key) {
      files.record.F = file;
      files.record.K = key;
    };
    const auto expected = [&files] {
      std::vector<std::string> positions;
      for (int64_t i = 1; i <= files.Records(); ++i)
        positions.push_back(QueueRowPosition(files, i));
      return positions;
    };
    const auto snapshot = [&](const std::string& step) {
      const int32_t number = t.SnapshotPositions(files);
      const int64_t count = files.Records();
      EXPECT_EQ(files.Pointer(), count) << step;
      if (count > 0) {
        EXPECT_TRUE(files.Read(count, 3).pointer == files.record.F.Get()) << step;
        EXPECT_TRUE(files.Read(count, 2).pointer == files.record.K.Get()) << step;
        EXPECT_EQ(rt::AsInteger(files.Read(count, 4)), files.record.ISKEY) << step;
      }
      t.PQL->record.PQITEM = number;
      ASSERT_TRUE(t.PQL->GetByKey({t.PQL->record.PQITEM})) << step;
      const PositionSnapshot* made = t.PQL->record.PQ.Get();
      ASSERT_NE(made, nullptr) << step;
      const std::vector<std::string> positions = expected();
      ASSERT_EQ(made->Records(), static_cast<int64_t>(positions.size())) << step;
      for (std::size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(made->Position(static_cast<int64_t>(i) + 1), positions[i]) << step << " " << i;
    };
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"first", [] {}},
        {"again", [] {}},
        {"pointer moved", [&] { files.GetAt(1); }},
        {"buffer written", [&] { name(groupFile, groupKey); }},
        {"key dropped", [&] { files.record.ISKEY = 0; }},
        {"entry put",
         [&] {
           files.GetAt(2);
           name(groupFile, groupKey);
           files.Put();
         }},
        {"entry added",
         [&] {
           name(memberFile, memberKey);
           files.Add();
         }},
        {"first entry deleted",
         [&] {
           files.GetAt(1);
           files.Delete();
         }},
        {"emptied", [&] { files.Free(); }},
        {"filled again",
         [&] {
           name(memberFile, memberKey);
           files.Add();
           name(groupFile, groupKey);
           files.Add();
         }},
        {"another record current", [&] { f.AddMember(11, 1, "Bob"); }},
    };
    for (const auto& [step, change] : steps) {
      change();
      snapshot(step);
    }
    f.groups.Close();
    f.members.Close();
    w.tree.TearDown();
  });
}

// The library sets no pair list on a row's snapshot; one an application sets goes with the
// snapshot, when that snapshot is freed and when a rebuild lets every row's go, also after
// an earlier rebuild emptied the snapshots.
TEST_F(TreeTest, ApplicationPairListsGoWithTheirSnapshots) {
  struct CountedPairList : fw::FieldPairList {
    explicit CountedPairList(int& count) : released(count) {}
    ~CountedPairList() override { ++released; }
    int& released;
  };
  RunTree({}, [](TreeWindow& w) {
    TreeFiles& f = w.Files();
    FileLevel level;
    level.section.files = {&f.groups};
    w.AddLevel(level, f.groupRelations);
    TreeManager& t = w.tree;
    ASSERT_EQ(f.groups.Open(), fw::LevelContinue);
    f.AddGroup(1, "Alpha");
    int released = 0;
    const auto attach = [&](int32_t snapshot) {
      t.PQL->record.PQITEM = snapshot;
      ASSERT_TRUE(t.PQL->GetByKey({t.PQL->record.PQITEM}));
      t.PQL->record.RRFPC = new CountedPairList(released);
      ASSERT_TRUE(t.PQL->Put());
    };
    for (int round = 0; round < 2; ++round) {
      const int32_t first = t.SnapshotPositions(*level.section.VFQ);
      const int32_t second = t.SnapshotPositions(*level.section.VFQ);
      t.SnapshotPositions(*level.section.VFQ);
      attach(first);
      attach(second);
      t.FreePositionSnapshot(first);
      EXPECT_EQ(released, 2 * round + 1);
      t.ClearTree(0);
      EXPECT_EQ(released, 2 * round + 2);
      EXPECT_EQ(t.PQL->Records(), 0);
    }
    f.groups.Close();
    w.tree.TearDown();
  });
}

TEST_F(TreeTest, ClearTreeWithForgetDropsTheMemory) {
  RunTree({}, [](TreeWindow& w) {
    w.tree.RememberExpanded(1, 0, "A");
    w.tree.RememberExpanded(2, 0, "B");
    AddRow(w.queue, 1, 1, "A");
    w.tree.ClearTree(1);
    EXPECT_EQ(w.tree.ENQ->Records(), 0);
    EXPECT_EQ(w.queue.Records(), 0);
  });
}

// Forgetting everything lets go of the snapshots the memory holds; filled again, the
// memory stands in key order and finds each node by key.
TEST_F(TreeTest, MemoryForgottenAtOnceFillsInKeyOrderAgain) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    t.RememberExpanded(2, 0, "B");
    ASSERT_EQ(t.FindExpanded(2, 0, "B"), 1);
    auto* held = new PositionSnapshot;
    held->Add("B1");
    t.ENQ->record.PQ = held;
    t.ENQ->Put();
    t.RememberExpanded(1, 0, "A");
    t.ClearTree(1);
    EXPECT_EQ(t.ENQ->Records(), 0);

    const std::pair<int, std::string> nodes[] = {{3, "C"}, {1, "Z"}, {2, "M"}, {1, "A"}, {3, "B"}};
    for (const auto& [id, position] : nodes)
      t.RememberExpanded(id, 0, position);
    for (const auto& [id, position] : nodes)
      EXPECT_EQ(t.FindExpanded(id, 0, position), 1) << id << position;
    EXPECT_EQ(t.FindExpanded(2, 0, "A"), 0);
    EXPECT_EQ(t.IsRememberedPosition(4, "A"), 0);
    std::vector<std::pair<int, std::string>> order;
    for (int64_t i = 1; t.ENQ->GetAt(i); ++i)
      order.emplace_back(t.ENQ->record.SECTIONID,
                         std::string(rt::Clip(t.ENQ->record.POSITION.View())));
    const std::vector<std::pair<int, std::string>> sorted = {
        {1, "A"}, {1, "Z"}, {2, "M"}, {3, "B"}, {3, "C"}};
    EXPECT_EQ(order, sorted);
  });
}

// A file-level row whose memory entry has no snapshot: nothing to read through.
TEST_F(TreeTest, NodePositionKeyNeverReadsAMissingSnapshot) {
  RunTree({}, [](TreeWindow& w) {
    FileLevel level;
    const int id = w.AddLevel(level, w.Files().groupRelations);
    TreeSection footer;
    const int footerId = w.tree.AddFooter(footer, id, 1);
    AddRow(w.queue, 1, id, "G1", 0);
    w.tree.RememberRow(1);
    w.tree.GetRowSection(1);
    EXPECT_EQ(w.tree.NodePositionKey(), "");
    AddRow(w.queue, 1, id, "G2", 42);
    w.tree.GetRowSection(2);
    EXPECT_EQ(w.tree.NodePositionKey(), "");
    AddRow(w.queue, 1, footerId, "G2");
    w.tree.GetRowSection(3);
    EXPECT_EQ(std::string(rt::Clip(w.tree.NodePositionKey())), "G2");
    w.tree.TearDown();
  });
}

// Groups (1) with a header (3) over their members (2); member rows at depth 3.
void BuildHeaderTree(TreeWindow& w, FileLevel& groups, FileLevel& members,
                     TreeHeaderSection& header) {
  TreeFiles& f = w.Files();
  w.AddLevel(groups, f.groupRelations);
  w.AddLevel(members, f.memberRelations);
  w.tree.AddHeader(header, 2);
  w.tree.AddLink(2, 1, 0);
  AddRow(w.queue, 1, 1, "G1");
  AddRow(w.queue, 2, 3, "G1");
  AddRow(w.queue, 3, 2, "M1");
  AddRow(w.queue, 3, 2, "M2");
  AddRow(w.queue, 1, 1, "G2");
  AddRow(w.queue, 2, 3, "G2");
  AddRow(w.queue, 3, 2, "M3");
}

TEST_F(TreeTest, ParentRowsAndRecordParentsPassOverHeaders) {
  RunTree({}, [](TreeWindow& w) {
    FileLevel groups, members;
    TreeHeaderSection header;
    BuildHeaderTree(w, groups, members, header);
    struct Case {
      int64_t row;
      int64_t parent;
      int64_t recordParent;
    };
    for (const Case& c : {Case{1, 0, 0}, Case{2, 1, 1}, Case{4, 2, 1}, Case{7, 6, 5}}) {
      EXPECT_EQ(w.tree.ParentRow(c.row), c.parent) << c.row;
      EXPECT_EQ(w.tree.ParentRecordRow(c.row), c.recordParent) << c.row;
    }
    w.tree.TearDown();
  });
}

TEST_F(TreeTest, SelectionIsSavedTopFirstAndRestoredPastAVanishedAncestor) {
  RunTree({}, [](TreeWindow& w) {
    FileLevel groups, members;
    TreeHeaderSection header;
    BuildHeaderTree(w, groups, members, header);
    rt::SelectControl(kList, 7);
    w.tree.SaveSelection();
    EXPECT_EQ(Path(*w.tree.RSQ), (Strings{"1:G2", "3:G2", "2:M3"}));
    EXPECT_EQ(w.tree.LISTITEM, 7);

    // Rebuilt without G2's header: the member is still found further down.
    w.queue.GetAt(6);
    w.queue.Delete();
    AddRow(w.queue, 3, 2, "M4");
    w.tree.RestoreSelection();
    EXPECT_EQ(rt::ListChoice(kList), 6);
    EXPECT_EQ(w.tree.RSQ->Records(), 0);
    w.tree.TearDown();
  });
  EXPECT_TRUE(driver.Requests().empty());
}

TEST_F(TreeTest, RestoringAVanishedNodeReportsItAndSelectsTheFirstRow) {
  driver.AnswerButton(rt::DisplayRequest::kOk, "", "Previously selected record no longer in queue");
  RunTree({}, [](TreeWindow& w) {
    FileLevel groups, members;
    TreeHeaderSection header;
    BuildHeaderTree(w, groups, members, header);
    rt::SelectControl(kList, 4);
    w.tree.SaveSelection();
    w.queue.GetAt(4);
    w.queue.Delete();
    w.tree.RestoreSelection();
    EXPECT_EQ(rt::ListChoice(kList), 1);
    w.tree.TearDown();
  });
  EXPECT_EQ(driver.Requests().size(), 1u);
}

// The list's scroll position counts display lines, not rows: with a closed branch above,
// the node on the top line is found by its line.
TEST_F(TreeTest, SelectionScrolledOffSavesTheNodeOnTheTopLine) {
  RunTree({}, [](TreeWindow& w) {
    FileLevel groups, members;
    TreeHeaderSection header;
    BuildHeaderTree(w, groups, members, header);
    w.queue.GetAt(2);
    w.row.Level = -2;  // G1's header closed: rows 3 and 4 are not drawn
    w.queue.Put();
    rt::SetControlProperty(kList, rt::Prop::Items, int64_t{2});
    rt::SelectControl(kList, 1);
    rt::SetControlProperty(kList, rt::Prop::VScrollPos, int64_t{2});
    ASSERT_EQ(rt::test::IntegerProperty(kList, rt::Prop::VScrollPos), 2);
    w.tree.SaveSelection();
    // Line 3 shows row 5 (G2).
    EXPECT_EQ(Path(*w.tree.RSQ), (Strings{"1:G2"}));
    EXPECT_EQ(w.tree.LISTITEM, 1);
    w.tree.TearDown();
  });
}

TEST_F(TreeTest, SavingTheSelectionOfAnEmptyTreeChangesNothing) {
  RunTree({}, [](TreeWindow& w) {
    w.tree.RSQ->record.SECTIONID = 1;
    w.tree.RSQ->Add();
    w.tree.LISTITEM = 4;
    w.tree.SaveSelection();
    EXPECT_EQ(w.tree.RSQ->Records(), 1);
    EXPECT_EQ(w.tree.LISTITEM, 4);
  });
}

}  // namespace
}  // namespace treelib::test
