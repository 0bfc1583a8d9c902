#include "platform/ui/ControlNotify.h"

#include "platform/ui/Wnd.h"

#include <QVariant>
#include <QWidget>

int ControlIdOf(const QWidget* pControl) {
  return pControl ? pControl->property("controlId").toInt() : 0;
}

void SendControlCommand(QWidget* pControl, UINT nCode) {
  if (!pControl || !pControl->parentWidget()) return;
  // WM_COMMAND carries the id in its low word, so an id above 65535 loses its upper bits.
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

BOOL AttachNewControl(CWnd* pControl, QWidget* pWidget, const RECT& rect, UINT nID, DWORD dwStyle) {
  if (!pControl || !pWidget) {
    delete pWidget;
    return FALSE;
  }
  pWidget->setProperty("controlId", static_cast<int>(nID));
  pWidget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  if (!pControl->SubclassWindow(pWidget)) {
    delete pWidget;
    return FALSE;
  }
  if (dwStyle & WS_VISIBLE) pWidget->show();
  return TRUE;
}
