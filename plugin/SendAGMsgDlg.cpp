#include "plugin/SendAGMsgDlg.h"

#include "plugin/DiscussTrace_p.h"

CSendAGMsgDlg::CSendAGMsgDlg(CTEWPlugin* pOwner) : m_pOwner(pOwner) {
  VariantInit(&m_varDiscussId);
}

CSendAGMsgDlg::~CSendAGMsgDlg() {
  VariantClear(&m_varDiscussId);
}

BOOL CSendAGMsgDlg::SetDiscussId(const VARIANT* pId) {
  DISCUSS_TRACE("CSendAGMsgDlg::SetDiscussId");
  DISCUSS_RETURN(pId && SUCCEEDED(VariantCopy(&m_varDiscussId, pId)) ? TRUE : FALSE);
}

BOOL CSendAGMsgDlg::Create(UINT nIDTemplate, HWND hParent) {
  DISCUSS_TRACE("CSendAGMsgDlg::Create");
  m_nIDTemplate = nIDTemplate;
  m_hParent = hParent;
  m_bCreatedModeless = true;
  DISCUSS_RETURN(TRUE);
}
