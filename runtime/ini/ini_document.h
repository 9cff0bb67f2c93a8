// The text of an INI file held as a document: "[section]" headers and "key=value" lines,
// with comments, blank lines and order kept, so a rewrite changes only what was written.
// Not synchronised: IniFile owns one per file and locks around it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rt {

// One key and its value, for writing a group of keys at once.
struct IniEntry {
  std::string_view key;
  std::string_view value;
};

// How the text is read, so that damaged input is never fatal:
// - a UTF-8 byte order mark is skipped; CRs ending a line are dropped, so CR LF line ends
//   are accepted;
// - names and values are trimmed of blanks and tabs; a value is the text after the first '=';
// - section and key names match ignoring ASCII case and keep the spelling first met;
// - lines starting with ';' or '#' are comments; comments and blank lines are kept as they are;
// - a line with no '=', an unclosed or empty "[", an empty key, NUL bytes or more than
//   kMaxLineBytes bytes is dropped: it is neither read nor written back;
// - a section met again continues the first one and is written back as part of it;
//   of a key met again in a section the first wins and the later ones are dropped;
// - keys before the first header belong to the section named "".
// Written text has LF line ends and no byte order mark, except before a first line that
// begins with the mark's bytes (a name may), so that it reads back whole; unchanged lines
// keep their text.
class IniDocument {
 public:
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;

  IniDocument();
  static IniDocument Parse(std::string_view text);

  // The trimmed value of a key, absent when the section or the key is.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

  // Sets every entry in the section, adding the section and keys that are missing (a new key
  // goes after the section's last key). The entries must pass EntryProblem.
  void Set(std::string_view section, std::span<const IniEntry> entries);

  std::string Text() const;

 private:
  struct Line {
    std::string text;  // the line as it is written back
    bool isKey = false;
  };
  struct Section {
    std::string header;  // the header line; empty for the part before the first header
    std::vector<Line> lines;
    std::unordered_map<std::string, std::size_t> keys;  // folded name -> index in lines
  };

  void ParseLine(std::string_view line, std::size_t& current);
  std::size_t SectionIndex(std::string_view name);
  void SetKey(Section& section, std::string_view key, std::string_view value);

  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> sectionIndex_;  // folded name -> index
};

// Why a section, key or value could not be written so that it reads back the same
// (a line break, NUL, '=' in a key, ']' in a section, ...); empty when it can.
std::string_view EntryProblem(std::string_view section, std::span<const IniEntry> entries);

}  // namespace rt
