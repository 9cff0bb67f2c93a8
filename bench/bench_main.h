// What every benchmark program shares: its flags (--smoke, --data-dir=PATH), its data
// directories, its benchmarks timed by hand and labelled with their targets, and a run
// that fails when a benchmark measured nothing.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// ---- the program and its flags

struct Options {
  bool smoke = false;          // tiny data in a fresh directory, few iterations; checks no time
  std::filesystem::path root;  // where the data directories go: /dev/shm when present
};

// A program's flags beyond --smoke and --data-dir: `take` answers whether it knows one;
// `usage` names them for the usage line.
struct ExtraFlags {
  std::string usage;
  std::function<bool(std::string_view)> take;
};

// The program's main: Google Benchmark's flags, then the program's own (exit status 2 on
// one it does not know); `run` answers the exit status.
int Main(int argc, char** argv, const std::function<int(const Options&)>& run,
         const ExtraFlags& extra = {});

// Prints the message with the program's name and ends it: for what a run cannot go on
// after (a thread that hangs, the display's failure).
[[noreturn]] void Abort(const std::string& message);

// ---- data directories

// A data directory held for the run: root/name, kept from run to run, or in a smoke run a
// fresh one that goes at the end. Two runs never generate into one at once, and none
// changes a record another is reading.
class DataDirectory {
 public:
  DataDirectory(const Options& options, const std::string& name);
  ~DataDirectory();
  DataDirectory(const DataDirectory&) = delete;
  DataDirectory& operator=(const DataDirectory&) = delete;

  // Made and held; when not, the reason has been printed.
  bool Ready() const { return lock_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool fresh_;
  int lock_ = -1;
};

// The working directory moved for a scope: the dictionaries name their files relative to
// it, and the benchmark library names its output file relative to the one it started in.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& directory);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// ---- registering and running

using Body = std::function<void(benchmark::State&)>;

// Registers benchmarks that time themselves (SetIterationTime) in one unit; a smoke run
// takes `smokeIterations` of each.
class Registrar {
 public:
  Registrar(const Options& options, benchmark::TimeUnit unit, int smokeIterations = 1)
      : smoke_(options.smoke), unit_(unit), smokeIterations_(smokeIterations) {}

  // The body labelled with its target once it has run; answered for more settings
  // (arguments, iterations).
  benchmark::internal::Benchmark* Add(const std::string& name, const char* label, Body body) const;
  bool Smoke() const { return smoke_; }

 private:
  bool smoke_;
  benchmark::TimeUnit unit_;
  int smokeIterations_;
};

// Shows the runs as the chosen format does, counts those that measured nothing, and keeps
// each one's time per iteration and counters by name and argument ("BM_X/1000"); with
// repetitions the median has the last word.
class Reporter : public benchmark::BenchmarkReporter {
 public:
  Reporter();
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  int Errors() const { return errors_; }
  // Seconds per iteration; 0 when it was not measured.
  double Seconds(const std::string& name) const;
  // 0 when it was not measured.
  double Counter(const std::string& name, const std::string& counter) const;

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> display_;
  std::map<std::string, double> seconds_;
  std::map<std::string, double> counters_;  // by name ":" counter
  int errors_ = 0;
};

// For the tables some programs print at the end: a time over its baseline, 0 when either
// was not measured; and whether a ratio met its limit.
double Ratio(double time, double baseline);
const char* Verdict(double ratio, double limit);

// Runs the benchmarks the flags choose, output flushed before and after; the exit status
// (1 when one measured nothing).
int RunBenchmarks(Reporter& reporter);
int RunBenchmarks();

}  // namespace bench
