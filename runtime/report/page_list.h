// The page list: a printed report as plain values, pages of text runs, lines, boxes and
// images placed in thousandths of an inch. The report engine fills it, the print preview
// shows and prints it, and tests read it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/image/image.h"

namespace rt {

// Every length and position below is in thousandths of an inch; x grows to the right and
// y downwards from the top left corner of the paper as oriented.
struct PagePoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PagePoint&, const PagePoint&) = default;
};

struct PageRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PageRect&, const PageRect&) = default;
};

// Colours are the program's 0x00BBGGRR values.
inline constexpr int kPageBlack = 0x000000;
inline constexpr int kPageWhite = 0xFFFFFF;

// A font as the program's style values give it: the weight in the low 11 bits (400
// normal, 700 bold) plus flags.
struct PageFont {
  static constexpr int kWeightMask = 0x07FF;
  static constexpr int kItalic = 0x1000;
  static constexpr int kUnderline = 0x2000;
  static constexpr int kStrikeOut = 0x4000;

  std::string face = "Arial";
  int points = 10;
  int style = 400;
  int charset = 0;

  int Weight() const { return style & kWeightMask; }
  bool Italic() const { return (style & kItalic) != 0; }
  bool Underline() const { return (style & kUnderline) != 0; }
  bool StrikeOut() const { return (style & kStrikeOut) != 0; }
  friend bool operator==(const PageFont&, const PageFont&) = default;
};

enum class PageTextAlign { Left, Center, Right };

// One line of text inside its rectangle, at the top, aligned across its width; the report
// engine has already formatted it and broken text boxes into runs. Text past the
// rectangle is clipped.
struct PageText {
  PageRect place;
  std::string text;
  PageFont font;
  int colour = kPageBlack;
  PageTextAlign align = PageTextAlign::Left;
  friend bool operator==(const PageText&, const PageText&) = default;
};

struct PageLine {
  PagePoint from;
  PagePoint to;
  int width = 10;  // pen width; 0 draws the thinnest line the device has
  int colour = kPageBlack;
  friend bool operator==(const PageLine&, const PageLine&) = default;
};

// A rectangle drawn with a pen around it and, when `fill` is given, filled first.
struct PageBox {
  PageRect place;
  int lineWidth = 10;  // 0: no border
  int colour = kPageBlack;
  std::optional<int> fill;
  friend bool operator==(const PageBox&, const PageBox&) = default;
};

// A picture scaled into its rectangle. It is either decoded already, shared with whoever
// decoded it, or the encoded bytes as loaded (a photograph from a record), which the
// display decodes; bytes that do not decode leave the rectangle empty.
struct PageImage {
  using Decoded = std::shared_ptr<const Image>;
  using Encoded = std::vector<std::uint8_t>;

  PageRect place;
  std::variant<Decoded, Encoded> picture;

  // Equal pictures are equal by content, not by which copy they share.
  friend bool operator==(const PageImage& a, const PageImage& b) {
    return a.place == b.place && a.picture.index() == b.picture.index() &&
           (a.picture.index() == 1 ? std::get<1>(a.picture) == std::get<1>(b.picture)
                                   : SamePicture(std::get<0>(a.picture), std::get<0>(b.picture)));
  }

 private:
  static bool SamePicture(const Decoded& a, const Decoded& b) {
    if (!a || !b) return a == b;
    return a->width == b->width && a->height == b->height && a->rgba == b->rgba;
  }
};

// Items are drawn in order, later ones over earlier ones.
using PageItem = std::variant<PageText, PageLine, PageBox, PageImage>;

struct Page {
  std::vector<PageItem> items;
  friend bool operator==(const Page&, const Page&) = default;
};

enum class PageOrientation { Portrait, Landscape };

struct PageMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const PageMargins&, const PageMargins&) = default;
};

// A whole report. Copies are independent values, except that decoded pictures
// are shared, which is safe as they never change.
struct PageList {
  int paperWidth = 8500;  // as oriented: a landscape letter page is 11000 wide
  int paperHeight = 11000;
  PageOrientation orientation = PageOrientation::Portrait;
  PageMargins margins;  // the report's page area is the paper less these
  std::vector<Page> pages;
  friend bool operator==(const PageList&, const PageList&) = default;
};

}  // namespace rt
