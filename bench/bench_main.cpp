/*
 * Main calls Google Benchmark's Initialize, which consumes the library's own flags. It then fills
 * Options from the remaining flags, with /dev/shm or the temporary directory as the default root,
 * and passes them to the program's run callback. DataDirectory makes root/name, or a mkdtemp
 * directory in a smoke run, and holds an exclusive flock on its bench.lock for its lifetime; a
 * smoke directory is removed at the end. Registrar registers manually timed benchmarks, and
 * Reporter wraps the default display to keep per-iteration seconds and counters by name.
 * RunBenchmarks turns Reporter's count of failed runs into the exit status.
 */
#include "bench/bench_main.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {

// Everything after the equals sign becomes the root as given, so "--data-dir=" alone gives an
// empty root.
constexpr std::string_view kDataDirFlag = "--data-dir=";

// /dev/shm when present (data in memory), else the system's temporary directory.
std::filesystem::path DefaultDataRoot() {
  // The error_code overload does not throw, and any failure to examine /dev/shm counts as absent.
  std::error_code ignored;
  return std::filesystem::is_directory("/dev/shm", ignored)
             ? std::filesystem::path("/dev/shm")
             : std::filesystem::temp_directory_path();
}

bool ParseOptions(int argc, char** argv, const ExtraFlags& extra, Options& options) {
  // Only the program's own flags remain here, because Initialize has already removed the library's
  // flags and adjusted argc.
  for (int n = 1; n < argc; ++n) {
    const std::string_view argument = argv[n];
    if (argument == "--smoke") {
      options.smoke = true;
    } else if (argument.starts_with(kDataDirFlag)) {
      options.root = argument.substr(kDataDirFlag.size());
    } else if (!extra.take || !extra.take(argument)) {
      return false;
    }
  }
  return true;
}

// Returns an empty path on any failure, and DataDirectory treats that as not ready.
// create_directories also succeeds when the directory already exists, so a kept directory is
// reused.
std::filesystem::path MakeDirectory(const Options& options, const std::string& name) {
  if (!options.smoke) {
    const std::filesystem::path path = options.root / name;
    std::error_code failed;
    std::filesystem::create_directories(path, failed);
    return failed ? std::filesystem::path() : path;
  }
  // mkdtemp rewrites the trailing XXXXXX inside the string's own buffer, so on success `pattern`
  // already names the new directory.
  std::string pattern = (options.root / (name + "-smoke-XXXXXX")).string();
  return mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern)
                                            : std::filesystem::path();
}

}  // namespace

int Main(int argc, char** argv, const std::function<int(const Options&)>& run,
         const ExtraFlags& extra) {
  benchmark::Initialize(&argc, argv);
  Options options;
  options.root = DefaultDataRoot();
  if (!ParseOptions(argc, argv, extra, options)) {
    // program_invocation_short_name is the GNU libc global holding the base name of argv[0].
    std::fprintf(stderr, "usage: %s [benchmark flags] [--smoke]%s [--data-dir=PATH]\n",
                 program_invocation_short_name, extra.usage.c_str());
    return 2;
  }
  const int result = run(options);
  benchmark::Shutdown();
  return result;
}

void Abort(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
  std::abort();
}

DataDirectory::DataDirectory(const Options& options, const std::string& name)
    : path_(MakeDirectory(options, name)), fresh_(options.smoke) {
  if (path_.empty()) {
    std::fprintf(stderr, "%s: cannot make a data directory in %s\n", program_invocation_short_name,
                 options.root.c_str());
    return;
  }
  lock_ = open((path_ / "bench.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (lock_ < 0) {
    std::fprintf(stderr, "%s: cannot lock %s\n", program_invocation_short_name, path_.c_str());
    return;
  }
  // Blocks until no other process holds the lock on this file, so runs sharing a directory take
  // turns. Its result is not checked, so Ready reflects only the open.
  flock(lock_, LOCK_EX);
}

DataDirectory::~DataDirectory() {
  // Closing the descriptor drops the flock before a smoke directory is removed.
  if (lock_ >= 0) close(lock_);
  std::error_code ignored;
  if (fresh_ && !path_.empty()) std::filesystem::remove_all(path_, ignored);
}

InDirectory::InDirectory(const std::filesystem::path& directory)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory);
}

InDirectory::~InDirectory() {
  std::filesystem::current_path(previous_);
}

benchmark::internal::Benchmark* Registrar::Add(const std::string& name, const char* label,
                                               Body body) const {
  auto* registered = benchmark::RegisterBenchmark(
      name.c_str(), [label, body = std::move(body)](benchmark::State& state) {
        body(state);
        // The label is set after the body runs, so it replaces any label the body set.
        state.SetLabel(label);
      });
  // With manual time, each iteration's time comes from the body's SetIterationTime calls.
  registered->UseManualTime()->Unit(unit_);
  if (smoke_) registered->Iterations(smokeIterations_);
  return registered;
}

Reporter::Reporter() : display_(benchmark::CreateDefaultDisplayReporter()) {}

bool Reporter::ReportContext(const Context& context) {
  return display_->ReportContext(context);
}

void Reporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    const bool measured = run.iterations > 0;
    // An iteration run with zero iterations counts as an error, just like a run that reported one.
    if (run.error_occurred || (run.run_type == Run::RT_Iteration && !measured)) {
      ++errors_;
    } else if ((run.run_type == Run::RT_Iteration || run.aggregate_name == "median") && measured) {
      const std::string name =
          run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      // For example, 2 seconds over 1000 iterations is stored as 0.002.
      seconds_[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
      for (const auto& [counter, value] : run.counters)
        counters_[name + ":" + counter] = value.value;
    }
  }
  display_->ReportRuns(runs);
}

void Reporter::Finalize() {
  display_->Finalize();
}

double Reporter::Seconds(const std::string& name) const {
  const auto found = seconds_.find(name);
  return found == seconds_.end() ? 0 : found->second;
}

double Reporter::Counter(const std::string& name, const std::string& counter) const {
  const auto found = counters_.find(name + ":" + counter);
  return found == counters_.end() ? 0 : found->second;
}

double Ratio(double time, double baseline) {
  // A time of 0.003 over a baseline of 0.002 gives 1.5. A zero baseline gives 0 instead of a
  // division by zero.
  return baseline > 0 ? time / baseline : 0;
}

const char* Verdict(double ratio, double limit) {
  // With a limit of 2, a ratio of 1.5 is "met" and 2.5 is "MISSED".
  return ratio == 0 ? "not measured" : ratio <= limit ? "met" : "MISSED";
}

int RunBenchmarks(Reporter& reporter) {
  // Flushing on both sides keeps the program's own printf output from interleaving with the
  // reporter's.
  std::fflush(stdout);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fflush(stdout);
  return reporter.Errors() == 0 ? 0 : 1;
}

int RunBenchmarks() {
  Reporter reporter;
  return RunBenchmarks(reporter);
}

}  // namespace bench
