// The program over a generated school: every thread reads it through its own dictionary,
// finds every enrollment valid, and the program's run leaves the data as it was.
#include <filesystem>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "school/dictionary/sample_data.h"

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

}  // namespace
}  // namespace school::test
