#include "platform/ui/dialogs/DataExchange.h"

#include "platform/ui/dialogs/Dialog.h"

#include <QtGlobal>

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

CWnd* CDataExchange::PrepareCtrl(int nIDC) {
  CWnd* pControl = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
  if (!pControl) {
    m_missingIds.push_back(nIDC);
    const auto* pDialog = dynamic_cast<const CDialog*>(m_pDlgWnd);
    qWarning("dialog %u: the template has no control %d to exchange with",
             pDialog ? pDialog->GetTemplateId() : 0u, nIDC);
  }
  return pControl;
}

BOOL DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (!pDX) return FALSE;
  CWnd* pControl = pDX->PrepareCtrl(nIDC);
  if (!pControl) return FALSE;
  if (rControl.m_hWnd) return rControl.m_hWnd == pControl->m_hWnd;
  return rControl.SubclassWindow(pControl->m_hWnd);
}

BOOL DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
  if (!pDX) return FALSE;
  CWnd* pControl = pDX->PrepareCtrl(nIDC);
  if (!pControl) return FALSE;
  if (pDX->m_bSaveAndValidate)
    value = pControl->GetWindowText();
  else
    pControl->SetWindowText(value.c_str());
  return TRUE;
}
