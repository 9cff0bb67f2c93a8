#include "runtime/files/position.h"

#include "runtime/text/text.h"

namespace rt {

std::string PositionText(int64_t id) {
  std::string text;
  AppendPositionText(text, id);
  return text;
}

void AppendPositionText(std::string& text, int64_t id) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // A byte, two digits, at a time; every row read makes one.
  char digits[kPositionSize];
  auto value = static_cast<uint64_t>(id);
  for (std::size_t at = kPositionSize; at > 0; at -= 2, value >>= 8) {
    digits[at - 1] = kDigits[value & 15];
    digits[at - 2] = kDigits[(value >> 4) & 15];
  }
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
