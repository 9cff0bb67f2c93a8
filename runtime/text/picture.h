// Pictures: the little layouts FORMAT writes numbers, texts, dates and times through,
// compiled once and read back by DEFORMAT.
//
// A picture text may start with '@'; its first letter, in either case, gives the kind:
//   n-0W.dB  number: optional '-' (a position kept for the sign), optional fill '0' (zeros)
//            or '_' (blanks, the default), width W (1-255) counting sign, digits, point and
//            decimals, optional ".d" decimals (W >= d + 2), optional 'B' (blank when zero).
//            Right-aligned; without '-' a negative still shows '-' when it fits; the sign
//            stands just left of the digits, or before the fill zeros; with '-' and zero
//            fill a positive value keeps a blank there. Decimals round half away from
//            zero, a REAL from its shortest decimal form; zero shows "0" before the point.
//   P...P    pattern (p...p alike): the body between the first and the closing letter
//            (the same letter, either case, at the very end; 1-255 characters, at least one
//            digit position). '#' is a digit shown as '0' when a leading zero, '<' a digit
//            shown as a blank while a leading zero (a zero before the first non-zero
//            digit), every other character literal. A REAL is truncated toward zero first.
//   Sw       text cut or padded with blanks to w characters (1-65535); numbers as plain
//            decimal text.
//   D4       date "Month d, yyyy" in English, unpadded; T3 time "h:mm AM" / "h:mm PM",
//            unpadded. Other D and T numbers are malformed.
// Anything else, including trailing characters after a complete picture, is malformed.
// A value that does not fit shows the width (a pattern: its body's characters) in '#';
// so does a negative value in a pattern. A date or time out of range, 0 included,
// formats as "".
//
// DEFORMAT: n keeps the digits, a '-' before the first digit and the first point; P keeps
// the digits (so a pattern whose literals hold digits does not read back); S gives the
// text as it is; D4 and T3 read back exactly what they write, blanks around ignored and
// the month's letter case free, else 0. A text holding no number deformats to 0.
//
// A malformed picture formats every value as its plain text and deformats a text as the
// text itself. Nothing here touches the error state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/text/number.h"

namespace rt {

class Picture {
 public:
  enum class Kind { Malformed, Number, Pattern, String, Day, TimeOfDay };

  // Letter case does not matter; the text may begin with '@'.
  static Picture Compile(std::string_view text);

  bool Valid() const { return kind_ != Kind::Malformed; }
  Kind GetKind() const { return kind_; }

  std::string FormatNumber(const NumberText& value) const;
  std::string FormatInteger(int64_t value) const;
  std::string FormatReal(double value) const;
  std::string FormatDecimal(int64_t value, int scale) const;  // value x 10^-scale
  // A text value: a number picture reads the number it holds.
  std::string FormatText(std::string_view text) const;
  // FormatText's output appended to `out`; an S picture writes it there without a string
  // of its own.
  void AppendText(std::string& out, std::string_view text) const;
  // An S picture's cut of a text: FormatText's output before the blanks that pad it.
  std::string_view Cut(std::string_view text) const;
  // An S picture's cut of a text and how many blanks pad it: FormatText's output is the
  // one followed by the other.
  std::pair<std::string_view, std::size_t> PaddedCut(std::string_view text) const;

  // The value a formatted text stands for: plain number text for number, pattern, date
  // and time pictures; the text itself for S pictures and malformed ones.
  std::string Deformat(std::string_view text) const;
  // The same as a number (an S picture reads the text's leading number).
  NumberText DeformatNumber(std::string_view text) const;

 private:
  std::string FormatFigure(const NumberText& value) const;
  std::string FormatPattern(const NumberText& value) const;
  std::string FormatString(std::string_view text) const;
  // Cut's text and its length in characters.
  std::pair<std::string_view, std::size_t> CutWithLength(std::string_view text) const;
  NumberText DeformatFigure(std::string_view text) const;

  Kind kind_ = Kind::Malformed;
  std::size_t width_ = 0;  // n, S: the width; P: the body's characters
  int decimals_ = 0;
  bool signPosition_ = false;
  bool zeroFill_ = false;
  bool blankWhenZero_ = false;
  std::size_t digitPositions_ = 0;
  std::string body_;  // P: the pattern between the letters
};

// FORMAT and DEFORMAT with a picture text, compiled once per thread and kept in that
// thread's cache.
const Picture& CachedPicture(std::string_view text);
std::string FormatInteger(int64_t value, std::string_view picture);
std::string FormatReal(double value, std::string_view picture);
std::string FormatDecimal(int64_t value, int scale, std::string_view picture);
std::string FormatText(std::string_view text, std::string_view picture);
std::string Deformat(std::string_view text, std::string_view picture);

}  // namespace rt
