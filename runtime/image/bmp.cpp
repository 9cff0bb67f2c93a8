// BMP files and the bitmaps inside icons: core, info, V4 and V5 headers; 1 to 32 bits a
// pixel; RLE4, RLE8 and bit fields; bottom-up and top-down rows.
#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "runtime/data/error.h"
#include "runtime/image/decoders.h"

namespace rt::image {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;

enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitfields = 3,
  kAlphaBitfields = 6,
};

struct Masks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
  std::uint32_t alpha = 0;
};

struct DibHeader {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows in the data; an icon's colour image has half of them
  bool topDown = false;
  int bits = 0;
  std::uint32_t compression = kRgb;
  Masks masks;
  std::size_t paletteOffset = 0;  // from the start of the header
  std::size_t paletteEntrySize = 4;
  std::uint64_t paletteCount = 0;  // entries declared, not all of them necessarily present
};

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Indices past the entries present show as opaque black.
using Palette = std::array<Rgba, 256>;

// A colour channel of a packed pixel, scaled to 8 bits with rounding.
class Channel {
 public:
  explicit Channel(std::uint32_t mask)
      : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)), max_(mask >> shift_) {}
  bool Present() const { return max_ != 0; }
  std::uint8_t Of(std::uint32_t value) const {
    if (max_ == 0) return 0;
    const std::uint64_t v = (value & mask_) >> shift_;
    return static_cast<std::uint8_t>((v * 255 + max_ / 2) / max_);
  }

 private:
  std::uint32_t mask_;
  int shift_;
  std::uint64_t max_;
};

std::nullopt_t Truncated() {
  return Fail(ImageTruncated, "truncated BMP image");
}
std::nullopt_t Damaged(std::string_view why) {
  return Fail(ImageCorrupt, "damaged BMP image: " + std::string(why));
}

bool ValidDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool CompressionFits(std::uint32_t compression, int bits) {
  switch (compression) {
    case kRgb:
      return true;
    case kRle8:
      return bits == 8;
    case kRle4:
      return bits == 4;
    case kBitfields:
    case kAlphaBitfields:
      return bits == 16 || bits == 32;
    default:
      return false;
  }
}

Masks DefaultMasks(int bits) {
  if (bits == 16) return {0x7C00, 0x03E0, 0x001F, 0};
  // The fourth byte of a 32-bit pixel is alpha when any pixel sets it (see KeepAlpha).
  return {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
}

std::optional<DibHeader> ParseCoreHeader(Bytes dib) {
  if (dib.size() < kCoreHeaderSize) return Truncated();
  DibHeader header;
  header.width = ReadU16(dib, 4);
  header.height = ReadU16(dib, 6);
  header.bits = ReadU16(dib, 10);
  header.paletteOffset = kCoreHeaderSize;
  header.paletteEntrySize = 3;
  return header;
}

// Masks come inside V2 and later headers, after a 40-byte header otherwise.
bool ReadMasks(Bytes dib, std::size_t headerSize, DibHeader& header) {
  const bool withAlpha = header.compression == kAlphaBitfields || headerSize >= 56;
  const std::size_t count = withAlpha ? 4 : 3;
  if (headerSize == kInfoHeaderSize) header.paletteOffset += count * 4;
  if (dib.size() < kInfoHeaderSize + count * 4) return false;
  header.masks.red = ReadU32(dib, 40);
  header.masks.green = ReadU32(dib, 44);
  header.masks.blue = ReadU32(dib, 48);
  if (withAlpha) header.masks.alpha = ReadU32(dib, 52);
  return true;
}

std::optional<DibHeader> ParseInfoHeader(Bytes dib, std::size_t headerSize) {
  if (dib.size() < headerSize) return Truncated();
  DibHeader header;
  header.width = ReadI32(dib, 4);
  header.height = ReadI32(dib, 8);
  header.bits = ReadU16(dib, 14);
  header.compression = ReadU32(dib, 16);
  header.paletteOffset = headerSize;
  const std::uint32_t colorsUsed = ReadU32(dib, 32);
  header.paletteCount = colorsUsed;
  if (header.height < 0) {
    header.topDown = true;
    header.height = -header.height;
  }
  if (header.bits <= 8 && colorsUsed > (1u << std::min(header.bits, 8))) {
    return Damaged("more colours than the depth allows");
  }
  if (header.compression == kBitfields || header.compression == kAlphaBitfields) {
    if (!ReadMasks(dib, headerSize, header)) return Truncated();
  }
  return header;
}

std::optional<DibHeader> ParseHeader(Bytes dib) {
  if (dib.size() < 4) return Truncated();
  const std::uint32_t size = ReadU32(dib, 0);
  std::optional<DibHeader> header;
  if (size == kCoreHeaderSize) {
    header = ParseCoreHeader(dib);
  } else if (size == 40 || size == 52 || size == 56 || size == 108 || size == 124) {
    header = ParseInfoHeader(dib, size);
  } else {
    return Damaged("unknown header");
  }
  if (!header) return std::nullopt;
  if (!ValidDepth(header->bits)) return Damaged("unsupported depth");
  if (!CompressionFits(header->compression, header->bits)) {
    return Damaged("unsupported compression");
  }
  const bool rle = header->compression == kRle4 || header->compression == kRle8;
  if (rle && header->topDown) return Damaged("compressed rows cannot be top-down");
  if (header->bits <= 8 && header->paletteCount == 0) header->paletteCount = 1u << header->bits;
  if (header->compression == kRgb && header->bits > 8) header->masks = DefaultMasks(header->bits);
  return header;
}

// Reads the entries present in `data` from the header's palette offset.
Palette ReadPalette(const DibHeader& header, Bytes data) {
  Palette palette{};
  if (header.bits > 8 || data.size() <= header.paletteOffset) return palette;
  const std::uint64_t present = (data.size() - header.paletteOffset) / header.paletteEntrySize;
  const std::size_t count = std::min<std::uint64_t>({header.paletteCount, present, 256});
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = header.paletteOffset + i * header.paletteEntrySize;
    palette[i] = {data[at + 2], data[at + 1], data[at], 255};
  }
  return palette;
}

std::uint64_t RowStride(std::int64_t width, int bits) {
  return (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
}

// Output row of the n-th row in the data.
std::int64_t OutputRow(const DibHeader& header, const Image& image, std::int64_t n) {
  return header.topDown ? n : image.height - 1 - n;
}

void PutIndex(Image& image, const Palette& palette, std::int64_t x, std::int64_t y,
              unsigned index) {
  const Rgba c = palette[index];
  SetPixel(image, x, y, c.r, c.g, c.b, c.a);
}

// Writes one uncompressed row; returns whether an alpha channel gave any pixel a nonzero alpha.
bool DecodeRow(const DibHeader& header, const Palette& palette, const std::uint8_t* row,
               Image& image, std::int64_t y) {
  if (header.bits <= 8) {
    const unsigned mask = (1u << header.bits) - 1;
    for (std::int64_t x = 0; x < image.width; ++x) {
      const std::uint64_t bit = static_cast<std::uint64_t>(x) * header.bits;
      const int shift = 8 - header.bits - static_cast<int>(bit % 8);
      PutIndex(image, palette, x, y, (row[bit / 8] >> shift) & mask);
    }
    return false;
  }
  if (header.bits == 24) {
    // Plain pointers: a write through one could otherwise alias the image's own fields.
    std::uint8_t* out = image.rgba.data() + y * image.width * 4;
    const std::uint8_t* const end = out + image.width * 4;
    for (; out != end; out += 4, row += 3) {
      out[0] = row[2];
      out[1] = row[1];
      out[2] = row[0];
      out[3] = 255;
    }
    return false;
  }
  const Channel red(header.masks.red), green(header.masks.green), blue(header.masks.blue),
      alpha(header.masks.alpha);
  bool anyAlpha = false;
  for (std::int64_t x = 0; x < image.width; ++x) {
    const std::uint32_t v =
        header.bits == 16 ? row[x * 2] | (row[x * 2 + 1] << 8) : ReadU32(Bytes(row + x * 4, 4), 0);
    const std::uint8_t a = alpha.Present() ? alpha.Of(v) : 255;
    anyAlpha = anyAlpha || (alpha.Present() && a != 0);
    SetPixel(image, x, y, red.Of(v), green.Of(v), blue.Of(v), a);
  }
  return anyAlpha;
}

void MakeOpaque(Image& image) {
  for (std::size_t i = 3; i < image.rgba.size(); i += 4)
    image.rgba[i] = 255;
}

// Bytes the uncompressed rows take; the last row's padding may be missing.
std::uint64_t RowsSize(std::int64_t width, std::int64_t height, int bits) {
  return RowStride(width, bits) * (height - 1) + (static_cast<std::uint64_t>(width) * bits + 7) / 8;
}

// Rows of the colour image, whose bytes the caller has checked; returns whether an alpha
// channel is in use.
bool DecodeUncompressed(const DibHeader& header, const Palette& palette, Bytes pixels,
                        Image& image) {
  const std::uint64_t stride = RowStride(image.width, header.bits);
  bool anyAlpha = false;
  for (std::int64_t n = 0; n < image.height; ++n) {
    anyAlpha |=
        DecodeRow(header, palette, pixels.data() + n * stride, image, OutputRow(header, image, n));
  }
  // Many writers leave the fourth byte zero: an image with no alpha at all is opaque. Only
  // packed pixels carry one; the other depths are opaque already.
  if (!anyAlpha && (header.bits == 16 || header.bits == 32)) MakeOpaque(image);
  return anyAlpha;
}

// Run-length data: pairs (count, value), or escapes 0-0 end of line, 0-1 end of bitmap,
// 0-2 move right and up, 0-n n literal pixels padded to 16 bits. Pixels it skips stay
// transparent; pixels past a row's end are dropped.
class RleDecoder {
 public:
  RleDecoder(const DibHeader& header, const Palette& palette, Image& image)
      : header_(header), palette_(palette), image_(image) {}

  bool Run(Bytes data) {
    std::size_t at = 0;
    while (row_ < image_.height) {
      if (data.size() - at < 2) return false;
      const unsigned count = data[at], value = data[at + 1];
      at += 2;
      if (count > 0) {
        PutRun(count, value);
      } else if (value == 0) {
        x_ = 0;
        ++row_;
      } else if (value == 1) {
        return true;
      } else if (value == 2) {
        if (data.size() - at < 2) return false;
        x_ = std::min<std::int64_t>(x_ + data[at], image_.width);
        row_ += data[at + 1];
        at += 2;
      } else {
        const std::size_t size = header_.bits == 8 ? value : (value + 1) / 2;
        const std::size_t padded = (size + 1) & ~std::size_t{1};
        if (data.size() - at < padded) return false;
        PutLiteral(data.subspan(at, size), value);
        at += padded;
      }
    }
    return true;
  }

 private:
  void Put(unsigned index) {
    if (x_ < image_.width) PutIndex(image_, palette_, x_, OutputRow(header_, image_, row_), index);
    x_ = std::min<std::int64_t>(x_ + 1, image_.width);
  }
  // An RLE4 run alternates the two nibbles of its value.
  void PutRun(unsigned count, unsigned value) {
    for (unsigned i = 0; i < count && x_ < image_.width; ++i) {
      Put(header_.bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
    }
  }
  void PutLiteral(Bytes bytes, unsigned count) {
    for (unsigned i = 0; i < count && x_ < image_.width; ++i) {
      Put(header_.bits == 8 ? bytes[i] : (i % 2 == 0 ? bytes[i / 2] >> 4 : bytes[i / 2] & 0x0F));
    }
  }

  const DibHeader& header_;
  const Palette& palette_;
  Image& image_;
  std::int64_t x_ = 0;
  std::int64_t row_ = 0;
};

// The icon's AND mask: one bit a pixel, rows padded to 32 bits, set bits transparent.
bool ApplyAndMask(const DibHeader& header, Bytes mask, Image& image) {
  const std::uint64_t stride = RowStride(image.width, 1);
  if (mask.size() < stride * image.height) return false;
  for (std::int64_t n = 0; n < image.height; ++n) {
    const std::int64_t y = OutputRow(header, image, n);
    for (std::int64_t x = 0; x < image.width; ++x) {
      if ((mask[n * stride + x / 8] >> (7 - x % 8)) & 1) SetPixel(image, x, y, 0, 0, 0, 0);
    }
  }
  return true;
}

}  // namespace

std::optional<Image> DecodeBmp(Bytes data) {
  if (data.size() < kFileHeaderSize) return Truncated();
  const Bytes dib = data.subspan(kFileHeaderSize);
  const std::optional<DibHeader> header = ParseHeader(dib);
  if (!header) return std::nullopt;
  std::uint64_t offset = ReadU32(data, 10);
  const std::uint64_t paletteEnd =
      kFileHeaderSize + header->paletteOffset +
      (header->bits <= 8 ? header->paletteCount * header->paletteEntrySize : 0);
  // Some writers leave the offset zero: the pixels then follow the palette.
  if (offset == 0) offset = paletteEnd;
  if (offset < kFileHeaderSize + header->paletteOffset) return Damaged("pixels inside the header");
  if (offset > data.size()) return Truncated();
  if (!CheckSize(header->width, header->height, "BMP")) return std::nullopt;
  const Bytes pixels = data.subspan(offset);
  const bool rle = header->compression == kRle4 || header->compression == kRle8;
  if (!rle && pixels.size() < RowsSize(header->width, header->height, header->bits)) {
    return Truncated();
  }
  // Only indexed pixels look their colours up.
  static const Palette kNoPalette{};
  std::optional<Palette> indexed;
  if (header->bits <= 8) indexed = ReadPalette(*header, dib.first(offset - kFileHeaderSize));
  const Palette& palette = indexed ? *indexed : kNoPalette;
  std::optional<Image> image = NewImage(header->width, header->height, "BMP");
  if (!image) return std::nullopt;
  if (rle) {
    if (!RleDecoder(*header, palette, *image).Run(pixels)) return Truncated();
  } else {
    DecodeUncompressed(*header, palette, pixels, *image);
  }
  return image;
}

std::optional<Image> DecodeIconBitmap(Bytes data) {
  std::optional<DibHeader> header = ParseHeader(data);
  if (!header) return std::nullopt;
  if (header->compression == kRle4 || header->compression == kRle8) {
    return Damaged("compressed icon");
  }
  // The header counts the rows of the colour image and of the mask.
  header->height /= 2;
  if (!CheckSize(header->width, header->height, "ICO")) return std::nullopt;
  const std::uint64_t pixelStart =
      header->paletteOffset + header->paletteCount * header->paletteEntrySize;
  const std::uint64_t colourSize = RowsSize(header->width, header->height, header->bits);
  if (pixelStart > data.size() || data.size() - pixelStart < colourSize) return Truncated();
  const Palette palette = ReadPalette(*header, data);
  std::optional<Image> image = NewImage(header->width, header->height, "ICO");
  if (!image) return std::nullopt;
  const Bytes pixels = data.subspan(pixelStart);
  // An alpha channel replaces the mask; without one the mask is required.
  if (DecodeUncompressed(*header, palette, pixels, *image)) return image;
  const std::uint64_t maskStart = std::min<std::uint64_t>(
      RowStride(header->width, header->bits) * header->height, pixels.size());
  if (!ApplyAndMask(*header, pixels.subspan(maskStart), *image)) return Truncated();
  return image;
}

int IconBitmapDepth(Bytes data) {
  if (data.size() < 16) return 0;
  const std::uint32_t size = ReadU32(data, 0);
  if (size == kCoreHeaderSize) return ReadU16(data, 10);
  return size >= kInfoHeaderSize ? ReadU16(data, 14) : 0;
}

}  // namespace rt::image
