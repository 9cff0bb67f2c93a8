// The text orders of key components: NOCASE keys fold case (simple case folding, then
// byte order), other text is byte order; both ignore trailing blanks. Each is a total
// order, invalid UTF-8 included (such bytes compare as themselves).
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace rt {

// Collation names; they are written into the files' index definitions: never change.
constexpr const char* kNoCaseCollation = "RZNOCASE";
constexpr const char* kTextCollation = "RZTEXT";

int NoCaseKeyCompare(std::string_view a, std::string_view b);

// Names the folding NOCASE indexes were built with; a file built with another one has
// those indexes rebuilt before use.
const std::string& FoldingVersion();

// Registers both collations on a connection; returns an SQLite result code.
int RegisterCollations(sqlite3* db);

}  // namespace rt
