/*
 * Checks the conversions between calendar fields, DATE day counts and time_t, including the
 * refusals at the ends of the range. The plain tests run tables of cases, with Fields() building
 * the inputs and ExpectSameFields() comparing results as text, so that a failure prints readable
 * dates. The LocalDate tests first choose a time zone with SetZone(), because the time_t
 * conversions depend on the process-wide TZ setting. The fixture saves that setting before each of
 * these tests and restores it afterwards.
 */
#include "platform/com/Date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace {

// Leaves wDayOfWeek at 0, so a result's day of the week has to be compared separately.
SYSTEMTIME Fields(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
  SYSTEMTIME st{};
  st.wYear = y;
  st.wMonth = mo;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = mi;
  st.wSecond = s;
  st.wMilliseconds = ms;
  return st;
}

// Leaves out wDayOfWeek, which would otherwise make a converted result differ from a Fields()
// value for the same date.
std::string Show(const SYSTEMTIME& st) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u", st.wYear, st.wMonth, st.wDay,
                st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
  return buf;
}

void ExpectSameFields(const SYSTEMTIME& got, const SYSTEMTIME& want) {
  EXPECT_EQ(Show(got), Show(want));
}

TEST(Date, CalendarFieldsAndDatesBothWays) {
  struct Case {
    SYSTEMTIME st;
    DATE date;
    WORD dayOfWeek;
  };
  // The whole part picks the day and the fraction's size gives the time, also below zero: -2.75 is
  // day -2, 28 December, plus 0.75 of a day, 18:00.
  const Case cases[] = {
      {Fields(1899, 12, 30), 0.0, 6},
      {Fields(1899, 12, 30, 6), 0.25, 6},
      {Fields(1899, 12, 31), 1.0, 0},
      {Fields(1899, 12, 29), -1.0, 5},
      {Fields(1899, 12, 29, 6), -1.25, 5},  // the fraction counts forward from midnight
      {Fields(1899, 12, 28, 18), -2.75, 4},
      {Fields(1900, 2, 28), 60.0, 3},
      {Fields(1900, 3, 1), 61.0, 4},  // 1900 has no 29 February
      {Fields(1970, 1, 1), 25569.0, 4},
      {Fields(2000, 2, 29), 36585.0, 2},
      {Fields(2024, 2, 29, 12), 45351.5, 4},
      {Fields(1600, 2, 29), -109512.0, 2},
      {Fields(2024, 2, 29, 12, 0, 0, 1), 45351.5 + 1.0 / 86'400'000, 4},
      {Fields(100, 1, 1), -657434.0, 5},
      {Fields(9999, 12, 31, 23, 59, 59), 2958465.0 + 86399.0 / 86400, 5},
  };
  for (const Case& c : cases) {
    // No case expects this value, so a conversion that succeeds without writing its output is
    // caught.
    DATE date = -12345;
    ASSERT_TRUE(SystemTimeToVariantTime(&c.st, &date)) << Show(c.st);
    EXPECT_DOUBLE_EQ(date, c.date) << Show(c.st);

    SYSTEMTIME back{};
    ASSERT_TRUE(VariantTimeToSystemTime(c.date, &back)) << c.date;
    ExpectSameFields(back, c.st);
    // Sunday is 0. The inputs all carried 0 here, so the conversion above must also accept a day
    // of the week that does not match the date.
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << Show(c.st);
  }
}

TEST(Date, FieldsOutOfRangeAreRefused) {
  const SYSTEMTIME cases[] = {
      Fields(99, 12, 31),
      Fields(10000, 1, 1),
      Fields(2024, 0, 1),
      Fields(2024, 13, 1),
      Fields(2024, 1, 0),
      Fields(2024, 4, 31),
      Fields(1900, 2, 29),
      Fields(2023, 2, 29),
      Fields(2000, 2, 30),
      Fields(2024, 1, 1, 24),
      Fields(2024, 1, 1, 0, 60),
      Fields(2024, 1, 1, 0, 0, 60),
      Fields(2024, 1, 1, 0, 0, 0, 1000),
  };
  for (const SYSTEMTIME& st : cases) {
    // A refused conversion must leave the caller's date as it was.
    DATE date = 7.0;
    EXPECT_FALSE(SystemTimeToVariantTime(&st, &date)) << Show(st);
    EXPECT_EQ(date, 7.0);
  }
  DATE date = 0;
  EXPECT_FALSE(SystemTimeToVariantTime(nullptr, &date));
}

TEST(Date, DatesOutOfRangeAreRefused) {
  // The valid days run from -657434 to 2958465, so the first and third values are one day outside.
  // NaN compares false with everything, so a check that only looks for "too small" or "too large"
  // would let it through.
  const DATE cases[] = {-657435.0,
                        -657435.5,
                        2958466.0,
                        1e300,
                        -1e300,
                        std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()};
  for (DATE d : cases) {
    SYSTEMTIME st{};
    EXPECT_FALSE(VariantTimeToSystemTime(d, &st)) << d;
  }
  EXPECT_FALSE(VariantTimeToSystemTime(0.0, nullptr));
}

TEST(Date, MillisecondRoundingCarriesIntoTheNextDay) {
  struct Case {
    DATE date;
    std::optional<SYSTEMTIME> expected;
  };
  // In milliseconds this is 86,399,999.6, which rounds to 86,400,000, a full day.
  const double almostDay = 86'399'999.6 / 86'400'000;  // 23:59:59.9996
  // The carry goes forward in time even for negative dates: day -1 nearly over becomes day 0, not
  // day -2. In the last row 0.9999 of a day is 86,391.36 seconds, or 23:59:51.360.
  const Case cases[] = {
      {1.0 + almostDay, Fields(1900, 1, 1)},
      {-1.0 - almostDay, Fields(1899, 12, 30)},  // 1899-12-29 nearly midnight
      {0.5 + 1.4 / 86'400'000, Fields(1899, 12, 30, 12, 0, 0, 1)},
      {0.5 + 59.9996 / 86'400, Fields(1899, 12, 30, 12, 1)},     // never second 60
      {-0.5, Fields(1899, 12, 30, 12)},                          // day 0 either side of zero
      {2958465.0 + almostDay, std::nullopt},                     // would be the year 10000
      {-657434.0 - 0.9999, Fields(100, 1, 1, 23, 59, 51, 360)},  // the first day, late
  };
  for (const Case& c : cases) {
    SYSTEMTIME st{};
    const BOOL ok = VariantTimeToSystemTime(c.date, &st);
    // Here the day is in range before rounding and out of it afterwards, so the carry has to be
    // checked too.
    if (!c.expected) {
      EXPECT_FALSE(ok) << c.date;
      continue;
    }
    ASSERT_TRUE(ok) << c.date;
    ExpectSameFields(st, *c.expected);
  }
}

// Runs a test in a given time zone and puts the old one back.
class LocalDate : public testing::Test {
 protected:
  // tzset() makes the C library read the changed TZ. The setting holds for the whole process until
  // TearDown().
  void SetZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) m_szOldZone = tz;
  }
  void TearDown() override {
    if (m_szOldZone)
      setenv("TZ", m_szOldZone->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set at all, which TearDown() restores with unsetenv(). It is a copy
  // because setenv() may invalidate what getenv() returned.
  std::optional<std::string> m_szOldZone;
};

TEST_F(LocalDate, ConvertsThroughTheLocalZone) {
  SetZone("UTC0");
  EXPECT_DOUBLE_EQ(DateFromTime(0), 25569.0);
  std::time_t t = 1;
  ASSERT_TRUE(TimeFromDate(25569.5, &t));
  EXPECT_EQ(t, 43200);
  // One second before 1970 is a valid answer, not mktime's failure value.
  ASSERT_TRUE(TimeFromDate(25569.0 - 1.0 / 86400, &t));
  EXPECT_EQ(t, -1);

  // In a POSIX zone text the offset is what is added to local time to get UTC, so -8 lies east and
  // time 0 reads 08:00.
  SetZone("CST-8");  // eight hours east of UTC
  EXPECT_DOUBLE_EQ(DateFromTime(0), 25569.0 + 8.0 / 24);
  ASSERT_TRUE(TimeFromDate(25569.0 + 8.0 / 24, &t));
  EXPECT_EQ(t, 0);
}

TEST_F(LocalDate, DaylightTimeIsDecidedByTheZone) {
  // Daylight time runs from the second Sunday in March to the first Sunday in November. A DATE has
  // no daylight flag, so noon must become UTC-4 in July and UTC-5 in January by these rules alone.
  SetZone("EST5EDT,M3.2.0,M11.1.0");
  SYSTEMTIME summer = Fields(2024, 7, 1, 12);
  SYSTEMTIME winter = Fields(2024, 1, 15, 12);
  DATE d = 0;
  std::time_t t = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&summer, &d));
  ASSERT_TRUE(TimeFromDate(d, &t));
  EXPECT_EQ(t, 1719849600);  // 16:00 UTC
  EXPECT_DOUBLE_EQ(DateFromTime(t), d);
  ASSERT_TRUE(SystemTimeToVariantTime(&winter, &d));
  ASSERT_TRUE(TimeFromDate(d, &t));
  EXPECT_EQ(t, 1705338000);  // 17:00 UTC
  EXPECT_DOUBLE_EQ(DateFromTime(t), d);
}

TEST_F(LocalDate, RefusesDatesOutsideTheRange) {
  SetZone("UTC0");
  std::time_t t = 5;
  EXPECT_FALSE(TimeFromDate(std::numeric_limits<double>::quiet_NaN(), &t));
  EXPECT_FALSE(TimeFromDate(3e6, &t));
  EXPECT_EQ(t, 5);
  EXPECT_FALSE(TimeFromDate(0.0, nullptr));
  // A time before the year 100 has no DATE.
  EXPECT_EQ(DateFromTime(static_cast<std::time_t>(-70'000'000'000LL)), 0.0);
}

TEST_F(LocalDate, LocalTimeAgreesWithTheClock) {
  // A zone away from UTC makes a clock that wrongly returns UTC miss the bounds by eight hours.
  SetZone("CST-8");
  const std::time_t before = std::time(nullptr);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const std::time_t after = std::time(nullptr);
  DATE d = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&now, &d)) << Show(now);
  EXPECT_GE(d, DateFromTime(before) - 1e-6);
  // std::time() drops the fraction of a second that GetLocalTime() keeps, hence the extra second
  // here. The 1e-6 of a day allowed below is about 86 ms.
  EXPECT_LE(d, DateFromTime(after + 1));
  SYSTEMTIME check{};
  ASSERT_TRUE(VariantTimeToSystemTime(d, &check));
  EXPECT_EQ(check.wDayOfWeek, now.wDayOfWeek);
}

}  // namespace
