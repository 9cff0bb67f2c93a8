// Text functions over UTF-8: they count characters (code points; a byte of invalid
// UTF-8 counts as one character and is kept as it is) and never touch the error state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

// Comparisons: byte-wise with trailing blanks ignored (the shorter padded with blanks),
// and case-insensitive through Unicode simple case folding. Results are <0, 0 or >0.
int CollateCompare(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);

// Trailing blanks removed.
std::string_view Clip(std::string_view text);

// The number of bytes of the longest prefix of text that fits in maxBytes without
// splitting a UTF-8 sequence.
std::size_t FitBytes(std::string_view text, std::size_t maxBytes);

// Text as a STRING(size) holds it: cut by FitBytes, then padded with blanks to size bytes.
std::string FixedString(std::string_view text, std::size_t size);
// Text as a CSTRING(size) holds it: at most size - 1 bytes, cut by FitBytes, unpadded.
std::string FixedCString(std::string_view text, std::size_t size);

// The text with every character replaced by its simple case folding; no-case keys and
// comparisons use it (so "straße" and "STRASSE" stay different).
std::string FoldCase(std::string_view text);
// Full Unicode upper-casing, language-neutral: "straße" -> "STRASSE".
std::string Upper(std::string_view text);
// The same into out's own storage (text must not lie in it): a row's key upper-cased per
// row allocates nothing.
void UpperInto(std::string_view text, std::string& out);

// Characters, not bytes.
std::size_t Len(std::string_view text);
// Characters start .. start + length - 1 (1-based); only the positions that exist are
// given, so a start below 1 or a length past the end shortens the result.
std::string_view Sub(std::string_view text, long long start, long long length);
// Character position of the first needle at or after start (1-based); 0 when there is
// none, the needle is empty or start is 0.
std::size_t InString(std::string_view needle, std::string_view text, std::size_t start = 1);
// The clipped text right-aligned in width characters; a longer one keeps its last width
// characters, the right edge being what right alignment holds on to.
std::string Right(std::string_view text, std::size_t width);

// A file name as the program writes it, for this system: '\\' becomes '/', case is kept and
// a relative name stays relative to the working directory (".\\RUDAZARO.INI" ->
// "./RUDAZARO.INI").
std::string FileName(std::string_view name);

}  // namespace rt
