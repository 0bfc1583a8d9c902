#include "host/store/UserFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool MakeUserFilesFolder(const std::string& userFolder, std::string* pError) {
  const std::string path = userFolder + "Files";
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *pError = "cannot make " + path + ": " + std::strerror(errno);
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *pError = path + " is not a folder of the user's: " + std::strerror(errno);
    return false;
  }
  struct stat info;
  const bool bPrivate = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() &&
                        ((info.st_mode & 077) == 0 || ::fchmod(fd, info.st_mode & 0700) == 0);
  ::close(fd);
  if (!bPrivate) *pError = path + " cannot be made private to the user";
  return bPrivate;
}
