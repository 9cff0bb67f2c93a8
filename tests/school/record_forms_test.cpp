// The course, teacher, major and student forms as a user runs them from a list: requests
// and what the files hold afterwards, the child lists on their tabs and the forms they
// start, and the student's photograph.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "school/windows/update_forms.h"
#include "tests/runtime/image/fixtures.h"
#include "tests/school/window_fixture.h"

namespace school::test {
namespace {

using Strings = std::vector<std::string>;
namespace cou = courses_form;
namespace tea = teachers_form;
namespace maj = majors_form;
namespace stu = students_form;

constexpr char kView[] = "View Record";
constexpr int kNo = rt::DisplayRequest::kNo;
constexpr int kOkButton = rt::DisplayRequest::kOk;

void Teacher(int32_t number) {
  TeachersTableRef->Rec().Number = number;
  ASSERT_EQ(TeachersTableRef->FetchQuietly(TeachersTableRef->FILE->Key("TEA:KeyTeacherNumber")), 0);
}
void Major(int32_t number) {
  MajorsTableRef->Rec().Number = number;
  ASSERT_EQ(MajorsTableRef->FetchQuietly(MajorsTableRef->FILE->Key("MAJ:KeyNumber")), 0);
}
void Student(int32_t number) {
  StudentsTableRef->Rec().Number = number;
  ASSERT_EQ(StudentsTableRef->FetchQuietly(StudentsTableRef->FILE->Key("STU:KeyStudentNumber")), 0);
}
void Course(int32_t number) {
  CoursesTableRef->Rec().Number = number;
  ASSERT_EQ(CoursesTableRef->FetchQuietly(CoursesTableRef->FILE->Key("COU:KeyNumber")), 0);
}

class RecordFormsTest : public SchoolWindowTest {
 public:
  void SetUp() override {
    SchoolWindowTest::SetUp();
    caller = &StartCaller("Caller");
  }
  Strings Answers() { return caller->answers.Take(); }

  // The first column of a list's rows as shown.
  Strings Rows(const std::string& title, int list, int column = 1) const {
    Strings rows;
    for (const int64_t entry : driver.ListShownEntries(title, list)) {
      const auto cell = driver.ListCell(title, list, entry, column);
      rows.push_back(cell ? Clip(cell->text) : "?");
    }
    return rows;
  }

  Strings Teachers() {
    Strings rows;
    OnFrame([&rows] {
      rt::FileInstance& file = *TeachersTableRef->FILE;
      ASSERT_EQ(TeachersTableRef->Open(), 0);
      ASSERT_TRUE(file.Set(file.Key("TEA:KeyTeacherNumber")));
      while (file.Next()) {
        const TeacherRecord& r = TeachersTableRef->Rec();
        rows.push_back(r.Number.Text() + " " + Clip(r.LastName.Text()) + " " + r.Department.Text());
      }
      TeachersTableRef->Close();
    });
    return rows;
  }
  Strings Majors() {
    Strings rows;
    OnFrame([&rows] {
      rt::FileInstance& file = *MajorsTableRef->FILE;
      ASSERT_EQ(MajorsTableRef->Open(), 0);
      ASSERT_TRUE(file.Set(file.Key("MAJ:KeyNumber")));
      while (file.Next()) {
        const MajorRecord& r = MajorsTableRef->Rec();
        rows.push_back(Clip(r.Number.Text() + " " + r.Description.Text()));
      }
      MajorsTableRef->Close();
    });
    return rows;
  }
  // A course's description and memo as stored.
  std::pair<std::string, std::string> StoredCourse(int32_t number) {
    std::pair<std::string, std::string> course;
    OnFrame([&course, number] {
      ASSERT_EQ(CoursesTableRef->Open(), 0);
      Course(number);
      course = {Clip(CoursesTableRef->Rec().Description.Text()),
                Clip(CoursesTableRef->FILE->Memo().Text())};
      CoursesTableRef->Close();
    });
    return course;
  }
  // A student's photograph as stored.
  std::string StoredPhoto(int32_t number) {
    std::string photo;
    OnFrame([&photo, number] {
      ASSERT_EQ(StudentsTableRef->Open(), 0);
      Student(number);
      photo = StudentsTableRef->FILE->Blob();
      StudentsTableRef->Close();
    });
    return photo;
  }

  Caller* caller = nullptr;
};

// Requests: titles, answers and what the files hold

TEST_F(RecordFormsTest, ATeacherAddedTypedAndChangedCarriesHisNumberIntoHisClasses) {
  const std::string add = "Adding a Teachers Record";
  Call(
      *caller, 1, [] { ASSERT_EQ(TeachersTableRef->PrepareNewRecord(false), 0); }, UpdateTeachers);
  ASSERT_TRUE(Shows(add));
  ASSERT_TRUE(TypeAndTab(add, tea::kNumber, "333445555"));
  ASSERT_TRUE(TypeAndTab(add, tea::kLastName, "Baker"));
  ASSERT_TRUE(TypeAndTab(add, tea::kDepartment, "2"));
  EXPECT_EQ(Shown(add, tea::kMajorDescription), "History");
  AnswerMessage(kNo, "Record Added");
  ASSERT_TRUE(Press(add, tea::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(Teachers(), (Strings{"111223333 Hale 1", "222334444 Ortiz 2", "333445555 Baker 2"}));

  const std::string change = "Changing a Teachers Record";
  Call(
      *caller, 2, [] { Teacher(kOrtiz); }, UpdateTeachers);
  EXPECT_EQ(Rows(change, tea::kClasses), (Strings{"12-00002", "34-00003"}));
  ASSERT_TRUE(TypeAndTab(change, tea::kNumber, "999887777"));
  ASSERT_TRUE(Press(change, tea::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(Classes(),
            (Strings{"1200001 1 111223333 0", "1200002 2 999887777 0", "3400003 1 999887777 0"}));
}

TEST_F(RecordFormsTest, AViewAnswersTwoAndItsListsStartNothing) {
  Call(
      *caller, 6, [] { Major(kBiology); }, UpdateMajors);
  ASSERT_TRUE(Shows(kView));
  EXPECT_EQ(Rows(kView, maj::kTeachers), (Strings{""}));
  ASSERT_TRUE(driver.ChooseTab(kView, 1, 3) && driver.WaitIdle());
  EXPECT_EQ(Rows(kView, maj::kStudents, 2), (Strings{"Smith"}));
  ASSERT_TRUE(Press(kView, maj::kInsertStudent));
  ASSERT_TRUE(Press(kView, maj::kChangeStudent));
  EXPECT_FALSE(Shows("Adding a Students Record"));
  EXPECT_FALSE(Shows("Changing a Students Record"));
  ASSERT_TRUE(Press(kView, maj::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
}

TEST_F(RecordFormsTest, ADeletedMajorWithTeachersIsRefused) {
  AnswerMessage(rt::DisplayRequest::kYes, "Delete Record");
  driver.AnswerButton(kOkButton);
  Call(
      *caller, 3, [] { Major(kHistory); }, UpdateMajors);
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
  EXPECT_EQ(Majors(), (Strings{"1 Biology", "2 History"}));
}

TEST_F(RecordFormsTest, ACourseKeepsItsWholeDescriptionAndAThousandCharacterMemo) {
  OnFrame([] {
    ASSERT_EQ(CoursesTableRef->Open(), 0);
    Course(kAlgebra);
    CoursesTableRef->Rec().Description = std::string(40, 'd');
    ASSERT_TRUE(CoursesTableRef->FILE->Put());
    CoursesTableRef->Close();
  });
  const std::string change = "Changing a Courses Record";
  Call(
      *caller, 2, [] { Course(kAlgebra); }, UpdateCourses);
  ASSERT_TRUE(Shows(change));
  EXPECT_EQ(Shown(change, cou::kDescription), std::string(30, 'd'));
  ASSERT_TRUE(driver.Click(change, cou::kCompleteDescription));
  ASSERT_TRUE(driver.Type(change, cou::kCompleteDescription, std::string(1001, 'm')));
  ASSERT_TRUE(Press(change, cou::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(StoredCourse(kAlgebra), std::make_pair(std::string(40, 'd'), std::string(1000, 'm')));
}

// Child lists

TEST_F(RecordFormsTest, AChildListPrimesItsLinkAndThePrentsTypedValuesSurvive) {
  const std::string change = "Changing a Majors Record";
  Call(
      *caller, 2, [] { Major(kHistory); }, UpdateMajors);
  ASSERT_TRUE(TypeAndTab(change, maj::kDescription, "Old History"));
  ASSERT_TRUE(driver.ChooseTab(change, 1, 2) && driver.WaitIdle());
  EXPECT_EQ(Rows(change, maj::kTeachers, 2), (Strings{"Ortiz"}));
  const std::string add = "Adding a Teachers Record";
  ASSERT_TRUE(Press(change, maj::kInsertTeacher));
  ASSERT_TRUE(Shows(add));
  EXPECT_EQ(Shown(add, tea::kDepartment), "2");
  EXPECT_EQ(Shown(add, tea::kMajorDescription), "History");
  ASSERT_TRUE(TypeAndTab(add, tea::kNumber, "333445555"));
  ASSERT_TRUE(TypeAndTab(add, tea::kLastName, "Baker"));
  AnswerMessage(kNo, "Record Added");
  ASSERT_TRUE(Press(add, tea::kOk));
  EXPECT_FALSE(Shows(add));
  EXPECT_EQ(Rows(change, maj::kTeachers, 2), (Strings{"Ortiz", "Baker"}));
  EXPECT_EQ(Shown(change, maj::kDescription), "Old History");
  ASSERT_TRUE(Press(change, maj::kOk));
  EXPECT_EQ(Answers(), (Strings{"response 1 navigation 0"}));
  EXPECT_EQ(Majors(), (Strings{"1 Biology", "2 Old History"}));
  EXPECT_EQ(Teachers(), (Strings{"111223333 Hale 1", "222334444 Ortiz 2", "333445555 Baker 2"}));
}

TEST_F(RecordFormsTest, AStudentsEnrollmentsShowInTwoLineRows) {
  const std::string change = "Changing a Students Record";
  Call(
      *caller, 2, [] { Student(kSmith); }, UpdateStudents);
  ASSERT_TRUE(Shows(change));
  EXPECT_EQ(Shown(change, stu::kMajorDescription), "Biology");
  ASSERT_TRUE(driver.ChooseTab(change, 1, 2) && driver.WaitIdle());
  EXPECT_EQ(Rows(change, stu::kEnrollment), (Strings{"12-00001"}));
  ASSERT_TRUE(Press(change, stu::kCancel));
  EXPECT_EQ(Answers(), (Strings{"response 2 navigation 0"}));
}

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
