// The class schedules and attendance sheets, and the frame all reports share: groups,
// filters and orders over hand-made data, progress, the kept place, no records.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "runtime/files/transaction.h"
#include "tests/school/report_fixture.h"

namespace school::test {
namespace {

using Lines = std::vector<std::string>;
using PageLines = std::vector<Lines>;

// Young's teacher number; no class is given to it, so the teacher schedules must leave Young out.
constexpr int32_t kYoung = 333445555;

// Algebra and Poetry; Hale teaches two classes, Ortiz one, Young none.
void AddTeachersAndClasses() {
  ASSERT_EQ(AddCourse("Algebra"), 0);
  ASSERT_EQ(AddCourse("Poetry"), 0);
  ASSERT_EQ(AddTeacher(kHale, "Hale", kBiology), 0);
  ASSERT_EQ(AddTeacher(kOrtiz, "Ortiz", kHistory), 0);
  ASSERT_EQ(AddTeacher(kYoung, "Young", kBiology), 0);
  // The rooms 101 to 103 and their times make each class easy to find in the expected lines.
  AddClassAt(kAlgebraClass, kAlgebra, kHale, 101, "MWF 9:00");
  AddClassAt(kPoetryClass, kPoetry, kHale, 102, "TTh 10:00");
  AddClassAt(kLateClass, kAlgebra, kOrtiz, 103, "W 18:00");
}

TEST_F(SchoolReportTest, TeacherSchedulesGroupEachTeachersClassesAndLeaveOutTeachersWithout) {
  OnFrame(AddTeachersAndClasses);
  const auto pages = Preview(ClassSchedules2);
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->title, "Teacher Class Schedules");
  // Each teacher with classes gets a page, with Hale's two classes together, and Young, who has
  // none, gets no page at all.
  EXPECT_EQ(Pages(*pages), (PageLines{{"Teacher's Schedule", "Hale 111-22-3333", "Class Time Room",
                                       "Algebra 101 MWF 9:00", "Poetry 102 TTh 10:00", "Page    1"},
                                      {"Teacher's Schedule", "Ortiz 222-33-4444", "Class Time Room",
                                       "Algebra 103 W 18:00", "Page    2"}}));
}

TEST_F(SchoolReportTest, AStudentsScheduleHoldsAllTheirClassesWhateverTheClassOrder) {
  OnFrame([] {
    AddTeachersAndClasses();
    ASSERT_EQ(AddStudent(kSmith, "Smith", "Ann", kBiology), 0);
    ASSERT_EQ(AddStudent(kJones, "Jones", "Bob", kHistory), 0);
    // Smith's late class is enrolled before her Algebra class, yet her page lists room 101 before
    // 103, so the report orders the classes itself.
    ASSERT_EQ(AddEnrollment(kSmith, kLateClass), 0);
    ASSERT_EQ(AddEnrollment(kJones, kPoetryClass), 0);
    ASSERT_EQ(AddEnrollment(kSmith, kAlgebraClass), 0);
  });
  const auto pages = Preview(ClassSchedules1);
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(Pages(*pages),
            (PageLines{{"Student Schedule", "123-45-6789 Ann Smith", "Class Room Time",
                        "Algebra 101 MWF 9:00", "Algebra 103 W 18:00", "Page    1"},
                       {"Student Schedule", "234-56-7890 Bob Jones", "Class Room Time",
                        "Poetry 102 TTh 10:00", "Page    2"}}));
}

TEST_F(SchoolReportTest, AttendanceFollowsTheCourseTitlesIgnoringCaseAndSkipsEmptyClasses) {
  OnFrame([] {
    // The trailing numbers are the course numbers that the classes below use for these inserts.
    ASSERT_EQ(AddCourse("biology"), 0);    // 1
    ASSERT_EQ(AddCourse("Algebra"), 0);    // 2
    ASSERT_EQ(AddCourse("Chemistry"), 0);  // 3
    ASSERT_EQ(AddTeacher(kHale, "Hale", kBiology), 0);
    AddClassAt(1000001, 1, kHale, 201, "M 8:00");
    AddClassAt(1000002, 1, kHale, 202, "T 8:00");  // nobody enrolled
    AddClassAt(2000001, 2, kHale, 301, "W 8:00");
    // Teacher 0 names no teacher, so this class's line ends after its time.
    AddClassAt(3000001, 3, 0, 401, "F 8:00");
    ASSERT_EQ(AddStudent(kSmith, "Smith", "Ann", kBiology), 0);
    ASSERT_EQ(AddStudent(kJones, "Jones", "Bob", kHistory), 0);
    for (int32_t klass : {1000001, 2000001, 3000001})
      ASSERT_EQ(AddEnrollment(kSmith, klass), 0);
    ASSERT_EQ(AddEnrollment(kJones, 2000001), 0);
  });
  const auto pages = Preview(AttendanceSheets);
  ASSERT_NE(pages, nullptr);
  const Lines headings = {"Student Number Last Name First Name"};
  // Builds one expected page: the caption, the course and class lines, the column headings, the
  // students, then the page number.
  auto page = [&headings](Lines top, Lines students, const std::string& number) {
    Lines lines = {"Attendance"};
    lines.insert(lines.end(), top.begin(), top.end());
    lines.insert(lines.end(), headings.begin(), headings.end());
    lines.insert(lines.end(), students.begin(), students.end());
    lines.push_back("Page  " + number);
    return lines;
  };
  // Algebra, biology, Chemistry is alphabetical only when case is ignored, because a
  // case-sensitive order would put biology last; class 1000002 gets no page because nobody is
  // enrolled.
  EXPECT_EQ(Pages(*pages),
            (PageLines{page({"Algebra", "301 Room W 8:00 Hale"},
                            {"123-45-6789 Ann Smith", "234-56-7890 Bob Jones"}, "1"),
                       page({"biology", "201 Room M 8:00 Hale"}, {"123-45-6789 Ann Smith"}, "2"),
                       page({"Chemistry", "401 Room F 8:00"}, {"123-45-6789 Ann Smith"}, "3")}));
}

TEST_F(SchoolReportTest, NoClassWithATeacherShowsNoRecordsAndNoPreview) {
  OnFrame([] {
    ASSERT_EQ(AddCourse("Algebra"), 0);
    ASSERT_EQ(AddTeacher(kHale, "Hale", kBiology), 0);
    // The only class has teacher 0, so the teacher schedules find nothing to print.
    AddClassAt(kAlgebraClass, kAlgebra, 0, 101, "MWF 9:00");
  });
  // The No Records message is answered with OK in advance, so the report can end within one tick.
  driver.AnswerButton(rt::DisplayRequest::kOk, "No Records",
                      "There are no records available to process.");
  Start(ClassSchedules2);
  ASSERT_NE(driver.FindWindow(kProgressCaption), nullptr);
  Tick();
  EXPECT_EQ(driver.FindWindow(kProgressCaption), nullptr);
  EXPECT_TRUE(Previews().empty());
  // That message is the only request asked, and no preview follows it.
  EXPECT_EQ(driver.AskedRequests().size(), 1u);
}

TEST_F(SchoolReportTest, ReopeningAReportShowsItsProgressWindowWhereItWasLeft) {
  OnFrame(AddTeachersAndClasses);
  Start(ClassSchedules2);
  const auto designed = driver.FindWindow(kProgressCaption);
  ASSERT_NE(designed, nullptr);
  // Moves the window 30 right and 20 down from its designed place; WaitIdle lets the move take
  // effect before the report ends and keeps the place.
  ASSERT_TRUE(driver.Move(kProgressCaption, designed->place.x + 30, designed->place.y + 20));
  ASSERT_TRUE(driver.WaitIdle());
  driver.AnswerPreview(false);
  Tick();
  ASSERT_EQ(driver.FindWindow(kProgressCaption), nullptr);

  Start(ClassSchedules2);
  const auto reopened = driver.FindWindow(kProgressCaption);
  ASSERT_NE(reopened, nullptr);
  // The second run opens where the first one was left, not at the designed place.
  EXPECT_EQ(reopened->place.x, designed->place.x + 30);
  EXPECT_EQ(reopened->place.y, designed->place.y + 20);
  driver.AnswerPreview(false);
  Tick();
}

// Before the first slice the window shows its four controls at nought: an empty bar, an
// empty text line, the percentage in the words it keeps, and Cancel.
TEST_F(SchoolReportTest, TheProgressWindowStartsAtNoughtPercentComplete) {
  OnFrame(AddTeachersAndClasses);
  Start(ClassSchedules2);
  ASSERT_NE(driver.FindWindow(kProgressCaption), nullptr);
  // The controls are numbered 1 to 4: bar, text line, percentage, Cancel.
  EXPECT_EQ(driver.FindControl(kProgressCaption, 1)->progress, 0);
  EXPECT_EQ(driver.FindControl(kProgressCaption, 2)->text, "");
  EXPECT_EQ(driver.FindControl(kProgressCaption, 3)->text, "0% Complete");
  EXPECT_EQ(driver.FindControl(kProgressCaption, 4)->text, "Cancel");
  driver.AnswerPreview(false);
  Tick();
  EXPECT_EQ(driver.FindWindow(kProgressCaption), nullptr);
}

// 35 classes of 100 students each: 3500 rows against the fixed count of 3000.
TEST_F(SchoolReportTest, AttendanceProgressPastItsCountStaysAtAHundred) {
  OnFrame([] {
    ASSERT_EQ(AddCourse("Algebra"), 0);
    ASSERT_EQ(AddTeacher(kHale, "Hale", kBiology), 0);
    for (int32_t klass = 1; klass <= 35; ++klass)
      AddClassAt(klass, kAlgebra, kHale, klass, "");
    for (int32_t student = 1; student <= 100; ++student)
      ASSERT_EQ(AddStudent(student, "S" + std::to_string(student), "", kBiology), 0);
    ASSERT_EQ(EnrollmentTableRef->Open(), 0);
    // The 3500 inserts all run inside one transaction on the enrollment file.
    ASSERT_TRUE(rt::BeginTransaction(std::chrono::seconds(5), {EnrollmentTableRef->FILE}));
    for (int32_t klass = 1; klass <= 35; ++klass) {
      for (int32_t student = 1; student <= 100; ++student)
        AddGrades(student, klass, 50, 50, 50, false);
    }
    ASSERT_TRUE(rt::Commit());
    EnrollmentTableRef->Close();
  });
  // Holding the preview request keeps the progress window open, so the bar can still be read after
  // the last slice.
  driver.HoldRequest();
  Start(AttendanceSheets);
  Tick();
  ASSERT_EQ(Previews().size(), 1u);
  EXPECT_GE(Previews()[0]->pages->pages.size(), 35u);  // a page at least per class
  const auto bar = driver.FindControl(kProgressCaption, 1);
  ASSERT_NE(bar, nullptr);
  // 3500 rows against a count of 3000 would be about 117 percent, but the bar and the text stop at
  // 100.
  EXPECT_EQ(bar->progress, 100);
  EXPECT_EQ(driver.FindControl(kProgressCaption, 3)->text, "100% Complete");
  // Releasing the held request lets the report close its window before the test ends.
  ASSERT_TRUE(driver.AnswerHeld(rt::ScriptedAnswer{}));
  ASSERT_TRUE(driver.WaitIdle());
}

}  // namespace
}  // namespace school::test
