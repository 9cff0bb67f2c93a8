// Writes a populated school into the working directory, to try the program on real data:
//   make_school [students] [seed]
// Without arguments: 1000 students, seed 1. Existing data of the same size and seed is kept.
// The placeholder picture a new student is given is written too, unless one is there.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "school/dictionary/sample_data.h"

namespace {

constexpr int32_t kDefaultStudents = 1000;
constexpr uint64_t kDefaultSeed = 1;
constexpr int32_t kMostStudents = 10'000'000;

bool ReadArgument(const char* text, int64_t lowest, int64_t highest, int64_t& value) {
  char* end = nullptr;
  const long long read = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || read < lowest || read > highest) return false;
  value = read;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t students = kDefaultStudents;
  int64_t seed = kDefaultSeed;
  if (argc > 3 || (argc > 1 && !ReadArgument(argv[1], 1, kMostStudents, students)) ||
      (argc > 2 && !ReadArgument(argv[2], 0, INT64_MAX, seed))) {
    std::fprintf(stderr, "usage: make_school [students 1..%d] [seed]\n", kMostStudents);
    return 2;
  }
  const school::SchoolSize size = school::SchoolSize::ForStudents(static_cast<int32_t>(students));
  std::string error;
  if (!school::EnsureSchoolData(size, static_cast<uint64_t>(seed), error) ||
      !school::EnsurePlaceholderPhoto(error)) {
    std::fprintf(stderr, "make_school: %s\n", error.c_str());
    return 1;
  }
  std::printf("make_school: %d students, %lld enrollments\n", size.students,
              static_cast<long long>(size.Enrollments()));
  return 0;
}
