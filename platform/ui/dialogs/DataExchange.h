// Dialog data exchange: how a dialog binds its template's controls to its members (DDX_Control)
// and moves values between members and controls (DDX_Text), in one DoDataExchange that runs in
// both directions (CDialog::UpdateData).
//
// A binding whose control the template lacks fails alone: the member stays unattached, the
// exchange notes the id (GetMissingIds) and writes a warning naming it, and the dialog goes on.
#pragma once

#include "platform/ui/kernel/Wnd.h"

#include <string>
#include <vector>

class PV_UI_API CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
  CWnd* m_pDlgWnd;          // the dialog

  // The dialog's control nIDC, or null (noted as missing).
  CWnd* PrepareCtrl(int nIDC);
  // Ids asked for that the dialog does not have, in the order they were asked.
  const std::vector<int>& GetMissingIds() const { return m_missingIds; }

 private:
  std::vector<int> m_missingIds;
};

// Binds control nIDC to rControl (SubclassWindow) the first time; later exchanges keep the
// binding. FALSE when the dialog has no such control or the control has another object already.
PV_UI_API BOOL DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// The text of control nIDC (UTF-8) into value, or value into the control. FALSE without the
// control (value untouched).
PV_UI_API BOOL DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);
