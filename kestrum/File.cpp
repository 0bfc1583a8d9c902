/*
 * Wraps a POSIX file descriptor: m_fd is either -1 or an open file that this object owns and
 * closes. Open closes the old file before it tries the new one, so a failed Open leaves the object
 * closed. The other operations check m_fd first.
 */
#include "kestrum/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

CFile::~CFile() {
  Close();
}

BOOL CFile::Open(const char* path, UINT flags) {
  Close();
  if (!path || !*path) return FALSE;
  int oflags = O_CLOEXEC;
  switch (flags & 0x3) {
    case modeRead:
      oflags |= O_RDONLY;
      break;
    case modeWrite:
      oflags |= O_WRONLY;
      break;
    case modeReadWrite:
      oflags |= O_RDWR;
      break;
    default:
      return FALSE;
  }
  if (flags & modeCreate) {
    oflags |= O_CREAT;
    if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
  }
  int fd;
  do {
    fd = ::open(path, oflags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FALSE;
  struct stat st {};
  // A directory can be opened for reading, so it is turned away here. The descriptor must be
  // closed by hand because m_fd does not own it yet.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return FALSE;
  }
  // Advisory on Linux: it keeps out writers that ask for the same lock, not every writer.
  if (flags & shareDenyWrite) ::flock(fd, LOCK_SH | LOCK_NB);
  m_fd = fd;
  m_strPath = path;
  return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
  if (m_fd < 0 || !buffer || count == 0) return 0;
  UINT total = 0;
  auto* out = static_cast<char*>(buffer);
  // read may return fewer bytes than asked for, so the loop goes on until count is reached, the
  // file ends or an error occurs. Bytes read before an error are still reported.
  while (total < count) {
    const ssize_t n = ::read(m_fd, out + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<UINT>(n);
  }
  return total;
}

BOOL CFile::Write(const void* buffer, UINT count) {
  if (m_fd < 0 || (!buffer && count != 0)) return FALSE;
  UINT total = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (total < count) {
    const ssize_t n = ::write(m_fd, in + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    // Bytes written by earlier rounds stay in the file and the position has moved, so FALSE does
    // not mean that nothing was written.
    if (n <= 0) return FALSE;
    total += static_cast<UINT>(n);
  }
  return TRUE;
}

int64_t CFile::GetLength() const {
  if (m_fd < 0) return -1;
  struct stat st {};
  if (::fstat(m_fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t CFile::Seek(int64_t offset) {
  if (m_fd < 0 || offset < 0) return -1;
  const off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET);
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

void CFile::Close() {
  if (m_fd >= 0) {
    ::close(m_fd);  // also drops the advisory lock
    m_fd = -1;
  }
  m_strPath.clear();
}
