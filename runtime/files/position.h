// Record positions: a record's row id as 16 upper-case hex digits, the same text through
// the file, any key, a view or the framework, stable across reopening and processes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

constexpr std::size_t kPositionSize = 16;

std::string PositionText(int64_t id);
// The same appended to text.
void AppendPositionText(std::string& text, int64_t id);
// The row id of a position; none for a blank or malformed text (trailing blanks ignored).
std::optional<int64_t> ParsePosition(std::string_view position);
bool IsBlankPosition(std::string_view position);

}  // namespace rt
