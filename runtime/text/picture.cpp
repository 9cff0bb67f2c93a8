/*
 * Compiles picture texts into Picture values, formats numbers and texts with them, and reads
 * formatted text back. After an optional '@', Compile takes the kind from the first letter:
 * figures ('n'), digit patterns ('p...p'), fixed-width strings ('s'), dates ('d4') and times of
 * day ('t3'). Any other text yields a default-constructed Picture. Integers, reals and decimals
 * all become NumberText first, so every kind rounds one way. The free functions look pictures up
 * in a per-thread cache and compile each text once.
 */
#include "runtime/text/picture.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "runtime/text/date_time.h"
#include "runtime/text/text.h"
#include "runtime/text/utf8.h"

namespace rt {
namespace {

constexpr std::size_t kMaxFigureWidth = 255;
constexpr std::size_t kMaxPatternWidth = 255;
constexpr std::size_t kMaxStringWidth = 65535;
// A thread formatting with ever new picture texts must not grow its cache for ever.
constexpr std::size_t kCacheLimit = 1024;

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the digits at text[at] as a width; 0 when none or above the limit.
std::size_t ReadWidth(std::string_view text, std::size_t& at, std::size_t limit) {
  // A missing width and one above the limit both give 0, which every caller rejects.
  std::size_t value = 0;
  const std::size_t start = at;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    value = value * 10 + static_cast<std::size_t>(text[at] - '0');
    if (value > limit) return 0;
  }
  return at == start ? 0 : value;
}

// |value| x 10^decimals rounded half away from zero, as digits without leading zeros
// ("" for zero); fits is false when more than maxDigits would be needed.
std::string RoundedDigits(const NumberText& value, int decimals, std::size_t maxDigits,
                          bool& fits) {
  // kept is the number of digits before the rounding position: 12.345 with 2 decimals keeps 4,
  // "1234", and the '5' after them rounds to "1235".
  const long long exponent = static_cast<long long>(value.exponent) + decimals;
  const long long kept = static_cast<long long>(value.digits.size()) + exponent;
  fits = kept <= static_cast<long long>(maxDigits);
  // kept below 0 makes the rounding digit an implied zero, so nothing is kept.
  if (!fits || kept < 0) return {};
  if (exponent >= 0) return value.digits + std::string(static_cast<std::size_t>(exponent), '0');
  std::string digits = value.digits.substr(0, static_cast<std::size_t>(kept));
  // With kept 0 nothing is kept and the first digit decides alone: 0.6 with 0 decimals gives "1".
  if (value.digits[static_cast<std::size_t>(kept)] >= '5') {
    std::size_t at = digits.size();
    // Carries ripple through 9s: "99" rounding up becomes "100", which may then exceed maxDigits.
    while (at > 0 && digits[at - 1] == '9')
      digits[--at] = '0';
    if (at == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[at - 1];
    }
  }
  fits = digits.size() <= maxDigits;
  return digits;
}

// The whole part of |value| as digits ("" for zero), truncated toward zero.
std::string WholeDigits(const NumberText& value, std::size_t maxDigits, bool& fits) {
  const long long kept = static_cast<long long>(value.digits.size()) + value.exponent;
  fits = kept <= static_cast<long long>(maxDigits);
  if (!fits || kept <= 0) return {};
  // Exponent zero or above: all digits are whole, padded with zeros.
  if (value.exponent >= 0) return value.digits + std::string(value.exponent, '0');
  return value.digits.substr(0, static_cast<std::size_t>(kept));
}

NumberText DecimalNumber(int64_t value, int scale) {
  NumberText number = ReadNumber(IntegerText(value));
  // Zero keeps exponent 0, the form ReadNumber gives zero. 12345 at scale 2 becomes "12345" with
  // exponent -2.
  if (!number.digits.empty()) number.exponent -= scale;
  return number;
}

}  // namespace

Picture Picture::Compile(std::string_view text) {
  // The leading '@' is optional.
  if (!text.empty() && text.front() == '@') text.remove_prefix(1);
  Picture picture;
  if (text.empty()) return picture;
  const char letter = Lower(text.front());
  std::size_t at = 1;
  switch (letter) {
    case 'n': {
      // 'n' options come in a fixed order: '-' for a sign column, '0' or '_' for zero or blank
      // fill, the width, ".decimals", then 'b' for blank when zero. "@n-07.2" is a signed,
      // zero-filled figure 7 wide with 2 decimals.
      if (at < text.size() && text[at] == '-') picture.signPosition_ = (++at, true);
      if (at < text.size() && (text[at] == '0' || text[at] == '_')) {
        picture.zeroFill_ = text[at++] == '0';
      }
      picture.width_ = ReadWidth(text, at, kMaxFigureWidth);
      if (at < text.size() && text[at] == '.') {
        const std::size_t start = ++at;
        picture.decimals_ = static_cast<int>(ReadWidth(text, at, kMaxFigureWidth));
        // A point with no digits after it is malformed; ".0" is allowed.
        if (at == start) return {};
      }
      if (at < text.size() && Lower(text[at]) == 'b') picture.blankWhenZero_ = (++at, true);
      // The width must hold the decimals, the point and one whole digit: "n3.2" fails, "n4.2"
      // fits.
      const bool fits = picture.width_ >= static_cast<std::size_t>(picture.decimals_) +
                                              (picture.decimals_ > 0 ? 2 : 1);
      if (picture.width_ == 0 || !fits || at != text.size()) return {};
      picture.kind_ = Kind::Number;
      return picture;
    }
    case 'p': {
      // 'p' letters wrap the body, and the closing letter's case is free. "p###-##p" has body
      // "###-##", 6 characters wide with 5 digit positions.
      if (text.size() < 3 || Lower(text.back()) != 'p') return {};
      picture.body_ = std::string(text.substr(1, text.size() - 2));
      picture.width_ = Len(picture.body_);
      for (char c : picture.body_)
        picture.digitPositions_ += c == '#' || c == '<';
      if (picture.digitPositions_ == 0 || picture.width_ > kMaxPatternWidth) return {};
      picture.kind_ = Kind::Pattern;
      return picture;
    }
    case 's':
      picture.width_ = ReadWidth(text, at, kMaxStringWidth);
      if (picture.width_ == 0 || at != text.size()) return {};
      picture.kind_ = Kind::String;
      return picture;
    case 'd':
    case 't':
      // Dates and times take only the layouts "d4" and "t3".
      if (text.substr(1) != (letter == 'd' ? "4" : "3")) return {};
      picture.kind_ = letter == 'd' ? Kind::Day : Kind::TimeOfDay;
      return picture;
    default:
      return {};
  }
}

std::string Picture::FormatNumber(const NumberText& value) const {
  switch (kind_) {
    case Kind::Number:
      return FormatFigure(value);
    case Kind::Pattern:
      return FormatPattern(value);
    case Kind::String:
      return FormatString(PlainText(value));
    case Kind::Day:
      // Clamping to just past the valid range before narrowing keeps huge values invalid rather
      // than letting them wrap into a valid day; DateText then gives "".
      return DateText(static_cast<long>(std::clamp<int64_t>(ToInteger(value), -1, kLastDay + 1)));
    case Kind::TimeOfDay:
      return TimeText(
          static_cast<long>(std::clamp<int64_t>(ToInteger(value), -1, kHundredthsPerDay + 1)));
    case Kind::Malformed:
      break;
  }
  return PlainText(value);
}

std::string Picture::FormatInteger(int64_t value) const {
  // String and malformed pictures take the value's plain text; the other kinds read it as a
  // number.
  if (kind_ == Kind::Malformed || kind_ == Kind::String) return FormatText(IntegerText(value));
  return FormatNumber(ReadNumber(IntegerText(value)));
}

std::string Picture::FormatReal(double value) const {
  if (kind_ == Kind::Malformed || kind_ == Kind::String) return FormatText(RealText(value));
  // Numeric pictures see the real's shortest form; string and malformed pictures see its 15-digit
  // text.
  return FormatNumber(ShortestForm(value));
}

std::string Picture::FormatDecimal(int64_t value, int scale) const {
  return FormatNumber(DecimalNumber(value, scale));
}

std::string Picture::FormatText(std::string_view text) const {
  if (kind_ == Kind::Malformed) return std::string(text);
  if (kind_ == Kind::String) return FormatString(text);
  return FormatNumber(ReadNumber(text));
}

std::string Picture::FormatFigure(const NumberText& value) const {
  bool fits = true;
  const std::string digits = RoundedDigits(value, decimals_, width_, fits);
  // Too many digits fill the whole width with '#'.
  if (!fits) return std::string(width_, '#');
  if (digits.empty() && blankWhenZero_) return std::string(width_, ' ');
  // A value that rounds to no digits shows no minus sign.
  const bool negative = value.negative && !digits.empty();
  const auto decimals = static_cast<std::size_t>(decimals_);
  std::string body;
  // Zeros are prefixed so that one whole digit stands before the point: digits "5" with 2 decimals
  // become "005", then "0.05".
  if (digits.size() <= decimals) body.assign(decimals + 1 - digits.size(), '0');
  body += digits;
  if (decimals > 0) body.insert(body.size() - decimals, 1, '.');
  const std::size_t signWidth = signPosition_ || negative ? 1 : 0;
  if (body.size() + signWidth > width_) return std::string(width_, '#');
  // "@n-07.2" with -3.14159 gives body "3.14", sign width 1 and fill 2, so "-003.14". Without zero
  // fill the blanks come before the sign: "  -3.14".
  const std::size_t fill = width_ - signWidth - body.size();
  std::string out;
  out.reserve(width_);
  if (!zeroFill_) out.append(fill, ' ');
  if (signWidth != 0) out += negative ? '-' : ' ';
  if (zeroFill_) out.append(fill, '0');
  out += body;
  return out;
}

std::string Picture::FormatPattern(const NumberText& value) const {
  bool fits = true;
  const std::string digits = WholeDigits(value, digitPositions_, fits);
  // Patterns show no sign, so a nonzero negative fills the width with '#', as an overflow does;
  // WholeDigits drops any fraction.
  if (!fits || (value.negative && !digits.empty())) return std::string(width_, '#');
  std::string out;
  out.reserve(body_.size());
  // Digits fill the positions from the right; the positions before them are leading zeros.
  std::size_t leadingZeros = digitPositions_ - digits.size();
  std::size_t next = 0;
  for (char c : body_) {
    if (c != '#' && c != '<') {
      out += c;
    } else if (leadingZeros > 0) {
      --leadingZeros;
      // Unused '#' positions print '0' and unused '<' positions a blank: "p###-##p" with 1234
      // gives "012-34".
      out += c == '#' ? '0' : ' ';
    } else {
      out += digits[next++];
    }
  }
  return out;
}

std::pair<std::string_view, std::size_t> Picture::CutWithLength(std::string_view text) const {
  // Plain ASCII (most texts) has a character per byte: no need to walk the characters.
  if (const std::size_t ascii = std::min(width_, text.size()); AsciiPrefix(text, width_) == ascii)
    return {text.substr(0, width_), ascii};
  const std::string_view cut = Sub(text, 1, static_cast<long long>(width_));
  return {cut, Len(cut)};
}

std::string_view Picture::Cut(std::string_view text) const {
  return CutWithLength(text).first;
}

std::pair<std::string_view, std::size_t> Picture::PaddedCut(std::string_view text) const {
  const auto [cut, length] = CutWithLength(text);
  // The second value is the number of blanks that pad the cut to width_ characters.
  return {cut, width_ - length};
}

std::string Picture::FormatString(std::string_view text) const {
  std::string out;
  AppendText(out, text);
  return out;
}

void Picture::AppendText(std::string& out, std::string_view text) const {
  if (kind_ != Kind::String) {
    out += FormatText(text);
    return;
  }
  const auto [cut, length] = CutWithLength(text);
  // "s5" with "ab" gives "ab" and three blanks.
  out.append(cut).append(width_ - length, ' ');
}

NumberText Picture::DeformatFigure(std::string_view text) const {
  std::string kept;
  bool point = false;
  bool sign = false;
  for (char c : text) {
    // Only Number pictures keep a '-' before the first digit and one point. Every other character
    // (fill, sign-column blanks, pattern punctuation) is skipped. So "012-34" reads back as 1234
    // for a pattern, and "-003.14" as -3.14 for a figure.
    if (IsDigit(c)) {
      kept += c;
    } else if (c == '-' && kept.empty() && !sign && kind_ == Kind::Number) {
      sign = true;
    } else if (c == '.' && !point && kind_ == Kind::Number) {
      point = true;
      kept += c;
    }
  }
  NumberText number = ReadNumber(kept);
  // A minus before digits that read as zero leaves the value positive.
  number.negative = sign && !number.digits.empty();
  return number;
}

NumberText Picture::DeformatNumber(std::string_view text) const {
  switch (kind_) {
    case Kind::Number:
    case Kind::Pattern:
      return DeformatFigure(text);
    case Kind::Day:
      // Dates and times read back as their day number or CLOCK value, which is 0 when the text
      // does not parse.
      return ReadNumber(IntegerText(DateFromText(text)));
    case Kind::TimeOfDay:
      return ReadNumber(IntegerText(TimeFromText(text)));
    case Kind::String:
    case Kind::Malformed:
      break;
  }
  return ReadNumber(text);
}

std::string Picture::Deformat(std::string_view text) const {
  // String and malformed pictures return the text unchanged.
  if (kind_ == Kind::String || kind_ == Kind::Malformed) return std::string(text);
  return PlainText(DeformatNumber(text));
}

namespace {

// is_transparent, together with std::equal_to<>, lets find take a string_view without building a
// std::string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

}  // namespace

// The returned reference stays valid until a later call on the same thread clears the cache; the
// Format functions below use it at once.
const Picture& CachedPicture(std::string_view text) {
  thread_local std::unordered_map<std::string, Picture, TextHash, std::equal_to<>> cache;
  // A loop formats with one picture again and again: check the last one before hashing.
  thread_local const std::pair<const std::string, Picture>* last = nullptr;
  // last is reset right after any clear, so it never outlives its entry; map nodes keep their
  // addresses when the table rehashes.
  if (last != nullptr && last->first == text) return last->second;
  auto found = cache.find(text);
  if (found == cache.end()) {
    // At the limit the whole cache is dropped, rather than one entry evicted.
    if (cache.size() >= kCacheLimit) cache.clear();
    found = cache.emplace(std::string(text), Picture::Compile(text)).first;
  }
  last = &*found;
  return last->second;
}

std::string FormatInteger(int64_t value, std::string_view picture) {
  return CachedPicture(picture).FormatInteger(value);
}

std::string FormatReal(double value, std::string_view picture) {
  return CachedPicture(picture).FormatReal(value);
}

std::string FormatDecimal(int64_t value, int scale, std::string_view picture) {
  return CachedPicture(picture).FormatDecimal(value, scale);
}

std::string FormatText(std::string_view text, std::string_view picture) {
  return CachedPicture(picture).FormatText(text);
}

std::string Deformat(std::string_view text, std::string_view picture) {
  return CachedPicture(picture).Deformat(text);
}

}  // namespace rt
