/*
 * Keeps one settings file behind a mutex and sends every read and write through Read and Write,
 * which take the lock and do nothing while no file is set up. Write compares each entry with what
 * the file holds and skips unchanged groups. WriteLocked sends a whole group in one WriteGroup
 * call and, on failure, records it in failed_. While a failure is recorded, no write is skipped,
 * and TearDown writes the recorded group once more. Window state lives under the procedure's
 * section as X, Y, W, H, MAXIMIZED, MINIMIZED and GOT.
 */
#include "framework/window/ini_manager.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "runtime/data/error.h"
#include "runtime/text/number.h"
#include "runtime/ui/display/display.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/window.h"

namespace fw {

namespace {

// A value of 1 marks the section as holding a saved window state: SaveWindowState writes it in the
// same group as the rest, and RestoreWindowState checks it before reading anything else.
constexpr std::string_view kGot = "GOT";

// For example, "  a b\t" gives "a b"; text made only of blanks and tabs gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Only the separators change: "cfg\\app.ini" becomes "cfg/app.ini".
std::string SlashedName(std::string_view name) {
  std::string slashed(name);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return slashed;
}

// The screen in the window's dialog units: no restored window is larger.
rt::Rect ScreenArea(const rt::Window& window) {
  const rt::Display* display = rt::CurrentDisplay();
  // With no current display the metrics are default-built; the std::max below keeps each division
  // off zero.
  const rt::DisplayMetrics metrics = display ? display->Metrics(window.font) : rt::DisplayMetrics{};
  return {0, 0,
          static_cast<int>(metrics.screenWidth / std::max(metrics.pixelsPerDialogUnitX, 0.01)),
          static_cast<int>(metrics.screenHeight / std::max(metrics.pixelsPerDialogUnitY, 0.01))};
}

}  // namespace

void IniManager::SetUp(std::string_view name, int /*storageType*/, std::string_view /*extra*/) {
  // The file object is built before the lock is taken, so its construction never holds the mutex.
  auto file = std::make_unique<rt::IniFile>(SlashedName(name));
  const std::lock_guard lock(mutex_);
  file_ = std::move(file);
  // A failed write recorded for the previous file is dropped here without being written.
  failed_.reset();
}

void IniManager::Flush() {}

void IniManager::TearDown() {
  const std::lock_guard lock(mutex_);
  // The retry's result is ignored; the file is released either way.
  if (file_ && failed_) WriteLocked(failed_->first, failed_->second);
  file_.reset();
  failed_.reset();
}

std::string IniManager::Path() const {
  const std::lock_guard lock(mutex_);
  return file_ ? file_->Path().string() : std::string();
}

std::optional<std::string> IniManager::Read(std::string_view section,
                                            std::string_view entry) const {
  const std::lock_guard lock(mutex_);
  if (!file_) return std::nullopt;
  return file_->ReadText(section, entry);
}

void IniManager::Write(std::string_view section, const Entries& entries) {
  const std::lock_guard lock(mutex_);
  if (!file_) return;
  // An entry counts as unchanged only when the file holds exactly its trimmed value. Writing X = "
  // 10 " over a stored "10" is unchanged, and an entry missing from the file always counts as
  // changed.
  const bool unchanged = std::all_of(entries.begin(), entries.end(), [&](const auto& entry) {
    return file_->ReadText(section, entry.first) == Trimmed(entry.second);
  });
  // After a failed write the file lags behind the copy, so even an unchanged write retries.
  if (unchanged && !failed_) return;
  WriteLocked(section, entries);
}

// Callers must hold mutex_ and have checked file_; both Write and TearDown do.
bool IniManager::WriteLocked(std::string_view section, const Entries& entries) {
  std::vector<rt::IniEntry> group;
  group.reserve(entries.size());
  for (const auto& [key, value] : entries)
    group.push_back({key, value});
  if (file_->WriteGroup(section, group)) {
    failed_.reset();
    return true;
  }
  std::fprintf(stderr, "settings file %s: %s\n", file_->Path().string().c_str(),
               rt::ErrorText().c_str());
  // Any earlier record is replaced, so only the latest failed group is kept.
  failed_.emplace(std::string(section), entries);
  return false;
}

void IniManager::ReadValue(std::string_view section, std::string_view entry,
                           const rt::ValueRef& target) {
  if (const std::optional<std::string> text = Read(section, entry)) {
    // The text goes in as a text cell; any conversion to the target's type is left to Assign.
    target.Assign(rt::Cell::OfText(*text));
  }
}

void IniManager::ReadValue(std::string_view section, std::string_view entry, rt::AnySlot& target) {
  if (const std::optional<std::string> text = Read(section, entry)) {
    target.Assign(rt::Cell::OfText(*text));
  }
}

void IniManager::WriteValue(std::string_view section, std::string_view entry,
                            std::string_view value) {
  Write(section, {{std::string(entry), std::string(value)}});
}

void IniManager::WriteValue(std::string_view section, std::string_view entry,
                            const rt::Cell& value) {
  // A cell is turned into its text and then takes the same path as a text value.
  WriteValue(section, entry, rt::AsText(value));
}

void IniManager::RestoreWindowState(std::string_view procedure, rt::Window* window) {
  if (!window) return;
  std::optional<std::string> got = Read(procedure, kGot);
  // Only a GOT that reads as the number 1 restores; "0", a missing key or non-numeric text leave
  // the window untouched.
  if (!got || rt::ToInteger(rt::ReadNumber(*got)) != 1) return;
  // Starting from the window's current state is what lets a missing key keep the window's own
  // value.
  rt::WindowState state = rt::GetWindowState(window);
  const auto restore = [&](std::string_view key, auto& member) {
    if (const std::optional<std::string> text = Read(procedure, key)) {
      // The number is cast to the member's own type, so for MAXIMIZED and MINIMIZED any nonzero
      // value becomes true.
      member = static_cast<std::remove_reference_t<decltype(member)>>(
          rt::ToInteger(rt::ReadNumber(*text)));
    }
  };
  restore("X", state.normal.x);
  restore("Y", state.normal.y);
  // A stored size of 0 or less (a damaged file) keeps the designed size.
  const auto restoreSize = [&](std::string_view key, auto& member) {
    const auto designed = member;
    restore(key, member);
    // For example, a designed width of 200 with a stored W of 0 stays 200.
    if (member <= 0) member = designed;
  };
  restoreSize("W", state.normal.width);
  restoreSize("H", state.normal.height);
  restore("MAXIMIZED", state.maximized);
  restore("MINIMIZED", state.minimized);
  const rt::Rect area = ScreenArea(*window);
  // For example, a stored width of 3000 on a screen 960 units wide becomes 960.
  state.normal.width = std::min(state.normal.width, area.width);
  state.normal.height = std::min(state.normal.height, area.height);
  rt::SetWindowState(window, state);
}

void IniManager::SaveWindowState(std::string_view procedure, rt::Window* window) {
  if (!window) return;
  const rt::WindowState state = rt::GetWindowState(window);
  // When the runtime reports an error after reading the state, nothing is written, so an earlier
  // saved place survives.
  if (rt::ErrorCode() != 0) return;
  // All seven keys go in one group and one write; the flags are stored as "1" or "0".
  Write(procedure, {{"X", std::to_string(state.normal.x)},
                    {"Y", std::to_string(state.normal.y)},
                    {"W", std::to_string(state.normal.width)},
                    {"H", std::to_string(state.normal.height)},
                    {"MAXIMIZED", state.maximized ? "1" : "0"},
                    {"MINIMIZED", state.minimized ? "1" : "0"},
                    {std::string(kGot), "1"}});
}

// Until SetUp is called there is no file, so its reads find nothing and its writes do nothing.
IniManager AppIniFile;

}  // namespace fw
