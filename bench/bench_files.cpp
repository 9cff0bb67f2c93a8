// The file driver against raw SQLite over the same generated school files in one run:
// each BM_X beside its BM_X_Baseline, which runs prepared statements on the same file and
// reads the same columns, in the same order, into a plain struct. The program ends with
// a table of time per operation, ratio and target.
// Flags besides Google Benchmark's: --smoke (tiny data in a fresh directory, one
// iteration each; checks no time), --students=N, --seed=N, --data-dir=PATH (the
// directory the data directory goes in; /dev/shm when present, else /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_main.h"
#include "bench/raw_sql.h"
#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/files/transaction.h"
#include "runtime/files/view.h"
#include "school/dictionary/files.h"
#include "school/dictionary/sample_data.h"

namespace {

// Upper bound on lookups per GetByKey iteration; MakeInputs takes the smaller of this and the
// student count, so 200 smoke students give 200 lookups.
constexpr int32_t kGets = 100'000;
// This is also the size of the prepared batch, so each AddWithFiveKeys iteration commits 1000 new
// students and reports 1000 ops.
constexpr int kAddBatch = 1000;  // records per transaction
// Used for --smoke when --students is not given; Run otherwise defaults to 100 000.
constexpr int32_t kSmokeStudents = 200;

// The program's own flags.
struct Data {
  int32_t students = 0;  // 0: by the run's kind
  // Seeds the generated school data; MakeInputs derives its own random stream from it.
  uint64_t seed = 1;
};

// The raw twins' statements on the driver's own connection, finalized before it closes.
struct RawStatements {
  // The driver's own connection handle, set by PrepareRaw; it is not closed here.
  sqlite3* db = nullptr;
  sqlite3_stmt* scan = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* removeAdded = nullptr;
  sqlite3_stmt* filteredStudents = nullptr;
  sqlite3_stmt* classEnrollments = nullptr;
  sqlite3_stmt* twoJoins = nullptr;

  RawStatements() = default;
  RawStatements(const RawStatements&) = delete;
  RawStatements& operator=(const RawStatements&) = delete;
  // Finalizes every statement, prepared or not; sqlite3_finalize on a null pointer does nothing,
  // so a setup that failed midway is still torn down. Copying is deleted so that each statement is
  // finalized once.
  ~RawStatements() {
    for (sqlite3_stmt* statement :
         {scan, get, insert, removeAdded, filteredStudents, classEnrollments, twoJoins}) {
      sqlite3_finalize(statement);
    }
  }
};

// What every benchmark of the run shares.
struct Bench {
  // Sizes the data and every expected count; it is set in RunIn before anything else.
  school::SchoolSize size;
  std::vector<int32_t> getNumbers;           // random student numbers
  std::vector<school::StudentValues> batch;  // one transaction of new students
  int64_t filteredRows = 0;                  // what the raw filtered scan gives
  RawStatements raw;
};

// The plain structs the raw twins read into.
struct EnrollmentRow {
  // The field order follows kEnrollmentColumns, which ReadEnrollment reads at offsets 0 to 6 from
  // its first column.
  int64_t id = 0;
  int64_t version = 0;
  int32_t studentNumber = 0;
  int32_t classNumber = 0;
  int16_t midtermExam = 0;
  int16_t finalExam = 0;
  int16_t termPaper = 0;
};

struct StudentRow {
  int64_t id = 0;
  int64_t version = 0;
  school::StudentValues values;
  // ReadStudent puts the PHOTOGRAPH blob here, not into values.
  std::string photograph;
};

struct ClassRow {
  int64_t id = 0;
  int64_t version = 0;
  int32_t classNumber = 0;
  int32_t courseNumber = 0;
  int32_t teacherNumber = 0;
  int32_t roomNumber = 0;
  std::string scheduledTime;
};

struct ClassEnrollmentRow {
  // Mirrors a ClassEnrollmentView row: the class columns come first, then the joined enrollment's,
  // as ReadClass and then ReadEnrollment read them.
  ClassRow klass;
  EnrollmentRow enrollment;
};

struct EnrollmentJoinRow {
  // Mirrors a TwoJoinsView row in the raw query's column order: enrollment, then student, then
  // class.
  EnrollmentRow enrollment;
  StudentRow student;
  ClassRow klass;
};

// The driver's side of the view rows: all fields of every file, as the raw twins read.
const rt::ViewDeclaration& FilteredStudentsView() {
  // Built on first call and shared by every later call; a single-file view whose order and filter
  // FilteredViewScan sets.
  static const rt::ViewDeclaration view({.primary = &school::Students()});
  return view;
}

const rt::ViewDeclaration& ClassEnrollmentView() {
  // Each class joined to its enrollments through the ENR:SeqStu key, linked by the class's number.
  static const rt::ViewDeclaration view({
      .primary = &school::Classes(),
      .joins = {{.file = &school::Enrollment(), .key = "ENR:SeqStu", .links = {"CLA:ClassNumber"}}},
  });
  return view;
}

const rt::ViewDeclaration& TwoJoinsView() {
  // Each enrollment joined to its student and to its class, each through that file's number key.
  static const rt::ViewDeclaration view({
      .primary = &school::Enrollment(),
      .joins = {{.file = &school::Students(),
                 .key = "STU:KeyStudentNumber",
                 .links = {"ENR:StudentNumber"}},
                {.file = &school::Classes(),
                 .key = "CLA:KeyClassNumber",
                 .links = {"ENR:ClassNumber"}}},
  });
  return view;
}

// UPPER on both sides makes the name test case-blind, to match the raw twin's collated comparison;
// the GRADYEAR term leaves out one graduation year.
constexpr const char* kStudentsFilter =
    "UPPER(STU:LASTNAME) >= UPPER('M') AND STU:GRADYEAR <> 2005";
// The raw twin's WHERE e."StudentNumber" <> 0 likewise drops the classes for which the join found
// no enrollment.
constexpr const char* kClassesFilter = "ENR:StudentNumber <> 0";

// Every student column after id and version, in the order ReadStudent and BindStudent expect:
// NUMBER is read at offset 2 and bound as ?1, PHOTOGRAPH at offset 13 and as ?12.
constexpr std::string_view kStudentColumns =
    R"("NUMBER", "FIRSTNAME", "LASTNAME", "ADDRESS", "ADDRESS2", "CITY", "STATE", "ZIP", )"
    R"("TELEPHONE", "Major", "GRADYEAR", "PHOTOGRAPH")";

// ---- the table printed at the end

struct Row {
  const char* name;
  const char* title;
  const char* target;
  double limit;  // 0: reported, no target
};

// Each name is looked up as it stands for the driver, and with _Baseline appended for its raw
// twin.
constexpr Row kRows[] = {
    {"BM_KeyOrderScan", "key-order scan", "<= 2.0x", 2.0},
    {"BM_GetByKey", "get by key", "<= 2.0x", 2.0},
    {"BM_AddWithFiveKeys", "add with 5 keys", "<= 1.5x", 1.5},
    {"BM_FilteredViewScan", "filtered view scan", "reported", 0},
    {"BM_TwoJoins", "two joins", "reported", 0},
};

// Real time per record read or written, in nanoseconds; 0 when not measured.
double PerOp(const bench::Reporter& reporter, const std::string& name) {
  // The ops counter is what Finish set per iteration; if reporter.Seconds gives 0.05 for an ops
  // counter of 100 000, the result is 500 ns.
  const double ops = reporter.Counter(name, "ops");
  return ops > 0 ? reporter.Seconds(name) * 1e9 / ops : 0;
}

void PrintTable(std::FILE* out, const bench::Reporter& reporter) {
  std::fprintf(out, "\n%-20s %14s %14s %8s  %s\n", "benchmark", "driver/op", "raw/op", "ratio",
               "target");
  for (const Row& row : kRows) {
    const double driver = PerOp(reporter, row.name);
    const double raw = PerOp(reporter, std::string(row.name) + "_Baseline");
    // A row whose driver or raw side did not run, or reported no ops, prints dashes instead of a
    // ratio.
    if (driver == 0 || raw == 0) {
      std::fprintf(out, "%-20s %14s %14s %8s  %s (not measured)\n", row.title, "-", "-", "-",
                   row.target);
      continue;
    }
    const double ratio = driver / raw;
    // For example, 300 ns against 200 ns gives 1.50, which is met for a 2.0 limit and for a 1.5
    // limit; a row with limit 0 shows only the ratio.
    const char* verdict = row.limit == 0 ? "" : ratio <= row.limit ? " met" : " MISSED";
    std::fprintf(out, "%-20s %11.1f ns %11.1f ns %8.2f  %s%s\n", row.title, driver, raw, ratio,
                 row.target, verdict);
  }
  std::fprintf(out, "(real time per record read or written)\n");
}

// ---- benchmarks

// Every benchmark counts what it did: a wrong count is an error, never a time.
void Finish(benchmark::State& state, int64_t done, int64_t expected, int64_t opsPerIteration,
            const char* label) {
  // The runtime's last error text is appended to the skip message, so a shortfall shows why a
  // driver call failed.
  if (done != expected) {
    const std::string message =
        "did " + std::to_string(done) + " of " + std::to_string(expected) + ": " + rt::ErrorText();
    state.SkipWithError(message.c_str());
  }
  // ops is per iteration, so PerOp can turn the time per iteration into time per record.
  state.counters["ops"] = static_cast<double>(opsPerIteration);
  state.SetLabel(label);
}

void KeyOrderScan(benchmark::State& state, Bench& bench) {
  rt::FileInstance& file = rt::ThreadFile(school::Enrollment());
  // BufferAs gives the file's record buffer, which Next fills, so reading StudentNumber on each
  // row touches the fetched data.
  const auto& record = file.BufferAs<school::EnrollmentRecord>();
  const rt::KeyInstance& key = file.Key("ENR:StuSeq");
  int64_t rows = 0;
  for (auto _ : state) {
    // rows restarts each iteration, so Finish checks the count of one full pass.
    rows = 0;
    // Set positions at the start of the ENR:StuSeq order; Next then walks every enrollment in it.
    file.Set(key);
    while (file.Next()) {
      benchmark::DoNotOptimize(record.StudentNumber);
      ++rows;
    }
  }
  Finish(state, rows, bench.size.Enrollments(), bench.size.Enrollments(), "target <= 2.0x");
}

// Each reader takes the columns from `first` on and tells where the next file's start.
int ReadEnrollment(sqlite3_stmt* statement, EnrollmentRow& row, int first = 0) {
  row.id = sqlite3_column_int64(statement, first);
  row.version = sqlite3_column_int64(statement, first + 1);
  row.studentNumber = sqlite3_column_int(statement, first + 2);
  row.classNumber = sqlite3_column_int(statement, first + 3);
  row.midtermExam = static_cast<int16_t>(sqlite3_column_int(statement, first + 4));
  row.finalExam = static_cast<int16_t>(sqlite3_column_int(statement, first + 5));
  row.termPaper = static_cast<int16_t>(sqlite3_column_int(statement, first + 6));
  // Returns the next free column: with first 0 this is 7, where a joined file's columns begin.
  return first + 7;
}

void KeyOrderScanBaseline(benchmark::State& state, Bench& bench) {
  sqlite3_stmt* statement = bench.raw.scan;
  EnrollmentRow row;
  int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    // The statement is stepped to its end and then reset, so the next iteration starts the scan
    // again.
    while (sqlite3_step(statement) == SQLITE_ROW) {
      ReadEnrollment(statement, row);
      benchmark::DoNotOptimize(row);
      ++rows;
    }
    sqlite3_reset(statement);
  }
  Finish(state, rows, bench.size.Enrollments(), bench.size.Enrollments(), "raw twin");
}

void GetByKey(benchmark::State& state, Bench& bench) {
  rt::FileInstance& file = rt::ThreadFile(school::Students());
  auto& record = file.BufferAs<school::StudentRecord>();
  const rt::KeyInstance& key = file.Key("STU:KeyStudentNumber");
  const auto gets = static_cast<int64_t>(bench.getNumbers.size());
  int64_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const int32_t number : bench.getNumbers) {
      // Setting the key field in the buffer tells Get what to find; a miss leaves found short, and
      // Finish reports it.
      record.Number = number;
      found += file.Get(key) ? 1 : 0;
    }
  }
  Finish(state, found, gets, gets, "target <= 2.0x");
}

void ReadText(sqlite3_stmt* statement, int column, std::string& text) {
  // A NULL column reads as empty; the byte count is taken after the text call, so it measures the
  // text just fetched.
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  text.assign(data == nullptr ? "" : data,
              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

int ReadStudent(sqlite3_stmt* statement, StudentRow& row, int first = 0) {
  row.id = sqlite3_column_int64(statement, first);
  row.version = sqlite3_column_int64(statement, first + 1);
  row.values.number = sqlite3_column_int(statement, first + 2);
  ReadText(statement, first + 3, row.values.firstName);
  ReadText(statement, first + 4, row.values.lastName);
  ReadText(statement, first + 5, row.values.address);
  ReadText(statement, first + 6, row.values.address2);
  ReadText(statement, first + 7, row.values.city);
  ReadText(statement, first + 8, row.values.state);
  row.values.zip = sqlite3_column_int(statement, first + 9);
  ReadText(statement, first + 10, row.values.telephone);
  row.values.major = sqlite3_column_int(statement, first + 11);
  row.values.gradYear = sqlite3_column_int(statement, first + 12);
  // The photograph is a blob and may hold zero bytes, so it is copied by its byte count and not as
  // a C string.
  const auto* photograph = static_cast<const char*>(sqlite3_column_blob(statement, first + 13));
  row.photograph.assign(photograph == nullptr ? "" : photograph,
                        static_cast<std::size_t>(sqlite3_column_bytes(statement, first + 13)));
  return first + 14;
}

int ReadClass(sqlite3_stmt* statement, ClassRow& row, int first = 0) {
  row.id = sqlite3_column_int64(statement, first);
  row.version = sqlite3_column_int64(statement, first + 1);
  row.classNumber = sqlite3_column_int(statement, first + 2);
  row.courseNumber = sqlite3_column_int(statement, first + 3);
  row.teacherNumber = sqlite3_column_int(statement, first + 4);
  row.roomNumber = sqlite3_column_int(statement, first + 5);
  ReadText(statement, first + 6, row.scheduledTime);
  return first + 7;
}

void GetByKeyBaseline(benchmark::State& state, Bench& bench) {
  sqlite3_stmt* statement = bench.raw.get;
  const auto gets = static_cast<int64_t>(bench.getNumbers.size());
  StudentRow row;
  int64_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const int32_t number : bench.getNumbers) {
      // The reset comes before each bind because the previous lookup's step left the statement on
      // a row.
      sqlite3_reset(statement);
      sqlite3_bind_int(statement, 1, number);
      if (sqlite3_step(statement) == SQLITE_ROW) {
        ReadStudent(statement, row);
        benchmark::DoNotOptimize(row);
        ++found;
      }
    }
    // A final reset leaves the statement idle between iterations.
    sqlite3_reset(statement);
  }
  Finish(state, found, gets, gets, "raw twin");
}

// The records a run added go again (untimed), so the data stays as generated.
void RemoveAdded(Bench& bench) {
  sqlite3_stmt* statement = bench.raw.removeAdded;
  // Every added number is above the generated count: for example, 100 000 students and three
  // 1000-record iterations add 100 001 to 103 000, and all of them are deleted here. Results are
  // not checked, as this runs untimed after the loop.
  sqlite3_bind_int(statement, 1, bench.size.students);
  sqlite3_exec(bench.raw.db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_exec(bench.raw.db, "COMMIT", nullptr, nullptr, nullptr);
}

void AddWithFiveKeys(benchmark::State& state, Bench& bench) {
  rt::FileInstance& file = rt::ThreadFile(school::Students());
  auto& record = file.BufferAs<school::StudentRecord>();
  // Numbers keep climbing across iterations, so no add collides with an earlier one or with a
  // generated student.
  int32_t number = bench.size.students;
  int64_t added = 0;
  for (auto _ : state) {
    // Each iteration is one transaction over the Students file, waiting up to the runtime's lock
    // timeout.
    rt::BeginTransaction(std::chrono::milliseconds(rt::kLockTimeoutMs), {&file});
    for (const school::StudentValues& values : bench.batch) {
      // FillStudent sets the record's fields and the photograph goes through the file's blob; the
      // number is then replaced with a fresh one.
      FillStudent(record, values);
      file.Blob() = values.photograph;
      record.Number = ++number;
      added += file.Add() ? 1 : 0;
    }
    // A failed commit discards the count so far, so the total can no longer match and Finish
    // reports an error.
    if (!rt::Commit()) added = -1;
  }
  RemoveAdded(bench);
  const auto batch = static_cast<int64_t>(bench.batch.size());
  // added is never reset, so the expected total is iterations times the batch size.
  Finish(state, added, state.iterations() * batch, batch, "target <= 1.5x");
}

void BindText(sqlite3_stmt* statement, int parameter, const std::string& text) {
  // SQLITE_STATIC binds without copying, so the string must stay alive and unchanged until the
  // statement is stepped.
  sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()),
                    SQLITE_STATIC);
}

void BindStudent(sqlite3_stmt* statement, const school::StudentValues& values) {
  sqlite3_bind_int(statement, 1, values.number);
  BindText(statement, 2, values.firstName);
  BindText(statement, 3, values.lastName);
  BindText(statement, 4, values.address);
  BindText(statement, 5, values.address2);
  BindText(statement, 6, values.city);
  BindText(statement, 7, values.state);
  sqlite3_bind_int(statement, 8, values.zip);
  BindText(statement, 9, values.telephone);
  sqlite3_bind_int(statement, 10, values.major);
  sqlite3_bind_int(statement, 11, values.gradYear);
  sqlite3_bind_blob(statement, 12, values.photograph.data(),
                    static_cast<int>(values.photograph.size()), SQLITE_STATIC);
}

void AddWithFiveKeysBaseline(benchmark::State& state, Bench& bench) {
  sqlite3_stmt* statement = bench.raw.insert;
  school::StudentValues values;
  int32_t number = bench.size.students;
  int64_t added = 0;
  for (auto _ : state) {
    sqlite3_exec(bench.raw.db, "BEGIN", nullptr, nullptr, nullptr);
    for (const school::StudentValues& next : bench.batch) {
      // The values are copied from the batch so the number can be replaced; the copy outlives the
      // step, as its SQLITE_STATIC binds require.
      values = next;
      values.number = ++number;
      BindStudent(statement, values);
      // Each step should insert one row; anything but SQLITE_DONE leaves the count short.
      added += sqlite3_step(statement) == SQLITE_DONE ? 1 : 0;
      sqlite3_reset(statement);
    }
    // As in AddWithFiveKeys, a failed commit makes the total impossible to match.
    if (sqlite3_exec(bench.raw.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) added = -1;
  }
  RemoveAdded(bench);
  const auto batch = static_cast<int64_t>(bench.batch.size());
  Finish(state, added, state.iterations() * batch, batch, "raw twin");
}

// Every row of a view from Set on.
int64_t ReadView(rt::ViewInstance& view, const rt::Long& touched) {
  int64_t rows = 0;
  // A failed Set returns -1, which no expected count equals.
  if (!view.Set()) return -1;
  while (view.Next()) {
    // touched is a field of a file buffer that the view fills, read on each row so the row's data
    // is used.
    benchmark::DoNotOptimize(static_cast<int32_t>(touched));
    ++rows;
  }
  return rows;
}

// Both scans of the row, one after the other, counted together.
void FilteredViewScan(benchmark::State& state, Bench& bench) {
  rt::ViewInstance& students = rt::ThreadView(FilteredStudentsView());
  rt::ViewInstance& classes = rt::ThreadView(ClassEnrollmentView());
  students.SetOrder(rt::ThreadFile(school::Students()).Key("STU:KeyLastName"));
  students.SetFilter(kStudentsFilter);
  classes.SetOrder(rt::ThreadFile(school::Classes()).Key("CLA:KeyClassNumber"));
  classes.SetFilter(kClassesFilter);
  const auto& student = rt::ThreadFile(school::Students()).BufferAs<school::StudentRecord>();
  const auto& enrollment =
      rt::ThreadFile(school::Enrollment()).BufferAs<school::EnrollmentRecord>();
  // filteredRows comes from the raw filtered scan run once in RunIn, so the driver's filter must
  // pass exactly the rows that SQLite's WHERE passes.
  const int64_t expected = bench.filteredRows + bench.size.Enrollments();
  int64_t rows = 0;
  for (auto _ : state) {
    // One iteration reads both views in full, and their row counts are added together.
    rows = ReadView(students, student.Number) + ReadView(classes, enrollment.StudentNumber);
  }
  Finish(state, rows, expected, expected, "reported");
}

// The raw filtered scans; counts what the students' part gives.
int64_t StepFilteredStudents(sqlite3_stmt* statement, StudentRow& row) {
  int64_t rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    ReadStudent(statement, row);
    benchmark::DoNotOptimize(row);
    ++rows;
  }
  sqlite3_reset(statement);
  return rows;
}

void FilteredViewScanBaseline(benchmark::State& state, Bench& bench) {
  const int64_t expected = bench.filteredRows + bench.size.Enrollments();
  StudentRow student;
  ClassEnrollmentRow row;
  int64_t rows = 0;
  for (auto _ : state) {
    // The students' part resets its own statement; the class part is stepped and reset below.
    rows = StepFilteredStudents(bench.raw.filteredStudents, student);
    sqlite3_stmt* statement = bench.raw.classEnrollments;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      // The class columns come first; ReadClass returns 7, where the enrollment's columns start.
      ReadEnrollment(statement, row.enrollment, ReadClass(statement, row.klass));
      benchmark::DoNotOptimize(row);
      ++rows;
    }
    sqlite3_reset(statement);
  }
  Finish(state, rows, expected, expected, "raw twin");
}

void TwoJoins(benchmark::State& state, Bench& bench) {
  rt::ViewInstance& view = rt::ThreadView(TwoJoinsView());
  // The view walks in the enrollment key order, as the raw twin's ORDER BY does.
  view.SetOrder(rt::ThreadFile(school::Enrollment()).Key("ENR:StuSeq"));
  const auto& klass = rt::ThreadFile(school::Classes()).BufferAs<school::ClassRecord>();
  int64_t rows = 0;
  for (auto _ : state)
    rows = ReadView(view, klass.ClassNumber);
  Finish(state, rows, bench.size.Enrollments(), bench.size.Enrollments(), "reported");
}

void TwoJoinsBaseline(benchmark::State& state, Bench& bench) {
  sqlite3_stmt* statement = bench.raw.twoJoins;
  EnrollmentJoinRow row;
  int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      // Read from the inside out: the enrollment from column 0 returns 7, the student from 7
      // returns 21, and the class starts at 21.
      ReadClass(statement, row.klass,
                ReadStudent(statement, row.student, ReadEnrollment(statement, row.enrollment)));
      benchmark::DoNotOptimize(row);
      ++rows;
    }
    sqlite3_reset(statement);
  }
  Finish(state, rows, bench.size.Enrollments(), bench.size.Enrollments(), "raw twin");
}

void Register(Bench& bench, bool smoke) {
  using Function = void (*)(benchmark::State&, Bench&);
  // Each driver benchmark is listed just before its raw twin, so each pair registers together.
  const std::pair<const char*, Function> benchmarks[] = {
      {"BM_KeyOrderScan", KeyOrderScan},
      {"BM_KeyOrderScan_Baseline", KeyOrderScanBaseline},
      {"BM_GetByKey", GetByKey},
      {"BM_GetByKey_Baseline", GetByKeyBaseline},
      {"BM_AddWithFiveKeys", AddWithFiveKeys},
      {"BM_AddWithFiveKeys_Baseline", AddWithFiveKeysBaseline},
      {"BM_FilteredViewScan", FilteredViewScan},
      {"BM_FilteredViewScan_Baseline", FilteredViewScanBaseline},
      {"BM_TwoJoins", TwoJoins},
      {"BM_TwoJoins_Baseline", TwoJoinsBaseline},
  };
  for (const auto& [name, function] : benchmarks) {
    auto* registered = benchmark::RegisterBenchmark(
        name, [function = function, &bench](benchmark::State& state) { function(state, bench); });
    registered->Unit(benchmark::kMillisecond)->UseRealTime();
    // A smoke run does one iteration each, so only the counts are checked.
    if (smoke) registered->Iterations(1);
  }
}

// ---- setup

bool Prepare(sqlite3* db, const std::string& sql, sqlite3_stmt*& statement, std::string& error) {
  // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept a long time, as these are
  // for the whole run.
  if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) ==
      SQLITE_OK) {
    return true;
  }
  // The failing SQL follows SQLite's own message, so the error names the statement.
  error = std::string(sqlite3_errmsg(db)) + ": " + sql;
  return false;
}

constexpr std::string_view kEnrollmentColumns =
    R"(id, version, "StudentNumber", "ClassNumber", "MidtermExam", "FinalExam", "TermPaper")";
constexpr std::string_view kClassColumns =
    R"(id, version, "ClassNumber", "CourseNumber", "TeacherNumber", "ROOMNUMBER", "SCHEDULEDTIME")";

// The columns, each prefixed with a table's alias.
std::string Qualified(std::string_view columns, const std::string& alias) {
  std::string qualified;
  // Splits on ", " and prefixes each piece: ("id, version", "e") gives "e.id, e.version", with
  // start going 0, 4, then 13, past the end at 11.
  for (std::size_t start = 0; start < columns.size();) {
    const std::size_t comma = std::min(columns.find(", ", start), columns.size());
    if (!qualified.empty()) qualified += ", ";
    qualified += alias + "." + std::string(columns.substr(start, comma - start));
    start = comma + 2;
  }
  return qualified;
}

// The view rows' twins: the filtered scans (the name's folding is the column's collation)
// and the outer joins, in the views' orders.
bool PrepareRawViews(RawStatements& raw, std::string& error) {
  const std::string enrollment = bench::TableOf(school::Enrollment());
  const std::string students = bench::TableOf(school::Students());
  const std::string classes = bench::TableOf(school::Classes());
  // The filtered students: the WHERE repeats the driver's filter without UPPER, ordered by
  // LASTNAME then id.
  const std::string filtered =
      "SELECT s.id, s.version, " + Qualified(kStudentColumns, "s") + " FROM " + students +
      R"( AS s INDEXED BY "key_KeyLastName" WHERE "LASTNAME" >= 'M' AND "GRADYEAR" <> 2005 )"
      R"(ORDER BY "LASTNAME", id)";
  // The join's own conditions restate the partial index's condition; the outer WHERE drops class 0
  // and classes with no enrollment.
  const std::string classEnrollments =
      "SELECT " + Qualified(kClassColumns, "c") + ", " + Qualified(kEnrollmentColumns, "e") +
      " FROM " + classes + R"( AS c INDEXED BY "key_KeyClassNumber" LEFT JOIN )" + enrollment +
      R"( AS e INDEXED BY "key_SeqStu" ON e."ClassNumber" = c."ClassNumber" AND )"
      R"((e."ClassNumber" <> 0 OR e."StudentNumber" <> 0) WHERE c."ClassNumber" <> 0 AND )"
      R"(e."StudentNumber" <> 0 ORDER BY c."ClassNumber", c.id, e."StudentNumber", e.id)";
  // Each enrollment brings its student and its class through outer joins, so an enrollment with no
  // matching student or class still appears, with NULL columns.
  const std::string twoJoins =
      "SELECT " + Qualified(kEnrollmentColumns, "e") + ", s.id, s.version, " +
      Qualified(kStudentColumns, "s") + ", " + Qualified(kClassColumns, "c") + " FROM " +
      enrollment + R"( AS e INDEXED BY "key_StuSeq" LEFT JOIN )" + students +
      R"( AS s INDEXED BY "key_KeyStudentNumber" ON s."NUMBER" = e."StudentNumber" AND )"
      R"(s."NUMBER" <> 0 LEFT JOIN )" +
      classes +
      R"( AS c INDEXED BY "key_KeyClassNumber" ON c."ClassNumber" = e."ClassNumber" AND )"
      R"(c."ClassNumber" <> 0 WHERE (e."StudentNumber" <> 0 OR e."ClassNumber" <> 0) )"
      R"(ORDER BY e."StudentNumber", e."ClassNumber", e.id)";
  // Each query is checked by UsesIndexWithoutSort before any is prepared; the chain stops at the
  // first failure and leaves its message in error.
  return bench::UsesIndexWithoutSort(raw.db, filtered, error) &&
         bench::UsesIndexWithoutSort(raw.db, classEnrollments, error) &&
         bench::UsesIndexWithoutSort(raw.db, twoJoins, error) &&
         Prepare(raw.db, filtered, raw.filteredStudents, error) &&
         Prepare(raw.db, classEnrollments, raw.classEnrollments, error) &&
         Prepare(raw.db, twoJoins, raw.twoJoins, error);
}

// The raw twins write what a program would by hand; the WHERE terms repeat the partial
// indexes' conditions, without which SQLite cannot use them.
bool PrepareRaw(RawStatements& raw, std::string& error) {
  const std::string enrollment = bench::TableOf(school::Enrollment());
  const std::string students = bench::TableOf(school::Students());
  const std::string columns(kStudentColumns);
  const std::string scan =
      R"(SELECT id, version, "StudentNumber", "ClassNumber", "MidtermExam", "FinalExam", )"
      R"("TermPaper" FROM )" +
      enrollment +
      R"( WHERE ("StudentNumber" <> 0 OR "ClassNumber" <> 0) ORDER BY "StudentNumber", )"
      R"("ClassNumber")";
  const std::string get = "SELECT id, version, " + columns + " FROM " + students +
                          R"( WHERE "NUMBER" <> 0 AND "NUMBER" = ?1)";
  const std::string insert = "INSERT INTO " + students + "(version, " + columns +
                             ") VALUES(1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
  const std::string remove = "DELETE FROM " + students + R"( WHERE "NUMBER" > ?1)";
  // The raw twins run on the driver's own connection, so both sides read the same database state.
  raw.db = rt::ThreadConnection()->Handle();
  return bench::UsesIndexWithoutSort(raw.db, scan, error) &&
         bench::UsesIndexWithoutSort(raw.db, get, error) &&
         Prepare(raw.db, scan, raw.scan, error) && Prepare(raw.db, get, raw.get, error) &&
         Prepare(raw.db, insert, raw.insert, error) &&
         Prepare(raw.db, remove, raw.removeAdded, error) && PrepareRawViews(raw, error);
}

void MakeInputs(Bench& bench, uint64_t seed) {
  // Seeded from seed + 1, so the same --seed gives the same lookups and batch on every run.
  std::mt19937_64 random(seed + 1);
  std::uniform_int_distribution<int32_t> student(1, bench.size.students);
  // Lookups are drawn, with repeats allowed, from 1 to the student count.
  bench.getNumbers.resize(std::min(kGets, bench.size.students));
  for (int32_t& number : bench.getNumbers)
    number = student(random);
  for (int n = 0; n < kAddBatch; ++n)
    bench.batch.push_back(school::MakeStudent(random, 0, bench.size));
}

// In the data directory, with the files generated (or kept) and open.
int RunIn(const bench::Options& options, const Data& data) {
  // Bench lives only as long as RunIn, so its destructor finalizes the raw statements before Run
  // closes the thread's files.
  Bench bench;
  bench.size = school::SchoolSize::ForStudents(data.students);
  std::string error;
  if (!school::EnsureSchoolData(bench.size, data.seed, error)) {
    std::fprintf(stderr, "bench_files: generating the data: %s\n", error.c_str());
    return 1;
  }
  // All three files are opened before the raw statements are prepared on the thread's connection.
  for (rt::FileInstance* file :
       {&rt::ThreadFile(school::Enrollment()), &rt::ThreadFile(school::Students()),
        &rt::ThreadFile(school::Classes())}) {
    if (!file->Open()) {
      std::fprintf(stderr, "bench_files: opening %s: %s\n", file->Name().c_str(),
                   rt::ErrorText().c_str());
      return 1;
    }
  }
  if (!PrepareRaw(bench.raw, error)) {
    std::fprintf(stderr, "bench_files: %s\n", error.c_str());
    return 1;
  }
  for (const rt::ViewDeclaration* view :
       {&FilteredStudentsView(), &ClassEnrollmentView(), &TwoJoinsView()}) {
    if (!rt::ThreadView(*view).Open()) {
      std::fprintf(stderr, "bench_files: opening a view: %s\n", rt::ErrorText().c_str());
      return 1;
    }
  }
  StudentRow student;
  // Run once, untimed, to learn how many students the filter passes; FilteredViewScan expects
  // exactly this count from the driver.
  bench.filteredRows = StepFilteredStudents(bench.raw.filteredStudents, student);
  MakeInputs(bench, data.seed);
  // Registration comes after every input exists, because the benchmarks read bench by reference.
  Register(bench, options.smoke);
  std::printf("school data: %d students, %" PRId64 " enrollments, seed %" PRIu64 ", in %s\n",
              bench.size.students, bench.size.Enrollments(), data.seed,
              std::filesystem::current_path().c_str());
  bench::Reporter reporter;
  const int result = bench::RunBenchmarks(reporter);
  PrintTable(stdout, reporter);
  return result;
}

int Run(const bench::Options& options, Data data) {
  // 0 means the flag was not given: 200 students for a smoke run, 100 000 otherwise.
  if (data.students == 0) data.students = options.smoke ? kSmokeStudents : 100'000;
  const bench::DataDirectory directory(options, "rudazaro-school-data");
  if (!directory.Ready()) return 1;
  const bench::InDirectory here(directory.Path());
  const int result = RunIn(options, data);
  // Views are closed before the files they read from, and both close while here still holds the
  // data directory.
  rt::CloseThreadViews();
  rt::CloseThreadFiles();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  Data data;
  // take handles one of the program's own flags and returns whether it accepted it: --students=
  // needs a number of at least 1, so "--students=0" or non-numeric text is refused, while any
  // --seed= value is taken and non-digits read as 0.
  const auto take = [&data](std::string_view flag) {
    const auto value = [flag](std::string_view name) -> const char* {
      // A flag that starts with name yields the text after name; any other flag yields null.
      return flag.starts_with(name) ? flag.data() + name.size() : nullptr;
    };
    if (const char* students = value("--students=")) {
      data.students = static_cast<int32_t>(std::strtol(students, nullptr, 10));
      return data.students >= 1;
    }
    if (const char* seed = value("--seed=")) {
      data.seed = std::strtoull(seed, nullptr, 10);
      return true;
    }
    return false;
  };
  return bench::Main(argc, argv,
                     [&data](const bench::Options& options) { return Run(options, data); },
                     {" [--students=N] [--seed=N]", take});
}
