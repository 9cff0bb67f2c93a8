// The student's photograph as a user chooses it: typed or picked in the file dialog, scaled
// to fit, and stored as the chosen file's own bytes only when the form completes.
#include <fstream>
#include <string>
#include <vector>

#include "tests/runtime/image/fixtures.h"
#include "tests/school/record_forms_fixture.h"

namespace school::test {
namespace {

// The photograph

struct PhotoCase {
  const char* name;
  std::string file;   // written to the working directory unless empty
  int width, height;  // of the picture written
  std::string typed;
  int shownWidth, shownHeight;
  bool error;  // message 53
};

void PrintTo(const PhotoCase& c, std::ostream* os) {
  *os << c.name;
}

class PhotoTest : public RecordFormsTest, public ::testing::WithParamInterface<PhotoCase> {};

std::string WriteBmpFile(const std::string& name, int width, int height) {
  using namespace rt::image_test;
  const Bytes bytes = WriteBmp(BmpOptions{}, MakePicture(width, height, false));
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return std::string(bytes.begin(), bytes.end());
}

const PhotoCase kPhotos[] = {
    {"Wide", "wide.bmp", 400, 200, "wide.bmp", 100, 50, false},
    {"Tall", "tall.bmp", 200, 400, "tall.bmp", 50, 100, false},
    {"Small", "small.bmp", 80, 60, "small.bmp", 80, 60, false},
    {"Missing", "", 0, 0, "missing.bmp", 0, 0, true},
};

TEST_P(PhotoTest, ATypedFileIsScaledShownAndStoredAsItsOwnBytes) {
  const PhotoCase& c = GetParam();
  const std::string bytes = c.file.empty() ? "" : WriteBmpFile(c.file, c.width, c.height);
  const std::string change = "Changing a Students Record";
  Call(
      *caller, 2, [] { Student(kJones); }, UpdateStudents);
  ASSERT_TRUE(driver.ChooseTab(change, 1, 3) && driver.WaitIdle());
  if (c.error) driver.AnswerButton(kOkButton, "File Error");
  ASSERT_TRUE(TypeAndTab(change, stu::kFileName, c.typed));
  const auto image = driver.FindControl(change, stu::kImage);
  ASSERT_TRUE(image);
  if (!c.error) {
    EXPECT_EQ(image->place.width, c.shownWidth);
    EXPECT_EQ(image->place.height, c.shownHeight);
  }
  ASSERT_TRUE(Press(change, stu::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(StoredPhoto(kJones), bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, PhotoTest, ::testing::ValuesIn(kPhotos),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace school::test
