// Reading and replacing the file under an INI document. The reading never blocks on
// something that is not a plain file; the replacing is atomic, so a crash at any moment
// leaves either the old or the new file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace rt {

struct IniFileText {
  enum class State { Read, Missing, Unreadable };
  State state = State::Missing;
  std::string text;     // Read: at most the limit, cut after the last whole line if longer
  std::string problem;  // Unreadable: what went wrong
};

// A missing file (or folder) is Missing; anything else that cannot be read as a regular
// file (a folder, a device, an I/O error) is Unreadable.
IniFileText ReadIniFile(const std::filesystem::path& path, std::size_t limit);

// Writes text to a temporary file in the same folder, flushes it to the disk and renames it
// over path, keeping the old file's permissions. On failure the old file is untouched and no
// temporary file is left; the result says what failed (empty on success).
std::string ReplaceIniFile(const std::filesystem::path& path, std::string_view text);

}  // namespace rt
