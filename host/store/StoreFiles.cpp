#include "host/store/StoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr mode_t kPrivateFile = 0600;
constexpr const char* kLogSuffixes[] = {"-wal", "-shm"};

std::string FolderOf(const std::string& path) {
  const std::size_t nSlash = path.rfind('/');
  if (nSlash == std::string::npos) return ".";
  return nSlash == 0 ? "/" : path.substr(0, nSlash);
}

std::string NameOf(const std::string& path) {
  const std::size_t nSlash = path.rfind('/');
  return nSlash == std::string::npos ? path : path.substr(nSlash + 1);
}

bool IsRefusedWrite(int nError) {
  return nError == EACCES || nError == EPERM || nError == EROFS || nError == ETXTBSY;
}

std::string Reason(int nError) {
  return std::string(" (") + std::strerror(nError) + ")";
}

// Opens a file that lstat called regular, without following a link that took its place or
// waiting on a pipe.
int OpenFound(const std::string& path, int nFlags) {
  return ::open(path.c_str(), nFlags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Gives the open file nMode when it has other rights. False with errno when that fails.
bool SetMode(int fd, mode_t nMode) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return false;
  return (info.st_mode & 0777) == nMode || ::fchmod(fd, nMode) == 0;
}

class CFd {
 public:
  explicit CFd(int fd) : m_fd(fd) {}
  ~CFd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CFd(const CFd&) = delete;
  CFd& operator=(const CFd&) = delete;
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

}  // namespace

bool PrepareStoreFiles(const std::string& path, CStoreFiles* pFiles, std::string* pError,
                       const char* szWhat) {
  const std::string store = std::string(szWhat) + " " + path;
  const std::string folder = FolderOf(path);
  *pFiles = CStoreFiles();

  char* szRealFolder = ::realpath(folder.c_str(), nullptr);
  if (!szRealFolder) {
    *pError = store + " cannot be opened: its folder " + folder + Reason(errno);
    return false;
  }
  const std::string realFolder = szRealFolder;
  std::free(szRealFolder);
  pFiles->openPath = (realFolder == "/" ? "" : realFolder) + "/" + NameOf(path);
  // SQLite makes and removes its logs in the folder while the store is open.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    const int nError = errno;
    *pError = store +
              (IsRefusedWrite(nError) ? " cannot be written: the user may not write in "
                                        "its folder "
                                      : " cannot be opened: its folder ") +
              folder + Reason(nError) + kStoreLeftAlone;
    return false;
  }

  // Everything is looked at before anything is changed, so that a refused store is left as it was.
  struct stat info;
  const bool bExists = ::lstat(path.c_str(), &info) == 0;
  if (!bExists && errno != ENOENT) {
    *pError = store + " cannot be opened" + Reason(errno);
    return false;
  }
  if (bExists && S_ISLNK(info.st_mode)) {
    *pError = store + " is a symbolic link, which the host does not follow" + kStoreLeftAlone;
    return false;
  }
  if (bExists && !S_ISREG(info.st_mode)) {
    *pError = store + " is not a regular file" + kStoreLeftAlone;
    return false;
  }
  CFd database(bExists ? OpenFound(path, O_RDWR) : -1);
  if (bExists && database.Get() < 0) {
    const int nError = errno;
    *pError = store +
              (IsRefusedWrite(nError) ? " cannot be written by the user" : " cannot be opened") +
              Reason(nError) + kStoreLeftAlone;
    return false;
  }
  std::vector<std::string> logs;
  for (const char* szSuffix : kLogSuffixes) {
    const std::string log = path + szSuffix;
    if (::lstat(log.c_str(), &info) != 0) {
      if (errno == ENOENT) continue;
      *pError = store + " cannot be opened: " + log + Reason(errno);
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      *pError = store + " has " + log + " beside it, which is " +
                (S_ISLNK(info.st_mode) ? "a symbolic link, which the host does not follow"
                                       : "not a regular file") +
                kStoreLeftAlone;
      return false;
    }
    logs.push_back(log);
  }
  pFiles->bLogsBefore = !logs.empty();

  if (bExists) {
    struct stat found;
    if (::fstat(database.Get(), &found) != 0 ||
        ((found.st_mode & 077) != 0 && ::fchmod(database.Get(), found.st_mode & 0700) != 0)) {
      *pError = store + " cannot be made private to the user" + Reason(errno);
      return false;
    }
  } else {
    // The umask may leave less than 0600: the mode is set once the file is there.
    CFd created(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFile));
    if (created.Get() < 0) {
      *pError = store + " cannot be made" + Reason(errno);
      return false;
    }
    pFiles->bCreated = true;
    if (!SetMode(created.Get(), kPrivateFile)) {
      *pError = store + " cannot be made private to the user" + Reason(errno);
      RemoveCreatedStore(path, *pFiles);
      return false;
    }
  }
  // The logs are SQLite's, with the database's mode: one left read-only (by a program that
  // opened the store while it was read-only) would fail every write of a writable store.
  for (const std::string& log : logs) {
    CFd file(OpenFound(log, O_RDONLY));
    if (file.Get() < 0 || !SetMode(file.Get(), kPrivateFile)) {
      const int nError = errno;
      *pError = store + " cannot be written: " + log + Reason(nError) + kStoreLeftAlone;
      return false;
    }
  }
  return true;
}

void RemoveCreatedStore(const std::string& path, const CStoreFiles& files) {
  if (!files.bCreated) return;
  struct stat info;
  // Only while it is still the empty file made for the store.
  if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
    ::unlink(path.c_str());
}
