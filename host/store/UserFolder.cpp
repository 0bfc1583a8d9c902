/*
 * Picks the first absolute base among two environment variables, appends the host's and the user's
 * folder names, and creates the whole path before returning it. A single error string carries the
 * outcome between the steps.
 */
#include "host/store/UserFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool IsAbsolute(const char* szPath) {
  return szPath && szPath[0] == '/';
}

// Makes every missing folder of path; folders that exist are left as they are.
bool MakeFolders(const std::string& path, std::string* pError) {
  // Starts at 1 so the root is not taken as an empty name: /a/b makes /a, then /a/b.
  for (std::size_t nEnd = 1; nEnd <= path.size(); ++nEnd) {
    if (nEnd != path.size() && path[nEnd] != '/') continue;
    const std::string part = path.substr(0, nEnd);
    if (::mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
    *pError = "cannot make " + part + ": " + std::strerror(errno);
    return false;
  }
  // A plain file of that name also gives EEXIST, so only this check proves the path is a folder.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *pError = path + " is not a folder";
    return false;
  }
  return true;
}

}  // namespace

std::string HostUserFolder(long nUser, std::string* pError) {
  std::string error;
  std::string base;
  if (const char* szData = std::getenv("XDG_DATA_HOME"); IsAbsolute(szData)) {
    base = szData;
  } else if (const char* szHome = std::getenv("HOME"); IsAbsolute(szHome)) {
    base = std::string(szHome) + "/.local/share";
  } else {
    error = "no user folder: neither XDG_DATA_HOME nor HOME is an absolute path";
  }
  std::string folder;
  if (error.empty()) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    folder = base + "/tewhost/" + std::to_string(nUser);
    if (!MakeFolders(folder, &error)) folder.clear();
  }
  if (pError) *pError = error;
  // A failure stays an empty string, without a slash.
  return folder.empty() ? folder : folder + "/";
}
