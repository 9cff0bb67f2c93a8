/*
 * Builds small image files with known pixels for the image tests. BMP, PCX and ICO are laid out
 * byte by byte here, while GIF goes through giflib's encoder and JPEG through libjpeg's
 * compressor, both writing into memory. Little-endian append helpers and row padding sit under
 * everything. BMP writing encodes the pixel rows first (packed indices, RLE, or masked colour) and
 * then lets AssembleBmp work out the offsets and put the headers in front. ICO reuses the same row
 * writers for each icon bitmap and its 1-bit mask, and MakeIndexed and MakePicture give repeatable
 * test pictures.
 */
#include "tests/runtime/image/fixtures.h"

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <gif_lib.h>
#include <jpeglib.h>

#include <bit>
#include <cstdlib>
#include <stdexcept>

namespace rt::image_test {
namespace {

// Writes the low byte first and drops bits above 16. A negative int passed here or to Append32
// arrives as its two's-complement uint32.
void Append16(Bytes& bytes, std::uint32_t value) {
  bytes.push_back(value & 0xFF);
  bytes.push_back((value >> 8) & 0xFF);
}

// Low half first, so 0x11223344 becomes the bytes 44 33 22 11.
void Append32(Bytes& bytes, std::uint32_t value) {
  Append16(bytes, value & 0xFFFF);
  Append16(bytes, value >> 16);
}

// Counts only the bytes written since `start`. For example, a 3-pixel 24-bit row of 9 bytes gets 3
// zeros to reach 12.
void PadTo(Bytes& bytes, std::size_t start, std::size_t multiple) {
  while ((bytes.size() - start) % multiple != 0)
    bytes.push_back(0);
}

// Scales a 0..255 channel to the width of the mask's field with rounding, then shifts it into
// place. For mask 0x7C00 the shift is 10 and the maximum is 31: 255 gives (7905+127)/255 = 31 and
// 128 gives 4095/255 = 16. The 64-bit maximum keeps value*max from overflowing when the field is
// 32 bits wide.
std::uint32_t PackChannel(std::uint8_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint64_t max = mask >> shift;
  return static_cast<std::uint32_t>((value * max + 127) / 255) << shift;
}

// ---- BMP ----

std::uint32_t HeaderSize(BmpHeader header) {
  switch (header) {
    case BmpHeader::Core:
      return 12;
    case BmpHeader::Info:
      return 40;
    case BmpHeader::V4:
      return 108;
    case BmpHeader::V5:
      return 124;
  }
  // Reached only for a value outside the four enumerators.
  return 40;
}

Bytes DibHeader(const BmpOptions& options, int width, int height, std::size_t colours,
                std::size_t imageSize) {
  Bytes dib;
  Append32(dib, HeaderSize(options.header));
  // The Core header has 16-bit width, height, planes and depth fields and nothing else.
  if (options.header == BmpHeader::Core) {
    Append16(dib, width);
    Append16(dib, height);
    Append16(dib, 1);
    Append16(dib, options.bits);
    return dib;
  }
  Append32(dib, width);
  // A negative height marks rows stored top row first, matching FileRow. For example, -9 is
  // written as 0xFFFFFFF7.
  Append32(dib, options.topDown ? -height : height);
  Append16(dib, 1);
  Append16(dib, options.bits);
  Append32(dib, options.compression);
  Append32(dib, imageSize);
  Append32(dib, 2835);
  Append32(dib, 2835);
  Append32(dib, colours);
  Append32(dib, 0);
  // The Info header carries only the red, green and blue masks, and only with bit fields. The
  // alpha mask is not written.
  if (options.header == BmpHeader::Info) {
    if (options.compression == kBitfields) {
      for (int i = 0; i < 3; ++i)
        Append32(dib, options.masks[i]);
    }
    return dib;
  }
  // V4 and V5 write all four masks and the colour-space tag, then 48 zero bytes. That makes
  // 40+16+4+48 = 108 bytes for V4, and the 16 further bytes below bring V5 to 124.
  for (std::uint32_t mask : options.masks)
    Append32(dib, mask);
  Append32(dib, 0x73524742);  // sRGB
  dib.resize(dib.size() + 36 + 12, 0);
  if (options.header == BmpHeader::V5) {
    Append32(dib, 4);
    Append32(dib, 0);
    Append32(dib, 0);
    Append32(dib, 0);
  }
  return dib;
}

// Entries are stored blue, green, red. Each has a fourth zero byte except in the Core layout,
// which AssembleBmp's entry size of 3 or 4 must match.
void AppendPalette(Bytes& bytes, const std::vector<Rgba>& palette, bool core) {
  for (const Rgba& c : palette) {
    bytes.push_back(c.b);
    bytes.push_back(c.g);
    bytes.push_back(c.r);
    if (!core) bytes.push_back(0);
  }
}

// Packs indices with the first pixel in the highest bits, so at 4 bits the indices 3 and 5 give
// 0x35. `bits` has to divide 8. At 4 bits a 19-wide row fills 9 bytes plus a half byte, making 10,
// padded to 12.
void AppendIndexRow(Bytes& bytes, const Indexed& picture, int y, int bits) {
  const std::size_t start = bytes.size();
  int used = 0;
  std::uint8_t current = 0;
  for (int x = 0; x < picture.width; ++x) {
    current |= picture.At(x, y) << (8 - bits - used);
    used += bits;
    if (used == 8) {
      bytes.push_back(current);
      current = 0;
      used = 0;
    }
  }
  if (used > 0) bytes.push_back(current);
  PadTo(bytes, start, 4);
}

// For 4 bits the index goes into both nibbles, so every pixel the count covers gets the same
// index.
void AppendRleRun(Bytes& bytes, int count, std::uint8_t index, int bits) {
  bytes.push_back(count);
  bytes.push_back(bits == 8 ? index : (index << 4) | index);
}

// An escape byte of 0 is followed by the count and then the indices, two per byte at 4 bits with
// the high nibble first. The data is padded to an even length. Counts below 3 would read as other
// escapes, so callers pass three or more.
void AppendRleLiteral(Bytes& bytes, const std::vector<std::uint8_t>& run, int bits) {
  bytes.push_back(0);
  bytes.push_back(run.size());
  const std::size_t start = bytes.size();
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (bits == 8) {
      bytes.push_back(run[i]);
    } else if (i % 2 == 0) {
      bytes.push_back(run[i] << 4);
    } else {
      bytes.back() |= run[i];
    }
  }
  PadTo(bytes, start, 2);
}

// Runs for repeats, literal stretches of three or more for the rest.
void AppendRleRow(Bytes& bytes, const std::vector<std::uint8_t>& row, int bits) {
  // For example, the row 1,1,1,2,3,4,4 gives a run of three 1s. The stretch 2,3 stops before the
  // pair of 4s and is too short for a literal, so it goes as two one-pixel runs, followed by a run
  // of two 4s.
  const std::size_t width = row.size();
  std::size_t i = 0;
  while (i < width) {
    std::size_t run = 1;
    while (i + run < width && row[i + run] == row[i] && run < 255)
      ++run;
    if (run >= 2) {
      AppendRleRun(bytes, run, row[i], bits);
      i += run;
      continue;
    }
    std::size_t j = i;
    // The stretch ends just before two equal values so that the pair can start a run. It is capped
    // at 255 because the count is a single byte.
    while (j < width && j - i < 255 && !(j + 1 < width && row[j] == row[j + 1]))
      ++j;
    if (j - i >= 3) {
      AppendRleLiteral(bytes, std::vector<std::uint8_t>(row.begin() + i, row.begin() + j), bits);
    } else {
      for (std::size_t k = i; k < j; ++k)
        AppendRleRun(bytes, 1, row[k], bits);
    }
    i = j;
  }
  // Two zero bytes end each RLE row. Unlike raw rows, RLE rows get no padding to 4 bytes.
  bytes.push_back(0);
  bytes.push_back(0);
}

// Maps the n-th stored row to a picture row. Bottom-up storage is the default, so the first stored
// row is the last picture row.
int FileRow(const BmpOptions& options, int height, int n) {
  return options.topDown ? n : height - 1 - n;
}

Bytes IndexPixels(const BmpOptions& options, const Indexed& picture) {
  Bytes pixels;
  for (int n = 0; n < picture.height; ++n) {
    const int y = FileRow(options, picture.height, n);
    if (options.compression == kRgb) {
      AppendIndexRow(pixels, picture, y, options.bits);
    } else {
      AppendRleRow(pixels,
                   std::vector<std::uint8_t>(picture.indices.begin() + y * picture.width,
                                             picture.indices.begin() + (y + 1) * picture.width),
                   options.bits);
    }
  }
  // A 0,1 pair after the last row ends the RLE bitmap.
  if (options.compression != kRgb) {
    pixels.push_back(0);
    pixels.push_back(1);
  }
  return pixels;
}

// Given masks are used only with bit fields. Otherwise 16 bits uses three 5-bit fields, and 32
// bits uses 8-bit fields with alpha in the top byte.
std::array<std::uint32_t, 4> MasksFor(const BmpOptions& options) {
  if (options.compression == kBitfields) return options.masks;
  if (options.bits == 16) return {0x7C00, 0x03E0, 0x001F, 0};
  return {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
}

Bytes ColourPixels(const BmpOptions& options, const Picture& picture) {
  const std::array<std::uint32_t, 4> masks = MasksFor(options);
  Bytes pixels;
  for (int n = 0; n < picture.height; ++n) {
    const std::size_t start = pixels.size();
    const int y = FileRow(options, picture.height, n);
    for (int x = 0; x < picture.width; ++x) {
      const Rgba c = picture.At(x, y);
      // 24-bit pixels ignore the masks and alpha and are stored blue, green, red.
      if (options.bits == 24) {
        pixels.insert(pixels.end(), {c.b, c.g, c.r});
        continue;
      }
      const std::uint32_t v = PackChannel(c.r, masks[0]) | PackChannel(c.g, masks[1]) |
                              PackChannel(c.b, masks[2]) | PackChannel(c.a, masks[3]);
      // At 16 bits only the low half of the packed value is written.
      options.bits == 16 ? Append16(pixels, v) : Append32(pixels, v);
    }
    PadTo(pixels, start, 4);
  }
  return pixels;
}

// Builds the 14-byte file header ('BM', total size, a zero field and the pixel offset), then the
// DIB header, palette and pixels. For an Info header with 60 palette entries the offset is
// 14+40+60*4 = 294. Colour pictures pass an empty palette, so the offset becomes 14 plus the DIB
// size.
Bytes AssembleBmp(const BmpOptions& options, int width, int height,
                  const std::vector<Rgba>& palette, const Bytes& pixels) {
  const Bytes dib = DibHeader(options, width, height, palette.size(), pixels.size());
  Bytes file = {'B', 'M'};
  const std::size_t entry = options.header == BmpHeader::Core ? 3 : 4;
  const std::size_t offset = 14 + dib.size() + palette.size() * entry;
  Append32(file, offset + pixels.size());
  Append32(file, 0);
  Append32(file, offset);
  file.insert(file.end(), dib.begin(), dib.end());
  AppendPalette(file, palette, options.header == BmpHeader::Core);
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

// ---- PCX ----

std::size_t PcxBytesPerLine(int width, int bits) {
  // Rounds bits up to whole bytes and then up to an even count. For example, 19 pixels give 4
  // bytes at 1 bit and 20 bytes at 8 bits.
  const std::size_t needed = (static_cast<std::size_t>(width) * bits + 7) / 8;
  return needed + needed % 2;
}

Bytes PcxHeader(const PcxOptions& options, int width, int height,
                const std::vector<Rgba>& palette) {
  Bytes header(128, 0);
  header[0] = 0x0A;
  header[1] = 5;
  header[2] = 1;
  header[3] = options.bits;
  // Width and height are stored as their last coordinate, so a 19x9 picture writes 18 and 8.
  PutU16(header, 8, width - 1);
  PutU16(header, 10, height - 1);
  PutU16(header, 12, 72);
  PutU16(header, 14, 72);
  // Only the first 16 palette entries fit the header's table, at 3 bytes each from offset 16. Any
  // further entries are dropped here.
  for (std::size_t i = 0; i < palette.size() && i < 16; ++i) {
    header[16 + i * 3] = palette[i].r;
    header[17 + i * 3] = palette[i].g;
    header[18 + i * 3] = palette[i].b;
  }
  header[65] = options.planes;
  PutU16(header, 66, PcxBytesPerLine(width, options.bits));
  header[68] = 1;
  return header;
}

// A run of up to 63 equal bytes is written as 0xC0|count followed by the value, so five 7s become
// C5 07. A single byte of 0xC0 or more still gets a count of 1 (C1 C5 for 0xC5) so that it is not
// read as a count.
void AppendPcxRuns(Bytes& out, const Bytes& data) {
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t run = 1;
    while (i + run < data.size() && data[i + run] == data[i] && run < 63)
      ++run;
    if (run > 1 || data[i] >= 0xC0) out.push_back(0xC0 | run);
    out.push_back(data[i]);
    i += run;
  }
}

// By default each line is encoded on its own, so runs stop at line ends. With runsAcrossLines the
// lines are joined and encoded once, letting runs cross lines. Otherwise `all` stays empty and the
// last call adds nothing.
Bytes AssemblePcx(const PcxOptions& options, Bytes header, const std::vector<Bytes>& lines) {
  Bytes file = std::move(header);
  Bytes all;
  for (const Bytes& line : lines) {
    if (options.runsAcrossLines) {
      all.insert(all.end(), line.begin(), line.end());
    } else {
      AppendPcxRuns(file, line);
    }
  }
  AppendPcxRuns(file, all);
  return file;
}

// ---- ICO ----

Bytes IconBitmap(const IconEntry& entry, int width, int height) {
  // The header has the Info layout with doubled height, because the bitmap holds both the colour
  // rows and the mask rows. The compression and size fields are left at zero.
  Bytes dib;
  const std::vector<Rgba>& palette = entry.indexed.palette;
  const bool indexed = entry.bits <= 8;
  Append32(dib, 40);
  Append32(dib, width);
  Append32(dib, height * 2);
  Append16(dib, 1);
  Append16(dib, entry.bits);
  Append32(dib, 0);
  Append32(dib, 0);
  Append32(dib, 0);
  Append32(dib, 0);
  Append32(dib, indexed ? palette.size() : 0);
  Append32(dib, 0);
  if (indexed) AppendPalette(dib, palette, false);
  // Uncompressed bottom-up rows via the BMP row writers. At 32 bits MasksFor supplies the default
  // masks, so alpha lands in the top byte.
  const BmpOptions options{BmpHeader::Info, entry.bits, kRgb, false, {}};
  const Bytes pixels =
      indexed ? IndexPixels(options, entry.indexed) : ColourPixels(options, entry.picture);
  dib.insert(dib.end(), pixels.begin(), pixels.end());
  // The mask is an Indexed of 0s and 1s so that AppendIndexRow can pack it at 1 bit with 4-byte
  // row padding. An empty entry.mask leaves every pixel 0.
  Indexed mask{width, height, std::vector<std::uint8_t>(width * height, 0), {}};
  for (std::size_t i = 0; i < entry.mask.size(); ++i)
    mask.indices[i] = entry.mask[i] ? 1 : 0;
  for (int n = 0; n < height; ++n)
    AppendIndexRow(dib, mask, height - 1 - n, 1);
  return dib;
}

// ---- GIF ----

int WriteToBytes(GifFileType* gif, const GifByteType* data, int size) {
  // giflib's output callback. UserData is the Bytes given to EGifOpen, and returning `size`
  // reports every byte as written.
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + size);
  return size;
}

// Turns a failed library call into an exception that carries the call's name.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

void PutFrame(GifFileType* gif, const GifOptions& options, const Indexed& picture,
              ColorMapObject* map, std::uint8_t fill) {
  Check(EGifPutImageDesc(gif, options.left, options.top, picture.width, picture.height,
                         options.interlaced, map) == GIF_OK,
        "EGifPutImageDesc");
  std::vector<int> rows;
  // Interlaced rows go in four passes: from 0 every 8, from 4 every 8, from 2 every 4, from 1
  // every 2. A height of 9 gives 0,8,4,2,6,1,3,5,7.
  if (options.interlaced) {
    for (int start : {0, 4, 2, 1}) {
      for (int y = start; y < picture.height; y += start == 0 ? 8 : start * 2)
        rows.push_back(y);
    }
  } else {
    for (int y = 0; y < picture.height; ++y)
      rows.push_back(y);
  }
  for (int y : rows) {
    std::vector<GifPixelType> line(picture.width, fill);
    // A non-zero fill sets every pixel to that index, which is how the second frame differs from
    // the first. A fill of 0 copies the picture.
    if (fill == 0) {
      for (int x = 0; x < picture.width; ++x)
        line[x] = picture.At(x, y);
    }
    Check(EGifPutLine(gif, line.data(), picture.width) == GIF_OK, "EGifPutLine");
  }
}

}  // namespace

// Overwrites in place, so the caller must keep `at + 1` inside the vector, or `at + 3` for PutU32.
void PutU16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = value & 0xFF;
  bytes[at + 1] = (value >> 8) & 0xFF;
}

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  PutU16(bytes, at, value & 0xFFFF);
  PutU16(bytes, at + 2, value >> 16);
}

// Each index must be below the palette size.
Picture Indexed::Colours() const {
  Picture picture{width, height, {}};
  for (std::uint8_t index : indices)
    picture.pixels.push_back(palette[index]);
  return picture;
}

// Each row starts with runs of three (x/3 for x below 6) and then uses x itself, all shifted by
// 3*y and taken mod `colours`. Row 0 gives 0,0,0,1,1,1,6,7,... and row 1 gives 3,3,3,4,4,4,9,...
// The palette casts keep the low 8 bits of each channel.
Indexed MakeIndexed(int width, int height, int colours) {
  Indexed picture{width, height, {}, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int value = (x < 6 ? x / 3 : x) + 3 * y;
      picture.indices.push_back(value % colours);
    }
  }
  for (int i = 0; i < colours; ++i) {
    picture.palette.push_back({static_cast<std::uint8_t>(i * 13 + 7),
                               static_cast<std::uint8_t>(i * 29 + 1),
                               static_cast<std::uint8_t>(255 - i), 255});
  }
  return picture;
}

Picture MakePicture(int width, int height, bool extremes) {
  Picture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (extremes) {
        // (x + 2y) % 8 picks which channels are 255, so neighbouring pixels cycle through all
        // eight combinations.
        const int bits = (x + 2 * y) % 8;
        picture.pixels.push_back({static_cast<std::uint8_t>(bits & 1 ? 255 : 0),
                                  static_cast<std::uint8_t>(bits & 2 ? 255 : 0),
                                  static_cast<std::uint8_t>(bits & 4 ? 255 : 0), 255});
      } else {
        picture.pixels.push_back({static_cast<std::uint8_t>(x * 30 + y),
                                  static_cast<std::uint8_t>(y * 40 + x),
                                  static_cast<std::uint8_t>(200 - x * y), 255});
      }
    }
  }
  return picture;
}

Picture FromRgba(int width, int height, const std::vector<std::uint8_t>& rgba) {
  Picture picture{width, height, {}};
  // Trailing bytes short of a whole pixel are ignored, and width times height is not checked
  // against the pixel count.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    picture.pixels.push_back({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]});
  }
  return picture;
}

Bytes WriteBmp(const BmpOptions& options, const Indexed& picture) {
  return AssembleBmp(options, picture.width, picture.height, picture.palette,
                     IndexPixels(options, picture));
}

Bytes WriteBmp(const BmpOptions& options, const Picture& picture) {
  return AssembleBmp(options, picture.width, picture.height, {}, ColourPixels(options, picture));
}

// Three layouts are used. At 8 bits there is one byte per pixel. At 4 bits two pixels share a
// byte, high nibble first. Otherwise plane p holds bit p of each index, highest bit first, in its
// own perLine bytes, so index 5 at x=0 sets 0x80 in planes 0 and 2.
Bytes WritePcx(const PcxOptions& options, const Indexed& picture) {
  const std::size_t perLine = PcxBytesPerLine(picture.width, options.bits);
  std::vector<Bytes> lines;
  for (int y = 0; y < picture.height; ++y) {
    Bytes line(perLine * options.planes, 0);
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t index = picture.At(x, y);
      if (options.bits == 8) {
        line[x] = index;
      } else if (options.bits == 4) {
        line[x / 2] |= x % 2 == 0 ? index << 4 : index;
      } else {
        for (int p = 0; p < options.planes; ++p) {
          line[p * perLine + x / 8] |= ((index >> p) & 1) << (7 - x % 8);
        }
      }
    }
    lines.push_back(line);
  }
  Bytes file = AssemblePcx(
      options, PcxHeader(options, picture.width, picture.height, picture.palette), lines);
  // 8-bit files end with a byte of 12 and a 256-entry RGB palette, filled with black beyond the
  // picture's own entries.
  if (options.bits == 8) {
    file.push_back(12);
    for (int i = 0; i < 256; ++i) {
      const Rgba c = i < static_cast<int>(picture.palette.size()) ? picture.palette[i] : Rgba{};
      file.insert(file.end(), {c.r, c.g, c.b});
    }
  }
  return file;
}

Bytes WritePcx(const PcxOptions& options, const Picture& picture) {
  const std::size_t perLine = PcxBytesPerLine(picture.width, 8);
  std::vector<Bytes> lines;
  for (int y = 0; y < picture.height; ++y) {
    // Each line holds three planes of perLine bytes: red, green, then blue. The header takes bits
    // and planes from the options, so callers pass 8 and 3.
    Bytes line(perLine * 3, 0);
    for (int x = 0; x < picture.width; ++x) {
      const Rgba c = picture.At(x, y);
      line[x] = c.r;
      line[perLine + x] = c.g;
      line[2 * perLine + x] = c.b;
    }
    lines.push_back(line);
  }
  return AssemblePcx(options, PcxHeader(options, picture.width, picture.height, {}), lines);
}

// Writes a 6-byte directory header (0, 1, count) and 16 bytes per entry, then the images in entry
// order. With three entries the first image starts at 6+3*16 = 54. A PNG entry is only the PNG
// signature followed by 0x55 filler up to 40 bytes.
Bytes WriteIco(const std::vector<IconEntry>& entries) {
  Bytes file;
  Append16(file, 0);
  Append16(file, 1);
  Append16(file, entries.size());
  std::vector<Bytes> images;
  for (const IconEntry& entry : entries) {
    if (entry.png) {
      Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
      png.resize(40, 0x55);
      images.push_back(png);
    } else {
      const bool indexed = entry.bits <= 8;
      images.push_back(IconBitmap(entry, indexed ? entry.indexed.width : entry.picture.width,
                                  indexed ? entry.indexed.height : entry.picture.height));
    }
  }
  std::size_t offset = 6 + 16 * entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const IconEntry& entry = entries[i];
    const bool indexed = entry.bits <= 8;
    const int width = entry.png ? entry.pngSide
                      : indexed ? entry.indexed.width
                                : entry.picture.width;
    const int height = entry.png ? entry.pngSide
                       : indexed ? entry.indexed.height
                                 : entry.picture.height;
    // A side of 256 or more is stored as 0, and the colour count is taken mod 256, so 256 entries
    // also give 0.
    file.push_back(width >= 256 ? 0 : width);
    file.push_back(height >= 256 ? 0 : height);
    file.push_back(indexed && !entry.png ? entry.indexed.palette.size() % 256 : 0);
    file.push_back(0);
    Append16(file, 1);
    Append16(file, entry.bits);
    Append32(file, images[i].size());
    Append32(file, offset);
    offset += images[i].size();
  }
  for (const Bytes& image : images)
    file.insert(file.end(), image.begin(), image.end());
  return file;
}

Bytes WriteGif(const GifOptions& options, const Indexed& picture) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToBytes, &error);
  Check(gif != nullptr, "EGifOpen");
  EGifSetGifVersion(gif, true);
  // The colour table grows in powers of two from 2 up to the palette size, so 60 entries give 64.
  // The extra entries stay black.
  int size = 2;
  while (size < static_cast<int>(picture.palette.size()))
    size *= 2;
  std::vector<GifColorType> colours(size, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < picture.palette.size(); ++i) {
    colours[i] = {picture.palette[i].r, picture.palette[i].g, picture.palette[i].b};
  }
  ColorMapObject* map = GifMakeMapObject(size, colours.data());
  // A screen size of 0 in the options means the frame's own size. The colour map is global unless
  // localPalette is set, in which case each frame descriptor gets it.
  Check(EGifPutScreenDesc(gif, options.screenWidth ? options.screenWidth : picture.width,
                          options.screenHeight ? options.screenHeight : picture.height, 8, 0,
                          options.localPalette ? nullptr : map) == GIF_OK,
        "EGifPutScreenDesc");
  // The transparent index goes in one graphics control extension before the first frame only.
  if (options.transparent >= 0) {
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, options.transparent};
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension) == GIF_OK,
          "EGifPutExtension");
  }
  ColorMapObject* local = options.localPalette ? map : nullptr;
  PutFrame(gif, options, picture, local, 0);
  // The second frame uses default options, so it sits at 0,0, is not interlaced and is filled with
  // index 1.
  if (options.secondFrame) PutFrame(gif, GifOptions{}, picture, local, 1);
  Check(EGifCloseFile(gif, &error) == GIF_OK, "EGifCloseFile");
  // The map is freed only after the file is closed, once no later call uses it.
  GifFreeMapObject(map);
  return out;
}

// `samples` holds rows top first with `components` bytes per pixel, so it needs
// width*height*components bytes. libjpeg's memory destination allocates `buffer`, which is copied
// out and released with free.
Bytes WriteJpeg(JpegKind kind, int width, int height, const std::vector<std::uint8_t>& samples,
                bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  const int components = kind == JpegKind::Gray ? 1 : kind == JpegKind::Rgb ? 3 : 4;
  info.input_components = components;
  info.in_color_space = kind == JpegKind::Gray  ? JCS_GRAYSCALE
                        : kind == JpegKind::Rgb ? JCS_RGB
                                                : JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  // CmykAdobe keeps the Adobe marker setting that jpeg_set_defaults chose. Only CmykPlain turns it
  // off.
  if (kind == JpegKind::CmykPlain) info.write_Adobe_marker = FALSE;
  // Full-resolution colour, so flat blocks decode flat up to their edges.
  info.comp_info[0].h_samp_factor = 1;
  info.comp_info[0].v_samp_factor = 1;
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is non-const, hence the cast. The offset is next_scanline rows of
    // width*components bytes.
    JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + info.next_scanline * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  jpeg_destroy_compress(&info);
  return out;
}

}  // namespace rt::image_test
