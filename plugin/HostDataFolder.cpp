#include "plugin/HostDataFolder.h"

#include <cstdlib>

std::string GetHostDataFolder() {
  std::string base;
  if (const char* szData = std::getenv("XDG_DATA_HOME"); szData != nullptr && szData[0] == '/')
    base = szData;
  else if (const char* szHome = std::getenv("HOME"); szHome != nullptr && szHome[0] == '/')
    base = std::string(szHome) + "/.local/share";
  else
    return {};
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/tewhost/";
}
