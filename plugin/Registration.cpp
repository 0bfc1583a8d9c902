#include "plugin/Registration.h"

#include "kestrum/PluginRegistration.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// A line break in a value would start another ini line. Bytes from 0x80 up pass, so UTF-8 paths
// are accepted; empty text is not.
bool IsIniSafe(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return false;
  return !text.empty();
}

// mkdir -p, each missing level private to the user.
bool MakeFolders(const std::string& folder) {
  // Starting at 1 skips a leading slash: "/a/b" makes "/a", then "/a/b".
  for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos != folder.size() && folder[pos] != '/') continue;
    const std::string level = folder.substr(0, pos);
    if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also the answer for a plain file, so the result must prove to be a folder.
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// write may take only part of the data, so the remainder is offered again.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// True when path is a regular file of this user, readable by others as written, holding exactly
// text: the entry is current and writing it again would only cost the host's start a wait on the
// disk. A link, a file of another mode or owner, or anything else is written anew.
bool HoldsExactly(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool bSame = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
               (st.st_mode & 07777) == 0644 && st.st_size == static_cast<off_t>(text.size());
  std::string held(text.size() + 1, '\0');  // one byte more: a file grown since fstat differs
  std::size_t nHeld = 0;
  while (bSame && nHeld < held.size()) {
    const ssize_t n = ::read(fd, held.data() + nHeld, held.size() - nHeld);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) bSame = false;
    if (n <= 0) break;
    nHeld += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return bSame && std::string_view(held.data(), nHeld) == text;
}

}  // namespace

std::string FormatRegistration(const CLSID& clsid, std::string_view progId,
                               std::string_view libraryPath) {
  std::string text = "; How a host finds this component; written by its DllRegisterServer.\n";
  text += "[" + std::string(kRegistrationSection) + "]\n";
  text += std::string(kRegistrationKeyClsid) + "=" + GuidToString(clsid) + "\n";
  text += std::string(kRegistrationKeyProgId) + "=" + std::string(progId) + "\n";
  text += std::string(kRegistrationKeyPath) + "=" + std::string(libraryPath) + "\n";
  return text;
}

bool WriteRegistrationFile(const std::string& folder, const CLSID& clsid, std::string_view progId,
                           std::string_view libraryPath) {
  if (folder.empty() || !IsIniSafe(progId) || !IsIniSafe(libraryPath)) return false;
  if (!MakeFolders(folder)) return false;

  const std::string finalPath = folder + "/" + GuidToString(clsid) + kRegistrationFileExtension;
  const std::string text = FormatRegistration(clsid, progId, libraryPath);
  if (HoldsExactly(finalPath, text)) return true;
  std::string tempPath = finalPath + ".XXXXXX";
  const int fd = ::mkstemp(tempPath.data());
  if (fd < 0) return false;
  const bool bWritten = WriteAll(fd, text) &&
                        ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  const bool bClosed = ::close(fd) == 0;
  if (!bWritten || !bClosed || ::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
    ::unlink(tempPath.c_str());
    return false;
  }
  return true;
}

std::string GetOwnLibraryPath() {
  Dl_info info{};
  // Any symbol of this library names its file; this function is one.
  if (::dladdr(reinterpret_cast<void*>(&GetOwnLibraryPath), &info) == 0 || !info.dli_fname)
    return {};
  char szResolved[PATH_MAX];
  if (!::realpath(info.dli_fname, szResolved)) return {};
  return szResolved;
}
