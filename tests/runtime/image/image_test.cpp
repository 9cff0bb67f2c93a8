/*
 * Checks the image decoder against pictures built by the test fixtures. Each case writes a BMP,
 * PCX, ICO, GIF or JPEG file from a known picture and decodes it through DecodeImage or
 * DecodeImageFile. The result is compared pixel by pixel, or within a small tolerance for JPEG.
 * Damaged cases patch single header fields with PutU16 or PutU32, or cut the byte vector, and then
 * check the error code left in the thread's error state. Decoded and ExpectError also check that
 * state: a success leaves code 0, and a failure replaces any earlier error with its own code and a
 * non-empty text.
 */
#include "runtime/image/image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/data/error.h"
#include "tests/runtime/image/fixtures.h"

namespace rt::image_test {
namespace {

// Fully transparent black is what the tests expect wherever the decoder writes nothing: pixels
// skipped by an RLE delta, screen outside a GIF frame, masked icon pixels.
constexpr Rgba kClear{0, 0, 0, 0};

// Decodes bytes that must be valid and turns the RGBA buffer into a Picture; iconSize only matters
// for ICO input, where it picks the entry. On failure it records the error text and returns an
// empty Picture, so the following comparison fails on the size. The buffer must hold exactly width
// × height × 4 bytes, e.g. 13 × 5 gives 260.
Picture Decoded(const Bytes& bytes, int iconSize = kDefaultIconSize) {
  const std::optional<Image> image = DecodeImage(bytes, iconSize);
  EXPECT_TRUE(image) << ErrorText();
  if (!image) return {};
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(image->rgba.size(), static_cast<std::size_t>(image->width) * image->height * 4);
  return FromRgba(image->width, image->height, image->rgba);
}

// Width and height are asserted first so the pixel loop cannot read outside actual. The first
// differing pixel stops the check, and the unary plus prints the 8-bit channels as numbers rather
// than characters.
void ExpectPicture(const Picture& actual, const Picture& expected) {
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const Rgba a = actual.At(x, y), e = expected.At(x, y);
      ASSERT_EQ(a, e) << "at " << x << "," << y << ": got " << +a.r << " " << +a.g << " " << +a.b
                      << " " << +a.a << ", want " << +e.r << " " << +e.g << " " << +e.b << " "
                      << +e.a;
    }
  }
}

// Names each parameterised case after its name field, so every case list needs unique names made
// of letters, digits and underscores.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

// Expects bytes to be refused with exactly code and a non-empty text; DecodeImage is called with
// its default icon size.
void ExpectError(const Bytes& bytes, int code) {
  SetError(EntryNotFound);  // a stale error must be replaced
  EXPECT_FALSE(DecodeImage(bytes));
  EXPECT_EQ(ErrorCode(), code) << ErrorText();
  EXPECT_FALSE(ErrorText().empty());
}

// ---- BMP ----

struct BmpCase {
  const char* name;
  BmpOptions options;
  // When set, the picture is built from palette indices and the expected result is the palette
  // colours those indices select.
  bool indexed;
  bool extremes;  // colours a 16-bit pixel holds exactly
};

class BmpVariants : public testing::TestWithParam<BmpCase> {};

TEST_P(BmpVariants, DecodeExactly) {
  const BmpCase& c = GetParam();
  if (c.indexed) {
    // The palette size follows the depth, so every index fits it: 2 colours for 1 bit, 16 for 4
    // bits, 40 for 8 bits.
    const Indexed picture = MakeIndexed(13, 5,
                                        c.options.bits == 1   ? 2
                                        : c.options.bits == 4 ? 16
                                                              : 40);
    ExpectPicture(Decoded(WriteBmp(c.options, picture)), picture.Colours());
  } else {
    const Picture picture = MakePicture(13, 5, c.extremes);
    ExpectPicture(Decoded(WriteBmp(c.options, picture)), picture);
  }
}

// Covers each header version with the depths and compressions it allows. The fourth option turns
// on top-down rows, and the masks list red, green, blue and alpha. Info32BitfieldsSwapped puts red
// in the low byte.
INSTANTIATE_TEST_SUITE_P(
    Bmp, BmpVariants,
    testing::Values(
        BmpCase{"Core1", {BmpHeader::Core, 1}, true, false},
        BmpCase{"Core4", {BmpHeader::Core, 4}, true, false},
        BmpCase{"Core8", {BmpHeader::Core, 8}, true, false},
        BmpCase{"Core24", {BmpHeader::Core, 24}, false, false},
        BmpCase{"Info1", {BmpHeader::Info, 1}, true, false},
        BmpCase{"Info4", {BmpHeader::Info, 4}, true, false},
        BmpCase{"Info8", {BmpHeader::Info, 8}, true, false},
        BmpCase{"Info8TopDown", {BmpHeader::Info, 8, kRgb, true}, true, false},
        BmpCase{"Info16Default555", {BmpHeader::Info, 16}, false, true},
        BmpCase{"Info16Bitfields565",
                {BmpHeader::Info, 16, kBitfields, false, {0xF800, 0x07E0, 0x001F, 0}},
                false,
                true},
        BmpCase{"Info24", {BmpHeader::Info, 24}, false, false},
        BmpCase{"Info24TopDown", {BmpHeader::Info, 24, kRgb, true}, false, false},
        BmpCase{"Info32NoAlphaIsOpaque", {BmpHeader::Info, 32}, false, false},
        BmpCase{"Info32BitfieldsSwapped",
                {BmpHeader::Info, 32, kBitfields, false, {0xFF, 0xFF00, 0xFF0000, 0}},
                false,
                false},
        BmpCase{"Info8Rle8", {BmpHeader::Info, 8, kRle8}, true, false},
        BmpCase{"Info4Rle4", {BmpHeader::Info, 4, kRle4}, true, false},
        BmpCase{"V4_24", {BmpHeader::V4, 24}, false, false},
        BmpCase{"V4_16Bitfields444",
                {BmpHeader::V4, 16, kBitfields, false, {0x0F00, 0x00F0, 0x000F, 0}},
                false,
                true},
        BmpCase{"V5_8TopDown", {BmpHeader::V5, 8, kRgb, true}, true, false},
        BmpCase{"V5_32Bitfields",
                {BmpHeader::V5, 32, kBitfields, false, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
                false,
                false}),
    CaseName<BmpCase>);

// Alpha of i × 17 gives 0, 17, … 238 over the 15 pixels, so every value differs and fits a byte.
// The V5 header with an alpha mask and a plain 32-bit Info header must both keep it.
TEST(Bmp, AlphaIsKeptWhenPresentAndOpaqueWhenAllZero) {
  Picture picture = MakePicture(5, 3, false);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i].a = i * 17;
  const BmpOptions v5{BmpHeader::V5, 32, kBitfields, false, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
  ExpectPicture(Decoded(WriteBmp(v5, picture)), picture);
  ExpectPicture(Decoded(WriteBmp(BmpOptions{BmpHeader::Info, 32}, picture)), picture);

  // When every alpha is 0 the channel is taken as absent, so the same pixels must come back fully
  // opaque.
  for (Rgba& p : picture.pixels)
    p.a = 0;
  Picture opaque = picture;
  for (Rgba& p : opaque.pixels)
    p.a = 255;
  ExpectPicture(Decoded(WriteBmp(v5, picture)), opaque);
}

TEST(Bmp, SixteenBitChannelsScaleToEightBits) {
  // One 1x1 pixel of 565 half intensities (16, 32, 16) and one of 555 (16, 16, 16).
  Picture one = MakePicture(1, 1, true);
  Bytes bmp565 = WriteBmp(
      BmpOptions{BmpHeader::Info, 16, kBitfields, false, {0xF800, 0x07E0, 0x001F, 0}}, one);
  Bytes bmp555 = WriteBmp(BmpOptions{BmpHeader::Info, 16}, one);
  // The 1 × 1 16-bit row is padded to 4 bytes, so the pixel sits at the start of the file's last 4
  // bytes.
  const std::size_t pixelAt = bmp565.size() - 4;
  PutU16(bmp565, pixelAt, (16 << 11) | (32 << 5) | 16);
  PutU16(bmp555, bmp555.size() - 4, (16 << 10) | (16 << 5) | 16);
  // Each channel is scaled to 0…255. A value of 16 out of 31 gives 16 × 255 / 31 ≈ 131.6, so 132;
  // 32 out of 63 gives ≈ 129.5, so 130.
  EXPECT_EQ(Decoded(bmp565).At(0, 0), (Rgba{132, 130, 132, 255}));
  EXPECT_EQ(Decoded(bmp555).At(0, 0), (Rgba{132, 132, 132, 255}));
}

// Hand-written RLE8: a run past the row's end is clipped, a delta skips pixels (left
// transparent), end of bitmap stops early.
TEST(Bmp, Rle8EscapesAndClipping) {
  Indexed picture = MakeIndexed(4, 3, 4);
  Bytes bmp = WriteBmp(BmpOptions{BmpHeader::Info, 8, kRle8}, picture);
  // Byte 10 is the low byte of the pixel data offset, and the code takes it alone, which covers
  // offsets below 256. Everything from there on is replaced by the hand-written stream.
  const std::size_t offset = bmp[10];
  bmp.resize(offset);
  // Bottom row: 6 pixels of colour 1 (2 clipped), end of line. Middle: a delta 1 right, 2
  // pixels of colour 2, end of line. Top row: the literal pixels 3, 2, 0 (and a padding
  // byte), end of bitmap.
  bmp.insert(bmp.end(), {6, 1, 0, 0, 0, 2, 1, 0, 2, 2, 0, 0, 0, 3, 3, 2, 0, 0, 0, 1});
  const Rgba c0 = picture.palette[0], c1 = picture.palette[1], c2 = picture.palette[2],
             c3 = picture.palette[3];
  // Rows are stored bottom-up, so the expected picture lists the top row first. It reads: the
  // literal 3, 2, 0 and one untouched pixel; then the delta-skipped pixel before 2, 2; then four
  // pixels of colour 1.
  ExpectPicture(Decoded(bmp),
                Picture{4, 3, {c3, c2, c0, kClear, kClear, c2, c2, kClear, c1, c1, c1, c1}});
}

TEST(Bmp, InconsistentHeadersAreErrors) {
  const Indexed picture = MakeIndexed(13, 5, 16);
  const Bytes good = WriteBmp(BmpOptions{BmpHeader::Info, 8}, picture);
  // Fields of the file and info headers, 32 bits each (depth 7 also clears the compression).
  struct Case {
    const char* name;
    // Each pair is a byte offset and the 32-bit value written there. The offsets fall in the file
    // header (pixel offset at 10) and the Info header (size 14, width 18, height 22, depth 28,
    // compression 30, colours used 46).
    std::vector<std::pair<std::size_t, std::uint32_t>> fields;
    int code;
  } cases[] = {
      {"header size", {{14, 77}}, ImageCorrupt},
      {"zero width", {{18, 0}}, ImageCorrupt},
      {"zero height", {{22, 0}}, ImageCorrupt},
      {"depth 7", {{28, 7}}, ImageCorrupt},
      {"RLE4 at 8 bits", {{30, kRle4}}, ImageCorrupt},
      {"JPEG inside", {{30, 4}}, ImageCorrupt},
      {"colours over 256", {{46, 300}}, ImageCorrupt},
      {"pixels inside the header", {{10, 20}}, ImageCorrupt},
      {"pixels past the end", {{10, 0x7FFFFFFF}}, ImageTruncated},
      {"width over 16384", {{18, 16385}}, ImageTooLarge},
      {"height over 16384", {{22, 0xFFFF}}, ImageTooLarge},
      {"over 64 M pixels", {{18, 8200}, {22, 8200}}, ImageTooLarge},
      {"negative width", {{18, 0xFFFFFFF0}}, ImageCorrupt},
      {"top-down minimum", {{22, 0x80000000}}, ImageTooLarge},
  };
  // Worked limits: 8200 × 8200 is 67,240,000 pixels, just above 64 Mi (67,108,864), though each
  // side is under 16384. 0xFFFFFFF0 is a width of −16, and 0x80000000 is a height of −2^31, whose
  // size 2^31 is over the limit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    for (const auto& [at, value] : c.fields)
      PutU32(bad, at, value);
    ExpectError(bad, c.code);
  }
  // A negative height means top-down rows, which this test expects RLE8 data to be refused with,
  // so −5 with RLE8 is corrupt.
  Bytes topDownRle = WriteBmp(BmpOptions{BmpHeader::Info, 8, kRle8}, picture);
  PutU32(topDownRle, 22, static_cast<std::uint32_t>(-5));
  ExpectError(topDownRle, ImageCorrupt);
}

// ---- PCX ----

struct PcxCase {
  const char* name;
  PcxOptions options;
};

class PcxVariants : public testing::TestWithParam<PcxCase> {};

TEST_P(PcxVariants, DecodeExactly) {
  const PcxOptions& options = GetParam().options;
  // Eight bits in three planes is true colour, so the picture is compared directly instead of
  // through a palette.
  if (options.bits == 8 && options.planes == 3) {
    const Picture picture = MakePicture(13, 5, false);
    ExpectPicture(Decoded(WritePcx(options, picture)), picture);
    return;
  }
  // Palette sizes are 200 for 8 bits, 16 for four planes of one bit and 2 for one plane.
  // Nibbles4x1 is reset to 16 because 4 bits give 16 indices.
  Indexed picture = MakeIndexed(13, 5, options.bits == 8 ? 200 : options.planes == 4 ? 16 : 2);
  if (options.bits == 4) picture = MakeIndexed(13, 5, 16);
  // One plane of one bit is expected to decode as black and white, so the palette is set to those
  // two colours.
  if (options.bits == 1 && options.planes == 1)
    picture.palette = {{0, 0, 0, 255}, {255, 255, 255, 255}};
  ExpectPicture(Decoded(WritePcx(options, picture)), picture.Colours());
}

// The third option, set in the RunsAcrossLines cases, builds files whose runs continue past a scan
// line's end.
INSTANTIATE_TEST_SUITE_P(Pcx, PcxVariants,
                         testing::Values(PcxCase{"Mono1x1", {1, 1}}, PcxCase{"Ega1x4", {1, 4}},
                                         PcxCase{"Nibbles4x1", {4, 1}},
                                         PcxCase{"Palette8x1", {8, 1}},
                                         PcxCase{"Palette8x1RunsAcrossLines", {8, 1, true}},
                                         PcxCase{"Rgb8x3", {8, 3}},
                                         PcxCase{"Rgb8x3RunsAcrossLines", {8, 3, true}}),
                         CaseName<PcxCase>);

TEST(Pcx, BadHeadersAndMissingDataAreErrors) {
  const Bytes good = WritePcx(PcxOptions{8, 1}, MakeIndexed(13, 5, 200));
  Bytes depth2 = good;
  depth2[3] = 2;
  ExpectError(depth2, ImageCorrupt);
  Bytes shortLines = good;
  // Header offsets: 3 is bits per pixel, 4 and 8 are xmin and xmax, and 66 is bytes per line. Four
  // bytes per line is less than the 13-pixel width.
  PutU16(shortLines, 66, 4);
  ExpectError(shortLines, ImageCorrupt);
  Bytes reversed = good;
  PutU16(reversed, 4, 20);  // xmin past xmax
  ExpectError(reversed, ImageCorrupt);
  // With xmin at 0, xmax 20000 makes the image about 20000 pixels wide, and bytes per line is
  // raised to match, so only the size is wrong.
  Bytes wide = good;
  PutU16(wide, 8, 20000);
  PutU16(wide, 66, 20000);
  ExpectError(wide, ImageTooLarge);
  ExpectError(Bytes(good.begin(), good.end() - 1), ImageTruncated);  // palette cut
  Bytes noPalette = good;
  // An 8-bit file ends with a marker byte and 768 palette bytes; zeroing the marker 769 bytes from
  // the end leaves no palette to find.
  noPalette[noPalette.size() - 769] = 0;
  ExpectError(noPalette, ImageTruncated);
  const Bytes rgb = WritePcx(PcxOptions{8, 3}, MakePicture(13, 5, false));
  // Cutting 3 bytes from the RGB file leaves the last line's planes short.
  ExpectError(Bytes(rgb.begin(), rgb.end() - 3), ImageTruncated);
}

// ---- ICO ----

IconEntry IndexedIcon(int side, int bits) {
  IconEntry entry;
  entry.bits = bits;
  // 4-bit entries get 16 colours and others get 100, so the 8-bit checks can rebuild the expected
  // picture with MakeIndexed(side, side, 100).
  entry.indexed = MakeIndexed(side, side, bits == 4 ? 16 : 100);
  return entry;
}

IconEntry ColourIcon(int side, int bits) {
  IconEntry entry;
  entry.bits = bits;
  entry.picture = MakePicture(side, side, false);
  return entry;
}

// Only marks the entry as PNG with its side; the tests expect the decoder to skip such entries.
IconEntry PngIcon(int side) {
  IconEntry entry;
  entry.png = true;
  entry.pngSide = side;
  return entry;
}

TEST(Ico, NearestSizeThenDeepestEntry) {
  const Bytes ico = WriteIco({IndexedIcon(16, 8), IndexedIcon(32, 4), ColourIcon(32, 24),
                              IndexedIcon(32, 8), ColourIcon(48, 32), PngIcon(20)});
  struct Case {
    int wanted;
    int side;
    int bits;  // of the entry expected
  } cases[] = {{32, 32, 24}, {16, 16, 8}, {1, 16, 8}, {44, 48, 32}, {256, 48, 32}, {25, 32, 24}};
  // Traced: 32 picks the 24-bit 32 entry over the 4- and 8-bit ones, and 1 and 16 pick 16. 44 is 4
  // from 48 and 12 from 32, so it picks 48, and 256 takes the largest, 48. 25 is 7 from 32 and 9
  // from 16, picking 32; the PNG of side 20 does not count.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    const Picture picture = Decoded(ico, c.wanted);
    ASSERT_EQ(picture.width, c.side);
    // No case expects the 4-bit entry, so only deep-colour and 8-bit results are compared pixel by
    // pixel.
    if (c.bits >= 24) {
      ExpectPicture(picture, MakePicture(c.side, c.side, false));
    } else if (c.bits == 8) {
      ExpectPicture(picture, MakeIndexed(c.side, c.side, 100).Colours());
    }
  }
}

TEST(Ico, AndMaskMakesPixelsTransparentUnlessAlphaIsPresent) {
  IconEntry masked = IndexedIcon(16, 4);
  // Mask bits set on the diagonal turn those 16 pixels transparent in a 4-bit entry.
  masked.mask.assign(16 * 16, false);
  for (int i = 0; i < 16; ++i)
    masked.mask[i * 16 + i] = true;  // the diagonal
  Picture expected = masked.indexed.Colours();
  for (int i = 0; i < 16; ++i)
    expected.pixels[i * 16 + i] = kClear;
  ExpectPicture(Decoded(WriteIco({masked}), 16), expected);

  IconEntry alpha = ColourIcon(16, 32);
  for (std::size_t i = 0; i < alpha.picture.pixels.size(); ++i)
    alpha.picture.pixels[i].a = i;
  // A 32-bit entry with alpha (i for pixel i, 0…255) ignores a mask that marks every pixel.
  alpha.mask.assign(16 * 16, true);
  ExpectPicture(Decoded(WriteIco({alpha}), 16), alpha.picture);
}

TEST(Ico, PngEntriesAreSkippedAndNoUsableEntryIsAnError) {
  ExpectPicture(Decoded(WriteIco({PngIcon(32), IndexedIcon(16, 8)}), 32),
                MakeIndexed(16, 16, 100).Colours());
  ExpectError(WriteIco({PngIcon(32), PngIcon(16)}), ImageCorrupt);
  Bytes noEntries = WriteIco({IndexedIcon(16, 8)});
  // Bytes 4 and 5 of the directory hold the entry count.
  PutU16(noEntries, 4, 0);
  ExpectError(noEntries, ImageCorrupt);
  Bytes pastEnd = WriteIco({IndexedIcon(16, 8)});
  // Directory entries start at byte 6 and are 16 bytes long; byte 12 of an entry is its data
  // offset.
  PutU32(pastEnd, 6 + 12, 0x7FFFFFFF);
  ExpectError(pastEnd, ImageTruncated);
}

TEST(Ico, ADamagedBestEntryFallsBackToTheNext) {
  Bytes ico = WriteIco({IndexedIcon(32, 8), IndexedIcon(16, 8)});
  // Only the low byte of the first entry's offset is read, which holds while that offset is below
  // 256. Byte 14 of the bitmap header is its depth.
  const std::size_t first = ico[6 + 12];
  ico[first + 14] = 7;  // the 32 x 32 bitmap's depth
  ExpectPicture(Decoded(ico, 32), MakeIndexed(16, 16, 100).Colours());
}

// ---- GIF ----

struct GifCase {
  const char* name;
  GifOptions options;
};

class GifVariants : public testing::TestWithParam<GifCase> {};

TEST_P(GifVariants, DecodeExactly) {
  const GifOptions& options = GetParam().options;
  const Indexed picture = MakeIndexed(13, 11, 20);
  // A zero screen size means the screen matches the frame.
  const int width = options.screenWidth ? options.screenWidth : picture.width;
  const int height = options.screenHeight ? options.screenHeight : picture.height;
  // Screen pixels outside the frame stay clear, and so do transparent indices; the frame is placed
  // at its left and top offsets.
  Picture expected{width, height, std::vector<Rgba>(width * height, kClear)};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t index = picture.At(x, y);
      if (index == options.transparent) continue;
      expected.pixels[(y + options.top) * width + x + options.left] = picture.palette[index];
    }
  }
  ExpectPicture(Decoded(WriteGif(options, picture)), expected);
}

// OnlyTheFirstFrame adds a second frame that must not change the result.
INSTANTIATE_TEST_SUITE_P(
    Gif, GifVariants,
    testing::Values(GifCase{"GlobalPalette", {}}, GifCase{"LocalPalette", {.localPalette = true}},
                    GifCase{"Interlaced", {.interlaced = true}},
                    GifCase{"Transparent", {.transparent = 5}},
                    GifCase{"FrameInsideScreen",
                            {.screenWidth = 20, .screenHeight = 15, .left = 4, .top = 3}},
                    GifCase{"OnlyTheFirstFrame", {.secondFrame = true}},
                    GifCase{"InterlacedTransparentLocal",
                            {.localPalette = true, .interlaced = true, .transparent = 0}}),
    CaseName<GifCase>);

TEST(Gif, BadFilesAreErrors) {
  const Indexed picture = MakeIndexed(13, 11, 20);
  const Bytes good = WriteGif({}, picture);
  ExpectError(Bytes(good.begin(), good.begin() + good.size() / 2), ImageTruncated);
  // Keeps 13 bytes of header and screen descriptor plus a 32-entry global palette, then adds the
  // trailer: a file with no frame.
  Bytes noFrame(good.begin(), good.begin() + 13 + 3 * 32);
  noFrame.push_back(';');
  ExpectError(noFrame, ImageCorrupt);
  Bytes huge = WriteGif({.screenWidth = 20000}, picture);
  ExpectError(huge, ImageTooLarge);
  Bytes noPalette = WriteGif({.localPalette = true}, picture);
  // The top bit of byte 10 is the global palette flag. It must be clear so that the frame
  // descriptor begins right at byte 13.
  ASSERT_EQ(noPalette[10] & 0x80, 0);
  // Clear the frame's local palette flag: no palette at all, and the table becomes data.
  const std::size_t descriptor = 13;
  ASSERT_EQ(noPalette[descriptor], ',');
  // Bit 7 of the descriptor's packed byte, 9 bytes in, flags the local palette.
  noPalette[descriptor + 9] &= 0x7F;
  ExpectError(noPalette, ImageCorrupt);
}

// ---- JPEG ----

struct JpegCase {
  const char* name;
  JpegKind kind;
  bool progressive;
};

// Blocks of 16 x 16 in flat colours: CMYK samples with the colours they show.
struct Block {
  std::array<std::uint8_t, 4> cmyk;
  Rgba shown;
};
constexpr Block kBlocks[] = {
    {{0, 255, 255, 0}, {255, 0, 0, 255}},   {{255, 0, 255, 0}, {0, 255, 0, 255}},
    {{255, 255, 0, 0}, {0, 0, 255, 255}},   {{0, 0, 0, 0}, {255, 255, 255, 255}},
    {{0, 0, 0, 255}, {0, 0, 0, 255}},       {{0, 0, 0, 128}, {127, 127, 127, 255}},
    {{0, 128, 255, 0}, {255, 127, 0, 255}}, {{0, 0, 255, 64}, {191, 191, 0, 255}},
};

class JpegVariants : public testing::TestWithParam<JpegCase> {};

TEST_P(JpegVariants, DecodeWithinTolerance) {
  const JpegCase& c = GetParam();
  // One component for grey, three for RGB and four for either CMYK kind.
  const int width = 64, height = 32,
            components = c.kind == JpegKind::Gray  ? 1
                         : c.kind == JpegKind::Rgb ? 3
                                                   : 4;
  std::vector<std::uint8_t> samples;
  Picture expected{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The 64 × 32 picture holds 4 × 2 blocks of 16, so pixel (40, 20) uses block 1 × 4 + 2 = 6.
      const Block& block = kBlocks[(y / 16) * 4 + x / 16];
      Rgba shown = block.shown;
      // A grey file shows one level per pixel, so the green channel stands for the expected grey.
      if (c.kind == JpegKind::Gray) shown = {shown.g, shown.g, shown.g, 255};
      expected.pixels.push_back(shown);
      if (components == 1) samples.push_back(shown.g);
      if (components == 3) samples.insert(samples.end(), {shown.r, shown.g, shown.b});
      for (int i = 0; i < 4 && components == 4; ++i) {
        // Adobe files store the inks inverted.
        samples.push_back(c.kind == JpegKind::CmykAdobe ? 255 - block.cmyk[i] : block.cmyk[i]);
      }
    }
  }
  const Picture actual = Decoded(WriteJpeg(c.kind, width, height, samples, c.progressive));
  ASSERT_EQ(actual.width, width);
  ASSERT_EQ(actual.height, height);
  // Compression loses detail, so each channel may differ by up to 6, while alpha must be 255
  // exactly.
  for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
    const Rgba a = actual.pixels[i], e = expected.pixels[i];
    ASSERT_NEAR(a.r, e.r, 6) << i;
    ASSERT_NEAR(a.g, e.g, 6) << i;
    ASSERT_NEAR(a.b, e.b, 6) << i;
    ASSERT_EQ(a.a, 255);
  }
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegVariants,
                         testing::Values(JpegCase{"Gray", JpegKind::Gray, false},
                                         JpegCase{"Rgb", JpegKind::Rgb, false},
                                         JpegCase{"RgbProgressive", JpegKind::Rgb, true},
                                         JpegCase{"CmykAdobeInverted", JpegKind::CmykAdobe, false},
                                         JpegCase{"CmykPlain", JpegKind::CmykPlain, false}),
                         CaseName<JpegCase>);

// A 16 × 16 grey JPEG of level 90, small enough to patch and cut.
Bytes SmallJpeg() {
  return WriteJpeg(JpegKind::Gray, 16, 16, std::vector<std::uint8_t>(256, 90));
}

// Where the baseline frame header starts.
std::size_t FrameHeader(const Bytes& jpeg) {
  // 0xFF 0xC0 starts a baseline frame, and the bound keeps the precision and height bytes at +4 …
  // +6 inside the data. With no frame it records a failure and returns 0.
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i;
  }
  ADD_FAILURE() << "no frame header";
  return 0;
}

TEST(Jpeg, EarlyEndAndDamageAreErrorsNotExits) {
  const Bytes good = SmallJpeg();
  ExpectError(Bytes(good.begin(), good.end() - 2), ImageTruncated);  // no end marker
  ExpectError(Bytes(good.begin(), good.begin() + good.size() * 2 / 3), ImageTruncated);
  // Three bytes hold only the start-of-image marker and one more byte.
  ExpectError(Bytes(good.begin(), good.begin() + 3), ImageTruncated);
  Bytes badPrecision = good;
  // Byte 4 of the frame header is the sample precision, and 7 bits is refused as corrupt.
  badPrecision[FrameHeader(good) + 4] = 7;
  ExpectError(badPrecision, ImageCorrupt);
}

TEST(Jpeg, ScanCutShortByAMarkerIsTruncated) {
  // A noisy picture, so that the scan needs every byte it has.
  std::vector<std::uint8_t> samples(64 * 64);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = (i * 7919) % 251;
  const Bytes good = WriteJpeg(JpegKind::Gray, 64, 64, samples);
  // Dropping 200 bytes and closing with the end marker ends the scan before its data is complete.
  Bytes cut(good.begin(), good.end() - 200);
  cut.insert(cut.end(), {0xFF, 0xD9});
  ExpectError(cut, ImageTruncated);
}

// Progressive scans repeated without end would keep the decoder busy for ever.
TEST(Jpeg, EndlessScansAreRefused) {
  const Bytes good = WriteJpeg(JpegKind::Gray, 16, 16, std::vector<std::uint8_t>(256, 90), true);
  std::size_t lastScan = 0;
  // 0xFF 0xDA starts a scan; the last one found runs up to the end marker.
  for (std::size_t i = 0; i + 1 < good.size(); ++i) {
    if (good[i] == 0xFF && good[i + 1] == 0xDA) lastScan = i;
  }
  const Bytes scan(good.begin() + lastScan, good.end() - 2);
  // Builds the file without its end marker, appends times copies of the last scan, then restores
  // the end marker.
  const auto repeated = [&](int times) {
    Bytes bytes(good.begin(), good.end() - 2);
    for (int i = 0; i < times; ++i)
      bytes.insert(bytes.end(), scan.begin(), scan.end());
    bytes.insert(bytes.end(), {0xFF, 0xD9});
    return bytes;
  };
  // 100 extra scans are within the decoder's limit; 1000 are not.
  EXPECT_TRUE(DecodeImage(repeated(100))) << ErrorText();
  ExpectError(repeated(1000), ImageCorrupt);
  EXPECT_NE(ErrorText().find("too many scans"), std::string::npos) << ErrorText();
}

TEST(Jpeg, OversizedFrameIsRefusedBeforeDecoding) {
  Bytes huge = SmallJpeg();
  const std::size_t frame = FrameHeader(huge);
  // Height is the 16-bit big-endian value at +5 and +6 of the frame header, so 0x4E20 is 20000.
  huge[frame + 5] = 0x4E;  // height 20000
  huge[frame + 6] = 0x20;
  ExpectError(huge, ImageTooLarge);
}

// ---- Formats, files and the error state ----

TEST(Detection, UnknownOrEmptyDataIsAnError) {
  // Empty data, a lone 'B', a bare 'GIF' and 100 zero bytes match no signature. A PNG signature is
  // also unknown because PNG is not among the formats.
  ExpectError({}, ImageUnknownFormat);
  ExpectError({'B'}, ImageUnknownFormat);
  ExpectError({'G', 'I', 'F'}, ImageUnknownFormat);
  ExpectError({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, ImageUnknownFormat);
  ExpectError(Bytes(100, 0), ImageUnknownFormat);
  // The text of the last refusal names every supported format.
  EXPECT_EQ(ErrorText(), "not a GIF, JPEG, BMP, PCX or ICO image");
}

TEST(Detection, ASuccessClearsTheThreadError) {
  SetError(ImageCorrupt);
  // BmpOptions{} uses the default header and depth. The success must clear both the code and the
  // text set before it.
  const std::optional<Image> image = DecodeImage(WriteBmp(BmpOptions{}, MakePicture(2, 2, false)));
  ASSERT_TRUE(image);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(ErrorText(), "");
}

class ImageFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep the folders of concurrent runs and of each test apart.
    // TearDown removes the folder with whatever a test left in it.
    directory_ = std::filesystem::temp_directory_path() /
                 ("rz_image_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = directory_ / name;
    // The stream is a temporary, so it is closed and flushed before the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path.string();
  }
  std::filesystem::path directory_;
};

TEST_F(ImageFiles, TheFormatComesFromTheContentNotTheName) {
  const Bytes jpeg = SmallJpeg();
  // A JPEG named .BMP still decodes as JPEG: 16 wide, with its first red channel near the grey
  // level 90.
  std::optional<Image> image = DecodeImageFile(Write("NoPhoto.BMP", jpeg));
  ASSERT_TRUE(image) << ErrorText();
  EXPECT_EQ(image->width, 16);
  EXPECT_NEAR(image->rgba[0], 90, 3);
  const Indexed picture = MakeIndexed(13, 5, 20);
  image = DecodeImageFile(Write("photo.jpg", WriteGif({}, picture)));
  ASSERT_TRUE(image) << ErrorText();
  ExpectPicture(FromRgba(image->width, image->height, image->rgba), picture.Colours());
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(ImageFiles, FilesOverTheLimitAreNotRead) {
  const std::string path = Write("huge.bmp", WriteBmp(BmpOptions{}, MakePicture(2, 2, false)));
  std::filesystem::resize_file(path, kMaxImageFileBytes + 1);  // sparse: nothing is written
  // The size limit alone refuses it with ImageTooLarge; nothing past the 2 × 2 picture holds data.
  EXPECT_FALSE(DecodeImageFile(path));
  EXPECT_EQ(ErrorCode(), ImageTooLarge);
}

TEST_F(ImageFiles, UnreadableFilesAreErrors) {
  // A missing path and a folder cannot be read, while an empty or short file is read but matches
  // no format.
  EXPECT_FALSE(DecodeImageFile((directory_ / "missing.gif").string()));
  EXPECT_EQ(ErrorCode(), ImageUnreadable);
  EXPECT_FALSE(DecodeImageFile(directory_.string()));
  EXPECT_EQ(ErrorCode(), ImageUnreadable);
  EXPECT_FALSE(DecodeImageFile(Write("empty.bmp", {})));
  EXPECT_EQ(ErrorCode(), ImageUnknownFormat);
  EXPECT_FALSE(DecodeImageFile(Write("text.pcx", {'h', 'e', 'l', 'l', 'o'})));
  EXPECT_EQ(ErrorCode(), ImageUnknownFormat);
}

// A FIFO opened for reading waits for a writer: the decode must refuse it without waiting.
// Should it wait, a writer opened here releases it, so the test fails instead of hanging.
TEST_F(ImageFiles, AFifoIsRefusedAtOnce) {
  const std::filesystem::path fifo = directory_ / "photo.gif";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The promise carries the error code out of the decoder thread, or 0 on success, so the main
  // thread can wait with a timeout.
  std::promise<int> decoded;
  std::future<int> code = decoded.get_future();
  std::thread decoder([&] {
    const bool image = DecodeImageFile(fifo.string()).has_value();
    decoded.set_value(image ? 0 : ErrorCode());
  });
  const bool answered = code.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // Opening and closing a writer releases a decoder blocked in open, so the join below cannot
  // hang.
  if (!answered) ::close(::open(fifo.c_str(), O_WRONLY));
  decoder.join();
  EXPECT_TRUE(answered) << "the decode waited for a writer";
  EXPECT_EQ(code.get(), ImageUnreadable);
}

}  // namespace
}  // namespace rt::image_test
