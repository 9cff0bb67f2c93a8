/*
 * Converts between Gregorian dates and day numbers counted from 28 December 1800, between times of
 * day and CLOCK values, and between both and their English texts. Dates go through the civil-day
 * arithmetic in DaysFromCivil and DateOfDay, shifted by kEpoch. The current moment comes from
 * SystemNow unless SetTimeSource has installed a function. currentSource is guarded by sourceMutex
 * and copied out before it is called. sourceInstalled lets MonotonicHundredths skip the lock when
 * no source is set.
 */
#include "runtime/text/date_time.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <ctime>
#include <mutex>
#include <utility>

namespace rt {
namespace {

// Days from 1 March of year 0 (proleptic Gregorian); 400-year eras keep it exact.
long DaysFromCivil(long year, int month, int day) {
  // January and February count as the last two months of the previous year, so the leap day is the
  // final day of the shifted year and needs no special case.
  year -= month <= 2;
  // Floor division for negative years: year -1 falls in era -1, not era 0.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  // Day within the March-based year: March gives 0, April (153 + 2) / 5 = 31, January (153 x 10 +
  // 2) / 5 = 306.
  const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra;
}

// Subtracting this turns DaysFromCivil counts into day numbers, which makes 28 December 1800 day
// 0.
const long kEpoch = DaysFromCivil(1800, 12, 28);

bool IsLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

LocalTime SystemNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  // localtime_r fills a caller-owned tm, so concurrent callers do not share localtime's static
  // buffer.
  localtime_r(&now.tv_sec, &local);
  LocalTime time;
  // tm counts years from 1900 and months from 0.
  time.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  // A leap second (tm_sec 60) stays within the day.
  const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + std::min(local.tm_sec, 59);
  // Nanoseconds / 10^7 gives hundredths, truncated: 999999999 ns adds 99.
  time.hundredths = seconds * 100 + now.tv_nsec / 10000000;
  return time;
}

// Callers copy currentSource under this lock and call the copy after releasing it, so a source may
// itself call SetTimeSource without deadlocking on this non-recursive mutex.
std::mutex sourceMutex;
TimeSource currentSource;
// Whether currentSource is set: MonotonicHundredths reads it without the lock.
std::atomic<bool> sourceInstalled{false};

// An invalid date from the source gives day 0, which leaves only the hundredths.
long SourceHundredths(const TimeSource& source) {
  const LocalTime now = source();
  const long day = DayNumber(now.date.year, now.date.month, now.date.day);
  return day * kHundredthsPerDay + now.hundredths;
}

}  // namespace

long DayNumber(int year, int month, int day) {
  // Day validity goes through DaysInMonth, so 29 February passes only in leap years: 2000 yes,
  // 1900 no.
  if (year < 1800 || year > 9999 || month < 1 || month > 12) return 0;
  if (day < 1 || day > DaysInMonth(year, month)) return 0;
  const long number = DaysFromCivil(year, month, day) - kEpoch;
  // Dates in 1800 before 29 December give 0 or less and become 0.
  return number >= 1 ? number : 0;
}

bool DateOfDay(long dayNumber, CivilDate& date) {
  date = {};
  if (dayNumber < 1 || dayNumber > kLastDay) return false;
  // z counts days from 1 March of year 0 again; dayNumber >= 1 keeps it positive, so plain
  // division floors.
  const long z = dayNumber + kEpoch;
  const long era = z / 146097;
  const long dayOfEra = z - era * 146097;
  // The subtractions remove the leap days at each 4-, 100- and 400-year boundary before dividing
  // by 365.
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long shifted = (5 * dayOfYear + 2) / 153;
  date.day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  // shifted runs from 0 for March to 11 for February; the last two wrap to January and February.
  date.month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  // January and February belong to the civil year after the March-based one.
  date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2));
  return true;
}

int Weekday(long dayNumber) {
  // C++ % keeps the sign of the dividend, so adding 7 lifts negatives: -1 gives 6, a Saturday.
  return static_cast<int>((dayNumber % 7 + 7) % 7);
}

long ClockValue(int hours, int minutes, int seconds, int hundredths) {
  // 17:00:00.00 gives 17 x 360000 + 1 = 6120001.
  return hours * 360000L + minutes * 6000L + seconds * 100L + hundredths + 1;
}

long ElapsedHundredths(long from, long to) {
  // From 8639901 (23:59:59.00) to 101 (00:00:01.00): 101 - 8639901 + 8640000 = 200.
  return to >= from ? to - from : to - from + kHundredthsPerDay;
}

void SetTimeSource(TimeSource source) {
  std::lock_guard lock(sourceMutex);
  currentSource = std::move(source);
  // The flag is written under the lock, and an empty function clears it so MonotonicHundredths
  // returns to the coarse clock.
  sourceInstalled.store(static_cast<bool>(currentSource), std::memory_order_release);
}

LocalTime LocalNow() {
  TimeSource source;
  {
    std::lock_guard lock(sourceMutex);
    source = currentSource;
  }
  // An empty source means the system clock.
  return source ? source() : SystemNow();
}

long Today() {
  const CivilDate date = LocalNow().date;
  return DayNumber(date.year, date.month, date.day);
}

long Clock() {
  const long hundredths = LocalNow().hundredths;
  // A source reporting hundredths outside one day gives 0, the "no time" value.
  if (hundredths < 0 || hundredths >= kHundredthsPerDay) return 0;
  return hundredths + 1;
}

long MonotonicHundredths() {
  // With no source installed, no lock is taken.
  if (sourceInstalled.load(std::memory_order_acquire)) {
    TimeSource source;
    {
      std::lock_guard lock(sourceMutex);
      source = currentSource;
    }
    // The source may have been cleared between the flag check and the lock; the system clock is
    // read then.
    if (source) return SourceHundredths(source);
  }
  // The coarse clock is read without a system call; its few milliseconds of resolution
  // are plenty for ages counted in hundredths.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<long>(now.tv_sec) * 100 + now.tv_nsec / 10000000;
}

}  // namespace rt

namespace rt {
namespace {

constexpr std::string_view kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};

// Folds byte by byte with std::tolower after a cast to unsigned char; lengths must match exactly.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  // Only blanks are stripped, not tabs; an all-blank text becomes empty.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Reads 1 to maxDigits decimal digits at text[at]; -1 when there are none or too many.
int ReadDigits(std::string_view text, std::size_t& at, std::size_t maxDigits) {
  const std::size_t start = at;
  int value = 0;
  // Reading stops after maxDigits digits, and a further digit makes the result -1, so "123" with
  // maxDigits 2 fails rather than reading 12; at is left past the digits read either way.
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < maxDigits) {
    value = value * 10 + (text[at++] - '0');
  }
  const bool more = at < text.size() && text[at] >= '0' && text[at] <= '9';
  return at == start || more ? -1 : value;
}

bool Expect(std::string_view text, std::size_t& at, std::string_view literal) {
  // substr clamps at the end of text, so a literal that runs past it compares unequal.
  if (text.substr(at, literal.size()) != literal) return false;
  at += literal.size();
  return true;
}

}  // namespace

std::string DateText(long dayNumber) {
  CivilDate date;
  if (!DateOfDay(dayNumber, date)) return {};
  // DateOfDay succeeded, so month is 1..12 and indexes kMonths.
  std::string text(kMonths[date.month - 1]);
  text += ' ';
  text += std::to_string(date.day);
  text += ", ";
  text += std::to_string(date.year);
  return text;
}

long DateFromText(std::string_view text) {
  text = Trimmed(text);
  // The month name is everything before the first blank and must match a whole name: "Jan 5, 2025"
  // reads as 0.
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return 0;
  int month = 0;
  for (int i = 0; i < 12 && month == 0; ++i) {
    if (SameLetters(text.substr(0, blank), kMonths[i])) month = i + 1;
  }
  std::size_t at = blank + 1;
  // The day takes 1 or 2 digits ("05" is accepted) and the year 1 to 4. Range checks are left to
  // DayNumber: "february 30, 2024" reads as 0.
  const int day = ReadDigits(text, at, 2);
  if (month == 0 || day < 0 || !Expect(text, at, ", ")) return 0;
  const int year = ReadDigits(text, at, 4);
  if (year < 0 || at != text.size()) return 0;
  return DayNumber(year, month, day);
}

std::string TimeText(long clock) {
  if (clock < 1 || clock > kHundredthsPerDay) return {};
  // Seconds and hundredths are dropped: 6120001 gives 1020 minutes, hour 17, minute 0, "5:00 PM".
  const long minutes = (clock - 1) / 6000;
  const long hours = minutes / 60;
  const long minute = minutes % 60;
  // Hours 0 and 12 print as 12: midnight is "12:00 AM", noon "12:00 PM".
  std::string text = std::to_string(hours % 12 == 0 ? 12 : hours % 12);
  text += ':';
  text += static_cast<char>('0' + minute / 10);
  text += static_cast<char>('0' + minute % 10);
  text += hours < 12 ? " AM" : " PM";
  return text;
}

long TimeFromText(std::string_view text) {
  text = Trimmed(text);
  std::size_t at = 0;
  const int hour = ReadDigits(text, at, 2);
  // The hour takes 1 or 2 digits within 1..12. The minute takes exactly 2 digits, followed by
  // exactly one blank before AM or PM.
  if (hour < 1 || hour > 12 || !Expect(text, at, ":")) return 0;
  const std::size_t minuteStart = at;
  const int minute = ReadDigits(text, at, 2);
  if (minute < 0 || minute > 59 || at - minuteStart != 2 || !Expect(text, at, " ")) return 0;
  const std::string_view half = text.substr(at);
  const bool pm = SameLetters(half, "PM");
  if (!pm && !SameLetters(half, "AM")) return 0;
  // 12 AM maps to hour 0 and 12 PM to hour 12: "12:30 AM" gives ClockValue(0, 30, 0, 0) = 180001.
  return ClockValue(hour % 12 + (pm ? 12 : 0), minute, 0, 0);
}

}  // namespace rt
