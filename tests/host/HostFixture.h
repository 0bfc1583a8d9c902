// The fixture of the tests that run the reference host as a program: a folder of the test's own
// for the host's configuration and data, and the host run in it (to its end, or started and
// watched while it runs).
#pragma once

#include "platform/os/ProcessPaths.h"
#include "tests/host/HostRun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pvtest {

class HostTest : public testing::Test {
 protected:
  using EnvSetting = pvtest::EnvSetting;

  void SetUp() override {
    // CTest names the build tree; run by hand, the test sits in its bin folder.
    const char* szBuild = std::getenv("PARLAVOX_BUILD_DIR");
    m_build = szBuild ? std::filesystem::path(szBuild)
                      : std::filesystem::path(FolderOfPath(GetExecutablePath())) / "..";
    m_root = std::filesystem::temp_directory_path() /
             ("parlavox-host-" + std::to_string(::getpid()) + "-" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root / "config");
  }
  void TearDown() override { std::filesystem::remove_all(m_root); }

  std::filesystem::path Lib(const char* szName) const { return m_build / "lib" / szName; }
  std::filesystem::path RegistrationFolder() const { return m_root / "config/tewhost/plugins"; }
  // The signed-in user's store, in the test's own data folder: never the real home's, whose
  // file may be of another build.
  std::filesystem::path StoreFile() const { return m_root / "data/tewhost/88/datastore.sqlite"; }

  // Starts tewhost with args, XDG_CONFIG_HOME and XDG_DATA_HOME pointed at the test's folder, no
  // tracing, then the settings of env.
  std::unique_ptr<CHostProcess> StartHost(const std::vector<std::string>& args,
                                          const std::vector<EnvSetting>& env = {}) const {
    std::vector<std::string> keep;
    return std::make_unique<CHostProcess>(m_build / "bin/tewhost", args,
                                          RunEnvironment(m_root, env, &keep), m_root);
  }
  // Runs tewhost as StartHost does, to its end.
  RunResult RunHost(const std::vector<std::string>& args,
                    const std::vector<EnvSetting>& env = {}) const {
    return StartHost(args, env)->Wait();
  }

  std::filesystem::path m_build;
  std::filesystem::path m_root;
};

}  // namespace pvtest
