// The host asked to end by the session: SIGTERM (a desktop session, a service manager) or SIGINT
// (a terminal's Ctrl+C) ends its run as cleanly as its last window closing would, whatever it is
// doing: its interactive run on a display, a script, a --once run.
#include "tests/host/HostFixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pvtest::CHostProcess;
using pvtest::RunEnvironment;
using pvtest::HasLine;
using pvtest::HostTest;
using pvtest::ReadFileBytes;
using pvtest::RunResult;

constexpr const char* kLastLine = "tewhost: plug-in loaded, registered, initialised and unloaded\n";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The plug-in was let go of as at every end of a run: detached, released, its library unloaded.
void ExpectUnloaded(const RunResult& run) {
  EXPECT_TRUE(HasLine(run.out, "tewhost: Detach ", "S_OK (0x00000000)")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "tewhost: Release ", "0 reference(s) left")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "tewhost: dlclose", "done")) << run.out;
}

TEST_F(HostTest, ASignalEndsAScriptCleanlyAfterTheCommandItCameIn) {
  const fs::path script = m_root / "long.tew";
  std::ofstream(script) << "wait 120000\nprint user 88\n";
  for (const auto& [nSignal, szName] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"},
                                        std::pair{SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(szName);
    const auto host = StartHost({"--script", script.string()});
    ASSERT_TRUE(host->WaitForOutput("tewhost: embedded network up, quiet\n", 120s)) << host->Out();
    host->Signal(nSignal);
    ASSERT_TRUE(host->WaitForEnd(60s)) << "the wait of two minutes was not cut short";
    const RunResult run = host->Wait();
    EXPECT_EQ(run.nSignal, 0);
    EXPECT_EQ(run.nExitStatus, 1) << run.out << run.err;
    EXPECT_TRUE(HasLine(run.out, std::string("tewhost: ") + szName + ": the host ends", ""))
        << run.out;
    EXPECT_EQ(run.out.find("user 88"), std::string::npos) << "the next command did not run";
    EXPECT_NE(run.err.find(std::string("tewhost: error: script line 1: ") + szName +
                           " ended the script here\n"),
              std::string::npos)
        << run.err;
    ExpectUnloaded(run);
  }
}

// Started under nohup, the host outlives its terminal: the SIGHUP it was told to ignore does not
// end it, while SIGTERM still does.
TEST_F(HostTest, AHangUpIgnoredFromTheStartStaysIgnored) {
  const fs::path script = m_root / "long.tew";
  std::ofstream(script) << "wait 120000\n";
  std::vector<std::string> keep;
  CHostProcess host("/usr/bin/nohup",
                    {(m_build / "bin/tewhost").string(), "--script", script.string()},
                    RunEnvironment(m_root, {}, &keep), m_root);
  ASSERT_TRUE(host.WaitForOutput("tewhost: embedded network up, quiet\n", 120s)) << host.Out();
  host.Signal(SIGHUP);
  EXPECT_FALSE(host.WaitForEnd(3s)) << "SIGHUP ended a host started under nohup: " << host.Out();
  host.Signal(SIGTERM);
  ASSERT_TRUE(host.WaitForEnd(60s));
  const RunResult run = host.Wait();
  EXPECT_TRUE(HasLine(run.out, "tewhost: SIGTERM: the host ends", "")) << run.out;
  ExpectUnloaded(run);
}

// A --once run has no loop to leave: signals that come while it loads, starts and unloads the
// plug-in wait for its end, which is its usual one.
TEST_F(HostTest, SignalsDuringAOnceRunLetItEndAsUsual) {
  const auto host = StartHost({"--once"});
  // The first line is written once the host listens for the signals.
  ASSERT_TRUE(host->WaitForOutput("tewhost: plug-in library ", 120s)) << host->Out();
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  int nSent = 0;
  while (!host->HasEnded() && std::chrono::steady_clock::now() < deadline) {
    host->Signal(nSent++ % 2 ? SIGINT : SIGTERM);
    std::this_thread::sleep_for(5ms);
  }
  const RunResult run = host->Wait();
  EXPECT_GT(nSent, 1);
  EXPECT_EQ(run.nSignal, 0);
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_TRUE(EndsWith(run.out, kLastLine)) << run.out;
  ExpectUnloaded(run);
}

// The program of that name in PATH, or empty.
fs::path InPath(const std::string& name) {
  const char* szPath = std::getenv("PATH");
  std::istringstream folders(szPath ? szPath : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0)
      return fs::path(folder) / name;
  return {};
}

// The interactive run on a display of its own (Xvfb, on a display number it picks free): the
// plug-in's windows open, the embedded network's members speak into them, and SIGTERM ends it
// all as when the last window closes.
TEST_F(HostTest, AnInteractiveRunOnADisplayEndsCleanlyOnSigterm) {
  const fs::path xvfb = InPath("Xvfb");
  if (xvfb.empty())
    GTEST_SKIP() << "no X server can be started: Xvfb is not installed (scripts/install-deps.sh "
                    "installs it with the package xvfb)";
  fs::create_directories(m_root / "xvfb");
  CHostProcess server(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
                      {}, m_root / "xvfb");
  server.StopWith(SIGTERM);  // which lets it take its socket and lock file away
  if (!server.WaitForOutput("\n", 30s))
    GTEST_SKIP() << "no X server can be started: Xvfb gave no display: "
                 << ReadFileBytes(m_root / "xvfb/stderr");
  std::string display = server.Out();
  display = ":" + display.substr(0, display.find('\n'));

  const std::string trace = (m_root / "trace").string();
  const auto host = StartHost({"--profile", (m_root / "profile").string()},
                              {{"DISPLAY", display.c_str()},
                               {"WAYLAND_DISPLAY", nullptr},
                               {"QT_QPA_PLATFORM", nullptr},
                               {"TEWDBUG", trace.c_str()}});
  ASSERT_TRUE(host->WaitForOutput("tewhost: embedded network up\n", 120s))
      << host->Out() << ReadFileBytes(m_root / "stderr");
  ASSERT_TRUE(host->WaitForOutput("tewhost: the main window is shown", 60s))
      << host->Out() << ReadFileBytes(m_root / "stderr");
  // Someone in each discussion speaks a few seconds after the start; the plug-in takes it in.
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (ReadFileBytes(trace).find(">CTEWPlugin::OnDataCome") == std::string::npos &&
         !host->HasEnded() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(ReadFileBytes(trace).find(">CTEWPlugin::OnDataCome"), std::string::npos)
      << "no member spoke";
  EXPECT_FALSE(host->HasEnded()) << "the host ended by itself: " << host->Out();

  host->Signal(SIGTERM);
  ASSERT_TRUE(host->WaitForEnd(120s)) << host->Out();
  const RunResult run = host->Wait();
  EXPECT_EQ(run.nSignal, 0);
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_TRUE(HasLine(run.out, "tewhost: SIGTERM: the host ends", "")) << run.out;
  ExpectUnloaded(run);
  EXPECT_TRUE(EndsWith(run.out, kLastLine)) << run.out;
}

}  // namespace
