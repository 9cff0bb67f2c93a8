// Laying out page text: widths from the display's design advances, asked for a batch of
// characters at a time and kept per font, and text wrapped at word boundaries into lines.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/report/page_list.h"

namespace rt {

// The height of one line of page text: 1.2 ems, in thousandths of an inch.
int LineHeight(const PageFont& font);

class TextMeasure {
 public:
  // In thousandths of an inch.
  double Width(const PageFont& font, std::string_view text);
  // The lines of `text` within `width`: a line break ("\n", "\r\n") always ends a line;
  // lines break at blanks, and a word wider than the line between characters, never inside
  // one. Each line is whole characters without the blanks around the break. Bytes that are
  // not UTF-8 count as one character each and are kept.
  std::vector<std::string> Wrap(const PageFont& font, std::string_view text, int width);

 private:
  using Advances = std::unordered_map<char32_t, double>;
  // The font's advances (ems) with every character of `characters` in them; one display
  // call for those not known yet.
  Advances& Known(const PageFont& font, std::u32string_view characters);

  std::map<std::pair<std::string, int>, Advances> fonts_;
};

}  // namespace rt
