// The reference host run as a program: its report on the way through, and its refusals.
#include "platform/os/ProcessPaths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Both streams are kept whole as text. The -1 also stands when fork or waitpid fails or a signal
// ends the host, so it matches none of the statuses 0, 1 and 2 that the tests expect.
struct RunResult {
  int nExitStatus = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Reads the bytes unchanged, so two reads can be compared exactly. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives a test its own root folder for the host's settings, data and captured output. The root
// lasts for the whole test, so a second RunHost finds what the first one left behind.
class HostTest : public testing::Test {
 protected:
  void SetUp() override {
    // CTest names the build tree; run by hand, the test sits in its bin folder.
    const char* szBuild = std::getenv("PARLAVOX_BUILD_DIR");
    m_build = szBuild ? fs::path(szBuild) : fs::path(FolderOfPath(GetExecutablePath())) / "..";
    // The process id and test name together keep tests running side by side out of each other's
    // folders.
    m_root =
        fs::temp_directory_path() / ("parlavox-host-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by a killed run could carry the same name and bring
    // in old registrations.
    fs::remove_all(m_root);
    fs::create_directories(m_root / "config");
  }
  void TearDown() override { fs::remove_all(m_root); }

  fs::path Lib(const char* szName) const { return m_build / "lib" / szName; }
  fs::path RegistrationFolder() const { return m_root / "config/tewhost/plugins"; }
  // The signed-in user's store, in the test's own data folder: never the real home's, whose
  // file may be of another build.
  fs::path StoreFile() const { return m_root / "data/tewhost/88/datastore.sqlite"; }

  // Runs tewhost with args, XDG_CONFIG_HOME and XDG_DATA_HOME pointed at the test's folder.
  RunResult RunHost(const std::vector<std::string>& args) const {
    // Output goes to files, not pipes: the parent waits for the exit before reading, and a full
    // pipe would block the host for good. O_TRUNC below makes the result that of the latest run
    // alone.
    const fs::path outPath = m_root / "stdout", errPath = m_root / "stderr";
    const std::string host = (m_build / "bin/tewhost").string();
    const std::string config = (m_root / "config").string();
    const std::string data = (m_root / "data").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // _exit skips the exit handlers and the stdio buffers copied from the test process, which
      // would otherwise run or print twice. 126 means the output files could not be opened, 127
      // that execv failed.
      if (out < 0 || err < 0) ::_exit(126);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      ::setenv("XDG_DATA_HOME", data.c_str(), 1);
      ::unsetenv("TEWDBUG");
      // The array borrows its pointers from host and args, which both outlive the execv call. The
      // casts are there for execv's signature, which takes non-const pointers but does not write
      // through them. The list must end in a null pointer.
      std::vector<char*> argv{const_cast<char*>(host.c_str())};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(host.c_str(), argv.data());
      ::_exit(127);
    }
    RunResult result;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
      result.nExitStatus = WEXITSTATUS(status);
    // Read after waitpid, when the host has finished writing.
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
  }

  fs::path m_build;
  fs::path m_root;
};

// True if a single line has both the given start and the given end; what lies between, such as
// padding, is free. An empty end matches every line, which makes the call a plain prefix test:
// "tewhost: registration /x" with "" accepts that line whatever follows.
bool HasLine(const std::string& text, const std::string& start, const std::string& end) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(start, 0) == 0 && line.size() >= end.size() &&
        line.compare(line.size() - end.size(), end.size(), end) == 0)
      return true;
  return false;
}

TEST_F(HostTest, LoadsRegistersInitialisesAndUnloadsThePlugin) {
  // Entries that are not this plug-in's, or not entries at all, are passed over.
  fs::create_directories(RegistrationFolder());
  std::ofstream(RegistrationFolder() / "garbage.ini") << "[Component]\nCLSID=nonsense\n";
  // The length is given because the text begins with a NUL, which would otherwise end it at once.
  // The 16 bytes are three control bytes, the 11 of "[Component]", the newline and the literal's
  // closing NUL.
  std::ofstream(RegistrationFolder() / "binary.ini", std::ios::binary)
      << std::string("\0\x01\x02[Component]\n", 16);
  // This entry is well formed, but its class id is not the plug-in's and its library does not
  // exist.
  std::ofstream(RegistrationFolder() / "{00000000-0000-0000-0000-000000000001}.ini")
      << "[Component]\nCLSID={00000000-0000-0000-0000-000000000001}\nPath=/nowhere/lib.so\n";

  const RunResult run = RunHost({});  // the plug-in is found beside the host
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  // The build path may end in "..", so it is resolved to the absolute form the report and the
  // registration entry are compared with.
  const std::string library = fs::canonical(Lib("libparlavox.so")).string();
  EXPECT_TRUE(HasLine(run.out, "tewhost: plug-in library " + library, "")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "tewhost: data store " + StoreFile().string(), " opened"))
      << run.out;
  // The space added after a step's name stops it matching a longer name. HasLine searches the
  // whole report, so this loop checks that the steps succeeded, not their order.
  for (const char* szStep :
       {"DllRegisterServer", "DllGetClassObject(IClassFactory)", "CreateInstance",
        "QueryInterface(IKestrumPlugin)", "Attach", "Initialize", "OnPluginInitialize",
        "OnSetUser(88)", "Detach", "DllCanUnloadNow"})
    EXPECT_TRUE(HasLine(run.out, std::string("tewhost: ") + szStep + " ", "S_OK (0x00000000)"))
        << szStep << "\n"
        << run.out;
  EXPECT_TRUE(HasLine(run.out, "tewhost:   module name \"Parrlavox\"", "")) << run.out;
  EXPECT_TRUE(HasLine(run.out,
                      "tewhost:   plug-in asked for module "
                      "{49A42686-9127-8B6B-A5EB-617B67726E41} 1 time(s): given",
                      ""));
  EXPECT_TRUE(HasLine(run.out, "tewhost: Release ", "0 reference(s) left")) << run.out;
  // Loaded, the library serves its class to the whole process; unloaded, no longer.
  EXPECT_TRUE(HasLine(run.out, "tewhost: CoGetClassObject before unload ", "S_OK (0x00000000)"));
  EXPECT_TRUE(HasLine(run.out, "tewhost: CoGetClassObject after unload ",
                      "REGDB_E_CLASSNOTREG (0x80040154)"))
      << run.out;
  EXPECT_TRUE(
      HasLine(run.out, "tewhost: plug-in loaded, registered, initialised and unloaded", ""));

  // The plug-in's registration is the one the host read.
  const fs::path entry = RegistrationFolder() / "{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.ini";
  // The newline in the searched text makes the path end there, so a longer path with the same
  // beginning does not match.
  EXPECT_NE(ReadFile(entry).find("Path=" + library + "\n"), std::string::npos);
  EXPECT_TRUE(HasLine(run.out, "tewhost: registration " + entry.string(), ""));
}

TEST_F(HostTest, TheStoreOfAnEarlierRunIsOpenedAgain) {
  // The first run creates the store; the second must accept that same file.
  ASSERT_EQ(RunHost({}).nExitStatus, 0);
  ASSERT_TRUE(fs::is_regular_file(StoreFile()));
  const RunResult run = RunHost({});
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(HasLine(run.out, "tewhost: data store " + StoreFile().string(), " opened"))
      << run.out;
}

// A store the host cannot use: the plug-in still runs, without it; the user reads why, the run
// fails, and the file is left exactly as it was.
TEST_F(HostTest, AStoreTheHostCannotUseIsReportedLeftAsItIsAndFailsTheRun) {
  struct Case {
    const char* szName;
    std::function<void(const fs::path&)> make;
    const char* szReason;  // what follows the file's name
  };
  const Case cases[] = {
      {"of a newer schema",
       [this](const fs::path& file) {
         // A store of this build, its version raised as a later build would (the header's
         // big-endian user version at offset 60).
         ASSERT_EQ(RunHost({}).nExitStatus, 0);
         // Opening for both reading and writing keeps the existing contents, so four bytes change
         // and the rest stays a valid store. 0x63 is 99, the version the expected message names.
         // The stream closes as the lambda returns, before the file is read for comparison.
         std::fstream store(file, std::ios::in | std::ios::out | std::ios::binary);
         store.seekp(60);
         store.write("\0\0\0\x63", 4);
       },
       " has schema version 99, which this host does not know"},
      {"not a database",
       [](const fs::path& file) { std::ofstream(file) << "notes of another program\n"; },
       " is not a database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    // A case starts with no data from the one before. The parent folder is made here because an
    // ofstream creates no folders.
    fs::remove_all(m_root / "data");
    fs::create_directories(StoreFile().parent_path());
    c.make(StoreFile());
    // Taken after the case has prepared the file and before the host sees it, for the byte
    // comparison at the end.
    const std::string before = ReadFile(StoreFile());

    const RunResult run = RunHost({});
    EXPECT_EQ(run.nExitStatus, 1) << run.out << run.err;
    EXPECT_TRUE(
        HasLine(run.out, "tewhost: data store " + StoreFile().string(), " unusable, see the log"))
        << run.out;
    EXPECT_TRUE(HasLine(run.out, "tewhost: OnSetUser(88) ", "S_OK (0x00000000)")) << run.out;
    // szReason follows the path directly, hence its leading space: "datastore.sqlite" and " is not
    // a database" join into one phrase.
    EXPECT_TRUE(HasLine(run.err, "tewhost: the data store " + StoreFile().string() + c.szReason,
                        "; the file is left as it is and not used"))
        << run.err;
    EXPECT_TRUE(HasLine(run.err,
                        "tewhost: error: the plug-in ran without its data store: " +
                            StoreFile().string() + " could not be used",
                        ""))
        << run.err;
    EXPECT_EQ(ReadFile(StoreFile()), before);
  }
}

TEST_F(HostTest, AMissingLibraryIsReportedAndFails) {
  // The root is new for this test and "nowhere" is not created in it, so the path is sure to be
  // missing.
  const RunResult run = RunHost({"--plugin", (m_root / "nowhere/libparlavox.so").string()});
  EXPECT_EQ(run.nExitStatus, 1);
  EXPECT_NE(run.err.find("tewhost: error: no plug-in library at " +
                         (m_root / "nowhere/libparlavox.so").string()),
            std::string::npos)
      << run.err;
}

TEST_F(HostTest, ALibraryWithoutTheEntryPointsIsNamedWithWhatItLacks) {
  const RunResult run = RunHost({"--plugin", Lib("libhosttest_noexports.so").string()});
  EXPECT_EQ(run.nExitStatus, 1);
  // The closing newline shows that the list ends there: DllGetClassObject, which the library does
  // export, must not be named.
  EXPECT_NE(run.err.find("is not a plug-in: it lacks DllCanUnloadNow DllRegisterServer\n"),
            std::string::npos)
      << run.err;
}

TEST_F(HostTest, AFileThatIsNoLibraryIsRefused) {
  // The file exists, so the host gets past its check for a missing library and fails at loading
  // instead.
  std::ofstream(m_root / "libfake.so") << "not a shared object";
  const RunResult run = RunHost({"--plugin", (m_root / "libfake.so").string()});
  EXPECT_EQ(run.nExitStatus, 1);
  EXPECT_NE(run.err.find("tewhost: error: cannot load "), std::string::npos) << run.err;
}

TEST_F(HostTest, APluginThatDoesNotRegisterIsRefused) {
  // DllRegisterServer here answers S_OK without writing anything, so the host has to look for the
  // entry itself. The fresh config folder holds none from elsewhere.
  const RunResult run = RunHost({"--plugin", Lib("libhosttest_unregistered.so").string()});
  EXPECT_EQ(run.nExitStatus, 1);
  EXPECT_NE(run.err.find("left no registration entry in " + RegistrationFolder().string()),
            std::string::npos)
      << run.err;
}

TEST_F(HostTest, AWrongCommandLineIsAUsageError) {
  // The option comes last with no path after it. Status 2 sets a wrong command line apart from a
  // failed run, which gives 1.
  RunResult run = RunHost({"--plugin"});
  EXPECT_EQ(run.nExitStatus, 2);
  EXPECT_NE(run.err.find("usage: tewhost [--plugin PATH]"), std::string::npos);
  run = RunHost({"--frobnicate"});
  EXPECT_EQ(run.nExitStatus, 2);
  EXPECT_NE(run.err.find("unknown argument --frobnicate"), std::string::npos);
}

}  // namespace
