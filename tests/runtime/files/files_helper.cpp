// The other process of the file tests, spawned by them: writes the three files in one
// transaction and stops itself at a chosen I/O step of the commit (the crash test), lists
// positions, adds records beside another writer, or changes one record.
//   files_helper <dir> commit <step> [stop]   -1: killed before Commit; 0: the commit's
//                                        step count written to "steps"; N: killed at step
//                                        N, or with "stop" stopped there until continued
//   files_helper <dir> positions         "number position" per person, in key order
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
#include "tests/runtime/files/test_files.h"
#include "tests/runtime/files/test_vfs.h"
#include "tests/runtime/files/three_files.h"

namespace rt::test {
namespace {

int Failed(const char* what) {
  std::fprintf(stderr, "files_helper: %s: %s\n", what, rt::ErrorText().c_str());
  return 1;
}

int CommitThreeFiles(long step, int signal) {
  test_vfs::Install();
  if (!OpenThreeFiles() || !BeginThreeFiles() || !ChangeThreeFiles()) return Failed("changes");
  if (step < 0) raise(SIGKILL);
  test_vfs::CountSteps(step, signal);
  if (!rt::Commit()) return Failed("commit");
  if (step == 0) std::ofstream("steps") << test_vfs::Steps() << '\n';
  return 0;
}

int ListPositions() {
  rt::FileInstance& people = rt::ThreadFile(People());
  if (!people.Open() || !people.Set(people.Key("PER:KeyNumber"))) {
    return Failed("open");
  }
  std::ofstream out("positions");
  while (people.Next())
    out << static_cast<int32_t>(people.BufferAs<PersonRecord>().Number) << ' ' << people.Position()
        << '\n';
  return rt::ErrorCode() == rt::RecordNotAvailable ? 0 : Failed("read");
}

// In transactions of ten, so the other writer's transactions interleave with these.
int AddGroups(int from, int count) {
  rt::FileInstance& groups = rt::ThreadFile(Groups());
  if (!groups.Open()) return Failed("open");
  auto& record = groups.BufferAs<GroupRecord>();
  for (int n = from; n < from + count; n += 10) {
    if (!rt::BeginTransaction(std::chrono::seconds(10), {&groups})) return Failed("begin");
    for (int k = n; k < n + 10 && k < from + count; ++k) {
      record.Number = k;
      record.Description = "Group " + std::to_string(k);
      if (!groups.Add()) return Failed("add");
    }
    if (!rt::Commit()) return Failed("commit");
  }
  return 0;
}

int ChangeGroup(int number, const std::string& description) {
  rt::FileInstance& groups = rt::ThreadFile(Groups());
  auto& record = groups.BufferAs<GroupRecord>();
  record.Number = number;
  if (!groups.Open() || !groups.Get(groups.Key("GRP:KeyNumber"))) return Failed("get");
  if (description == "-") return groups.Delete() ? 0 : Failed("delete");
  record.Description = description;
  return groups.Put() ? 0 : Failed("put");
}

int Run(int argc, char** argv) {
  if (argc < 3 || chdir(argv[1]) != 0) return 2;
  const std::string mode = argv[2];
  if (mode == "commit" && argc == 4) return CommitThreeFiles(std::atol(argv[3]), SIGKILL);
  if (mode == "commit" && argc == 5 && std::string(argv[4]) == "stop") {
    return CommitThreeFiles(std::atol(argv[3]), SIGSTOP);
  }
  if (mode == "positions") return ListPositions();
  if (mode == "add" && argc == 5) return AddGroups(std::atoi(argv[3]), std::atoi(argv[4]));
  if (mode == "change" && argc == 5) return ChangeGroup(std::atoi(argv[3]), argv[4]);
  return 2;
}

}  // namespace
}  // namespace rt::test

int main(int argc, char** argv) {
  const int status = rt::test::Run(argc, argv);
  rt::CloseThreadFiles();
  return status;
}
