// The INI files the program keeps its settings in (window positions, tree styles): one
// document per file and process, shared by every object and thread using that file, and
// written through to the disk by every write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/ini/ini_document.h"

namespace rt {

struct SharedIniDocument;  // the one document of a path, in ini_file.cpp

// Every statement here, the constructor included, sets the calling thread's error state:
// 0 on success; IniUnreadable when the file exists but could not be read (the document is
// then empty and stays so in this process until every object on the path is gone);
// IniWriteFailed when a write could not replace the file.
//
// The file is read when the first object on a path is made, at most its first 1 MiB (see
// IniDocument for how damaged text is read). A missing file is an empty document until the
// first write. Each write replaces the whole file before it returns, atomically; a write
// that fails keeps its values in memory for this process (the next successful write saves
// them too) and leaves the old file as it was. A file that could not be read is never
// replaced. A write that would make the file longer than the part that is read, or that
// holds a name or value that would read back differently, fails and changes nothing.
class IniFile {
 public:
  static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

  // The path is taken as it stands now: a relative one is resolved against the current
  // working directory once, here, so that later changes of that directory move nothing.
  explicit IniFile(const std::filesystem::path& path);

  // The file's absolute path, as resolved when the first object on it was made.
  const std::filesystem::path& Path() const;

  // Reads. Absent when the section or key is. Numbers follow the program's number rules:
  // the leading number of the text (none gives 0), narrowed keeping the low bits.
  std::optional<std::string> ReadText(std::string_view section, std::string_view key) const;
  std::optional<int32_t> ReadLong(std::string_view section, std::string_view key) const;
  std::optional<uint8_t> ReadByte(std::string_view section, std::string_view key) const;

  // Writes; true when the file now holds the values. Values are stored trimmed.
  bool WriteText(std::string_view section, std::string_view key, std::string_view value);
  bool WriteLong(std::string_view section, std::string_view key, int32_t value);
  // All the keys of one section in one replacement of the file (a window's state).
  bool WriteGroup(std::string_view section, std::span<const IniEntry> entries);

 private:
  std::shared_ptr<SharedIniDocument> shared_;
};

}  // namespace rt
