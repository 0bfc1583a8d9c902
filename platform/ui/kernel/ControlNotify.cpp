#include "platform/ui/kernel/ControlNotify.h"

#include "platform/ui/kernel/Wnd.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <limits>

void SendControlCommand(QWidget* pControl, UINT nCode) {
  if (!pControl || !pControl->parentWidget()) return;
  const WORD nID = static_cast<WORD>(ControlIdOf(pControl));
  ::SendMessage(pControl->parentWidget(), WM_COMMAND, MAKEWPARAM(nID, static_cast<WORD>(nCode)),
                reinterpret_cast<LPARAM>(static_cast<HWND>(pControl)));
}

LRESULT SendControlNotify(QWidget* pControl, NMHDR* pHeader, UINT nCode) {
  if (!pControl || !pHeader || !pControl->parentWidget()) return 0;
  pHeader->hwndFrom = pControl;
  pHeader->idFrom = static_cast<std::uintptr_t>(ControlIdOf(pControl));
  pHeader->code = nCode;
  return ::SendMessage(pControl->parentWidget(), WM_NOTIFY, pHeader->idFrom,
                       reinterpret_cast<LPARAM>(pHeader));
}

namespace {

int FittingExtent(LONG nStart, LONG nEnd) {
  const long long nRoom = static_cast<long long>(std::numeric_limits<int>::max()) - nStart + 1;
  const long long nLimit = std::min<long long>(QWIDGETSIZE_MAX, nRoom);
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(nEnd) - nStart, 0, nLimit));
}

}  // namespace

void PlaceWidget(QWidget* pWidget, const RECT& rect) {
  if (pWidget == nullptr) return;
  pWidget->setGeometry(rect.left, rect.top, FittingExtent(rect.left, rect.right),
                       FittingExtent(rect.top, rect.bottom));
}

BOOL AttachNewControl(CWnd* pControl, QWidget* pWidget, const RECT& rect, UINT nID, DWORD dwStyle) {
  if (!pControl || !pWidget) {
    delete pWidget;
    return FALSE;
  }
  pWidget->setProperty(pvui::kControlIdProperty, static_cast<int>(nID));
  PlaceWidget(pWidget, rect);
  if (!pControl->SubclassWindow(pWidget)) {
    delete pWidget;
    return FALSE;
  }
  if (dwStyle & WS_VISIBLE) pWidget->show();
  return TRUE;
}
