// The cursor: its position, its confinement and its shape. The windowing system here cannot
// confine the pointer, so ClipCursor records the rectangle, and the positions the layer reports
// (GetCursorPos, the mouse messages of the modal queue) are kept inside it.
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/kernel/UiThreadState_p.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <optional>
#include <utility>

BOOL GetCursorPos(LPPOINT lpPoint) {
  if (lpPoint == nullptr) return FALSE;
  const QPoint pt = pvui::ClampToClip(QCursor::pos());
  lpPoint->x = pt.x();
  lpPoint->y = pt.y();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  QCursor::setPos(pvui::ClampToClip(QPoint(x, y)));
  return TRUE;
}

BOOL ClipCursor(const RECT* lpRect) {
  std::optional<RECT>& clip = pvui::ThreadState().cursor.clip;
  if (lpRect == nullptr)
    clip.reset();
  else
    clip = *lpRect;
  return TRUE;
}

BOOL GetClipCursor(LPRECT lpRect) {
  if (lpRect == nullptr) return FALSE;
  if (const std::optional<RECT>& clip = pvui::ThreadState().cursor.clip) {
    *lpRect = *clip;
    return TRUE;
  }
  QScreen* pScreen = QGuiApplication::primaryScreen();
  *lpRect = RectFromQRect(pScreen != nullptr ? pScreen->virtualGeometry() : QRect());
  return TRUE;
}

HCURSOR SetCursor(HCURSOR hCursor) {
  pvui::CursorState& cursor = pvui::ThreadState().cursor;
  HCURSOR hPrevious = std::exchange(cursor.hCurrent, hCursor);
  // Inside WM_SETCURSOR the cursor goes on the widget under the mouse once the handler is done.
  if (pvui::CursorRequest* pRequest = cursor.pRequest; pRequest && pRequest->bActive) {
    pRequest->bSet = true;
    pRequest->hCursor = hCursor;
    return hPrevious;
  }
  // Otherwise on the window holding the capture, else the widget under the pointer.
  CWnd* pCapture = CWnd::GetCapture();
  QWidget* pWidget = pCapture != nullptr ? pCapture->GetWidget() : nullptr;
  if (pWidget == nullptr && QGuiApplication::primaryScreen() != nullptr)
    pWidget = QApplication::widgetAt(QCursor::pos());
  if (pWidget != nullptr) {
    if (hCursor != nullptr)
      pWidget->setCursor(*static_cast<QCursor*>(hCursor));
    else
      pWidget->unsetCursor();
  }
  return hPrevious;
}
