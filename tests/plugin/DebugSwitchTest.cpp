// The diagnostics switch: "EnableDebug" of [Parlavox.DLL] in Debug.ini, read like the platform's
// profile integer, and the files that must not upset it.
#include "platform/profile/Profile.h"
#include "plugin/ExeFolder.h"
#include "plugin/Parlavox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Feeds the profile reader text held in memory, then the debug switch real files, then checks the
// folder lookup that places Debug.ini beside the program. The file tests judge the BOOL returned
// by InitDebugSwitchFromFile, and several also the global trace flag it sets. That flag is shared
// by the whole process, so the fixture saves and restores it. The last test goes through
// InitDebugSwitch and writes into the program's real folder.
struct ProfileCase {
  // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* szName;
  std::string text;
  int32_t nExpected;
};

class ProfileReadTest : public testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileReadTest, ReadsEnableDebugOfTheLibrarySection) {
  const ProfileCase& c = GetParam();
  // The default of 1 differs from the 0 in the texts, so the result shows whether the key was
  // found: a 0 under [Other.DLL] still gives 1.
  EXPECT_EQ(ReadProfileInt(c.text, "Parlavox.DLL", "EnableDebug", 1), c.nExpected);
}

// Parsing stops at the first character that is not a digit: "12abc" gives 12 and "0x1" gives 0.
// "off", an empty value and a lone "-" hold no leading number and give the default. Numbers
// outside 32 bits are clamped, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileReadTest,
    testing::Values(
        ProfileCase{"EmptyFile", "", 1},
        ProfileCase{"KeyZeroInSection", "[Parlavox.DLL]\nEnableDebug=0\n", 0},
        ProfileCase{"KeyZeroInOtherSection", "[Other.DLL]\nEnableDebug=0\n", 1},
        ProfileCase{"KeyBeforeAnySection", "EnableDebug=0\n[Parlavox.DLL]\n", 1},
        ProfileCase{"SectionWithoutKey", "[Parlavox.DLL]\nOther=0\n", 1},
        ProfileCase{"KeyAfterSectionEnds", "[Parlavox.DLL]\n[Other]\nEnableDebug=0\n", 1},
        ProfileCase{"NamesIgnoreCase", "[pARLAVOX.dll]\nenabledebug=0\n", 0},
        ProfileCase{"BlanksAroundNamesAndValue", "  [ Parlavox.DLL ]  \n\t EnableDebug =  0 \n", 0},
        ProfileCase{"CrLfLines", "[Parlavox.DLL]\r\nEnableDebug=0\r\n", 0},
        ProfileCase{"ByteOrderMark", "\xEF\xBB\xBF[Parlavox.DLL]\nEnableDebug=0\n", 0},
        ProfileCase{"NoFinalLineBreak", "[Parlavox.DLL]\nEnableDebug=0", 0},
        ProfileCase{"CommentedOut", "[Parlavox.DLL]\n;EnableDebug=0\n#EnableDebug=0\n", 1},
        ProfileCase{"FirstKeyWins", "[Parlavox.DLL]\nEnableDebug=0\nEnableDebug=5\n", 0},
        ProfileCase{"SectionRepeated", "[Parlavox.DLL]\nA=1\n[X]\n[Parlavox.DLL]\nEnableDebug=0\n",
                    0},
        ProfileCase{"GarbageValue", "[Parlavox.DLL]\nEnableDebug=off\n", 1},
        ProfileCase{"EmptyValue", "[Parlavox.DLL]\nEnableDebug=\n", 1},
        ProfileCase{"SignOnly", "[Parlavox.DLL]\nEnableDebug=-\n", 1},
        ProfileCase{"LeadingDigitsThenGarbage", "[Parlavox.DLL]\nEnableDebug=12abc\n", 12},
        ProfileCase{"ZeroThenGarbage", "[Parlavox.DLL]\nEnableDebug=0x1\n", 0},
        ProfileCase{"Negative", "[Parlavox.DLL]\nEnableDebug=-3\n", -3},
        ProfileCase{"TooLargeIsClamped", "[Parlavox.DLL]\nEnableDebug=99999999999999999999\n",
                    INT32_MAX},
        ProfileCase{"TooSmallIsClamped", "[Parlavox.DLL]\nEnableDebug=-99999999999999999999\n",
                    INT32_MIN},
        ProfileCase{"LineWithoutEquals", "[Parlavox.DLL]\nEnableDebug\nEnableDebug=0\n", 0},
        ProfileCase{"KeyIsOnlyAPrefix", "[Parlavox.DLL]\nEnableDebugger=0\n", 1}),
    [](const testing::TestParamInfo<ProfileCase>& info) { return info.param.szName; });

// A folder of its own per test, and the module's trace flag as it was.
class DebugSwitchFileTest : public testing::Test {
 protected:
  void SetUp() override {
    m_bFlagBefore = IsDiscussTraceOn();
    // The process id and the test name keep parallel runs and neighbouring tests out of each
    // other's folder.
    m_folder =
        fs::temp_directory_path() / ("parlavox-debugini-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a stopped run may have left this folder behind; an old Debug.ini
    // in it would make mkfifo fail.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override {
    g_bDiscussTraceFlag = m_bFlagBefore;
    std::error_code ec;
    // One test takes every permission off the file, so they are given back before the removal. The
    // error_code overloads keep a missing Debug.ini from throwing here.
    fs::permissions(m_folder / "Debug.ini", fs::perms::owner_all, ec);
    fs::remove_all(m_folder, ec);
  }
  std::string IniPath() const { return (m_folder / "Debug.ini").string(); }
  void WriteIni(const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the switch is read. Binary mode and std::string keep zero bytes and line ends as given.
    std::ofstream(IniPath(), std::ios::binary) << bytes;
  }

  fs::path m_folder;
  bool m_bFlagBefore = false;
};

TEST_F(DebugSwitchFileTest, MissingFileMeansOn) {
  // Starting from false shows that the call itself turns the flag on.
  g_bDiscussTraceFlag = false;
  EXPECT_EQ(InitDebugSwitchFromFile(IniPath(), "Parlavox.DLL"), TRUE);
  EXPECT_TRUE(IsDiscussTraceOn());
}

TEST_F(DebugSwitchFileTest, ZeroInTheLibrarySectionTurnsTracingOff) {
  WriteIni("[Parlavox.DLL]\nEnableDebug=0\n");
  EXPECT_EQ(InitDebugSwitchFromFile(IniPath(), "Parlavox.DLL"), FALSE);
  EXPECT_FALSE(IsDiscussTraceOn());
  // The same file read for another library leaves its tracing on.
  EXPECT_EQ(InitDebugSwitchFromFile(IniPath(), "Other.DLL"), TRUE);
  EXPECT_TRUE(IsDiscussTraceOn());
}

TEST_F(DebugSwitchFileTest, AFolderNamedDebugIniMeansOn) {
  // On Linux a folder can be opened for reading and fails only when read, so a successful open
  // proves nothing.
  fs::create_directory(IniPath());
  g_bDiscussTraceFlag = false;
  EXPECT_EQ(InitDebugSwitchFromFile(IniPath(), "Parlavox.DLL"), TRUE);
}

TEST_F(DebugSwitchFileTest, APipeNamedDebugIniIsNotWaitedOn) {
  // A blocking open of a pipe for reading waits for a writer. None ever comes here, so such an
  // open would hang the test.
  ASSERT_EQ(::mkfifo(IniPath().c_str(), 0600), 0);
  EXPECT_EQ(InitDebugSwitchFromFile(IniPath(), "Parlavox.DLL"), TRUE);
}

TEST_F(DebugSwitchFileTest, AnUnreadableFileMeansOn) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  // The file says 0, so TRUE can only come from the fallback for a failed read.
  WriteIni("[Parlavox.DLL]\nEnableDebug=0\n");
  fs::permissions(IniPath(), fs::perms::none);
  EXPECT_EQ(InitDebugSwitchFromFile(IniPath(), "Parlavox.DLL"), TRUE);
}

TEST_F(DebugSwitchFileTest, BinaryGarbageMeansOn) {
  // The literal is split because "E" is a hex digit and would otherwise be taken into the \x7F
  // escape.
  std::string bytes =
      "\x7F"
      "ELF\x02\x01\x01";
  // The explicit length is needed: built from a plain C string, this would end at the first zero
  // and add nothing.
  bytes += std::string("\0\0\0", 3);
  // The header shares a line with the bytes before it, so no line begins with it.
  bytes += "[Parlavox.DLL]\nEnableDebug=0\n";
  // 131 is odd, so the products run through all 256 byte values, 16 times over in 4096 steps.
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 131) & 0xFF);
  WriteIni(bytes);
  EXPECT_EQ(InitDebugSwitchFromFile(IniPath(), "Parlavox.DLL"), TRUE);
}

TEST_F(DebugSwitchFileTest, OnlyTheFirstMebibyteIsRead) {
  // One comment line of kMaxProfileFileBytes + 3 bytes, by itself longer than the limit.
  const std::string filler = "; " + std::string(kMaxProfileFileBytes, 'x') + "\n";
  WriteIni("[Parlavox.DLL]\n" + filler + "EnableDebug=0\n");
  EXPECT_EQ(InitDebugSwitchFromFile(IniPath(), "Parlavox.DLL"), TRUE);
  // With the key ahead of the filler the 0 counts, so an oversized file is cut at the limit, not
  // rejected.
  WriteIni("[Parlavox.DLL]\nEnableDebug=0\n" + filler);
  EXPECT_EQ(InitDebugSwitchFromFile(IniPath(), "Parlavox.DLL"), FALSE);
}

TEST(ExeFolderTest, KeepsThePathUpToItsLastSeparator) {
  EXPECT_EQ(FolderOfPath("/opt/tew/bin/tewhost"), "/opt/tew/bin/");
  EXPECT_EQ(FolderOfPath("/tewhost"), "/");
  EXPECT_EQ(FolderOfPath("bin/"), "bin/");
  // No separator: no folder, and the switch file is "Debug.ini" alone.
  EXPECT_EQ(FolderOfPath("tewhost"), "");
  EXPECT_EQ(FolderOfPath(""), "");
}

TEST(ExeFolderTest, IsTheFolderOfTheRunningProgram) {
  // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
  char szExe[PATH_MAX] = {};
  ASSERT_GT(::readlink("/proc/self/exe", szExe, sizeof(szExe) - 1), 0);
  const std::string folder = GetExeFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // rfind from position 0 tests for a prefix. With no further slash after it, the folder must end
  // at the last separator.
  EXPECT_EQ(std::string(szExe).rfind(folder, 0), 0u);
  EXPECT_EQ(std::string(szExe).find('/', folder.size()), std::string::npos);
}

TEST(DebugSwitchTest, IsReadFromDebugIniBesideTheProgram) {
  // A section of this test's own, so that other programs of the folder are not affected.
  const std::string section = "DebugSwitchTest." + std::to_string(::getpid());
  const fs::path ini = GetExeFolder() + "Debug.ini";
  if (fs::exists(ini)) GTEST_SKIP() << "a Debug.ini of someone's is already there: " << ini;
  std::ofstream(ini) << "[" << section << "]\nEnableDebug=0\n";
  const BOOL bOn = InitDebugSwitch(section.c_str());
  const BOOL bOtherSection = InitDebugSwitch("Parlavox.DLL");
  // Both answers are already in locals, so the file is gone whatever the checks below find.
  fs::remove(ini);
  EXPECT_EQ(bOn, FALSE);
  EXPECT_EQ(bOtherSection, TRUE);
}

}  // namespace
