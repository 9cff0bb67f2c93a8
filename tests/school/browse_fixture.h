// The browse windows under test: the small school with a few more records (a second student
// of one year, a teacher without a department, a class without course or teacher, an
// enrollment without its student), browses started on threads of their own as the frame
// starts them, and their lists read as the user sees them.
#pragma once

#include <string>
#include <vector>

#include "runtime/threads/thread.h"
#include "school/windows/browse_windows.h"
#include "school/windows/update_forms.h"
#include "tests/school/window_fixture.h"

namespace school::test {

using Strings = std::vector<std::string>;

inline constexpr int32_t kBaker = 456789012, kLost = 999999999;
inline constexpr int32_t kBakerTeacher = 333445555, kOrphanClass = 5600005;

class BrowseTest : public SchoolWindowTest {
 public:
  void SetUp() override {
    SchoolWindowTest::SetUp();
    if (withSchool) OnFrame(AddMore);
  }

  static void AddMore() {
    ASSERT_EQ(AddStudent(kBaker, "baker", "Dee", kBiology, 2010), 0);
    ASSERT_EQ(AddEnrollment(kJones, kAlgebraClass, 70), 0);
    ASSERT_EQ(AddEnrollment(kJones, kPoetryClass, 60), 0);
    ASSERT_EQ(AddEnrollment(kAdams, kAlgebraClass, 50), 0);
    // Past validation, as another tool might have left them.
    TeachersTableRef->FILE->Clear();
    TeachersTableRef->Rec().Number = kBakerTeacher;
    TeachersTableRef->Rec().LastName = "Baker";
    TeachersTableRef->Rec().Department = kNoMajor;
    ASSERT_TRUE(TeachersTableRef->FILE->Add());
    ClassesTableRef->FILE->Clear();
    ClassesTableRef->Rec().ClassNumber = kOrphanClass;
    ClassesTableRef->Rec().CourseNumber = 9;
    ClassesTableRef->Rec().RoomNumber = 12;
    ClassesTableRef->Rec().ScheduledTime = "MWF 9:00";
    ASSERT_TRUE(ClassesTableRef->FILE->Add());
    EnrollmentTableRef->FILE->Clear();
    EnrollmentTableRef->Rec().StudentNumber = kLost;
    EnrollmentTableRef->Rec().ClassNumber = kPoetryClass;
    EnrollmentTableRef->Rec().MidtermExam = 40;
    ASSERT_TRUE(EnrollmentTableRef->FILE->Add());
  }

  // The browse on a thread of its own, as the frame's menu starts it.
  void Start(WindowProcedure browse) {
    rt::test::RunOn(frameThread, [browse] { rt::StartThread(browse, 50000); });
    ASSERT_TRUE(driver.WaitIdle());
  }

  // One column's texts of the rows shown, top to bottom.
  Strings Column(const std::string& title, int list, int column) const {
    Strings texts;
    for (const int64_t entry : driver.ListShownEntries(title, list)) {
      const auto cell = driver.ListCell(title, list, entry, column);
      texts.push_back(cell ? Trimmed(cell->text) : "?");
    }
    return texts;
  }
  // Every cell of one entry, by format column.
  Strings Cells(const std::string& title, int list, int64_t entry, int columns) const {
    Strings texts;
    for (int column = 1; column <= columns; ++column) {
      const auto cell = driver.ListCell(title, list, entry, column);
      texts.push_back(cell ? Trimmed(cell->text) : "?");
    }
    return texts;
  }
  std::string Selected(const std::string& title, int list, int column) const {
    const auto cell = driver.ListCell(title, list, driver.ListSelection(title, list), column);
    return cell ? Trimmed(cell->text) : "?";
  }
  // The header band's texts, groups' included, left to right and top to bottom.
  Strings Headers(const std::string& title, int list) const {
    Strings texts;
    const auto control = driver.FindControl(title, list);
    if (!control || !control->list) return {"?"};
    for (const rt::ListHeaderCell& cell : control->list->geometry.header) {
      if (!cell.text.empty()) texts.push_back(cell.text);
    }
    return texts;
  }
  bool Typed(const std::string& title, const std::string& text) {
    for (const char c : text) {
      if (!driver.Key(title, static_cast<unsigned char>(c))) return false;
    }
    return driver.WaitIdle();
  }

  static std::string Trimmed(std::string text) {
    text = Clip(std::move(text));
    return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
  }
};

}  // namespace school::test
