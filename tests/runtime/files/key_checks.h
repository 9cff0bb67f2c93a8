// Checks of declared keys shared by the tests of any dictionary: a key's properties as the
// driver reports them, and the query plans of every statement the driver runs on a key.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/files/file.h"
#include "runtime/files/schema.h"

namespace rt::test {

struct KeyCase {
  const FileDeclaration& (*file)();
  const char* key;
  int index;
  bool primary;
  std::vector<std::pair<const char*, bool>> components;  // label, ascending
};

// The key's label, primary flag and components, each on its field, text ignoring case.
inline void ExpectKeyProperties(const KeyCase& c) {
  SCOPED_TRACE(c.key);
  FileInstance& file = ThreadFile(c.file());
  KeyInstance& key = file.Key(c.index);
  EXPECT_EQ(key.Label(), c.key);
  EXPECT_EQ(key.IsPrimary(), c.primary);
  ASSERT_EQ(key.ComponentCount(), static_cast<int>(c.components.size()));
  for (int n = 1; n <= key.ComponentCount(); ++n) {
    EXPECT_EQ(key.ComponentLabel(n), c.components[n - 1].first);
    EXPECT_EQ(key.ComponentAscending(n), c.components[n - 1].second);
    EXPECT_TRUE(key.ComponentField(n) == file.Field(c.components[n - 1].first));
    EXPECT_EQ(key.ComponentIgnoresCase(n), key.ComponentField(n).Type().kind == Kind::String);
  }
}

// Every statement on a key of the file uses the key's index and never sorts; those that
// look for one record never scan. Opens the file.
inline void ExpectKeyStatementsUseTheirIndex(const FileDeclaration& declaration) {
  FileInstance& instance = ThreadFile(declaration);
  ASSERT_TRUE(instance.Open());
  sqlite3* db = ThreadConnection()->Handle();
  const std::string schema = instance.Attached()->SchemaName();
  for (int k = 1; k <= declaration.KeyCount(); ++k) {
    if (declaration.Key(k).IsDynamic()) continue;
    const std::string index = "key_" + declaration.Key(k).BareLabel();
    for (const StatementId& id : declaration.Schema().KeyStatements(k)) {
      const std::string sql = declaration.Schema().Sql(id, schema);
      SCOPED_TRACE(sql);
      sqlite3_stmt* plan = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr),
                SQLITE_OK)
          << sqlite3_errmsg(db);
      std::string details;
      while (sqlite3_step(plan) == SQLITE_ROW) {
        details += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
        details += "\n";
      }
      sqlite3_finalize(plan);
      EXPECT_NE(details.find(index), std::string::npos) << details;
      EXPECT_EQ(details.find("TEMP B-TREE"), std::string::npos) << details;
      if (id.kind == StatementKind::Get || id.kind == StatementKind::After ||
          id.kind == StatementKind::Probe) {
        EXPECT_EQ(details.find("SCAN"), std::string::npos) << details;
      }
    }
  }
}

}  // namespace rt::test
