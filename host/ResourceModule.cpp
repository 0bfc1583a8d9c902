#include "host/ResourceModule.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string FindResourceFolder() {
  char szExe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", szExe, sizeof(szExe));
  if (n > 0 && static_cast<std::size_t>(n) < sizeof(szExe)) {
    std::string installed(szExe, static_cast<std::size_t>(n));
    installed.erase(installed.rfind('/') + 1);
    installed += "../share/tewhost/resources/";
    if (IsFolder(installed)) return installed;
  }
  return TEWHOST_SOURCE_RESOURCES "/";
}
