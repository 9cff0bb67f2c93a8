/*
 * Supplies SQLite with the two key collations: each callback wraps the byte ranges SQLite passes
 * as string views and orders them, NOCASE keys through NoCaseKeyCompare and other text through
 * CollateCompare.
 */
#include "runtime/files/collation.h"

#include <sqlite3.h>
#include <unicode/uchar.h>

#include "runtime/text/text.h"

namespace rt {
namespace {

int Collate(void*, int sizeA, const void* a, int sizeB, const void* b, bool noCase) {
  const std::string_view textA(static_cast<const char*>(a), static_cast<std::size_t>(sizeA));
  const std::string_view textB(static_cast<const char*>(b), static_cast<std::size_t>(sizeB));
  return noCase ? NoCaseKeyCompare(textA, textB) : CollateCompare(textA, textB);
}

int CollateNoCase(void* context, int sizeA, const void* a, int sizeB, const void* b) {
  return Collate(context, sizeA, a, sizeB, b, true);
}

int CollateText(void* context, int sizeA, const void* a, int sizeB, const void* b) {
  return Collate(context, sizeA, a, sizeB, b, false);
}

}  // namespace

int NoCaseKeyCompare(std::string_view a, std::string_view b) {
  const int result = CompareNoCase(Clip(a), Clip(b));
  // Both sides are clipped first, and any sign the comparison returns is reduced to -1, 0 or 1.
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

const std::string& FoldingVersion() {
  // Built once, on first use, from the Unicode version ICU reports, so a library with other
  // Unicode data yields another name.
  static const std::string version = [] {
    UVersionInfo unicode;
    u_getUnicodeVersion(unicode);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(unicode, text);
    return std::string("simple-fold/1 unicode/") + text;
  }();
  return version;
}

int RegisterCollations(sqlite3* db) {
  const int rc = sqlite3_create_collation_v2(db, kNoCaseCollation, SQLITE_UTF8, nullptr,
                                             CollateNoCase, nullptr);
  // The text collation is registered only if the NOCASE one succeeded; both get no context and no
  // destructor.
  if (rc != SQLITE_OK) return rc;
  return sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, CollateText,
                                     nullptr);
}

}  // namespace rt
