// The reference host's start as a whole process (load the plug-in, sign in, open the directory and
// the data store, the embedded network up, then unload: tewhost --once) against a bare Qt program
// that shows one empty window, both off screen, measured in the same run, in the same iterations.
// The host runs on a profile made by a first run outside the timing, as a person's host starts on
// theirs.
#include "platform/os/ProcessPaths.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path BinFolder() {
  return fs::path(FolderOfPath(GetExecutablePath()));
}

// A private home for the runs, removed at exit.
const fs::path& RunFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "parlavox-bench-host-XXXXXX").string();
    const char* szMade = ::mkdtemp(pattern.data());
    fs::path made = szMade ? fs::path(szMade) : fs::path();
    std::atexit([] { fs::remove_all(RunFolder()); });
    return made;
  }();
  return folder;
}

// Runs the program to its end with output discarded; its exit status, or -1.
int RunProcess(const fs::path& program, const std::vector<std::string>& args) {
  // Made here, before the fork: a child making it would give every run a new profile of its own,
  // left behind, and time the host's first start each time.
  const std::string root = RunFolder().string();
  if (root.empty()) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    ::unsetenv("TEWDBUG");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The wall time of one run in seconds, or a negative value when it did not end with status 0.
double TimedRun(const fs::path& program, const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  const int nStatus = RunProcess(program, args);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return nStatus == 0 ? took.count() : -1.0;
}

// Each iteration starts both programs one after the other, the order alternating, so that what
// else the machine does at that moment weighs on both alike. The time reported is the host's;
// the counters are the mean start of each and their ratio (host over bare program), which the
// repetitions' median makes robust against a busy machine.
void BM_HostStartAgainstBareQtWindow(benchmark::State& state) {
  const fs::path bare = BinFolder() / "bench_emptywindow";
  const fs::path host = BinFolder() / "tewhost";
  const std::vector<std::string> bareArgs, hostArgs{"--once"};
  // The first runs make the host's profile and bring both programs' files into the cache.
  if (TimedRun(bare, bareArgs) < 0 || TimedRun(host, hostArgs) < 0) {
    state.SkipWithError("a program did not end with status 0");
    return;
  }
  double bareSeconds = 0, hostSeconds = 0;
  bool bHostFirst = false;
  for (auto _ : state) {
    double bareRun = 0, hostRun = 0;
    if (bHostFirst) hostRun = TimedRun(host, hostArgs);
    bareRun = TimedRun(bare, bareArgs);
    if (!bHostFirst) hostRun = TimedRun(host, hostArgs);
    bHostFirst = !bHostFirst;
    if (bareRun < 0 || hostRun < 0) {
      state.SkipWithError("a program did not end with status 0");
      return;
    }
    bareSeconds += bareRun;
    hostSeconds += hostRun;
    state.SetIterationTime(hostRun);
  }
  using benchmark::Counter;
  state.counters["bare_ms"] = Counter(bareSeconds * 1e3, Counter::kAvgIterations);
  state.counters["host_ms"] = Counter(hostSeconds * 1e3, Counter::kAvgIterations);
  state.counters["ratio"] = bareSeconds > 0 ? hostSeconds / bareSeconds : 0;
}
BENCHMARK(BM_HostStartAgainstBareQtWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
