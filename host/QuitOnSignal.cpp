#include "host/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// SIGHUP: the terminal the host was started from went away.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t g_nSignal = 0;
// The self-pipe: the handler writes to [1], the event loop reads [0]. Never closed, so that a
// signal coming while the process ends writes to the pipe and to nothing else.
int g_wakeFds[2] = {-1, -1};

extern "C" void OnQuitSignal(int nSignal) {
  const int nSavedErrno = errno;
  if (g_nSignal == 0) g_nSignal = nSignal;
  const char byte = 1;
  // The pipe does not block: once full, the loop has plenty to wake it already.
  if (::write(g_wakeFds[1], &byte, 1) < 0) {
  }
  errno = nSavedErrno;
}

// On the event loop, woken by the pipe.
void EndTheRun() {
  char buffer[64];
  while (::read(g_wakeFds[0], buffer, sizeof buffer) > 0) {
  }
  static bool bSaid = false;
  if (!bSaid) {
    bSaid = true;
    std::printf("tewhost: %s: the host ends\n", QuitSignalName(g_nSignal));
    std::fflush(stdout);
  }
  // Every loop running now ends (the host's, a script's wait); the host's own loop, should it
  // not have started yet, ends as soon as it does.
  QCoreApplication::exit(0);
  QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

}  // namespace

void QuitOnSignal() {
  if (g_wakeFds[0] >= 0) return;
  if (::pipe2(g_wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "tewhost: SIGTERM, SIGINT and SIGHUP end the host at once: no pipe for them: %s\n",
                 std::strerror(errno));
    return;
  }
  auto* pNotifier =
      new QSocketNotifier(g_wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(pNotifier, &QSocketNotifier::activated, pNotifier, [] { EndTheRun(); });
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the calls it interrupts (reads, writes, waits) go on
  for (int nSignal : kSignals) {
    // A signal ignored from the start stays ignored: that is how nohup asks a program to outlive
    // its terminal.
    struct sigaction previous {};
    if (::sigaction(nSignal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(nSignal, &action, nullptr);
  }
}

int QuitSignalReceived() {
  return g_nSignal;
}

const char* QuitSignalName(int nSignal) {
  switch (nSignal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
  }
  static char szName[24];
  std::snprintf(szName, sizeof szName, "signal %d", nSignal);
  return szName;
}
