#include "tests/support/PrivateHome.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

namespace pvtest {

namespace {

// The variables and the folder each names, below the root.
constexpr std::pair<const char*, const char*> kFolders[] = {
    {"HOME", "home"},
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_DATA_HOME", "data"},
    {"XDG_CACHE_HOME", "cache"},
    {"XDG_RUNTIME_DIR", "runtime"},
};

// Names the folder for the test programs a test starts.
constexpr char kHomeVariable[] = "PVTEST_HOME";

}  // namespace

CPrivateHome::CPrivateHome() {
  std::error_code ec;
  if (const char* szInherited = std::getenv(kHomeVariable);
      szInherited != nullptr && std::filesystem::is_directory(szInherited, ec)) {
    m_root = szInherited;
    return;
  }
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) {
    std::fprintf(stderr, "test home: no temporary folder: %s\n", ec.message().c_str());
    return;
  }
  std::string pattern = (temp / "pvtest-home-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "test home: cannot make %s: %s\n", pattern.c_str(), std::strerror(errno));
    return;
  }
  const std::filesystem::path root = pattern;
  for (const auto& [szVariable, szFolder] : kFolders) {
    const std::filesystem::path folder = root / szFolder;
    if (::mkdir(folder.c_str(), 0700) != 0) {
      std::fprintf(stderr, "test home: cannot make %s: %s\n", folder.c_str(), std::strerror(errno));
      std::filesystem::remove_all(root, ec);
      return;
    }
  }
  for (const auto& [szVariable, szFolder] : kFolders)
    ::setenv(szVariable, (root / szFolder).c_str(), 1);
  ::setenv(kHomeVariable, root.c_str(), 1);
  m_root = root;
  m_bOwned = true;
}

CPrivateHome::~CPrivateHome() {
  if (!m_bOwned) return;
  std::error_code ec;
  std::filesystem::remove_all(m_root, ec);
  if (ec)
    std::fprintf(stderr, "test home: cannot remove %s: %s\n", m_root.c_str(), ec.message().c_str());
}

}  // namespace pvtest
