#include "tewzip/TempFile_p.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace tewzip {

namespace {

// Names taken by other files are skipped; this many in a row means something else is wrong.
constexpr int kMaxNameAttempts = 100;

// Unpredictable where the system can say so; else still different each call, which O_EXCL and
// the retries make enough.
unsigned RandomNumber() {
  unsigned n = 0;
  if (getrandom(&n, sizeof n, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof n)) return n;
  static std::atomic<unsigned> nCounter{0};
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned>(now.tv_nsec) ^ (static_cast<unsigned>(getpid()) << 16) ^
         (nCounter++ * 2654435761u);
}

std::string FolderOf(const std::string& szPath) {
  const std::size_t nSlash = szPath.rfind('/');
  if (nSlash == std::string::npos) return ".";
  if (nSlash == 0) return "/";
  return szPath.substr(0, nSlash);
}

}  // namespace

CTempFile::~CTempFile() {
  Discard();
}

bool CTempFile::Create(const std::string& szDestination) {
  Discard();
  // A replaced file keeps its permissions; a new one gets 0666, which open narrows by the umask
  // (and the folder's default access list) as for any new file of the user's. The file is never
  // opened wider than it ends up, so nobody else can open it while it is being set.
  struct stat existing {};
  const bool bReplacing = stat(szDestination.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  const mode_t nMode = bReplacing ? (existing.st_mode & 0777) : 0666;
  // A fixed short name, so that a long destination name cannot make the temporary name too long
  // for the file system.
  const std::string szPrefix = FolderOf(szDestination) + "/.tewzip-";
  for (int nAttempt = 0; nAttempt < kMaxNameAttempts; ++nAttempt) {
    char szSuffix[9];
    std::snprintf(szSuffix, sizeof szSuffix, "%08x", RandomNumber());
    const std::string szPath = szPrefix + szSuffix;
    const int fd = open(szPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, nMode);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      return false;
    }
    m_fd = fd;
    m_szTempPath = szPath;
    m_szDestination = szDestination;
    if (bReplacing && fchmod(fd, nMode) != 0) {  // the umask may have narrowed it
      Discard();
      return false;
    }
    return true;
  }
  return false;
}

bool CTempFile::Write(const void* pData, std::size_t nBytes) {
  if (m_fd < 0) return false;
  const char* p = static_cast<const char*>(pData);
  while (nBytes > 0) {
    const ssize_t nWritten = write(m_fd, p, nBytes);
    if (nWritten < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += nWritten;
    nBytes -= static_cast<std::size_t>(nWritten);
  }
  return true;
}

bool CTempFile::Commit() {
  if (m_fd < 0) return false;
  // The content reaches the disk before the name does, so a crash leaves the old file or the
  // whole new one.
  const bool bSynced = fsync(m_fd) == 0;
  const bool bClosed = close(m_fd) == 0;
  m_fd = -1;
  if (!bSynced || !bClosed || rename(m_szTempPath.c_str(), m_szDestination.c_str()) != 0) {
    Discard();
    return false;
  }
  m_szTempPath.clear();
  return true;
}

void CTempFile::Discard() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  if (!m_szTempPath.empty()) unlink(m_szTempPath.c_str());
  m_szTempPath.clear();
}

}  // namespace tewzip
