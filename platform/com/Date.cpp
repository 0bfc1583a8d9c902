// DATE conversions. A DATE is a day number counted from 1899-12-30 plus the time of day as a
// fraction; for days before the epoch the fraction is added away from zero, so -1.25 is
// 1899-12-29 06:00 (the time still counts forward from that day's midnight).
#include "platform/com/Date.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int64_t kMsPerDay = 86'400'000;
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;

// Days from 1970-01-01 of a proleptic Gregorian date (after H. Hinnant's days_from_civil).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
  int64_t year;
  unsigned month;
  unsigned day;
};

constexpr Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

constexpr int64_t kEpochFromUnix = DaysFromCivil(1899, 12, 30);  // day 0 of DATE
static_assert(DaysFromCivil(1970, 1, 1) == 0);
constexpr int64_t kMinDay = DaysFromCivil(kMinYear, 1, 1) - kEpochFromUnix;
constexpr int64_t kMaxDay = DaysFromCivil(kMaxYear, 12, 31) - kEpochFromUnix;
static_assert(kMinDay == -657434 && kMaxDay == 2958465);

bool IsLeapYear(unsigned y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(unsigned y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

BOOL SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* out) {
  if (!st || !out) return FALSE;
  if (st->wYear < kMinYear || st->wYear > kMaxYear || st->wMonth < 1 || st->wMonth > 12 ||
      st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 ||
      st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999)
    return FALSE;
  const int64_t day = DaysFromCivil(st->wYear, st->wMonth, st->wDay) - kEpochFromUnix;
  const int64_t ms =
      ((int64_t{st->wHour} * 60 + st->wMinute) * 60 + st->wSecond) * 1000 + st->wMilliseconds;
  const double fraction = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
  *out = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
  return TRUE;
}

BOOL VariantTimeToSystemTime(DATE date, SYSTEMTIME* out) {
  if (!out || !std::isfinite(date)) return FALSE;
  // Reject far-off values before any integer conversion.
  if (date <= static_cast<double>(kMinDay - 1) || date >= static_cast<double>(kMaxDay + 1))
    return FALSE;
  int64_t day = static_cast<int64_t>(std::trunc(date));
  // Rounding to the nearest millisecond; a time that rounds up to midnight belongs to the next
  // day, so no field ever reads 24:00:00 or second 60.
  int64_t ms = std::llround(std::fabs(date - static_cast<double>(day)) * kMsPerDay);
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    ++day;
  }
  if (day < kMinDay || day > kMaxDay) return FALSE;
  const Civil civil = CivilFromDays(day + kEpochFromUnix);
  out->wYear = static_cast<WORD>(civil.year);
  out->wMonth = static_cast<WORD>(civil.month);
  out->wDay = static_cast<WORD>(civil.day);
  // Day 0, 1899-12-30, was a Saturday.
  out->wDayOfWeek = static_cast<WORD>(((day % 7) + 7 + 6) % 7);
  out->wMilliseconds = static_cast<WORD>(ms % 1000);
  out->wSecond = static_cast<WORD>(ms / 1000 % 60);
  out->wMinute = static_cast<WORD>(ms / 60'000 % 60);
  out->wHour = static_cast<WORD>(ms / 3'600'000);
  return TRUE;
}

void GetLocalTime(SYSTEMTIME* out) {
  if (!out) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  out->wYear = static_cast<WORD>(local.tm_year + 1900);
  out->wMonth = static_cast<WORD>(local.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  out->wDay = static_cast<WORD>(local.tm_mday);
  out->wHour = static_cast<WORD>(local.tm_hour);
  out->wMinute = static_cast<WORD>(local.tm_min);
  // A leap second reads as the last ordinary second of its minute.
  out->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
  out->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1'000'000);
}

DATE DateFromTime(std::time_t t) {
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0.0;
  const int64_t year = int64_t{local.tm_year} + 1900;
  if (year < kMinYear || year > kMaxYear) return 0.0;
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(local.tm_mon + 1);
  st.wDay = static_cast<WORD>(local.tm_mday);
  st.wHour = static_cast<WORD>(local.tm_hour);
  st.wMinute = static_cast<WORD>(local.tm_min);
  st.wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
  DATE date = 0.0;
  return SystemTimeToVariantTime(&st, &date) ? date : 0.0;
}

BOOL TimeFromDate(DATE date, std::time_t* out) {
  if (!out) return FALSE;
  SYSTEMTIME st{};
  if (!VariantTimeToSystemTime(date, &st)) return FALSE;
  std::tm local{};
  local.tm_year = st.wYear - 1900;
  local.tm_mon = st.wMonth - 1;
  local.tm_mday = st.wDay;
  local.tm_hour = st.wHour;
  local.tm_min = st.wMinute;
  local.tm_sec = st.wSecond;  // milliseconds are below the resolution of time_t
  local.tm_isdst = -1;        // let the zone's rules decide whether daylight time applies
  // mktime answers -1 both for failure and for one second before 1970; it fills tm_wday only
  // on success, which tells the two apart.
  local.tm_wday = -1;
  const std::time_t t = mktime(&local);
  if (t == static_cast<std::time_t>(-1) && local.tm_wday == -1) return FALSE;
  *out = t;
  return TRUE;
}
