// The reference host's start as a whole process (load the plug-in, sign in, open the directory and
// the data store, the embedded network up, then unload: tewhost --once) against a bare Qt program
// that shows one empty window, both off screen, measured in the same run. The host runs on a
// profile made by a first run outside the timing, as a person's host starts on theirs.
#include "platform/os/ProcessPaths.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    const std::string root = RunFolder().string();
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

void Measure(benchmark::State& state, const fs::path& program,
             const std::vector<std::string>& args) {
  if (RunProcess(program, args) != 0) {  // and the profile is made
    state.SkipWithError((program.string() + " did not end with status 0").c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(RunProcess(program, args));
}

void BM_BareQtWindow(benchmark::State& state) {
  Measure(state, BinFolder() / "bench_emptywindow", {});
}
BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_HostStart(benchmark::State& state) {
  Measure(state, BinFolder() / "tewhost", {"--once"});
}
BENCHMARK(BM_HostStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
