// PCX images: run-length encoded scanlines of 1 bit x 1 or 4 planes, 4 bits x 1 plane,
// 8 bits x 1 plane with a 256-colour palette at the end, and 8 bits x 3 planes (RGB).
#include <array>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/image/decoders.h"

namespace rt::image {
namespace {

// The body of run-length data starts right after this fixed header.
constexpr std::size_t kHeaderSize = 128;
// The 16-entry header palette is read from this offset, 48 bytes long.
constexpr std::size_t kHeaderPalette = 16;    // 16 RGB entries
// 769 = 1 marker byte + 256 x 3 colour bytes.
constexpr std::size_t kEndPaletteSize = 769;  // marker 12 and 256 RGB entries
constexpr std::uint8_t kEndPaletteMarker = 12;

std::nullopt_t Truncated() {
  return Fail(ImageTruncated, "truncated PCX image");
}
std::nullopt_t Damaged(std::string_view why) {
  return Fail(ImageCorrupt, "damaged PCX image: " + std::string(why));
}

// Width and height are 64-bit, so a window whose max is below its min gives a non-positive size
// instead of wrapping.
struct PcxHeader {
  int bits = 0;
  int planes = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::size_t bytesPerLine = 0;
};

// The byte stream of scanlines; a run may continue into the next scanline.
class RleReader {
 public:
  explicit RleReader(Bytes data) : data_(data) {}

  // Each call fills the whole line. A run left over carries into the next call, and false means
  // the data ended first.
  bool Fill(std::vector<std::uint8_t>& line) {
    for (std::uint8_t& byte : line) {
      if (pending_ == 0 && !NextRun()) return false;
      byte = value_;
      --pending_;
    }
    return true;
  }

 private:
  // A byte with both top bits set counts the repeats of the byte after it; runs of zero are
  // consumed like any other.
  bool NextRun() {
    // A count byte of exactly 0xC0 gives zero repeats, so the loop moves on to the next run. For
    // example, 0xC3 0x55 yields three 0x55 bytes, and 0x41 yields one 0x41.
    while (pending_ == 0) {
      if (at_ >= data_.size()) return false;
      const std::uint8_t c = data_[at_++];
      if ((c & 0xC0) != 0xC0) {
        value_ = c;
        pending_ = 1;
      } else {
        if (at_ >= data_.size()) return false;
        value_ = data_[at_++];
        pending_ = c & 0x3F;
      }
    }
    return true;
  }

  Bytes data_;
  std::size_t at_ = 0;
  std::uint8_t value_ = 0;
  unsigned pending_ = 0;
};

bool Supported(const PcxHeader& h) {
  return (h.bits == 1 && (h.planes == 1 || h.planes == 4)) || (h.bits == 4 && h.planes == 1) ||
         (h.bits == 8 && (h.planes == 1 || h.planes == 3));
}

// Bits per pixel sits at byte 3 and planes at byte 65. The window spans bytes 4 to 11, and bytes
// per line sits at byte 66. A window from 0 to 99 gives a width of 100.
std::optional<PcxHeader> ParseHeader(Bytes data) {
  if (data.size() < kHeaderSize) return Truncated();
  PcxHeader header;
  header.bits = data[3];
  header.planes = data[65];
  const int xMin = ReadU16(data, 4), yMin = ReadU16(data, 6);
  const int xMax = ReadU16(data, 8), yMax = ReadU16(data, 10);
  header.width = std::int64_t{xMax} - xMin + 1;
  header.height = std::int64_t{yMax} - yMin + 1;
  header.bytesPerLine = ReadU16(data, 66);
  if (!Supported(header)) return Damaged("unsupported bits and planes");
  if (!CheckSize(header.width, header.height, "PCX")) return std::nullopt;
  // Each plane must hold the width's bits. With a width of 100 and 1 bit, at least 13 bytes (104
  // bits) are needed, which keeps ConvertLine inside every plane.
  if (header.bytesPerLine * std::uint64_t{8} <
      static_cast<std::uint64_t>(header.width) * header.bits) {
    return Damaged("scanlines shorter than the width");
  }
  return header;
}

using Colour = std::array<std::uint8_t, 3>;

// The 4-plane and 4-bit indices are at most 15, within the 48-byte header palette. The 8-bit ones
// are at most 255, within the 768-byte end palette.
Colour PaletteEntry(Bytes palette, unsigned index) {
  return {palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]};
}

// Bits are read most significant first: x = 10 reads byte 1, shifted right by 5.
unsigned Bit(const std::uint8_t* bytes, std::int64_t x) {
  return (bytes[x / 8] >> (7 - x % 8)) & 1;
}

void ConvertLine(const PcxHeader& h, const std::vector<std::uint8_t>& line, Bytes palette,
                 Image& image, std::int64_t y) {
  // A scanline holds its planes one after another, each bytesPerLine bytes long.
  const std::uint8_t* plane = line.data();
  for (std::int64_t x = 0; x < image.width; ++x) {
    unsigned index = 0;
    if (h.bits == 8 && h.planes == 3) {
      SetPixel(image, x, y, plane[x], plane[h.bytesPerLine + x], plane[2 * h.bytesPerLine + x],
               255);
      continue;
    }
    if (h.bits == 1 && h.planes == 1) {
      const std::uint8_t level = Bit(plane, x) ? 255 : 0;
      SetPixel(image, x, y, level, level, level, 255);
      continue;
    }
    if (h.bits == 1) {
      // Plane p gives bit p of the index, so bits 1, 0, 1, 0 from planes 0 to 3 make index 5.
      for (int p = 0; p < 4; ++p)
        index |= Bit(plane + p * h.bytesPerLine, x) << p;
    } else if (h.bits == 4) {
      // The high nibble is the even pixel, the low nibble the odd one.
      index = x % 2 == 0 ? plane[x / 2] >> 4 : plane[x / 2] & 0x0F;
    } else {
      index = plane[x];
    }
    const Colour c = PaletteEntry(palette, index);
    SetPixel(image, x, y, c[0], c[1], c[2], 255);
  }
}

}  // namespace

std::optional<Image> DecodePcx(Bytes data) {
  const std::optional<PcxHeader> header = ParseHeader(data);
  if (!header) return std::nullopt;
  Bytes body = data.subspan(kHeaderSize);
  Bytes palette = data.subspan(kHeaderPalette, 48);
  if (header->bits == 8 && header->planes == 1) {
    // The marker must sit exactly 769 bytes before the end of the file.
    if (body.size() < kEndPaletteSize || body[body.size() - kEndPaletteSize] != kEndPaletteMarker) {
      return Fail(ImageTruncated, "truncated PCX image: no 256-colour palette");
    }
    // The palette is the last 768 bytes, and the marker with the palette is cut off the run data.
    palette = body.last(kEndPaletteSize - 1);
    body = body.first(body.size() - kEndPaletteSize);
  }
  std::optional<Image> image = NewImage(header->width, header->height, "PCX");
  if (!image) return std::nullopt;
  std::vector<std::uint8_t> line(header->bytesPerLine * header->planes);
  RleReader reader(body);
  for (std::int64_t y = 0; y < image->height; ++y) {
    if (!reader.Fill(line)) return Truncated();
    ConvertLine(*header, line, palette, *image, y);
  }
  return image;
}

}  // namespace rt::image
