// List publication costs. BM_PublishOneRowChange is a one-row change of a 100 000-row
// tree list published again, against the same change on 100 rows (its baseline: the ratio
// should stay near 1); BM_PublishOneRowChangeAgainstFull against the first, full
// publication. The changed row's block holds the same rows in both lists, so both
// rebuild the same rows (the rows_rebuilt counter shows it) and only the size differs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "runtime/data/queue.h"
#include "runtime/ui/list/list_model.h"
#include "tests/runtime/data/display_rows.h"
#include "tests/runtime/ui/program_formats.h"

namespace {

constexpr int kTextField = 1;  // the tree column's text
constexpr int64_t kLarge = 100'000;
constexpr int64_t kSmall = 100;

// Rows n = first .. first + count - 1 of the typical display rows, and the row changed.
struct Rows {
  int64_t first = 0;
  int64_t count = 0;
  int64_t changed = 0;
};

// A block of the large list, near its middle, that starts with a course: the small list
// starts with the same rows, so the changed row's block shows the same rows in both.
constexpr int64_t kAlignedBlock =
    std::lcm(int64_t{rt::ListLines::kBlockEntries}, bench::kRowsPerCourse);
constexpr int64_t kSharedFirst = kLarge / 2 / kAlignedBlock * kAlignedBlock;
constexpr int64_t kChanged = kSharedFirst + rt::ListLines::kBlockEntries / 2;

// The list of state.range(0) rows from `first`.
Rows ListRows(const benchmark::State& state, int64_t first) {
  return {first, state.range(0), kChanged};
}

struct TreeList {
  std::unique_ptr<rt::Queue> queue;
  std::unique_ptr<rt::ListModel> model;
};

rt::ListFormat TreeFormat() {
  return *rt::ListFormat::Parse(rt::test::ProgramFormatText("ClassTree")).format;
}

std::unique_ptr<rt::Queue> Filled(const Rows& rows) {
  auto queue = std::make_unique<rt::Queue>(bench::DisplayRowLayout());
  for (int64_t n = rows.first; n < rows.first + rows.count; ++n) {
    bench::FillDisplayRow(queue->Buffer(), n);
    queue->Add();
  }
  return queue;
}

TreeList Published(const Rows& rows) {
  TreeList list{Filled(rows), std::make_unique<rt::ListModel>(TreeFormat())};
  list.model->SetQueue(list.queue.get());
  list.model->SetSize(800, 400);
  list.model->Publish();
  return list;
}

void ChangeRow(TreeList& list, const Rows& rows, int64_t n) {
  list.queue->GetAt(rows.changed - rows.first + 1);
  list.queue->Field(kTextField).Assign(rt::Cell::OfText("changed " + std::to_string(n)));
  list.queue->Put();
}

// Rows of the chunks the later snapshot does not share with the earlier one.
int64_t RowsRebuilt(const rt::ListSnapshot& before, const rt::ListSnapshot& after) {
  const std::vector<const rt::ListRowChunk*> held = before.Chunks();
  const std::set<const rt::ListRowChunk*> shared(held.begin(), held.end());
  int64_t rows = 0;
  for (const rt::ListRowChunk* chunk : after.Chunks()) {
    if (shared.count(chunk) == 0) rows += static_cast<int64_t>(chunk->rows.size());
  }
  return rows;
}

void PublishOneRowChange(benchmark::State& state, const Rows& rows) {
  TreeList list = Published(rows);
  int64_t n = 0;
  for (auto _ : state) {
    ChangeRow(list, rows, ++n);
    benchmark::DoNotOptimize(list.model->Publish());
  }
  const rt::ListSnapshotPtr before = list.model->Publish();
  ChangeRow(list, rows, ++n);
  state.counters["rows_rebuilt"] =
      static_cast<double>(RowsRebuilt(*before, *list.model->Publish()));
}

void FullPublication(benchmark::State& state, const Rows& rows) {
  const std::unique_ptr<rt::Queue> queue = Filled(rows);
  for (auto _ : state) {
    rt::ListModel model(TreeFormat());
    model.SetQueue(queue.get());
    model.SetSize(800, 400);
    benchmark::DoNotOptimize(model.Publish());
  }
}

void BM_PublishOneRowChange(benchmark::State& state) {
  state.SetLabel("100 000 rows near the cost of 100");
  PublishOneRowChange(state, ListRows(state, 0));
}
void BM_PublishOneRowChange_Baseline(benchmark::State& state) {
  PublishOneRowChange(state, ListRows(state, kSharedFirst));
}
void BM_PublishOneRowChangeAgainstFull(benchmark::State& state) {
  state.SetLabel("a small fraction of the first full publication");
  PublishOneRowChange(state, ListRows(state, 0));
}
void BM_PublishOneRowChangeAgainstFull_Baseline(benchmark::State& state) {
  FullPublication(state, ListRows(state, 0));
}

BENCHMARK(BM_PublishOneRowChange)->Arg(kLarge);
BENCHMARK(BM_PublishOneRowChange_Baseline)->Arg(kSmall);
BENCHMARK(BM_PublishOneRowChangeAgainstFull)->Arg(kLarge);
BENCHMARK(BM_PublishOneRowChangeAgainstFull_Baseline)->Arg(kLarge)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
