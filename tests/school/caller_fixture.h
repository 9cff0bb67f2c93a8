// Forms run by a caller as a list runs them: the forms' and lists' captions, the caller's
// record primed as a list primes it (read by its key, or prepared anew), and tests with one
// caller started.
#pragma once

#include <string>
#include <vector>

#include "school/windows/select_window.h"
#include "tests/school/window_fixture.h"

namespace school::test {

inline constexpr char kView[] = "View Record";
inline constexpr char kAddCourse[] = "Adding a Courses Record";
inline constexpr char kChangeCourse[] = "Changing a Courses Record";
inline constexpr char kAddTeacher[] = "Adding a Teachers Record";
inline constexpr char kChangeTeacher[] = "Changing a Teachers Record";
inline constexpr char kAddMajor[] = "Adding a Majors Record";
inline constexpr char kChangeMajor[] = "Changing a Majors Record";
inline constexpr char kAddStudent[] = "Adding a Students Record";
inline constexpr char kChangeStudent[] = "Changing a Students Record";
inline constexpr char kAddClass[] = "Adding a Classes Record";
inline constexpr char kChangeClass[] = "Changing a Classes Record";
inline constexpr char kAddEnrollment[] = "Adding a Enrollment Record";
inline constexpr char kChangeEnrollment[] = "Changing a Enrollment Record";
inline constexpr char kStudentList[] = "Select Student to Enroll";
inline constexpr char kClassList[] = "Drag Class to Enroll in";
inline constexpr char kCourseList[] = "Drag Course";
inline constexpr char kTeacherList[] = "Drag a Teacher";
inline constexpr char kMajorList[] = "Drag Major";

inline constexpr int kYes = rt::DisplayRequest::kYes;
inline constexpr int kNo = rt::DisplayRequest::kNo;
inline constexpr int kOkButton = rt::DisplayRequest::kOk;
inline constexpr int kCancelButton = rt::DisplayRequest::kCancel;

// The caller's record primed as a list primes it: read by its key, or prepared anew.
inline void SmithsEnrollment() {
  EnrollmentTableRef->Rec().StudentNumber = kSmith;
  EnrollmentTableRef->Rec().ClassNumber = kAlgebraClass;
  ASSERT_EQ(EnrollmentTableRef->FetchQuietly(EnrollmentTableRef->FILE->Key("ENR:StuSeq")), 0);
}
// A new record prepared in the table's buffer.
inline void New(SchoolTable* table) {
  ASSERT_EQ(table->PrepareNewRecord(false), 0);
}
inline constexpr auto NewCourse = [] { New(CoursesTableRef); };
inline constexpr auto NewTeacher = [] { New(TeachersTableRef); };
inline constexpr auto NewMajor = [] { New(MajorsTableRef); };
inline constexpr auto NewStudent = [] { New(StudentsTableRef); };
inline constexpr auto NewEnrollment = [] { New(EnrollmentTableRef); };
inline constexpr auto NewClass = [] { New(ClassesTableRef); };

// One caller, "Caller", started with the test.
class CallerTest : public SchoolWindowTest {
 public:
  void SetUp() override {
    SchoolWindowTest::SetUp();
    caller = &StartCaller("Caller");
  }

  // The caller's answers since the last look.
  std::vector<std::string> Answers() { return caller->answers.Take(); }
  // How many windows show this caption.
  int Count(const std::string& caption) const {
    int count = 0;
    for (const auto& w : driver.Windows())
      count += w->caption == caption ? 1 : 0;
    return count;
  }
  // The thread of the window showing this caption; 0 for none.
  int ThreadOf(const std::string& caption) const {
    for (const auto& w : driver.Windows()) {
      if (w->caption == caption) return w->thread;
    }
    return 0;
  }
  // The lookup list's shown row whose first column holds `text`.
  int64_t RowOf(const std::string& list, const std::string& text) const {
    for (const int64_t entry : driver.ListShownEntries(list, kSelectList)) {
      const auto cell = driver.ListCell(list, kSelectList, entry, 1);
      if (cell && Clip(cell->text).find(text) != std::string::npos) return entry;
    }
    ADD_FAILURE() << text << " not shown in " << list;
    return 0;
  }

  Caller* caller = nullptr;
};

}  // namespace school::test
