// CDialog: a dialog window made from a template of the resource module (see DialogTemplate.h),
// modeless (Create) or modal (DoModal).
//
// Making the window: the template's controls are built into a new top-level dialog window (a
// null parent means the desktop; otherwise the window stays above its parent's top-level
// window), the object takes the window over, DoDataExchange binds and fills the controls
// (UpdateData(FALSE)), then OnInitDialog runs. The window is not shown by Create: the owner shows
// it when it wants it seen. DoModal shows it and runs a nested event loop until EndDialog.
//
// Frame: the template's own style (see DialogTemplate.h) becomes the window's; WS_MINIMIZEBOX and
// WS_MAXIMIZEBOX give the caption its minimize and maximize buttons. The user may size the window
// with or without WS_THICKFRAME: Qt knows no fixed frame short of a fixed size, which would stop
// the program sizing the window too.
//
// Keys: after PreTranslateMessage of the focused control and its parents has had its chance and
// the control has not used the key itself, Escape sends IDCANCEL and Enter the default push
// button's id (the focused push button, else the template's default one, else IDOK); a disabled
// default button takes nothing. WM_CLOSE (the window's close box) is OnCancel unless a handler
// takes it. Commands 1 (IDOK) and 2 (IDCANCEL) reach OnOK and OnCancel unless the dialog's own
// message map handles them.
#pragma once

#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/kernel/Wnd.h"

#include <string>

class QEventLoop;

class PV_UI_API CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // A modeless dialog from template nIDTemplate (0: the constructor's). FALSE when the window
  // exists already or the template cannot be made (GetLastErrorText says why).
  BOOL Create(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
  // Runs the dialog modally; the value given to EndDialog, or -1 when the window could not be
  // made or was destroyed without EndDialog. The window is destroyed before DoModal returns.
  virtual INT_PTR DoModal();

  // Modal: ends the loop with nResult once the current message is handled. Modeless: hides the
  // window (its owner destroys it). Either way the window is hidden at once.
  void EndDialog(int nResult);

  // Binding and exchange (see DataExchange.h). bSaveAndValidate: controls to members.
  virtual void DoDataExchange(CDataExchange* pDX);
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // After the controls exist and are bound. TRUE: the focus goes to the first control that takes
  // it; FALSE: OnInitDialog placed the focus itself.
  virtual BOOL OnInitDialog();
  virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK)
  virtual void OnCancel();  // EndDialog(IDCANCEL)

  UINT GetTemplateId() const { return m_nIDTemplate; }
  BOOL IsModal() const { return m_bModal; }
  // Why the last Create or DoModal could not make the window (empty after a success).
  const std::string& GetLastErrorText() const { return m_strError; }

  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateDialogWindow(UINT nIDTemplate, CWnd* pParentWnd, bool bModal);
  void HandleInitDialog();

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
  bool m_bModal = false;
  bool m_bEnded = false;  // EndDialog came before the modal loop started (during OnInitDialog)
  INT_PTR m_nModalResult = -1;
  QEventLoop* m_pModalLoop = nullptr;
  bool* m_pbDeletedInLoop = nullptr;  // set by the destructor while the modal loop runs
  std::string m_strError;
};
