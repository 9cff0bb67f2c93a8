#include "runtime/ui/artwork/artwork.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(BuiltInImages, EveryNameTheProgramUsesResolvesWithoutAFile) {
  for (const char* name : kProgramNames) {
    SCOPED_TRACE(name);
    const ImagePtr found = FindBuiltInImage(name);
    ASSERT_NE(found, nullptr);
    SetError(ImageCorrupt);
    EXPECT_EQ(ResolveImage(name), found);
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_EQ(FindBuiltInImage(Lower(name)), found);
  }
}

TEST(BuiltInImages, NamesDifferingOnlyInCaseOrTrailingBlanksShareOneImage) {
  EXPECT_EQ(FindBuiltInImage("~Closed.ico  "), FindBuiltInImage("~CLOSED.ICO"));
  EXPECT_EQ(FindBuiltInImage("qmclass.BMP"), FindBuiltInImage("QMClass.bmp"));
  // Similar names are different images.
  EXPECT_NE(FindBuiltInImage("~Open.ico"), FindBuiltInImage("~OPENED.ICO"));
  EXPECT_NE(FindBuiltInImage("~~open.ico"), FindBuiltInImage("~Open.ico"));
  for (const char* other :
       {"", " ", "~CLOSED", "CLOSED.ICO", " FIND.ICO", "FIND.ICO.", "NoPhoto.BMP"}) {
    EXPECT_EQ(FindBuiltInImage(other), nullptr) << '"' << other << '"';
  }
}

TEST(BuiltInImages, PlaceholdersAreOpaqueDistinctAndSizedForTheirUse) {
  const auto names = BuiltInImageNames();
  std::vector<ImagePtr> images;
  for (std::string_view name : names) {
    SCOPED_TRACE(std::string(name));
    const ImagePtr image = FindBuiltInImage(name);
    ASSERT_NE(image, nullptr);
    const bool icon = Lower(std::string(name)).ends_with(".ico");
    if (icon) {
      EXPECT_EQ(image->width, kBuiltInIconSize);
      EXPECT_EQ(image->height, kBuiltInIconSize);
    } else {
      EXPECT_GT(image->width, kBuiltInIconSize);
      EXPECT_GT(image->height, kBuiltInIconSize);
    }
    ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(image->width) * image->height * 4);
    for (std::size_t alpha = 3; alpha < image->rgba.size(); alpha += 4) {
      ASSERT_EQ(image->rgba[alpha], 0xFF);
    }
    for (const ImagePtr& earlier : images)
      EXPECT_NE(earlier->rgba, image->rgba);
    images.push_back(image);
  }
  // Each built-in name of the program is in the list, once.
  for (const char* name : kProgramNames) {
    const std::string wanted = Lower(Trimmed(name));
    EXPECT_EQ(std::ranges::count_if(
                  names, [&](std::string_view n) { return Lower(std::string(n)) == wanted; }),
              1)
        << name;
  }
}

// A 24-bit BMP, bottom row first, rows padded to four bytes.
Bytes WriteBmp(int width, int height, std::uint8_t red) {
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
  out[26] = 1;
  out[28] = 24;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      out[54 + y * rowBytes + x * 3 + 2] = red;
  }
  return out;
}

// Runs each test in a fresh working directory of its own.
class ImageFilesInWorkingDirectory : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "rzartwork-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }
  static void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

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

TEST_F(ImageFilesInWorkingDirectory, ABuiltInNameWinsOverAFileOfThatName) {
  Write("find.ico", WriteBmp(40, 40, 0x10));
  const ImagePtr image = ResolveImage("find.ico");
  EXPECT_EQ(image, FindBuiltInImage("FIND.ICO"));
  EXPECT_EQ(ErrorCode(), 0);
}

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
    ClearError();
    EXPECT_EQ(ResolveImage(c.name), nullptr);
    EXPECT_EQ(ErrorCode(), c.code);
    EXPECT_FALSE(ErrorText().empty());
  }
}

}  // namespace
}  // namespace rt
