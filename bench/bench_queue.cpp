// Queue costs on typical display rows. Each BM_X is compared with BM_X_Baseline: for the
// O(1) and O(log n) targets the baseline is the same operation on a smaller queue, for
// the sorts and the unsorted keyed read it is the plain algorithm on extracted keys.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/data/queue.h"
#include "runtime/text/text.h"
#include "tests/runtime/data/display_rows.h"

namespace {

// A BM_X on kLarge is compared with its baseline on kSmall, a tenth of the rows. A constant-time
// operation should therefore cost about the same on both.
constexpr int64_t kSmall = 100'000;
constexpr int64_t kLarge = 1'000'000;
constexpr int kOrderField = 58;     // DQ:ORDER, the row number
constexpr int kSnapshotField = 60;  // DQ:SNAPSHOT, 0..999
constexpr int kLevelField = 7;      // the first column's tree level
constexpr int kTextField = 1;       // the first column's text

// Row n goes in at 1-based position n + 1, so GetAt(k) reads row k - 1.
std::unique_ptr<rt::Queue> Filled(int64_t rows) {
  auto queue = std::make_unique<rt::Queue>(bench::DisplayRowLayout());
  for (int64_t n = 0; n < rows; ++n) {
    bench::FillDisplayRow(queue->Buffer(), n);
    queue->Add();
  }
  return queue;
}

// One filled queue per size, shared by the benchmarks, which leave it as they found it.
rt::Queue& Shared(int64_t rows) {
  // The map is static, so each size is filled once per process. Every benchmark using it must put
  // back the rows it adds or changes, though sorts may leave a different order.
  static std::map<int64_t, std::unique_ptr<rt::Queue>> queues;
  auto& queue = queues[rows];
  if (!queue) queue = Filled(rows);
  return *queue;
}

void MemoryPerRow(benchmark::State& state) {
  const int64_t rows = state.range(0);
  for (auto _ : state) {
    // uordblks is glibc's count of bytes currently allocated, so the difference across Filled is
    // what the fill allocated. It is compared against the queue's own HeapBytes.
    const std::size_t before = mallinfo2().uordblks;
    auto queue = Filled(rows);
    const std::size_t after = mallinfo2().uordblks;
    // For example, 40 000 000 bytes for 100 000 rows gives 400 bytes per row.
    state.counters["queue_bytes_per_row"] = static_cast<double>(queue->HeapBytes()) / rows;
    state.counters["malloc_bytes_per_row"] = static_cast<double>(after - before) / rows;
  }
  state.SetLabel("under 400 bytes; queue's count within 10% of malloc's");
}
BENCHMARK(MemoryPerRow)
    ->Name("BM_MemoryPerRow")
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Appends until the queue holds the size, then starts again (untimed).
void AddUpTo(benchmark::State& state, int64_t rows, bool nearEnd) {
  rt::Queue queue(bench::DisplayRowLayout());
  // The buffer is filled once with row 7, so every appended entry has the same contents.
  bench::FillDisplayRow(queue.Buffer(), 7);
  int64_t step = 0;
  for (auto _ : state) {
    // Emptying happens with the clock paused, so the timed appends sweep sizes 0 to rows over and
    // over, and the growth at the large sizes is part of the average.
    if (queue.Records() == rows) {
      state.PauseTiming();
      queue.Free();
      state.ResumeTiming();
    }
    // step % 10 cycles 1..9, 0, so with 500 records the positions are 500, 499, … 492, then 501,
    // which appends.
    nearEnd ? queue.AddAt(queue.Records() + 1 - (++step % 10)) : queue.Add();
  }
  state.SetLabel("amortised O(1): 1M within 2x of 100k");
}

void Add(benchmark::State& state) {
  AddUpTo(state, kLarge, false);
}
void AddBaseline(benchmark::State& state) {
  AddUpTo(state, kSmall, false);
}
void AddAtNearEnd(benchmark::State& state) {
  AddUpTo(state, kLarge, true);
}
void AddAtNearEndBaseline(benchmark::State& state) {
  AddUpTo(state, kSmall, true);
}
BENCHMARK(Add)->Name("BM_Add");
BENCHMARK(AddBaseline)->Name("BM_Add_Baseline");
BENCHMARK(AddAtNearEnd)->Name("BM_AddAtNearEnd");
BENCHMARK(AddAtNearEndBaseline)->Name("BM_AddAtNearEnd_Baseline");

void GetAt(benchmark::State& state, int64_t rows, bool random) {
  rt::Queue& queue = Shared(rows);
  // A fixed seed makes every run read the same positions.
  std::mt19937_64 generator(42);
  int64_t position = 0;
  for (auto _ : state) {
    // Positions are 1-based. Sequential reads wrap from rows back to 1, and random ones land
    // anywhere in 1..rows.
    position = random ? static_cast<int64_t>(generator() % rows) + 1 : position % rows + 1;
    benchmark::DoNotOptimize(queue.GetAt(position));
  }
  state.SetLabel("O(1): 1M within 2x of 100k");
}

void GetAtSequential(benchmark::State& state) {
  GetAt(state, kLarge, false);
}
void GetAtSequentialBaseline(benchmark::State& state) {
  GetAt(state, kSmall, false);
}
void GetAtRandom(benchmark::State& state) {
  GetAt(state, kLarge, true);
}
void GetAtRandomBaseline(benchmark::State& state) {
  GetAt(state, kSmall, true);
}
BENCHMARK(GetAtSequential)->Name("BM_GetAtSequential");
BENCHMARK(GetAtSequentialBaseline)->Name("BM_GetAtSequential_Baseline");
BENCHMARK(GetAtRandom)->Name("BM_GetAtRandom");
BENCHMARK(GetAtRandomBaseline)->Name("BM_GetAtRandom_Baseline");

// Reads a random entry, changes one field and puts it back (the read untimed).
void PutField(benchmark::State& state, int64_t rows, int field) {
  rt::Queue& queue = Shared(rows);
  std::mt19937_64 generator(7);
  for (auto _ : state) {
    // The position and the old text are chosen with the clock paused. Only assigning and putting
    // the new value is timed, and restoring the old text afterwards keeps the shared queue
    // unchanged.
    state.PauseTiming();
    queue.GetAt(static_cast<int64_t>(generator() % rows) + 1);
    const std::string before = queue.Field(field).Text();
    state.ResumeTiming();
    // The level field gets the text "-2"; the text field gets a name.
    queue.Field(field).Assign(rt::Cell::OfText(field == kLevelField ? "-2" : "Changed, Name"));
    queue.Put();
    state.PauseTiming();
    queue.Field(field).Assign(rt::Cell::OfText(before));
    queue.Put();
    state.ResumeTiming();
  }
  state.SetLabel("O(1): 1M within 2x of 100k");
}

void PutText(benchmark::State& state) {
  PutField(state, kLarge, kTextField);
}
void PutTextBaseline(benchmark::State& state) {
  PutField(state, kSmall, kTextField);
}
void PutLevel(benchmark::State& state) {
  PutField(state, kLarge, kLevelField);
}
void PutLevelBaseline(benchmark::State& state) {
  PutField(state, kSmall, kLevelField);
}
BENCHMARK(PutText)->Name("BM_PutText");
BENCHMARK(PutTextBaseline)->Name("BM_PutText_Baseline");
BENCHMARK(PutLevel)->Name("BM_PutLevel");
BENCHMARK(PutLevelBaseline)->Name("BM_PutLevel_Baseline");

// 1000 inserts at consecutive middle positions, then 1000 deletes at one position (the
// deletes restore the queue and are timed separately).
void MiddleEdits(benchmark::State& state, int64_t rows, bool timeInserts) {
  rt::Queue& queue = Shared(rows);
  // The middle is 50 000 for the small queue and 500 000 for the large one.
  const int64_t middle = rows / 2;
  // Every insert copies the buffer, which holds row 3's contents.
  bench::FillDisplayRow(queue.Buffer(), 3);
  for (auto _ : state) {
    // Both halves run on every iteration so the shared queue returns to its size, but only one
    // half is timed.
    if (!timeInserts) state.PauseTiming();
    for (int64_t k = 0; k < 1000; ++k)
      queue.AddAt(middle + k);
    if (!timeInserts) state.ResumeTiming();
    if (timeInserts) state.PauseTiming();
    for (int k = 0; k < 1000; ++k) {
      // Each delete moves the next inserted row up to middle. After 1000 deletes at that one
      // position, exactly the inserted rows are gone.
      queue.GetAt(middle);
      queue.Delete();
    }
    if (timeInserts) state.ResumeTiming();
  }
  state.SetLabel("O(k) plus one move: 1M close to 100k, not 10x");
}

void AddAtMiddle(benchmark::State& state) {
  MiddleEdits(state, kLarge, true);
}
void AddAtMiddleBaseline(benchmark::State& state) {
  MiddleEdits(state, kSmall, true);
}
void DeleteMiddle(benchmark::State& state) {
  MiddleEdits(state, kLarge, false);
}
void DeleteMiddleBaseline(benchmark::State& state) {
  MiddleEdits(state, kSmall, false);
}
BENCHMARK(AddAtMiddle)->Name("BM_AddAtMiddle")->Unit(benchmark::kMicrosecond);
BENCHMARK(AddAtMiddleBaseline)->Name("BM_AddAtMiddle_Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(DeleteMiddle)->Name("BM_DeleteMiddle")->Unit(benchmark::kMicrosecond);
BENCHMARK(DeleteMiddleBaseline)->Name("BM_DeleteMiddle_Baseline")->Unit(benchmark::kMicrosecond);

// Sorts of the 100k queue; each starts from row order (restored untimed).
void SortBy(benchmark::State& state, const rt::Key& key) {
  rt::Queue& queue = Shared(kSmall);
  for (auto _ : state) {
    state.PauseTiming();
    // Re-sorting by row number with the clock paused makes every timed sort start from the same
    // order.
    queue.Sort(rt::Key{kOrderField});
    state.ResumeTiming();
    queue.Sort(key);
  }
  state.SetLabel("stable, within 3x of std::stable_sort on extracted keys");
}

void SortLong(benchmark::State& state) {
  SortBy(state, rt::Key{kSnapshotField});
}
void SortTextNumber(benchmark::State& state) {
  rt::Queue& queue = Shared(kSmall);
  for (auto _ : state) {
    state.PauseTiming();
    queue.Sort(rt::Key{kOrderField});
    state.ResumeTiming();
    // Ascending by DQ:C1, then descending by DQ:SNAPSHOT. The baseline's comparator uses the same
    // directions.
    queue.Sort("+DQ:C1,-DQ:SNAPSHOT");
  }
  state.SetLabel("stable, within 3x of std::stable_sort on extracted keys");
}

// One row's sort keys: its text, its snapshot number and its 1-based position in row order.
struct Extracted {
  std::string text;
  int64_t number;
  uint32_t index;
};

// The keys in row order, where the queue's sorts start from (not in the order the last
// sort left, which the baseline would find already sorted).
std::vector<Extracted> ExtractKeys() {
  rt::Queue& queue = Shared(kSmall);
  // This also puts the shared queue back into row order.
  queue.Sort(rt::Key{kOrderField});
  std::vector<Extracted> keys;
  for (int64_t i = 1; i <= queue.Records(); ++i) {
    keys.push_back({std::string(rt::Clip(queue.Read(i, kTextField).text)),
                    rt::AsInteger(queue.Read(i, kSnapshotField)), static_cast<uint32_t>(i)});
  }
  return keys;
}

void SortLongBaseline(benchmark::State& state) {
  const std::vector<Extracted> keys = ExtractKeys();
  // The comparator looks only at the number, so stable_sort keeps rows with equal numbers in index
  // order, as the queue's stable sort must.
  std::vector<std::pair<int64_t, uint32_t>> numbers;
  for (const Extracted& key : keys)
    numbers.emplace_back(key.number, key.index);
  for (auto _ : state) {
    state.PauseTiming();
    // The copy is made with the clock paused, so every timed sort starts from row order.
    auto work = numbers;
    state.ResumeTiming();
    std::stable_sort(work.begin(), work.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    benchmark::DoNotOptimize(work.data());
  }
}

void SortTextNumberBaseline(benchmark::State& state) {
  const std::vector<Extracted> keys = ExtractKeys();
  for (auto _ : state) {
    state.PauseTiming();
    auto work = keys;
    state.ResumeTiming();
    std::stable_sort(work.begin(), work.end(), [](const Extracted& a, const Extracted& b) {
      const int order = a.text.compare(b.text);
      // When texts are equal, the larger number comes first.
      return order != 0 ? order < 0 : a.number > b.number;
    });
    benchmark::DoNotOptimize(work.data());
  }
}

BENCHMARK(SortLong)->Name("BM_SortLong")->Unit(benchmark::kMillisecond);
BENCHMARK(SortLongBaseline)->Name("BM_SortLong_Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(SortTextNumber)->Name("BM_SortTextNumber")->Unit(benchmark::kMillisecond);
BENCHMARK(SortTextNumberBaseline)
    ->Name("BM_SortTextNumber_Baseline")
    ->Unit(benchmark::kMillisecond);

// A keyed read of a row near the end of the 100k queue in row order (no remembered
// order: a scan), against scanning the extracted keys.
void GetByKeyUnsorted(benchmark::State& state) {
  rt::Queue& queue = Shared(kSmall);
  // Sorting, then adding and deleting the last record, leaves the same rows in row order but with
  // no remembered order, so GetByKey has to scan.
  queue.Sort(rt::Key{kOrderField});
  queue.Add();  // forget the order
  queue.GetAt(queue.Records());
  queue.Delete();
  for (auto _ : state) {
    // Key 99 990 is at position 99 991 of 100 000, so the scan passes nearly every entry.
    queue.Field(kOrderField).Assign(rt::Cell::OfInteger(kSmall - 10));
    benchmark::DoNotOptimize(queue.GetByKey(rt::Key{kOrderField}));
  }
  state.SetLabel("O(n) without decoding entries");
}

void GetByKeyUnsortedBaseline(benchmark::State& state) {
  std::vector<int64_t> keys;
  // The same 100 000 row numbers in a plain vector, searched for the same value.
  for (int64_t n = 0; n < kSmall; ++n)
    keys.push_back(n);
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::find(keys.begin(), keys.end(), kSmall - 10));
  }
}

BENCHMARK(GetByKeyUnsorted)->Name("BM_GetByKeyUnsorted")->Unit(benchmark::kMicrosecond);
BENCHMARK(GetByKeyUnsortedBaseline)
    ->Name("BM_GetByKeyUnsorted_Baseline")
    ->Unit(benchmark::kMicrosecond);

// Keyed reads and inserts in a queue kept ordered: O(log n), so the large queue costs
// little more than the small one.
void GetByKeyOrdered(benchmark::State& state, int64_t rows) {
  rt::Queue& queue = Shared(rows);
  // Sorts by the key before the keyed reads.
  queue.Sort(rt::Key{kOrderField});
  std::mt19937_64 generator(3);
  for (auto _ : state) {
    state.PauseTiming();
    // Each random key 0..rows - 1 is the row number of some row, so every read has a match. The
    // key is chosen with the clock paused.
    queue.Field(kOrderField).Assign(rt::Cell::OfInteger(static_cast<int64_t>(generator() % rows)));
    state.ResumeTiming();
    benchmark::DoNotOptimize(queue.GetByKey(rt::Key{kOrderField}));
  }
  state.SetLabel("O(log n): 1M close to 100k");
}

void GetByKeyOrdered(benchmark::State& state) {
  GetByKeyOrdered(state, kLarge);
}
void GetByKeyOrderedBaseline(benchmark::State& state) {
  GetByKeyOrdered(state, kSmall);
}
BENCHMARK(GetByKeyOrdered)->Name("BM_GetByKeyOrdered");
BENCHMARK(GetByKeyOrderedBaseline)->Name("BM_GetByKeyOrdered_Baseline");

void AddByKeyOrdered(benchmark::State& state, int64_t rows) {
  rt::Queue queue(bench::DisplayRowLayout());
  // Rows come in increasing key order, and AddByKey builds the queue ordered by kOrderField.
  for (int64_t n = 0; n < rows; ++n) {
    bench::FillDisplayRow(queue.Buffer(), n);
    queue.AddByKey(rt::Key{kOrderField});
  }
  std::mt19937_64 generator(5);
  for (auto _ : state) {
    // The random key duplicates an existing row's key. The untimed Delete afterwards keeps the
    // queue from growing across iterations.
    queue.Field(kOrderField).Assign(rt::Cell::OfInteger(static_cast<int64_t>(generator() % rows)));
    queue.AddByKey(rt::Key{kOrderField});
    state.PauseTiming();
    queue.Delete();
    state.ResumeTiming();
  }
  state.SetLabel("O(log n) comparisons (handles moved in O(n)): 100k close to 10k");
}

void AddByKeyOrdered(benchmark::State& state) {
  AddByKeyOrdered(state, kSmall);
}
void AddByKeyOrderedBaseline(benchmark::State& state) {
  // The baseline uses 10 000 rows.
  AddByKeyOrdered(state, kSmall / 10);
}
BENCHMARK(AddByKeyOrdered)->Name("BM_AddByKeyOrdered");
BENCHMARK(AddByKeyOrderedBaseline)->Name("BM_AddByKeyOrdered_Baseline");

void FreeOrRelease(benchmark::State& state, bool release) {
  const int64_t rows = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto queue = Filled(rows);
    // The HeapBytes of a fresh empty queue is the figure Release must bring the queue back to.
    const std::size_t empty = rt::Queue(bench::DisplayRowLayout()).HeapBytes();
    state.ResumeTiming();
    // Only Free or Release is timed. The fill, the check and the destruction run with the clock
    // paused.
    release ? queue->Release() : queue->Free();
    state.PauseTiming();
    // SkipWithError marks this size's run as failed and reports the message.
    if (release && queue->HeapBytes() != empty) state.SkipWithError("memory kept after Release");
    queue.reset();
    state.ResumeTiming();
  }
  state.SetLabel("O(n); after Release the count is the empty queue's");
}

void Free(benchmark::State& state) {
  FreeOrRelease(state, false);
}
void Release(benchmark::State& state) {
  FreeOrRelease(state, true);
}
BENCHMARK(Free)->Name("BM_Free")->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(Release)
    ->Name("BM_Release")
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
