// Transactions of the calling thread over its open files, and savepoints for nested work
// inside one. Every file a transaction may write is open before it begins; a commit over
// several files is atomic through SQLite's super-journal beside the anchor database.
// Each call sets the thread's error code (0 on success).
#pragma once

#include <chrono>
#include <initializer_list>
#include <span>

#include "runtime/files/connection.h"

namespace rt {

class FileInstance;

// Takes the write locks of the named files in the order of their paths, after the anchor's
// shared lock that the transaction holds to its end (super_journal.h), waiting at most
// timeout in all; 43 with nothing held when one stays locked, 109 inside a transaction,
// 106 for a file not open. Writes to other open files join the transaction.
bool BeginTransaction(std::chrono::milliseconds timeout, std::span<FileInstance* const> files);
bool BeginTransaction(std::chrono::milliseconds timeout,
                      std::initializer_list<FileInstance*> files);

// A commit that cannot complete rolls everything back, ends the transaction and says why
// (43 locked, 111 I/O). Both give 109 without a transaction.
bool Commit();
bool Rollback();

// Nested work: RollbackTo undoes everything since the innermost savepoint and ends it,
// Release keeps that work in the transaction and ends it. 109 outside a transaction or
// without a savepoint.
bool Savepoint();
bool RollbackTo();
bool Release();

bool InTransaction();

// For the file driver, before each write: inside a transaction the file joins it; a
// transaction SQLite has rolled back by itself refuses writes with 111 until Rollback.
FileFailure JoinTransaction(AttachedFile& file);

}  // namespace rt
