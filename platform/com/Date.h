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
PV_COM_API BOOL SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* out);
PV_COM_API BOOL VariantTimeToSystemTime(DATE date, SYSTEMTIME* out);

// The current local time, and conversions between a point in time and local calendar DATE.
PV_COM_API void GetLocalTime(SYSTEMTIME* out);
PV_COM_API DATE DateFromTime(std::time_t t);
PV_COM_API BOOL TimeFromDate(DATE date, std::time_t* out);
