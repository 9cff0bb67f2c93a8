// A user gives a student a photograph over a generated school: the student form opens for a
// change, a JPEG is chosen in the file dialog on the Photo tab and saved; reopened, the
// student shows it and the file holds its bytes. A teacher added through a major's list
// belongs to that major.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "runtime/image/image.h"
#include "school/dictionary/sample_data.h"
#include "school/windows/update_forms.h"
#include "tests/acceptance/program_fixture.h"
#include "tests/runtime/image/fixtures.h"

namespace school::test {
namespace {

namespace stu = students_form;
namespace maj = majors_form;
namespace tea = teachers_form;

// The generator size and seed are the same for every test, so the first student and first major
// are the same each run.
constexpr int32_t kStudents = 60;
constexpr uint64_t kSeed = 5;
constexpr int32_t kNewTeacher = 999887777;
// Window captions the tests look for. The change and view captions depend on the request passed to
// CallForm.
constexpr char kChangeStudent[] = "Changing a Students Record";
constexpr char kView[] = "View Record";
constexpr char kChangeMajor[] = "Changing a Majors Record";
constexpr char kAddTeacher[] = "Adding a Teachers Record";

class StudentFormTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    std::string error;
    // A generated school is written before each test, before StartProgram.
    ASSERT_TRUE(EnsureSchoolData(SchoolSize::ForStudents(kStudents), kSeed, error)) << error;
  }

  // A list calling a form on its thread: the record read by its key's first entry, the
  // request, the answer logged.
  void CallForm(int request, fw::FileManager* (*table)(), const char* key, WindowProcedure form) {
    rt::StartThread(
        [this, request, table, key, form] {
          // table is called on the new thread, so the FileManager it returns is the one that
          // thread uses.
          rt::FileInstance& file = *table()->FILE;
          table()->Open();
          // The form only runs when the table has a first record by that key. Otherwise nothing is
          // logged, and probeLog.Take returns an empty vector.
          if (file.Set(file.Key(key)) && file.Next()) {
            // PendingRequest must be set before the form procedure runs, because the form reads it
            // to choose its mode.
            PendingRequest = static_cast<uint8_t>(request);
            form();
            // LastResponse is logged after the form returns, once the user has closed it.
            probeLog.Add("response " + std::to_string(LastResponse));
          }
          table()->Close();
        },
        0);
    ASSERT_TRUE(driver.WaitIdle());
  }
  // Runs the body on a thread of its own, with its dictionary, and waits for it.
  void OnAThread(std::function<void()> body) {
    rt::StartThread(std::move(body), 0);
    ASSERT_TRUE(driver.WaitIdle());
  }
  bool Press(const std::string& caption, int control) {
    // The click counts only if the program then comes to rest.
    return driver.Click(caption, control) && driver.WaitIdle();
  }
  rt::Rect ImagePlace(const std::string& caption) const {
    const auto image = driver.FindControl(caption, stu::kImage);
    // A missing control yields an empty Rect rather than a failure, so width checks fail on their
    // own.
    return image ? image->place : rt::Rect{};
  }
};

fw::FileManager* Students() {
  return StudentsTableRef;
}
fw::FileManager* Majors() {
  return MajorsTableRef;
}

TEST_F(StudentFormTest, AJpegChosenOnThePhotoTabIsStoredAsItsBytesAndShownAgain) {
  using namespace rt::image_test;
  std::vector<std::uint8_t> samples;
  // Each pixel contributes three bytes, r, g and b, giving 160 × 120 × 3 samples for the RGB JPEG.
  for (const Rgba& p : MakePicture(160, 120, false).pixels)
    samples.insert(samples.end(), {p.r, p.g, p.b});
  const Bytes jpeg = WriteJpeg(JpegKind::Rgb, 160, 120, samples);
  const std::filesystem::path portrait = std::filesystem::current_path() / "portrait.jpg";
  std::ofstream(portrait, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  StartProgram();

  CallForm(2, Students, "STU:KeyStudentNumber", UpdateStudents);
  ASSERT_NE(driver.FindWindow(kChangeStudent), nullptr);
  // Photo tab on the change form, chosen before the file lookup.
  ASSERT_TRUE(driver.ChooseTab(kChangeStudent, 1, 3) && driver.WaitIdle());
  // The file dialog's answer is queued before the button that opens it.
  driver.AnswerFile(portrait.string());
  ASSERT_TRUE(Press(kChangeStudent, stu::kLookupFile));
  // Only the first 12 characters are compared, so anything after the file name is ignored.
  EXPECT_EQ(driver.FindControl(kChangeStudent, stu::kFileName)->text.substr(0, 12), "portrait.jpg");
  // A 160 × 120 picture scaled to width 100 keeps its 4:3 ratio, which gives height 75.
  EXPECT_EQ(ImagePlace(kChangeStudent).width, 100);
  EXPECT_EQ(ImagePlace(kChangeStudent).height, 75);
  ASSERT_TRUE(Press(kChangeStudent, stu::kOk));
  // OK on the change form logs response 1.
  EXPECT_EQ(probeLog.Take(), (std::vector<std::string>{"response 1"}));

  // Request 6 opens the same student in the View Record form.
  CallForm(6, Students, "STU:KeyStudentNumber", UpdateStudents);
  ASSERT_TRUE(driver.ChooseTab(kView, 1, 3) && driver.WaitIdle());
  const auto image = driver.FindControl(kView, stu::kImage);
  ASSERT_TRUE(image && image->image);
  // The stored image keeps its full 160 × 120 size even though the control shows it 100 wide.
  EXPECT_EQ(image->image->width, 160);
  EXPECT_EQ(image->image->height, 120);
  EXPECT_EQ(image->place.width, 100);
  ASSERT_TRUE(Press(kView, stu::kOk));
  EXPECT_EQ(probeLog.Take(), (std::vector<std::string>{"response 2"}));

  std::string stored;
  OnAThread([&stored] {
    rt::FileInstance& file = *StudentsTableRef->FILE;
    StudentsTableRef->Open();
    // Blob returns the photo field of the first student by the same key.
    if (file.Set(file.Key("STU:KeyStudentNumber")) && file.Next()) stored = file.Blob();
    StudentsTableRef->Close();
  });
  // The blob must match the JPEG file byte for byte.
  EXPECT_EQ(stored, std::string(jpeg.begin(), jpeg.end()));
  EndProgram();
}

TEST_F(StudentFormTest, ATeacherAddedThroughAMajorsListBelongsToThatMajor) {
  StartProgram();
  CallForm(2, Majors, "MAJ:KeyNumber", UpdateMajors);
  ASSERT_NE(driver.FindWindow(kChangeMajor), nullptr);
  // The second tab of the major form holds its teachers' list and the Insert Teacher button.
  ASSERT_TRUE(driver.ChooseTab(kChangeMajor, 1, 2) && driver.WaitIdle());
  ASSERT_TRUE(Press(kChangeMajor, maj::kInsertTeacher));
  ASSERT_NE(driver.FindWindow(kAddTeacher), nullptr);
  // The department text is read as the add form opens, before anything is typed.
  const std::string department = driver.FindControl(kAddTeacher, tea::kDepartment)->text;
  for (const auto& [entry, text] : {std::pair{tea::kNumber, std::to_string(kNewTeacher)},
                                    std::pair{tea::kLastName, std::string("Newman")}}) {
    ASSERT_TRUE(driver.Click(kAddTeacher, entry));
    ASSERT_TRUE(driver.Type(kAddTeacher, entry, text));
    ASSERT_TRUE(driver.Key(kAddTeacher, rt::key::Tab));
  }
  // The No answer to Record Added is queued before OK, so the add form closes after saving.
  driver.AnswerButton(rt::DisplayRequest::kNo, "Record Added");
  ASSERT_TRUE(Press(kAddTeacher, tea::kOk));
  EXPECT_EQ(driver.FindWindow(kAddTeacher), nullptr);
  ASSERT_TRUE(Press(kChangeMajor, maj::kCancel));
  // Cancel on the major form logs response 2.
  EXPECT_EQ(probeLog.Take(), (std::vector<std::string>{"response 2"}));

  int32_t firstMajor = 0;
  int32_t teachersMajor = -1;
  OnAThread([&firstMajor, &teachersMajor] {
    rt::FileInstance& majors = *MajorsTableRef->FILE;
    MajorsTableRef->Open();
    if (majors.Set(majors.Key("MAJ:KeyNumber")) && majors.Next())
      firstMajor = MajorsTableRef->Rec().Number;
    MajorsTableRef->Close();
    TeachersTableRef->Rec().Number = kNewTeacher;
    // FetchQuietly returns LevelContinue when the new teacher is found by TEA:KeyTeacherNumber.
    // Otherwise teachersMajor stays -1 and the check below fails.
    if (TeachersTableRef->FetchQuietly(TeachersTableRef->FILE->Key("TEA:KeyTeacherNumber")) ==
        fw::LevelContinue)
      teachersMajor = TeachersTableRef->Rec().Department;
  });
  EXPECT_NE(firstMajor, 0);
  EXPECT_EQ(teachersMajor, firstMajor);
  // The prefilled department text and the saved department both equal the first major's number.
  EXPECT_EQ(std::stoi(department), firstMajor);
  EndProgram();
}

}  // namespace
}  // namespace school::test
