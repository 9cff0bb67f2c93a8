// The built-in images' readable sources and the files made from them: text pixel maps
// for the icons and short pattern descriptions for bitmaps, written out as ICO and BMP
// files at build time so the runtime's own decoders read them like any image file.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/image/image.h"

namespace rt::artwork {

// Side of an icon's pixel map; the file also gets an entry of twice that side.
inline constexpr int kIconMapSide = 16;

// A source that cannot be read: the message names the line and the fault.
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A parsed source: the image's built-in name, what file it becomes, and its pixels (the
// icon's 16 by 16 map or the whole bitmap).
struct ImageSource {
  enum class Kind { kIcon, kBitmap };
  std::string name;
  Kind kind = Kind::kIcon;
  Image picture;
};

// Reading sources. Icon sources give a legend of one-character colour keys and the
// pixel rows; bitmap sources give a size, a fill and pattern strokes (see source/README.md).
// Throws SourceError on any fault, so a broken source stops the build.
ImageSource ParseImageSource(std::string_view text);

// Doubles a picture's size, rounding stair-step diagonals instead of repeating pixels, so
// the large icon entry keeps the small one's shapes without looking blocky.
Image Enlarge2x(const Image& picture);

// Writing files. An ICO file of 32-bit BMP entries, each with alpha and an AND mask set
// where the pixel is fully transparent; a 24-bit BMP file of an opaque picture.
std::vector<std::uint8_t> EncodeIco(const std::vector<Image>& entries);
std::vector<std::uint8_t> EncodeBmp(const Image& picture);

// The file a source becomes: an icon's ICO with its map and the map enlarged, or a BMP.
std::vector<std::uint8_t> ImageFileOf(const ImageSource& source);

}  // namespace rt::artwork
