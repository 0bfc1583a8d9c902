// The built plug-in library as the host loads it: what loading it does to the process.
#include "platform/os/ProcessPaths.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path LibraryPath() {
  // CTest names the build tree; run by hand, the test sits in its bin folder.
  const char* szBuild = std::getenv("PARLAVOX_BUILD_DIR");
  const fs::path build =
      szBuild ? fs::path(szBuild) : fs::path(FolderOfPath(GetExecutablePath())) / "..";
  return build / "lib" / "libparlavox.so";
}

// Sets an environment variable for the scope of a test and puts back what was there.
class CEnvironmentScope {
 public:
  CEnvironmentScope(const char* szName, const char* szValue) : m_name(szName) {
    if (const char* szOld = std::getenv(szName)) m_old = szOld;
    ::setenv(szName, szValue, 1);
  }
  ~CEnvironmentScope() {
    if (m_old) {
      ::setenv(m_name.c_str(), m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }
  CEnvironmentScope(const CEnvironmentScope&) = delete;
  CEnvironmentScope& operator=(const CEnvironmentScope&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// A process started with the user's locale in its environment still runs in the "C" locale until
// the library loads; loading it sets the locale for the whole module from that environment.
// The load runs in a new process of this program (started again, so the environment is its own
// from the start), where nothing has loaded the library or set a locale before.
TEST(LibraryLoadTest, LoadingSetsTheLocaleFromTheUsersEnvironment) {
  const std::string library = LibraryPath().string();
  ASSERT_TRUE(fs::exists(library)) << library;
  if (locale_t installed = ::newlocale(LC_ALL_MASK, "C.UTF-8", nullptr)) {
    ::freelocale(installed);
  } else {
    GTEST_SKIP() << "the C.UTF-8 locale is not installed";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CEnvironmentScope locale("LC_ALL", "C.UTF-8");
  EXPECT_EXIT(
      {
        std::fprintf(stderr, "before: %s\n", std::setlocale(LC_ALL, nullptr));
        void* hModule = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        std::fprintf(stderr, "loaded: %s\n", hModule != nullptr ? "yes" : ::dlerror());
        std::fprintf(stderr, "after: %s\n", std::setlocale(LC_ALL, nullptr));
        std::fflush(stderr);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "before: C\nloaded: yes\nafter: C\\.UTF-8\n");
}

}  // namespace
