/*
 * Raw SQL for the benchmarks' baselines, run on the file driver's per-thread connection. OpenFiles
 * opens declared files on the thread and returns that connection. TableOf and IndexCondition read
 * back the schema-qualified record table and a partial index's WHERE text, so that raw queries
 * match what the driver built. Statement owns one persistent prepared statement: PrepareIndexed
 * first checks its query plan and refuses a table scan or a temporary sort, and Run resets, binds
 * and steps it, touching every column of each row.
 */
#include "bench/raw_sql.h"

#include <benchmark/benchmark.h>
#include <errno.h>

#include <cstdio>

#include "runtime/files/connection.h"
#include "runtime/files/file.h"
#include "runtime/files/schema.h"

namespace bench {

sqlite3* OpenFiles(std::initializer_list<const rt::FileDeclaration*> files) {
  for (const rt::FileDeclaration* file : files) {
    // Stops at the first file that fails; files opened before it stay open.
    if (!rt::ThreadFile(*file).Open()) return nullptr;
  }
  return rt::ThreadConnection()->Handle();
}

std::string TableOf(const rt::FileDeclaration& declaration) {
  rt::FileInstance& file = rt::ThreadFile(declaration);
  return rt::QuoteIdentifier(file.Attached()->SchemaName()) + "." + std::string(rt::kRecordTable);
}

std::string IndexCondition(sqlite3* db, const rt::FileDeclaration& declaration,
                           std::string_view index) {
  rt::FileInstance& file = rt::ThreadFile(declaration);
  // Reads the CREATE INDEX text SQLite stored for the index and keeps what follows its first "
  // WHERE ". For CREATE INDEX k ON t(a) WHERE "b" IS NOT NULL the result is "b" IS NOT NULL; a
  // missing or non-partial index leaves "1".
  const std::string sql = "SELECT sql FROM " + rt::QuoteIdentifier(file.Attached()->SchemaName()) +
                          ".sqlite_master WHERE name = '" + std::string(index) + "'";
  sqlite3_stmt* statement = nullptr;
  std::string condition = "1";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const std::string text = Text(statement, 0);
    // 7 is the length of " WHERE ".
    if (const std::size_t where = text.find(" WHERE "); where != std::string::npos)
      condition = text.substr(where + 7);
  }
  sqlite3_finalize(statement);
  return condition;
}

// Inserts the alias before each opening double quote only. With alias s, "b" = 1 becomes s."b" =
// 1, while a bare unquoted name passes unchanged.
std::string Qualified(const std::string& condition, const std::string& alias) {
  std::string qualified;
  bool inName = false;
  for (const char c : condition) {
    if (c == '"' && !inName) qualified += alias + ".";
    if (c == '"') inName = !inName;
    qualified += c;
  }
  return qualified;
}

std::string Text(sqlite3_stmt* statement, int column) {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  // Braced initializers are evaluated left to right, so the text is fetched before its byte count,
  // which then measures that UTF-8 text. NULL gives a null pointer and zero bytes.
  return {data == nullptr ? "" : data,
          static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// error must arrive empty, because success is judged by its emptiness at the end.
bool UsesIndexWithoutSort(sqlite3* db, const std::string& sql, std::string& error) {
  sqlite3_stmt* plan = nullptr;
  if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr) !=
      SQLITE_OK) {
    error = std::string(sqlite3_errmsg(db)) + ": " + sql;
    return false;
  }
  while (sqlite3_step(plan) == SQLITE_ROW) {
    const std::string detail = Text(plan, 3);
    // Column 3 of the plan is its detail text. SCAN without INDEX reads the whole table, and TEMP
    // B-TREE marks a sort or grouping SQLite adds; when several rows match, the last one's text is
    // kept.
    const bool scansTable = detail.starts_with("SCAN") && detail.find("INDEX") == std::string::npos;
    if (scansTable || detail.find("TEMP B-TREE") != std::string::npos)
      error = "raw twin without its index (" + detail + "): " + sql;
  }
  sqlite3_finalize(plan);
  return error.empty();
}

Statement::Statement(sqlite3* db, const std::string& sql) {
  if (std::string error; !Prepare(db, sql, error))
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
}

Statement::~Statement() {
  sqlite3_finalize(statement_);
}

bool Statement::Prepare(sqlite3* db, const std::string& sql, std::string& error) {
  // The persistent flag tells SQLite the statement will be kept and reused many times.
  if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) ==
      SQLITE_OK) {
    return true;
  }
  error = std::string(sqlite3_errmsg(db)) + ": " + sql;
  return false;
}

bool Statement::PrepareIndexed(sqlite3* db, const std::string& sql, std::string& error) {
  // The plan is checked first, so a query without its index is never prepared.
  return UsesIndexWithoutSort(db, sql, error) && Prepare(db, sql, error);
}

int Statement::Run(const std::vector<std::string>& texts, const Row& row) {
  if (!statement_) return -1;
  // Reset first so a statement left partway through by an earlier run can start again. Bindings
  // from before are not cleared by reset.
  sqlite3_reset(statement_);
  for (std::size_t n = 0; n < texts.size(); ++n)
    sqlite3_bind_text(statement_, static_cast<int>(n + 1), texts[n].c_str(), -1, SQLITE_TRANSIENT);
  return Steps(row);
}

int Statement::Run(int64_t value, const Row& row) {
  if (!statement_) return -1;
  sqlite3_reset(statement_);
  // Binding only when a parameter exists lets statements without one use this overload; value is
  // then ignored.
  if (sqlite3_bind_parameter_count(statement_) > 0) sqlite3_bind_int64(statement_, 1, value);
  return Steps(row);
}

int Statement::Steps(const Row& row) {
  int rows = 0;
  int step;
  while ((step = sqlite3_step(statement_)) == SQLITE_ROW) {
    // Each column is fetched into DoNotOptimize so that reading the row's values is part of the
    // measured work.
    for (int c = 0; c < sqlite3_column_count(statement_); ++c)
      benchmark::DoNotOptimize(sqlite3_column_text(statement_, c));
    if (row) row(statement_);
    ++rows;
  }
  // Any end other than SQLITE_DONE, such as an error partway through, gives -1 even after rows
  // were read.
  return step == SQLITE_DONE ? rows : -1;
}

}  // namespace bench
