#include "host/network/ReceivedFiles.h"

#include "platform/com/Guid.h"
#include "tewzip/TewZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool MakeReceivedFolder(const std::string& folder, std::string* pError) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *pError = "cannot make " + folder + ": " + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != ::geteuid()) {
    *pError = folder + " is not a folder of the user's own (a link is not followed)";
    return false;
  }
  return true;
}

std::string RandomName() {
  GUID id;
  CoCreateGuid(&id);
  std::string name;
  for (char c : GuidToString(id))
    if (c != '{' && c != '}' && c != '-') name += static_cast<char>(std::tolower(c));
  return name;
}

bool WriteNew(const std::string& path, const std::string& bytes, std::string* pError) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *pError = "cannot make " + path + ": " + std::strerror(errno);
    return false;
  }
  std::size_t nWritten = 0;
  while (nWritten < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + nWritten, bytes.size() - nWritten);
    if (n <= 0) break;
    nWritten += std::size_t(n);
  }
  const bool bWhole = nWritten == bytes.size() && ::close(fd) == 0;
  if (!bWhole) {
    *pError = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(path.c_str());
  }
  return bWhole;
}

}  // namespace

std::string WriteReceivedBody(const std::string& userFolder, const std::string& rtf,
                              std::string* pError) {
  const std::string folder = userFolder + "received";
  if (!MakeReceivedFolder(folder, pError)) return {};
  const std::string base = folder + "/" + RandomName();
  const std::string source = base + ".rtf", archive = base + ".zip";
  if (!WriteNew(source, rtf, pError)) return {};
  const int nZip = Zip(source.c_str(), archive.c_str());
  ::unlink(source.c_str());
  if (nZip != 0) {
    *pError = "cannot compress the received message into " + archive + " (" +
              std::to_string(nZip) + ")";
    return {};
  }
  ::chmod(archive.c_str(), 0600);
  return archive;
}

std::string WriteReceivedArchive(const std::string& userFolder, const std::string& archive,
                                 std::string* pError) {
  const std::string folder = userFolder + "received";
  if (!MakeReceivedFolder(folder, pError)) return {};
  const std::string path = folder + "/" + RandomName() + ".zip";
  return WriteNew(path, archive, pError) ? path : std::string();
}
