#include "host/mainwindow/Attention.h"

#include "platform/ui/kernel/Services.h"

#include <QWidget>

namespace {

// The services in place during one arrival: everything as before, FlashWindow told first.
class CArrivalServices : public IUiServices {
 public:
  CArrivalServices(IUiServices* pBefore, std::function<void(QWidget*)> fnFlashed)
      : m_pBefore(pBefore), m_fnFlashed(std::move(fnFlashed)) {}

  int MessageBox(HWND hOwner, const std::string& text, const std::string& caption,
                 UINT nType) override {
    return m_pBefore->MessageBox(hOwner, text, caption, nType);
  }
  bool GetOpenFileNames(HWND hOwner, const std::string& filter, DWORD dwFlags,
                        std::vector<std::string>* pPaths) override {
    return m_pBefore->GetOpenFileNames(hOwner, filter, dwFlags, pPaths);
  }
  bool GetSaveFileName(HWND hOwner, const std::string& filter, const std::string& suggested,
                       std::string* pPath) override {
    return m_pBefore->GetSaveFileName(hOwner, filter, suggested, pPath);
  }
  bool ChooseFont(HWND hOwner, FontDialogRecord* pRecord) override {
    return m_pBefore->ChooseFont(hOwner, pRecord);
  }
  bool InsertObject(HWND hOwner, InsertObjectRecord* pRecord) override {
    return m_pBefore->InsertObject(hOwner, pRecord);
  }
  bool ShellOpen(HWND hOwner, const std::string& target) override {
    return m_pBefore->ShellOpen(hOwner, target);
  }
  void FlashWindow(HWND hWnd) override {
    // The handle is the plug-in's window, alive while it is flashed: a QWidget of the window
    // layer.
    if (hWnd) m_fnFlashed(static_cast<QWidget*>(hWnd));
    m_pBefore->FlashWindow(hWnd);
  }
  HWND GetActiveWindow() override { return m_pBefore->GetActiveWindow(); }
  void BeginWaitCursor() override { m_pBefore->BeginWaitCursor(); }
  void EndWaitCursor() override { m_pBefore->EndWaitCursor(); }
  bool GetClipboardText(std::string* pText) override { return m_pBefore->GetClipboardText(pText); }
  bool SetClipboardText(const std::string& text) override {
    return m_pBefore->SetClipboardText(text);
  }

 private:
  IUiServices* m_pBefore;
  std::function<void(QWidget*)> m_fnFlashed;
};

}  // namespace

void CAttentionDriver::DataCame(const GUID& discussion) {
  CArrivalServices services(GetUiServices(), [this, discussion](QWidget* pWindow) {
    if (m_listener) m_listener(discussion, pWindow);
  });
  CUiServicesScope scope(&services);
  m_pInner->DataCame(discussion);
}
