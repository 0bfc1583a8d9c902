// Calls to run later on the event loop, dropped when the scheduler goes: the network's delays and
// the done events that must come after the call that caused them.
#pragma once

#include <QObject>

#include <functional>

class CScheduler {
 public:
  CScheduler() = default;
  CScheduler(const CScheduler&) = delete;
  CScheduler& operator=(const CScheduler&) = delete;

  // Runs fn after nDelayMs (0: at the next turn of the event loop).
  void Post(int nDelayMs, std::function<void()> fn);

 private:
  QObject m_context;  // pending calls die with it
};
