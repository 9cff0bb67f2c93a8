// Walking UTF-8 one character at a time, where a byte that does not start a valid
// sequence is a character of its own: the text functions keep such bytes as they are.
#pragma once

#include <cstddef>
#include <string_view>

namespace rt {

struct Utf8Char {
  char32_t code = 0;     // the code point; for an invalid byte, the byte itself
  std::size_t size = 0;  // bytes taken: 1-4, 0 only at the end of the text
  bool valid = false;
};

// The character starting at text[at]; never reads past the end of text.
Utf8Char DecodeUtf8(std::string_view text, std::size_t at);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t code);

// How many of the first `limit` bytes are ASCII before the first that is not: each is a
// character of one byte.
std::size_t AsciiPrefix(std::string_view text, std::size_t limit);

// Byte offset of the character numbered index (0-based); text.size() when beyond.
std::size_t Utf8Offset(std::string_view text, std::size_t index);

}  // namespace rt
