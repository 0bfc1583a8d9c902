#include "plugin/ExeFolder.h"

namespace {

// Computed on first use, on the host's user-interface thread, like every module function.
constinit std::string g_strExeFolder;

}  // namespace

std::string GetExeFolder() {
  if (g_strExeFolder.empty()) g_strExeFolder = FolderOfPath(GetExecutablePath());
  return g_strExeFolder;
}
