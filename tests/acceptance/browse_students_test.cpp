// A user browses the students of a generated school from the frame's menu: the list
// locates a typed name on "by Last Name", and a student inserted through the form is found
// selected in it. Closing the frame while the browse opens ends the program.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "school/dictionary/sample_data.h"
#include "school/frame/frame_commands.h"
#include "school/windows/browse_windows.h"
#include "school/windows/update_forms.h"
#include "tests/acceptance/program_fixture.h"

namespace school::test {
namespace {

namespace stu = students_form;

constexpr int32_t kStudents = 60;
constexpr uint64_t kSeed = 7;
constexpr char kBrowse[] = "Browse the Students File";
constexpr char kAdd[] = "Adding a Students Record";
constexpr char kMajorList[] = "Drag Major";
constexpr int kList = 1, kSheet = 5, kInsert = 2;

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

class BrowseStudentsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    std::string error;
    ASSERT_TRUE(EnsureSchoolData(SchoolSize::ForStudents(kStudents), kSeed, error)) << error;
  }

  // Every last name in the order of "by Last Name", read on a thread of its own.
  std::vector<std::string> LastNames() {
    std::vector<std::string> names;
    rt::StartThread(
        [&names] {
          rt::FileInstance& file = *StudentsTableRef->FILE;
          if (StudentsTableRef->Open() != fw::LevelContinue) return;
          if (file.Set(file.Key("STU:KeyLastName"))) {
            while (file.Next())
              names.push_back(Trimmed(StudentsTableRef->Rec().LastName.Text()));
          }
          StudentsTableRef->Close();
        },
        0);
    EXPECT_TRUE(driver.WaitIdle());
    return names;
  }
  std::string Selected() const {
    const auto cell = driver.ListCell(kBrowse, kList, driver.ListSelection(kBrowse, kList), 1);
    return cell ? Trimmed(cell->text) : "?";
  }
  bool Typed(const std::string& caption, int control, const std::string& text) {
    return driver.Click(caption, control) && driver.Type(caption, control, text) &&
           driver.WaitIdle();
  }
};

TEST_F(BrowseStudentsTest, LocatesATypedNameAndFindsAnInsertedStudentSelected) {
  const std::vector<std::string> names = LastNames();
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kStudents));
  const auto located = std::find_if(names.begin(), names.end(),
                                    [](const std::string& name) { return Upper(name) >= "SMI"; });
  StartProgram();
  ASSERT_TRUE(driver.MenuItem(menu::kBrowseStudents));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Shows(kBrowse));
  EXPECT_FALSE(driver.ListShownEntries(kBrowse, kList).empty());
  // The other order keeps the student selected.
  const std::string first = Selected();
  ASSERT_TRUE(driver.ChooseTab(kBrowse, kSheet, 2));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Selected(), first);
  for (const char c : std::string("SMI"))
    ASSERT_TRUE(driver.Key(kBrowse, static_cast<unsigned char>(c)));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Selected(), located == names.end() ? names.back() : *located);

  ASSERT_TRUE(driver.Click(kBrowse, kInsert));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Shows(kAdd));
  ASSERT_TRUE(Typed(kAdd, stu::kFirstName, "Ada"));
  ASSERT_TRUE(Typed(kAdd, stu::kLastName, "Smithfield"));
  ASSERT_TRUE(Typed(kAdd, stu::kGradYear, "2012"));
  ASSERT_TRUE(Typed(kAdd, stu::kNumber, "998877665"));
  // The empty major entry opens the major list; a double-click takes the first major.
  ASSERT_TRUE(driver.Click(kAdd, stu::kMajor));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Shows(kMajorList));
  ASSERT_TRUE(driver.DoubleClickRow(kMajorList, 1, driver.ListShownEntries(kMajorList, 1).front()));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kMajorList));
  driver.AnswerButton(rt::DisplayRequest::kNo, "Record Added");
  ASSERT_TRUE(driver.Click(kAdd, stu::kOk));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kAdd));
  EXPECT_EQ(Selected(), "Smithfield");
  EXPECT_EQ(LastNames().size(), static_cast<std::size_t>(kStudents) + 1);
  EndProgram();
}

TEST_F(BrowseStudentsTest, ClosingTheFrameWhileTheBrowseOpensEndsTheProgram) {
  StartProgram();
  ASSERT_TRUE(driver.MenuItem(menu::kBrowseStudents));
  CloseFrame();
  ASSERT_TRUE(driver.WaitEnd());
}

}  // namespace
}  // namespace school::test
