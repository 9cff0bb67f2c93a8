/*
 * Checks the day numbering, the clock in hundredths and the replaceable time source. DayNumber and
 * DateOfDay convert between calendar dates and a day count, with 0 meaning invalid. ClockValue and
 * ElapsedHundredths work in hundredths of a day. Today, Clock and MonotonicHundredths read
 * whatever SetTimeSource installed, and the fixture restores the system clock after each test so
 * no reading leaks into the next.
 */
#include "runtime/text/date_time.h"

#include <gtest/gtest.h>

namespace rt {
namespace {

TEST(DayNumber, MatchesTheKnownDaysAndRefusesInvalidDates) {
  struct Case {
    int year, month, day;
    long number;
  };
  // The first valid day is number 1, the one after the day numbered 0. February 1900 has no 29th,
  // while 2000's counts. Years past 9999, month 0 or 13, day 0, April 31 and negative years all
  // give 0.
  const Case cases[] = {
      {1801, 1, 1, 4},     {1900, 2, 29, 0},        {1900, 3, 1, 36222}, {2000, 2, 29, 72746},
      {2025, 1, 5, 81823}, {9999, 12, 31, 2994626}, {1800, 12, 29, 1},   {1800, 12, 28, 0},
      {10000, 1, 1, 0},    {2025, 13, 1, 0},        {2025, 4, 31, 0},    {2025, 0, 10, 0},
      {2025, 1, 0, 0},     {-5, 1, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.number)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(DayNumber, RoundTripsEveryDayFrom1801To9999) {
  long expected = DayNumber(1801, 1, 1);
  for (int year = 1801; year <= 9999; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        const long number = DayNumber(year, month, day);
        // Impossible days such as the 31st of a 30-day month give 0 and are skipped. Each real
        // date must then be exactly one more than the one before.
        if (number == 0) continue;
        ASSERT_EQ(number, expected) << year << "-" << month << "-" << day;
        CivilDate date;
        ASSERT_TRUE(DateOfDay(number, date));
        ASSERT_EQ(date.year * 10000 + date.month * 100 + date.day,
                  year * 10000 + month * 100 + day);
        ++expected;
      }
    }
  }
  EXPECT_EQ(expected - 1, kLastDay);
}

TEST(DateOfDay, RefusesDaysOutOfRange) {
  CivilDate date{1, 1, 1};
  for (long day : {0L, -1L, kLastDay + 1, -2147483647L - 1, 2147483647L}) {
    EXPECT_FALSE(DateOfDay(day, date)) << day;
    // A refused day still writes the date: the year must change from 1 to 0.
    EXPECT_EQ(date.year, 0);
  }
}

TEST(Weekday, IsDayModSevenAlsoForNegatives) {
  EXPECT_EQ(Weekday(81823), 0);  // 5 January 2025, a Sunday
  EXPECT_EQ(Weekday(4), 4);      // 1 January 1801, a Thursday
  // Results wrap into 0 to 6, so −1 gives 6 rather than −1 and −7 gives 0. 81823 is 7 × 11689,
  // which gives 0.
  EXPECT_EQ(Weekday(-1), 6);
  EXPECT_EQ(Weekday(-7), 0);
}

TEST(Clock, CountsHundredthsFromMidnightPlusOne) {
  // A time is the hundredths since midnight plus one, so midnight is 1. 17 hours is 17 × 3600 ×
  // 100 = 6120000, plus one.
  EXPECT_EQ(ClockValue(0, 0, 0, 0), 1);
  EXPECT_EQ(ClockValue(17, 0, 0, 0), 6120001);
  EXPECT_EQ(ClockValue(23, 59, 59, 99), 8640000);
  // When the end comes before the start, the span crosses midnight and a day of 8640000 is added:
  // 5 − 8639990 + 8640000 = 15.
  EXPECT_EQ(ElapsedHundredths(8639990, 5), 15);
  EXPECT_EQ(ElapsedHundredths(100, 250), 150);
  EXPECT_EQ(ElapsedHundredths(7, 7), 0);
}

class TimeSourceTest : public ::testing::Test {
 protected:
  // An empty function puts the system clock back.
  void TearDown() override { SetTimeSource({}); }
  void StandAt(CivilDate date, long hundredths) {
    // [=] copies date and hundredths into the lambda, so the reading outlives the call.
    SetTimeSource([=] { return LocalTime{date, hundredths}; });
  }
};

TEST_F(TimeSourceTest, TodayAndClockReadTheReplacedSource) {
  StandAt({2025, 1, 5}, 6120000);
  EXPECT_EQ(Today(), 81823);
  EXPECT_EQ(Clock(), 6120001);
  StandAt({2025, 1, 5}, kHundredthsPerDay - 1);
  const long beforeMidnight = Clock();
  StandAt({2025, 1, 6}, 4);
  EXPECT_EQ(Today(), 81824);
  // The last hundredth reads as Clock 8640000, and 4 hundredths into the next day read as 5. The
  // span across midnight is therefore 5.
  EXPECT_EQ(ElapsedHundredths(beforeMidnight, Clock()), 5);
}

TEST_F(TimeSourceTest, ImpossibleReadingsGiveZero) {
  // An impossible date gives Today 0, and a full day's hundredths gives Clock 0.
  StandAt({2025, 2, 30}, kHundredthsPerDay);
  EXPECT_EQ(Today(), 0);
  EXPECT_EQ(Clock(), 0);
}

TEST_F(TimeSourceTest, TheMonotonicTickFollowsAReplacedSourceAcrossMidnight) {
  StandAt({2025, 1, 5}, 100000);
  const long start = MonotonicHundredths();
  StandAt({2025, 1, 5}, 100006);
  EXPECT_EQ(MonotonicHundredths() - start, 6);
  StandAt({2025, 1, 5}, kHundredthsPerDay - 1);
  const long beforeMidnight = MonotonicHundredths();
  StandAt({2025, 1, 6}, 4);
  // One hundredth to midnight plus four more gives 5.
  EXPECT_EQ(MonotonicHundredths() - beforeMidnight, 5);
}

TEST_F(TimeSourceTest, TheMonotonicTickNeverGoesBackOnTheSystemClock) {
  StandAt({2025, 1, 5}, 100000);
  SetTimeSource({});  // back to the system clock, which the tick then reads again
  long previous = MonotonicHundredths();
  EXPECT_LT(previous, DayNumber(2025, 1, 5) * kHundredthsPerDay);  // no longer the source's
  for (int n = 0; n < 100000; ++n) {
    const long now = MonotonicHundredths();
    ASSERT_GE(now, previous);
    previous = now;
  }
}

TEST_F(TimeSourceTest, TheSystemClockGivesAPlausibleMoment) {
  EXPECT_GT(Today(), DayNumber(2020, 1, 1));
  EXPECT_GE(Clock(), 1);
  EXPECT_LE(Clock(), kHundredthsPerDay);
}

}  // namespace
}  // namespace rt
