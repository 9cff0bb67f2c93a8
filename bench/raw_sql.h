// Raw SQLite on the file driver's own connection, for the benchmarks' baselines: the
// names of a record table and of a partial index's condition as the driver made them, and
// statements prepared once and run many times.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_main.h"
#include "bench/runtime_thread.h"
#include "runtime/files/declaration.h"
#include "runtime/files/file.h"

namespace bench {

// The files opened on the thread: their connection, null when one did not open
// (rt::ErrorText says why).
sqlite3* OpenFiles(std::initializer_list<const rt::FileDeclaration*> files);

// The file's record table on the thread's connection, as SQL names it.
std::string TableOf(const rt::FileDeclaration& declaration);

// The WHERE of a key's partial index as the driver made it ("1" when it has none): a query
// must repeat it to use the index.
std::string IndexCondition(sqlite3* db, const rt::FileDeclaration& declaration,
                           std::string_view index);

// The condition's columns named through the alias of their table, for a query that joins.
std::string Qualified(const std::string& condition, const std::string& alias);

// A column as text, empty for NULL.
std::string Text(sqlite3_stmt* statement, int column);

// False with the reason when SQLite would run the query with a table scan or a sort: a
// baseline without its index would make its ratio meaningless.
bool UsesIndexWithoutSort(sqlite3* db, const std::string& sql, std::string& error);

class Statement {
 public:
  using Row = std::function<void(sqlite3_stmt*)>;

  Statement() = default;
  // Prepared at once; a failure is printed and the statement then runs as an error.
  Statement(sqlite3* db, const std::string& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // False with the reason when it does not prepare.
  bool Prepare(sqlite3* db, const std::string& sql, std::string& error);
  // As Prepare, and false when the query would go without its index (UsesIndexWithoutSort).
  bool PrepareIndexed(sqlite3* db, const std::string& sql, std::string& error);
  sqlite3_stmt* operator*() const { return statement_; }

  // Runs from the start with the texts bound in order: each row's columns touched, then the
  // row handed to `row` (may be empty). The rows read, -1 on an error.
  int Run(const std::vector<std::string>& texts = {}, const Row& row = {});
  // The same with the number bound as ?1 when the statement takes a parameter.
  int Run(int64_t value, const Row& row = {});

 private:
  int Steps(const Row& row);

  sqlite3_stmt* statement_ = nullptr;
};

// One iteration of a baseline's statements, prepared once: the timed part answers the rows
// read (-1 on an error); what follows it, untimed, puts the data back.
struct RawIteration {
  std::function<int()> timed;
  std::function<void()> after = [] {};
};

// `body` on a runtime thread of its own in the directory, over `Raw`'s files (`Open` opens
// them and sets its connection `db`); false when they did not open. The statements `body`
// prepares are finalized before the files close. The program ends when the thread hangs.
template <typename Raw>
bool WithRaw(const std::filesystem::path& directory, std::chrono::seconds timeout,
             const std::function<void(Raw&)>& body) {
  const InDirectory here(directory);
  bool opened = false;
  const bool ended = RunOnThread(
      [&body, &opened] {
        {
          Raw raw;
          opened = raw.Open();
          if (opened) body(raw);
        }
        rt::CloseThreadFiles();
      },
      timeout);
  if (!ended) std::abort();
  return opened;
}

// A baseline's iterations over `Raw`'s files (as WithRaw); `prepare` makes the statements
// once.
template <typename Raw>
void RunRaw(benchmark::State& state, const std::filesystem::path& directory,
            std::chrono::seconds timeout, const std::function<RawIteration(Raw&)>& prepare) {
  const bool opened = WithRaw<Raw>(directory, timeout, [&state, &prepare](Raw& raw) {
    const RawIteration iteration = prepare(raw);
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      const int rows = iteration.timed();
      state.SetIterationTime(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      iteration.after();
      if (rows < 0) {
        state.SkipWithError(sqlite3_errmsg(raw.db));
        break;
      }
    }
  });
  if (!opened) state.SkipWithError("the files did not open");
}

}  // namespace bench
