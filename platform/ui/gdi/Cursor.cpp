// The cursor: its position, its confinement and its shape. The windowing system here cannot
// confine the pointer, so ClipCursor records the rectangle, and the positions the layer reports
// (GetCursorPos, the mouse messages of the modal queue) are kept inside it.
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/kernel/WndInternal.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <optional>

namespace {

std::optional<RECT> g_clip;
HCURSOR g_hCurrentCursor = nullptr;

}  // namespace

namespace pvui {

QPoint ClampToClip(QPoint pt) {
  if (!g_clip) return pt;
  const RECT& r = *g_clip;
  // Right and bottom are exclusive; an empty rectangle holds the pointer at its corner.
  const long long nRight = std::max<long long>(r.left, static_cast<long long>(r.right) - 1);
  const long long nBottom = std::max<long long>(r.top, static_cast<long long>(r.bottom) - 1);
  return QPoint(static_cast<int>(std::clamp<long long>(pt.x(), r.left, nRight)),
                static_cast<int>(std::clamp<long long>(pt.y(), r.top, nBottom)));
}

}  // namespace pvui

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
  if (lpRect == nullptr)
    g_clip.reset();
  else
    g_clip = *lpRect;
  return TRUE;
}

BOOL GetClipCursor(LPRECT lpRect) {
  if (lpRect == nullptr) return FALSE;
  if (g_clip) {
    *lpRect = *g_clip;
    return TRUE;
  }
  QScreen* pScreen = QGuiApplication::primaryScreen();
  *lpRect = RectFromQRect(pScreen != nullptr ? pScreen->virtualGeometry() : QRect());
  return TRUE;
}

HCURSOR SetCursor(HCURSOR hCursor) {
  HCURSOR hPrevious = g_hCurrentCursor;
  g_hCurrentCursor = hCursor;
  // Inside WM_SETCURSOR the cursor goes on the widget under the mouse once the handler is done.
  if (pvui::CursorRequest* pRequest = pvui::CurrentCursorRequest(); pRequest && pRequest->bActive) {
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
