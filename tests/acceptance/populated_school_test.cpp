// The program over a generated school: every thread reads it through its own dictionary,
// finds every enrollment valid, and the program's run leaves the data as it was; each tree,
// a browse and a report open over it from the frame's menus.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "runtime/ui/list/list_lines.h"
#include "school/dictionary/sample_data.h"
#include "school/frame/frame_commands.h"
#include "school/windows/quillmark_tree.h"

namespace school::test {
namespace {

constexpr int32_t kStudents = 60;
constexpr uint64_t kSeed = 11;

class PopulatedSchoolTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    std::string error;
    ASSERT_TRUE(EnsureSchoolData(size, kSeed, error)) << error;
    written = std::filesystem::last_write_time("Enrollment.wxm");
  }

  // On a thread of its own: opens the enrollments with their relatives, validates every
  // one quietly through the thread's tables and logs the counts.
  void ValidateOnAThread() {
    rt::StartThread(
        [this] {
          fw::Level level = EnrollmentRelationsRef->Open();
          int64_t read = 0;
          int64_t invalid = 0;
          if (level == fw::LevelContinue && EnrollmentTableRef->FILE->Set()) {
            while (EnrollmentTableRef->ReadNext() == fw::LevelContinue) {
              ++read;
              if (EnrollmentTableRef->ValidateRecord(false) != fw::LevelContinue) ++invalid;
            }
          }
          const int64_t students = StudentsTableRef->FILE->Records();
          EnrollmentRelationsRef->Close();
          probeLog.Add("open " + std::to_string(level) + " read " + std::to_string(read) +
                       " invalid " + std::to_string(invalid) + " students " +
                       std::to_string(students));
        },
        0);
  }

  const SchoolSize size = SchoolSize::ForStudents(kStudents);
  std::filesystem::file_time_type written;
};

TEST_F(PopulatedSchoolTest, EveryThreadReadsTheSchoolThroughItsOwnDictionary) {
  StartProgram();
  ValidateOnAThread();
  ValidateOnAThread();
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(driver.Requests().empty());
  const std::string expected = "open 0 read " + std::to_string(size.Enrollments()) +
                               " invalid 0 students " + std::to_string(kStudents);
  EXPECT_EQ(probeLog.Take(), (std::vector<std::string>{expected, expected}));
  EndProgram();
  EXPECT_EQ(std::filesystem::last_write_time("Enrollment.wxm"), written);
}

// A school as `make school` writes it, placeholder picture too. Each tree and the students'
// browse open from the menu with rows, and a closed node of each tree opens one level
// deeper by its box; a report runs to its preview. Nothing asks or complains on the way.
TEST_F(PopulatedSchoolTest, EachTreeABrowseAndAReportOpenOverTheSchool) {
  std::string error;
  ASSERT_TRUE(EnsurePlaceholderPhoto(error)) << error;
  StartProgram();
  const struct {
    int item;
    const char* caption;
    int list;
    bool tree;
  } windows[] = {
      {menu::kCourseTree, "Quillmark of Classes and Enrollments", quillmark::kList, true},
      {menu::kTeacherTree, "Tree of Teachers, Classes, and Enrollment", quillmark::kList, true},
      {menu::kClassRelationTree, "Tree List of Classes and Enrollments", 1, true},
      {menu::kStudentsRelationTree, "Students and Classes", 1, true},
      {menu::kBrowseStudents, "Browse the Students File", 1, false}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.caption);
    ASSERT_TRUE(driver.MenuItem(w.item));
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_NE(driver.FindWindow(w.caption), nullptr);
    const std::vector<int64_t> shown = driver.ListShownEntries(w.caption, w.list);
    ASSERT_GE(shown.size(), 2u);
    if (!w.tree) continue;
    const auto box = [&](int64_t entry) {
      const auto cell = driver.ListCell(w.caption, w.list, entry, 1);
      return cell ? cell->box : rt::ListBox::None;
    };
    const auto depth = [&](int64_t entry) {
      const auto cell = driver.ListCell(w.caption, w.list, entry, 1);
      return cell ? std::abs(cell->level) : 0;
    };
    int64_t closed = 0;
    for (const int64_t entry : shown) {
      if (closed == 0 && box(entry) == rt::ListBox::Closed) closed = entry;
    }
    ASSERT_NE(closed, 0);
    ASSERT_TRUE(driver.ClickExpandBox(w.caption, w.list, closed));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(box(closed), rt::ListBox::Open);
    EXPECT_EQ(depth(closed + 1), depth(closed) + 1);
  }
  const int report = ReportsCommands().front().item;
  driver.AnswerPreview(false);
  ASSERT_TRUE(driver.MenuItem(report));
  ASSERT_TRUE(driver.WaitIdle());
  int previews = 0;
  for (int tick = 0; tick < 200 && previews == 0; ++tick) {
    clock.Advance(10);
    ASSERT_TRUE(driver.WaitIdle());
    for (const auto& request : driver.AskedRequests())
      previews += request->kind == rt::DisplayRequest::Kind::Preview ? 1 : 0;
  }
  EXPECT_EQ(previews, 1);
  for (const auto& request : driver.AskedRequests())
    EXPECT_NE(request->kind, rt::DisplayRequest::Kind::Message) << request->text;
  EndProgram();
}

}  // namespace
}  // namespace school::test
