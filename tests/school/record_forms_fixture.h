// The course, teacher, major and student forms under test: a caller on a thread of its own
// runs them as a list does, and the files are read back through the frame's thread.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "school/windows/select_window.h"
#include "school/windows/update_forms.h"
#include "tests/school/caller_fixture.h"

namespace school::test {

namespace cou = courses_form;
namespace tea = teachers_form;
namespace maj = majors_form;
namespace stu = students_form;

using Strings = std::vector<std::string>;

// The caller's record primed as a list primes it: read by its key, or prepared anew.
inline void Teacher(int32_t number) {
  TeachersTableRef->Rec().Number = number;
  ASSERT_EQ(TeachersTableRef->FetchQuietly(TeachersTableRef->FILE->Key("TEA:KeyTeacherNumber")), 0);
}
inline void Major(int32_t number) {
  MajorsTableRef->Rec().Number = number;
  ASSERT_EQ(MajorsTableRef->FetchQuietly(MajorsTableRef->FILE->Key("MAJ:KeyNumber")), 0);
}
inline void Student(int32_t number) {
  StudentsTableRef->Rec().Number = number;
  ASSERT_EQ(StudentsTableRef->FetchQuietly(StudentsTableRef->FILE->Key("STU:KeyStudentNumber")), 0);
}
inline void Course(int32_t number) {
  CoursesTableRef->Rec().Number = number;
  ASSERT_EQ(CoursesTableRef->FetchQuietly(CoursesTableRef->FILE->Key("COU:KeyNumber")), 0);
}
class RecordFormsTest : public CallerTest {
 public:
  // One column of a list's rows as shown, without the blanks that align them.
  Strings Rows(const std::string& title, int list, int column = 1) const {
    Strings rows;
    for (const int64_t entry : driver.ListShownEntries(title, list)) {
      const auto cell = driver.ListCell(title, list, entry, column);
      const std::string text = cell ? Clip(cell->text) : "?";
      rows.push_back(text.substr(std::min(text.size(), text.find_first_not_of(' '))));
    }
    return rows;
  }

  // Every record of a file in a key's order, as `line` shows it; the file is the frame
  // thread's, so it is named there.
  template <typename Table, typename Line>
  Strings Stored(Table table, std::string_view key, Line line) {
    Strings rows;
    OnFrame([&] {
      fw::FileManager& manager = table();
      rt::FileInstance& file = *manager.FILE;
      ASSERT_EQ(manager.Open(), 0);
      ASSERT_TRUE(file.Set(file.Key(key)));
      while (file.Next())
        rows.push_back(Clip(line()));
      manager.Close();
    });
    return rows;
  }
  // "number last-name department"
  Strings Teachers() {
    return Stored([]() -> fw::FileManager& { return *TeachersTableRef; }, "TEA:KeyTeacherNumber",
                  [] {
                    const TeacherRecord& r = TeachersTableRef->Rec();
                    return r.Number.Text() + " " + Clip(r.LastName.Text()) + " " +
                           r.Department.Text();
                  });
  }
  // "number description"
  Strings Majors() {
    return Stored([]() -> fw::FileManager& { return *MajorsTableRef; }, "MAJ:KeyNumber",
                  [] {
                    const MajorRecord& r = MajorsTableRef->Rec();
                    return r.Number.Text() + " " + r.Description.Text();
                  });
  }
  // "number description"
  Strings Courses() {
    return Stored([]() -> fw::FileManager& { return *CoursesTableRef; }, "COU:KeyNumber",
                  [] {
                    const CourseRecord& r = CoursesTableRef->Rec();
                    return r.Number.Text() + " " + r.Description.Text();
                  });
  }
  // "number last-name major"
  Strings Students() {
    return Stored([]() -> fw::FileManager& { return *StudentsTableRef; }, "STU:KeyStudentNumber",
                  [] {
                    const StudentRecord& r = StudentsTableRef->Rec();
                    return r.Number.Text() + " " + Clip(r.LastName.Text()) + " " + r.Major.Text();
                  });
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
};

}  // namespace school::test
