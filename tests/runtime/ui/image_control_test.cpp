// Image controls in a running window: pictures loaded by name or from bytes, natural
// sizes, the bytes read back, and what bad names and bytes leave behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/ui/headless/test_driver.h"
#include "tests/runtime/ui/icon_file.h"
#include "tests/runtime/ui/window_program.h"

namespace rt {
namespace {

// The tests use these as the three controls built in SetUp, in that order; kIcon is the one given
// a built-in picture name.
constexpr int kPhoto = 1, kCopy = 2, kIcon = 3;
const std::string kCaption = "Images";

ControlResource ImageControl(std::string name, std::string file) {
  ControlResource c;
  c.kind = ControlKind::Image;
  c.name = std::move(name);
  // Every image control gets a 30 by 30 place. The built-in icon test relies on 30 being larger
  // than the 16-pixel entry.
  c.place = {5, 5, 30, 30};
  c.imageFile = std::move(file);
  return c;
}

// A 24-bit bitmap whose pixel (x, y) is (x, y, 7).
std::string Bitmap(int width, int height) {
  // Rows are padded to a multiple of 4 bytes. For example, width 17 gives 51 bytes per row, padded
  // to 52, so a 17x5 bitmap has size 54 + 52 * 5 = 314.
  const int row = (width * 3 + 3) / 4 * 4;
  const int size = 54 + row * height;
  std::string b(static_cast<std::size_t>(size), '\0');
  auto put = [&](int at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      b[static_cast<std::size_t>(at + i)] = static_cast<char>(value >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(size), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are stored bottom-up, so row y lands at height-1-y. The bytes go out in the order x,
      // y, 7, which the format reads as blue, green, red. x and y are cut to one byte, so y wraps
      // for the 400-high picture.
      const int at = 54 + (height - 1 - y) * row + x * 3;
      put(at, 7u << 16 | static_cast<uint32_t>(y & 0xFF) << 8 | (x & 0xFF), 3);
    }
  }
  return b;
}

class ImageControlTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of a new directory for
    // this test only.
    std::string pattern = (std::filesystem::temp_directory_path() / "rzimages-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    WindowResource w;
    w.caption = kCaption;
    w.place = {0, 0, 300, 200};
    // The icon's name has mixed case and a trailing blank. The built-in test expects it to match
    // "~CLOSED.ICO" while Text reads back exactly as written.
    w.controls = {ImageControl("?PHOTO", ""), ImageControl("?COPY", ""),
                  ImageControl("?ICON", "~Closed.ico ")};
    ASSERT_TRUE(RegisterWindowResource("TEST$IMAGES", "IMAGES", w)) << ErrorText();
    program_.Start("TEST$IMAGES", "IMAGES", {}, [] {});
  }
  void TearDown() override {
    // Close is called only when Start was reached, since a failed ASSERT in SetUp returns before
    // starting the program.
    if (program_.Started()) {
      EXPECT_TRUE(driver_.Close(kCaption));
      EXPECT_TRUE(driver_.WaitEnd());
    }
    std::filesystem::remove_all(directory_);
  }

  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = (directory_ / name).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  ImagePtr Shown(int control) {
    // Waiting for idle first lets the driver's copy of the control reflect every earlier write
    // before its image is taken.
    EXPECT_TRUE(driver_.WaitIdle());
    return driver_.FindWindow(kCaption)->Control(control)->image;
  }
  // With both flags set, the control takes its width and height from the picture instead of its
  // place.
  void TakeNaturalSize(int control) {
    program_.Write(control, Prop::NoWidth, 1);
    program_.Write(control, Prop::NoHeight, 1);
  }

  TestDriver driver_;
  test::WindowProgram program_{driver_};
  std::filesystem::path directory_;
};

TEST_F(ImageControlTest, AWrittenNameLoadsAtOnceAndGivesTheNaturalSize) {
  const struct {
    int width;
    int height;
  } sizes[] = {{40, 30}, {1, 1}, {200, 400}, {17, 5}};
  TakeNaturalSize(kPhoto);
  for (const auto& size : sizes) {
    const std::string path =
        File("p" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".bmp",
             Bitmap(size.width, size.height));
    int width = 0;
    int height = 0;
    // Both sizes are read inside the same Run call that sets Text. Getting the picture's size back
    // here shows the load happens during the write, not later.
    program_.Run([&] {
      SetControlProperty(kPhoto, Prop::Text, path);
      width = static_cast<int>(AsInteger(GetControlProperty(kPhoto, Prop::Width).View()));
      height = static_cast<int>(AsInteger(GetControlProperty(kPhoto, Prop::Height).View()));
    });
    EXPECT_EQ(width, size.width);
    EXPECT_EQ(height, size.height);
    EXPECT_EQ(program_.ReadText(kPhoto, Prop::Text), path);
    const ImagePtr shown = Shown(kPhoto);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width, size.width);
    EXPECT_EQ(shown->height, size.height);
  }
  // Only the flagged side follows the picture; a flag written later applies at once.
  program_.Write(kCopy, Prop::NoWidth, 1);
  program_.Write(kCopy, Prop::Text, File("wide.bmp", Bitmap(60, 20)));
  EXPECT_EQ(program_.Read(kCopy, Prop::Width), 60);
  // Only NoWidth is set, so the height stays at the place's 30 until NoHeight is written.
  EXPECT_EQ(program_.Read(kCopy, Prop::Height), 30);
  program_.Write(kCopy, Prop::NoHeight, 1);
  EXPECT_EQ(program_.Read(kCopy, Prop::Height), 20);
  // The picture is drawn scaled to the place the program gives it.
  program_.Write(kCopy, Prop::Width, 100);
  EXPECT_EQ(driver_.FindControl(kCaption, kCopy)->place.width, 100);
  // The place widens to 100 while the image itself stays 60 wide, so scaling happens only when it
  // is drawn.
  EXPECT_EQ(Shown(kCopy)->width, 60);
}

TEST_F(ImageControlTest, TheBytesReadBackShowTheSamePictureElsewhere) {
  // A width of 23 gives 69 pixel bytes per row, padded to 72, so the blob comparison also covers
  // the padding bytes.
  const std::string bytes = Bitmap(23, 11);
  program_.Write(kPhoto, Prop::Text, File("photo.bmp", bytes));
  const std::string blob = program_.ReadText(kPhoto, Prop::ImageBlob);
  EXPECT_EQ(blob, bytes);
  TakeNaturalSize(kCopy);
  // Write returns the error code, and 0 means the bytes were accepted.
  EXPECT_EQ(program_.Write(kCopy, Prop::ImageBlob, blob), 0);
  EXPECT_EQ(program_.Read(kCopy, Prop::Width), 23);
  EXPECT_EQ(program_.Read(kCopy, Prop::Height), 11);
  EXPECT_EQ(program_.ReadText(kCopy, Prop::ImageBlob), bytes);
  // A picture set from bytes has no name, so Text stays empty.
  EXPECT_EQ(program_.ReadText(kCopy, Prop::Text), "");
  EXPECT_EQ(Shown(kCopy)->rgba, Shown(kPhoto)->rgba);
  // Empty bytes clear the picture and its bytes.
  EXPECT_EQ(program_.Write(kCopy, Prop::ImageBlob, std::string_view()), 0);
  EXPECT_EQ(Shown(kCopy), nullptr);
  EXPECT_EQ(program_.ReadText(kCopy, Prop::ImageBlob), "");
}

TEST_F(ImageControlTest, BadNamesAndBytesLeaveTheControlEmptyWithTheErrorSet) {
  const std::string good = File("good.bmp", Bitmap(8, 8));
  std::string truncated = Bitmap(30, 30);
  // The untouched bitmap is 54 + 92 * 30 = 2814 bytes; cutting it to 200 keeps the header but
  // drops most of the pixel rows.
  truncated.resize(200);
  const struct {
    std::string name;
    std::string bytes;  // written as ImageBlob when the name is empty
    int error;
  } cases[] = {
      {"   ", "", ImageUnreadable},
      {(directory_ / "missing.bmp").string(), "", ImageUnreadable},
      {"~NOSUCH.ICO", "", ImageUnreadable},
      {File("garbage.bmp", "not a picture at all"), "", ImageUnknownFormat},
      {File("truncated.bmp", truncated), "", ImageTruncated},
      {"", "GIF89a", ImageTruncated},
      {"", "\x01\x02\x03 nothing", ImageUnknownFormat},
  };
  for (const auto& c : cases) {
    // The good picture is reloaded on each pass, so an empty control afterwards comes from the bad
    // input and not from the pass before.
    program_.Write(kPhoto, Prop::Text, good);
    ASSERT_NE(Shown(kPhoto), nullptr);
    const int error = c.name.empty() ? program_.Write(kPhoto, Prop::ImageBlob, c.bytes)
                                     : program_.Write(kPhoto, Prop::Text, c.name);
    EXPECT_EQ(error, c.error) << c.name << c.bytes;
    EXPECT_EQ(Shown(kPhoto), nullptr) << c.name << c.bytes;
    EXPECT_EQ(program_.ReadText(kPhoto, Prop::ImageBlob), "") << c.name << c.bytes;
  }
}

TEST_F(ImageControlTest, BuiltInPicturesShowFromTheResourceWithoutBytes) {
  // Its place of 30 by 30 is larger than the 16 pixel entry: the 32 pixel one is shown.
  const ImagePtr shown = Shown(kIcon);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->width, 2 * kBuiltInIconSize);
  TakeNaturalSize(kIcon);
  // Compares pointers: the control shows the built-in image object itself.
  EXPECT_EQ(Shown(kIcon), FindBuiltInImage("~CLOSED.ICO"));
  EXPECT_EQ(program_.Read(kIcon, Prop::Width), kBuiltInIconSize);
  // A built-in picture has no file bytes, so ImageBlob reads back empty.
  EXPECT_EQ(program_.ReadText(kIcon, Prop::ImageBlob), "");
  EXPECT_EQ(program_.ReadText(kIcon, Prop::Text), "~Closed.ico ");
}

// Headless pixels are dialog units, so the place's larger side is the size shown.
TEST_F(ImageControlTest, AnIconShownLargerThanAnEntryTakesTheSmallestEntryThatFits) {
  constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;
  // Entries are written in the order 16 red, then 32 blue.
  const std::string path = File("two.ico", test::IconFile({{16, kRed}, {32, kBlue}}));
  const struct {
    int width;
    int height;
    int entry;
  } cases[] = {
      {16, 16, 16}, {8, 8, 16}, {17, 10, 32}, {10, 17, 32}, {32, 32, 32}, {48, 40, 32},
  };
  program_.Write(kPhoto, Prop::Text, path);
  for (const auto& c : cases) {
    program_.Write(kPhoto, Prop::Width, c.width);
    program_.Write(kPhoto, Prop::Height, c.height);
    const ImagePtr shown = Shown(kPhoto);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width, c.entry) << c.width << "x" << c.height;
    // The first pixel's bytes in R, G, B, A order, each drawn opaque.
    const std::array<uint8_t, 4> blue{0, 0, 0xFF, 0xFF}, red{0xFF, 0, 0, 0xFF};
    EXPECT_EQ(std::memcmp(shown->rgba.data(), (c.entry == 32 ? blue : red).data(), 4), 0);
  }
  // The bytes read back are the file's, whichever entry is shown.
  EXPECT_EQ(program_.ReadText(kPhoto, Prop::ImageBlob), test::IconFile({{16, kRed}, {32, kBlue}}));
}

}  // namespace
}  // namespace rt
