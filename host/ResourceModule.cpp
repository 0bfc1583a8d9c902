#include "host/ResourceModule.h"

#include "platform/os/ProcessPaths.h"

#include <sys/stat.h>

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string FindResourceFolder() {
  const std::string folder = FolderOfPath(GetExecutablePath());
  if (!folder.empty()) {
    // Appending "../share" relies on FolderOfPath ending its result with a slash.
    const std::string installed = folder + "../share/tewhost/resources/";
    if (IsFolder(installed)) return installed;
  }
  // This folder is returned without a check; CHostResources reports it if it is absent.
  return TEWHOST_SOURCE_RESOURCES "/";
}
