// Dates as day numbers and times of day as CLOCK values, read from one replaceable source
// of local time so tests can stand at any moment, midnight included.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace rt {

// Day numbers: day 0 is Sunday 28 December 1800, so day mod 7 = 0 is a Sunday and
// 1 January 1801 is day 4. Valid days run from 1 (29 December 1800) to 2994626
// (31 December 9999); 0 means "no date", as does anything outside that range.
constexpr long kLastDay = 2994626;

// Gregorian date -> day number; an invalid or unrepresentable date gives 0.
long DayNumber(int year, int month, int day);

struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
// Day number -> Gregorian date; false (and a zero date) outside 1..kLastDay.
bool DateOfDay(long dayNumber, CivilDate& date);

// 0 for Sunday .. 6 for Saturday, negative day numbers included.
int Weekday(long dayNumber);

// CLOCK values: hundredths of a second since midnight + 1, so 00:00:00.00 is 1 and
// 23:59:59.99 is 8640000; 0 means "no time".
constexpr long kHundredthsPerDay = 8640000;
long ClockValue(int hours, int minutes, int seconds, int hundredths);
// Hundredths from one CLOCK reading to a later one, across midnight when the later
// reading is the smaller (a delay never spans more than a day).
long ElapsedHundredths(long from, long to);

// The D4 and T3 layouts: "January 5, 2025" and "5:00 PM", unpadded, English month names.
// Out of range (0 too) gives "". Reading back takes exactly that layout, the month's letter
// case free and blanks around ignored; anything else reads as 0.
std::string DateText(long dayNumber);
long DateFromText(std::string_view text);
std::string TimeText(long clock);
long TimeFromText(std::string_view text);

// What the time source tells: the local date and hundredths since local midnight.
struct LocalTime {
  CivilDate date;
  long hundredths = 0;
};
using TimeSource = std::function<LocalTime()>;

// Replaces the process-wide source; an empty function restores the system clock.
void SetTimeSource(TimeSource source);
LocalTime LocalNow();

// TODAY and CLOCK as the program reads them.
long Today();
long Clock();

// A cheap steady tick for ages of a few hundredths (the file driver's read-ahead):
// hundredths of a second from an arbitrary start, never going back, lock-free. While a
// replaced time source is installed it follows that source instead (its day and
// hundredths), so a test steps ages by hand.
long MonotonicHundredths();

}  // namespace rt
