#include "runtime/text/text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/text/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RZ_WIDE_LANES 1
#endif

namespace rt {
namespace {

#if defined(__SSE2__)
const __m128i* Lanes(const char* bytes) {
  return reinterpret_cast<const __m128i*>(bytes);
}
#endif

// Byte-wise comparison of a tail against blanks, as if the shorter text were padded. The
// tail is mostly the padding of a fixed-width field (a 1024-character position holds 16),
// passed over 64 bytes at a time, then 16, the first byte that is not a blank found in its
// lanes at once; short tails go eight bytes, then one, at a time.
int CompareWithBlanks(std::string_view tail, int sign) {
  const auto differs = [&tail, sign](std::size_t at) {
    return static_cast<unsigned char>(tail[at]) < ' ' ? -sign : sign;
  };
  std::size_t at = 0;
#if defined(__SSE2__)
  constexpr std::size_t kBlock = 64;
  constexpr std::size_t kLanes = 16;
  const __m128i blanks = _mm_set1_epi8(' ');
  while (at + kBlock <= tail.size()) {
    const char* block = tail.data() + at;
    __m128i blank = _mm_cmpeq_epi8(_mm_loadu_si128(Lanes(block)), blanks);
    for (std::size_t lane = 16; lane < kBlock; lane += 16)
      blank = _mm_and_si128(blank, _mm_cmpeq_epi8(_mm_loadu_si128(Lanes(block + lane)), blanks));
    if (_mm_movemask_epi8(blank) != 0xFFFF) break;
    at += kBlock;
  }
  while (at + kLanes <= tail.size()) {
    const unsigned kept = ~static_cast<unsigned>(_mm_movemask_epi8(
                              _mm_cmpeq_epi8(_mm_loadu_si128(Lanes(tail.data() + at)), blanks))) &
                          0xFFFFu;
    if (kept != 0) return differs(at + static_cast<std::size_t>(std::countr_zero(kept)));
    at += kLanes;
  }
#endif
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  while (at + sizeof(uint64_t) <= tail.size()) {
    uint64_t word;
    std::memcpy(&word, tail.data() + at, sizeof(uint64_t));
    if (word != kBlanks) break;
    at += sizeof(uint64_t);
  }
  for (; at < tail.size(); ++at) {
    if (tail[at] != ' ') return differs(at);
  }
  return 0;
}

// Valid UTF-8 run -> upper case through UTF-16, the way ICU works.
void AppendUpper(std::string& out, std::string_view run) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t wideLength = 0;
  std::u16string wide(run.size(), u'\0');
  u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &wideLength, run.data(),
                static_cast<int32_t>(run.size()), &status);
  if (U_FAILURE(status)) {
    out += run;
    return;
  }
  // Full upper-casing grows a text at most three-fold ("ΐ" -> three letters).
  std::u16string upper(static_cast<std::size_t>(wideLength) * 3 + 1, u'\0');
  status = U_ZERO_ERROR;
  const int32_t upperLength = u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()),
                                           wide.data(), wideLength, "", &status);
  std::string bytes(static_cast<std::size_t>(upperLength) * 3 + 1, '\0');
  int32_t byteLength = 0;
  if (U_SUCCESS(status)) {
    u_strToUTF8(bytes.data(), static_cast<int32_t>(bytes.size()), &byteLength, upper.data(),
                upperLength, &status);
  }
  if (U_FAILURE(status)) {
    out += run;
    return;
  }
  out.append(bytes.data(), static_cast<std::size_t>(byteLength));
}

#if defined(RZ_WIDE_LANES)
// Where the processor has 32-byte lanes, long blank padding is passed over 128 bytes at a
// time with them (checked once; before that, and elsewhere, the 16-byte lanes do it).
const bool kWideLanes = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
constexpr std::size_t kWideBlock = 128;

// `end` moved down past every block of kWideBlock blanks in front of it.
__attribute__((target("avx2"))) std::size_t PassBlanksWide(const char* text, std::size_t end) {
  const __m256i blanks = _mm256_set1_epi8(' ');
  while (end >= kWideBlock) {
    const auto* block = reinterpret_cast<const __m256i*>(text + end - kWideBlock);
    __m256i blank = _mm256_cmpeq_epi8(_mm256_loadu_si256(block), blanks);
    for (std::size_t lane = 1; lane < kWideBlock / 32; ++lane)
      blank = _mm256_and_si256(blank, _mm256_cmpeq_epi8(_mm256_loadu_si256(block + lane), blanks));
    if (_mm256_movemask_epi8(blank) != -1) break;
    end -= kWideBlock;
  }
  return end;
}
#endif

}  // namespace

// Keys are compared at every insert and search: eight bytes at a time while they agree,
// the first byte that differs found in the word that differs.
int CollateCompare(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i + sizeof(uint64_t) <= common; i += sizeof(uint64_t)) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a.data() + i, sizeof(uint64_t));
    std::memcpy(&y, b.data() + i, sizeof(uint64_t));
    if (x == y) continue;
    if constexpr (std::endian::native == std::endian::big) return x < y ? -1 : 1;
    const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
    return static_cast<unsigned char>(a[at]) < static_cast<unsigned char>(b[at]) ? -1 : 1;
  }
  for (; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() > common) return CompareWithBlanks(a.substr(common), 1);
  return CompareWithBlanks(b.substr(common), -1);
}

std::string FoldCase(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = DecodeUtf8(text, at);
    if (c.valid) {
      AppendUtf8(folded, static_cast<char32_t>(
                             u_foldCase(static_cast<UChar32>(c.code), U_FOLD_CASE_DEFAULT)));
    } else {
      folded += text[at];
    }
    at += c.size;
  }
  return folded;
}

namespace {

bool IsAscii(std::string_view text) {
  return AsciiPrefix(text, text.size()) == text.size();
}

// ASCII bytes upper-cased eight at a time: a byte's top bit, clear in ASCII, is set by
// adding the distance to 0x80 from 'a' and from past 'z', which no byte carries beyond
// itself; a lower-case letter loses its 0x20 bit.
void UpperAscii(const char* from, char* to, std::size_t size) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kTops = kOnes * 0x80;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, from + at, 8);
    const uint64_t fromA = word + kOnes * (0x80 - 'a');
    const uint64_t pastZ = word + kOnes * (0x80 - 'z' - 1);
    word ^= ((fromA & ~pastZ) & kTops) >> 2;
    std::memcpy(to + at, &word, 8);
  }
  for (; at < size; ++at) {
    const char c = from[at];
    to[at] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

unsigned char FoldAscii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Byte order of the folded texts with the shorter padded with blanks, without folding
// into new strings: no character outside ASCII folds into it, nor one inside out of it.
int CompareAsciiNoCase(std::string_view a, std::string_view b) {
  const std::size_t length = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char x = i < a.size() ? FoldAscii(static_cast<unsigned char>(a[i])) : ' ';
    const unsigned char y = i < b.size() ? FoldAscii(static_cast<unsigned char>(b[i])) : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) return CompareAsciiNoCase(a, b);
  return CollateCompare(FoldCase(a), FoldCase(b));
}

// Fixed-width fields are mostly blank padding (a 1024-character position holds 16), so
// the padding is passed over 128 or 64 bytes at a time, then 16, and the last byte that is
// not a blank is found in its lanes at once; short texts go eight bytes, then one, at a time.
std::string_view Clip(std::string_view text) {
  std::size_t end = text.size();
#if defined(__SSE2__)
  constexpr std::size_t kBlock = 64;
  constexpr std::size_t kLanes = 16;
  const __m128i blanks = _mm_set1_epi8(' ');
#if defined(RZ_WIDE_LANES)
  if (end >= kWideBlock && kWideLanes) end = PassBlanksWide(text.data(), end);
#endif
  while (end >= kBlock) {
    const char* block = text.data() + end - kBlock;
    __m128i blank = _mm_cmpeq_epi8(_mm_loadu_si128(Lanes(block)), blanks);
    for (std::size_t lane = 16; lane < kBlock; lane += 16)
      blank = _mm_and_si128(blank, _mm_cmpeq_epi8(_mm_loadu_si128(Lanes(block + lane)), blanks));
    if (_mm_movemask_epi8(blank) != 0xFFFF) break;
    end -= kBlock;
  }
  // Bit i set: byte i of the 16 read is not a blank.
  const auto notBlank = [&blanks](const char* bytes) {
    return ~static_cast<unsigned>(
               _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(Lanes(bytes)), blanks))) &
           0xFFFFu;
  };
  while (end >= kLanes) {
    if (const unsigned kept = notBlank(text.data() + end - kLanes); kept != 0)
      return text.substr(0, end - kLanes + std::bit_width(kept));
    end -= kLanes;
  }
  // The first 16 bytes of a longer text, those past `end` left out.
  if (end > 0 && text.size() >= kLanes)
    return text.substr(0, std::bit_width(notBlank(text.data()) & ((1u << end) - 1)));
#endif
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  while (end >= sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, text.data() + end - sizeof(uint64_t), sizeof(uint64_t));
    if (word != kBlanks) break;
    end -= sizeof(uint64_t);
  }
  while (end > 0 && text[end - 1] == ' ')
    --end;
  return text.substr(0, end);
}

std::size_t FitBytes(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t next = at + DecodeUtf8(text, at).size;
    if (next > maxBytes) break;
    at = next;
  }
  return at;
}

std::string FixedString(std::string_view text, std::size_t size) {
  std::string fixed(text.substr(0, FitBytes(text, size)));
  fixed.resize(size, ' ');
  return fixed;
}

std::string FixedCString(std::string_view text, std::size_t size) {
  if (size == 0) return {};
  return std::string(text.substr(0, FitBytes(text, size - 1)));
}

std::string Upper(std::string_view text) {
  std::string out;
  UpperInto(text, out);
  return out;
}

void UpperInto(std::string_view text, std::string& out) {
  // Plain ASCII (most keys) upper-cases letter by letter as the full mapping does.
  if (IsAscii(text)) {
    out.resize(text.size());
    UpperAscii(text.data(), out.data(), text.size());
    return;
  }
  out.clear();
  out.reserve(text.size());
  std::size_t runStart = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Char c = DecodeUtf8(text, at);
    if (!c.valid) {
      AppendUpper(out, text.substr(runStart, at - runStart));
      out += text[at];
      runStart = at + 1;
    }
    at += c.size;
  }
  AppendUpper(out, text.substr(runStart));
}

std::size_t Len(std::string_view text) {
  std::size_t at = AsciiPrefix(text, text.size());
  std::size_t count = at;
  for (; at < text.size(); ++count)
    at += static_cast<unsigned char>(text[at]) < 0x80 ? 1 : DecodeUtf8(text, at).size;
  return count;
}

std::string_view Sub(std::string_view text, long long start, long long length) {
  const auto size = static_cast<long long>(text.size());
  if (length <= 0 || start > size) return {};
  const long long last = start + std::min(length, size + 1) - 1;
  const long long first = std::max(start, 1LL);
  if (last < first) return {};
  const std::size_t from = Utf8Offset(text, static_cast<std::size_t>(first - 1));
  const std::string_view rest = text.substr(from);
  return rest.substr(0, Utf8Offset(rest, static_cast<std::size_t>(last - first + 1)));
}

std::size_t InString(std::string_view needle, std::string_view text, std::size_t start) {
  if (needle.empty() || start == 0) return 0;
  std::size_t position = start;
  std::size_t at = Utf8Offset(text, start - 1);
  while (at < text.size()) {
    const std::size_t found = text.find(needle, at);
    if (found == std::string_view::npos) return 0;
    while (at < found) {
      at += DecodeUtf8(text, at).size;
      ++position;
    }
    // A match that begins inside a character is no match: search on from the next one.
    if (at == found) return position;
  }
  return 0;
}

std::string Right(std::string_view text, std::size_t width) {
  const std::string_view clipped = Clip(text);
  const std::size_t length = Len(clipped);
  if (length >= width) return std::string(clipped.substr(Utf8Offset(clipped, length - width)));
  std::string out(width - length, ' ');
  out += clipped;
  return out;
}

std::string FileName(std::string_view name) {
  std::string mapped(name);
  std::replace(mapped.begin(), mapped.end(), '\\', '/');
  return mapped;
}

}  // namespace rt
