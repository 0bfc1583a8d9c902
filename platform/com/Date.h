// DATE: days since 1899-12-30 00:00 as a double; the fraction is the time of day (for dates
// before the epoch the fraction still counts forward from midnight). Values are local
// calendar time, as the host shows them.
#pragma once

#include "platform/com/ComTypes.h"

#include <ctime>

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1..12
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;        // 1..31
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// Calendar fields to DATE and back; FALSE for fields out of range (years 100 to 9999).
// Milliseconds take part; reading a DATE rounds to the nearest millisecond, and a time that
// rounds up to midnight moves to the next day. wDayOfWeek is ignored on the way in.
PV_COM_API BOOL SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* out);
PV_COM_API BOOL VariantTimeToSystemTime(DATE date, SYSTEMTIME* out);

// The current local time, and conversions between a point in time and local calendar DATE.
PV_COM_API void GetLocalTime(SYSTEMTIME* out);
// DateFromTime answers 0 for a time whose local year is outside 100 to 9999. TimeFromDate drops
// milliseconds and lets the zone decide whether daylight time applies; FALSE when the date is
// out of range or the local time cannot be represented.
PV_COM_API DATE DateFromTime(std::time_t t);
PV_COM_API BOOL TimeFromDate(DATE date, std::time_t* out);
