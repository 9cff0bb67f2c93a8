// The student's photograph as a user chooses it: typed or picked in the file dialog, scaled
// to fit, and stored as the chosen file's own bytes only when the form completes.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/image/image.h"
#include "tests/runtime/image/fixtures.h"
#include "tests/school/record_forms_fixture.h"

namespace school::test {
namespace {

using namespace rt::image_test;

// None writes no file; Text writes bytes that are no picture, for the error cases.
enum class Format { None, Bmp, Gif, Jpeg, Pcx, Text };

// Produces a file's bytes with the image test fixtures; the JPEG samples are the pixels packed as
// R, G, B, so an 80 by 60 picture gives 14400 samples, and None yields no bytes.
Bytes Encode(Format format, int width, int height) {
  switch (format) {
    case Format::Bmp:
      return WriteBmp(BmpOptions{}, MakePicture(width, height, false));
    case Format::Gif:
      return WriteGif(GifOptions{}, MakeIndexed(width, height, 16));
    case Format::Jpeg: {
      std::vector<std::uint8_t> samples;
      for (const Rgba& p : MakePicture(width, height, false).pixels)
        samples.insert(samples.end(), {p.r, p.g, p.b});
      return WriteJpeg(JpegKind::Rgb, width, height, samples);
    }
    case Format::Pcx:
      return WritePcx(PcxOptions{}, MakeIndexed(width, height, 200));
    case Format::Text: {
      const std::string text = "not a picture at all";
      return Bytes(text.begin(), text.end());
    }
    case Format::None:
      break;
  }
  return {};
}

// Writes the picture under `name` (folders made), answering its bytes.
std::string WritePicture(const std::string& name, Format format, int width, int height) {
  // None writes nothing and answers an empty string, the same value the test expects when no file
  // exists.
  if (format == Format::None) return "";
  const Bytes bytes = Encode(format, width, height);
  const std::filesystem::path path(name);
  // Creates the folders for names such as "pics/wide.pcx" and kLongName, which don't exist before
  // the case.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the function returns.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Answered as std::string so it compares directly with StoredPhoto.
  return std::string(bytes.begin(), bytes.end());
}

// Jones's photograph before each case: 30 by 20.
constexpr int kOldWidth = 30, kOldHeight = 20;

enum class How { Typed, Dialog, DialogCancelled };
enum class Stored { TheFile, Unchanged };

struct PhotoCase {
  const char* name;
  Format format;
  std::string file;  // written to the working directory when it has a format
  int width, height;
  How how;
  std::string chosen;  // typed, or the dialog's answer (below the working directory)
  // The shown sizes follow a fit inside 100 by 100 that keeps the proportions and never enlarges:
  // 400 by 200 shows 100 by 50, 200 by 400 shows 50 by 100, 80 by 60 stays as it is, and a failed
  // choice keeps the old 30 by 20.
  int shownWidth, shownHeight;
  bool error;         // message 53
  std::string entry;  // GLO:FILENAME and the entry afterwards
  bool ok;            // else the form is cancelled
  Stored stored;
};

void PrintTo(const PhotoCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kLongName =
    "a-folder-with-a-rather-long-name/and-a-picture-named-at-length-too.jpg";

// Blank types a single space and leaves an empty entry; LongNameFromTheDialog expects only the
// first 64 characters of its name in the entry; ChosenThenFormCancelled shows the picture but
// cancels, so nothing is stored.
const PhotoCase kPhotos[] = {
    {"Wide", Format::Bmp, "wide.bmp", 400, 200, How::Typed, "wide.bmp", 100, 50, false, "wide.bmp",
     true, Stored::TheFile},
    {"Tall", Format::Bmp, "tall.bmp", 200, 400, How::Typed, "tall.bmp", 50, 100, false, "tall.bmp",
     true, Stored::TheFile},
    {"Small", Format::Bmp, "small.bmp", 80, 60, How::Typed, "small.bmp", 80, 60, false, "small.bmp",
     true, Stored::TheFile},
    {"Missing", Format::None, "", 0, 0, How::Typed, "missing.bmp", kOldWidth, kOldHeight, true,
     "missing.bmp", true, Stored::Unchanged},
    {"GifTall", Format::Gif, "tall.gif", 200, 400, How::Typed, "tall.gif", 50, 100, false,
     "tall.gif", true, Stored::TheFile},
    {"JpegSmallFromTheDialog", Format::Jpeg, "small.jpg", 80, 60, How::Dialog, "small.jpg", 80, 60,
     false, "small.jpg", true, Stored::TheFile},
    {"PcxWideFromTheDialog", Format::Pcx, "pics/wide.pcx", 400, 200, How::Dialog, "pics/wide.pcx",
     100, 50, false, "pics/wide.pcx", true, Stored::TheFile},
    {"NotAnImage", Format::Text, "notes.gif", 0, 0, How::Typed, "notes.gif", kOldWidth, kOldHeight,
     true, "notes.gif", true, Stored::Unchanged},
    {"Blank", Format::None, "", 0, 0, How::Typed, " ", kOldWidth, kOldHeight, false, "", true,
     Stored::Unchanged},
    {"BuiltInPicture", Format::None, "", 0, 0, How::Typed, "~CLOSED.ICO", kOldWidth, kOldHeight,
     true, "~CLOSED.ICO", true, Stored::Unchanged},
    {"LongNameFromTheDialog", Format::Jpeg, kLongName, 200, 400, How::Dialog, kLongName, 50, 100,
     false, kLongName.substr(0, 64), true, Stored::TheFile},
    {"DialogCancelled", Format::None, "", 0, 0, How::DialogCancelled, "", kOldWidth, kOldHeight,
     false, "", true, Stored::Unchanged},
    {"ChosenThenFormCancelled", Format::Gif, "wide.gif", 400, 200, How::Typed, "wide.gif", 100, 50,
     false, "wide.gif", false, Stored::Unchanged},
};

class PhotoTest : public RecordFormsTest, public ::testing::WithParamInterface<PhotoCase> {
 public:
  // Each case starts with old.bmp's bytes stored as Jones's photograph: on the frame's thread the
  // students table is opened, Jones fetched, the blob set and updated, and the table closed.
  void SetUp() override {
    RecordFormsTest::SetUp();
    old = WritePicture("old.bmp", Format::Bmp, kOldWidth, kOldHeight);
    OnFrame([this] {
      ASSERT_EQ(StudentsTableRef->Open(), 0);
      Student(kJones);
      StudentsTableRef->FILE->Blob() = old;
      ASSERT_EQ(StudentsTableRef->Update(), 0);
      StudentsTableRef->Close();
    });
  }
  // A missing image control gives a rect of -1s, so size checks fail rather than read a control
  // that isn't there.
  rt::Rect ImagePlace(const std::string& title) const {
    const auto image = driver.FindControl(title, stu::kImage);
    return image ? image->place : rt::Rect{-1, -1, -1, -1};
  }
  // Reads the global GLO.FILENAME, which each case expects to match the entry's text.
  static std::string FileName() { return Clip(GLO.FILENAME.Text()); }

  std::string old;
};

TEST_P(PhotoTest, AChosenFileIsScaledShownAndStoredAsItsOwnBytes) {
  const PhotoCase& c = GetParam();
  // The file is written before the form opens, so a typed name or a dialog answer finds it.
  const std::string bytes =
      c.format == Format::None ? "" : WritePicture(c.file, c.format, c.width, c.height);
  Call(
      *caller, 2, [] { Student(kJones); }, UpdateStudents);
  // Tab 3 of sheet 1 holds the photograph; before any choice it shows the old 30-wide picture.
  ASSERT_TRUE(driver.ChooseTab(kChangeStudent, 1, 3) && driver.WaitIdle());
  EXPECT_EQ(ImagePlace(kChangeStudent).width, kOldWidth);
  // The "File Error" answer is queued before the choice that raises the message.
  if (c.error) driver.AnswerButton(kOkButton, "File Error");
  if (c.how == How::Typed) {
    ASSERT_TRUE(TypeAndTab(kChangeStudent, stu::kFileName, c.chosen));
  } else {
    // The dialog answers a full path below the working directory; an empty answer is how a
    // cancelled dialog is given.
    driver.AnswerFile(c.how == How::Dialog ? (std::filesystem::current_path() / c.chosen).string()
                                           : "");
    ASSERT_TRUE(Press(kChangeStudent, stu::kLookupFile));
  }
  EXPECT_EQ(ImagePlace(kChangeStudent).width, c.shownWidth);
  EXPECT_EQ(ImagePlace(kChangeStudent).height, c.shownHeight);
  EXPECT_EQ(Shown(kChangeStudent, stu::kFileName), c.entry);
  EXPECT_EQ(FileName(), c.entry);
  // Choosing a picture alone is no change of the record: Cancel asks nothing.
  ASSERT_TRUE(Press(kChangeStudent, c.ok ? stu::kOk : stu::kCancel));
  EXPECT_EQ(Answers(), (Strings{c.ok ? "response 1 navigation 0" : "response 2 navigation 0"}));
  const std::string stored = StoredPhoto(kJones);
  EXPECT_EQ(stored, c.stored == Stored::TheFile ? bytes : old);
  // Decoding the stored bytes checks that they are still a picture and that its width is the
  // chosen file's or the old 30.
  const auto decoded = rt::DecodeImage(
      std::span(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size()));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, c.stored == Stored::TheFile ? c.width : kOldWidth);
}

INSTANTIATE_TEST_SUITE_P(Files, PhotoTest, ::testing::ValuesIn(kPhotos),
                         [](const auto& param) { return std::string(param.param.name); });

// A view (request 6) scales the typed picture as a change does, but OK answers response 2 and the
// stored photograph stays old.bmp's.
TEST_F(PhotoTest, AViewShowsAChosenPictureAndNeverStoresIt) {
  WritePicture("wide.bmp", Format::Bmp, 400, 200);
  Call(
      *caller, 6, [] { Student(kJones); }, UpdateStudents);
  ASSERT_TRUE(driver.ChooseTab(kView, 1, 3) && driver.WaitIdle());
  ASSERT_TRUE(TypeAndTab(kView, stu::kFileName, "wide.bmp"));
  // The expected rect copies x and y from the control itself, so only the 100 by 50 size is
  // compared.
  EXPECT_EQ(ImagePlace(kView), (rt::Rect{ImagePlace(kView).x, ImagePlace(kView).y, 100, 50}));
  ASSERT_TRUE(Press(kView, stu::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
  EXPECT_EQ(StoredPhoto(kJones), old);
}

// Smith has no stored photograph: the image control holds none, and after OK his stored photograph
// is still empty.
TEST_F(PhotoTest, AStudentWithoutAPhotographShowsNoneAndKeepsNone) {
  Call(
      *caller, 2, [] { Student(kSmith); }, UpdateStudents);
  ASSERT_TRUE(driver.ChooseTab(kChangeStudent, 1, 3) && driver.WaitIdle());
  EXPECT_EQ(driver.FindControl(kChangeStudent, stu::kImage)->image, nullptr);
  ASSERT_TRUE(Press(kChangeStudent, stu::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(StoredPhoto(kSmith), "");
}

// The major's list reads no photographs; the student's form still shows the stored one and a
// change of his name keeps it.
TEST_F(PhotoTest, AStudentChangedFromHisMajorsListKeepsHisPhotograph) {
  Call(
      *caller, 2, [] { Major(kHistory); }, UpdateMajors);
  ASSERT_TRUE(driver.ChooseTab(kChangeMajor, 1, 3) && driver.WaitIdle());
  const auto rows = driver.ListShownEntries(kChangeMajor, maj::kStudents);
  // Only Jones is in the History major here, so exactly one row shows.
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_TRUE(driver.SelectRow(kChangeMajor, maj::kStudents, rows.front()) && driver.WaitIdle());
  ASSERT_TRUE(Press(kChangeMajor, maj::kChangeStudent));
  ASSERT_TRUE(Shows(kChangeStudent));
  ASSERT_TRUE(driver.ChooseTab(kChangeStudent, 1, 3) && driver.WaitIdle());
  // Opened from the major's list, the student's form still shows the stored 30-wide photograph.
  EXPECT_EQ(ImagePlace(kChangeStudent).width, kOldWidth);
  ASSERT_TRUE(driver.ChooseTab(kChangeStudent, 1, 1) && driver.WaitIdle());
  ASSERT_TRUE(TypeAndTab(kChangeStudent, stu::kLastName, "Jonas"));
  ASSERT_TRUE(Press(kChangeStudent, stu::kOk));
  // The student form closes on OK; the major form is then cancelled, which gives the caller its
  // single response 2.
  EXPECT_FALSE(Shows(kChangeStudent));
  ASSERT_TRUE(Press(kChangeMajor, maj::kCancel));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
  // The name change wrote the record but kept old.bmp's bytes.
  EXPECT_EQ(StoredPhoto(kJones), old);
}

// Types a new student's number and major, leaving the photo as it is.
void TypeStudent(RecordFormsTest& t, const std::string& number, const std::string& name) {
  ASSERT_TRUE(t.driver.ChooseTab(kAddStudent, 1, 1) && t.driver.WaitIdle());
  ASSERT_TRUE(t.TypeAndTab(kAddStudent, stu::kLastName, name));
  ASSERT_TRUE(t.TypeAndTab(kAddStudent, stu::kNumber, number));
  // Each entry is tabbed out so it validates in turn; the major typed is number 1.
  ASSERT_TRUE(t.TypeAndTab(kAddStudent, stu::kMajor, "1"));
}

// A new record shows NoPhoto.BMP: 120 by 90 scaled by 100/120 to 100 by 75. Yes on "Record Added"
// opens another insert showing it too, both records store its bytes, and the caller gets one
// answer, when No closes the form.
TEST_F(PhotoTest, AnInsertStoresNoPhotoAndAfterYesTheNextRecordStoresItToo) {
  const std::string placeholder = WritePicture("NoPhoto.BMP", Format::Bmp, 120, 90);
  Call(*caller, 1, NewStudent, UpdateStudents);
  ASSERT_TRUE(driver.ChooseTab(kAddStudent, 1, 3) && driver.WaitIdle());
  EXPECT_EQ(ImagePlace(kAddStudent).width, 100);
  EXPECT_EQ(ImagePlace(kAddStudent).height, 75);
  TypeStudent(*this, "456789012", "Brown");
  AnswerMessage(kYes, "Record Added");
  ASSERT_TRUE(Press(kAddStudent, stu::kOk));
  ASSERT_TRUE(driver.ChooseTab(kAddStudent, 1, 3) && driver.WaitIdle());
  EXPECT_EQ(ImagePlace(kAddStudent).width, 100);
  TypeStudent(*this, "567890123", "Green");
  AnswerMessage(kNo, "Record Added");
  ASSERT_TRUE(Press(kAddStudent, stu::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(StoredPhoto(456789012), placeholder);
  EXPECT_EQ(StoredPhoto(567890123), placeholder);
}

// Without NoPhoto.BMP in the working directory, the new record stores an empty photograph.
TEST_F(PhotoTest, AnInsertWithoutAPlaceholderFileStoresAnEmptyPicture) {
  Call(*caller, 1, NewStudent, UpdateStudents);
  TypeStudent(*this, "456789012", "Brown");
  AnswerMessage(kNo, "Record Added");
  ASSERT_TRUE(Press(kAddStudent, stu::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(StoredPhoto(456789012), "");
}

TEST_F(PhotoTest, TwoFormsOnTwoThreadsChoosingAtOnceEachKeepTheirOwnName) {
  const std::string wide = WritePicture("wide.gif", Format::Gif, 400, 200);
  const std::string tall = WritePicture("tall.jpg", Format::Jpeg, 200, 400);
  // A second caller opens the add form on its own thread while the first caller changes Jones.
  Caller& second = StartCaller("Second");
  Call(
      *caller, 2, [] { Student(kJones); }, UpdateStudents);
  Call(second, 1, NewStudent, UpdateStudents);
  TypeStudent(*this, "456789012", "Brown");
  for (const char* title : {kChangeStudent, kAddStudent})
    ASSERT_TRUE(driver.ChooseTab(title, 1, 3) && driver.WaitIdle());
  // Both threads take their typed names before either is waited for.
  for (const auto& [title, name] :
       {std::pair{kChangeStudent, "wide.gif"}, {kAddStudent, "tall.jpg"}})
    ASSERT_TRUE(driver.Click(title, stu::kFileName) && driver.Type(title, stu::kFileName, name) &&
                driver.Key(title, rt::key::Tab));
  // Both entries were typed before this single wait, so the two threads handle their names at
  // once; each form shows its own name and height, 50 for wide.gif and 100 for tall.jpg.
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Shown(kChangeStudent, stu::kFileName), "wide.gif");
  EXPECT_EQ(Shown(kAddStudent, stu::kFileName), "tall.jpg");
  EXPECT_EQ(ImagePlace(kChangeStudent).height, 50);
  EXPECT_EQ(ImagePlace(kAddStudent).height, 100);
  ASSERT_TRUE(Press(kChangeStudent, stu::kOk));
  AnswerMessage(kNo, "Record Added");
  ASSERT_TRUE(Press(kAddStudent, stu::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(second.answers.Take(), (Strings{"response 1 navigation 0"}));
  // Each record stores the bytes of the file its own form chose.
  EXPECT_EQ(StoredPhoto(kJones), wide);
  EXPECT_EQ(StoredPhoto(456789012), tall);
}

}  // namespace
}  // namespace school::test
