#include "formatbar/BarComboBox.h"

#include "formatbar/FormatBarPad.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/kernel/MessageMap.h"

#include <QWidget>

BEGIN_MESSAGE_MAP(CBarComboBox, CComboBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

CBarComboBox::~CBarComboBox() = default;

int CBarComboBox::OnCreate() {
  // The base class goes first; -1 makes the window creation fail, so no font is set then.
  if (CComboBox::OnCreate() == -1) return -1;
  SetFont(CFont::FromHandle(GetStockObject(GetFormatBarDefaultFont())), FALSE);
  return 0;
}

BOOL CBarComboBox::SetTextLimit(int nLimit) {
  if (!LimitText(nLimit)) return FALSE;
  m_nTextLimit = nLimit;
  return TRUE;
}

std::string CBarComboBox::GetCurrentText() const {
  const int nSelected = GetCurSel();
  if (nSelected == CB_ERR) return GetWindowText();
  std::string text;
  GetLBText(nSelected, text);
  return text;
}

void CBarComboBox::SetCurrentText(const char* pszText, BOOL bExact) {
  const char* pszWanted = pszText != nullptr ? pszText : "";
  int nFound = CB_ERR;
  if (*pszWanted != '\0')
    nFound = bExact ? FindStringExact(-1, pszWanted) : FindString(-1, pszWanted);
  // CB_ERR clears the selection and with it the edit field, so the text must be set afterwards.
  // With "Ari" and an item "Arial", a prefix search selects the item; an exact search finds
  // nothing and leaves "Ari" in the field.
  SetCurSel(nFound);
  if (nFound == CB_ERR) SetWindowText(pszWanted);
}

BOOL CBarComboBox::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN || !m_hWnd) return CComboBox::PreTranslateMessage(pMsg);
  // Keys for the box itself or its edit field.
  CWnd* pTarget = CWnd::FromHandle(pMsg->hwnd);
  if (pMsg->hwnd != m_hWnd && !IsChild(pTarget)) return CComboBox::PreTranslateMessage(pMsg);
  switch (pMsg->wParam) {
    case VK_ESCAPE:
      SendControlCommand(GetWidget(), BCN_ESCAPE);
      return TRUE;
    case VK_RETURN:
      SendControlCommand(GetWidget(), BCN_RETURN);
      return TRUE;
    case VK_TAB:
      FocusNextTabStop();
      return TRUE;
    case VK_UP:
    case VK_DOWN:
      if (GetKeyState(VK_MENU) < 0 || GetKeyState(VK_CONTROL) < 0 || GetDroppedState()) break;
      ShowDropDown(TRUE);
      return GetDroppedState();
    default:
      break;
  }
  return CComboBox::PreTranslateMessage(pMsg);
}

void CBarComboBox::FocusNextTabStop() {
  CWnd* pParent = GetParent();
  QWidget* pParentWidget = pParent != nullptr ? pParent->GetWidget() : nullptr;
  if (pParentWidget == nullptr) return;
  // The parent's children in their order, as the system's tab order follows them.
  const QList<QWidget*> children =
      pParentWidget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  const qsizetype nSelf = children.indexOf(GetWidget());
  if (nSelf < 0) return;
  // Starting at 1 and wrapping with the remainder tries every sibling once and never the box
  // itself: with four children and this one at index 2, the order is 3, 0, 1. If none qualifies,
  // the focus stays.
  for (qsizetype n = 1; n < children.size(); ++n) {
    CWnd* pNext = CWnd::FromHandle(children[(nSelf + n) % children.size()]);
    if (pNext == nullptr) continue;
    const DWORD dwStyle = pNext->GetStyle();
    if ((dwStyle & WS_TABSTOP) && (dwStyle & WS_VISIBLE) && !(dwStyle & WS_DISABLED)) {
      pNext->SetFocus();
      return;
    }
  }
}
