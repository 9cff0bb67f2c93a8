// The generated school: the same for the same seed, kept while it is intact, and valid
// under every rule of the dictionary, photographs included.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "runtime/files/collation.h"
#include "runtime/image/image.h"
#include "school/dictionary/sample_data.h"
#include "tests/school/school_fixture.h"

namespace school::test {
namespace {

namespace fs = std::filesystem;

// The six data files the generator writes, in the order the dumps list them; the names keep their
// mixed case.
const std::vector<std::string> kDataFiles = {"majors.wxm",  "COURSES.WXM",  "TEACHERS.WXM",
                                             "CLASSES.WXM", "STUDENTS.WXM", "Enrollment.wxm"};

// Every stored row of a data file as text, blobs in hex, in row order.
std::vector<std::string> Dump(const fs::path& path) {
  // The file is opened read-only, and the runtime's collations are registered before any
  // statement, so that SQLite can prepare statements that name them.
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  rt::RegisterCollations(db);
  sqlite3_stmt* statement = nullptr;
  std::vector<std::string> rows;
  // Rows come in id order; if the prepare fails, for example because the table is missing, the
  // dump is empty.
  if (sqlite3_prepare_v2(db, "SELECT * FROM rz_records ORDER BY id", -1, &statement, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        // A NULL column gives a null pointer and is written as empty text; every column, the last
        // one included, ends with '|'.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        row += std::string(text != nullptr ? text : "") + "|";
      }
      rows.push_back(row);
    }
  }
  // Finalizing and closing run on every path, after a failed prepare as well.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

class SampleDataTest : public SchoolTest {
 protected:
  // A small school with 60 students, 5 majors and 3 enrollments each; ForStudents sizes the rest.
  static SchoolSize Small() {
    SchoolSize size = SchoolSize::ForStudents(60);
    size.majors = 5;
    size.enrollmentsPerStudent = 3;
    return size;
  }

  // Generates into a subdirectory and dumps every file.
  std::vector<std::string> GenerateIn(const std::string& folder, const SchoolSize& size,
                                      uint64_t seed) {
    // EnsureSchoolData writes into the current directory, so the test steps into the folder and
    // returns to dir_ before it dumps each file by its full path.
    fs::create_directory(dir_ / folder);
    fs::current_path(dir_ / folder);
    std::string error;
    EXPECT_TRUE(EnsureSchoolData(size, seed, error)) << error;
    fs::current_path(dir_);
    std::vector<std::string> all;
    for (const std::string& file : kDataFiles) {
      const std::vector<std::string> rows = Dump(dir_ / folder / file);
      // Each file's rows follow a header with its name and row count, so dumps with different
      // counts always differ.
      all.push_back(file + ": " + std::to_string(rows.size()));
      all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
  }
};

TEST_F(SampleDataTest, TheSameSeedMakesTheSameSchool) {
  const std::vector<std::string> first = GenerateIn("a", Small(), 7);
  // The same seed must give identical dumps, and seed 8 must change at least one row or count.
  EXPECT_EQ(GenerateIn("b", Small(), 7), first);
  EXPECT_NE(GenerateIn("c", Small(), 8), first);
  // The size is checked before first[0] is read; that line names the majors file with the 5 majors
  // that Small asks for.
  ASSERT_GT(first.size(), 7u);
  EXPECT_EQ(first[0], "majors.wxm: 5");
}

TEST_F(SampleDataTest, AnIntactSchoolIsKeptAndADamagedOneMadeAgain) {
  const SchoolSize size = Small();
  std::string error;
  ASSERT_TRUE(EnsureSchoolData(size, 3, error)) << error;
  const std::vector<std::string> made = Dump("STUDENTS.WXM");
  // A second call with the same size and seed leaves the intact file unwritten, as its write time
  // shows.
  const auto written = fs::last_write_time("STUDENTS.WXM");
  ASSERT_TRUE(EnsureSchoolData(size, 3, error)) << error;
  EXPECT_EQ(fs::last_write_time("STUDENTS.WXM"), written);
  OnThread([] {
    rt::FileInstance& students = *StudentsTableRef->FILE;
    ASSERT_TRUE(students.Open());
    ASSERT_TRUE(students.Set(students.Key("STU:KeyStudentNumber")));
    ASSERT_TRUE(students.Next());
    // Deleting the first student in key order damages the school; the next call must rebuild the
    // same rows from seed 3.
    ASSERT_TRUE(students.Delete());
    students.Close();
  });
  ASSERT_TRUE(EnsureSchoolData(size, 3, error)) << error;
  EXPECT_EQ(Dump("STUDENTS.WXM"), made);
}

TEST_F(SampleDataTest, AnImpossibleSizeIsRefusedAndWritesNothing) {
  SchoolSize size = Small();
  // More enrollments per student than there are classes cannot be met, and zero majors is refused
  // as well; neither call leaves any file in dir_.
  size.enrollmentsPerStudent = size.classes + 1;
  std::string error;
  EXPECT_FALSE(EnsureSchoolData(size, 1, error));
  EXPECT_FALSE(error.empty());
  size = Small();
  size.majors = 0;
  EXPECT_FALSE(EnsureSchoolData(size, 1, error));
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Read back through the dictionary's tables: every field of every record passes its
// rule, so each link finds its record; photographs decode.
TEST_F(SampleDataTest, EveryRecordPassesTheDictionarysRules) {
  const SchoolSize size = Small();
  std::string error;
  ASSERT_TRUE(EnsureSchoolData(size, 11, error)) << error;
  std::vector<std::pair<std::string, int64_t>> counts;
  int invalid = 0;
  int photographs = 0;
  int undecodable = 0;
  OnThread([&] {
    for (fw::FileManager* table :
         std::vector<fw::FileManager*>{MajorsTableRef, CoursesTableRef, TeachersTableRef,
                                       ClassesTableRef, StudentsTableRef, EnrollmentTableRef}) {
      ASSERT_EQ(table->EnsureInUse(fw::UseUntilThreadEnds), fw::LevelContinue);
      rt::FileInstance& file = *table->FILE;
      // Each table is read through its first key, and its count must equal the size, so no record
      // is missing from that key.
      ASSERT_TRUE(file.Set(file.Key(1)));
      int64_t read = 0;
      while (file.Next()) {
        ++read;
        invalid += table->ValidateRecord(false) != fw::LevelContinue ? 1 : 0;
        // Only students carry photographs, and an empty blob is a student without one.
        if (table != StudentsTableRef || file.Blob().empty()) continue;
        ++photographs;
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.Blob().data());
        undecodable += rt::DecodeImage(std::span(bytes, file.Blob().size())) ? 0 : 1;
      }
      counts.emplace_back(file.Label(), read);
    }
  });
  EXPECT_EQ(invalid, 0);
  EXPECT_EQ(undecodable, 0);
  // More than half of the 60 students must have a photograph.
  EXPECT_GT(photographs, size.students / 2);
  // Read through each primary key: no record is left out of it for a number 0.
  EXPECT_EQ(counts,
            (std::vector<std::pair<std::string, int64_t>>{{"Majors", size.majors},
                                                          {"Courses", size.courses},
                                                          {"Teachers", size.teachers},
                                                          {"Classes", size.classes},
                                                          {"Students", size.students},
                                                          {"Enrollment", size.Enrollments()}}));
  // No message reached the display during any of the reads or validations.
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SampleDataTest, APlaceholderPhotoIsWrittenWhenThereIsNoneAndKeptOtherwise) {
  std::string error;
  ASSERT_TRUE(EnsurePlaceholderPhoto(error)) << error;
  const auto image = rt::DecodeImageFile(kPlaceholderPhotoName);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 64);
  EXPECT_EQ(image->height, 80);
  { std::ofstream(kPlaceholderPhotoName, std::ios::trunc) << "mine"; }
  ASSERT_TRUE(EnsurePlaceholderPhoto(error)) << error;
  std::ifstream kept(kPlaceholderPhotoName);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
}

}  // namespace
}  // namespace school::test
