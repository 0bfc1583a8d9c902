#include "host/network/Scheduler.h"

#include <QTimer>

void CScheduler::Post(int nDelayMs, std::function<void()> fn) {
  QTimer::singleShot(nDelayMs < 0 ? 0 : nDelayMs, &m_context, std::move(fn));
}
