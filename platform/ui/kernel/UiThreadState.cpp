// The one object that holds the window layer's state.
#include "platform/ui/kernel/UiThreadState_p.h"

#include <QCoreApplication>
#include <QThread>

namespace pvui {

UiThreadState& ThreadState() {
  static UiThreadState* const pState = new UiThreadState();
  PV_ASSERT(QCoreApplication::instance() == nullptr ||
            QThread::currentThread() == QCoreApplication::instance()->thread());
  return *pState;
}

}  // namespace pvui
