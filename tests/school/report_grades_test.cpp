// The course enrollment, enrollment summary, final grades and identification cards: grades
// and letters, counts and averages, names and addresses, photographs, and the faults the
// reports mend (courses sharing a title, grades stored outside 0-100, a card after a photo).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

// The fixture brings the runtime's picture header before the record fields.
#include "tests/school/report_fixture.h"

#include "school/reports/report_frame.h"

namespace school::test {
namespace {

using Lines = std::vector<std::string>;

// The lines of every page that contain `part`.
Lines LinesWith(const rt::PageList& pages, const std::string& part) {
  // Lines are gathered page by page in the order TextLines yields them, so the expected vectors
  // below also check the order in which the reports print their groups and rows.
  Lines found;
  for (const std::string& line : rt::report_test::TextLines(pages)) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

// One student's three stored grades, whether they go in through validation, and the text the
// reports must show after the grades: the final grade with two decimals and, where one applies,
// its letter.
struct GradeCase {
  int16_t midterm, final, paper;
  bool stored;  // within 0-100; else written past the validation
  const char* shown;
};

// The grade bands, and grades other programs may have stored: 150 has no letter, a grade
// that does not fit its column shows '#' marks.
const std::vector<GradeCase> kGrades = {
    {100, 100, 100, true, "100.00 A"}, {90, 90, 90, true, "90.00 A"},
    {89, 90, 90, true, "89.75 B"},     {59, 60, 60, true, "59.75 F"},
    {0, 0, 0, true, "0.00 F"},         {80, 70, 90, true, "77.50 C"},
    {150, 150, 150, false, "150.00"},  {5000, 5000, 5000, false, "######"},
};

// Fixture for the grade reports; every test adds its data inside OnFrame before it previews any
// report.
class GradesTest : public SchoolReportTest {
 protected:
  // Student n (1, 2, ...) takes grade case n in the one Algebra class.
  void AddGradeCases() {
    // An ASSERT inside the body ends the whole setup, so a failed course, teacher, class or
    // student stops it before grades are added that would refer to it.
    OnFrame([] {
      ASSERT_EQ(AddCourse("Algebra"), 0);
      ASSERT_EQ(AddTeacher(kHale, "Hale", kBiology), 0);
      ASSERT_EQ(AddClass(kAlgebraClass, kAlgebra, kHale), 0);
      for (std::size_t n = 0; n < kGrades.size(); ++n) {
        // Student numbers start at 1, so kGrades[0] belongs to student 1, named "S1"; the test
        // finds each case again with the same n + 1.
        const auto number = static_cast<int32_t>(n + 1);
        ASSERT_EQ(AddStudent(number, "S" + std::to_string(number), "", kBiology), 0);
        const GradeCase& g = kGrades[n];
        // The grades are passed as midterm, final, paper; 150 and 5000 reach the file only because
        // their flag is false.
        AddGrades(number, kAlgebraClass, g.midterm, g.final, g.paper, g.stored);
      }
    });
  }
};

TEST_F(GradesTest, BothGradeReportsComputeTheFinalGradeAndLetter) {
  AddGradeCases();
  const auto enrollment = Preview(CourseEnrollment);
  const auto finals = Preview(FinalGrades);
  ASSERT_NE(enrollment, nullptr);
  ASSERT_NE(finals, nullptr);
  for (std::size_t n = 0; n < kGrades.size(); ++n) {
    const GradeCase& g = kGrades[n];
    const std::string student = std::to_string(n + 1);
    const std::string grades =
        std::to_string(g.midterm) + " " + std::to_string(g.final) + " " + std::to_string(g.paper);
    // An enrollment line is the student number, the three grades, the name, then the shown text;
    // the blanks around " S1 " keep one name from matching inside another.
    EXPECT_EQ(LinesWith(*enrollment, " S" + student + " "),
              Lines{student + " " + grades + " S" + student + " " + g.shown});
    // Each student's grades on a page of their own.
    const Lines page = rt::report_test::TextLines(finals->pages.at(n));
    // For the two unvalidated cases the shown text has no letter, so "150.00 Algebra Hale" also
    // proves that no letter is printed; the streamed text names the failing case.
    EXPECT_NE(std::find(page.begin(), page.end(), grades + " " + g.shown + " Algebra Hale"),
              page.end())
        << g.shown;
  }
}

TEST_F(GradesTest, CountsGoPerClassAndCourseAndTheAverageOfAStudentsFinalGrades) {
  OnFrame([] {
    ASSERT_EQ(AddCourse("Algebra"), 0);
    ASSERT_EQ(AddCourse("Poetry"), 0);
    ASSERT_EQ(AddTeacher(kHale, "Hale", kBiology), 0);
    ASSERT_EQ(AddClass(kAlgebraClass, kAlgebra, kHale), 0);
    ASSERT_EQ(AddClass(kLateClass, kAlgebra, kHale), 0);
    ASSERT_EQ(AddClass(kPoetryClass, kPoetry, kHale), 0);
    // Every student takes the first Algebra class at 80; students 1 and 2 also take the late
    // Algebra class, and only student 2 takes Poetry.
    for (int32_t student = 1; student <= 3; ++student) {
      ASSERT_EQ(AddStudent(student, "S" + std::to_string(student), "", kBiology), 0);
      AddGrades(student, kAlgebraClass, 80, 80, 80);
    }
    AddGrades(1, kLateClass, 90, 90, 90);
    AddGrades(2, kLateClass, 100, 100, 100);
    AddGrades(2, kPoetryClass, 100, 100, 100);
  });
  // Both reports must give these counts in this order: the first Algebra class 3, the late class
  // 2, then the Algebra course 3 + 2 = 5, so a course counts enrollments across its classes and
  // not distinct students; Poetry follows with 1 and 1.
  for (const auto report : {CourseEnrollment, EnrollSummary}) {
    const auto pages = Preview(report);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(LinesWith(*pages, "Students Enrolled"),
              (Lines{"3 Students Enrolled in this Class", "2 Students Enrolled in this Class",
                     "5 Students Enrolled in this Course", "1 Students Enrolled in this Class",
                     "1 Students Enrolled in this Course"}));
  }
  const auto finals = Preview(FinalGrades);
  ASSERT_NE(finals, nullptr);
  // The average is the plain mean of a student's final grades: student 1 has 80 and 90, which
  // gives 85.00; student 2 has 80, 100 and 100, so 280 / 3 = 93.33; student 3 has only 80.
  EXPECT_EQ(LinesWith(*finals, "Overall GPA:"),
            (Lines{"85.00 Overall GPA:", "93.33 Overall GPA:", "80.00 Overall GPA:"}));
}

TEST_F(GradesTest, AStudentOfPerfectGradesAveragesAHundred) {
  OnFrame([] {
    ASSERT_EQ(AddCourse("Algebra"), 0);
    ASSERT_EQ(AddCourse("Poetry"), 0);
    ASSERT_EQ(AddTeacher(kHale, "Hale", kBiology), 0);
    ASSERT_EQ(AddClass(kAlgebraClass, kAlgebra, kHale), 0);
    ASSERT_EQ(AddClass(kPoetryClass, kPoetry, kHale), 0);
    ASSERT_EQ(AddStudent(kSmith, "Smith", "Ann", kBiology), 0);
    AddGrades(kSmith, kAlgebraClass, 100, 100, 100);
    AddGrades(kSmith, kPoetryClass, 100, 100, 100);
  });
  const auto finals = Preview(FinalGrades);
  ASSERT_NE(finals, nullptr);
  // Every line of the single page is checked, including the heading, the student line with the
  // first name before the last and the padded page number.
  EXPECT_EQ(rt::report_test::TextLines(*finals),
            (Lines{"Wexmoore University", "Final Grade Report", "Ann Smith Student: 123-45-6789",
                   "Term Paper Final Grade Class Instructor Mid-Term Final",
                   "100 100 100 100.00 A Algebra Hale", "100 100 100 100.00 A Poetry Hale",
                   "100.00 Overall GPA:", "Page  1"}));
}

// Two courses of one title are two groups, each with its own description and count.
TEST_F(GradesTest, CoursesSharingATitleStayApart) {
  OnFrame([] {
    for (const char* about : {"First algebra", "Second algebra"}) {
      // The courses are added here instead of through AddCourse so that each can carry its memo;
      // the classes below refer to them as courses 1 and 2.
      ASSERT_EQ(CoursesTableRef->PrepareNewRecord(false), 0);
      CoursesTableRef->Rec().Description = "Algebra";
      CoursesTableRef->FILE->Memo().Assign(rt::Cell::OfText(about));
      ASSERT_EQ(CoursesTableRef->Insert(), 0);
    }
    ASSERT_EQ(AddTeacher(kHale, "Hale", kBiology), 0);
    ASSERT_EQ(AddClass(kAlgebraClass, 1, kHale), 0);
    ASSERT_EQ(AddClass(kLateClass, 2, kHale), 0);
    for (int32_t student = 1; student <= 3; ++student) {
      ASSERT_EQ(AddStudent(student, "S" + std::to_string(student), "", kBiology), 0);
      // Student 1 alone takes the class of the first course, and students 2 and 3 the class of the
      // second, so separate groups count 1 and 2, where grouping by title would merge them into 3.
      AddGrades(student, student == 1 ? kAlgebraClass : kLateClass, 70, 70, 70);
    }
  });
  const auto enrollment = Preview(CourseEnrollment);
  ASSERT_NE(enrollment, nullptr);
  // This report prints each course's memo, so each group's own text appears exactly once.
  EXPECT_EQ(LinesWith(*enrollment, "algebra"), (Lines{"First algebra", "Second algebra"}));
  EXPECT_EQ(LinesWith(*enrollment, "Course"),
            (Lines{"1 Students Enrolled in this Course", "2 Students Enrolled in this Course"}));
  const auto summary = Preview(EnrollSummary);
  ASSERT_NE(summary, nullptr);
  // The summary prints the shared title once for each of the two groups.
  EXPECT_EQ(LinesWith(*summary, "Algebra"), (Lines{"Algebra", "Algebra"}));
  EXPECT_EQ(LinesWith(*summary, "Course"),
            (Lines{"1 Students Enrolled in this Course", "2 Students Enrolled in this Course"}));
  const auto attendance = Preview(AttendanceSheets);
  ASSERT_NE(attendance, nullptr);
  // Attendance gives one page per class, two here.
  EXPECT_EQ(attendance->pages.size(), 2u);
}

// Grades written by another thread between two reports' slices: each report sees the
// changed and the added enrollment when it reaches them, record by record.
TEST_F(GradesTest, TwoReportsSeeWhatAFormChangesWhileTheyRead) {
  OnFrame([] {
    ASSERT_EQ(AddCourse("Algebra"), 0);
    ASSERT_EQ(AddTeacher(kHale, "Hale", kBiology), 0);
    ASSERT_EQ(AddClass(kAlgebraClass, kAlgebra, kHale), 0);
    for (int32_t student = 1; student <= 4; ++student)
      ASSERT_EQ(AddStudent(student, "S" + std::to_string(student), "", kBiology), 0);
    for (int32_t student = 1; student <= 3; ++student)
      AddGrades(student, kAlgebraClass, 80, 80, 80);
  });
  // Each slice handles one record, so the two reports interleave tick by tick; the destructor sets
  // the count back to 0 even when an assertion ends the test early.
  struct OneRowASlice {
    OneRowASlice() { ReportRowsPerSlice = 1; }
    ~OneRowASlice() { ReportRowsPerSlice = 0; }
  } slices;
  // One answer is queued for each of the two previews, so both reports can finish while the test
  // only ticks.
  driver.AnswerPreview(false);
  driver.AnswerPreview(false);
  Start(CourseEnrollment);
  Start(FinalGrades);
  Tick();  // each has printed student 1
  OnFrame([] {
    ASSERT_EQ(EnrollmentTableRef->Open(), 0);
    EnrollmentRecord& enrollment = EnrollmentTableRef->Rec();
    enrollment.StudentNumber = 2;
    enrollment.ClassNumber = kAlgebraClass;
    // The key fields are set in the buffer before the fetch, so ENR:StuSeq finds student 2's
    // enrollment in the Algebra class.
    ASSERT_EQ(EnrollmentTableRef->FetchQuietly(EnrollmentTableRef->FILE->Key("ENR:StuSeq")), 0);
    enrollment.MidtermExam = enrollment.FinalExam = enrollment.TermPaper = 100;
    ASSERT_EQ(EnrollmentTableRef->Update(), 0);
    EnrollmentTableRef->Close();
    // Student 4 is enrolled only now, after both reports have passed student 1, while the changed
    // student 2 still lies ahead of both.
    AddGrades(4, kAlgebraClass, 60, 60, 60);
  });
  // At most ten ticks, so a report that never finishes fails the size assertion instead of
  // hanging.
  for (int tick = 0; tick < 10 && Previews().size() < 2; ++tick)
    Tick();
  const auto previews = Previews();
  ASSERT_EQ(previews.size(), 2u);
  Lines counts;
  for (const auto& preview : previews) {
    SCOPED_TRACE(preview->pages->title);
    // Only the enrollment report prints counts, so both collected lines come from it, and each
    // includes student 4.
    for (const std::string& line : LinesWith(*preview->pages, "in this C"))
      counts.push_back(line);
    // Students 1 and 3 keep their 80s, student 2 shows the 100s read after the change, and student
    // 4's 60s make a D.
    EXPECT_EQ(LinesWith(*preview->pages, "80 80 80").size(), 2u);
    EXPECT_EQ(LinesWith(*preview->pages, "100.00 A").size(), 1u);
    EXPECT_EQ(LinesWith(*preview->pages, "60.00 D").size(), 1u);
  }
  EXPECT_EQ(counts,
            (Lines{"4 Students Enrolled in this Class", "4 Students Enrolled in this Course"}));
}

class CardsTest : public SchoolReportTest {
 protected:
  // The cards' photographs in card order: their place in the card and pixels, or "none".
  static Lines Photos(const rt::PageList& pages) {
    // A card owns every image whose top-left corner lies inside its box; when several do, the last
    // one listed wins.
    Lines photos;
    for (const rt::Page& page : pages.pages) {
      for (const rt::PageBox& card : rt::report_test::ItemsOf<rt::PageBox>(page)) {
        std::string photo = "none";
        for (const rt::PageImage& image : rt::report_test::ItemsOf<rt::PageImage>(page)) {
          if (image.place.y < card.place.y || image.place.y >= card.place.y + card.place.height ||
              image.place.x < card.place.x || image.place.x >= card.place.x + card.place.width)
            continue;
          // The size of the image's place comes first, then the pixel size of the decoded picture.
          photo = std::to_string(image.place.width) + "x" + std::to_string(image.place.height) +
                  " of " + std::to_string(image.picture->width) + "x" +
                  std::to_string(image.picture->height);
        }
        photos.push_back(photo);
      }
    }
    return photos;
  }
};

// Sizes at 96 pixels to the inch: 288 x 192 is 3 by 2 inches.
TEST_F(CardsTest, PhotosFitAnInchSquareAndACardWithoutOneShowsNone) {
  using rt::report_test::BmpBytes;
  OnFrame([] {
    AddCardholder(1, "A1", "Wide", BmpBytes(288, 192));
    AddCardholder(2, "A2", "None", "");
    // Undecodable bytes, like an empty photo, leave the card without an image, and the check below
    // shows that they add no message.
    AddCardholder(3, "A3", "Garbage", "these bytes are no picture");
    // 72 x 60 pixels is 0.75 x 0.625 inch and already fits, so it keeps 750 x 625; 60 x 144 is 1.5
    // inches tall and shrinks to 1000 high and 60 * 1000 / 144, about 417, wide.
    AddCardholder(4, "A4", "Small", BmpBytes(72, 60));
    AddCardholder(5, "A5", "Tall", BmpBytes(60, 144));
  });
  const auto cards = Preview(StudentIDs);
  ASSERT_NE(cards, nullptr);
  // Exactly one request was made, so the unreadable photo raised none of its own.
  EXPECT_TRUE(driver.Requests().size() == 1) << "no message about a photo";
  EXPECT_EQ(Photos(*cards), (Lines{"1000x667 of 288x192", "none", "none", "750x625 of 72x60",
                                   "417x1000 of 60x144"}));
}

TEST_F(CardsTest, ACardNamesItsStudentCutAt35AndThePlainZip) {
  OnFrame([] {
    // The first and last name together come to 20 + 1 + 20 = 41 characters; the card keeps 35,
    // which cuts the last name to 14, and the four-digit zip 2134 prints without padding.
    AddCardholder(1, "Uvwxyzabcdefghijklmn", "Abcdefghijklmnopqrst", "", 2134);
    AddCardholder(2, "O'Brien", "Zoë", "", 98765);
  });
  const auto cards = Preview(StudentIDs);
  ASSERT_NE(cards, nullptr);
  // In last-name order, across then down.
  EXPECT_EQ(rt::report_test::TextLines(cards->pages.at(0)),
            (Lines{"Wexmoore University", "Student Identification", "Zoë O'Brien", "000-00-0002",
                   "1 Main St", "Boston, MA 98765", "Wexmoore University", "Student Identification",
                   "Abcdefghijklmnopqrst Uvwxyzabcdefgh", "000-00-0001", "1 Main St",
                   "Boston, MA 2134"}));
}

}  // namespace
}  // namespace school::test
