// Commands and notifications: WM_COMMAND and WM_NOTIFY reach the parent, which lets the control
// handle its own first (reflection), then its map; commands of a top-level window go on to its
// owner. Command-state updates (CCmdUI) ask the same route for update handlers.
#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/kernel/UiThreadState_p.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// How far a command may travel up the owner chain (a guard against owner cycles).
constexpr int kMaxOwnerHops = 16;

bool RunReflected(CWnd* pControl, UINT nMessage, UINT nCode, WPARAM wParam, LPARAM lParam,
                  LRESULT* pResult) {
  const AFX_MSGMAP_ENTRY* pEntry =
      pvui::FindMessageEntry(pControl, CN_REFLECT_BASE + nMessage, nCode, 0);
  if (pEntry == nullptr) return false;
  LRESULT lIgnored = 0;
  return pEntry->pfnThunk(pControl, nMessage, wParam, lParam,
                          pResult != nullptr ? pResult : &lIgnored);
}

}  // namespace

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_COMMAND:
      return RunReflected(this, message, HIWORD(wParam), wParam, lParam, pResult);
    case WM_NOTIFY: {
      auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
      return pHeader != nullptr &&
             RunReflected(this, message, pHeader->code, wParam, lParam, pResult);
    }
    default:
      return RunReflected(this, message, 0, wParam, lParam, pResult);
  }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nID = LOWORD(wParam);
  UINT nCode = HIWORD(wParam);
  auto hControl = reinterpret_cast<HWND>(lParam);
  if (hControl != nullptr) {
    CWnd* pControl = FromHandlePermanent(hControl);
    if (pControl != nullptr && pControl != this &&
        pControl->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
      return TRUE;
    if (nID == 0) return FALSE;
  } else if (nCode == 1) {
    nCode = 0;  // an accelerator is a command like a menu item
  }
  return OnCmdMsg(nID, static_cast<int>(nCode), nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
  if (pHeader == nullptr) return FALSE;
  LRESULT lIgnored = 0;
  if (pResult == nullptr) pResult = &lIgnored;
  CWnd* pControl = FromHandlePermanent(pHeader->hwndFrom);
  if (pControl != nullptr && pControl != this &&
      pControl->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
    return TRUE;
  const AFX_MSGMAP_ENTRY* pEntry =
      pvui::FindMessageEntry(this, WM_NOTIFY, pHeader->code, static_cast<UINT>(pHeader->idFrom));
  if (pEntry == nullptr) return FALSE;
  return pEntry->pfnThunk(this, WM_NOTIFY, wParam, lParam, pResult);
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra) {
  const auto nEntryCode = static_cast<UINT>(nCode);
  const AFX_MSGMAP_ENTRY* pEntry = pvui::FindMessageEntry(this, WM_COMMAND, nEntryCode, nID);
  if (pEntry != nullptr) {
    LRESULT lResult = 0;
    if (nEntryCode == CN_UPDATE_COMMAND_UI)
      return pEntry->pfnThunk(this, WM_COMMAND, nID, reinterpret_cast<LPARAM>(pExtra), &lResult);
    if (pExtra != nullptr) {  // asked only whether there is a handler
      auto* pInfo = static_cast<AFX_CMDHANDLERINFO*>(pExtra);
      pInfo->pTarget = this;
      pInfo->pEntry = pEntry;
      return TRUE;
    }
    return pEntry->pfnThunk(this, WM_COMMAND,
                            MAKEWPARAM(static_cast<WORD>(nID), static_cast<WORD>(nEntryCode)), 0,
                            &lResult);
  }
  // A dialog or frame window hands commands and their updates on to its owner.
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr || !pWidget->isWindow()) return FALSE;
  if (nCode != 0 && nEntryCode != CN_UPDATE_COMMAND_UI) return FALSE;
  CWnd* pOwner = GetOwner();
  int& nOwnerHops = pvui::ThreadState().nOwnerHops;
  if (pOwner == nullptr || pOwner == this || nOwnerHops >= kMaxOwnerHops) return FALSE;
  ++nOwnerHops;
  BOOL bHandled = pOwner->OnCmdMsg(nID, nCode, pExtra);
  --nOwnerHops;
  return bHandled;
}

// ---- command-state updates ---------------------------------------------------------------------

void CCmdUI::Enable(BOOL bOn) {
  m_bEnableChanged = TRUE;
  if (m_pOther != nullptr) m_pOther->EnableWindow(bOn);
}

void CCmdUI::SetCheck(int nCheck) {
  QWidget* pWidget = m_pOther != nullptr ? m_pOther->GetWidget() : nullptr;
  auto* pButton = qobject_cast<QAbstractButton*>(pWidget);
  if (pButton == nullptr) return;
  if (auto* pCheckBox = qobject_cast<QCheckBox*>(pButton)) {
    if (nCheck == 2) pCheckBox->setTristate(true);
    pCheckBox->setCheckState(nCheck == 0   ? Qt::Unchecked
                             : nCheck == 2 ? Qt::PartiallyChecked
                                           : Qt::Checked);
    return;
  }
  if (pButton->isCheckable()) pButton->setChecked(nCheck != 0);
}

void CCmdUI::SetText(const char* lpszText) {
  if (m_pOther != nullptr) m_pOther->SetWindowText(lpszText);
}

BOOL CCmdUI::DoUpdate(CWnd* pTarget, BOOL bDisableIfNoHndler) {
  if (pTarget == nullptr) return FALSE;
  m_bEnableChanged = FALSE;
  BOOL bHandled = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this);
  if (!bHandled && bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    Enable(pTarget->OnCmdMsg(m_nID, 0, &info));
  }
  return bHandled;
}

void CWnd::UpdateDialogControls(CWnd* pTarget, BOOL bDisableIfNoHndler) {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return;
  QPointer<QWidget> guard(pWidget);
  for (QWidget* pChild : pWidget->findChildren<QWidget*>()) {
    if (!guard) return;
    const int nID = ControlIdOf(pChild);
    if (nID == 0 || pvui::IsDestroying(pChild)) continue;
    CCmdUI state;
    state.m_nID = static_cast<UINT>(nID);
    state.m_pOther = FromHandle(pChild);
    // An update handler of this window's own map answers first.
    if (OnCmdMsg(state.m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state)) continue;
    // Only push buttons are greyed for lack of a handler; check boxes and radio buttons act on
    // their own.
    const bool bPushButton = qobject_cast<QPushButton*>(pChild) != nullptr ||
                             qobject_cast<QToolButton*>(pChild) != nullptr;
    state.DoUpdate(pTarget, bDisableIfNoHndler && bPushButton);
  }
}
