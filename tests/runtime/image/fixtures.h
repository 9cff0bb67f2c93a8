// Test-only writers of small images with known pixels: BMP, PCX and ICO written here,
// GIF through giflib's encoder and JPEG through libjpeg's compressor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rt::image_test {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A picture, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;
  Rgba At(int x, int y) const { return pixels[y * width + x]; }
};

// A picture made of palette indices.
struct Indexed {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  std::vector<Rgba> palette;
  std::uint8_t At(int x, int y) const { return indices[y * width + x]; }
  Picture Colours() const;
};

// Indices with runs of three on the left of each row and distinct values on the right, over
// `colours` distinct palette entries.
Indexed MakeIndexed(int width, int height, int colours);
// Colours varying in every channel; with `extremes` each channel is 0 or 255.
Picture MakePicture(int width, int height, bool extremes);
// The picture decoded from RGBA bytes.
Picture FromRgba(int width, int height, const std::vector<std::uint8_t>& rgba);

// BMP
enum class BmpHeader { Core, Info, V4, V5 };
enum BmpCompression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };
struct BmpOptions {
  BmpHeader header = BmpHeader::Info;
  int bits = 24;
  std::uint32_t compression = kRgb;
  bool topDown = false;
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha for bit fields
};
// Indexed pictures for depths up to 8, colour pictures above.
Bytes WriteBmp(const BmpOptions& options, const Indexed& picture);
Bytes WriteBmp(const BmpOptions& options, const Picture& picture);

// PCX: 1x1 and 1x4, 4x1 and 8x1 take indices (1x1 uses 0 black, 1 white); 8x3 takes colours.
struct PcxOptions {
  int bits = 8;
  int planes = 1;
  bool runsAcrossLines = false;  // one run-length stream for the whole image
};
Bytes WritePcx(const PcxOptions& options, const Indexed& picture);
Bytes WritePcx(const PcxOptions& options, const Picture& picture);

// ICO
struct IconEntry {
  int bits = 32;  // 4, 8 take `indexed`; 24, 32 take `picture`
  Indexed indexed;
  Picture picture;
  std::vector<bool> mask;  // transparent pixels, top row first; empty for none
  bool png = false;        // a PNG entry of the given size instead of a bitmap
  int pngSide = 0;
};
Bytes WriteIco(const std::vector<IconEntry>& entries);

// GIF
struct GifOptions {
  int screenWidth = 0;  // 0: the frame's size
  int screenHeight = 0;
  int left = 0;
  int top = 0;
  bool localPalette = false;
  bool interlaced = false;
  int transparent = -1;
  bool secondFrame = false;  // a second, different frame after the first
};
Bytes WriteGif(const GifOptions& options, const Indexed& picture);

// JPEG: grayscale or RGB pictures; CMYK given as four samples a pixel.
enum class JpegKind { Gray, Rgb, CmykAdobe, CmykPlain };
Bytes WriteJpeg(JpegKind kind, int width, int height, const std::vector<std::uint8_t>& samples,
                bool progressive = false);

// Little-endian patches for the tests that damage headers.
void PutU16(Bytes& bytes, std::size_t at, std::uint32_t value);
void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value);

}  // namespace rt::image_test
