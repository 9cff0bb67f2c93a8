#include "runtime/files/position.h"

#include <bit>
#include <cstring>

#include "runtime/text/text.h"

namespace rt {

namespace {

// The eight upper-case hex digits of a number, most significant first, as the bytes of a
// word in memory order: each nibble spread into a byte of its own, then made a digit.
uint64_t HexDigits(uint32_t number) {
  uint64_t x = number;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFULL;
  x = (x | (x << 8)) & 0x00FF00FF00FF00FFULL;
  x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0FULL;
  const uint64_t letters = ((x + 0x0606060606060606ULL) >> 4) & 0x0101010101010101ULL;
  x += 0x3030303030303030ULL + letters * ('A' - '9' - 1);
  // The first digit is in the top byte, which comes last in memory on a little-endian machine.
  if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
  return x;
}

}  // namespace

std::string PositionText(int64_t id) {
  std::string text;
  AppendPositionText(text, id);
  return text;
}

void AppendPositionText(std::string& text, int64_t id) {
  // Eight digits at a time: every row read makes one.
  const auto value = static_cast<uint64_t>(id);
  const uint64_t halves[2] = {HexDigits(static_cast<uint32_t>(value >> 32)),
                              HexDigits(static_cast<uint32_t>(value))};
  char digits[kPositionSize];
  std::memcpy(digits, halves, kPositionSize);
  text.append(digits, kPositionSize);
}

std::optional<int64_t> ParsePosition(std::string_view position) {
  position = Clip(position);
  if (position.size() != kPositionSize) return std::nullopt;
  uint64_t value = 0;
  for (const char c : position) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  const auto id = static_cast<int64_t>(value);
  if (id <= 0) return std::nullopt;
  return id;
}

bool IsBlankPosition(std::string_view position) {
  return Clip(position).empty();
}

}  // namespace rt
