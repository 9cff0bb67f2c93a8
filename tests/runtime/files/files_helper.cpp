// The other process of the file tests, spawned by them: writes the three files in one
// transaction and stops itself at a chosen I/O step of the commit (the crash test), lists
// positions, adds records beside another writer, or changes one record.
//   files_helper <dir> commit <step>     -1: killed before Commit; 0: the commit's step
//                                        count written to "steps"; N: killed at step N
//   files_helper <dir> positions         "number position" per student, in key order
//   files_helper <dir> add <from> <count>
//   files_helper <dir> change <number> <description>   or "-" to delete it
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/files/transaction.h"
#include "school/dictionary/files.h"
#include "tests/runtime/files/test_vfs.h"
#include "tests/runtime/files/three_files.h"

namespace school {
namespace {

int Failed(const char* what) {
  std::fprintf(stderr, "files_helper: %s: %s\n", what, rt::ErrorText().c_str());
  return 1;
}

int CommitThreeFiles(long step) {
  test_vfs::Install();
  if (!OpenThreeFiles() || !BeginThreeFiles() || !ChangeThreeFiles()) return Failed("changes");
  if (step < 0) raise(SIGKILL);
  test_vfs::CountSteps(step);
  if (!rt::Commit()) return Failed("commit");
  std::ofstream("steps") << test_vfs::Steps() << '\n';
  return 0;
}

int ListPositions() {
  rt::FileInstance& students = rt::ThreadFile(Students());
  if (!students.Open() || !students.Set(students.Key("STU:KeyStudentNumber"))) {
    return Failed("open");
  }
  std::ofstream out("positions");
  while (students.Next())
    out << static_cast<int32_t>(students.BufferAs<StudentRecord>().Number) << ' '
        << students.Position() << '\n';
  return rt::ErrorCode() == rt::RecordNotAvailable ? 0 : Failed("read");
}

// In transactions of ten, so the other writer's transactions interleave with these.
int AddMajors(int from, int count) {
  rt::FileInstance& majors = rt::ThreadFile(Majors());
  if (!majors.Open()) return Failed("open");
  auto& record = majors.BufferAs<MajorRecord>();
  for (int n = from; n < from + count; n += 10) {
    if (!rt::BeginTransaction(std::chrono::seconds(10), {&majors})) return Failed("begin");
    for (int k = n; k < n + 10 && k < from + count; ++k) {
      record.Number = k;
      record.Description = "Major " + std::to_string(k);
      if (!majors.Add()) return Failed("add");
    }
    if (!rt::Commit()) return Failed("commit");
  }
  return 0;
}

int ChangeMajor(int number, const std::string& description) {
  rt::FileInstance& majors = rt::ThreadFile(Majors());
  auto& record = majors.BufferAs<MajorRecord>();
  record.Number = number;
  if (!majors.Open() || !majors.Get(majors.Key("MAJ:KeyNumber"))) return Failed("get");
  if (description == "-") return majors.Delete() ? 0 : Failed("delete");
  record.Description = description;
  return majors.Put() ? 0 : Failed("put");
}

int Run(int argc, char** argv) {
  if (argc < 3 || chdir(argv[1]) != 0) return 2;
  const std::string mode = argv[2];
  if (mode == "commit" && argc == 4) return CommitThreeFiles(std::atol(argv[3]));
  if (mode == "positions") return ListPositions();
  if (mode == "add" && argc == 5) return AddMajors(std::atoi(argv[3]), std::atoi(argv[4]));
  if (mode == "change" && argc == 5) return ChangeMajor(std::atoi(argv[3]), argv[4]);
  return 2;
}

}  // namespace
}  // namespace school

int main(int argc, char** argv) {
  const int status = school::Run(argc, argv);
  rt::CloseThreadFiles();
  return status;
}
