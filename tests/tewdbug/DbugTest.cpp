// The tracing library: its switch from TEWDBUG, the module flag, the form and nesting of the
// lines, its bounds and its threads.
#include "tewdbug/Trace.h"
#include "tewdbug/dbug.h"
#include "tewdbug/dbug_testing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Passed as the module flag to the trace macros below; the fixture sets it back to true around
// each test.
bool g_bModuleFlag = true;
int g_nOuterEnter = 0;
int g_nInnerEnter = 0;
int g_nInnerReturn = 0;

int Inner(int n) {
  // Stores the line number of the macro on the next line, which the expected trace text is built
  // from. The two lines must stay adjacent: anything put between them makes the number wrong.
  g_nInnerEnter = __LINE__ + 1;
  TEW_TRACE_SCOPE(g_bModuleFlag, "Discuss", "CTest::Inner");
  TEW_TRACE_PRINT(g_bModuleFlag, "DISCUSS GUID:", "GUID: %s", "{X}");
  // The same pairing for the return macro, whose own line number appears in the exit trace.
  g_nInnerReturn = __LINE__ + 1;
  TEW_TRACE_RETURN(n * 2);
}

int Outer() {
  // Must stay directly above the scope macro. This number is expected twice, in the enter line
  // and, because of the plain return, in the exit line.
  g_nOuterEnter = __LINE__ + 1;
  TEW_TRACE_SCOPE(g_bModuleFlag, "Other", "COuter::Run");
  const int n = Inner(1);
  TEW_TRACE_PRINT(g_bModuleFlag, "count", "%d items", 3);
  return n;  // a plain return: the exit trace names the entry line
}

// A final newline adds no empty entry, and an empty text gives no lines, so the sizes checked
// below equal the number of lines written.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A file that cannot be opened reads as an empty string, the same as a file with nothing in it.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each test writes only in a folder of its own, made fresh, so that runs side by side never meet.
class Dbug : public testing::Test {
 protected:
  void SetUp() override {
    std::string folder = testing::TempDir() + "tewdbug-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr) << std::strerror(errno);
    m_folder = folder;
    m_path = m_folder + "/trace.log";
    g_bModuleFlag = true;
  }
  void TearDown() override {
    unsetenv("TEWDBUG");
    _db_init_from_env_();
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder);
    g_bModuleFlag = true;
  }
  static void Setting(const char* szValue) {
    if (szValue == nullptr) {
      unsetenv("TEWDBUG");
    } else {
      setenv("TEWDBUG", szValue, 1);
    }
    _db_init_from_env_();
  }
  void TraceToFile() {
    Setting(m_path.c_str());
    ASSERT_EQ(_db_on_, 1);
  }
  std::vector<std::string> FileLines() const { return SplitLines(ReadFile(m_path)); }

  std::string m_folder;  // the test's own
  std::string m_path;    // the trace file in it
};

TEST_F(Dbug, SwitchOffWritesNothing) {
  for (const char* szValue : {static_cast<const char*>(nullptr), "", "0"}) {
    Setting(szValue);
    EXPECT_EQ(_db_on_, 0) << (szValue ? szValue : "unset");
    CaptureStderr();
    // Outer returns Inner(1), which is 1 * 2, so 2 shows that the traced functions still compute
    // their result with tracing off.
    EXPECT_EQ(Outer(), 2);
    // Direct calls check the switch too.
    _db_frame_ frame;
    _db_enter_("Discuss", "Direct", "f.cpp", 1, &frame);
    _db_pargs_(2, "word");
    _db_doprnt_("text");
    _db_return_(3, &frame);
    EXPECT_EQ(GetCapturedStderr(), "") << (szValue ? szValue : "unset");
  }
}

int g_nFlagReads = 0;
bool CountedFlag() {
  ++g_nFlagReads;
  return true;
}

void TracedWithFlagFunction() {
  TEW_TRACE_SCOPE(CountedFlag(), "K", "TracedWithFlagFunction");
  TEW_TRACE_PRINT(CountedFlag(), "k", "text");
}

// A module may give its flag as a function call: with the switch off it costs nothing.
TEST_F(Dbug, ModuleFlagIsNotEvaluatedWhileTheSwitchIsOff) {
  Setting(nullptr);
  g_nFlagReads = 0;
  TracedWithFlagFunction();
  EXPECT_EQ(g_nFlagReads, 0);
  TraceToFile();
  TracedWithFlagFunction();
  // One read comes from the scope and one from the print; leaving the scope does not read the flag
  // again. The three lines are enter, print and return.
  EXPECT_EQ(g_nFlagReads, 2);
  EXPECT_EQ(FileLines().size(), 3u);
}

TEST_F(Dbug, ModuleFlagOffWritesNothing) {
  TraceToFile();
  g_bModuleFlag = false;
  EXPECT_EQ(Outer(), 2);
  EXPECT_EQ(ReadFile(m_path), "");
}

TEST_F(Dbug, BothOnWriteEnterPrintAndReturnNested) {
  TraceToFile();
  EXPECT_EQ(Outer(), 2);
  const std::string file = __FILE__;
  const std::vector<std::string> expected = {
      "Other >COuter::Run (" + file + ":" + std::to_string(g_nOuterEnter) + ")",
      "Discuss | >CTest::Inner (" + file + ":" + std::to_string(g_nInnerEnter) + ")",
      "Discuss | | DISCUSS GUID: GUID: {X}",
      "Discuss | <CTest::Inner (" + std::to_string(g_nInnerReturn) + ")",
      "Other | count: 3 items",
      "Other <COuter::Run (" + std::to_string(g_nOuterEnter) + ")",
  };
  EXPECT_EQ(FileLines(), expected);
}

TEST_F(Dbug, FileIsAppendedTo) {
  {
    std::ofstream earlier(m_path);
    earlier << "earlier run\n";
  }
  TraceToFile();
  Outer();
  const std::vector<std::string> lines = FileLines();
  // One line from before plus the six that Outer writes: two enters, two prints and two exits.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "earlier run");
}

TEST_F(Dbug, StandardErrorSettings) {
  for (const char* szValue : {"1", "stderr"}) {
    Setting(szValue);
    EXPECT_EQ(_db_on_, 1) << szValue;
    CaptureStderr();
    // Called directly, Inner is the outermost scope, so its print carries one bar here instead of
    // the two it has under Outer.
    Inner(1);
    const std::vector<std::string> lines = SplitLines(GetCapturedStderr());
    ASSERT_EQ(lines.size(), 3u) << szValue;
    EXPECT_EQ(lines[1], "Discuss | DISCUSS GUID: GUID: {X}");
    // Nothing went to a file named after the setting.
    EXPECT_FALSE(std::ifstream(szValue).good()) << szValue;
  }
}

TEST_F(Dbug, UnopenableFileTurnsTracingOffAndSaysWhy) {
  const std::string path = m_folder + "/no-such-folder/trace.log";
  CaptureStderr();
  Setting(path.c_str());
  const std::string complaint = GetCapturedStderr();
  EXPECT_EQ(_db_on_, 0);
  EXPECT_EQ(SplitLines(complaint).size(), 1u) << complaint;
  EXPECT_NE(complaint.find(path), std::string::npos) << complaint;
  EXPECT_NE(complaint.find("tracing is off"), std::string::npos) << complaint;
}

TEST_F(Dbug, NullStringsPrintAsNull) {
  TraceToFile();
  _db_frame_ frame;
  _db_enter_(nullptr, nullptr, nullptr, 5, &frame);
  _db_pargs_(6, nullptr);
  _db_doprnt_("%s", "x");
  // A volatile pointer has to be read at run time, so the compiler cannot treat the format as a
  // known null constant.
  const char* volatile szNoFormat = nullptr;
  _db_pargs_(7, "fmt");
  _db_doprnt_(szNoFormat);
  _db_return_(8, &frame);
  // The frame has been left by now, so the line shows "-" in place of a module name and has no
  // bars.
  _db_pargs_(9, "outside");
  _db_doprnt_("any call");
  const std::vector<std::string> expected = {"(null) >(null) ((null):5)", "(null) | (null): x",
                                             "(null) | fmt: (null)", "(null) <(null) (8)",
                                             "- outside: any call"};
  EXPECT_EQ(FileLines(), expected);
}

TEST_F(Dbug, PrintedTextStaysOnOneLine) {
  TraceToFile();
  _db_pargs_(1, "k");
  _db_doprnt_("a\nb\r\tc%c", 1);
  _db_pargs_(2, "k");
  _db_doprnt_("done\n");
  _db_pargs_(3, "");
  _db_doprnt_("no keyword");
  // Line breaks, tabs and control characters inside the text are written as escapes, while a
  // newline at the very end is dropped. With an empty keyword the "k: " part disappears as well.
  const std::vector<std::string> expected = {"- k: a\\nb\\r\\tc\\x01", "- k: done", "- no keyword"};
  EXPECT_EQ(FileLines(), expected);
}

TEST_F(Dbug, LongPrintIsCutAtACharacterAndMarked) {
  TraceToFile();
  const std::string ascii(20000, 'x');
  std::string chinese = "a";
  // Gives 1 + 3000 * 3 = 9001 bytes, well past the 4096 allowed for a line. The characters take
  // three bytes each, so a cut at an arbitrary byte could split one.
  for (int i = 0; i < 3000; ++i) chinese += "\xE4\xB8\xAD";
  _db_pargs_(1, "k");
  _db_doprnt_("%s", ascii.c_str());
  _db_pargs_(2, "k");
  _db_doprnt_("%s", chinese.c_str());
  const std::vector<std::string> lines = FileLines();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 4096u);
    EXPECT_GT(line.size(), 2048u);
    EXPECT_EQ(line.substr(line.size() - 3), "...");
  }
  // "- k: a" then whole three-byte characters, then the mark.
  const std::string cut = lines[1].substr(6, lines[1].size() - 6 - 3);
  EXPECT_EQ(cut.size() % 3, 0u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "\xE4\xB8\xAD");
}

TEST_F(Dbug, DeepNestingIsBounded) {
  TraceToFile();
  std::vector<_db_frame_> frames(500);
  for (std::size_t i = 0; i < frames.size(); ++i) _db_enter_("K", "f", "x.cpp", 1, &frames[i]);
  for (std::size_t i = frames.size(); i-- > 0;) _db_return_(2, &frames[i]);
  const std::vector<std::string> lines = FileLines();
  ASSERT_EQ(lines.size(), 1000u);
  EXPECT_EQ(lines.front(), "K >f (x.cpp:1)");
  EXPECT_EQ(lines.back(), "K <f (2)");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 200u);
  // The level comes back to 0 after the outermost return.
  Inner(1);
  const std::vector<std::string> after = FileLines();
  ASSERT_GT(after.size(), 1000u);
  EXPECT_EQ(after[1000], "Discuss >CTest::Inner (" + std::string(__FILE__) + ":" +
                             std::to_string(g_nInnerEnter) + ")");
}

bool IsDigits(std::string_view s) {
  // Empty text is not a number. The line check relies on this, because its helper answers with an
  // empty view when a line does not fit.
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// "T >Worker (file:line)", "T | n: number" or "T <Worker (line)", and nothing else.
bool IsWorkerTraceLine(std::string_view line) {
  const auto between = [&](std::string_view head) {
    // Each head passed in ends with "(", so a line that also ends with ")" is longer than the head
    // and the length cannot go below zero.
    return line.starts_with(head) && line.ends_with(")")
               ? line.substr(head.size(), line.size() - head.size() - 1)
               : std::string_view();
  };
  if (std::string_view place = between("T >Worker ("); !place.empty()) {
    // The last colon is the one before the line number; a path may contain others.
    const std::size_t colon = place.rfind(':');
    return colon != std::string_view::npos && colon > 0 && IsDigits(place.substr(colon + 1));
  }
  if (line.starts_with("T | n: ")) return IsDigits(line.substr(7));
  return IsDigits(between("T <Worker ("));
}

int Worker(int n) {
  TEW_TRACE_SCOPE(g_bModuleFlag, "T", "Worker");
  TEW_TRACE_PRINT(g_bModuleFlag, "n", "%d", n);
  TEW_TRACE_RETURN(n);
}

// Every thread calls Worker from its outermost level, so no enter or exit line may carry a bar. A
// level shared between threads would show up as extra bars, and interleaved writes as lines of no
// known form.
TEST_F(Dbug, ThreadsKeepTheirOwnLevelAndWholeLines) {
  TraceToFile();
  constexpr int kThreads = 8, kCalls = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kCalls; ++i) Worker(t * kCalls + i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<std::string> lines = FileLines();
  // 8 threads times 200 calls times 3 lines makes 4800.
  EXPECT_EQ(lines.size(), std::size_t{kThreads * kCalls * 3});
  int nBad = 0;
  for (const std::string& line : lines) {
    // The counter rises only for a bad line, and the first four are printed, so a broken run does
    // not flood the output.
    if (!IsWorkerTraceLine(line) && ++nBad < 5) ADD_FAILURE() << line;
  }
  EXPECT_EQ(nBad, 0);
}

struct ProbeRun {
  int nExit = -1;  // -1 when it did not exit normally, -2 when it had to be stopped
  std::string stdErr;
};

// A probe that is not through by then is held by something; it is stopped, not waited for.
constexpr auto kProbeDeadline = std::chrono::seconds(30);

// Runs the probe program with TEWDBUG set to szValue (unset when null), so that the setting is
// read when the library loads.
ProbeRun RunProbe(const char* szValue, const std::string& stderrPath) {
  std::vector<std::string> env;
  for (char** p = environ; *p != nullptr; ++p) {
    if (std::strncmp(*p, "TEWDBUG=", 8) != 0) env.emplace_back(*p);
  }
  if (szValue != nullptr) env.push_back(std::string("TEWDBUG=") + szValue);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  char szProgram[] = TEWDBUG_PROBE;
  char* argv[] = {szProgram, nullptr};
  ProbeRun run;
  pid_t pid = 0;
  const int nSpawn = posix_spawn(&pid, szProgram, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (nSpawn != 0) return run;
  int nStatus = 0;
  const auto deadline = std::chrono::steady_clock::now() + kProbeDeadline;
  pid_t nDone = 0;
  while ((nDone = waitpid(pid, &nStatus, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline)
    ::usleep(10 * 1000);
  if (nDone == 0) {
    ::kill(pid, SIGKILL);
    waitpid(pid, &nStatus, 0);
    run.nExit = -2;
  } else if (nDone == pid && WIFEXITED(nStatus)) {
    run.nExit = WEXITSTATUS(nStatus);
  }
  run.stdErr = ReadFile(stderrPath);
  std::remove(stderrPath.c_str());
  return run;
}

TEST_F(Dbug, SettingIsReadWhenTheLibraryLoads) {
  const std::string stderrPath = m_path + ".stderr";
  for (const char* szValue : {static_cast<const char*>(nullptr), "", "0"}) {
    const ProbeRun run = RunProbe(szValue, stderrPath);
    EXPECT_EQ(run.nExit, 0);
    EXPECT_EQ(run.stdErr, "") << (szValue ? szValue : "unset");
  }

  const ProbeRun toStderr = RunProbe("stderr", stderrPath);
  EXPECT_EQ(toStderr.nExit, 0);
  const std::vector<std::string> lines = SplitLines(toStderr.stdErr);
  ASSERT_EQ(lines.size(), 3u) << toStderr.stdErr;
  EXPECT_TRUE(lines[0].starts_with("Probe >main (")) << lines[0];
  EXPECT_EQ(lines[1], "Probe | state: on=1");
  EXPECT_TRUE(lines[2].starts_with("Probe <main (")) << lines[2];

  const ProbeRun toFile = RunProbe(m_path.c_str(), stderrPath);
  EXPECT_EQ(toFile.nExit, 0);
  EXPECT_EQ(toFile.stdErr, "");
  EXPECT_EQ(FileLines(), lines);

  const std::string badPath = m_folder + "/no-such-folder/trace.log";
  const ProbeRun toNowhere = RunProbe(badPath.c_str(), stderrPath);
  EXPECT_EQ(toNowhere.nExit, 0);
  ASSERT_EQ(SplitLines(toNowhere.stdErr).size(), 1u) << toNowhere.stdErr;
  EXPECT_NE(toNowhere.stdErr.find("tracing is off"), std::string::npos);
}

// A pipe nobody reads from would hold the program at its start if the library waited for a
// reader; it is refused at once, and the program runs on untraced.
TEST_F(Dbug, APipeWithoutAReaderDoesNotHoldTheProgramAtItsStart) {
  const std::string pipe = m_folder + "/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  const ProbeRun run = RunProbe(pipe.c_str(), m_path + ".stderr");
  EXPECT_EQ(run.nExit, 0) << "-2: the probe was held and had to be stopped";
  EXPECT_EQ(run.stdErr,
            "tewdbug: cannot use the trace file \"" + pipe + "\" (it is a pipe); tracing is off\n");
}

// Only a regular file or a terminal takes the lines; anything else is said in one line and
// leaves tracing off.
TEST_F(Dbug, OnlyARegularFileOrATerminalIsATraceDestination) {
  const std::string pipe = m_folder + "/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  // With a reader, a pipe opens at once; it is still no trace file.
  const int nReader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(nReader, 0) << std::strerror(errno);
  const struct {
    std::string path;
    const char* szWhat;
  } refused[] = {
      {pipe, "it is a pipe"},
      {m_folder, "it is a folder"},
      {"/dev/null", "it is a device that is not a terminal"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    CaptureStderr();
    Setting(c.path.c_str());
    const std::string complaint = GetCapturedStderr();
    EXPECT_EQ(_db_on_, 0);
    EXPECT_EQ(complaint, "tewdbug: cannot use the trace file \"" + c.path + "\" (" + c.szWhat +
                             "); tracing is off\n");
  }
  char buffer[64];
  EXPECT_EQ(::read(nReader, buffer, sizeof buffer), 0);  // nothing was written into the pipe
  ::close(nReader);

  // A terminal: the lines arrive on it.
  const int nMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(nMaster, 0) << std::strerror(errno);
  ASSERT_EQ(::grantpt(nMaster), 0);
  ASSERT_EQ(::unlockpt(nMaster), 0);
  const std::string terminal = ::ptsname(nMaster);
  CaptureStderr();
  Setting(terminal.c_str());
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(_db_on_, 1);
  Inner(1);
  std::string shown;
  pollfd wait{nMaster, POLLIN, 0};
  while (shown.find("Discuss <CTest::Inner") == std::string::npos && ::poll(&wait, 1, 5000) > 0) {
    const ssize_t n = ::read(nMaster, buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_NE(shown.find("Discuss >CTest::Inner ("), std::string::npos) << shown;
  EXPECT_NE(shown.find("Discuss | DISCUSS GUID: GUID: {X}"), std::string::npos) << shown;
  Setting(nullptr);  // let go of the terminal before it is closed
  ::close(nMaster);
}

}  // namespace
