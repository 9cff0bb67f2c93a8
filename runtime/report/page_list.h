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
// y downwards from the top left corner of the page.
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

// Text inside its rectangle, aligned across its width: one line at the top, or wrapped
// within the rectangle; always clipped to it. The report engine has formatted it already.
struct PageText {
  PageRect place;
  std::string text;  // UTF-8
  PageFont font;
  int colour = kPageBlack;
  PageTextAlign align = PageTextAlign::Left;
  bool wrap = false;
  friend bool operator==(const PageText&, const PageText&) = default;
};

struct PageLine {
  PagePoint from;
  PagePoint to;
  int width = 10;  // pen width; 0 draws the thinnest line the device has
  int colour = kPageBlack;
  friend bool operator==(const PageLine&, const PageLine&) = default;
};

// A rectangle drawn with a pen around it and, when `fill` is given, filled first; a
// caption, when there is one, sits on its top edge.
struct PageBox {
  PageRect place;
  int lineWidth = 10;  // 0: no border
  int colour = kPageBlack;
  std::optional<int> fill;
  std::string caption;
  friend bool operator==(const PageBox&, const PageBox&) = default;
};

// A decoded picture scaled into its rectangle, its pixels shared with whoever decoded
// them (they never change); no picture, or one without pixels, draws nothing.
struct PageImage {
  PageRect place;
  std::shared_ptr<const Image> picture;

  // Equal pictures are equal by content, not by which copy they share.
  friend bool operator==(const PageImage& a, const PageImage& b) {
    if (a.place != b.place) return false;
    if (!a.picture || !b.picture) return a.picture == b.picture;
    return a.picture->width == b.picture->width && a.picture->height == b.picture->height &&
           a.picture->rgba == b.picture->rgba;
  }
};

// Items are drawn in order, later ones over earlier ones.
using PageItem = std::variant<PageText, PageLine, PageBox, PageImage>;

// A page of its own size (a landscape letter page is 11000 wide).
struct Page {
  int width = 8500;
  int height = 11000;
  std::vector<PageItem> items;
  friend bool operator==(const Page&, const Page&) = default;
};

// A whole report: its title names the preview and the print job. Copies are independent
// values, except that decoded pictures are shared.
struct PageList {
  std::string title;
  std::vector<Page> pages;
  friend bool operator==(const PageList&, const PageList&) = default;
};

}  // namespace rt
