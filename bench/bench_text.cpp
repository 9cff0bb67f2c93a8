// FORMAT and DEFORMAT against the C library making the same text or reading the same digits.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "runtime/text/date_time.h"
#include "runtime/text/picture.h"

namespace {

constexpr std::array<int64_t, 8> kSmall = {7, 85, 100, 0, -5, 42, 999, 13};
constexpr std::array<double, 8> kGrades = {77.5, 89.75, 0, 2.675, 59.75, 100, 12.5, 3.25};
constexpr std::array<int64_t, 8> kNumbers = {123456789, 123, 0, 987654321, 5, 42, 555443333, 1};
const std::array<std::string, 4> kNames = {"Dravenholmes", "Zoë Smith", "", "Abernathy-Kincaid"};
constexpr std::array<int64_t, 4> kDays = {81823, 280, 72746, 2994626};

// Each iteration takes the next value in turn, wrapping by index modulo the array size; with eight
// values the ninth iteration uses values[0] again. DoNotOptimize keeps each result alive, so the
// formatting cannot be dropped as unused.
template <typename Values, typename Make>
void Run(benchmark::State& state, const Values& values, Make make) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(make(values[i++ % values.size()]));
  }
}

template <typename Values>
void RunCompiled(benchmark::State& state, const char* text, const Values& values) {
  // The picture is compiled once, before the timed loop, so only formatting is measured and not
  // parsing the picture text.
  const rt::Picture picture = rt::Picture::Compile(text);
  Run(state, values, [&](auto value) {
    // The branch is chosen at compile time from the element type: doubles go to FormatReal,
    // integers to FormatInteger, and anything else, here std::string, to FormatText.
    if constexpr (std::is_floating_point_v<decltype(value)>) {
      return picture.FormatReal(value);
    } else if constexpr (std::is_integral_v<decltype(value)>) {
      return picture.FormatInteger(value);
    } else {
      return picture.FormatText(value);
    }
  });
}

// Baselines write into a fixed buffer: the least snprintf can do for the same text.
template <typename Values, typename Print>
void RunPrintf(benchmark::State& state, const Values& values, Print print) {
  // The 64 bytes match the size every baseline passes to snprintf.
  char buffer[64];
  Run(state, values, [&](const auto& value) {
    print(buffer, value);
    // ClobberMemory makes the writes into buffer count as observed, and the first byte gives
    // DoNotOptimize a value to hold.
    benchmark::ClobberMemory();
    return buffer[0];
  });
}

void BM_FormatN3(benchmark::State& state) {
  state.SetLabel("within 3x of snprintf");
  RunCompiled(state, "n3", kSmall);
}
void BM_FormatN3_Baseline(benchmark::State& state) {
  RunPrintf(state, kSmall, [](char* out, int64_t v) {
    // snprintf returns the length it would have written, so a result longer than 3 means the value
    // overflows the width and the field is filled with '#'. For example, 999 and -5 both take
    // exactly 3 characters and print as they are.
    if (snprintf(out, 64, "%3lld", static_cast<long long>(v)) > 3) snprintf(out, 64, "###");
  });
}

void BM_FormatN52(benchmark::State& state) {
  state.SetLabel("within 3x of snprintf");
  RunCompiled(state, "n5.2", kGrades);
}
void BM_FormatN52_Baseline(benchmark::State& state) {
  RunPrintf(state, kGrades, [](char* out, double v) {
    // Most grades fit in five characters, for example 89.75 gives "89.75", but 100 gives "100.00",
    // which is six characters, so the field becomes "#####".
    if (snprintf(out, 64, "%5.2f", v) > 5) snprintf(out, 64, "#####");
  });
}

void BM_FormatN3B(benchmark::State& state) {
  state.SetLabel("within 3x of snprintf");
  RunCompiled(state, "N3B", kSmall);
}
void BM_FormatN3B_Baseline(benchmark::State& state) {
  RunPrintf(state, kSmall, [](char* out, int64_t v) {
    // For zero this baseline writes three blanks instead of a digit.
    if (v == 0) {
      snprintf(out, 64, "   ");
    } else if (snprintf(out, 64, "%3lld", static_cast<long long>(v)) > 3) {
      snprintf(out, 64, "###");
    }
  });
}

void BM_FormatSsn(benchmark::State& state) {
  state.SetLabel("within 3x of snprintf");
  RunCompiled(state, "P###-##-####P", kNumbers);
}
void BM_FormatSsn_Baseline(benchmark::State& state) {
  RunPrintf(state, kNumbers, [](char* out, int64_t v) {
    // The number is split into groups of 3, 2 and 4 digits, each zero-padded. For example,
    // 123456789 gives "123-45-6789" and 5 gives "000-00-0005".
    snprintf(out, 64, "%03lld-%02lld-%04lld", static_cast<long long>(v / 1000000),
             static_cast<long long>(v / 10000 % 100), static_cast<long long>(v % 10000));
  });
}

void BM_FormatPage(benchmark::State& state) {
  state.SetLabel("within 3x of snprintf");
  RunCompiled(state, "pPage <<<#p", kSmall);
}
void BM_FormatPage_Baseline(benchmark::State& state) {
  RunPrintf(state, kSmall, [](char* out, int64_t v) {
    // Negative values are clamped to 0 before printing in a width of 4, so -5 prints as "Page
    // 0".
    snprintf(out, 64, "Page %4lld", static_cast<long long>(v < 0 ? 0 : v));
  });
}

void BM_FormatS20(benchmark::State& state) {
  state.SetLabel("within 3x of snprintf");
  RunCompiled(state, "S20", kNames);
}
void BM_FormatS20_Baseline(benchmark::State& state) {
  // The precision truncates to 20 bytes and the minus sign pads on the right. For example,
  // "Abernathy-Kincaid" is 17 characters and gets 3 trailing spaces; an empty name becomes 20
  // spaces.
  RunPrintf(state, kNames,
            [](char* out, const std::string& v) { snprintf(out, 64, "%-20.20s", v.c_str()); });
}

void BM_FormatD4(benchmark::State& state) {
  state.SetLabel("within 3x of snprintf");
  RunCompiled(state, "D4", kDays);
}
void BM_FormatD4_Baseline(benchmark::State& state) {
  static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
  // date.month is used 1-based, hence the minus one when indexing kMonths.
  RunPrintf(state, kDays, [](char* out, int64_t v) {
    rt::CivilDate date;
    rt::DateOfDay(static_cast<long>(v), date);
    snprintf(out, 64, "%s %d, %d", kMonths[date.month - 1], date.day, date.year);
  });
}

// The picture text through the per-thread cache against the same picture compiled.
void BM_FormatPictureText(benchmark::State& state) {
  state.SetLabel("within 1.5x of compiled");
  Run(state, kGrades, [](double v) { return rt::FormatReal(v, "@n5.2"); });
}
void BM_FormatPictureText_Baseline(benchmark::State& state) {
  // The baseline compiles the same picture text once, so the pair's ratio shows the cost of
  // reaching the picture through its text on every call.
  RunCompiled(state, "@n5.2", kGrades);
}

void BM_DeformatSsn(benchmark::State& state) {
  state.SetLabel("within 3x of strtol");
  const rt::Picture picture = rt::Picture::Compile("P###-##-####P");
  // These inputs carry the picture's dashes; the baseline gives strtol the same digits with the
  // dashes already gone.
  const std::array<std::string, 4> texts = {"123-45-6789", "000-00-0123", "987-65-4321",
                                            "555-44-3333"};
  Run(state, texts, [&](const std::string& t) { return rt::ToInteger(picture.DeformatNumber(t)); });
}
void BM_DeformatSsn_Baseline(benchmark::State& state) {
  const std::array<std::string, 4> digits = {"123456789", "000000123", "987654321", "555443333"};
  Run(state, digits, [](const std::string& t) { return std::strtol(t.c_str(), nullptr, 10); });
}

void BM_DeformatN52(benchmark::State& state) {
  state.SetLabel("within 3x of strtod");
  const rt::Picture picture = rt::Picture::Compile("n5.2");
  // The shorter values carry a leading blank to fill the width of 5, while the baseline's strings
  // omit it.
  const std::array<std::string, 4> texts = {"77.50", "89.75", " 0.00", " 2.68"};
  Run(state, texts, [&](const std::string& t) { return rt::ToReal(picture.DeformatNumber(t)); });
}
void BM_DeformatN52_Baseline(benchmark::State& state) {
  const std::array<std::string, 4> digits = {"77.50", "89.75", "0.00", "2.68"};
  Run(state, digits, [](const std::string& t) { return std::strtod(t.c_str(), nullptr); });
}

// Each benchmark is registered directly before its _Baseline, so the pairs appear next to each
// other in the output.
BENCHMARK(BM_FormatN3);
BENCHMARK(BM_FormatN3_Baseline);
BENCHMARK(BM_FormatN52);
BENCHMARK(BM_FormatN52_Baseline);
BENCHMARK(BM_FormatN3B);
BENCHMARK(BM_FormatN3B_Baseline);
BENCHMARK(BM_FormatSsn);
BENCHMARK(BM_FormatSsn_Baseline);
BENCHMARK(BM_FormatPage);
BENCHMARK(BM_FormatPage_Baseline);
BENCHMARK(BM_FormatS20);
BENCHMARK(BM_FormatS20_Baseline);
BENCHMARK(BM_FormatD4);
BENCHMARK(BM_FormatD4_Baseline);
BENCHMARK(BM_FormatPictureText);
BENCHMARK(BM_FormatPictureText_Baseline);
BENCHMARK(BM_DeformatSsn);
BENCHMARK(BM_DeformatSsn_Baseline);
BENCHMARK(BM_DeformatN52);
BENCHMARK(BM_DeformatN52_Baseline);

}  // namespace

BENCHMARK_MAIN();
