// Small pieces of SQL text that a file's statements and a view's queries are both
// written from; internal to the files component.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt {

// A numbered statement parameter: "?1", "?2", ...
inline std::string Param(int number) {
  return "?" + std::to_string(number);
}

inline std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

}  // namespace rt
