/*
 * Makes the tree benchmarks' data on disk: groups, members wearing ten badges, members' tasks, and
 * one extra group with a single member. EnsureTreeData hands EnsureData the four file
 * declarations, a stamp text built from the size and kGeneratorVersion, a record-count check and a
 * generator. Generate writes every row over one connection, with groups as main and the other
 * three files attached, inside one transaction that is rolled back on the first failed step.
 * CountsMatch opens its own connection and compares each table's row count with what the size
 * implies.
 */
#include "bench/treelib_data.h"

#include <sqlite3.h>

#include <cstdio>
#include <vector>

#include "bench/generated_data.h"
#include "tests/treelib/tree_fixture.h"

namespace bench {
namespace {

// Part of the stamp: a change to what is generated must make old data stale.
constexpr int kGeneratorVersion = 1;
constexpr const char* kStampName = "tree.stamp";
constexpr int kBadges = 10;

using treelib::test::Badges;
using treelib::test::Groups;
using treelib::test::Members;
using treelib::test::Tasks;

// Same order and same four declarations as RawTree's main file and its three attached files.
const std::vector<const rt::FileDeclaration*> kFiles = {&Groups(), &Members(), &Badges(), &Tasks()};

// With the default size the stamp reads "tree 1 2000 10 30 1000\n". A change to any size field or
// to kGeneratorVersion changes the text.
std::string StampText(const TreeSize& size) {
  return "tree " + std::to_string(kGeneratorVersion) + " " + std::to_string(size.groups) + " " +
         std::to_string(size.members) + " " + std::to_string(size.tasks) + " " +
         std::to_string(size.extraTasks) + "\n";
}

// A connection of its own on the four files: groups as main, the others attached.
class RawTree : public RawFiles {
 public:
  // The aliases mem, bdg and tsk are the schema names that the insert statements and CountsMatch's
  // Count calls use.
  RawTree() : RawFiles(Groups(), {{&Members(), "mem"}, {&Badges(), "bdg"}, {&Tasks(), "tsk"}}) {}
};

// Binds the values in order and runs the insert.
class Insert {
 public:
  // Wraps a prepared statement without owning it. A fresh Insert is made for each row, so binding
  // always restarts at parameter 1.
  explicit Insert(sqlite3_stmt* statement) : statement_(statement) {}
  Insert& Int(int32_t value) {
    // The pre-increment gives SQLite's 1-based parameter index: the first Int or Text binds ?1,
    // the next ?2.
    sqlite3_bind_int(statement_, ++bound_, value);
    return *this;
  }
  Insert& Text(const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on the string
    // after this call.
    sqlite3_bind_text(statement_, ++bound_, value.c_str(), -1, SQLITE_TRANSIENT);
    return *this;
  }
  // True only when the step reports SQLITE_DONE. The reset comes after the step in every case, so
  // the same statement can be bound and run again for the next row.
  bool Run() {
    const bool done = sqlite3_step(statement_) == SQLITE_DONE;
    sqlite3_reset(statement_);
    return done;
  }

 private:
  sqlite3_stmt* statement_;
  int bound_ = 0;
};

// Formats into a 32-byte buffer, truncating longer text. Numbered("Task %04d", 7) gives "Task
// 0007".
std::string Numbered(const char* format, int32_t number) {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<int>(number));
  return text;
}

// Tasks' titles run against their sequence, so the tree's sort by title has work to do.
bool AddTasks(sqlite3_stmt* addTask, int32_t member, int32_t count) {
  bool made = true;
  // Stops at the first failed insert. With count 30, seq 1 is titled "Task 0030" and seq 30 "Task
  // 0001". Points are seq*7%50: seq 1 gives 7, seq 8 gives 6.
  for (int32_t seq = 1; made && seq <= count; ++seq) {
    made = Insert(addTask)
               .Int(member)
               .Int(seq)
               .Text(Numbered("Task %04d", count - seq + 1))
               .Int(seq * 7 % 50)
               .Run();
  }
  return made;
}

bool AddGroup(sqlite3_stmt* addGroup, sqlite3_stmt* addMember, sqlite3_stmt* addTask, int32_t group,
              int32_t firstMember, int32_t members, int32_t tasks) {
  bool made = Insert(addGroup).Int(group).Text(GroupName(group)).Run();
  // Members are numbered firstMember through firstMember+members-1. Each one's badge code is "B"
  // followed by its number mod 10, matching the codes B0..B9 that Generate inserts; member 23
  // wears B3.
  for (int32_t m = 0; made && m < members; ++m) {
    const int32_t member = firstMember + m;
    // Because of the &&, a member's tasks are written only when its own insert succeeded.
    made = Insert(addMember)
               .Int(member)
               .Int(group)
               .Text(Numbered("Member %06d", member))
               .Text(Numbered("B%d", member % kBadges))
               .Run() &&
           AddTasks(addTask, member, tasks);
  }
  return made;
}

bool Generate(const TreeSize& size, std::string& error) {
  RawTree raw;
  if (!raw.Ok()) {
    error = "opening the files: " + raw.Error();
    return false;
  }
  sqlite3_stmt* addGroup =
      raw.Prepare(R"(INSERT INTO main.rz_records(version, "Number", "Name") VALUES(1, ?1, ?2))");
  sqlite3_stmt* addMember =
      raw.Prepare(R"(INSERT INTO mem.rz_records(version, "Number", "Group", "Name", "Badge") )"
                  R"(VALUES(1, ?1, ?2, ?3, ?4))");
  sqlite3_stmt* addBadge =
      raw.Prepare(R"(INSERT INTO bdg.rz_records(version, "Code", "Title") VALUES(1, ?1, ?2))");
  sqlite3_stmt* addTask =
      raw.Prepare(R"(INSERT INTO tsk.rz_records(version, "Member", "Seq", "Title", "Points") )"
                  R"(VALUES(1, ?1, ?2, ?3, ?4))");
  // A failed prepare stops the run before any transaction is begun.
  if (!addGroup || !addMember || !addBadge || !addTask) {
    error = "preparing: " + raw.Error();
    return false;
  }
  // A failed BEGIN leaves made false, so every later loop is skipped.
  bool made = raw.Exec("BEGIN");
  for (int32_t badge = 0; made && badge < kBadges; ++badge)
    made = Insert(addBadge).Text(Numbered("B%d", badge)).Text(Numbered("Badge %d", badge)).Run();
  // Group g's members start at (g-1)*members+1. With the defaults, group 2 holds members 11..20
  // and group 2000 ends at 20000, so ExtraMember 20001 follows without a gap.
  for (int32_t group = 1; made && group <= size.groups; ++group) {
    made = AddGroup(addGroup, addMember, addTask, group, (group - 1) * size.members + 1,
                    size.members, size.tasks);
  }
  // The extra group, number groups+1, holds one member that has extraTasks tasks.
  made = made && AddGroup(addGroup, addMember, addTask, size.ExtraGroup(), size.ExtraMember(), 1,
                          size.extraTasks);
  if (!made) {
    error = "writing: " + raw.Error();
    // Rolling back keeps a partial set of rows from being committed.
    raw.Exec("ROLLBACK");
    return false;
  }
  if (!raw.Exec("COMMIT")) {
    error = "committing: " + raw.Error();
    return false;
  }
  return true;
}

bool CountsMatch(const TreeSize& size) {
  RawTree raw;
  // Widening to 64 bits before multiplying keeps large sizes from overflowing int32. With the
  // defaults it expects 2001 groups, 20001 members, 10 badges and 2000*10*30+1000 = 601000 tasks.
  const int64_t members = int64_t{size.groups} * size.members + 1;
  return raw.Ok() && raw.Count("main") == size.groups + 1 && raw.Count("mem") == members &&
         raw.Count("bdg") == kBadges &&
         raw.Count("tsk") == int64_t{size.groups} * size.members * size.tasks + size.extraTasks;
}

}  // namespace

std::string GroupName(int32_t group) {
  // Zero padding to five digits keeps text order the same as number order up to 99999, so "Group
  // 02001" sorts after "Group 02000".
  return Numbered("Group %05d", group);
}

bool EnsureTreeData(const TreeSize& size, std::string& error) {
  return EnsureData(kFiles, kStampName, StampText(size), size, CountsMatch, Generate, error);
}

}  // namespace bench
