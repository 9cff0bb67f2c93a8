#include "runtime/files/collation.h"

#include <sqlite3.h>
#include <unicode/uchar.h>

#include "runtime/text/text.h"

namespace rt {
namespace {

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

unsigned char FoldAscii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Byte order of the folded texts with the shorter padded with blanks, without folding
// into new strings.
int CompareAsciiNoCase(std::string_view a, std::string_view b) {
  const std::size_t length = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char x = i < a.size() ? FoldAscii(static_cast<unsigned char>(a[i])) : ' ';
    const unsigned char y = i < b.size() ? FoldAscii(static_cast<unsigned char>(b[i])) : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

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
  a = Clip(a);
  b = Clip(b);
  if (IsAscii(a) && IsAscii(b)) return CompareAsciiNoCase(a, b);
  const int result = CollateCompare(FoldCase(a), FoldCase(b));
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

const std::string& FoldingVersion() {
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
  if (rc != SQLITE_OK) return rc;
  return sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, CollateText,
                                     nullptr);
}

}  // namespace rt
