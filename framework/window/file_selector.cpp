#include "framework/window/file_selector.h"

#include <filesystem>
#include <system_error>

#include "runtime/ui/events/request.h"

namespace fw {

namespace {

// Relative when the file lies below the working directory: such names fit the program's
// short file-name fields more often.
std::string NameForProgram(const std::string& chosen) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return chosen;
  const std::filesystem::path path = std::filesystem::path(chosen).lexically_normal();
  const std::filesystem::path relative = path.lexically_relative(here);
  if (relative.empty() || *relative.begin() == "..") return chosen;
  return relative.string();
}

}  // namespace

void FileSelector::SetUp() {
  CLEARONCANCEL = 0;
  WINDOWTITLE.clear();
  filters_.clear();
  previous_.clear();
}

void FileSelector::SetFileFilter(std::string_view patterns, std::string_view description) {
  filters_.clear();
  AddFileFilter(patterns, description);
}

void FileSelector::AddFileFilter(std::string_view patterns, std::string_view description) {
  filters_.push_back({std::string(patterns), std::string(description)});
}

std::string FileSelector::ShowDialog(int /*restoreDirectory*/) {
  // The runtime's dialog puts the working directory back whatever the user browsed.
  const std::string chosen = rt::ShowFileDialog(WINDOWTITLE, filters_, previous_);
  if (chosen.empty()) {
    if (CLEARONCANCEL != 0) previous_.clear();
    return previous_;
  }
  previous_ = NameForProgram(chosen);
  return previous_;
}

}  // namespace fw
