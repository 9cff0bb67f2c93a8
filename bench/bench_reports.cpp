// The school's reports over a generated school of 2,000 courses, 20,000 classes, 20,000
// students and 200,000 enrollments, each run to a complete page list:
// - BM_<Report>: slices back to back (the hand clock still: one slice takes every record)
//   beside BM_<Report>_Baseline, raw SQLite reading the same rows with the same joins,
//   order and filter through prepared statements (target: at most 3x per detail);
// - BM_<Report>Timer: the progress window's timer driving slices of kSliceRows records,
//   the hand clock moved one interval whenever the program is idle (by the report's thread
//   as it goes to wait, so no round trip through the driver's thread comes between two
//   slices), beside the same report back to back (target: at most 1.1x);
// - BM_<Report>RealClock: the real clock and the real timer, beside back to back
//   (reported; its floor is the interval over the slice's budget, 1.25);
// - BM_StudentIDs per card beside the raw read of the students with their photographs
//   (reported).
// Counters: ns per detail, page-list bytes per page (0 for raw reads). Flags besides Google
// Benchmark's:
// --smoke (a tiny school in a fresh directory, one iteration each; checks no time),
// --data-dir=PATH (where the data directory goes; /dev/shm when present, else /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The runtime's picture header must come before the record fields (their type names).
#include "tests/runtime/ui/window_test_support.h"

#include "bench/bench_main.h"
#include "bench/raw_sql.h"
#include "bench/runtime_thread.h"
#include "bench/school_frame.h"
#include "framework/window/ini_manager.h"
#include "runtime/files/file.h"
#include "runtime/report/page_list.h"
#include "runtime/text/date_time.h"
#include "school/dictionary/dictionary.h"
#include "school/dictionary/sample_data.h"
#include "school/frame/frame_commands.h"
#include "school/frame/globals.h"
#include "school/frame/window_procedure.h"
#include "school/reports/report_frame.h"
#include "school/reports/reports.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::InDirectory;

constexpr uint64_t kSeed = 1;
constexpr char kProgress[] = "Report Progress...";
constexpr int kSliceRows = 1000;
constexpr long kInterval = 10;  // the progress window's timer, hundredths
constexpr std::chrono::seconds kReportTimeout{600};

// ---- the program: the test frame, each report started beside it as the menu starts it

enum class Pace { BackToBack, Timer, RealClock };

class Program : public bench::SchoolFrame {
 public:
  explicit Program(Pace pace) : pace_(pace) {
    fw::AppIniFile.SetUp(school::kIniFileName);
    if (pace == Pace::RealClock) {
      rt::SetHandClock(false);
      rt::SetTimeSource({});
    }
    school::ReportRowsPerSlice = pace == Pace::Timer ? kSliceRows : 0;
    if (pace == Pace::Timer) driver.AdvanceClockWhenIdle(kInterval);
    StartFrame();
  }
  ~Program() {
    school::ReportRowsPerSlice = 0;
    End(kReportTimeout);
    fw::AppIniFile.TearDown();
  }

  // Runs the report to its preview, which the user closes; its pages, null when it failed.
  std::shared_ptr<const rt::PageList> Run(school::WindowProcedure report) {
    const std::size_t before = Previews();
    driver.AnswerPreview(false);
    if (rt::StartThread(report, 50000) == 0 || !driver.WaitIdle(kReportTimeout)) return nullptr;
    const Clock::time_point deadline = Clock::now() + kReportTimeout;
    while (Previews() == before && Clock::now() < deadline) {
      if (pace_ == Pace::RealClock) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else {
        driver.AdvanceClock(kInterval);
        if (!driver.WaitIdle(kReportTimeout)) return nullptr;
      }
    }
    if (!driver.WaitIdle(kReportTimeout) || driver.FindWindow(kProgress)) return nullptr;
    const auto asked = driver.AskedRequests();
    return Previews() == before + 1 ? asked.back()->pages : nullptr;
  }

 private:
  std::size_t Previews() const {
    std::size_t previews = 0;
    for (const auto& request : driver.AskedRequests())
      previews += request->kind == rt::DisplayRequest::Kind::Preview ? 1 : 0;
    return previews;
  }

  Pace pace_;
};

// What a page list holds: its items and what they point to (text, pixels once each).
int64_t PageListBytes(const rt::PageList& pages) {
  int64_t bytes = sizeof(rt::PageList) + static_cast<int64_t>(pages.title.capacity());
  std::vector<const rt::Image*> pictures;
  for (const rt::Page& page : pages.pages) {
    bytes += sizeof(rt::Page) + static_cast<int64_t>(page.items.capacity() * sizeof(rt::PageItem));
    for (const rt::PageItem& item : page.items) {
      if (const auto* text = std::get_if<rt::PageText>(&item)) {
        if (text->text.capacity() > 15) bytes += static_cast<int64_t>(text->text.capacity());
      } else if (const auto* image = std::get_if<rt::PageImage>(&item); image && image->picture) {
        if (std::find(pictures.begin(), pictures.end(), image->picture.get()) != pictures.end())
          continue;
        pictures.push_back(image->picture.get());
        bytes += static_cast<int64_t>(image->picture->rgba.size());
      }
    }
  }
  return bytes;
}

void RunReports(benchmark::State& state, const std::filesystem::path& directory,
                school::WindowProcedure report, Pace pace, int64_t details) {
  InDirectory here(directory);
  Program program(pace);
  double seconds = 0;
  int64_t bytesPerPage = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const std::shared_ptr<const rt::PageList> pages = program.Run(report);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    seconds += took;
    if (!pages || pages->pages.empty()) {
      state.SkipWithError("the report did not reach its preview");
      return;
    }
    bytesPerPage = PageListBytes(*pages) / static_cast<int64_t>(pages->pages.size());
  }
  state.counters["ns_per_detail"] =
      seconds * 1e9 / static_cast<double>(state.iterations() * std::max<int64_t>(details, 1));
  state.counters["bytes_per_page"] = static_cast<double>(bytesPerPage);
}

// ---- the raw twins: the same rows on the driver's own connection

using Tables = bench::RawSchoolFiles;

// Courses in title order (case ignored); their classes in number order; each class's
// teacher and enrollments in student order; each enrollment's student. Only enrolled rows.
std::string CourseTreeSql(const Tables& t, const std::string& courseColumns,
                          const std::string& studentColumns) {
  return "SELECT " + courseColumns +
         R"(, c."ClassNumber", c."CourseNumber", c."TeacherNumber", c."ROOMNUMBER", )"
         R"(c."SCHEDULEDTIME", h."NUMBER", h."FIRSTNAME", h."LASTNAME", e."StudentNumber", )"
         R"(e."ClassNumber", e."MidtermExam", e."FinalExam", e."TermPaper", )" +
         studentColumns + " FROM " + t.courses + " AS o JOIN " + t.classes +
         R"( AS c ON c."CourseNumber" = o."NUMBER" LEFT JOIN )" + t.teachers +
         R"( AS h ON h."NUMBER" = c."TeacherNumber" AND h."NUMBER" <> 0 JOIN )" + t.enrollment +
         R"( AS e ON e."ClassNumber" = c."ClassNumber" LEFT JOIN )" + t.students +
         R"( AS s ON s."NUMBER" = e."StudentNumber" AND s."NUMBER" <> 0 )"
         R"(WHERE e."StudentNumber" <> 0 AND e."ClassNumber" <> 0 )"
         R"(ORDER BY o."DESCRIPTION", o.id, c."ClassNumber", c.id, e."StudentNumber", e.id)";
}

std::string CourseEnrollmentSql(const Tables& t) {
  return CourseTreeSql(t, "o.*", R"(s."NUMBER", s."LASTNAME")");
}

std::string AttendanceSheetsSql(const Tables& t) {
  return CourseTreeSql(t, R"(o."NUMBER", o."DESCRIPTION")",
                       R"(s."NUMBER", s."FIRSTNAME", s."LASTNAME")");
}

// Students by last name; their enrollments in class order; each class with its teacher
// and course.
std::string FinalGradesSql(const Tables& t) {
  return R"(SELECT s."NUMBER", s."FIRSTNAME", s."LASTNAME", e."StudentNumber", )"
         R"(e."ClassNumber", e."MidtermExam", e."FinalExam", e."TermPaper", c."ClassNumber", )"
         R"(c."CourseNumber", c."TeacherNumber", c."ROOMNUMBER", c."SCHEDULEDTIME", h."NUMBER", )"
         R"(h."FIRSTNAME", h."LASTNAME", o."NUMBER", o."DESCRIPTION" FROM )" +
         t.students + " AS s JOIN " + t.enrollment +
         R"( AS e ON e."StudentNumber" = s."NUMBER" AND e."ClassNumber" <> 0 LEFT JOIN )" +
         t.classes + R"( AS c ON c."ClassNumber" = e."ClassNumber" AND c."ClassNumber" <> 0 )" +
         "LEFT JOIN " + t.teachers +
         R"( AS h ON h."NUMBER" = c."TeacherNumber" AND h."NUMBER" <> 0 LEFT JOIN )" + t.courses +
         R"( AS o ON o."NUMBER" = c."CourseNumber" AND o."NUMBER" <> 0 )" +
         R"(WHERE e."StudentNumber" <> 0 ORDER BY s."LASTNAME", s.id, e."ClassNumber", e.id)";
}

// Every student by last name with every column, the photograph's bytes too.
std::string StudentIDsSql(const Tables& t) {
  return "SELECT * FROM " + t.students + R"( ORDER BY "LASTNAME", id)";
}

using MakeSql = std::string (*)(const Tables&);

// The rows read, each column touched; -1 on an error.
int64_t ReadAll(sqlite3_stmt* statement) {
  sqlite3_reset(statement);
  int64_t rows = 0;
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      benchmark::DoNotOptimize(sqlite3_column_blob(statement, c));
      benchmark::DoNotOptimize(sqlite3_column_bytes(statement, c));
    }
    ++rows;
  }
  return step == SQLITE_DONE ? rows : -1;
}

// Runs `body` with the prepared statement on a runtime thread of its own, its files open.
bool WithStatement(const std::filesystem::path& directory, MakeSql sql,
                   const std::function<void(sqlite3*, sqlite3_stmt*)>& body) {
  InDirectory here(directory);
  bool ran = false;
  const bool ended = bench::RunOnThread(
      [&] {
        if (Tables tables; tables.Open()) {
          const bench::Statement statement(tables.db, sql(tables));
          if (*statement) {
            body(tables.db, *statement);
            ran = true;
          }
        }
        rt::CloseThreadFiles();
      },
      kReportTimeout);
  if (!ended) std::abort();
  return ran;
}

void RawReads(benchmark::State& state, const std::filesystem::path& directory, MakeSql sql) {
  const bool ran = WithStatement(directory, sql, [&state](sqlite3* db, sqlite3_stmt* statement) {
    int64_t rows = 0;
    double seconds = 0;
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      rows = ReadAll(statement);
      const double took = std::chrono::duration<double>(Clock::now() - start).count();
      state.SetIterationTime(took);
      seconds += took;
      if (rows < 0) {
        state.SkipWithError(sqlite3_errmsg(db));
        return;
      }
    }
    state.counters["ns_per_detail"] =
        seconds * 1e9 / static_cast<double>(state.iterations() * std::max<int64_t>(rows, 1));
    state.counters["bytes_per_page"] = 0;  // every run carries every counter
  });
  if (!ran) state.SkipWithError("the raw statement did not run");
}

int64_t CountRows(const std::filesystem::path& directory, MakeSql sql) {
  int64_t rows = -1;
  WithStatement(directory, sql,
                [&rows](sqlite3*, sqlite3_stmt* statement) { rows = ReadAll(statement); });
  return rows;
}

// ---- the school and the run

struct Report {
  const char* name;
  school::WindowProcedure procedure;
  MakeSql raw;
  bool paced;  // also through the timer, and on the real clock
};

const Report kReports[] = {
    {"CourseEnrollment", school::CourseEnrollment, CourseEnrollmentSql, true},
    {"FinalGrades", school::FinalGrades, FinalGradesSql, true},
    {"AttendanceSheets", school::AttendanceSheets, AttendanceSheetsSql, true},
    {"StudentIDs", school::StudentIDs, StudentIDsSql, false},
};

school::SchoolSize Size(bool smoke) {
  school::SchoolSize size;
  size.students = smoke ? 60 : 20'000;
  size.enrollmentsPerStudent = smoke ? 3 : 10;
  size.classes = smoke ? 20 : 20'000;
  size.courses = smoke ? 6 : 2'000;
  size.teachers = smoke ? 5 : 1'000;
  size.majors = smoke ? 4 : 40;
  return size;
}

void Register(const std::filesystem::path& directory, const bench::Registrar& benchmarks) {
  const auto add = [&benchmarks](const std::string& name, const char* label, bench::Body body) {
    benchmarks.Add(name, label, std::move(body))->Iterations(benchmarks.Smoke() ? 1 : 2);
  };
  for (const Report& report : kReports) {
    const int64_t details = CountRows(directory, report.raw);
    const std::string name = std::string("BM_") + report.name;
    const auto paced = [&directory, &report, details](Pace pace) {
      return [&directory, &report, details, pace](benchmark::State& state) {
        RunReports(state, directory, report.procedure, pace, details);
      };
    };
    add(name + "_Baseline", "",
        [&directory, &report](benchmark::State& state) { RawReads(state, directory, report.raw); });
    add(name, report.paced ? "at most 3x per detail" : "per card; reported",
        paced(Pace::BackToBack));
    if (!report.paced) continue;
    add(name + "Timer_Baseline", "", paced(Pace::BackToBack));
    add(name + "Timer", "at most 1.1x", paced(Pace::Timer));
    add(name + "RealClock_Baseline", "", paced(Pace::BackToBack));
    add(name + "RealClock", "reported; floor 1.25", paced(Pace::RealClock));
  }
}

int Run(const bench::Options& options) {
  const bench::DataDirectory data(options, "rudazaro-reports");
  if (!data.Ready() || !bench::EnsureSchool(data.Path(), Size(options.smoke), kSeed)) return 1;
  Register(data.Path(), bench::Registrar(options, benchmark::kMillisecond));
  return bench::RunBenchmarks();
}

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv, Run);
}
