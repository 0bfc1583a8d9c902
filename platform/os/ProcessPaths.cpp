#include "platform/os/ProcessPaths.h"

#include <unistd.h>

#include <climits>

std::string GetExecutablePath() {
  char szPath[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", szPath, sizeof(szPath));
  // A result that fills the buffer may have been cut: no path rather than a wrong one.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof(szPath)) return {};
  return std::string(szPath, static_cast<std::size_t>(n));
}

std::string FolderOfPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash + 1));
}
