// The relation-tree windows over a small school written record by record, so that the
// files' physical order differs from every key order: courses and students are added out
// of name and number order. Rows are read as the user sees them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/list/list_cells.h"
#include "runtime/ui/window/event_codes.h"
#include "school/frame/frame_commands.h"
#include "school/windows/relation_tree.h"
#include "tests/acceptance/program_fixture.h"

namespace school::test {

inline constexpr char kClassTree[] = "Tree List of Classes and Enrollments";
inline constexpr char kStudentTree[] = "Students and Classes";
inline constexpr int kTreeList = 1;
inline constexpr int kCtrlRight = rt::key::Ctrl + rt::key::Right;
inline constexpr int kCtrlLeft = rt::key::Ctrl + rt::key::Left;

// The controls of each window.
namespace class_tree {
inline constexpr int kExpand = 2;
inline constexpr int kContract = 3;
inline constexpr int kClose = 7;
}  // namespace class_tree
namespace student_tree {
inline constexpr int kExpand = 5;
inline constexpr int kContract = 6;
inline constexpr int kClose = 7;
}  // namespace student_tree

inline constexpr int32_t kRed = 0x0000FF;
inline constexpr int32_t kBlue = 0xFF0000;
inline constexpr rt::ListColors kPlain = {-1, -1, -1, -1};
inline constexpr rt::ListColors kRedText = {kRed, -1, kRed, -1};
inline constexpr rt::ListColors kBlueText = {kBlue, -1, kBlue, -1};

// A row as shown: text (trailing blanks dropped), level, icon and colours.
struct ShownRow {
  std::string text;
  int level = 0;
  std::string icon;
  rt::ListColors colors = kPlain;
  bool operator==(const ShownRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownRow& row) {
  return out << "{\"" << row.text << "\", " << row.level << ", " << row.icon << ", " << std::hex
             << row.colors[0] << " " << row.colors[1] << " " << row.colors[2] << " "
             << row.colors[3] << std::dec << "}";
}

class RelationTreeTest : public ProgramTest {
 protected:
  // Runs the body on a thread of its own, with its dictionary, and waits for it.
  void OnAThread(std::function<void()> body) {
    rt::StartThread(std::move(body), 0);
    ASSERT_TRUE(driver.WaitIdle());
  }

  static void AddCourse(int32_t number, std::string_view description);
  static void AddClass(int32_t number, int32_t course, std::string_view time);
  static void AddStudent(int32_t number, std::string_view last, std::string_view first);
  static void AddEnrollment(int32_t student, int32_t klass, int16_t midterm, int16_t final,
                            int16_t paper);
  static void DeleteClass(int32_t number);

  // A teacher 77 gives every class; courses 30 Zoology (classes 502 and 501), 10 Algebra (none), 20
  // Botany (class 503 without enrollment), 40 Chemistry (only class -7); students 300 Young, 100
  // Adams, 200 Miller, 400 Zed (only an enrollment in class -2). Class 501 has Adams (69), Miller
  // (a negative grade) and Young (70, 70, 70); class 502 a student 999 that does not exist and one
  // numbered -3; Adams is also enrolled in class 888, which does not exist.
  void WriteSchool();

  void Open(int item, const char* caption) {
    ASSERT_TRUE(driver.MenuItem(item));
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_NE(driver.FindWindow(caption), nullptr);
  }

  std::vector<ShownRow> Rows(const char* caption) const;
  // The rows shown, two blanks of indent per level, "+ " before a closed branch.
  std::vector<std::string> Outline(const char* caption) const;
  // The selected row's text.
  std::string SelectedText(const char* caption) const;
  // The entry showing the text; 0 for none.
  int64_t EntryOf(const char* caption, std::string_view text) const;
  bool Select(const char* caption, std::string_view text);
  bool Key(const char* caption, int code) { return driver.Key(caption, code) && driver.WaitIdle(); }
  bool ToolbarButton(int number) { return driver.ToolbarButton(number) && driver.WaitIdle(); }
};

}  // namespace school::test
