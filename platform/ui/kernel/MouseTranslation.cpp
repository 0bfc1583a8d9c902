// Mouse input: a press, release, double click or move becomes the window's WM_NCHITTEST, its
// WM_SETCURSOR (whose handler's cursor is put on the widget) and the button or move message in
// client coordinates with the MK_ flags; a press on what a top-level window calls its caption
// moves the window, a double click there is a non-client one.
#include "platform/ui/kernel/MessageTranslation_p.h"
#include "platform/ui/kernel/UiThreadState_p.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWindow>

namespace pvui {
namespace {

// WM_SETCURSOR for the window under the mouse; a handler's cursor is put on the widget.
void SendSetCursor(CWnd* pWnd, QWidget* pTarget, QWidget* pSource, LRESULT nHitTest,
                   UINT nMouseMessage) {
  CursorRequest request;
  request.bActive = true;
  CursorRequest*& pCurrent = ThreadState().cursor.pRequest;
  CursorRequest* pPrevious = pCurrent;
  pCurrent = &request;
  QPointer<QWidget> guard(pSource);
  LRESULT bHandled =
      CallWindowProc(pWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(pTarget),
                     MAKELPARAM(static_cast<WORD>(nHitTest), static_cast<WORD>(nMouseMessage)));
  PV_ASSERT(pCurrent == &request);
  pCurrent = pPrevious;
  if (bHandled == 0 || !request.bSet || !guard) return;
  if (request.hCursor != nullptr)
    guard->setCursor(*static_cast<QCursor*>(request.hCursor));
  else
    guard->unsetCursor();
}

// A press on what a top-level window calls its caption moves the window, as the window system's
// own caption would. False where the platform does not let a program start the move.
bool StartCaptionMove(QWidget* pTarget) {
  QWindow* pWindow = pTarget->isWindow() ? pTarget->windowHandle() : nullptr;
  return pWindow != nullptr && pWindow->startSystemMove();
}

}  // namespace

bool TranslateMouse(CWnd* pWnd, QWidget* pTarget, QWidget* pSource, QMouseEvent* pEvent) {
  InputState& input = ThreadState().input;
  input.modifiers = pEvent->modifiers();
  input.buttons = pEvent->buttons();
  const UINT message = MouseMessage(pEvent->type(), pEvent->button());
  if (message == 0) return false;
  const QPoint ptScreen = pEvent->globalPosition().toPoint();
  const QPoint ptClient = pTarget->mapFromGlobal(ptScreen);
  LRESULT nHitTest = HTCLIENT;
  if (message != WM_LBUTTONUP && message != WM_RBUTTONUP) {
    nHitTest = CallWindowProc(pWnd, WM_NCHITTEST, 0, PointParam(ptScreen));
    if ((pWnd = CWnd::FromHandlePermanent(pTarget)) == nullptr) return true;
    SendSetCursor(pWnd, pTarget, pSource, nHitTest, message);
    if ((pWnd = CWnd::FromHandlePermanent(pTarget)) == nullptr) return true;
    if (message == WM_LBUTTONDOWN && nHitTest == HTCAPTION && StartCaptionMove(pTarget))
      return true;
  }
  if (message == WM_LBUTTONDBLCLK && nHitTest != HTCLIENT)
    return QtEventDone(SendEventMessage(pWnd, pSource, pEvent, WM_NCLBUTTONDBLCLK,
                                        static_cast<WPARAM>(nHitTest), PointParam(ptScreen)));
  return QtEventDone(SendEventMessage(pWnd, pSource, pEvent, message,
                                      MouseKeyFlags(pEvent->buttons(), pEvent->modifiers()),
                                      PointParam(ptClient)));
}

LPARAM PointParam(QPoint p) {
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x())),
                    static_cast<WORD>(static_cast<SHORT>(p.y())));
}

WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM nFlags = 0;
  if (buttons & Qt::LeftButton) nFlags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) nFlags |= MK_RBUTTON;
  if (modifiers & Qt::ShiftModifier) nFlags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) nFlags |= MK_CONTROL;
  return nFlags;
}

UINT MouseMessage(QEvent::Type type, Qt::MouseButton button) {
  const bool bLeft = button == Qt::LeftButton;
  const bool bRight = button == Qt::RightButton;
  switch (type) {
    case QEvent::MouseButtonPress:
      return bLeft ? WM_LBUTTONDOWN : bRight ? WM_RBUTTONDOWN : 0;
    case QEvent::MouseButtonRelease:
      return bLeft ? WM_LBUTTONUP : bRight ? WM_RBUTTONUP : 0;
    case QEvent::MouseButtonDblClick:
      return bLeft ? WM_LBUTTONDBLCLK : bRight ? WM_RBUTTONDBLCLK : 0;
    case QEvent::MouseMove:
      return WM_MOUSEMOVE;
    default:
      return 0;
  }
}

}  // namespace pvui
