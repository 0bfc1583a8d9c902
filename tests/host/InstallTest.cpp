// The host installed as a desktop program: the build tree installed with CMake into a prefix of the
// test's own, and the installed host run from there, wherever that prefix lies.
#include "platform/os/ProcessPaths.h"
#include "tests/host/HostRun.h"
#include "tests/host/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pvtest::CTestFolder;
using pvtest::HasLine;
using pvtest::ReadFileBytes;
using pvtest::RunProgram;
using pvtest::RunResult;

constexpr const char* kUnloadedLine = "tewhost: plug-in loaded, registered, initialised and unloaded";

// The program: the path itself when it is an absolute one that exists, else the first of that
// name on PATH; empty when there is none.
fs::path FindProgram(const std::string& name) {
  std::error_code error;
  if (fs::path(name).is_absolute()) return fs::exists(name, error) ? fs::path(name) : fs::path();
  const char* szPath = std::getenv("PATH");
  std::istringstream folders(szPath ? szPath : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && fs::exists(fs::path(folder) / name, error)) return fs::path(folder) / name;
  return {};
}

std::string LastLine(const std::string& text) {
  const std::size_t nEnd = text.ends_with('\n') ? text.size() - 1 : text.size();
  const std::size_t nStart = text.rfind('\n', nEnd == 0 ? 0 : nEnd - 1);
  return text.substr(nStart == std::string::npos ? 0 : nStart + 1, nEnd - (nStart + 1));
}

class InstallTest : public testing::Test {
 protected:
  void SetUp() override {
    // CTest names the build tree; run by hand, the test sits in its bin folder.
    const char* szBuild = std::getenv("PARLAVOX_BUILD_DIR");
    m_build = szBuild ? fs::path(szBuild) : fs::path(FolderOfPath(GetExecutablePath())) / "..";
    fs::create_directories(m_folder.Path() / "config");
    fs::path cmake = FindProgram(PARLAVOX_CMAKE_COMMAND);
    if (cmake.empty()) cmake = FindProgram("cmake");
    if (cmake.empty())
      GTEST_SKIP() << "CMake cannot be found (neither " PARLAVOX_CMAKE_COMMAND
                      " nor cmake on PATH): there is nothing to install the build tree with";
    // Installing copies what the build made; nothing is built.
    const RunResult install = RunProgram(
        cmake, {"--install", m_build.string(), "--prefix", Prefix().string()}, m_folder.Path());
    ASSERT_EQ(install.nExitStatus, 0) << install.out << install.err;
  }

  fs::path Prefix() const { return m_folder.Path() / "prefix"; }

  // The installed host of the prefix, with a private profile of the test's own.
  RunResult RunInstalled(const fs::path& prefix, std::vector<std::string> args,
                         const fs::path& cwd = {}) const {
    args.insert(args.begin(), {"--profile", (m_folder.Path() / "profile").string()});
    return RunProgram(prefix / "bin/tewhost", args, m_folder.Path(), {}, cwd);
  }

  CTestFolder m_folder{"install"};
  fs::path m_build;
};

// Every shared library the installed host and plug-in load is found in the prefix through their
// run path, none in the build tree, also those that only the plug-in needs.
TEST_F(InstallTest, EveryLibraryOfOursIsInstalledAndFoundThroughTheRunPath) {
  const fs::path readelf = FindProgram("readelf"), ldd = FindProgram("ldd");
  ASSERT_FALSE(readelf.empty() || ldd.empty()) << "readelf and ldd (binutils, libc-bin) are needed";
  const fs::path lib = fs::canonical(Prefix() / "lib");
  std::vector<fs::path> binaries{Prefix() / "bin/tewhost"};
  for (const fs::directory_entry& entry : fs::directory_iterator(lib))
    if (entry.path().extension() == ".so") binaries.push_back(entry.path());
  ASSERT_TRUE(fs::is_regular_file(lib / "libparlavox.so"));

  for (const fs::path& binary : binaries) {
    SCOPED_TRACE(binary.string());
    const RunResult dynamic = RunProgram(readelf, {"-d", binary.string()}, m_folder.Path());
    ASSERT_EQ(dynamic.nExitStatus, 0) << dynamic.err;
    EXPECT_TRUE(HasLine(dynamic.out, " 0x", "path: [$ORIGIN/../lib]")) << dynamic.out;
    EXPECT_EQ(dynamic.out.find(m_build.string()), std::string::npos) << dynamic.out;

    const RunResult loaded = RunProgram(ldd, {binary.string()}, m_folder.Path());
    ASSERT_EQ(loaded.nExitStatus, 0) << loaded.err;
    std::istringstream lines(loaded.out);
    for (std::string line; std::getline(lines, line);) {
      // "\tlibpvui.so => /prefix/lib/libpvui.so (0x…)" or "\tlibpvui.so => not found"
      const std::size_t nArrow = line.find(" => ");
      if (nArrow == std::string::npos) continue;
      const std::string name = line.substr(line.find_first_not_of('\t'), nArrow - 1);
      if (!fs::exists(m_build / "lib" / name)) continue;  // not one of ours
      const std::string where = line.substr(nArrow + 4, line.rfind(" (") - nArrow - 4);
      if (where == "not found") {
        ADD_FAILURE() << name << " is not installed";
        continue;
      }
      EXPECT_EQ(fs::canonical(where).parent_path(), lib) << name << " is loaded from " << where;
    }
  }
}

TEST_F(InstallTest, TheInstalledHostFindsItsPluginAndResourcesWhereverThePrefixIs) {
  const fs::path moved = m_folder.Path() / "elsewhere/opt";
  fs::create_directories(moved.parent_path());
  for (const fs::path& prefix : {Prefix(), moved}) {
    SCOPED_TRACE(prefix.string());
    if (prefix == moved) fs::rename(Prefix(), moved);
    const RunResult run = RunInstalled(prefix, {"--once"});
    EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
    // The resources are there too. (Under the sanitizers, standard error may hold the leak
    // checker's note on the suppressions it used.)
    EXPECT_EQ(run.err.find("resources: "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("tewhost: "), std::string::npos) << run.err;
    EXPECT_TRUE(HasLine(run.out,
                        "tewhost: plug-in library " +
                            fs::canonical(prefix / "lib/libparlavox.so").string(),
                        ""))
        << run.out;
    EXPECT_EQ(LastLine(run.out), kUnloadedLine) << run.out;
  }

  // Without its resources the host says where it looked: in its prefix, never elsewhere. It goes
  // on without them.
  fs::remove_all(moved / "share/tewhost/resources");
  const RunResult run = RunInstalled(moved, {"--once"});
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_NE(run.err.find("resources: " + fs::canonical(moved).string() +
                         "/share/tewhost/resources/: no such folder"),
            std::string::npos)
      << run.err;
}

// The demo that scripts/run.sh shows without a display, run from the prefix by a person who is
// in another folder.
TEST_F(InstallTest, TheInstalledDemoRunsFromAnyFolder) {
  const fs::path demo = Prefix() / "share/tewhost/demo/demo.tews";
  const RunResult run = RunInstalled(Prefix(), {"--script", demo.string()}, m_folder.Path());
  ASSERT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_EQ(run.err.find("tewhost: "), std::string::npos) << run.err;
  // What the demo is there to show, in the order it shows it.
  const char* const kShown[] = {
      // The picture's message waits for its picture, then shows whole.
      "queued 1: from 10001 \"新界面的截图\" rich \"\" files none state 1",
      "title \"周五发布\"",
      "members \"5人 (4人在线/0人离线/1人离开)\"",
      "display none",
      "display: 新界面的截图\ndisplay: [object]",
      // The user's text and file went out and came back.
      "display: 收到，看起来不错！",
      "display: 发布说明[object]",
      // 陈静 went away, Alice is renamed: the away members follow the online ones.
      "members \"5人 (3人在线/0人离线/2人离开)\"\nmember 1: \"Alice W.(10006)\"\n"
      "member 2: \"张伟(10001)\"\nmember 3: \"我(88)\"\nmember 4: \"王芳(10002)\"\n"
      "member 5: \"陈静(10005)\"\n",
      "message 1: from 10001 \"新界面的截图\" rich \"\" files ",
      "message 2: from 88 \"收到，看起来不错！\"",
      "message 3: from 88 \"[附件]发布说明\" rich ",
      kUnloadedLine,
  };
  std::size_t nAt = 0;
  for (const char* szShown : kShown) {
    const std::size_t nFound = run.out.find(szShown, nAt);
    ASSERT_NE(nFound, std::string::npos) << "after offset " << nAt << ": " << szShown << "\n"
                                         << run.out;
    nAt = nFound;
  }
}

// The keys of a desktop entry's main group, by name.
std::map<std::string, std::string> DesktopEntryKeys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(text);
  bool bMainGroup = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with('[')) bMainGroup = line == "[Desktop Entry]";
    const std::size_t nEquals = line.find('=');
    if (bMainGroup && nEquals != std::string::npos)
      keys[line.substr(0, nEquals)] = line.substr(nEquals + 1);
  }
  return keys;
}

// The width and height a PNG file's header gives; 0 × 0 when it is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      bytes.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  const auto word = [&](std::size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {word(16), word(20)};
}

TEST_F(InstallTest, TheDesktopEntryStartsTheHostWithItsOwnIcon) {
  const fs::path entry = Prefix() / "share/applications/parlavox-tewhost.desktop";
  const std::map<std::string, std::string> keys = DesktopEntryKeys(ReadFileBytes(entry));
  EXPECT_EQ(keys.count("Name"), 1u);
  EXPECT_EQ(keys.count("Name[zh_CN]"), 1u);
  EXPECT_EQ(keys.count("Comment"), 1u);
  const std::map<std::string, std::string> expected = {
      {"Type", "Application"},
      {"Exec", "tewhost"},
      {"Icon", "parlavox-tewhost"},
      {"Categories", "Network;InstantMessaging;Chat;"},
  };
  for (const auto& [key, value] : expected) {
    const auto found = keys.find(key);
    EXPECT_TRUE(found != keys.end() && found->second == value) << key << "\n"
                                                               << ReadFileBytes(entry);
  }

  const fs::path icons = Prefix() / "share/icons/hicolor";
  EXPECT_NE(ReadFileBytes(icons / "scalable/apps/parlavox-tewhost.svg").find("<svg "),
            std::string::npos);
  EXPECT_EQ(PngSize(ReadFileBytes(icons / "64x64/apps/parlavox-tewhost.png")),
            (std::pair<uint32_t, uint32_t>{64, 64}));

  const fs::path validate = FindProgram("desktop-file-validate");
  ASSERT_FALSE(validate.empty())
      << "desktop-file-validate cannot be found: scripts/install-deps.sh installs desktop-file-utils";
  const RunResult check = RunProgram(validate, {entry.string()}, m_folder.Path());
  EXPECT_EQ(check.nExitStatus, 0);
  EXPECT_EQ(check.out + check.err, "") << "no error, warning or hint";
}

}  // namespace
