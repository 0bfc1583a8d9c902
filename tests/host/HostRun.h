// The reference host, or a tool of the machine, run as a child process by the host's tests: its
// exit status and what it wrote, with the host's per-user folders kept in the test's own folder.
#pragma once

#include "tests/host/HostProcess.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace pvtest {

// The environment of a run in folder: XDG_CONFIG_HOME and XDG_DATA_HOME are folder/config and
// folder/data, so that the host never reads or writes the real home's, tracing is off, then the
// settings of env apply. The strings live in *pKeep.
inline std::vector<EnvSetting> RunEnvironment(const std::filesystem::path& folder,
                                              const std::vector<EnvSetting>& env,
                                              std::vector<std::string>* pKeep) {
  pKeep->assign({(folder / "config").string(), (folder / "data").string()});
  std::vector<EnvSetting> settings{{"XDG_CONFIG_HOME", (*pKeep)[0].c_str()},
                                   {"XDG_DATA_HOME", (*pKeep)[1].c_str()},
                                   {"TEWDBUG", nullptr}};
  settings.insert(settings.end(), env.begin(), env.end());
  return settings;
}

// Runs program with args in the working folder cwd (empty: this one), in the environment of
// RunEnvironment, to its end. Standard output and error go through folder/stdout and
// folder/stderr.
inline RunResult RunProgram(const std::filesystem::path& program,
                            const std::vector<std::string>& args,
                            const std::filesystem::path& folder,
                            const std::vector<EnvSetting>& env = {},
                            const std::filesystem::path& cwd = {}) {
  std::vector<std::string> keep;
  return CHostProcess(program, args, RunEnvironment(folder, env, &keep), folder, cwd).Wait();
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
