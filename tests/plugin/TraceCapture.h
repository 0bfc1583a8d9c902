// Captures the plug-in's traces in a file for one test: the tracing library writes there and the
// module's trace flag is on until the object goes away.
#pragma once

#include "plugin/Parlavox.h"
#include "tewdbug/dbug_testing.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pvtest {

class CTraceCapture {
 public:
  explicit CTraceCapture(const char* szName)
      : m_path(std::filesystem::temp_directory_path() /
               (std::string("parlavox-") + szName + "-" + std::to_string(::getpid()))),
        m_bFlagBefore(IsDiscussTraceOn()) {
    std::filesystem::remove(m_path);
    ::setenv("TEWDBUG", m_path.c_str(), 1);
    _db_init_from_env_();
    g_bDiscussTraceFlag = true;
  }
  ~CTraceCapture() {
    ::unsetenv("TEWDBUG");
    _db_init_from_env_();
    g_bDiscussTraceFlag = m_bFlagBefore;
    std::filesystem::remove(m_path);
  }
  CTraceCapture(const CTraceCapture&) = delete;
  CTraceCapture& operator=(const CTraceCapture&) = delete;

  std::string Text() const {
    std::ifstream in(m_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path m_path;
  bool m_bFlagBefore;
};

}  // namespace pvtest
