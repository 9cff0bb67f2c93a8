/*
 * Turns INI text into a list of sections, each holding its lines as written and a map from folded
 * key name to line index, plus a map from folded section name to section index. Parse splits the
 * text into lines and hands each to ParseLine, which carries the current section index from one
 * line to the next. Find reads through both maps. Set goes through SectionIndex and SetKey, which
 * edit the lines and keep the key indexes in step. Text writes the sections back in order, and
 * EntryProblem screens what Set may be given.
 */
#include "runtime/ini/ini_document.h"

#include <algorithm>

namespace rt {
namespace {

constexpr std::string_view kBlanks = " \t";
// The UTF-8 byte order mark; Parse removes it only at the very start of the text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Text that is all blanks gives an empty view; " a b\t" gives "a b", keeping inner blanks.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Names match ignoring ASCII case only, so that matching never depends on the locale.
std::string Fold(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Empty lines count as comments, so blank lines are kept and written back like comments.
bool IsComment(std::string_view trimmed) {
  return trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
}

// The name inside a header line, empty when the line is not a well-formed header.
std::string_view HeaderName(std::string_view trimmed) {
  // Text after the first ']' is ignored: "[ a ] x" gives "a". The caller has already checked that
  // the line starts with '['.
  const std::size_t close = trimmed.find(']');
  if (close == std::string_view::npos) return {};
  return Trim(trimmed.substr(1, close - 1));
}

// The part before the first '='. It is only called on lines known to hold one.
std::string_view KeyOf(std::string_view keyLine) {
  return Trim(keyLine.substr(0, keyLine.find('=')));
}

// Everything after the first '=', so "a=b=c" has the value "b=c".
std::string_view ValueOf(std::string_view keyLine) {
  return Trim(keyLine.substr(keyLine.find('=') + 1));
}

bool HasLineBreakOrNul(std::string_view text) {
  // The explicit length keeps the NUL inside the set of characters searched for.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Checks run in order and the first problem found is reported. A key starting with '[' would read
// back as a header, and one starting with ';' or '#' as a comment; the 1 counts the '='.
std::string_view KeyProblem(std::string_view key, std::string_view value) {
  if (key.empty()) return "empty key";
  if (HasLineBreakOrNul(key) || key.find('=') != std::string_view::npos) {
    return "key holds '=', a line break or NUL";
  }
  if (key.front() == '[' || IsComment(key)) return "key starts with '[', ';' or '#'";
  if (HasLineBreakOrNul(value)) return "value holds a line break or NUL";
  if (key.size() + 1 + value.size() > IniDocument::kMaxLineBytes) return "line over 64 KiB";
  return {};
}

}  // namespace

// Section 0 is the part before any header, so index 0 exists even in an empty document.
IniDocument::IniDocument() : sections_(1) {}

IniDocument IniDocument::Parse(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  IniDocument document;
  std::size_t current = 0;
  while (!text.empty()) {
    // A last line without '\n' still ends at the text's end. The min in the next step keeps the
    // removal within the text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // Every trailing CR is dropped, so "a=b\r\r" reads as "a=b".
    while (line.ends_with('\r'))
      line.remove_suffix(1);
    document.ParseLine(line, current);
  }
  return document;
}

void IniDocument::ParseLine(std::string_view line, std::size_t& current) {
  // Such lines are dropped entirely, not kept as comments.
  if (line.size() > kMaxLineBytes || line.find('\0') != std::string_view::npos) return;
  const std::string_view trimmed = Trim(line);
  if (IsComment(trimmed)) {
    sections_[current].lines.push_back({std::string(line), false});
    return;
  }
  // A header that is empty or unclosed is dropped, and the lines after it stay in the current
  // section.
  if (trimmed.front() == '[') {
    const std::string_view name = HeaderName(trimmed);
    if (name.empty()) return;
    const auto found = sectionIndex_.find(Fold(name));
    // A repeated header's own line is not kept, so its lines join the first section of that name.
    if (found != sectionIndex_.end()) {
      current = found->second;
      return;
    }
    current = sections_.size();
    sections_.push_back({std::string(line), {}, {}});
    sectionIndex_.emplace(Fold(name), current);
    return;
  }
  if (trimmed.find('=') == std::string_view::npos) return;
  const std::string_view key = KeyOf(trimmed);
  Section& section = sections_[current];
  // The index is taken before the push, so it points at the line about to be added. A duplicate
  // key fails the emplace and its line is dropped.
  if (key.empty() || !section.keys.emplace(Fold(key), section.lines.size()).second) return;
  section.lines.push_back({std::string(line), true});
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
  // A section name that is empty after trimming means section 0.
  section = Trim(section);
  std::size_t index = 0;
  if (!section.empty()) {
    const auto found = sectionIndex_.find(Fold(section));
    if (found == sectionIndex_.end()) return std::nullopt;
    index = found->second;
  }
  const Section& part = sections_[index];
  const auto line = part.keys.find(Fold(Trim(key)));
  if (line == part.keys.end()) return std::nullopt;
  return ValueOf(part.lines[line->second].text);
}

void IniDocument::Set(std::string_view section, std::span<const IniEntry> entries) {
  Section& part = sections_[SectionIndex(Trim(section))];
  for (const IniEntry& entry : entries)
    SetKey(part, Trim(entry.key), Trim(entry.value));
}

std::size_t IniDocument::SectionIndex(std::string_view name) {
  if (name.empty()) return 0;
  // The header of a new section is built as "[name]" from the trimmed name. An existing section
  // keeps the header line it was read with.
  const auto [found, added] = sectionIndex_.emplace(Fold(name), sections_.size());
  if (added) sections_.push_back({"[" + std::string(name) + "]", {}, {}});
  return found->second;
}

// For an existing key, the line's key spelling is kept but surrounding blanks are lost: " Key =
// old" becomes "Key=new".
void IniDocument::SetKey(Section& section, std::string_view key, std::string_view value) {
  const auto found = section.keys.find(Fold(key));
  if (found != section.keys.end()) {
    std::string& text = section.lines[found->second].text;
    text = std::string(KeyOf(text)) + "=" + std::string(value);
    return;
  }
  // After the last key, so comments and blank lines closing the section stay at its end.
  std::size_t at = section.lines.size();
  // Walks back over trailing non-key lines. For lines [k1, k2, blank, ;c], at becomes 2.
  while (at > 0 && !section.lines[at - 1].isKey)
    --at;
  // The insertion moves every line from `at` on down by one, so their stored indexes must follow.
  for (auto& [name, index] : section.keys) {
    if (index >= at) ++index;
  }
  section.lines.insert(section.lines.begin() + static_cast<std::ptrdiff_t>(at),
                       {std::string(key) + "=" + std::string(value), true});
  section.keys.emplace(Fold(key), at);
}

std::string IniDocument::Text() const {
  std::string text;
  for (const Section& section : sections_) {
    // Section 0 has an empty header and so writes no header line.
    if (!section.header.empty()) text.append(section.header).push_back('\n');
    for (const Line& line : section.lines)
      text.append(line.text).push_back('\n');
  }
  // The reader takes a mark off the first line: one written before a first line that
  // begins with those bytes keeps the line as it is.
  if (text.starts_with(kByteOrderMark)) text.insert(0, kByteOrderMark);
  return text;
}

std::string_view EntryProblem(std::string_view section, std::span<const IniEntry> entries) {
  section = Trim(section);
  // A ']' would end the header early when it is read back. An empty section passes and means
  // section 0.
  if (HasLineBreakOrNul(section) || section.find(']') != std::string_view::npos) {
    return "section name holds ']', a line break or NUL";
  }
  // The 2 counts the brackets around the name.
  if (section.size() + 2 > IniDocument::kMaxLineBytes) return "line over 64 KiB";
  for (const IniEntry& entry : entries) {
    const std::string_view problem = KeyProblem(Trim(entry.key), Trim(entry.value));
    if (!problem.empty()) return problem;
  }
  return {};
}

}  // namespace rt
