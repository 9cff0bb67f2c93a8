#include "runtime/ui/artwork/artwork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/data/error.h"

namespace rt {
namespace {

// Strokes a placeholder is drawn from, on the 16 by 16 grid of an icon.
enum Glyph : unsigned {
  kOutline = 1u << 0,
  kArrowLeft = 1u << 1,
  kArrowRight = 1u << 2,
  kArrowUp = 1u << 3,
  kArrowDown = 1u << 4,
  kBarLeft = 1u << 5,
  kBarRight = 1u << 6,
  kPlus = 1u << 7,
  kMinus = 1u << 8,
  kCross = 1u << 9,
  kSlash = 1u << 10,
  kEquals = 1u << 11,
  kRing = 1u << 12,
  kDot = 1u << 13,
  kChecker = 1u << 14,  // 16-pixel squares over the whole image, for the wallpaper
};

struct Placeholder {
  std::string_view name;
  int width;
  int height;
  std::uint32_t colour;  // 0xRRGGBB
  unsigned glyphs;
};

constexpr int kIcon = kBuiltInIconSize;

// The colours alone keep every placeholder distinct; the glyphs hint at the purpose.
constexpr Placeholder kPlaceholders[] = {
    // Tree and list icons.
    {"~BLANK.ICO", kIcon, kIcon, 0xFFFFFF, kOutline},
    {"~EMPTY.ICO", kIcon, kIcon, 0xC0C0C0, kOutline},
    {"~CLOSED.ICO", kIcon, kIcon, 0xF0C040, kOutline | kPlus},
    {"~OPENED.ICO", kIcon, kIcon, 0xF8E088, kOutline | kMinus},
    {"~Open.ico", kIcon, kIcon, 0xD8B070, kOutline | kMinus},
    {"~~open.ico", kIcon, kIcon, 0xB08840, kOutline | kMinus | kDot},
    // The default window icon and the frame's icon.
    {"~_WxMreU.ICO", kIcon, kIcon, 0x3050A0, kOutline | kDot},
    {"_DravnUn.ico", kIcon, kIcon, 0x802030, kOutline | kRing},
    // The frame's toolbar.
    {"VCRFIRST.ICO", kIcon, kIcon, 0x2060C0, kBarLeft | kArrowLeft},
    {"VCRPRIOR.ICO", kIcon, kIcon, 0x2070D0, kArrowLeft},
    {"VCRUP.ICO", kIcon, kIcon, 0x2080E0, kArrowUp},
    {"VCRDOWN.ICO", kIcon, kIcon, 0x3090E8, kArrowDown},
    {"VCRNEXT.ICO", kIcon, kIcon, 0x40A0F0, kArrowRight},
    {"VCRLAST.ICO", kIcon, kIcon, 0x50B0F8, kArrowRight | kBarRight},
    {"FIND.ICO", kIcon, kIcon, 0x60A060, kRing},
    {"MARK.ICO", kIcon, kIcon, 0x40C040, kDot},
    {"INSERT.ICO", kIcon, kIcon, 0x30A030, kPlus},
    {"EDIT.ICO", kIcon, kIcon, 0xC08020, kSlash},
    {"DELETE.ICO", kIcon, kIcon, 0xC03030, kCross},
    {"DITTO.ICO", kIcon, kIcon, 0x808080, kEquals},
    {"HELP.ICO", kIcon, kIcon, 0xE0E040, kRing | kDot},
    // The tree windows' own toolbar.
    {"REFRESH2.ICO", kIcon, kIcon, 0x20A0A0, kRing | kOutline},
    {"EXPTREE2.ICO", kIcon, kIcon, 0x6040A0, kPlus | kOutline},
    {"EXPNODE2.ICO", kIcon, kIcon, 0x8060C0, kPlus},
    {"CONTREE2.ICO", kIcon, kIcon, 0xA04080, kMinus | kOutline},
    {"CONNODE2.ICO", kIcon, kIcon, 0xC060A0, kMinus},
    // The frame's wallpaper, tiled behind the child windows.
    {"QMClass.bmp", 128, 96, 0xD8E0E8, kChecker},
};

constexpr auto kNames = [] {
  std::array<std::string_view, std::size(kPlaceholders)> names{};
  for (std::size_t i = 0; i < names.size(); ++i)
    names[i] = kPlaceholders[i].name;
  return names;
}();

bool InArrow(double along, double across) {
  return along >= 4.5 && along <= 11.5 && std::abs(across - 8) <= (along - 4.5) * 0.55;
}

// Whether the glyph covers the pixel whose centre is (x, y).
bool Covers(Glyph glyph, double x, double y, int width, int height) {
  const double dx = x - 8;
  const double dy = y - 8;
  const double radius = std::hypot(dx, dy);
  const bool inside = std::abs(dx) <= 5 && std::abs(dy) <= 5;
  switch (glyph) {
    case kOutline:
      return x < 1 || y < 1 || x > width - 1 || y > height - 1;
    case kArrowLeft:
      return InArrow(x, y);
    case kArrowRight:
      return InArrow(16 - x, y);
    case kArrowUp:
      return InArrow(y, x);
    case kArrowDown:
      return InArrow(16 - y, x);
    case kBarLeft:
      return x > 2 && x < 4 && std::abs(dy) <= 4;
    case kBarRight:
      return x > 12 && x < 14 && std::abs(dy) <= 4;
    case kPlus:
      return inside && (std::abs(dx) <= 1 || std::abs(dy) <= 1);
    case kMinus:
      return inside && std::abs(dy) <= 1;
    case kCross:
      return inside && (std::abs(dx - dy) <= 1 || std::abs(dx + dy) <= 1);
    case kSlash:
      return inside && std::abs(dx + dy) <= 1.5;
    case kEquals:
      return inside && (std::abs(dy + 2.5) <= 1 || std::abs(dy - 2.5) <= 1);
    case kRing:
      return radius >= 3.5 && radius <= 5.5;
    case kDot:
      return radius <= 2;
    case kChecker:
      return (static_cast<int>(x) / 16 + static_cast<int>(y) / 16) % 2 == 1;
  }
  return false;
}

// Ink that shows on the background: black on light colours, white on dark ones.
std::uint32_t InkFor(std::uint32_t colour) {
  const int r = (colour >> 16) & 0xFF;
  const int g = (colour >> 8) & 0xFF;
  const int b = colour & 0xFF;
  return r * 299 + g * 587 + b * 114 >= 128000 ? 0x000000 : 0xFFFFFF;
}

ImagePtr Draw(const Placeholder& placeholder) {
  Image image;
  image.width = placeholder.width;
  image.height = placeholder.height;
  image.rgba.reserve(static_cast<std::size_t>(image.width) * image.height * 4);
  // The wallpaper's squares are a darker shade of its colour rather than black ink.
  const std::uint32_t ink = (placeholder.glyphs & kChecker) != 0 ? placeholder.colour - 0x181818
                                                                 : InkFor(placeholder.colour);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      bool inked = false;
      for (unsigned bit = 1; bit <= kChecker; bit <<= 1) {
        inked = inked || ((placeholder.glyphs & bit) && Covers(static_cast<Glyph>(bit), x + 0.5,
                                                               y + 0.5, image.width, image.height));
      }
      const std::uint32_t colour = inked ? ink : placeholder.colour;
      image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(colour >> 16),
                                           static_cast<std::uint8_t>(colour >> 8),
                                           static_cast<std::uint8_t>(colour), 0xFF});
    }
  }
  return std::make_shared<const Image>(std::move(image));
}

const std::vector<ImagePtr>& Images() {
  static const std::vector<ImagePtr> images = [] {
    std::vector<ImagePtr> drawn;
    for (const Placeholder& placeholder : kPlaceholders)
      drawn.push_back(Draw(placeholder));
    return drawn;
  }();
  return images;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return Upper(x) == Upper(y); });
}

std::string_view WithoutTrailingBlanks(std::string_view name) {
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : name.substr(0, end + 1);
}

ImagePtr Fail(std::string_view text) {
  SetError(ImageUnreadable, text);
  return nullptr;
}

}  // namespace

std::span<const std::string_view> BuiltInImageNames() {
  return kNames;
}

ImagePtr FindBuiltInImage(std::string_view name) {
  const std::string_view wanted = WithoutTrailingBlanks(name);
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (SameNameIgnoringCase(kNames[i], wanted)) return Images()[i];
  }
  return nullptr;
}

ImagePtr ResolveImage(std::string_view name, int iconSize) {
  const std::string_view trimmed = WithoutTrailingBlanks(name);
  if (trimmed.empty()) return Fail("no image name given");
  if (ImagePtr builtIn = FindBuiltInImage(trimmed)) {
    ClearError();
    return builtIn;
  }
  if (trimmed.front() == '~') {
    return Fail("no built-in image \"" + std::string(trimmed) + "\"");
  }
  std::optional<Image> decoded = DecodeImageFile(std::string(trimmed), iconSize);
  if (!decoded) return nullptr;
  return std::make_shared<const Image>(std::move(*decoded));
}

}  // namespace rt
