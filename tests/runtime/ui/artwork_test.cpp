/*
 * Tests how image names become images. Built-in images are found by name regardless of case and
 * trailing blanks, and that lookup leaves the error state alone. ResolveImage clears the error on
 * success, prefers a built-in image over a file of the same name, and otherwise decodes a file
 * from the working directory, setting an error code when it fails. Further checks cover each
 * built-in image's size, alpha and distinct pixels, and the ICO bytes behind it. The file tests
 * run in a fixture that moves into a fresh temporary directory and back again.
 */
#include "runtime/ui/artwork/artwork.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/data/error.h"

namespace rt {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every image name the program uses for a built-in image, spelled as the program writes
// it, with the trailing blank the tree adds to its icon list names.
const char* const kProgramNames[] = {
    "~BLANK.ICO",   "~CLOSED.ICO",  "~Closed.ico",  "~Closed.ico ", "~OPENED.ICO",  "~OPENED.ICO ",
    "~EMPTY.ICO",   "~Open.ico",    "~~open.ico",   "~_WxMreU.ICO", "_DravnUn.ico", "QMClass.bmp",
    "VCRFIRST.ICO", "VCRPRIOR.ICO", "VCRUP.ICO",    "FIND.ICO",     "VCRDOWN.ICO",  "VCRNEXT.ICO",
    "VCRLAST.ICO",  "MARK.ICO",     "INSERT.ICO",   "EDIT.ICO",     "DELETE.ICO",   "DITTO.ICO",
    "HELP.ICO",     "REFRESH2.ICO", "EXPTREE2.ICO", "EXPNODE2.ICO", "CONTREE2.ICO", "CONNODE2.ICO",
};

// Lowers only ASCII A to Z and passes every other byte through, so "QMClass.bmp" becomes
// "qmclass.bmp".
std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

// Drops trailing blanks only, so "~Closed.ico " becomes "~Closed.ico". For an all-blank text,
// find_last_not_of gives npos, npos + 1 wraps to 0, and the erase leaves "".
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// FindBuiltInImage returns an image while keeping the error set just before it. ResolveImage
// returns the same pointer and resets the code to 0. The lower-cased spelling finds that same
// pointer too.
TEST(BuiltInImages, EveryNameTheProgramUsesResolvesWithoutAFile) {
  for (const char* name : kProgramNames) {
    SCOPED_TRACE(name);
    // A distinct prior error, so any change to it by the lookup shows.
    SetError(ImageTruncated, "earlier");
    const ImagePtr found = FindBuiltInImage(name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(ErrorCode(), ImageTruncated);
    EXPECT_EQ(ErrorText(), "earlier");
    SetError(ImageCorrupt);
    EXPECT_EQ(ResolveImage(name), found);
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_EQ(FindBuiltInImage(Lower(name)), found);
  }
}

// Case and trailing blanks are ignored; a leading blank, a missing or extra extension part, or an
// extra character is not.
TEST(BuiltInImages, NamesDifferingOnlyInCaseOrTrailingBlanksShareOneImage) {
  EXPECT_EQ(FindBuiltInImage("~Closed.ico  "), FindBuiltInImage("~CLOSED.ICO"));
  EXPECT_EQ(FindBuiltInImage("qmclass.BMP"), FindBuiltInImage("QMClass.bmp"));
  // Similar names are different images.
  EXPECT_NE(FindBuiltInImage("~Open.ico"), FindBuiltInImage("~OPENED.ICO"));
  EXPECT_NE(FindBuiltInImage("~~open.ico"), FindBuiltInImage("~Open.ico"));
  // Each of these, the empty and all-blank names included, must answer nullptr.
  for (const char* other :
       {"", " ", "~CLOSED", "CLOSED.ICO", " FIND.ICO", "FIND.ICO.", "NoPhoto.BMP"}) {
    EXPECT_EQ(FindBuiltInImage(other), nullptr) << '"' << other << '"';
  }
}

// Little-endian: bytes 28 00 00 00 give 40. The top byte is widened before the shift by 24, so a
// byte of 0x80 or more stays an unsigned high bit.
std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

// Icons carry alpha: some pixels show, some are fully transparent, none is half-way lost.
void ExpectShapeOnClearGround(const Image& icon) {
  // RGBA pixels put alpha at offsets 3, 7, 11 and so on. Values strictly between 0 and 0xFF count
  // toward neither total.
  int opaque = 0, clear = 0;
  for (std::size_t alpha = 3; alpha < icon.rgba.size(); alpha += 4) {
    opaque += icon.rgba[alpha] == 0xFF;
    clear += icon.rgba[alpha] == 0;
  }
  EXPECT_GT(opaque, 0);
  EXPECT_GT(clear, 0);
}

// Every listed name must resolve to a buffer of width times height times 4 bytes. Icons are
// kBuiltInIconSize square with both opaque and clear pixels; other images are larger in both sides
// and fully opaque.
TEST(BuiltInImages, ImagesAreDistinctAndSizedForTheirUse) {
  const auto names = BuiltInImageNames();
  std::vector<ImagePtr> images;
  for (std::string_view name : names) {
    SCOPED_TRACE(std::string(name));
    const ImagePtr image = FindBuiltInImage(name);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(image->width) * image->height * 4);
    // The kind follows the extension alone, matched after lowering.
    const bool icon = Lower(std::string(name)).ends_with(".ico");
    if (icon) {
      EXPECT_EQ(image->width, kBuiltInIconSize);
      EXPECT_EQ(image->height, kBuiltInIconSize);
      ExpectShapeOnClearGround(*image);
    } else {
      EXPECT_GT(image->width, kBuiltInIconSize);
      EXPECT_GT(image->height, kBuiltInIconSize);
      for (std::size_t alpha = 3; alpha < image->rgba.size(); alpha += 4)
        ASSERT_EQ(image->rgba[alpha], 0xFF);
    }
    // Compares against every image already seen, so any two names with identical pixels fail.
    for (const ImagePtr& earlier : images)
      EXPECT_NE(earlier->rgba, image->rgba);
    images.push_back(image);
  }
  // Each built-in name of the program is in the list, once.
  for (const char* name : kProgramNames) {
    // Trimming and lowering make "~Closed.ico", "~Closed.ico " and "~CLOSED.ICO" all expect the
    // same single list entry.
    const std::string wanted = Lower(Trimmed(name));
    EXPECT_EQ(std::ranges::count_if(
                  names, [&](std::string_view n) { return Lower(std::string(n)) == wanted; }),
              1)
        << name;
  }
}

// Each icon file holds a 16 by 16 and a 32 by 32 entry, both 32-bit bitmaps (no PNG), so
// either display picks the entry for its size with the runtime's decoder.
TEST(BuiltInImages, IconFilesHoldBitmapEntriesOfBothSizes) {
  // Standard ICO layout: a 6-byte header with the entry count at bytes 4 and 5, then 16-byte
  // directory entries at 6 and 22. Each entry holds width, height, bit count at 6 and 7, and data
  // offset at 12 to 15.
  for (std::string_view name : BuiltInImageNames()) {
    SCOPED_TRACE(std::string(name));
    const std::span<const std::uint8_t> file = BuiltInImageFile(name);
    ASSERT_GT(file.size(), 6u);
    // A non-icon built-in file must be a BMP, starting with "BM".
    if (!Lower(std::string(name)).ends_with(".ico")) {
      EXPECT_EQ(file[0], 'B');
      EXPECT_EQ(file[1], 'M');
      continue;
    }
    ASSERT_EQ(file[4] | file[5] << 8, 2);
    std::vector<int> sides;
    for (std::size_t entry = 6; entry < 6 + 2 * 16; entry += 16) {
      // Square entries: the width byte equals the height byte.
      EXPECT_EQ(file[entry], file[entry + 1]);
      EXPECT_EQ(file[entry + 6] | file[entry + 7] << 8, 32) << "bits a pixel";
      const std::uint32_t offset = Read32(file, entry + 12);
      // The 4-byte header size read next must lie inside the file.
      ASSERT_LT(offset + 40, file.size());
      EXPECT_EQ(Read32(file, offset), 40u) << "a BMP header, not PNG";
      sides.push_back(file[entry]);
    }
    EXPECT_EQ(sides, (std::vector<int>{16, 32}));
    // Asked for size 32, the decoder must choose the 32 entry. Asked for kBuiltInIconSize, it must
    // give exactly the pixels FindBuiltInImage serves.
    const std::optional<Image> large = DecodeImage(file, 32);
    ASSERT_TRUE(large.has_value()) << ErrorText();
    EXPECT_EQ(large->width, 32);
    EXPECT_EQ(large->height, 32);
    ExpectShapeOnClearGround(*large);
    const std::optional<Image> small = DecodeImage(file, kBuiltInIconSize);
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->rgba, FindBuiltInImage(name)->rgba);
  }
  // Unknown names give an empty span, and the file lookup ignores case and trailing blanks,
  // returning the very same bytes.
  EXPECT_TRUE(BuiltInImageFile("NoPhoto.BMP").empty());
  EXPECT_EQ(BuiltInImageFile("find.ico ").data(), BuiltInImageFile("FIND.ICO").data());
}

// A 24-bit BMP, bottom row first, rows padded to four bytes.
Bytes WriteBmp(int width, int height, std::uint8_t red) {
  // Rows round up to a multiple of four bytes: width 3 takes 9 bytes, stored as 12. A 3 by 2 image
  // is then 54 + 24 = 78 bytes, with 54 being the 14-byte file header plus the 40-byte info
  // header.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const std::uint32_t fileSize = 54 + rowBytes * height;
  Bytes out(fileSize, 0);
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, fileSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  // One plane and 24 bits a pixel; compression and the remaining fields stay zero.
  out[26] = 1;
  out[28] = 24;
  for (int y = 0; y < height; ++y) {
    // Pixels are stored blue, green, red, so offset 2 is red; blue, green and row padding stay
    // zero.
    for (int x = 0; x < width; ++x)
      out[54 + y * rowBytes + x * 3 + 2] = red;
  }
  return out;
}

// Runs each test in a fresh working directory of its own.
class ImageFilesInWorkingDirectory : public testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX in place, which is why the pattern is a writable std::string.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "rzartwork-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  // Returns to the saved directory before deleting the temporary one that was current.
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }
  static void Write(const std::string& name, const Bytes& bytes) {
    // Binary mode writes the bytes untranslated.
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

// The name's trailing blanks are dropped before the file is opened. The BMP's red byte lands in
// rgba[0], and a 24-bit file decodes as fully opaque. The preset ImageCorrupt is cleared on
// success.
TEST_F(ImageFilesInWorkingDirectory, OtherNamesAreDecodedFromFiles) {
  Write("photo.bmp", WriteBmp(3, 2, 0xC8));
  SetError(ImageCorrupt);
  const ImagePtr image = ResolveImage("photo.bmp  ");
  ASSERT_NE(image, nullptr) << ErrorText();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->rgba[0], 0xC8);
  EXPECT_EQ(image->rgba[3], 0xFF);
}

// A 40 by 40 file named find.ico is never read; the built-in FIND.ICO is returned, matched
// regardless of case.
TEST_F(ImageFilesInWorkingDirectory, ABuiltInNameWinsOverAFileOfThatName) {
  Write("find.ico", WriteBmp(40, 40, 0x10));
  const ImagePtr image = ResolveImage("find.ico");
  EXPECT_EQ(image, FindBuiltInImage("FIND.ICO"));
  EXPECT_EQ(ErrorCode(), 0);
}

// A missing file and a "~" name, even when such a file exists, both give ImageUnreadable, as do
// the empty and all-blank names; unreadable bytes give ImageUnknownFormat. Each failure also sets
// some error text.
TEST_F(ImageFilesInWorkingDirectory, FailuresLeaveNoImageAndSetTheError) {
  Write("notes.bmp", Bytes{'h', 'e', 'l', 'l', 'o'});
  Write("~UNKNOWN.ICO", WriteBmp(2, 2, 0x40));
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"NoPhoto.BMP", ImageUnreadable},   // missing file
      {"notes.bmp", ImageUnknownFormat},  // bad bytes
      {"~UNKNOWN.ICO", ImageUnreadable},  // "~" names are never files
      {"", ImageUnreadable},
      {"   ", ImageUnreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from no error, so the code seen comes from this call alone.
    ClearError();
    EXPECT_EQ(ResolveImage(c.name), nullptr);
    EXPECT_EQ(ErrorCode(), c.code);
    EXPECT_FALSE(ErrorText().empty());
  }
}

}  // namespace
}  // namespace rt
