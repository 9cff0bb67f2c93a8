// School data of any size for the file benchmarks: made from a seed through the file
// driver, in the files the tests' fixture declares, and kept while size and seed stay.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "tests/runtime/files/school_files.h"

namespace bench {

struct SchoolSize {
  int32_t students = 100'000;
  int32_t enrollmentsPerStudent = 10;
  int32_t classes = 20'000;
  int32_t courses = 2'000;
  int32_t teachers = 1'000;
  int32_t majors = 40;

  // The default proportions around a number of students.
  static SchoolSize ForStudents(int32_t students);
  int64_t Enrollments() const { return int64_t{students} * enrollmentsPerStudent; }
};

// A student as plain data: what the add benchmark writes through the driver and raw.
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
};

StudentValues MakeStudent(std::mt19937_64& random, int32_t number, const SchoolSize& size);
void FillStudent(school::StudentRecord& record, const StudentValues& values);

// /dev/shm when present (data in memory), else the system's temporary directory.
std::filesystem::path DefaultDataRoot();

// Leaves the working directory holding the data of this size and seed: kept when its
// stamp and record counts agree, else made again in transactions of 1000 records.
// The files are closed afterwards. False with the reason when the driver fails.
bool EnsureSchoolData(const SchoolSize& size, uint64_t seed, std::string& error);

}  // namespace bench
