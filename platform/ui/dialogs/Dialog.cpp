#include "platform/ui/dialogs/Dialog.h"

#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/kernel/MessageMap.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace {

// The window of a dialog: a QDialog whose keys and closing go to the dialog object as the
// system's messages, so that the object, not Qt, decides when the dialog ends.
class DialogWindow : public QDialog {
 public:
  explicit DialogWindow(QWidget* pParent) : QDialog(pParent) {}

  void reject() override { SendCommand(IDCANCEL, FindButton(IDCANCEL)); }
  void accept() override { SendCommand(IDOK, FindButton(IDOK)); }

 protected:
  void keyPressEvent(QKeyEvent* pEvent) override {
    const bool bPlain = (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (bPlain && pEvent->key() == Qt::Key_Escape) {
      pEvent->accept();
      SendCommand(IDCANCEL, FindButton(IDCANCEL));
      return;
    }
    if (bPlain && (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter)) {
      pEvent->accept();
      QPushButton* pDefault = DefaultButton();
      if (!pDefault) {
        SendCommand(IDOK, nullptr);
      } else if (pDefault->isEnabled()) {
        SendCommand(static_cast<UINT>(ControlIdOf(pDefault)), pDefault);
      }
      return;
    }
    QDialog::keyPressEvent(pEvent);
  }

  // Closing is WM_CLOSE, which the layer delivers to the object before this runs; Qt itself
  // never closes the window.
  void closeEvent(QCloseEvent* pEvent) override { pEvent->ignore(); }

 private:
  void SendCommand(UINT nID, QWidget* pControl) {
    ::SendMessage(this, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), BN_CLICKED),
                  reinterpret_cast<LPARAM>(static_cast<HWND>(pControl)));
  }

  QPushButton* FindButton(int nID) const {
    for (QPushButton* pButton : findChildren<QPushButton*>()) {
      if (ControlIdOf(pButton) == nID) return pButton;
    }
    return nullptr;
  }

  // The focused push button, else the one marked default, else the one with id IDOK.
  QPushButton* DefaultButton() const {
    if (auto* pFocused = qobject_cast<QPushButton*>(focusWidget())) {
      if (isAncestorOf(pFocused)) return pFocused;
    }
    for (QPushButton* pButton : findChildren<QPushButton*>()) {
      if (pButton->isDefault() && !pButton->isHidden()) return pButton;
    }
    return FindButton(IDOK);
  }
};

// The caption buttons the window's style asks for. Qt's dialog hints have neither minimize nor
// maximize; asking for one means naming the rest of the caption too.
void ApplyFrameStyle(QWidget* pWindow, DWORD dwStyle) {
  if ((dwStyle & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) == 0) return;
  Qt::WindowFlags flags =
      Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  flags.setFlag(Qt::WindowMinimizeButtonHint, (dwStyle & WS_MINIMIZEBOX) != 0);
  flags.setFlag(Qt::WindowMaximizeButtonHint, (dwStyle & WS_MAXIMIZEBOX) != 0);
  pWindow->setWindowFlags(flags);
}

// The first control of the window, in focus order, that takes the focus by Tab.
QWidget* FirstTabStop(QWidget* pWindow) {
  for (QWidget* pWidget = pWindow->nextInFocusChain(); pWidget && pWidget != pWindow;
       pWidget = pWidget->nextInFocusChain()) {
    if ((pWidget->focusPolicy() & Qt::TabFocus) && pWidget->isEnabled() && !pWidget->isHidden() &&
        pWindow->isAncestorOf(pWidget))
      return pWidget;
  }
  return nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  if (m_pModalLoop) m_pModalLoop->exit(-1);
  if (m_pbDeletedInLoop) *m_pbDeletedInLoop = true;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  if (pParentWnd && !m_hWnd) m_pParentWnd = pParentWnd;
  return CreateDialogWindow(nIDTemplate ? nIDTemplate : m_nIDTemplate, pParentWnd, false);
}

BOOL CDialog::CreateDialogWindow(UINT nIDTemplate, CWnd* pParentWnd, bool bModal) {
  m_strError.clear();
  if (m_hWnd) {
    m_strError = "the dialog window exists already";
    return FALSE;
  }
  QWidget* pParentWidget = pParentWnd ? pParentWnd->GetWidget() : nullptr;
  if (pParentWidget) pParentWidget = pParentWidget->window();
  auto* pWindow = new DialogWindow(pParentWidget);
  const bool bBuilt = BuildDialogFromResource(nIDTemplate, pWindow, &m_strError);
  if (bBuilt) ApplyFrameStyle(pWindow, pWindow->property(pvui::kWindowStyleProperty).toUInt());
  if (!bBuilt || !CreateFromWidget(pWindow)) {
    if (m_strError.empty()) m_strError = "the dialog window could not be taken over";
    qWarning("dialog %u: %s", nIDTemplate, m_strError.c_str());
    delete pWindow;
    return FALSE;
  }
  m_nIDTemplate = nIDTemplate;
  m_bModal = bModal;
  m_bEnded = false;
  m_nModalResult = -1;
  // The native window exists before the dialog sets itself up, so that the frame the platform
  // gives it already counts in the outer rectangle a set-up measures and moves.
  pWindow->winId();
  SendMessage(WM_INITDIALOG, 0, 0);
  return m_hWnd != nullptr;
}

void CDialog::HandleInitDialog() {
  UpdateData(FALSE);
  QPointer<QWidget> window(GetWidget());
  if (OnInitDialog() && window) {
    if (QWidget* pFirst = FirstTabStop(window)) pFirst->setFocus(Qt::TabFocusReason);
  }
}

INT_PTR CDialog::DoModal() {
  // Without a parent the dialog stays above the active window (only for this run: the object
  // behind an unattached window is the layer's and may go).
  CWnd* pParentWnd = m_pParentWnd;
  QWidget* pActive = QApplication::activeWindow();
  if (!pParentWnd && pActive) pParentWnd = CWnd::FromHandle(pActive);
  if (!CreateDialogWindow(m_nIDTemplate, pParentWnd, true)) return -1;

  QPointer<QWidget> window(GetWidget());
  if (!m_bEnded && window) {
    QEventLoop loop;
    // A window destroyed under the loop ends it: there is nothing left to wait for.
    QObject::connect(window.data(), &QObject::destroyed, &loop, [&loop] { loop.exit(-1); });
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    // The object itself may be deleted while the loop runs (its destructor ends the loop): then
    // nothing of it may be touched once the loop is back.
    bool bDeleted = false;
    m_pbDeletedInLoop = &bDeleted;
    m_pModalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (bDeleted) return -1;
    m_pbDeletedInLoop = nullptr;
    m_pModalLoop = nullptr;
  }
  const INT_PTR nResult = m_nModalResult;
  if (window && m_hWnd == window.data()) DestroyWindow();
  m_bModal = false;
  return nResult;
}

void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_bEnded = true;
  if (m_pModalLoop) m_pModalLoop->exit(0);
  if (m_hWnd) ShowWindow(SW_HIDE);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  if (!m_hWnd) return FALSE;
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() {
  EndDialog(IDCANCEL);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      HandleInitDialog();
      return TRUE;
    case WM_CLOSE:
      // A dialog's close box cancels it; whether the window then goes is the dialog's choice.
      OnCancel();
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}
