/*
 * Builds a repeatable sample school from a size and a seed, and a placeholder photograph.
 * EnsureSchoolData compares a stamp file's text and the files' record counts with what the
 * arguments would produce, and it keeps the files only when both match. Otherwise it deletes the
 * six physical files and the stamp, adds majors, courses, teachers, classes, students and
 * enrollments through a BatchWriter, and writes the stamp only after everything commits. Every
 * drawn value comes from one mt19937_64 seeded once, in a fixed order, so the same seed and
 * generator version give the same records.
 */
#include "school/dictionary/sample_data.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/files/transaction.h"
#include "school/dictionary/files.h"

namespace school {
namespace {

// Part of the stamp: a change to what is generated must make old data stale.
constexpr int kGeneratorVersion = 2;
// BatchWriter commits after this many adds. For 2,500 adds, commits follow the 1,000th and 2,000th
// adds, and Generate's final Commit covers the last 500.
constexpr int kBatchRecords = 1000;
// A relative path, so the stamp is read and written in the current working directory.
constexpr const char* kStampName = "school.stamp";

using Names = std::vector<std::string_view>;

// Forty subjects: MajorName cycles through them, and courses draw one at random.
const Names kSubjects = {
    "Accounting", "Anthropology", "Architecture", "Art History", "Astronomy",   "Biochemistry",
    "Biology",    "Botany",       "Chemistry",    "Classics",    "Computing",   "Dance",
    "Economics",  "Education",    "Engineering",  "English",     "Finance",     "French",
    "Geography",  "Geology",      "German",       "History",     "Journalism",  "Latin",
    "Law",        "Linguistics",  "Management",   "Marketing",   "Mathematics", "Medicine",
    "Music",      "Nursing",      "Philosophy",   "Physics",     "Politics",    "Psychology",
    "Sociology",  "Spanish",      "Statistics",   "Theatre"};
const Names kFirstNames = {"Ada",   "Alan",  "Beatrix", "Boris", "Carla",   "Chen",  "Dmitri",
                           "Edith", "Emil",  "Fatima",  "Felix", "Greta",   "Hugo",  "Ingrid",
                           "Ivan",  "Jamal", "Jonas",   "Kai",   "Lena",    "Luis",  "Maya",
                           "Nils",  "Olga",  "Omar",    "Paula", "Quentin", "Rosa",  "Sami",
                           "Tove",  "Ugo",   "Vera",    "Wim",   "Xenia",   "Yusuf", "Zoe"};
const Names kSyllables = {"an",  "bel", "cor", "dan", "el",  "far", "gar", "hol",
                          "is",  "jen", "kar", "lin", "mor", "nor", "ost", "par",
                          "qui", "ros", "sel", "tor", "ul",  "ven", "wil", "yar"};
// Some prefixes end in a space, so "Van " with the stem "Dancor" gives "Van Dancor".
const Names kPrefixes = {"Mc", "Mac", "O'", "De", "Van ", "St. "};
// Names outside ASCII, so the folding collation leaves its fast path now and then.
const Names kAccented = {"Müller", "Åberg",   "Öztürk", "Núñez",    "Şahin",
                         "Čapek",  "Ærøskov", "Straße", "Ångström", "Élie"};
const Names kStreets = {"Oak St",  "Elm Ave", "Mill Rd", "High St",
                        "Park Ln", "Lake Dr", "Hill Rd", "Church St"};
const Names kCities = {"Springfield", "Riverton", "Lakeside", "Fairview",
                       "Greenville",  "Kingston", "Ashford",  "Brookfield"};
const Names kStates = {"CA", "NY", "TX", "WA", "OR", "MA", "IL", "FL"};
const Names kSlots = {"MWF 08:00-08:50", "MWF 10:00-10:50", "MWF 13:00-13:50",
                      "TTh 09:30-10:45", "TTh 14:00-15:15", "W 18:00-20:50"};
const Names kLevels = {"Introduction to", "Principles of", "Topics in", "Advanced", "Seminar in"};

// Both ends are included; each call builds a new distribution over the shared engine.
int32_t Between(std::mt19937_64& random, int32_t low, int32_t high) {
  return std::uniform_int_distribution<int32_t>(low, high)(random);
}

// Draws 1 to 100, so Chance(random, 3) is true for 3 of the 100 outcomes; 0 is never true and 100
// is always true.
bool Chance(std::mt19937_64& random, int percent) {
  return Between(random, 1, 100) <= percent;
}

// Every list in this file has at least one entry, so the upper bound is never below zero.
std::string_view Pick(std::mt19937_64& random, const Names& names) {
  return names[Between(random, 0, static_cast<int32_t>(names.size()) - 1)];
}

// Only bytes below 0x80 are converted, so the bytes of a UTF-8 multibyte character are never
// altered. The cast to int is non-negative for those bytes.
std::string AsciiCase(std::string text, int (*convert)(int)) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(convert(c));
  }
  return text;
}

// Mixed case: mostly capitalised, some upper or lower case, a few prefixed or accented.
std::string LastName(std::mt19937_64& random) {
  // About 3% of names come from kAccented unchanged, with no prefix and no change of case.
  if (Chance(random, 3)) return std::string(Pick(random, kAccented));
  std::string stem;
  for (int n = Between(random, 2, 3); n > 0; --n)
    stem += Pick(random, kSyllables);
  // The stem is capitalised before any prefix is added, giving forms such as "McDancor".
  stem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[0])));
  std::string name = Chance(random, 15) ? std::string(Pick(random, kPrefixes)) + stem : stem;
  // A draw of 1–8 (8%) makes the whole name upper case, 9–12 (4%) lower case, and the rest keep
  // the built casing, such as "MCDANCOR", "mcdancor" or "McDancor".
  const int casing = Between(random, 1, 100);
  if (casing <= 8) return AsciiCase(std::move(name), std::toupper);
  if (casing <= 12) return AsciiCase(std::move(name), std::tolower);
  return name;
}

std::string FirstName(std::mt19937_64& random) {
  const std::string name(Pick(random, kFirstNames));
  return Chance(random, 5) ? AsciiCase(name, std::toupper) : name;
}

std::string Address(std::mt19937_64& random) {
  return std::to_string(Between(random, 1, 9999)) + " " + std::string(Pick(random, kStreets));
}

std::string Telephone(std::mt19937_64& random) {
  return "555-" + std::to_string(Between(random, 100, 999)) + "-" +
         std::to_string(Between(random, 1000, 9999));
}

// Writes the low byte first, one byte per step. The caller must have sized the string already; for
// example, 54 written in 4 bytes at offset 10 fills offsets 10 to 13.
void PutLittleEndian(std::string& bytes, std::size_t at, uint32_t value, int size) {
  for (int n = 0; n < size; ++n)
    bytes[at + static_cast<std::size_t>(n)] = static_cast<char>((value >> (8 * n)) & 0xFF);
}

struct Colour {
  uint8_t red, green, blue;
};

Colour PickColour(std::mt19937_64& random, const std::array<Colour, 4>& colours) {
  return colours[static_cast<std::size_t>(Between(random, 0, 3))];
}

// An uncompressed 24-bit BMP of `width` by `height`, each pixel coloured by `at` (x, y from
// the top left).
template <typename At>
std::string Bitmap(int width, int height, At at) {
  constexpr int kHeaderBytes = 54;
  // Each row is padded to a multiple of four bytes. A width of 8 gives 24 bytes with no padding,
  // and a width of 10 gives (30+3)/4*4 = 32.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const int size = kHeaderBytes + rowBytes * height;
  // Header bytes that are never written stay zero, which includes the compression field at offset
  // 30 (none) and the palette counts.
  std::string bytes(static_cast<std::size_t>(size), '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLittleEndian(bytes, 2, static_cast<uint32_t>(size), 4);
  PutLittleEndian(bytes, 10, kHeaderBytes, 4);
  PutLittleEndian(bytes, 14, 40, 4);  // the info header's size
  PutLittleEndian(bytes, 18, static_cast<uint32_t>(width), 4);
  PutLittleEndian(bytes, 22, static_cast<uint32_t>(height), 4);  // positive: bottom row first
  PutLittleEndian(bytes, 26, 1, 2);                              // planes
  PutLittleEndian(bytes, 28, 24, 2);                             // bits per pixel
  PutLittleEndian(bytes, 34, static_cast<uint32_t>(rowBytes * height), 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Colour pixel = at(x, y);
      const auto place =
          static_cast<std::size_t>(kHeaderBytes + (height - 1 - y) * rowBytes + x * 3);
      // BMP stores each pixel's bytes in the order blue, green, red.
      bytes[place] = static_cast<char>(pixel.blue);
      bytes[place + 1] = static_cast<char>(pixel.green);
      bytes[place + 2] = static_cast<char>(pixel.red);
    }
  }
  return bytes;
}

// A tiny portrait: a background, a face and hair, in colours drawn from the seed, so every
// student's picture decodes and most differ.
std::string Photograph(std::mt19937_64& random) {
  static const std::array<Colour, 4> kBackgrounds = {
      {{180, 200, 230}, {200, 200, 200}, {210, 230, 200}, {240, 220, 190}}};
  static const std::array<Colour, 4> kSkins = {
      {{250, 220, 190}, {230, 190, 150}, {190, 140, 100}, {120, 80, 50}}};
  static const std::array<Colour, 4> kHair = {
      {{30, 20, 10}, {110, 70, 30}, {220, 190, 120}, {150, 150, 150}}};
  // Three draws from four colours each give 64 combinations. These draws also move the shared
  // engine, so every value drawn later depends on them.
  const Colour background = PickColour(random, kBackgrounds);
  const Colour skin = PickColour(random, kSkins);
  const Colour hair = PickColour(random, kHair);
  // The image is 8 by 10. The face covers rows 3–8 and columns 2–5, and the hair covers rows 1–3
  // and columns 1–6; in row 3 the face takes precedence, leaving hair only at columns 1 and 6.
  return Bitmap(8, 10, [&](int x, int y) {
    const bool face = y >= 3 && y <= 8 && x >= 2 && x <= 5;
    const bool onHead = y >= 1 && y <= 3 && x >= 1 && x <= 6;
    return face ? skin : (onHead ? hair : background);
  });
}

// A grey head and shoulders on a pale ground: no one's picture yet.
std::string Silhouette() {
  constexpr int kWidth = 64;
  constexpr int kHeight = 80;
  // The result is 64 by 80, a 15,414-byte file (54 + 192 × 80).
  return Bitmap(kWidth, kHeight, [](int x, int y) {
    const int dx = x - kWidth / 2;
    const int head = y - 28;
    const int shoulders = y - 82;
    // The head is a circle of radius 15 centred at (32, 28).
    const bool onHead = dx * dx + head * head <= 15 * 15;
    // The shoulders are an ellipse centred at y=82, below the image, cut off above y=50. At the
    // bottom row y=79, dx² ≤ 1800 − 18 lets |dx| reach 42, so the grey spans the full width.
    const bool onShoulders = dx * dx + shoulders * shoulders * 2 <= 30 * 30 * 2 && y >= 50;
    return onHead || onShoulders ? Colour{150, 150, 150} : Colour{230, 230, 230};
  });
}

// Unique under case folding, as the majors' description key demands.
std::string MajorName(int32_t number) {
  // number must be at least 1. Number 1 gives "Accounting"; 41 wraps to index 0 and gets a suffix,
  // giving "Accounting 41", so names after the first forty stay distinct.
  const auto index = static_cast<std::size_t>(number - 1);
  std::string name(kSubjects[index % kSubjects.size()]);
  if (index >= kSubjects.size()) name += " " + std::to_string(number);
  return name;
}

std::string StampText(const SchoolSize& size, uint64_t seed) {
  // The text names each count, the seed and the generator version, so a change to any of them
  // fails the comparison in EnsureSchoolData.
  return "school data " + std::to_string(kGeneratorVersion) + ": students " +
         std::to_string(size.students) + ", enrollments per student " +
         std::to_string(size.enrollmentsPerStudent) + ", classes " + std::to_string(size.classes) +
         ", courses " + std::to_string(size.courses) + ", teachers " +
         std::to_string(size.teachers) + ", majors " + std::to_string(size.majors) + ", seed " +
         std::to_string(seed) + "\n";
}

std::string ReadStamp() {
  std::ifstream in(kStampName, std::ios::binary);
  // A missing or unreadable stamp file reads as no text, which can never equal StampText's output.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The six physical files (Dept shares the majors' file).
std::vector<rt::FileInstance*> DataFiles() {
  // The order must match the expected counts in CountsMatch. The majors' file also holds Dept's
  // records, so Dept is not listed separately.
  return {&rt::ThreadFile(Majors()),  &rt::ThreadFile(Courses()),  &rt::ThreadFile(Teachers()),
          &rt::ThreadFile(Classes()), &rt::ThreadFile(Students()), &rt::ThreadFile(Enrollment())};
}

bool OpenAll(std::string& error) {
  for (rt::FileInstance* file : DataFiles()) {
    // Stops at the first failure and leaves the files already opened open; both callers follow
    // with CloseAll.
    if (!file->Open()) {
      error = "opening " + file->Name() + ": " + rt::ErrorText();
      return false;
    }
  }
  return true;
}

void CloseAll() {
  for (rt::FileInstance* file : DataFiles())
    file->Close();
}

bool CountsMatch(const SchoolSize& size) {
  const std::vector<int64_t> expected = {size.majors,  size.courses,  size.teachers,
                                         size.classes, size.students, size.Enrollments()};
  const std::vector<rt::FileInstance*> files = DataFiles();
  for (std::size_t n = 0; n < files.size(); ++n) {
    // Pairs each file with its expected count by position. With 1,000 students and 4 enrollments
    // per student, the last file must hold 4,000 records, assuming Enrollments() multiplies those
    // two counts.
    if (files[n]->Records() != expected[n]) return false;
  }
  return true;
}

void RemoveData() {
  // The stamp goes first, so a run interrupted partway through leaves no stamp that would claim
  // the remaining files.
  std::filesystem::remove(kStampName);
  for (rt::FileInstance* file : DataFiles()) {
    const std::string path = file->Declaration().Path();
    std::filesystem::remove(path);
    // Each file's "-journal" companion is removed too, so no leftover journal is found beside a
    // new file.
    std::filesystem::remove(path + "-journal");
  }
}

// Adds through the driver, committing every kBatchRecords records.
class BatchWriter {
 public:
  BatchWriter() = default;
  BatchWriter(const BatchWriter&) = delete;
  BatchWriter& operator=(const BatchWriter&) = delete;

  bool Add(rt::FileInstance& file) {
    // A transaction opens only on the first add of each batch. The 1,000th add leaves pending_
    // equal to kBatchRecords, so that add also commits.
    if (pending_ == 0 && !Begin()) return Failed("beginning a transaction");
    if (!file.Add()) return Failed("adding to " + file.Name());
    return ++pending_ < kBatchRecords || Commit();
  }

  bool Commit() {
    // With nothing pending there is nothing to commit. pending_ is cleared before the commit, so
    // after a failed commit the next Add begins a new transaction.
    if (pending_ == 0) return true;
    pending_ = 0;
    return rt::Commit() || Failed("committing");
  }

  // After a failure: nothing of an unfinished batch stays.
  void Abandon() {
    // Rolls back only while a transaction is still open, such as after a failed add or a failed
    // begin.
    if (rt::InTransaction()) rt::Rollback();
    pending_ = 0;
  }

  const std::string& Error() const { return error_; }

 private:
  static bool Begin() {
    const std::vector<rt::FileInstance*> files = DataFiles();
    // Every batch covers all six files, whatever file it adds to, and waits at most
    // rt::kLockTimeoutMs for them.
    return rt::BeginTransaction(std::chrono::milliseconds(rt::kLockTimeoutMs), files);
  }

  bool Failed(const std::string& what) {
    error_ = what + ": " + rt::ErrorText();
    return false;
  }

  int pending_ = 0;
  std::string error_;
};

bool AddMajors(BatchWriter& writer, const SchoolSize& size) {
  rt::FileInstance& file = rt::ThreadFile(Majors());
  // One record buffer is reused: each pass overwrites its fields before the add. Majors draw
  // nothing from the random engine.
  auto& record = file.BufferAs<MajorRecord>();
  for (int32_t n = 1; n <= size.majors; ++n) {
    record.Number = n;
    record.Description = MajorName(n);
    if (!writer.Add(file)) return false;
  }
  return true;
}

bool AddCourses(BatchWriter& writer, const SchoolSize& size, std::mt19937_64& random) {
  rt::FileInstance& file = rt::ThreadFile(Courses());
  auto& record = file.BufferAs<CourseRecord>();
  for (int32_t n = 1; n <= size.courses; ++n) {
    const std::string subject(Pick(random, kSubjects));
    const std::string level(Pick(random, kLevels));
    record.Number = n;
    record.Description = level + " " + subject;
    // The memo is assigned before each add, along with the record's fields.
    file.Memo().Assign(rt::Cell::OfText("Course " + std::to_string(n) + ": " + level + " " +
                                        subject + ", " + std::to_string(Between(random, 2, 5)) +
                                        " credits, taught in " + std::string(Pick(random, kSlots)) +
                                        " sessions with weekly readings and a final paper."));
    if (!writer.Add(file)) return false;
  }
  return true;
}

bool AddTeachers(BatchWriter& writer, const SchoolSize& size, std::mt19937_64& random) {
  rt::FileInstance& file = rt::ThreadFile(Teachers());
  auto& record = file.BufferAs<TeacherRecord>();
  for (int32_t n = 1; n <= size.teachers; ++n) {
    record.Number = n;
    record.FirstName = FirstName(random);
    record.LastName = LastName(random);
    record.Address = Address(random);
    record.City = Pick(random, kCities);
    record.State = Pick(random, kStates);
    record.Zip = Between(random, 10000, 99999);
    record.Telephone = Telephone(random);
    // Drawn from the major numbers, since relations.cpp links TEA:Department to MAJ:NUMBER and
    // DEP:NUMBER.
    record.Department = Between(random, 1, size.majors);
    if (!writer.Add(file)) return false;
  }
  return true;
}

bool AddClasses(BatchWriter& writer, const SchoolSize& size, std::mt19937_64& random) {
  rt::FileInstance& file = rt::ThreadFile(Classes());
  auto& record = file.BufferAs<ClassRecord>();
  for (int32_t n = 1; n <= size.classes; ++n) {
    record.ClassNumber = n;
    record.CourseNumber = Between(random, 1, size.courses);
    record.TeacherNumber = Between(random, 1, size.teachers);
    record.RoomNumber = Between(random, 100, 499);
    record.ScheduledTime = Pick(random, kSlots);
    if (!writer.Add(file)) return false;
  }
  return true;
}

bool AddStudents(BatchWriter& writer, const SchoolSize& size, std::mt19937_64& random) {
  rt::FileInstance& file = rt::ThreadFile(Students());
  auto& record = file.BufferAs<StudentRecord>();
  for (int32_t n = 1; n <= size.students; ++n) {
    // MakeStudent draws the values and FillStudent copies them into the record. The photograph
    // goes into the blob separately and is empty for about 5% of students.
    const StudentValues values = MakeStudent(random, n, size);
    FillStudent(record, values);
    file.Blob() = values.photograph;
    if (!writer.Add(file)) return false;
  }
  return true;
}

// Each student's classes are distinct (the enrollment keys are unique) and in random
// order, so the class key is not the order of addition.
bool AddEnrollments(BatchWriter& writer, const SchoolSize& size, std::mt19937_64& random) {
  rt::FileInstance& file = rt::ThreadFile(Enrollment());
  auto& record = file.BufferAs<EnrollmentRecord>();
  std::vector<int32_t> classes;
  for (int32_t student = 1; student <= size.students; ++student) {
    classes.clear();
    // Redraws until the student has enrollmentsPerStudent distinct classes. Possible ensures that
    // number is no more than the number of classes, so the loop ends, but it needs more redraws as
    // the two counts get close.
    while (static_cast<int32_t>(classes.size()) < size.enrollmentsPerStudent) {
      const int32_t candidate = Between(random, 1, size.classes);
      if (std::find(classes.begin(), classes.end(), candidate) == classes.end())
        classes.push_back(candidate);
    }
    for (const int32_t number : classes) {
      record.StudentNumber = student;
      record.ClassNumber = number;
      record.MidtermExam = static_cast<int16_t>(Between(random, 0, 100));
      record.FinalExam = static_cast<int16_t>(Between(random, 0, 100));
      record.TermPaper = static_cast<int16_t>(Between(random, 0, 100));
      if (!writer.Add(file)) return false;
    }
  }
  return true;
}

// Every reference must find its record, and a student's classes must be distinct.
bool Possible(const SchoolSize& size, std::string& error) {
  // Students and enrollments may be zero, which gives empty files. Every file a reference points
  // into needs at least one record, because Between draws from 1 to that file's count.
  const bool referencesFound = size.students >= 0 && size.enrollmentsPerStudent >= 0 &&
                               size.majors >= 1 && size.courses >= 1 && size.teachers >= 1 &&
                               size.classes >= 1;
  if (referencesFound && size.enrollmentsPerStudent <= size.classes) return true;
  error =
      "impossible school size: every count at least 1 (students and enrollments at least "
      "0), and no more enrollments per student than classes";
  return false;
}

bool Generate(const SchoolSize& size, uint64_t seed, std::string& error) {
  std::mt19937_64 random(seed);
  BatchWriter writer;
  // Parents come before their children. Reordering the calls would change which random draw each
  // value gets, changing the data for the same seed.
  const bool made = AddMajors(writer, size) && AddCourses(writer, size, random) &&
                    AddTeachers(writer, size, random) && AddClasses(writer, size, random) &&
                    AddStudents(writer, size, random) && AddEnrollments(writer, size, random) &&
                    writer.Commit();
  if (!made) {
    // The message is taken before Abandon, so it describes the step that failed.
    error = writer.Error();
    writer.Abandon();
  }
  return made;
}

}  // namespace

// For 1,000 students: courses = max(20, 5) = 20, teachers = max(10, 3) = 10, and classes = 200
// unless 2 × enrollmentsPerStudent is larger. Classes never fall below twice the enrollments per
// student, so Possible accepts the result when that count is not negative.
SchoolSize SchoolSize::ForStudents(int32_t students) {
  SchoolSize size;
  size.students = students;
  size.classes = std::max(students / 5, 2 * size.enrollmentsPerStudent);
  size.courses = std::max(students / 50, 5);
  size.teachers = std::max(students / 100, 3);
  return size;
}

StudentValues MakeStudent(std::mt19937_64& random, int32_t number, const SchoolSize& size) {
  // Values are drawn in a fixed order: the optional second address (20%), then the rest, then the
  // photograph (95%). Moving a draw changes every student after it.
  StudentValues values;
  values.number = number;
  values.firstName = FirstName(random);
  values.lastName = LastName(random);
  values.address = Address(random);
  if (Chance(random, 20)) values.address2 = "Apt " + std::to_string(Between(random, 1, 400));
  values.city = Pick(random, kCities);
  values.state = Pick(random, kStates);
  values.zip = Between(random, 10000, 99999);
  values.telephone = Telephone(random);
  values.major = Between(random, 1, size.majors);
  values.gradYear = Between(random, 2000, 2012);
  if (!Chance(random, 5)) values.photograph = Photograph(random);
  return values;
}

void FillStudent(StudentRecord& record, const StudentValues& values) {
  record.Number = values.number;
  record.FirstName = values.firstName;
  record.LastName = values.lastName;
  record.Address = values.address;
  record.Address2 = values.address2;
  record.City = values.city;
  record.State = values.state;
  record.Zip = values.zip;
  record.Telephone = values.telephone;
  record.Major = values.major;
  record.GradYear = values.gradYear;
}

bool EnsureSchoolData(const SchoolSize& size, uint64_t seed, std::string& error) {
  if (!Possible(size, error)) return false;
  const std::string stamp = StampText(size, seed);
  // The existing files are kept only if the stamp matches, all six open, and the counts match. Any
  // failure there, whose message is ignored, falls through to a rebuild.
  if (ReadStamp() == stamp) {
    std::string ignored;
    const bool kept = OpenAll(ignored) && CountsMatch(size);
    CloseAll();
    if (kept) return true;
  }
  RemoveData();
  if (!OpenAll(error)) {
    CloseAll();
    return false;
  }
  const bool made = Generate(size, seed, error);
  CloseAll();
  // Written only after Generate and every commit succeed, so a failed run leaves no stamp and the
  // next call rebuilds.
  if (made) std::ofstream(kStampName, std::ios::binary) << stamp;
  return made;
}

bool EnsurePlaceholderPhoto(std::string& error) {
  std::error_code ignored;
  // An existing file is kept whatever it contains. If exists fails, its error is ignored and the
  // file is written anyway.
  if (std::filesystem::exists(kPlaceholderPhotoName, ignored)) return true;
  const std::string bytes = Silhouette();
  std::ofstream file(kPlaceholderPhotoName, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // The stream is checked after close, so a failed open, write or close all report the error.
  if (file) return true;
  error = std::string("cannot write ") + kPlaceholderPhotoName;
  return false;
}

}  // namespace school
