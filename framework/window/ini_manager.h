// The INI manager: the program's settings file, shared by every thread. Windows keep their
// place and state in it under their procedure's name; other components keep values.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/data/value.h"
#include "runtime/ini/ini_file.h"

namespace rt {
class Window;
}

namespace fw {

// Every change is written through at once (runtime/ini replaces the file atomically); a
// write that changes no value leaves the file alone. A write that fails keeps the value in
// memory, is retried at the next write and at TearDown, and is reported on standard error
// only: a broken settings file never stops the program or shows a message.
class IniManager {
 public:
  IniManager() = default;
  IniManager(const IniManager&) = delete;
  IniManager& operator=(const IniManager&) = delete;

  // Backslashes become slashes, case is kept; a relative name is taken against the working
  // directory now. Storage types other than 0 act as 0; `extra` is not used.
  void SetUp(std::string_view name, int storageType = 0, std::string_view extra = "");
  // Nothing happens, no file is touched (every change is already on disk).
  void Flush();
  // Writes what a failed write left unsaved, then releases the file; later calls do nothing.
  void TearDown();

  // The window's normal rectangle (dialog units) and maximised or minimised state, kept in
  // the section named after the procedure. Restore does nothing unless GOT is 1; a missing
  // key keeps the window's value; a rectangle larger than the screen is cut to it and one
  // off the screen is moved onto it.
  void RestoreWindowState(std::string_view procedure, rt::Window* window);
  void SaveWindowState(std::string_view procedure, rt::Window* window);

  // A missing entry leaves the target as it is; a number target takes the text's leading
  // number (0 when there is none).
  void ReadValue(std::string_view section, std::string_view entry, const rt::ValueRef& target);
  void ReadValue(std::string_view section, std::string_view entry, rt::AnySlot& target);
  void WriteValue(std::string_view section, std::string_view entry, std::string_view value);
  void WriteValue(std::string_view section, std::string_view entry, const rt::Cell& value);

  // The file's absolute path; empty before SetUp and after TearDown.
  std::string Path() const;

 private:
  using Entries = std::vector<std::pair<std::string, std::string>>;

  std::optional<std::string> Read(std::string_view section, std::string_view entry) const;
  void Write(std::string_view section, const Entries& entries);
  bool WriteLocked(std::string_view section, const Entries& entries);

  mutable std::mutex mutex_;  // guards file_ and the failed write; never held on a window
  std::unique_ptr<rt::IniFile> file_;
  std::optional<std::pair<std::string, Entries>> failed_;  // the last write that failed
};

// The program's settings file.
extern IniManager AppIniFile;

}  // namespace fw
