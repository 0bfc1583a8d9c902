#include "tewzip/TempFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace tewzip {

namespace {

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
  // A fixed short pattern, so that a long destination name cannot make the temporary name too
  // long for the file system.
  std::string szPattern = FolderOf(szDestination) + "/.tewzip-XXXXXX";
  std::vector<char> buffer(szPattern.begin(), szPattern.end());
  buffer.push_back('\0');
  const int fd = mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) return false;
  m_fd = fd;
  m_szTempPath.assign(buffer.data());
  m_szDestination = szDestination;
  return true;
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
