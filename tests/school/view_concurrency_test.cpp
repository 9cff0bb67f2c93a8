// Two threads reading one view declaration through their own instances, and the
// primary records a view reads ahead dropped when a write touches their file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/cursor.h"
#include "runtime/files/view.h"
#include "runtime/text/date_time.h"
#include "school/dictionary/files.h"
#include "tests/runtime/files/writer_threads.h"
#include "tests/school/school_views.h"

namespace school::test {
namespace {

using rt::test::InvalidationCase;
using Rows = std::vector<std::string>;

struct NumberedStudents {
  using Record = StudentRecord;
  static const rt::FileDeclaration& Declaration() { return Students(); }
  static constexpr const char* kNumberKey = "STU:KeyStudentNumber";
  static constexpr const char* kPath = "STUDENTS.WXM";
};

class ViewThreadsTest : public rt::test::WriterThreadsTest<NumberedStudents> {
 protected:
  // Students 10, 20 ... to `last`, and a view over them in number order.
  static rt::ViewInstance& NumbersView(int last) {
    std::filesystem::remove("STUDENTS.WXM");
    EXPECT_TRUE(rt::ThreadFile(Students()).Open()) << rt::ErrorText();
    for (int n = 10; n <= last; n += 10)
      AddNumber(n);
    rt::ViewInstance& view = rt::ThreadView(StudentIDsView());
    EXPECT_TRUE(view.Open()) << rt::ErrorText();
    view.SetOrder("+STU:NUMBER");
    EXPECT_TRUE(view.Set()) << rt::ErrorText();
    return view;
  }

  static std::vector<int> ReadNumbers(rt::ViewInstance& view, int count = -1) {
    std::vector<int> numbers;
    while (count-- != 0 && view.Next())
      numbers.push_back(rt::ThreadFile(Students()).BufferAs<StudentRecord>().Number);
    return numbers;
  }

  static void RenameStudent2FromAnotherProcess() {
    RawSql("STUDENTS.WXM", "UPDATE rz_records SET LASTNAME = 'Renamed' WHERE NUMBER = 2");
  }

  static void RenameMajor1FromAnotherProcess() {
    RawSql("majors.wxm", "UPDATE rz_records SET DESCRIPTION = 'Renamed' WHERE NUMBER = 1");
  }
};

TEST_F(ViewThreadsTest, ReadAheadIsDroppedWhenAWriteTouchesThePrimaryFile) {
  const auto elsewhere = [](std::function<void()> work) { return [work] { OnOtherThread(work); }; };
  const InvalidationCase cases[] = {
      {"insert ahead", elsewhere([] { AddNumber(35); }), {30, 35, 40, 50}},
      {"delete ahead", elsewhere([] { ChangeNumber(40, 0); }), {30, 50}},
      {"change ahead to behind", elsewhere([] { ChangeNumber(30, 5); }), {40, 50}},
      {"insert behind", elsewhere([] { AddNumber(15); }), {30, 40, 50}},
      {"this thread deletes ahead", [] { ChangeNumber(40, 0); }, {30, 50}},
      {"this thread inserts ahead", [] { AddNumber(45); }, {30, 40, 45, 50}},
  };
  // Read as batches grow (10 alone, then 20 and 30), and with every row expected, so that
  // the first read reads them all ahead.
  for (const bool expecting : {false, true}) {
    for (const InvalidationCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (expecting ? ", every row expected" : ""));
      rt::ViewInstance& view = NumbersView(50);
      if (expecting) view.ExpectRows(5);
      ASSERT_EQ(ReadNumbers(view, 2), (std::vector<int>{10, 20}));
      c.change();
      EXPECT_EQ(ReadNumbers(view), c.expectedAfter);
      EXPECT_EQ(rt::ErrorCode(), rt::RecordNotAvailable);
      rt::CloseThreadFiles();
    }
  }
}

TEST_F(ViewThreadsTest, AnotherProcessesCommitShowsInAViewAfterTheBatchAge) {
  long now = 100000;
  rt::SetTimeSource([&now] { return rt::LocalTime{{2024, 1, 2}, now}; });
  rt::ViewInstance& view = NumbersView(80);
  ASSERT_EQ(ReadNumbers(view, 4), (std::vector<int>{10, 20, 30, 40}));  // batches 1, 2, 4
  ASSERT_NO_FATAL_FAILURE(Commit45FromAnotherProcess());
  now += rt::kBatchAgeHundredths + 1;
  EXPECT_EQ(ReadNumbers(view), (std::vector<int>{45, 50, 60, 70, 80}));
}

// A batch reaching the end of the range answers that nothing follows the last row while
// it is fresh: a record added after the last row shows as one added inside the batch.
TEST_F(ViewThreadsTest, ABatchReachingTheEndStillShowsRecordsAddedAfterTheLastRow) {
  long now = 100000;
  rt::SetTimeSource([&now] { return rt::LocalTime{{2024, 1, 2}, now}; });
  const auto elsewhere = [](std::function<void()> work) { return [work] { OnOtherThread(work); }; };
  const InvalidationCase cases[] = {
      {"another thread adds after the last", elsewhere([] { AddNumber(60); }), {60}},
      {"this thread adds after the last", [] { AddNumber(60); }, {60}},
      {"another thread deletes the last", elsewhere([] { ChangeNumber(50, 0); }), {}},
      {"another process adds after the last, read after the batch age",
       [&now] {
         RawSql("STUDENTS.WXM",
                "INSERT INTO rz_records(id, version, NUMBER, LASTNAME) VALUES(100, 1, 60, 'X')");
         now += rt::kBatchAgeHundredths + 1;
       },
       {60}},
  };
  // Every row expected: the first read reads them all and the end of the range. Read up to
  // the last row, or up to the one before it.
  for (const int read : {5, 4}) {
    for (const InvalidationCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(read) + " rows read before");
      rt::ViewInstance& view = NumbersView(50);
      view.ExpectRows(5);
      ASSERT_EQ(ReadNumbers(view, read).size(), static_cast<std::size_t>(read));
      c.change();
      std::vector<int> expected = c.expectedAfter;
      if (read == 4 && std::string(c.what).find("deletes") == std::string::npos)
        expected.insert(expected.begin(), 50);
      EXPECT_EQ(ReadNumbers(view), expected);
      EXPECT_EQ(rt::ErrorCode(), rt::RecordNotAvailable);
      rt::CloseThreadFiles();
    }
  }
}

// A reader coming back after a pause past the batch age reads ahead from one row again:
// a commit made after that row shows at once, not after the rows a full batch would hold.
TEST_F(ViewThreadsTest, AViewResumingAfterAPauseReadsAheadAgainFromOneRow) {
  long now = 100000;
  rt::SetTimeSource([&now] { return rt::LocalTime{{2024, 1, 2}, now}; });
  rt::ViewInstance& view = NumbersView(80);
  ASSERT_EQ(ReadNumbers(view, 3), (std::vector<int>{10, 20, 30}));  // batches 1, 2
  now += rt::kBatchAgeHundredths + 1;
  ASSERT_EQ(ReadNumbers(view, 1), (std::vector<int>{40}));
  ASSERT_NO_FATAL_FAILURE(Commit45FromAnotherProcess());
  EXPECT_EQ(ReadNumbers(view), (std::vector<int>{45, 50, 60, 70, 80}));
}

// A last name written through the calling thread's files.
template <typename RecordType>
void Rename(const rt::FileDeclaration& declaration, const char* key, int number, const char* name) {
  rt::FileInstance& file = rt::ThreadFile(declaration);
  file.BufferAs<RecordType>().Number = number;
  ASSERT_TRUE(file.Get(file.Key(key))) << rt::ErrorText();
  file.BufferAs<RecordType>().LastName = name;
  ASSERT_TRUE(file.Put()) << rt::ErrorText();
}

void RenameStudent2() {
  Rename<StudentRecord>(Students(), "STU:KeyStudentNumber", 2, "Renamed");
}

void RenameTeacher10() {
  Rename<TeacherRecord>(Teachers(), "TEA:KeyTeacherNumber", 10, "Renamed");
}

// Each case over a school made afresh in the emptied directory.
void FreshSchool() {
  rt::CloseThreadFiles();
  for (const auto& entry : std::filesystem::directory_iterator("."))
    std::filesystem::remove(entry.path());
  ASSERT_NO_FATAL_FAILURE(OpenAllFiles());
  ASSERT_NO_FATAL_FAILURE(AddSchool());
}

void OnThreadWithAllFiles(const std::function<void()>& work) {
  std::thread([&] {
    OpenAllFiles();
    work();
    rt::CloseThreadFiles();
  }).join();
}

// The third row (class 1000, student 2) was read ahead with its class and student when
// the second was read, and shares the second's teacher: each shows what was written to
// it after the second row was read.
TEST_F(ViewThreadsTest, JoinedRecordsShowWritesMadeAfterTheRowBefore) {
  long now = 100000;
  rt::SetTimeSource([&now] { return rt::LocalTime{{2024, 1, 2}, now}; });
  struct JoinCase {
    const char* what;
    std::function<void()> change;
    const char* expected;
  };
  const JoinCase cases[] = {
      {"this thread renames the teacher", RenameTeacher10, "1000|2|Renamed|baker"},
      {"another thread renames the teacher", [] { OnThreadWithAllFiles(RenameTeacher10); },
       "1000|2|Renamed|baker"},
      {"this thread renames the student", RenameStudent2, "1000|2|Smith|Renamed"},
      {"another thread renames the student", [] { OnThreadWithAllFiles(RenameStudent2); },
       "1000|2|Smith|Renamed"},
      {"another thread deletes the student", [] { OnOtherThread([] { ChangeNumber(2, 0); }); },
       "1000|2|Smith|"},
      {"another process renames the student, shown after the batch age",
       [&now] {
         RenameStudent2FromAnotherProcess();
         now += rt::kBatchAgeHundredths + 1;
       },
       "1000|2|Smith|Renamed"},
  };
  const std::vector<std::string> labels = {"ENR:ClassNumber", "ENR:StudentNumber", "TEA:LASTNAME",
                                           "STU:LASTNAME"};
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(FreshSchool());
    rt::ViewInstance& view = rt::ThreadView(ClassSchedules1View());
    ASSERT_TRUE(view.Open()) << rt::ErrorText();
    view.SetOrder("+ENR:ClassNumber,+ENR:StudentNumber");
    ASSERT_TRUE(view.Set()) << rt::ErrorText();
    ASSERT_TRUE(view.Next()) << rt::ErrorText();  // class 0 alone, then two rows
    ASSERT_TRUE(view.Next()) << rt::ErrorText();
    ASSERT_EQ(Values(labels), "1000|1|Smith|Adams");
    ASSERT_NO_FATAL_FAILURE(c.change());
    ASSERT_TRUE(view.Next()) << rt::ErrorText();
    EXPECT_EQ(Values(labels), c.expected);
  }
  rt::CloseThreadFiles();
}

void RenameMajor1() {
  rt::FileInstance& file = rt::ThreadFile(Majors());
  file.BufferAs<MajorRecord>().Number = 1;
  ASSERT_TRUE(file.Get(file.Key("MAJ:KeyNumber"))) << rt::ErrorText();
  file.BufferAs<MajorRecord>().Description = "Renamed";
  ASSERT_TRUE(file.Put()) << rt::ErrorText();
}

// Twenty more students of major 1, so that a reading by major meets long runs of them.
void AddMathStudents() {
  rt::FileInstance& file = rt::ThreadFile(Students());
  for (int n = 1; n <= 20; ++n) {
    file.Clear();
    file.BufferAs<StudentRecord>().Number = 100 + n;
    file.BufferAs<StudentRecord>().LastName = "Math" + std::to_string(100 + n);
    file.BufferAs<StudentRecord>().Major = 1;
    ASSERT_TRUE(file.Add()) << rt::ErrorText();
  }
}

// Once a reading has met long runs of students of one major, the view looks the major up
// once per run, in a statement of its own, instead of in each student's statement; the
// lookup serves the run only while no write has touched the majors since, whoever made it,
// and the file is the one it was read from.
TEST_F(ViewThreadsTest, AJoinLookedUpOncePerRunShowsWritesMadeAfterARow) {
  long now = 100000;
  rt::SetTimeSource([&now] { return rt::LocalTime{{2024, 1, 2}, now}; });
  struct RunCase {
    const char* what;
    std::function<void()> change;
    const char* expected;
  };
  const RunCase cases[] = {
      {"nothing written", [] {}, "Math102|Math"},
      {"this thread renames the major", RenameMajor1, "Math102|Renamed"},
      {"another thread renames the major", [] { OnThreadWithAllFiles(RenameMajor1); },
       "Math102|Renamed"},
      {"another process renames the major, shown after the batch age",
       [&now] {
         RenameMajor1FromAnotherProcess();
         now += rt::kBatchAgeHundredths + 1;
       },
       "Math102|Renamed"},
      {"the file closed, renamed by another process and opened again",
       [] {
         rt::ThreadFile(Majors()).Close();
         RenameMajor1FromAnotherProcess();
         ASSERT_TRUE(rt::ThreadFile(Majors()).Open()) << rt::ErrorText();
       },
       "Math102|Renamed"},
  };
  const std::vector<std::string> labels = {"STU:LASTNAME", "MAJ:DESCRIPTION"};
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(FreshSchool());
    ASSERT_NO_FATAL_FAILURE(AddMathStudents());
    rt::ViewInstance& view = rt::ThreadView(BrowseStudentsView());
    ASSERT_TRUE(view.Open()) << rt::ErrorText();
    view.SetOrder("+STU:Major,+STU:LASTNAME");
    ASSERT_EQ(ReadRows(view, labels).size(), 24u);
    ASSERT_TRUE(view.Set()) << rt::ErrorText();
    ASSERT_EQ(view.StatementTexts()[0].find("JOIN"), std::string::npos);
    while (view.Next() && Values(labels) != "Math101|Math") {
    }
    ASSERT_EQ(Values(labels), "Math101|Math");
    ASSERT_NO_FATAL_FAILURE(c.change());
    ASSERT_TRUE(view.Next()) << rt::ErrorText();
    EXPECT_EQ(Values(labels), c.expected);
    view.Close();
  }
  rt::CloseThreadFiles();
}

// Students whose majors alternate keep their majors read in their own statement.
TEST_F(ViewThreadsTest, AJoinWhoseLinksChangeFromRecordToRecordStaysInItsParentsStatement) {
  OpenAllFiles();
  rt::FileInstance& file = rt::ThreadFile(Students());
  for (int n = 1; n <= 20; ++n) {
    file.Clear();
    file.BufferAs<StudentRecord>().Number = 100 + n;
    file.BufferAs<StudentRecord>().LastName = "S" + std::to_string(100 + n);
    file.BufferAs<StudentRecord>().Major = 1 + n % 2;
    ASSERT_TRUE(file.Add()) << rt::ErrorText();
  }
  rt::ViewInstance& view = rt::ThreadView(BrowseStudentsView());
  ASSERT_TRUE(view.Open()) << rt::ErrorText();
  view.SetOrder("+STU:LASTNAME");
  ASSERT_EQ(ReadRows(view, {"STU:LASTNAME"}).size(), 20u);
  ASSERT_TRUE(view.Set()) << rt::ErrorText();
  EXPECT_NE(view.StatementTexts()[0].find("JOIN"), std::string::npos);
  rt::CloseThreadFiles();
}

// The enrollment of student in class, fetched through the calling thread's files.
void FetchEnrollment(int student, int klass) {
  rt::FileInstance& file = rt::ThreadFile(Enrollment());
  file.BufferAs<EnrollmentRecord>().StudentNumber = student;
  file.BufferAs<EnrollmentRecord>().ClassNumber = klass;
  ASSERT_TRUE(file.Get(file.Key("ENR:StuSeq"))) << rt::ErrorText();
}

// Class 1000's enrollments are one join's matches, looked up together when its first
// row is read: writes to the later ones made after that row show when they are reached,
// in both directions, as a re-seek on the join's key would show them.
TEST_F(ViewThreadsTest, AJoinsLaterMatchesShowWritesMadeAfterAnEarlierOne) {
  const auto elsewhere = [](std::function<void()> work) {
    return [work] { OnThreadWithAllFiles(work); };
  };
  const auto enrol = [](int student) {
    return [student] {
      rt::FileInstance& file = rt::ThreadFile(Enrollment());
      file.Clear();
      file.BufferAs<EnrollmentRecord>().StudentNumber = student;
      file.BufferAs<EnrollmentRecord>().ClassNumber = 1000;
      ASSERT_TRUE(file.Add()) << rt::ErrorText();
    };
  };
  const auto withdraw = [](int student) {
    return [student] {
      FetchEnrollment(student, 1000);
      ASSERT_TRUE(rt::ThreadFile(Enrollment()).Delete()) << rt::ErrorText();
    };
  };
  const auto grade = [](int student) {
    return [student] {
      FetchEnrollment(student, 1000);
      rt::ThreadFile(Enrollment()).BufferAs<EnrollmentRecord>().MidtermExam = 99;
      ASSERT_TRUE(rt::ThreadFile(Enrollment()).Put()) << rt::ErrorText();
    };
  };
  struct JoinCase {
    const char* what;
    bool backward;  // from the end: class 1000's student 2 read first
    std::function<void()> change;
    Rows after;
  };
  const JoinCase cases[] = {
      {"another thread enrols a student after",
       false,
       elsewhere(enrol(3)),
       {"1000|2|20", "1000|3|0", "1001|3|30", "1002|1|10", "1002|2|20"}},
      {"another thread withdraws the next student",
       false,
       elsewhere(withdraw(2)),
       {"1001|3|30", "1002|1|10", "1002|2|20"}},
      {"another thread grades the next student",
       false,
       elsewhere(grade(2)),
       {"1000|2|99", "1001|3|30", "1002|1|10", "1002|2|20"}},
      {"this thread enrols a student after",
       false,
       enrol(3),
       {"1000|2|20", "1000|3|0", "1001|3|30", "1002|1|10", "1002|2|20"}},
      {"another thread withdraws the student read",
       false,
       elsewhere(withdraw(1)),
       {"1000|2|20", "1001|3|30", "1002|1|10", "1002|2|20"}},
      {"backward, another thread withdraws the next student", true, elsewhere(withdraw(1)), {}},
      {"backward, another thread grades the next student",
       true,
       elsewhere(grade(1)),
       {"1000|1|99"}},
  };
  const std::vector<std::string> labels = {"ENR:ClassNumber", "ENR:StudentNumber",
                                           "ENR:MidtermExam"};
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(FreshSchool());
    rt::ViewInstance& view = rt::ThreadView(AttendanceSheetsView());
    ASSERT_TRUE(view.Open()) << rt::ErrorText();
    view.SetOrder("+COU:DESCRIPTION");
    view.SetFilter("ENR:StudentNumber <> 0");
    ASSERT_TRUE(view.Set()) << rt::ErrorText();
    const std::string first = c.backward ? "1000|2|20" : "1000|1|10";
    while ((c.backward ? view.Previous() : view.Next()) && Values(labels) != first) {
    }
    ASSERT_EQ(Values(labels), first);
    ASSERT_NO_FATAL_FAILURE(c.change());
    Rows after;
    while (c.backward ? view.Previous() : view.Next())
      after.push_back(Values(labels));
    EXPECT_EQ(after, c.after);
  }
  rt::CloseThreadFiles();
}

// Each thread has its own buffers, filter and reading point, so interleaved reads of the
// same view on two threads never disturb each other.
TEST_F(ViewThreadsTest, TwoThreadsReadOneViewWithoutDisturbingEachOther) {
  OpenAllFiles();
  AddSchool();
  rt::CloseThreadFiles();
  const auto reader = [](const char* filter, const Rows& expected, std::vector<int>& failures) {
    OpenAllFiles();
    rt::ViewInstance& view = rt::ThreadView(AttendanceSheetsView());
    ASSERT_TRUE(view.Open());
    view.SetOrder("+COU:DESCRIPTION");
    view.SetFilter(filter);
    for (int round = 0; round < 200; ++round) {
      if (ReadRows(view, {"CLA:ClassNumber", "ENR:StudentNumber"}) != expected)
        failures.push_back(round);
    }
    rt::CloseThreadFiles();
    EXPECT_FALSE(rt::HasThreadView(AttendanceSheetsView()));
  };
  std::vector<int> failuresA;
  std::vector<int> failuresB;
  std::thread a(reader, "ENR:StudentNumber <> 0",
                Rows{"1000|1", "1000|2", "1001|3", "1002|1", "1002|2"}, std::ref(failuresA));
  std::thread b(reader, "CLA:ClassNumber = 0 OR ENR:StudentNumber = 0", Rows{"1003|0", "0|0"},
                std::ref(failuresB));
  a.join();
  b.join();
  EXPECT_TRUE(failuresA.empty());
  EXPECT_TRUE(failuresB.empty());
}

// A thread that ends without closing leaves nothing behind (the sanitizers check).
TEST_F(ViewThreadsTest, AThreadEndingWithAnOpenViewClosesIt) {
  OpenAllFiles();
  AddSchool();
  rt::CloseThreadFiles();
  std::thread([] {
    OpenAllFiles();
    rt::ViewInstance& view = rt::ThreadView(FinalGradesView());
    ASSERT_TRUE(view.Open());
    view.SetFilter("ENR:StudentNumber <> 0");
    ASSERT_TRUE(view.Set());
    ASSERT_TRUE(view.Next());
  }).join();
  EXPECT_FALSE(rt::HasThreadView(FinalGradesView()));
}

}  // namespace
}  // namespace school::test
