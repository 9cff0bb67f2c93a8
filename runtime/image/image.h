// Image decoding: GIF, JPEG, BMP, PCX and ICO data turned into one RGBA image type for the
// image controls, the ID card and the icons. The format is taken from the content, never
// from a file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rt {

// A decoded image: 8-bit RGBA, four bytes a pixel, top row first, rows without padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Limits on what is decoded; larger images are refused with ImageTooLarge before any
// pixel memory is allocated.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{64} * 1024 * 1024;
// The largest file read: the largest uncompressed image (32-bit BMP) and room for headers.
inline constexpr std::int64_t kMaxImageFileBytes = 4 * kMaxImagePixels + 1024 * 1024;

// The icon size wanted when no other is given: icons are chosen by nearest size first.
inline constexpr int kDefaultIconSize = 32;

// How the formats' open cases are decoded:
// - Pixels a file leaves undefined are transparent black: the logical GIF screen outside
//   the first frame, pixels an RLE BMP skips. Palette indices past the palette are opaque
//   black.
// - A 32-bit BMP or icon bitmap whose fourth byte (or alpha mask) is zero in every pixel is
//   opaque; otherwise that byte is alpha and an icon's AND mask is not applied.
// - ICO: the entry whose larger side is nearest `iconSize` (or fits it, see IconFit), the
//   deepest of equally near ones; an entry that fails gives way to the next best, and the error
//   reported is the best entry's. PNG entries are skipped.
// - JPEG: an entropy-coded segment that ends early is "truncated", not filled in; files of
//   more than 500 scans are refused. GIF: the first frame only, without animation.
// - PCX: 8-bit single-plane images need their 256-colour palette at the end.
//
// Decoding. Each call sets the calling thread's error state: 0 with an image, otherwise
// one of the image codes (unknown format, truncated, too large, damaged, unreadable file)
// with a text naming the case, and no image. Nothing is thrown.
// How an icon file's entry is chosen: the one nearest the wanted size, or, for a picture
// drawn at that size, the smallest entry at least as large (else the largest), so that a
// picture is enlarged from a smaller entry only when the file has no bigger one.
enum class IconFit { Nearest, AtLeast };

std::optional<Image> DecodeImage(std::span<const std::uint8_t> data,
                                 int iconSize = kDefaultIconSize, IconFit fit = IconFit::Nearest);
// Reads regular files only: a folder, FIFO or device is refused as unreadable without waiting.
std::optional<Image> DecodeImageFile(const std::string& path, int iconSize = kDefaultIconSize);

}  // namespace rt
