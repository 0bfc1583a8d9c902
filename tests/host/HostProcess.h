// The reference host run as a child process, its standard output and error in files of the test's
// folder: run to its end, or started, watched and signalled while it runs.
#pragma once

#include "tests/host/TestFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pvtest {

struct RunResult {
  int nExitStatus = -1;  // the exit status, or -1 when the program did not exit normally
  int nSignal = 0;       // the signal that ended it, when one did
  std::string out;
  std::string err;
};

// An environment variable for one run: its value, or null to unset it.
using EnvSetting = std::pair<const char*, const char*>;

class CHostProcess {
 public:
  // Starts program with args and the settings of env in the working folder cwd (empty: this
  // one); its output goes to folder/stdout and folder/stderr.
  CHostProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::vector<EnvSetting>& env, const std::filesystem::path& folder,
               const std::filesystem::path& cwd = {})
      : m_outPath(folder / "stdout"), m_errPath(folder / "stderr") {
    // Emptied before the child runs, so that nothing of an earlier run is read as its output.
    const int out = ::open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    m_pid = out >= 0 && err >= 0 ? ::fork() : -1;
    if (m_pid != 0) {
      if (out >= 0) ::close(out);
      if (err >= 0) ::close(err);
      return;
    }
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    for (const auto& [szName, szValue] : env) {
      if (szValue)
        ::setenv(szName, szValue, 1);
      else
        ::unsetenv(szName);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  // A process still running at the end is ended with the stop signal (SIGKILL unless told).
  ~CHostProcess() {
    if (m_pid > 0 && !m_bReaped) {
      ::kill(m_pid, m_nStopSignal);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  void StopWith(int nSignal) { m_nStopSignal = nSignal; }
  CHostProcess(const CHostProcess&) = delete;
  CHostProcess& operator=(const CHostProcess&) = delete;

  pid_t Pid() const { return m_pid; }
  std::string Out() const { return Read(m_outPath); }

  // Waits until the process has written text to its standard output; false when it ended first
  // or did not within the time.
  bool WaitForOutput(const std::string& text, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Out().find(text) != std::string::npos) return true;
      if (HasEnded()) return Out().find(text) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // True once the process has ended (it is then reaped, and Wait gives its result at once).
  bool HasEnded() {
    if (m_bReaped) return true;
    if (m_pid <= 0 || ::waitpid(m_pid, &m_nStatus, WNOHANG) == m_pid) m_bReaped = true;
    return m_bReaped;
  }
  // Waits for the process to end; false when it has not within the time.
  bool WaitForEnd(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!HasEnded()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  void Signal(int nSignal) const {
    if (m_pid > 0 && !m_bReaped) ::kill(m_pid, nSignal);
  }
  RunResult Wait() {
    if (!m_bReaped && m_pid > 0 && ::waitpid(m_pid, &m_nStatus, 0) == m_pid) m_bReaped = true;
    RunResult result;
    if (m_bReaped && m_pid > 0 && WIFEXITED(m_nStatus)) result.nExitStatus = WEXITSTATUS(m_nStatus);
    if (m_bReaped && m_pid > 0 && WIFSIGNALED(m_nStatus)) result.nSignal = WTERMSIG(m_nStatus);
    result.out = Read(m_outPath);
    result.err = Read(m_errPath);
    return result;
  }

 private:
  static std::string Read(const std::filesystem::path& path) { return ReadFileBytes(path); }

  std::filesystem::path m_outPath, m_errPath;
  pid_t m_pid = -1;
  int m_nStatus = 0;
  int m_nStopSignal = SIGKILL;
  bool m_bReaped = false;
};

}  // namespace pvtest
