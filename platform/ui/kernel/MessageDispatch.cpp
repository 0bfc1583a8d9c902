// The message path of a window object: sending, WindowProc, the lookup in the message maps from
// the most derived class to its bases, and default processing (Default / DefWindowProc).
#include "platform/ui/kernel/UiThreadState_p.h"

#include "platform/text/CodePage.h"
#include "platform/ui/kernel/MessageMap.h"

#include <QWidget>

#include <algorithm>

namespace {

const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID) {
  for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* p = pMap->lpEntries; p != nullptr && p->pfnThunk != nullptr; ++p) {
      if (p->nMessage == nMessage && p->nCode == nCode && p->nID <= nID && nID <= p->nLastID)
        return p;
    }
  }
  return nullptr;
}

// Owner drawing that the owner does not handle goes to the control that asked for it.
bool ReflectOwnerDraw(CWnd* pOwner, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  CWnd* pControl = nullptr;
  if (nMessage == WM_DRAWITEM) {
    auto* pDraw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (pDraw == nullptr || pDraw->CtlType == ODT_MENU) return false;
    pControl = CWnd::FromHandlePermanent(pDraw->hwndItem);
  } else {
    auto* pMeasure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (pMeasure == nullptr || pMeasure->CtlType == ODT_MENU) return false;
    CWnd* pItem = pOwner->GetDlgItem(static_cast<int>(pMeasure->CtlID));
    pControl = pItem != nullptr ? CWnd::FromHandlePermanent(pItem->m_hWnd) : nullptr;
  }
  return pControl != nullptr && pControl != pOwner &&
         pControl->OnChildNotify(nMessage, wParam, lParam, pResult);
}

}  // namespace

namespace pvui {

QtEntryScope::QtEntryScope() {
  ++ThreadState().nQtEntries;
}
QtEntryScope::~QtEntryScope() {
  int& nEntries = ThreadState().nQtEntries;
  PV_ASSERT(nEntries > 0);
  --nEntries;
}
bool InsideQtDelivery() {
  const UiThreadState& state = ThreadState();
  return state.nQtEntries > 0 || state.nHandlerDepth > 0;
}

void RegisterLiveObject(const CWnd* pWnd) {
  UiThreadState& state = ThreadState();
  state.liveObjects[pWnd] = state.nNextSerial++;
}
void UnregisterLiveObject(const CWnd* pWnd) {
  ThreadState().liveObjects.erase(pWnd);
}

const AFX_MSGMAP_ENTRY* FindMessageEntry(const CWnd* pWnd, UINT nMessage, UINT nCode, UINT nID) {
  return FindEntry(pWnd->GetMessageMap(), nMessage, nCode, nID);
}

LRESULT CallWindowProc(CWnd* pWnd, MessageContext& context) {
  if (pWnd == nullptr) return 0;
  UiThreadState& state = ThreadState();
  auto it = state.liveObjects.find(pWnd);
  if (it == state.liveObjects.end()) return 0;
  const unsigned long long nSerial = it->second;
  auto& impl = CWndAccess::Impl(pWnd);
  context.pPrevious = impl.pCurrent;
  impl.pCurrent = &context;
  ++state.nHandlerDepth;
  LRESULT lResult = pWnd->WindowProc(context.message, context.wParam, context.lParam);
  PV_ASSERT(state.nHandlerDepth > 0);
  --state.nHandlerDepth;
  auto after = state.liveObjects.find(pWnd);
  if (after != state.liveObjects.end() && after->second == nSerial) {
    // The handler's own messages are done: this one is the innermost again.
    PV_ASSERT(CWndAccess::Impl(pWnd).pCurrent == &context);
    CWndAccess::Impl(pWnd).pCurrent = context.pPrevious;
  }
  return lResult;
}

LRESULT CallWindowProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MessageContext context;
  context.message = message;
  context.wParam = wParam;
  context.lParam = lParam;
  return CallWindowProc(pWnd, context);
}

// Finds and runs the handler of a message; false when the maps have none.
bool OnWndMsg(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    if (!pWnd->OnCommand(wParam, lParam)) return false;
    *pResult = 1;
    return true;
  }
  if (message == WM_NOTIFY) {
    LRESULT lResult = 0;
    if (!pWnd->OnNotify(wParam, lParam, &lResult)) return false;
    *pResult = lResult;
    return true;
  }
  const AFX_MSGMAP_ENTRY* pEntry = FindMessageEntry(pWnd, message, 0, 0);
  if (pEntry != nullptr) return pEntry->pfnThunk(pWnd, message, wParam, lParam, pResult);
  if (message == WM_DRAWITEM || message == WM_MEASUREITEM) {
    if (ReflectOwnerDraw(pWnd, message, wParam, lParam, pResult)) return true;
  }
  return false;
}

}  // namespace pvui

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const {
  return GetThisMessageMap();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  if (!pvui::OnWndMsg(this, message, wParam, lParam, &lResult))
    lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

LRESULT CWnd::Default() {
  pvui::MessageContext* pContext = m_pImpl->pCurrent;
  if (pContext == nullptr) return 0;
  return DefWindowProc(pContext->message, pContext->wParam, pContext->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  pvui::MessageContext* pContext = m_pImpl->pCurrent;
  const bool bQtMessage = pContext != nullptr && pContext->pQtEvent != nullptr &&
                          pContext->message == message && pContext->wParam == wParam &&
                          pContext->lParam == lParam;
  QWidget* pWidget = GetWidget();
  switch (message) {
    case WM_CLOSE:
      DestroyWindow();  // may delete this object
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_SETCURSOR:
      // The parent may choose the cursor for its children.
      if (pWidget != nullptr && !pWidget->isWindow()) {
        CWnd* pParent = FromHandlePermanent(pWidget->parentWidget());
        if (pParent != nullptr) return pvui::CallWindowProc(pParent, message, wParam, lParam);
      }
      return FALSE;
    case WM_SETTEXT:
      if (pWidget == nullptr) return FALSE;
      pvui::WriteWidgetText(pWidget, reinterpret_cast<const char*>(lParam));
      return TRUE;
    case WM_GETTEXT:
      if (pWidget == nullptr) return 0;
      return static_cast<LRESULT>(text::CopyToField(reinterpret_cast<char*>(lParam),
                                                    static_cast<std::size_t>(wParam),
                                                    pvui::ReadWidgetText(pWidget)));
    case WM_GETTEXTLENGTH:
      return pWidget != nullptr ? static_cast<LRESULT>(pvui::ReadWidgetText(pWidget).size()) : 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        SendMessage(WM_CLOSE);
      } else if ((wParam & 0xFFF0) == SC_RESTORE) {
        ShowWindow(SW_RESTORE);
      }
      return 0;
    case WM_CONTEXTMENU:
      // Qt hands an unhandled context-menu request to the parent itself; a sent one goes there
      // from here.
      if (!bQtMessage && pWidget != nullptr && !pWidget->isWindow()) {
        CWnd* pParent = FromHandlePermanent(pWidget->parentWidget());
        if (pParent != nullptr) return pvui::CallWindowProc(pParent, message, wParam, lParam);
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  if (bQtMessage) pvui::DefaultQtEvent(*pContext);  // may end this object
  return 0;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return 0;
  return pvui::CallWindowProc(FromHandle(pWidget), message, wParam, lParam);
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* pWidget = pvui::LiveHandle(hWnd);
  if (pWidget == nullptr) return 0;
  return pvui::CallWindowProc(CWnd::FromHandle(pWidget), message, wParam, lParam);
}

LRESULT CWnd::SendNotify(NMHDR* pHeader) {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return 0;
  CWnd* pTarget = pvui::NotifyTarget(pWidget);
  if (pTarget == nullptr) return 0;
  const int nID = GetDlgCtrlID();
  if (pHeader == nullptr) {
    return pTarget->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), BN_CLICKED),
                                reinterpret_cast<LPARAM>(pWidget));
  }
  if (pHeader->hwndFrom == nullptr) {
    pHeader->hwndFrom = pWidget;
    pHeader->idFrom = static_cast<std::uintptr_t>(nID);
  }
  return pTarget->SendMessage(WM_NOTIFY, pHeader->idFrom, reinterpret_cast<LPARAM>(pHeader));
}

BOOL CWnd::PreTranslateMessage(MSG*) {
  return FALSE;
}

void CWnd::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDIS) {
  LRESULT lResult = 0;
  if (ReflectOwnerDraw(this, WM_DRAWITEM, static_cast<WPARAM>(nIDCtl),
                       reinterpret_cast<LPARAM>(lpDIS), &lResult))
    return;
  Default();
}

void CWnd::OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMIS) {
  LRESULT lResult = 0;
  if (ReflectOwnerDraw(this, WM_MEASUREITEM, static_cast<WPARAM>(nIDCtl),
                       reinterpret_cast<LPARAM>(lpMIS), &lResult))
    return;
  Default();
}
