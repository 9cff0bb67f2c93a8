// The benchmarks of the school's tree windows: the window started beside the test frame and
// driven as a user drives it, each action beside raw SQLite's same reads, and the run over a
// full school and one with a tenth of its data.
#pragma once

#include <benchmark/benchmark.h>
#include <errno.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_main.h"
#include "bench/raw_sql.h"
#include "bench/school_frame.h"
#include "school/dictionary/dictionary.h"

namespace bench {

inline constexpr int32_t kExplodeNodeKey = 0x228;   // Ctrl+Down
inline constexpr int32_t kCollapseNodeKey = 0x226;  // Ctrl+Up
inline constexpr std::chrono::seconds kTreeEndTimeout{300};

// A tree window: the caption it shows, its list, the procedure opening it.
struct TreeWindow {
  const char* caption;
  int list;
  void (*procedure)();
};

// The program with its tree window.
class TreeProgram : public SchoolFrame {
 public:
  explicit TreeProgram(const TreeWindow& window)
      : caption_(window.caption), list_(window.list), procedure_(window.procedure) {
    StartFrame();
  }

  bool Idle() { return driver.WaitIdle(std::chrono::seconds(120)); }
  bool Open() { return rt::StartThread(procedure_, 0) != 0 && Idle(); }
  bool Close() { return driver.Close(caption_) && Idle(); }
  bool ClickBox(int64_t entry) { return driver.ClickExpandBox(caption_, list_, entry) && Idle(); }
  bool OnRow(int64_t entry, int32_t key) {
    return driver.SelectRow(caption_, list_, entry) && driver.Key(caption_, key) && Idle();
  }
  int64_t Rows() const { return driver.FindControl(caption_, list_)->list->entries; }
  // Scrolls the list, when needed, so that the row is shown.
  bool Show(int64_t entry) {
    const std::vector<int64_t> shown = driver.ListShownEntries(caption_, list_);
    if (std::find(shown.begin(), shown.end(), entry) != shown.end()) return true;
    const rt::ListSnapshotPtr list = driver.FindControl(caption_, list_)->list;
    const int64_t last = std::max<int64_t>(1, list->lines - list->geometry.items + 1);
    return driver.ScrollListTo(caption_, list_, std::min(entry, last)) && Idle();
  }

 private:
  std::string caption_;
  int list_;
  void (*procedure_)();
};

// A generated school: its size, its name among the run's schools, its data directory.
struct TreeSchool {
  school::SchoolSize size;
  std::string name;
  std::filesystem::path directory;
};

// 2 000 courses, 1 000 teachers and 40 majors, and the classes and students given with ten
// enrollments each; in a smoke run a five-hundredth of the classes and a thousandth of the
// students, over 8 courses, 10 teachers and 4 majors.
template <typename School>
School MakeTreeSchool(bool smoke, int32_t classes, int32_t students, std::string name) {
  School school;
  school.name = std::move(name);
  school.size.students = smoke ? students / 1000 : students;
  school.size.classes = smoke ? classes / 500 : classes;
  school.size.enrollmentsPerStudent = std::min(10, school.size.classes);
  school.size.courses = smoke ? 8 : 2'000;
  school.size.teachers = smoke ? 10 : 1'000;
  school.size.majors = smoke ? 4 : 40;
  return school;
}

// The program running while the benchmarks run.
inline TreeProgram* program = nullptr;

// The window opened (timed) and closed again; it must show `rows` top rows.
inline void OpenAndClose(benchmark::State& state, const std::filesystem::path& directory,
                         int64_t rows) {
  const InDirectory here(directory);
  for (auto _ : state) {
    if (!Timed(state, [] { return program->Open(); })) break;
    if (program->Rows() != rows) {
      state.SkipWithError("the tree did not show every top row");
      break;
    }
    program->Close();
  }
}

// How a row is opened and closed again: its expand box, or Ctrl+Down and Ctrl+Up.
enum class Opening { Box, Keys };

// With the window open (and `before` done), the row opened (timed) and closed again, shown
// first when the list is scrolled away from it; the rows it opens must satisfy `shown`.
inline void OpenRow(benchmark::State& state, const std::filesystem::path& directory, int64_t row,
                    Opening how, const std::function<bool(int64_t rows)>& shown, const char* fault,
                    const std::function<void()>& before = {}) {
  const InDirectory here(directory);
  program->Open();
  if (before) before();
  const auto press = [row, how](int32_t key) {
    return how == Opening::Box ? program->ClickBox(row) : program->OnRow(row, key);
  };
  for (auto _ : state) {
    program->Show(row);
    if (!Timed(state, [&press] { return press(kExplodeNodeKey); })) break;
    if (!shown(program->Rows())) {
      state.SkipWithError(fault);
      break;
    }
    program->Show(row);
    press(kCollapseNodeKey);
  }
  program->Close();
}

// ---- the raw twins on the driver's own connection

// The school as both trees' baselines read it; under a class, its enrollments with their
// students and majors.
struct RawTreeSchool : RawSchoolFiles {
  std::string enrollmentByClass, studentByNumber, majorByNumber;

  bool Open() {
    if (!RawSchoolFiles::Open()) return false;
    enrollmentByClass = IndexCondition(db, school::Enrollment(), "key_SeqStu");
    studentByNumber = IndexCondition(db, school::Students(), "key_KeyStudentNumber");
    majorByNumber = IndexCondition(db, school::Majors(), "key_KeyNumber");
    return true;
  }

  // The probe for a closed row's first child: the first of the child table's rows, by the
  // key's index, whose column holds ?1.
  static std::string FirstChild(const std::string& table, const std::string& index,
                                const std::string& condition, const std::string& column) {
    return "SELECT id FROM " + table + " INDEXED BY \"" + index + "\" WHERE " + condition +
           " AND \"" + column + "\" = ?1 LIMIT 1";
  }

  // A class's enrollments with their students and majors.
  std::string Enrollments() const {
    return R"(SELECT e.*, s."NUMBER", s."FIRSTNAME", s."LASTNAME", s."ADDRESS", s."ADDRESS2", )"
           R"(s."CITY", s."STATE", s."ZIP", s."TELEPHONE", s."Major", s."GRADYEAR", m.* FROM )" +
           enrollment + R"( AS e INDEXED BY "key_SeqStu" LEFT JOIN )" + students +
           R"( AS s INDEXED BY "key_KeyStudentNumber" ON )" + Qualified(studentByNumber, "s") +
           R"( AND s."NUMBER" = e."StudentNumber" LEFT JOIN )" + majors +
           R"( AS m INDEXED BY "key_KeyNumber" ON )" + Qualified(majorByNumber, "m") +
           R"( AND m."NUMBER" = s."Major" WHERE )" + Qualified(enrollmentByClass, "e") +
           R"( AND e."ClassNumber" = ?1 ORDER BY e."ClassNumber", e."StudentNumber", e.id)";
  }
};

// The number, first after id and version, of a record read whole.
inline int64_t Number(sqlite3_stmt* row) {
  return sqlite3_column_int64(row, 2);
}

// A class opened: its enrollments.
inline RawIteration ClassRaw(RawTreeSchool& raw, int32_t klass) {
  auto enrollments = std::make_shared<Statement>(raw.db, raw.Enrollments());
  return {[enrollments, klass] { return enrollments->Run(klass); }};
}

// A row exploded: its classes (`classes` the query of a row's classes), then each class's
// enrollments; no row is left closed.
inline RawIteration ExplodedRaw(RawTreeSchool& raw, const std::string& classes, int32_t row) {
  auto classList = std::make_shared<Statement>(raw.db, classes);
  auto enrollments = std::make_shared<Statement>(raw.db, raw.Enrollments());
  return {[classList, enrollments, row] {
    std::vector<int64_t> numbers;
    int rows = classList->Run(row, [&numbers](sqlite3_stmt* r) { numbers.push_back(Number(r)); });
    for (const int64_t klass : numbers)
      rows += enrollments->Run(klass);
    return rows;
  }};
}

// ---- registering and running

// A user's action on the tree beside its raw twin over the baseline's files (`Raw`).
template <typename School, typename Raw>
struct TreeAction {
  const char* name;
  std::function<void(benchmark::State&, const School&)> window;
  std::function<RawIteration(Raw&, const School&)> raw;
};

// Each action on the school as BM_<name>, beside its raw twin as BM_<name>_Baseline.
template <typename School, typename Raw>
void AddAgainstRaw(const Registrar& benchmarks, const std::vector<TreeAction<School, Raw>>& actions,
                   const School& school) {
  for (const TreeAction<School, Raw>& action : actions) {
    const std::string name = std::string("BM_") + action.name;
    benchmarks.Add(
        name, "within 3x of raw SQLite",
        [window = action.window, &school](benchmark::State& state) { window(state, school); });
    benchmarks.Add(name + "_Baseline", "", [raw = action.raw, &school](benchmark::State& state) {
      RunRaw<Raw>(state, school.directory, kTreeEndTimeout,
                  [&raw, &school](Raw& r) { return raw(r, school); });
    });
  }
}

// The run: the full school and its tenth generated in their data directories (named by the
// prefix and the school's name), the program started with its tree window, what the
// benchmarks open found in the full school (`find`; false when it has none), then the
// benchmarks added and run. The exit status.
template <typename School>
int RunTreeBenchmarks(const Options& options, const std::string& prefix, const TreeWindow& window,
                      School tenth, School full, bool (*find)(School&),
                      void (*add)(const School& tenth, const School& full, const Registrar&)) {
  const DataDirectory tenthData(options, prefix + tenth.name);
  const DataDirectory fullData(options, prefix + full.name);
  if (!tenthData.Ready() || !fullData.Ready()) return 1;
  tenth.directory = tenthData.Path();
  full.directory = fullData.Path();
  constexpr uint64_t kSeed = 1;
  if (!EnsureSchool(tenth.directory, tenth.size, kSeed) ||
      !EnsureSchool(full.directory, full.size, kSeed)) {
    return 1;
  }
  TreeProgram running(window);
  program = &running;
  int result = 1;
  if (find(full)) {
    add(tenth, full, Registrar(options, benchmark::kMillisecond));
    result = RunBenchmarks();
  } else {
    std::fprintf(stderr, "%s: nothing to open in the school\n", program_invocation_short_name);
  }
  program = nullptr;
  return result;
}

}  // namespace bench
