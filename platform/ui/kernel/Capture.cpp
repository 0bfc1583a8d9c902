// Mouse capture: one window at a time holds it (Qt's mouse grab plus the layer's own record).
// The holder hears WM_CAPTURECHANGED when it loses it, by ReleaseCapture, by another window
// taking it, by being hidden or destroyed, or by a grab that Qt gave elsewhere; a modal loop
// waiting for messages wakes up so that it can see the change.
#include "platform/ui/kernel/UiThreadState_p.h"

#include <QWidget>

namespace {

QPointer<QWidget>& Holder() {
  return pvui::ThreadState().capture;
}

// Only an object attached to the loser hears of it: a temporary one made here would outlive a
// widget that is being destroyed, and keep its address on record as a live window.
void TellLoser(QWidget* pLoser, QWidget* pNew) {
  pvui::WakeModalLoop(pLoser);
  if (CWnd* pWnd = CWnd::FromHandlePermanent(pLoser))
    pvui::CallWindowProc(pWnd, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(pNew));
}

// Notices a capture that Qt has taken away behind the layer's back.
QWidget* CurrentHolder() {
  QWidget* pHolder = Holder().data();
  if (pHolder == nullptr) return nullptr;
  if (pvui::IsDestroying(pHolder) || QWidget::mouseGrabber() != pHolder) {
    Holder() = nullptr;
    TellLoser(pHolder, QWidget::mouseGrabber());
    return nullptr;
  }
  return pHolder;
}

}  // namespace

CWnd* CWnd::SetCapture() {
  QWidget* pWidget = GetWidget();
  QWidget* pPrevious = CurrentHolder();
  CWnd* pPreviousWnd = FromHandle(pPrevious);
  if (pWidget == nullptr) return pPreviousWnd;
  pvui::ForgetPendingWakes();
  Holder() = pWidget;
  pWidget->grabMouse();
  if (pPrevious != nullptr && pPrevious != pWidget) TellLoser(pPrevious, pWidget);
  return pPreviousWnd;
}

CWnd* CWnd::GetCapture() {
  return FromHandle(CurrentHolder());
}

BOOL CWnd::ReleaseCapture() {
  QWidget* pHolder = CurrentHolder();
  if (pHolder == nullptr) return TRUE;
  Holder() = nullptr;
  if (QWidget::mouseGrabber() == pHolder) pHolder->releaseMouse();
  TellLoser(pHolder, nullptr);
  return TRUE;
}

namespace pvui {

void ForgetCaptureOf(QWidget* pWidget) {
  if (pWidget == nullptr || Holder().data() != pWidget) return;
  Holder() = nullptr;
  if (QWidget::mouseGrabber() == pWidget) pWidget->releaseMouse();
  TellLoser(pWidget, nullptr);
}

}  // namespace pvui
