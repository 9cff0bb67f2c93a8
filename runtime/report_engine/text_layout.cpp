#include "runtime/report_engine/text_layout.h"

#include <cmath>

#include "runtime/ui/display/display.h"

namespace rt {
namespace {

constexpr double kThousandthsPerPoint = 1000.0 / 72.0;
constexpr double kLineEms = 1.2;
// A width a hair over the room still fits: the sums of advances carry rounding noise.
constexpr double kFitSlack = 1e-6;
// Asked for with a font's first text: what reports mostly print.
constexpr char32_t kFirstBatchFrom = 0x20;
constexpr char32_t kFirstBatchTo = 0xFF;
constexpr char32_t kReplacement = 0xFFFD;

// One character of a text: its code point (U+FFFD for a byte that is not UTF-8) and the
// bytes it takes.
struct Character {
  char32_t code;
  std::size_t start;
  std::size_t size;
};

std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Character Decode(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = SequenceLength(lead);
  if (length == 1) return {lead, at, 1};
  if (length == 0 || at + length > text.size()) return {kReplacement, at, 1};
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {kReplacement, at, 1};
    code = (code << 6) | (next & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {kReplacement, at, 1};
  }
  return {code, at, length};
}

std::vector<Character> Characters(std::string_view text) {
  std::vector<Character> characters;
  characters.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    characters.push_back(Decode(text, at));
    at += characters.back().size;
  }
  return characters;
}

std::u32string Codes(const std::vector<Character>& characters) {
  std::u32string codes;
  codes.reserve(characters.size());
  for (const Character& c : characters)
    codes += c.code;
  return codes;
}

double Thousandths(const PageFont& font) {
  return font.points * kThousandthsPerPoint;
}

// The characters [from, to) of the text, as its bytes.
std::string Slice(std::string_view text, const std::vector<Character>& characters, std::size_t from,
                  std::size_t to) {
  if (from >= to) return {};
  const std::size_t start = characters[from].start;
  const std::size_t end = characters[to - 1].start + characters[to - 1].size;
  return std::string(text.substr(start, end - start));
}

}  // namespace

int LineHeight(const PageFont& font) {
  return static_cast<int>(std::lround(Thousandths(font) * kLineEms));
}

TextMeasure::Advances& TextMeasure::Known(const PageFont& font, std::u32string_view characters) {
  auto [found, made] = fonts_.try_emplace({font.face, font.style});
  Advances& known = found->second;
  std::u32string missing;
  if (made) {
    for (char32_t c = kFirstBatchFrom; c <= kFirstBatchTo; ++c)
      missing += c;
  }
  for (char32_t c : characters) {
    if (!known.count(c) && missing.find(c) == std::u32string::npos) missing += c;
  }
  if (missing.empty()) return known;
  const FontResource asked{font.face, font.points, font.style};
  const Display* display = CurrentDisplay();
  const std::vector<double> advances = display ? display->Advances(asked, missing)
                                               : std::vector<double>(missing.size(), kFixedAdvance);
  for (std::size_t i = 0; i < missing.size(); ++i)
    known[missing[i]] = i < advances.size() ? advances[i] : kFixedAdvance;
  return known;
}

double TextMeasure::Width(const PageFont& font, std::string_view text) {
  const std::u32string codes = Codes(Characters(text));
  const Advances& known = Known(font, codes);
  double ems = 0;
  for (char32_t c : codes)
    ems += known.at(c);
  return ems * Thousandths(font);
}

std::vector<std::string> TextMeasure::Wrap(const PageFont& font, std::string_view text, int width) {
  const std::vector<Character> characters = Characters(text);
  const std::u32string codes = Codes(characters);
  const Advances& known = Known(font, codes);
  const double scale = Thousandths(font);
  const double room = width + kFitSlack;
  std::vector<std::string> lines;
  const std::size_t n = characters.size();
  std::size_t start = 0;
  while (start <= n) {
    // One line from `start`: up to the paragraph's end or the first character that does
    // not fit; blanks never overflow, they are where a line may break.
    double used = 0;
    std::size_t end = start;
    std::size_t lastBlank = n + 1;
    bool paragraphEnds = false;
    while (end < n) {
      const char32_t c = codes[end];
      if (c == '\n') {
        paragraphEnds = true;
        break;
      }
      const double advance = known.at(c) * scale;
      if (c == ' ') {
        lastBlank = end;
      } else if (used + advance > room && end > start) {
        break;
      }
      used += advance;
      ++end;
    }
    std::size_t lineEnd = end;
    std::size_t next = end;
    if (end == n || paragraphEnds) {
      next = end + 1;  // past the line break; past the text at its end
    } else if (lastBlank <= n && lastBlank > start) {
      lineEnd = lastBlank;
      next = lastBlank;
    }
    while (lineEnd > start && (codes[lineEnd - 1] == ' ' || codes[lineEnd - 1] == '\r'))
      --lineEnd;
    lines.push_back(Slice(text, characters, start, lineEnd));
    if (!paragraphEnds && end != n) {
      while (next < n && codes[next] == ' ')
        ++next;  // a soft break drops its blanks
    }
    if (end == n && !paragraphEnds) break;
    start = next;
  }
  return lines;
}

}  // namespace rt
