// A calendar time of today at a local time of day, for messages shown at a known time.
#pragma once

#include <ctime>

namespace pvtest {

inline std::time_t TodayAt(int nHour, int nMinute, int nSecond) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = nHour;
  local.tm_min = nMinute;
  local.tm_sec = nSecond;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace pvtest
