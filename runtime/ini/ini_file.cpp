/*
 * Keeps one shared document per normalised path in a process-wide map of weak pointers. Each
 * IniFile holds a strong pointer, so a path's document is read once and lives while any object
 * uses it. Reads take the document's mutex, report any load failure as the thread's error, and
 * look the value up. Writes check the entries, apply them to a copy, commit the copy to memory,
 * and then replace the file, all under that same mutex, so writes to one path follow one another.
 */
#include "runtime/ini/ini_file.h"

#include <map>
#include <mutex>

#include "runtime/data/error.h"
#include "runtime/ini/ini_storage.h"
#include "runtime/text/number.h"

namespace rt {

struct SharedIniDocument {
  std::filesystem::path path;
  std::mutex mutex;  // guards document and every replacement of the file
  IniDocument document;
  std::string unreadable;  // why the file could not be read; empty when it could
};

namespace {

using Shared = std::shared_ptr<SharedIniDocument>;

// Symbolic links and "." or ".." are resolved, so every spelling of a path finds its
// document and a link to the file stays a link when the file is replaced.
std::filesystem::path NormalPath(const std::filesystem::path& path) {
  // If the absolute path cannot be made, the path is used as given. If canonicalising fails, a
  // lexical normalisation is used instead.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  std::filesystem::path normal = std::filesystem::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : normal;
}

void Load(SharedIniDocument& shared) {
  IniFileText file = ReadIniFile(shared.path, IniFile::kMaxFileBytes);
  // On an unreadable file the document stays empty and only the reason is kept.
  if (file.state == IniFileText::State::Unreadable) {
    shared.unreadable = std::string(ErrorMessage(IniUnreadable)) + ": " + file.problem;
    return;
  }
  shared.document = IniDocument::Parse(file.text);
}

// Every call re-reports a load failure, so each statement sets the thread's error state afresh.
void SetState(const SharedIniDocument& shared) {
  if (shared.unreadable.empty()) {
    ClearError();
  } else {
    SetError(IniUnreadable, shared.unreadable);
  }
}

bool WriteFailed(std::string_view why) {
  SetError(IniWriteFailed, std::string(ErrorMessage(IniWriteFailed)) + ": " + std::string(why));
  return false;
}

// One document per path for the whole process; a document lives while an object uses it.
Shared OpenShared(const std::filesystem::path& path) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::weak_ptr<SharedIniDocument>> open;
  const std::lock_guard lock(mutex);
  // Entries whose documents are gone are removed, so the map holds only paths still in use.
  std::erase_if(open, [](const auto& entry) { return entry.second.expired(); });
  std::weak_ptr<SharedIniDocument>& slot = open[path];
  if (Shared shared = slot.lock()) return shared;
  auto shared = std::make_shared<SharedIniDocument>();
  shared->path = path;
  // Loading under the global mutex means a second opener of the same path waits, and never sees a
  // document that is only half read.
  Load(*shared);
  slot = shared;
  return shared;
}

}  // namespace

IniFile::IniFile(const std::filesystem::path& path) : shared_(OpenShared(NormalPath(path))) {
  const std::lock_guard lock(shared_->mutex);
  SetState(*shared_);
}

const std::filesystem::path& IniFile::Path() const {
  return shared_->path;
}

std::optional<std::string> IniFile::ReadText(std::string_view section, std::string_view key) const {
  const std::lock_guard lock(shared_->mutex);
  SetState(*shared_);
  const std::optional<std::string_view> value = shared_->document.Find(section, key);
  if (!value) return std::nullopt;
  return std::string(*value);
}

std::optional<int32_t> IniFile::ReadLong(std::string_view section, std::string_view key) const {
  const std::optional<std::string> text = ReadText(section, key);
  if (!text) return std::nullopt;
  // The cast keeps the low bits. In ReadByte below, a value of 300 becomes 44.
  return static_cast<int32_t>(ToInteger(ReadNumber(*text)));
}

std::optional<uint8_t> IniFile::ReadByte(std::string_view section, std::string_view key) const {
  const std::optional<std::string> text = ReadText(section, key);
  if (!text) return std::nullopt;
  return static_cast<uint8_t>(ToInteger(ReadNumber(*text)));
}

bool IniFile::WriteText(std::string_view section, std::string_view key, std::string_view value) {
  const IniEntry entry{key, value};
  return WriteGroup(section, std::span(&entry, 1));
}

bool IniFile::WriteLong(std::string_view section, std::string_view key, int32_t value) {
  return WriteText(section, key, IntegerText(value));
}

bool IniFile::WriteGroup(std::string_view section, std::span<const IniEntry> entries) {
  const std::string_view problem = EntryProblem(section, entries);
  if (!problem.empty()) return WriteFailed(problem);
  const std::lock_guard lock(shared_->mutex);
  // The work is done on a copy, so a write refused for size leaves the document unchanged.
  IniDocument next = shared_->document;
  next.Set(section, entries);
  const std::string text = next.Text();
  // The limit equals what the reader takes, so the written file reads back whole.
  if (text.size() > kMaxFileBytes) return WriteFailed("the file would exceed 1 MiB");
  // The values are committed before the file is written, so a failed replacement still keeps them
  // in memory for the next write.
  shared_->document = std::move(next);
  // A file that could not be read is never replaced.
  if (!shared_->unreadable.empty()) return WriteFailed(shared_->unreadable);
  const std::string failure = ReplaceIniFile(shared_->path, text);
  if (!failure.empty()) return WriteFailed(failure);
  ClearError();
  return true;
}

}  // namespace rt
