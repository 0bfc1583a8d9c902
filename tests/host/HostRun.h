// The reference host, or a tool of the machine, run as a child process by the host's tests: its
// exit status and what it wrote, with the host's per-user folders kept in the test's own folder.
#pragma once

#include "tests/host/TestFolder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pvtest {

struct RunResult {
  int nExitStatus = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// An environment variable for one run: its value, or null to unset it.
using EnvSetting = std::pair<const char*, const char*>;

// Runs program with args in the working folder cwd (empty: this one). XDG_CONFIG_HOME and
// XDG_DATA_HOME are folder/config and folder/data, so that the host never reads or writes the real
// home's, tracing is off, then the settings of env apply. Standard output and error go through
// folder/stdout and folder/stderr.
inline RunResult RunProgram(const std::filesystem::path& program,
                            const std::vector<std::string>& args,
                            const std::filesystem::path& folder,
                            const std::vector<EnvSetting>& env = {},
                            const std::filesystem::path& cwd = {}) {
  const std::filesystem::path outPath = folder / "stdout", errPath = folder / "stderr";
  const std::string path = program.string();
  const std::string config = (folder / "config").string();
  const std::string data = (folder / "data").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::unsetenv("TEWDBUG");
    for (const auto& [szName, szValue] : env) {
      if (szValue)
        ::setenv(szName, szValue, 1);
      else
        ::unsetenv(szName);
    }
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  RunResult result;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    result.nExitStatus = WEXITSTATUS(status);
  result.out = ReadFileBytes(outPath);
  result.err = ReadFileBytes(errPath);
  return result;
}

// Whether a line of text starts with start and ends with end.
inline bool HasLine(const std::string& text, const std::string& start, const std::string& end) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(start, 0) == 0 && line.size() >= end.size() &&
        line.compare(line.size() - end.size(), end.size(), end) == 0)
      return true;
  return false;
}

}  // namespace pvtest
