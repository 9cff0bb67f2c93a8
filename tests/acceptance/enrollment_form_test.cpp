// A user enrolls a student over a generated school: the enrollment form opens for an
// insert, its student list opens beside it, a student and a class are dragged in, the
// grades typed, and the enrollment is saved.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "runtime/text/picture.h"
#include "school/dictionary/sample_data.h"
#include "school/windows/select_window.h"
#include "school/windows/update_forms.h"
#include "tests/acceptance/program_fixture.h"

namespace school::test {
namespace {

namespace enr = enrollment_form;

constexpr int32_t kStudents = 60;
constexpr uint64_t kSeed = 5;
constexpr char kForm[] = "Adding a Enrollment Record";
constexpr char kStudentList[] = "Select Student to Enroll";
constexpr char kClassList[] = "Drag Class to Enroll in";

class EnrollmentFormTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    std::string error;
    ASSERT_TRUE(EnsureSchoolData(SchoolSize::ForStudents(kStudents), kSeed, error)) << error;
  }

  // Runs the body on a thread of its own, with its dictionary, and waits for it.
  void OnAThread(std::function<void()> body) {
    rt::StartThread(std::move(body), 0);
    ASSERT_TRUE(driver.WaitIdle());
  }
  // The first class the student is not enrolled in.
  int32_t ClassNotTaken(int32_t student) {
    std::atomic<int32_t> found{0};
    OnAThread([student, &found] {
      EnrollmentRecord& enrollment = EnrollmentTableRef->Rec();
      rt::KeyInstance& key = EnrollmentTableRef->FILE->Key("ENR:StuSeq");
      for (int32_t klass = 1; found == 0; ++klass) {
        enrollment.StudentNumber = student;
        enrollment.ClassNumber = klass;
        if (EnrollmentTableRef->FetchQuietly(key) != fw::LevelContinue) found = klass;
      }
    });
    return found;
  }
  std::string StoredGrades(int32_t student, int32_t klass) {
    std::string grades;
    OnAThread([student, klass, &grades] {
      EnrollmentRecord& enrollment = EnrollmentTableRef->Rec();
      enrollment.StudentNumber = student;
      enrollment.ClassNumber = klass;
      if (EnrollmentTableRef->FetchQuietly(EnrollmentTableRef->FILE->Key("ENR:StuSeq")) ==
          fw::LevelContinue) {
        grades = enrollment.MidtermExam.Text() + " " + enrollment.FinalExam.Text() + " " +
                 enrollment.TermPaper.Text();
      }
    });
    return grades;
  }
};

TEST_F(EnrollmentFormTest, AStudentAndAClassDraggedInWithThreeGradesAreEnrolled) {
  StartProgram();
  // A list calling the form: the request, a new record, the form on its thread.
  rt::StartThread(
      [this] {
        EnrollmentTableRef->PrepareNewRecord(false);
        PendingRequest = fw::RequestInsert;
        UpdateEnrollment();
        probeLog.Add("response " + std::to_string(LastResponse));
      },
      0);
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Shows(kForm));
  ASSERT_TRUE(Shows(kStudentList));

  // The first student the list shows, by last name.
  ASSERT_TRUE(driver.ChooseTab(kStudentList, kSelectSheet, 2));
  ASSERT_TRUE(driver.WaitIdle());
  const int64_t first = driver.ListShownEntries(kStudentList, kSelectList).front();
  const auto number = driver.ListCell(kStudentList, kSelectList, first, 3);
  ASSERT_TRUE(number.has_value());
  const int32_t student = std::stoi(rt::Deformat(number->text, "@P###-##-####P"));
  const int32_t klass = ClassNotTaken(student);
  ASSERT_TRUE(driver.DragRow(kStudentList, kSelectList, first, kForm, enr::kStudentNumber));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kStudentList));

  // The class list opened by itself; the class is found by typing its number.
  ASSERT_TRUE(Shows(kClassList));
  ASSERT_TRUE(driver.Activate(kClassList));
  for (const char digit : std::to_string(klass))
    ASSERT_TRUE(driver.Key(kClassList, digit));
  ASSERT_TRUE(driver.WaitIdle());
  const int64_t selected = driver.ListSelection(kClassList, kSelectList);
  ASSERT_TRUE(driver.DragRow(kClassList, kSelectList, selected, kForm, enr::kClassNumber));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kClassList));
  EXPECT_EQ(driver.FindWindow(kForm)->focus, enr::kMidterm);

  for (const auto& [entry, grade] :
       {std::pair{enr::kMidterm, "91"}, {enr::kFinal, "84"}, {enr::kTermPaper, "77"}}) {
    ASSERT_TRUE(driver.Click(kForm, entry));
    ASSERT_TRUE(driver.Type(kForm, entry, grade));
    ASSERT_TRUE(driver.Key(kForm, rt::key::Tab));
  }
  driver.AnswerButton(rt::DisplayRequest::kNo, "Record Added");
  ASSERT_TRUE(driver.Click(kForm, enr::kOk));
  ASSERT_TRUE(driver.WaitIdle());

  EXPECT_FALSE(Shows(kForm));
  EXPECT_FALSE(Shows(kStudentList));
  EXPECT_FALSE(Shows(kClassList));
  EXPECT_EQ(probeLog.Take(), (std::vector<std::string>{"response 1"}));
  EXPECT_EQ(StoredGrades(student, klass), "91 84 77");
  EndProgram();
}

}  // namespace
}  // namespace school::test
