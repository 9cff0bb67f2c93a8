// List publication costs. BM_PublishOneRowChange is a one-row change of a 100 000-row
// tree list published again, against the same on 100 rows (its baseline: the ratio should
// stay near 1); BM_PublishOneRowChangeAgainstFull against the first, full publication.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/display_rows.h"
#include "runtime/data/queue.h"
#include "runtime/ui/list/list_model.h"
#include "tests/runtime/ui/program_formats.h"

namespace {

constexpr int kTextField = 1;  // the tree column's text

struct TreeList {
  std::unique_ptr<rt::Queue> queue;
  std::unique_ptr<rt::ListModel> model;
};

rt::ListFormat TreeFormat() {
  return *rt::ListFormat::Parse(rt::test::ProgramFormatText("ClassTree")).format;
}

std::unique_ptr<rt::Queue> Filled(int64_t rows) {
  auto queue = std::make_unique<rt::Queue>(bench::DisplayRowLayout());
  for (int64_t n = 0; n < rows; ++n) {
    bench::FillDisplayRow(queue->Buffer(), n);
    queue->Add();
  }
  return queue;
}

TreeList Published(int64_t rows) {
  TreeList list{Filled(rows), std::make_unique<rt::ListModel>(TreeFormat())};
  list.model->SetQueue(list.queue.get());
  list.model->SetSize(800, 400);
  list.model->Publish();
  return list;
}

void PublishOneRowChange(benchmark::State& state) {
  TreeList list = Published(state.range(0));
  const int64_t middle = state.range(0) / 2;
  int64_t n = 0;
  for (auto _ : state) {
    list.queue->GetAt(middle);
    list.queue->Field(kTextField).Assign(rt::Cell::OfText("changed " + std::to_string(++n)));
    list.queue->Put();
    benchmark::DoNotOptimize(list.model->Publish());
  }
}

void FullPublication(benchmark::State& state) {
  const std::unique_ptr<rt::Queue> queue = Filled(state.range(0));
  for (auto _ : state) {
    rt::ListModel model(TreeFormat());
    model.SetQueue(queue.get());
    model.SetSize(800, 400);
    benchmark::DoNotOptimize(model.Publish());
  }
}

void BM_PublishOneRowChange(benchmark::State& state) {
  state.SetLabel("100 000 rows near the cost of 100");
  PublishOneRowChange(state);
}
void BM_PublishOneRowChange_Baseline(benchmark::State& state) {
  PublishOneRowChange(state);
}
void BM_PublishOneRowChangeAgainstFull(benchmark::State& state) {
  state.SetLabel("a small fraction of the first full publication");
  PublishOneRowChange(state);
}
void BM_PublishOneRowChangeAgainstFull_Baseline(benchmark::State& state) {
  FullPublication(state);
}

BENCHMARK(BM_PublishOneRowChange)->Arg(100'000);
BENCHMARK(BM_PublishOneRowChange_Baseline)->Arg(100);
BENCHMARK(BM_PublishOneRowChangeAgainstFull)->Arg(100'000);
BENCHMARK(BM_PublishOneRowChangeAgainstFull_Baseline)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
