// The teacher tree under the headless display, on the course tree's fixture: its caption,
// its frame item, its colours, and reading a cell's font and a footer's cells.
#pragma once

#include <string>
#include <vector>

#include "tests/acceptance/course_tree_fixture.h"

namespace school::test {

inline constexpr char kTeacherTree[] = "Tree of Teachers, Classes, and Enrollment";

inline constexpr int32_t kDarkBlue = 0x7F0000;
inline constexpr int32_t kSteelBlue = 0xC08000;
inline constexpr int32_t kPaleYellow = 0xDBFFFF;
inline constexpr int32_t kLightGrey = 0xE0E0E0;
inline constexpr int32_t kTeal = 0xB5B500;
inline constexpr int32_t kTeacherText = 0xA00000;

class TeacherTreeTest : public CourseTreeTest {
 protected:
  TeacherTreeTest() : CourseTreeTest(kTeacherTree, menu::kTeacherTree) {}

  // The font of a cell's style: face, size and style value; empty for the blank style.
  std::string Font(int64_t entry, int column) const {
    const auto cell = Cell(entry, column);
    const rt::ControlSnapshotPtr list = driver.FindControl(tree_, quillmark::kList);
    if (!cell || !list || !list->list) return "?";
    if (cell->style < 1) return "";
    const rt::ListStyle& style = list->list->styles->at(static_cast<size_t>(cell->style - 1));
    if (style.typeface.empty()) return "";
    return style.typeface + " " + std::to_string(style.pointSize) + " " +
           std::to_string(style.weight);
  }
  // The texts of columns 1, 5, 6, 7 and 8 of a footer.
  std::vector<std::string> Footer(int64_t entry) const {
    const std::vector<std::string> t = Texts(entry);
    return {t[0], t[4], t[5], t[6], t[7]};
  }
};

}  // namespace school::test
