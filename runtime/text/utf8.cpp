/*
 * Decodes and encodes UTF-8 one code point at a time, treating any byte that cannot begin a
 * well-formed sequence as a one-byte invalid character. AsciiPrefix skips a leading ASCII run
 * eight bytes per step, and Utf8Offset starts from that run before stepping character by character
 * with DecodeUtf8.
 */
#include "runtime/text/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace rt {
namespace {

// Lead byte -> sequence length and the bits it carries; 0 for a byte that cannot lead.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 are left out because a two-byte form with them could only hold values below 0x80, so
  // two-byte sequences need no range check later.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool InRange(char32_t code, std::size_t length) {
  // Overlong forms, surrogates and values past U+10FFFF are invalid.
  if (length == 3) return code >= 0x800 && (code < 0xD800 || code > 0xDFFF);
  if (length == 4) return code >= 0x10000 && code <= 0x10FFFF;
  return true;
}

}  // namespace

Utf8Char DecodeUtf8(std::string_view text, std::size_t at) {
  if (at >= text.size()) return {};
  const auto lead = static_cast<unsigned char>(text[at]);
  const Utf8Char invalid{lead, 1, false};
  const std::size_t length = SequenceLength(lead);
  if (length == 0) return invalid;
  if (length == 1) return {lead, 1, true};
  // A sequence cut off by the end of the text yields only its lead byte as invalid, so the caller
  // moves on by one byte.
  if (text.size() - at < length) return invalid;
  // Keeps the payload bits of the lead: 0x7F >> 2 is 0x1F, >> 3 is 0x0F, >> 4 is 0x07; for C3 A9,
  // code becomes 0x03, then (0x03 << 6) | 0x29 = U+00E9.
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return invalid;
    code = (code << 6) | (next & 0x3F);
  }
  if (!InRange(code, length)) return invalid;
  return {code, length, true};
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::size_t AsciiPrefix(std::string_view text, std::size_t limit) {
  const std::size_t end = std::min(limit, text.size());
  // A word with no high bit set is all ASCII, and memcpy reads it at any alignment; with limit 20
  // and all ASCII, words cover bytes 0-15 and the byte loop covers 16-19.
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t at = 0;
  for (std::uint64_t word; at + sizeof word <= end; at += sizeof word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (at < end && static_cast<unsigned char>(text[at]) < 0x80)
    ++at;
  return at;
}

std::size_t Utf8Offset(std::string_view text, std::size_t index) {
  // The first `at` bytes are ASCII, so they are also `at` characters, and counting resumes at i =
  // at; for "aé b" and index 2, at is 1, then C3 A9 adds 2, giving offset 3.
  std::size_t at = AsciiPrefix(text, index);
  for (std::size_t i = at; i < index && at < text.size(); ++i)
    at += static_cast<unsigned char>(text[at]) < 0x80 ? 1 : DecodeUtf8(text, at).size;
  return at;
}

}  // namespace rt
