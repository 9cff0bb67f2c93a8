/*
 * Tests ParseImageSource, which reads an icon as a keyed colour legend plus a map of pixel rows,
 * and a bitmap as a size plus painting strokes. It also checks that faults are thrown as
 * SourceError naming the line, that Enlarge2x smooths steps when doubling, and that ImageFileOf
 * output decodes back through DecodeImage to the same pixels. Pictures are RGBA, four bytes per
 * pixel, in rows from the top.
 */
#include "runtime/ui/artwork/generator/image_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/data/error.h"

namespace rt::artwork {
namespace {

// Gives count copies of row, each ended by a newline. A count of 0 gives the empty string.
std::string Rows(const std::string& row, int count) {
  std::string rows;
  for (int i = 0; i < count; ++i)
    rows += row + "\n";
  return rows;
}

// A 16 by 16 map: a clear top half over a red bottom half with a half-transparent row.
const std::string kIconSource =
    "icon ~TEST.ICO\n"
    "# comment lines and trailing blanks are ignored  \n"
    "colour . clear\n"
    "colour r #FF0000 red\n"
    "colour h #0000FF80 half-transparent blue\n"
    "pixels\n" +
    Rows("................", 8) + Rows("hhhhhhhhhhhhhhhh", 1) + Rows("rrrrrrrrrrrrrrrr", 7);

TEST(ImageSource, IconMapGivesItsPixels) {
  const ImageSource source = ParseImageSource(kIconSource);
  EXPECT_EQ(source.name, "~TEST.ICO");
  EXPECT_EQ(source.kind, ImageSource::Kind::kIcon);
  ASSERT_EQ(source.picture.width, kIconMapSide);
  ASSERT_EQ(source.picture.height, kIconMapSide);
  // The offset is (y * side + x) * 4, so pixel (15, 15) of the 16-wide map starts at byte (240 +
  // 15) * 4 = 1020.
  const auto pixel = [&](int x, int y) {
    const std::size_t at = (std::size_t(y) * kIconMapSide + x) * 4;
    return std::vector<int>(source.picture.rgba.begin() + at, source.picture.rgba.begin() + at + 4);
  };
  // A clear key gives all zeros. A six-digit colour gets alpha 0xFF, and the eight-digit #0000FF80
  // keeps 0x80.
  EXPECT_EQ(pixel(3, 0), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(3, 8), (std::vector<int>{0, 0, 0xFF, 0x80}));
  EXPECT_EQ(pixel(15, 15), (std::vector<int>{0xFF, 0, 0, 0xFF}));
}

// What a reviewer's slip in a source looks like, and the line the build names.
TEST(ImageSource, FaultsNameTheLine) {
  const std::string legend = "icon A.ICO\ncolour . clear\ncolour k #000000\npixels\n";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "line 1: the source is empty"},
      {"picture A.ICO\n", "line 1: expected"},
      {legend + Rows("................", 15), "line 19: the map has 15 rows instead of 16"},
      {legend + Rows("................", 3) + Rows("...............", 13),
       "line 8: a row has 15 pixels"},
      {legend + Rows("................", 2) + Rows("..x.............", 14),
       "line 7: no colour for key 'x'"},
      {"icon A.ICO\ncolour k #00000\n", "line 2: \"#00000\" is not a colour"},
      {"icon A.ICO\ncolour k #00G000\n", "line 2: \"#00G000\" has a digit"},
      {"icon A.ICO\ncolour k #000000\ncolour k #FFFFFF\n", "line 3: colour key 'k' is given twice"},
      {"icon A.ICO\ncolour k #000000\n", "line 2: no \"pixels\" line"},
      {"bitmap B.BMP\nsize 0 10\n", "line 2: \"0\" is not a number from 1 to 1024"},
      {"bitmap B.BMP\nsize 4 4\nfill #000000\nspiral 3 #FFFFFF\n", "line 4: unknown stroke"},
      {"bitmap B.BMP\nsize 4 4\ndots 4 1 1 #000000\n", "line 3: a bitmap must be opaque"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseImageSource(c.text);
      ADD_FAILURE() << "no fault reported";
    } catch (const SourceError& error) {
      // Only the start of the message is compared, so a message may carry more text after it.
      EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message);
    }
  }
}

// Fill, then diagonals with step 4, then dots. (1, 0) lies on no diagonal and keeps the fill,
// while (3, 1) has x + y = 4 and (5, 1) has x - y = 4.
TEST(ImageSource, PatternStrokesPaintInOrder) {
  const ImageSource source = ParseImageSource(
      "bitmap B.BMP\nsize 8 4\nfill #102030\ndiagonals 4 #405060\ndots 4 2 1 #708090\n");
  EXPECT_EQ(source.kind, ImageSource::Kind::kBitmap);
  ASSERT_EQ(source.picture.width, 8);
  ASSERT_EQ(source.picture.height, 4);
  const auto red = [&](int x, int y) {
    return source.picture.rgba[(std::size_t(y) * source.picture.width + x) * 4];
  };
  EXPECT_EQ(red(1, 0), 0x10);
  EXPECT_EQ(red(0, 0), 0x40);  // both diagonals
  EXPECT_EQ(red(3, 1), 0x40);  // x + y on the step
  EXPECT_EQ(red(5, 1), 0x40);  // x - y on the step
  EXPECT_EQ(red(2, 1), 0x70);
  EXPECT_EQ(red(6, 1), 0x70);
}

TEST(ImageSource, EnlargingRoundsSteps) {
  // A one-pixel diagonal step: the enlarged step gets a smooth edge, flat areas stay put.
  Image step{2, 2, {}};
  // Ink is put at (0, 0) and paper in the other three pixels.
  const std::vector<std::uint8_t> ink = {0, 0, 0, 0xFF}, paper = {0xFF, 0xFF, 0xFF, 0xFF};
  for (const auto* pixel : {&ink, &paper, &paper, &paper})
    step.rgba.insert(step.rgba.end(), pixel->begin(), pixel->end());
  const Image large = Enlarge2x(step);
  ASSERT_EQ(large.width, 4);
  ASSERT_EQ(large.height, 4);
  const auto isInk = [&](int x, int y) { return large.rgba[(std::size_t(y) * 4 + x) * 4] == 0; };
  // The ink pixel becomes a 2 by 2 block whose corner facing the paper, (1, 1), turns to paper.
  // The paper blocks stay unchanged.
  const bool expected[4][4] = {
      {true, true, false, false},
      {true, false, false, false},
      {false, false, false, false},
      {false, false, false, false},
  };
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(isInk(x, y), expected[y][x]) << x << ',' << y;
  }
}

// Decoding the icon file at side 16 gives the map itself, and at side 32 gives its Enlarge2x, so
// the one file holds both sizes.
TEST(ImageSource, FilesDecodeToThePicturesTheyWereMadeFrom) {
  const ImageSource icon = ParseImageSource(kIconSource);
  const std::vector<std::uint8_t> ico = ImageFileOf(icon);
  const std::optional<Image> small = DecodeImage(ico, kIconMapSide);
  ASSERT_TRUE(small.has_value()) << ErrorText();
  EXPECT_EQ(small->rgba, icon.picture.rgba);
  const std::optional<Image> large = DecodeImage(ico, 2 * kIconMapSide);
  ASSERT_TRUE(large.has_value()) << ErrorText();
  EXPECT_EQ(large->rgba, Enlarge2x(icon.picture).rgba);

  // An odd width makes the BMP rows need padding.
  const ImageSource bitmap =
      ParseImageSource("bitmap B.BMP\nsize 5 3\nfill #102030\ndots 2 1 0 #A0B0C0\n");
  const std::optional<Image> decoded = DecodeImage(ImageFileOf(bitmap));
  ASSERT_TRUE(decoded.has_value()) << ErrorText();
  EXPECT_EQ(decoded->width, 5);
  EXPECT_EQ(decoded->rgba, bitmap.picture.rgba);
}

}  // namespace
}  // namespace rt::artwork
