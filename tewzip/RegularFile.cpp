#include "tewzip/TewZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

extern "C" int TewOpenRegularFile(const char* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  // Without blocking, so that opening a pipe nobody writes to or a device returns at once and is
  // refused below instead of holding the caller.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const int nError = errno;
    close(fd);
    errno = nError;
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  // Reads block as usual from here on: what a regular file does with the flag is the file
  // system's to decide, and a caller reading it whole must not see EAGAIN.
  const int nFlags = fcntl(fd, F_GETFL);
  if (nFlags < 0 || fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK) != 0) {
    const int nError = errno;
    close(fd);
    errno = nError;
    return -1;
  }
  return fd;
}
