// The tree tests' three levels at any size, for the tree library's benchmarks: groups,
// each with its members (every member wearing one of ten badges), each member with its
// tasks, plus one more group whose single member has many tasks. Written with raw SQLite
// into the driver's tables in the working directory and kept while the size stays.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct TreeSize {
  int32_t groups = 2000;
  int32_t members = 10;       // per group
  int32_t tasks = 30;         // per member
  int32_t extraTasks = 1000;  // of the one member of the extra group

  int32_t ExtraGroup() const { return groups + 1; }
  int32_t ExtraMember() const { return groups * members + 1; }
  // Rows of the whole tree: groups, members and tasks.
  int64_t Rows() const {
    return int64_t{groups} * (1 + members + int64_t{members} * tasks) + 2 + extraTasks;
  }
};

// Group n's name: names sort as the numbers do, and the extra group comes last.
std::string GroupName(int32_t group);

// Leaves the working directory holding the three levels of this size: kept when its stamp
// and record counts agree, else made again. The files are closed afterwards. False with
// the reason when making them fails.
bool EnsureTreeData(const TreeSize& size, std::string& error);

}  // namespace bench
