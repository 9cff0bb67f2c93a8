// The tree library's loading against raw SQLite over the tree tests' three levels (groups,
// their members joined to a badge, the members' tasks) made at 2,000 groups x 10 members x
// 30 tasks, and x 10 tasks: the top level, the children of one node opened through
// ExpandRow (30, and the 1,000 tasks of one more member), the whole tree exploded, Explode
// Tree and Collapse Tree after it, a reload with 200 groups open, and the bytes each
// display row holds (display entry, field-cache entry and position snapshot) after one and
// after ten reloads. Each BM_X has its BM_X_Baseline: the same rows read raw, with per row
// the one first-child probe the tree's check read stands for. The program ends with a
// table of ratios and targets.
// Flags besides Google Benchmark's: --smoke (tiny data in a fresh directory, two
// iterations each; checks no time, fails when a benchmark measured nothing),
// --data-dir=PATH (where the data directory goes; /dev/shm when present, else /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The runtime's picture header must come before the record fields (their type names).
#include "bench/runtime_thread.h"
#include "runtime/text/picture.h"

#include "bench/bench_main.h"
#include "bench/generated_data.h"
#include "bench/raw_sql.h"
#include "bench/treelib_data.h"
#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/ui/display/display.h"
#include "runtime/ui/headless/headless_display.h"
#include "runtime/ui/window/publisher.h"
#include "runtime/ui/window/window.h"
#include "tests/treelib/tree_levels.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::Statement;
using bench::TableOf;
using bench::Text;
using treelib::TreeManager;
using treelib::test::ThreeLevels;
using treelib::test::TreeFiles;
using treelib::test::TreeLoads;
using treelib::test::TreeWindow;

// Nodes open in the reload benchmark (fewer when there are fewer groups).
constexpr int32_t kOpenGroups = 200;

// Far beyond any run; reaching it means a thread hangs, and the state it uses is still live.
constexpr std::chrono::seconds kEndTimeout{1200};

struct Sizes {
  bench::TreeSize many{2000, 10, 30, 1000};
  bench::TreeSize few{2000, 10, 10, 1000};
};

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One data directory per size, named by the tasks per member.
class DataSets {
 public:
  DataSets(std::filesystem::path base, const Sizes& sizes)
      : base_(std::move(base)), sizes_(sizes) {}
  std::filesystem::path Directory(int32_t tasks) const {
    return base_ / ("tree-" + std::to_string(tasks));
  }
  const bench::TreeSize& Size(int32_t tasks) const {
    return tasks == sizes_.few.tasks ? sizes_.few : sizes_.many;
  }
  const Sizes& All() const { return sizes_; }

 private:
  std::filesystem::path base_;
  Sizes sizes_;
};

// ---- the tree side: the tests' tree window over the three levels

using Measure = std::function<void(TreeWindow&, ThreeLevels&)>;

void OnTree(benchmark::State& state, const std::filesystem::path& directory,
            const Measure& measure) {
  bool measured = false;
  bench::RunInData(state, directory, kEndTimeout, [&] {
    TreeFiles files;
    ThreeLevels levels;
    treelib::TreeProgress progress;
    TreeWindow window(files);
    window.progress = &progress;
    window.registerTree = [&levels](TreeWindow& w) { levels.Register(w); };
    window.body = [&](TreeWindow& w) {
      measure(w, levels);
      measured = true;
      w.tree.TearDown();
    };
    window.Execute();
    levels.Destruct();
  });
  if (!measured) state.SkipWithError(("the tree window did not open: " + rt::ErrorText()).c_str());
}

// An empty tree that remembers nothing, as before a first load, with the clock of the
// progress bar started as the reload starts it.
void Empty(TreeManager& t) {
  t.ClearTree(1);
  t.FreeCaches();
  t.PROGRESS->StartClock();
}

void Fail(benchmark::State& state, const std::string& what) {
  state.SkipWithError(what.c_str());
}

void TreeTopLevel(benchmark::State& state, const DataSets& data) {
  const bench::TreeSize& size = data.Size(static_cast<int32_t>(state.range(0)));
  OnTree(state, data.Directory(size.tasks), [&](TreeWindow& w, ThreeLevels& l) {
    TreeManager& t = w.tree;
    for (auto _ : state) {
      Empty(t);
      const Clock::time_point start = Clock::now();
      const int loaded = TreeLoads::LoadRoots(t, l.groups.section);
      state.SetIterationTime(Seconds(start));
      if (loaded != 0) return Fail(state, "the top level answered " + std::to_string(loaded));
    }
    // Every group is there, contracted over its members.
    if (t.TREEQ->Records() != size.groups + 1 ||
        rt::AsInteger(t.TREEQ->Read(1, treelib::test::kLevel)) >= 0) {
      Fail(state, "the top level holds " + std::to_string(t.TREEQ->Records()) + " rows");
    }
  });
}

// The tasks of one member opened through ExpandRow: the first group's first member, or
// the extra group's member; closed again untimed, its tasks' cache entries dropped. After
// each untimed step the windows are published as the event loop does before it waits for
// the user's next action: the list catches up on those rows there, not in the expansion.
void TreeChildren(benchmark::State& state, const DataSets& data) {
  const bench::TreeSize& size = data.All().many;
  const bool extra = state.range(0) == size.extraTasks;
  const int64_t children = extra ? size.extraTasks : size.tasks;
  OnTree(state, data.Directory(size.tasks), [&](TreeWindow& w, ThreeLevels& l) {
    TreeManager& t = w.tree;
    Empty(t);
    TreeLoads::LoadRoots(t, l.groups.section);
    const int64_t group = extra ? t.TREEQ->Records() : 1;
    if (TreeLoads::ExpandRow(t, group) != 0) return Fail(state, "the group did not open");
    const int64_t member = group + 1;
    rt::PublishWindows(rt::CurrentThreadWindows());
    for (auto _ : state) {
      const int64_t before = t.TREEQ->Records();
      const Clock::time_point start = Clock::now();
      t.ExpandRow(member, 0);
      state.SetIterationTime(Seconds(start));
      const int64_t added = t.TREEQ->Records() - before;
      if (added != children)
        return Fail(state, "the member opened over " + std::to_string(added) + " rows");
      t.ContractRows(member, 1);
      l.tasks.cacheQueue.Free();
      rt::PublishWindows(rt::CurrentThreadWindows());
    }
  });
}

// Heap bytes of the display rows with their field-cache entries and position snapshots,
// and of the memory of open nodes.
std::size_t TreeBytes(TreeManager& t, ThreeLevels& l) {
  std::size_t bytes = t.TREEQ->HeapBytes() + l.groups.cacheQueue.HeapBytes() +
                      l.members.cacheQueue.HeapBytes() + l.tasks.cacheQueue.HeapBytes() +
                      t.PQL->HeapBytes() + t.ENQ->HeapBytes();
  for (int64_t i = 1; t.PQL->GetAt(i); ++i) {
    if (const treelib::PositionSnapshot* snapshot = t.PQL->record.PQ.Get())
      bytes += snapshot->HeapBytes();
  }
  for (int64_t i = 1; t.ENQ->GetAt(i); ++i) {
    if (const treelib::PositionSnapshot* snapshot = t.ENQ->record.PQ.Get())
      bytes += snapshot->HeapBytes();
  }
  return bytes;
}

double BytesPerRow(TreeManager& t, ThreeLevels& l) {
  const int64_t rows = t.TREEQ->Records();
  return rows > 0 ? static_cast<double>(TreeBytes(t, l)) / static_cast<double>(rows) : 0;
}

void TreeExploded(benchmark::State& state, const DataSets& data) {
  const bench::TreeSize& size = data.Size(static_cast<int32_t>(state.range(0)));
  OnTree(state, data.Directory(size.tasks), [&](TreeWindow& w, ThreeLevels& l) {
    TreeManager& t = w.tree;
    for (auto _ : state) {
      t.EXPLODE = 0;
      Empty(t);
      t.EXPLODE = 1;
      const Clock::time_point start = Clock::now();
      const int loaded = TreeLoads::LoadRoots(t, l.groups.section);
      state.SetIterationTime(Seconds(start));
      if (loaded != 0) return Fail(state, "the tree answered " + std::to_string(loaded));
    }
    if (t.TREEQ->Records() != size.Rows())
      return Fail(state, "the tree holds " + std::to_string(t.TREEQ->Records()) + " rows");
    state.counters["bytes_per_row"] = BytesPerRow(t, l);
    t.EXPLODE = 0;
    Empty(t);
  });
}

// The tree's window opened (reloads wait for it) over its top level, nothing open.
void TopLevelOnly(TreeManager& t, ThreeLevels& l) {
  t.WINDOWOPENED = 1;
  t.EXPLODED = t.COLLAPSED = 0;
  Empty(t);
  TreeLoads::LoadRoots(t, l.groups.section);
}

// Explode Tree pressed over the top level: every node of every level opens.
void TreeExplodeTree(benchmark::State& state, const DataSets& data) {
  const bench::TreeSize& size = data.All().many;
  OnTree(state, data.Directory(size.tasks), [&](TreeWindow& w, ThreeLevels& l) {
    TreeManager& t = w.tree;
    for (auto _ : state) {
      TopLevelOnly(t, l);
      const Clock::time_point start = Clock::now();
      t.ExplodeTree();
      state.SetIterationTime(Seconds(start));
      if (t.TREEQ->Records() != size.Rows())
        return Fail(state, "the tree holds " + std::to_string(t.TREEQ->Records()) + " rows");
    }
    Empty(t);
  });
}

// Collapse Tree pressed over the exploded tree: back to the top level, the memory gone.
void TreeCollapseTree(benchmark::State& state, const DataSets& data) {
  const bench::TreeSize& size = data.All().many;
  OnTree(state, data.Directory(size.tasks), [&](TreeWindow& w, ThreeLevels& l) {
    TreeManager& t = w.tree;
    for (auto _ : state) {
      TopLevelOnly(t, l);
      t.ExplodeTree();
      const Clock::time_point start = Clock::now();
      t.CollapseTree();
      state.SetIterationTime(Seconds(start));
      if (t.TREEQ->Records() != size.groups + 1 || t.ENQ->Records() != 0)
        return Fail(state, "the tree holds " + std::to_string(t.TREEQ->Records()) + " rows");
    }
    Empty(t);
  });
}

// The first `open` groups of the top level opened (their members closed).
int64_t OpenGroups(TreeManager& t, int32_t open, int32_t members) {
  int64_t row = 1;
  for (int32_t n = 0; n < open; ++n, row += 1 + members)
    t.ExpandRow(row, 0);
  return t.TREEQ->Records();
}

// A plain reload with that many groups open: they open again from the memory.
void TreeReloadOpen(benchmark::State& state, const DataSets& data) {
  const bench::TreeSize& size = data.All().many;
  const auto open = static_cast<int32_t>(state.range(0));
  OnTree(state, data.Directory(size.tasks), [&](TreeWindow& w, ThreeLevels& l) {
    TreeManager& t = w.tree;
    TopLevelOnly(t, l);
    const int64_t rows = OpenGroups(t, open, size.members);
    if (rows != size.groups + 1 + int64_t{open} * size.members)
      return Fail(state, "the open groups show " + std::to_string(rows) + " rows");
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      t.RefreshTree(0, 0);
      state.SetIterationTime(Seconds(start));
      if (t.TREEQ->Records() != rows)
        return Fail(state, "the reload shows " + std::to_string(t.TREEQ->Records()) + " rows");
    }
    Empty(t);
  });
}

// The exploded tree reloaded ten times holds what it held after the first reload: caches
// and snapshots go at each reload. Counters only; the reloads' time is not compared.
void TreeReloadMemory(benchmark::State& state, const DataSets& data) {
  const bench::TreeSize& size = data.Size(static_cast<int32_t>(state.range(0)));
  OnTree(state, data.Directory(size.tasks), [&](TreeWindow& w, ThreeLevels& l) {
    TreeManager& t = w.tree;
    std::size_t first = 0;
    std::size_t tenth = 0;
    for (auto _ : state) {
      TopLevelOnly(t, l);
      const Clock::time_point start = Clock::now();
      t.ExplodeTree();
      first = TreeBytes(t, l);
      state.counters["bytes_per_row"] = BytesPerRow(t, l);
      for (int reload = 2; reload <= 10; ++reload)
        t.RefreshTree(4, 0);
      state.SetIterationTime(Seconds(start));
      tenth = TreeBytes(t, l);
      if (t.TREEQ->Records() != size.Rows())
        return Fail(state, "the reloads show " + std::to_string(t.TREEQ->Records()) + " rows");
    }
    state.counters["bytes_after_ten_over_one"] =
        first > 0 ? static_cast<double>(tenth) / static_cast<double>(first) : 0;
    Empty(t);
  });
}

// ---- the raw side: statements on the driver's own connection

// Rows as the raw twins read them, every column.
struct GroupRow {
  int64_t id = 0, version = 0;
  int32_t number = 0;
  std::string name;
};
struct MemberRow {
  int64_t id = 0, version = 0;
  int32_t number = 0, group = 0;
  std::string name, badge;
  int64_t badgeId = 0, badgeVersion = 0;
  std::string code, title;
};
struct TaskRow {
  int64_t id = 0, version = 0;
  int32_t member = 0, seq = 0;
  std::string title;
  int32_t points = 0;
};

void ReadRow(sqlite3_stmt* s, GroupRow& row) {
  row = {sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int(s, 2),
         Text(s, 3)};
}
void ReadRow(sqlite3_stmt* s, MemberRow& row) {
  row = {sqlite3_column_int64(s, 0),
         sqlite3_column_int64(s, 1),
         sqlite3_column_int(s, 2),
         sqlite3_column_int(s, 3),
         Text(s, 4),
         Text(s, 5),
         sqlite3_column_int64(s, 6),
         sqlite3_column_int64(s, 7),
         Text(s, 8),
         Text(s, 9)};
}
void ReadRow(sqlite3_stmt* s, TaskRow& row) {
  row = {sqlite3_column_int64(s, 0),
         sqlite3_column_int64(s, 1),
         sqlite3_column_int(s, 2),
         sqlite3_column_int(s, 3),
         Text(s, 4),
         sqlite3_column_int(s, 5)};
}

// The levels' reads: groups by name; a group's members with their badge, or only the
// first; a member's tasks, or only the first.
struct RawTree {
  Statement groups, members, firstMember, tasks, firstTask;

  bool Prepare(sqlite3* db, std::string& error) {
    const std::string memberSql =
        R"(SELECT m.id, m.version, m."Number", m."Group", m."Name", m."Badge", b.id, )"
        R"(b.version, b."Code", b."Title" FROM )" +
        TableOf(treelib::test::Members()) + R"( AS m INDEXED BY "key_KeyGroup" LEFT JOIN )" +
        TableOf(treelib::test::Badges()) +
        R"( AS b INDEXED BY "key_KeyCode" ON b."Code" = m."Badge" AND b."Code" <> '' )"
        R"(WHERE m."Group" = ?1 ORDER BY m."Group", m."Number", m.id)";
    const std::string taskSql = R"(SELECT id, version, "Member", "Seq", "Title", "Points" FROM )" +
                                TableOf(treelib::test::Tasks()) +
                                R"( INDEXED BY "key_KeyMember" WHERE "Member" = ?1 )"
                                R"(ORDER BY "Member", "Seq", id)";
    return groups.PrepareIndexed(db,
                                 R"(SELECT id, version, "Number", "Name" FROM )" +
                                     TableOf(treelib::test::Groups()) +
                                     R"( INDEXED BY "key_KeyName" ORDER BY "Name", id)",
                                 error) &&
           members.PrepareIndexed(db, memberSql, error) &&
           firstMember.PrepareIndexed(db, memberSql + " LIMIT 1", error) &&
           tasks.PrepareIndexed(db, taskSql, error) &&
           firstTask.PrepareIndexed(db, taskSql + " LIMIT 1", error);
  }
};

// Every row of the statement for the key into rows; their count.
template <typename Row>
int64_t ReadAll(sqlite3_stmt* statement, int32_t key, std::vector<Row>& rows) {
  sqlite3_bind_int(statement, 1, key);
  int64_t count = 0;
  for (; sqlite3_step(statement) == SQLITE_ROW; ++count) {
    if (static_cast<std::size_t>(count) == rows.size()) rows.emplace_back();
    ReadRow(statement, rows[static_cast<std::size_t>(count)]);
  }
  sqlite3_reset(statement);
  return count;
}

using RawMeasure = std::function<void(RawTree&)>;

void OnRaw(benchmark::State& state, const std::filesystem::path& directory,
           const RawMeasure& measure) {
  bench::RunInData(state, directory, kEndTimeout, [&] {
    sqlite3* db = bench::OpenFiles({&treelib::test::Groups(), &treelib::test::Members(),
                                    &treelib::test::Badges(), &treelib::test::Tasks()});
    if (!db) return Fail(state, rt::ErrorText());
    RawTree raw;
    std::string error;
    if (!raw.Prepare(db, error)) return Fail(state, error);
    measure(raw);
  });
}

// The groups by name, each probed for its first member; the first `open` groups with
// their members read, each member probed for its first task.
int64_t RawOpenGroups(RawTree& raw, int32_t open) {
  std::vector<GroupRow> groups;
  std::vector<MemberRow> members, first;
  std::vector<TaskRow> tasks;
  int64_t rows = 0;
  for (int32_t n = 0; sqlite3_step(*raw.groups) == SQLITE_ROW; ++rows, ++n) {
    groups.resize(1);
    ReadRow(*raw.groups, groups[0]);
    ReadAll(*raw.firstMember, groups[0].number, first);
    if (n >= open) continue;
    const int64_t count = ReadAll(*raw.members, groups[0].number, members);
    rows += count;
    for (int64_t m = 0; m < count; ++m)
      ReadAll(*raw.firstTask, members[static_cast<std::size_t>(m)].number, tasks);
  }
  sqlite3_reset(*raw.groups);
  return rows;
}

// The groups by name, each probed for its first member; or with every member read, each
// probed for its first task and every task read.
int64_t RawLevels(RawTree& raw, bool whole) {
  std::vector<GroupRow> groups;
  std::vector<MemberRow> members, first;
  std::vector<TaskRow> tasks;
  int64_t rows = 0;
  for (; sqlite3_step(*raw.groups) == SQLITE_ROW; ++rows) {
    groups.resize(1);
    ReadRow(*raw.groups, groups[0]);
    ReadAll(*raw.firstMember, groups[0].number, first);
    if (!whole) continue;
    const int64_t count = ReadAll(*raw.members, groups[0].number, members);
    rows += count;
    for (int64_t m = 0; m < count; ++m) {
      const int32_t member = members[static_cast<std::size_t>(m)].number;
      ReadAll(*raw.firstTask, member, tasks);
      rows += ReadAll(*raw.tasks, member, tasks);
    }
  }
  sqlite3_reset(*raw.groups);
  return rows;
}

void RawTopLevel(benchmark::State& state, const DataSets& data) {
  const bench::TreeSize& size = data.Size(static_cast<int32_t>(state.range(0)));
  OnRaw(state, data.Directory(size.tasks), [&](RawTree& raw) {
    int64_t rows = 0;
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      rows = RawLevels(raw, false);
      state.SetIterationTime(Seconds(start));
    }
    if (rows != size.groups + 1) Fail(state, "raw top level of " + std::to_string(rows));
  });
}

void RawChildren(benchmark::State& state, const DataSets& data) {
  const bench::TreeSize& size = data.All().many;
  const bool extra = state.range(0) == size.extraTasks;
  OnRaw(state, data.Directory(size.tasks), [&](RawTree& raw) {
    std::vector<TaskRow> tasks;
    int64_t rows = 0;
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      rows = ReadAll(*raw.tasks, extra ? size.ExtraMember() : 1, tasks);
      state.SetIterationTime(Seconds(start));
    }
    if (rows != (extra ? size.extraTasks : size.tasks))
      Fail(state, "raw children: " + std::to_string(rows));
  });
}

void RawExploded(benchmark::State& state, const DataSets& data) {
  const bench::TreeSize& size = data.Size(static_cast<int32_t>(state.range(0)));
  OnRaw(state, data.Directory(size.tasks), [&](RawTree& raw) {
    int64_t rows = 0;
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      rows = RawLevels(raw, true);
      state.SetIterationTime(Seconds(start));
    }
    if (rows != size.Rows()) Fail(state, "raw tree of " + std::to_string(rows));
  });
}

void RawReloadOpen(benchmark::State& state, const DataSets& data) {
  const bench::TreeSize& size = data.All().many;
  const auto open = static_cast<int32_t>(state.range(0));
  OnRaw(state, data.Directory(size.tasks), [&](RawTree& raw) {
    int64_t rows = 0;
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      rows = RawOpenGroups(raw, open);
      state.SetIterationTime(Seconds(start));
    }
    if (rows != size.groups + 1 + int64_t{open} * size.members)
      Fail(state, "raw reload of " + std::to_string(rows));
  });
}

// ---- registration and the table printed at the end

// A smoke run takes two iterations, so a benchmark also meets the state its first left.
// iterations: a fixed count for the heavy ones (each needs an exploded tree first).
void Register(const DataSets& data, const bench::Registrar& benchmarks) {
  const auto add = [&benchmarks](const std::string& name, int64_t arg, const char* label,
                                 bench::Body body, int iterations = 0) {
    auto* registered = benchmarks.Add(name, label, std::move(body))->Arg(arg);
    if (!benchmarks.Smoke() && iterations != 0) registered->Iterations(iterations);
  };
  const Sizes& sizes = data.All();
  for (const int32_t tasks : {sizes.many.tasks, sizes.few.tasks}) {
    add("BM_TopLevel", tasks, "within 3x; both sizes within 10%",
        [&data](benchmark::State& state) { TreeTopLevel(state, data); });
    add("BM_TopLevel_Baseline", tasks, "",
        [&data](benchmark::State& state) { RawTopLevel(state, data); });
  }
  for (const int32_t children : {sizes.many.tasks, sizes.many.extraTasks}) {
    add("BM_ChildrenOfOneNode", children, "within 3x",
        [&data](benchmark::State& state) { TreeChildren(state, data); });
    add("BM_ChildrenOfOneNode_Baseline", children, "",
        [&data](benchmark::State& state) { RawChildren(state, data); });
  }
  add("BM_ExplodedTree", sizes.many.tasks, "within 3x; under 400 bytes per row",
      [&data](benchmark::State& state) { TreeExploded(state, data); });
  add("BM_ExplodedTree_Baseline", sizes.many.tasks, "",
      [&data](benchmark::State& state) { RawExploded(state, data); });
  add(
      "BM_ExplodeTree", sizes.many.tasks, "within 3x",
      [&data](benchmark::State& state) { TreeExplodeTree(state, data); }, 1);
  add("BM_ExplodeTree_Baseline", sizes.many.tasks, "",
      [&data](benchmark::State& state) { RawExploded(state, data); });
  add(
      "BM_CollapseTree", sizes.many.tasks, "within 3x",
      [&data](benchmark::State& state) { TreeCollapseTree(state, data); }, 2);
  add("BM_CollapseTree_Baseline", sizes.many.tasks, "",
      [&data](benchmark::State& state) { RawTopLevel(state, data); });
  const int32_t open = std::min(kOpenGroups, sizes.many.groups);
  add("BM_ReloadOpenNodes", open, "within 3x",
      [&data](benchmark::State& state) { TreeReloadOpen(state, data); });
  add("BM_ReloadOpenNodes_Baseline", open, "",
      [&data](benchmark::State& state) { RawReloadOpen(state, data); });
  add(
      "BM_ReloadMemory", sizes.few.tasks, "after ten reloads as after one",
      [&data](benchmark::State& state) { TreeReloadMemory(state, data); }, 1);
}

// Prints the table of ratios and targets; answers how many lines measured nothing: a smoke
// run fails on them.
int PrintTable(std::FILE* out, const bench::Reporter& reporter, const Sizes& sizes) {
  const auto millis = [&reporter](const std::string& name) { return reporter.Seconds(name) * 1e3; };
  int unmeasured = 0;
  std::fprintf(out, "\n%-36s %10s %10s %7s %s\n", "tree load (milliseconds)", "tree", "raw",
               "ratio", "target");
  const auto line = [&](const char* title, const std::string& name, int64_t arg) {
    const std::string suffix = "/" + std::to_string(arg);
    const double tree = millis(name + suffix);
    const double raw = millis(name + "_Baseline" + suffix);
    const double ratio = bench::Ratio(tree, raw);
    if (ratio == 0) ++unmeasured;
    std::fprintf(out, "%-36s %10.2f %10.2f %7.2f <= 3x %s\n", title, tree, raw, ratio,
                 bench::Verdict(ratio, 3.0));
    return tree;
  };
  const double many = line("top level, 30 tasks per member", "BM_TopLevel", sizes.many.tasks);
  const double few = line("top level, 10 tasks per member", "BM_TopLevel", sizes.few.tasks);
  line("children of one node, 30", "BM_ChildrenOfOneNode", sizes.many.tasks);
  line("children of one node, 1,000", "BM_ChildrenOfOneNode", sizes.many.extraTasks);
  line("whole tree exploded", "BM_ExplodedTree", sizes.many.tasks);
  line("Explode Tree", "BM_ExplodeTree", sizes.many.tasks);
  line("Collapse Tree after it", "BM_CollapseTree", sizes.many.tasks);
  line("reload with 200 nodes open", "BM_ReloadOpenNodes",
       std::min(kOpenGroups, sizes.many.groups));
  const double apart = bench::Ratio(many, few);
  std::fprintf(out, "%-36s %10.2f %10s %7s <= 1.1 %s\n", "top level, 30 over 10 tasks", apart, "",
               "", bench::Verdict(apart > 0 && apart < 1 ? 1 / apart : apart, 1.1));
  const auto counter = [&reporter](const std::string& name, int64_t arg, const char* which) {
    return reporter.Counter(name + "/" + std::to_string(arg), which);
  };
  const auto figure = [&](const char* title, double value, const char* target, bool met) {
    if (value == 0) ++unmeasured;
    std::fprintf(out, "%-36s %10.2f %10s %7s %s %s\n", title, value, "", "", target,
                 value == 0 ? "not measured"
                 : met      ? "met"
                            : "MISSED");
  };
  const double bytes = counter("BM_ExplodedTree", sizes.many.tasks, "bytes_per_row");
  figure("bytes per display row", bytes, "< 400", bytes < 400);
  const double reloaded = counter("BM_ReloadMemory", sizes.few.tasks, "bytes_per_row");
  if (reloaded == 0) ++unmeasured;
  std::fprintf(out, "%-36s %10.2f\n", "bytes per row, exploded (10 tasks)", reloaded);
  // The queues keep their blocks: a reload may leave a block more than the first load.
  const double grown = counter("BM_ReloadMemory", sizes.few.tasks, "bytes_after_ten_over_one");
  figure("memory after ten reloads over one", grown, "<= 1.01", grown > 0 && grown <= 1.01);
  return unmeasured;
}

// ---- set-up

bool EnsureData(const std::filesystem::path& directory, const bench::TreeSize& size) {
  const std::string what =
      std::to_string(size.groups) + " groups x " + std::to_string(size.members) + " members x " +
      std::to_string(size.tasks) + " tasks, " + std::to_string(size.extraTasks) + " more tasks";
  return bench::EnsureDataIn(
      directory, what, [&size](std::string& error) { return bench::EnsureTreeData(size, error); });
}

int Run(const bench::Options& options) {
  const Sizes sizes = options.smoke ? Sizes{{20, 3, 4, 20}, {20, 3, 2, 20}} : Sizes{};
  const bench::DataDirectory directory(options, "rudazaro-treelib-data");
  if (!directory.Ready()) return 1;
  const DataSets data(directory.Path(), sizes);
  if (!EnsureData(data.Directory(sizes.many.tasks), sizes.many) ||
      !EnsureData(data.Directory(sizes.few.tasks), sizes.few)) {
    return 1;
  }
  Register(data, bench::Registrar(options, benchmark::kMillisecond, 2));
  bench::Reporter reporter;
  const int result = bench::RunBenchmarks(reporter);
  const int unmeasured = PrintTable(stdout, reporter, sizes);
  return result == 0 && unmeasured == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv, [](const bench::Options& options) {
    treelib::test::RegisterTreeWindow();
    rt::HeadlessDisplay display([](const std::string& message) { bench::Abort(message); });
    rt::SetDisplay(&display);
    const int result = Run(options);
    rt::SetDisplay(nullptr);
    return result;
  });
}
