// Damaged input of every kind gives an image or an error, never a crash, a hang or an
// exception. Seeded, so a failure repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <utility>

#include "runtime/data/error.h"
#include "runtime/image/decoders.h"
#include "runtime/image/image.h"
#include "tests/runtime/image/fixtures.h"

namespace rt::image_test {
namespace {

// `name` labels failure messages, and `format` groups fixtures for the mutation test.
struct Fixture {
  std::string name;
  std::string format;
  Bytes bytes;
  bool prefixesFail = true;  // every prefix up to half the file is an error
};

// Repeatable, varying samples: (i*37 + i/50) mod 256, filling width*height*components bytes.
std::vector<std::uint8_t> JpegSamples(int width, int height, int components) {
  std::vector<std::uint8_t> samples(width * height * components);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = (i * 37 + i / 50) % 256;
  return samples;
}

// 4-bit icons get 16 colours and 8-bit icons 100. The mask makes the diagonal transparent.
IconEntry Icon(int side, int bits) {
  IconEntry entry;
  entry.bits = bits;
  if (bits <= 8) {
    entry.indexed = MakeIndexed(side, side, bits == 4 ? 16 : 100);
  } else {
    entry.picture = MakePicture(side, side, false);
  }
  entry.mask.assign(side * side, false);
  for (int i = 0; i < side; ++i)
    entry.mask[i * side + i] = true;
  return entry;
}

const std::vector<Fixture>& Fixtures() {
  // Built once on the first call, since a function-local static is initialised only once. The odd
  // width of 19 forces row padding, for example 57 bytes padded to 60 at 24 bits.
  static const std::vector<Fixture> fixtures = [] {
    const Indexed indexed = MakeIndexed(19, 9, 60);
    const Indexed sixteen = MakeIndexed(19, 9, 16);
    const Picture picture = MakePicture(19, 9, false);
    const std::array<std::uint32_t, 4> masks{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    return std::vector<Fixture>{
        {"bmp core 8", "bmp", WriteBmp(BmpOptions{BmpHeader::Core, 8}, indexed)},
        {"bmp info 4", "bmp", WriteBmp(BmpOptions{BmpHeader::Info, 4}, sixteen)},
        {"bmp rle8", "bmp", WriteBmp(BmpOptions{BmpHeader::Info, 8, kRle8}, indexed)},
        {"bmp rle4", "bmp", WriteBmp(BmpOptions{BmpHeader::Info, 4, kRle4}, sixteen)},
        {"bmp 16", "bmp", WriteBmp(BmpOptions{BmpHeader::Info, 16}, picture)},
        {"bmp v5 32", "bmp",
         WriteBmp(BmpOptions{BmpHeader::V5, 32, kBitfields, true, masks}, picture)},
        {"pcx 8x1", "pcx", WritePcx(PcxOptions{8, 1}, indexed)},
        {"pcx 1x4", "pcx", WritePcx(PcxOptions{1, 4}, sixteen)},
        {"pcx 8x3", "pcx", WritePcx(PcxOptions{8, 3, true}, picture)},
        {"ico", "ico", WriteIco({Icon(16, 4), Icon(32, 8), Icon(24, 32)}), false},
        {"ico one", "ico", WriteIco({Icon(32, 24)})},
        {"gif", "gif", WriteGif({.transparent = 3}, indexed)},
        {"gif interlaced local", "gif",
         WriteGif({.screenWidth = 30, .left = 5, .localPalette = true, .interlaced = true},
                  indexed)},
        {"jpeg gray", "jpeg", WriteJpeg(JpegKind::Gray, 24, 24, JpegSamples(24, 24, 1))},
        {"jpeg rgb", "jpeg", WriteJpeg(JpegKind::Rgb, 24, 16, JpegSamples(24, 16, 3))},
        {"jpeg cmyk", "jpeg", WriteJpeg(JpegKind::CmykAdobe, 16, 16, JpegSamples(16, 16, 4))},
        {"jpeg progressive", "jpeg",
         WriteJpeg(JpegKind::Rgb, 24, 24, JpegSamples(24, 24, 3), true)},
    };
  }();
  return fixtures;
}

// What every decode must give: a whole image and no error, or no image and an image error.
testing::AssertionResult ImageOrError(const Bytes& data, int iconSize = kDefaultIconSize) {
  // Presets an error the decoders don't report, so the checks see only what the decoder itself
  // set. A decoded image needs the error cleared, and a failure needs its own code.
  SetError(EntryNotFound);
  const std::optional<Image> image = DecodeImage(data, iconSize);
  if (image) {
    if (ErrorCode() != 0) return testing::AssertionFailure() << "image with error " << ErrorCode();
    // The pixel count is computed in size_t, so the check needs exactly width*height*4 bytes.
    if (image->width < 1 || image->height < 1 || image->width > kMaxImageSide ||
        image->height > kMaxImageSide ||
        image->rgba.size() != static_cast<std::size_t>(image->width) * image->height * 4) {
      return testing::AssertionFailure() << "bad image " << image->width << "x" << image->height;
    }
    return testing::AssertionSuccess();
  }
  // Any code from ImageUnknownFormat to ImageUnreadable inclusive counts as an image error, and it
  // must come with a message.
  if (ErrorCode() < ImageUnknownFormat || ErrorCode() > ImageUnreadable || ErrorText().empty()) {
    return testing::AssertionFailure() << "no image, error " << ErrorCode() << " " << ErrorText();
  }
  return testing::AssertionSuccess();
}

// The decoders are reached with data of the format's signature, yet each takes any span: an
// empty one has no data pointer at all.
TEST(ImageFuzz, EveryDecoderRefusesEmptyData) {
  // A default span has a null data pointer and size 0.
  const std::span<const std::uint8_t> empty;
  const std::pair<const char*, std::function<std::optional<Image>()>> decoders[] = {
      {"gif", [&] { return image::DecodeGif(empty); }},
      {"jpeg", [&] { return image::DecodeJpeg(empty); }},
      {"bmp", [&] { return image::DecodeBmp(empty); }},
      {"pcx", [&] { return image::DecodePcx(empty); }},
      {"ico", [&] { return image::DecodeIco(empty, kDefaultIconSize, IconFit::Nearest); }},
      {"icon bitmap", [&] { return image::DecodeIconBitmap(empty); }},
  };
  for (const auto& [format, decode] : decoders) {
    SetError(EntryNotFound);
    EXPECT_FALSE(decode()) << format;
    EXPECT_GE(ErrorCode(), ImageUnknownFormat) << format;
    EXPECT_LE(ErrorCode(), ImageUnreadable) << format;
  }
  EXPECT_EQ(image::IconBitmapDepth(empty), 0);
}

TEST(ImageFuzz, FixturesDecode) {
  for (const Fixture& fixture : Fixtures()) {
    EXPECT_TRUE(DecodeImage(fixture.bytes)) << fixture.name << ": " << ErrorText();
  }
}

TEST(ImageFuzz, EveryTruncationGivesAnImageOrAnError) {
  for (const Fixture& fixture : Fixtures()) {
    const std::size_t size = fixture.bytes.size();
    // Caps each fixture at about 1500 prefixes, so a 6000-byte file is cut every 4 bytes.
    const std::size_t step = std::max<std::size_t>(1, size / 1500);
    for (std::size_t length = 0; length < size; length += step) {
      const Bytes prefix(fixture.bytes.begin(), fixture.bytes.begin() + length);
      ASSERT_TRUE(ImageOrError(prefix)) << fixture.name << " cut at " << length;
      // Beyond the decode-or-error rule, short prefixes of most fixtures must fail outright.
      if (fixture.prefixesFail && length <= size / 2) {
        ASSERT_NE(ErrorCode(), 0) << fixture.name << " cut at " << length;
      }
    }
  }
}

// Applies 1 to 3 random edits: a bit flip, 1 to 8 inserted bytes, 1 to 16 erased bytes, a random
// byte, or a 16- or 32-bit header field set to an extreme value. The field edit has two of the six
// cases, so it is twice as likely as each other edit. Editing stops if the data becomes empty.
Bytes Mutate(Bytes data, std::mt19937& random) {
  static constexpr std::uint32_t kFieldValues[] = {0, 0xFFFF, 0x7FFFFFFF};
  const int operations = 1 + random() % 3;
  for (int i = 0; i < operations && !data.empty(); ++i) {
    const std::size_t at = random() % data.size();
    switch (random() % 6) {
      case 0:
        data[at] ^= 1 << (random() % 8);
        break;
      case 1: {
        const std::size_t count = 1 + random() % 8;
        for (std::size_t k = 0; k < count; ++k)
          data.insert(data.begin() + at, random() % 256);
        break;
      }
      case 2:
        // The end is clamped to the size, so erasing near the tail never runs past it.
        data.erase(data.begin() + at, data.begin() + std::min(data.size(), at + 1 + random() % 16));
        break;
      case 3:
      case 4: {
        // A header field: somewhere in the first 64 bytes, 16 or 32 bits wide.
        const std::size_t field = random() % std::min<std::size_t>(64, data.size());
        const std::uint32_t value = kFieldValues[random() % 3];
        const bool wide = random() % 2 == 0;
        // A field that would run past the end is skipped rather than shortened.
        if (field + (wide ? 4 : 2) > data.size()) break;
        wide ? PutU32(data, field, value) : PutU16(data, field, value);
        break;
      }
      default:
        data[at] = random() % 256;
    }
  }
  return data;
}

TEST(ImageFuzz, AThousandMutationsPerFormatGiveAnImageOrAnError) {
  for (const char* format : {"bmp", "pcx", "ico", "gif", "jpeg"}) {
    std::vector<const Fixture*> ofFormat;
    for (const Fixture& fixture : Fixtures()) {
      if (fixture.format == format) ofFormat.push_back(&fixture);
    }
    // The generator is reseeded for each format, so a failing mutation repeats and the formats
    // don't shift each other's sequences.
    std::mt19937 random(20240611);
    for (int i = 0; i < 1000; ++i) {
      // Cycles through the format's fixtures. Each listed format needs at least one fixture, since
      // `i % ofFormat.size()` must not divide by zero.
      const Fixture& fixture = *ofFormat[i % ofFormat.size()];
      const Bytes mutated = Mutate(fixture.bytes, random);
      // Requested icon sizes run from 8 to 47.
      ASSERT_TRUE(ImageOrError(mutated, 8 + i % 40)) << fixture.name << " mutation " << i;
    }
  }
}

TEST(ImageFuzz, RandomBuffersGiveAnImageOrAnError) {
  // Besides the empty prefix, each one matches the opening bytes of GIF, JPEG, BMP, ICO and PCX
  // files as the fixtures write them. That lets random tails reach decoders past their signature
  // checks.
  static const Bytes kPrefixes[] = {{},
                                    {'G', 'I', 'F', '8', '9', 'a'},
                                    {0xFF, 0xD8, 0xFF},
                                    {'B', 'M'},
                                    {0, 0, 1, 0},
                                    {0x0A, 5, 1, 8}};
  std::mt19937 random(7);
  for (int i = 0; i < 1200; ++i) {
    Bytes data = kPrefixes[i % std::size(kPrefixes)];
    // The random tail is 0 to 399 bytes long.
    const std::size_t length = random() % 400;
    for (std::size_t k = 0; k < length; ++k)
      data.push_back(random() % 256);
    ASSERT_TRUE(ImageOrError(data)) << "buffer " << i;
  }
}

}  // namespace
}  // namespace rt::image_test
