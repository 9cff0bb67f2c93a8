// Super-journals a crash left beside the anchor. SQLite removes a commit's super-journal
// as its commit point, or later while rolling back the last journal that names it; one left
// by a process killed before any journal named it would stay for good.
//
// Which are stale is known under the anchor's lock: every transaction holds the anchor
// shared from its Begin to its end (kHoldAnchor), so a connection holding it exclusively
// knows that no commit is under way anywhere, and a super-journal that no journal it lists
// names any more is needed by no one.
#pragma once

struct sqlite3;

namespace rt {

// Run in each transaction right after BEGIN: a read of the anchor, whose shared lock then
// lasts until the transaction ends.
constexpr const char* kHoldAnchor = "SELECT 1 FROM main.sqlite_master LIMIT 1";

// Removes the stale super-journals beside the anchor of db, a connection with nothing
// attached. The anchor's exclusive lock is tried without waiting: while a transaction holds
// the anchor, they stay for a later connection. Leaves db without a busy timeout.
void RemoveStaleSuperJournals(sqlite3* db);

}  // namespace rt
