// A populated school for benchmarks, tests and anyone who wants to try the program: majors,
// courses, teachers, classes, students with photographs and enrollments with grades, the
// same for the same size and seed, written into the dictionary's files.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace school {

struct StudentRecord;

struct SchoolSize {
  int32_t students = 100'000;
  int32_t enrollmentsPerStudent = 10;  // at most the number of classes
  int32_t classes = 20'000;
  int32_t courses = 2'000;
  int32_t teachers = 1'000;
  int32_t majors = 40;

  // The default proportions around a number of students.
  static SchoolSize ForStudents(int32_t students);
  int64_t Enrollments() const { return int64_t{students} * enrollmentsPerStudent; }
};

// A student as plain data: what the generator writes, and what a benchmark adds through
// the driver and through raw SQLite alike.
struct StudentValues {
  int32_t number = 0;
  std::string firstName;
  std::string lastName;
  std::string address;
  std::string address2;
  std::string city;
  std::string state;
  int32_t zip = 0;
  std::string telephone;
  int32_t major = 0;
  int32_t gradYear = 0;
  std::string photograph;  // a small BMP image; empty for the few students without one
};

StudentValues MakeStudent(std::mt19937_64& random, int32_t number, const SchoolSize& size);
// The record's fields; the photograph goes into the file's blob, not the record.
void FillStudent(StudentRecord& record, const StudentValues& values);

// Leaves the working directory holding the school of this size and seed: kept when its
// stamp ("school.stamp") and record counts agree, else made again in transactions of 1000
// records. The calling thread's files are closed afterwards. False with the reason when
// the size is impossible or the driver fails.
bool EnsureSchoolData(const SchoolSize& size, uint64_t seed, std::string& error);

// The picture the student form shows and stores for a new student, read from the working
// directory under this name.
inline constexpr char kPlaceholderPhotoName[] = "NoPhoto.BMP";

// Writes a placeholder portrait (a grey silhouette, a 24-bit BMP) under
// kPlaceholderPhotoName unless the working directory holds a file of that name already,
// which is kept whatever it is. False with the reason when it cannot be written.
bool EnsurePlaceholderPhoto(std::string& error);

}  // namespace school
