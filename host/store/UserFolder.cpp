#include "host/store/UserFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool IsAbsolute(const char* szPath) {
  return szPath && szPath[0] == '/';
}

// Makes every missing folder of path; folders that exist are left as they are.
bool MakeFolders(const std::string& path, std::string* pError) {
  for (std::size_t nEnd = 1; nEnd <= path.size(); ++nEnd) {
    if (nEnd != path.size() && path[nEnd] != '/') continue;
    const std::string part = path.substr(0, nEnd);
    if (::mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
    *pError = "cannot make " + part + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// A folder of the host's own (tewhost, and the user's below it): made when missing, refused when
// it is a link or anything but a folder of this user, and kept from everyone else.
bool MakeOwnFolder(const std::string& path, std::string* pError) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *pError = "cannot make " + path + ": " + std::strerror(errno);
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int nError = errno;
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
      *pError = path + " is a symbolic link, which the host does not follow for the user's folder";
    else if (nError == ENOTDIR)
      *pError = path + " is not a folder";
    else
      *pError = "cannot open " + path + ": " + std::strerror(nError);
    return false;
  }
  struct stat info;
  bool bPrivate = ::fstat(fd, &info) == 0;
  if (bPrivate && info.st_uid != ::geteuid()) {
    *pError = path + " belongs to another user";
    bPrivate = false;
  } else if (!bPrivate || ((info.st_mode & 077) != 0 && ::fchmod(fd, info.st_mode & 0700) != 0)) {
    *pError = path + " cannot be made private to the user: " + std::strerror(errno);
    bPrivate = false;
  }
  ::close(fd);
  return bPrivate;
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
    // The data home is the user's to lay out (a link to another disk, say); below it the
    // folders are the host's.
    folder = base + "/tewhost/" + std::to_string(nUser);
    if (!MakeFolders(base, &error) || !MakeOwnFolder(base + "/tewhost", &error) ||
        !MakeOwnFolder(folder, &error))
      folder.clear();
  }
  if (pError) *pError = error;
  return folder.empty() ? folder : folder + "/";
}
