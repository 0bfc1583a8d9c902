#include "host/script/ScriptWindows.h"

#include "host/HostSession.h"
#include "host/script/ScriptCommon.h"
#include "platform/richedit/RichEditCtrl.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/kernel/Services.h"
#include "platform/ui/kernel/Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <vector>

namespace {

// The discussion window's controls (the host's template 110).
constexpr int kInputId = 1002;
constexpr int kDisplayId = 1003;
constexpr int kMembersId = 1060;
constexpr int kMemberCountId = 1061;
constexpr int kSendId = IDOK;
constexpr int kCloseId = IDCANCEL;
// The format toolbar's insert-file command, which the window handles.
constexpr UINT kInsertFileCommand = 32825;

// An embedded object shows as the object replacement character; a print names it.
std::string Readable(std::string text) {
  static const std::string kObject = "\xEF\xBF\xBC";
  for (std::size_t at = 0; (at = text.find(kObject, at)) != std::string::npos;) {
    text.replace(at, kObject.size(), "[object]");
    at += 8;
  }
  return text;
}

// Answers every dialog without showing it: message boxes are recorded and answered with their
// first button, the file-open dialog gives the file an attach queued (and is cancelled when there
// is none), the other dialogs are cancelled; what blocks nothing goes to the Qt defaults.
class CScriptUiServices : public IUiServices {
 public:
  struct CBox {
    std::string caption, text;
  };

  int MessageBox(HWND, const std::string& text, const std::string& caption, UINT nType) override {
    m_boxes.push_back({caption, text});
    const UINT nButtons = nType & MB_TYPEMASK;
    return nButtons == MB_YESNO || nButtons == MB_YESNOCANCEL ? IDYES : IDOK;
  }
  bool GetOpenFileNames(HWND, const std::string&, DWORD, std::vector<std::string>* pPaths) override {
    if (m_openFiles.empty()) return false;
    pPaths->assign(1, m_openFiles.front());
    m_openFiles.pop_front();
    return true;
  }
  bool GetSaveFileName(HWND, const std::string&, const std::string&, std::string*) override {
    return false;
  }
  bool ChooseFont(HWND, FontDialogRecord*) override { return false; }
  bool InsertObject(HWND, InsertObjectRecord*) override { return false; }
  bool ShellOpen(HWND, const std::string&) override { return false; }
  void FlashWindow(HWND) override {}
  HWND GetActiveWindow() override { return GetDefaultUiServices()->GetActiveWindow(); }
  void BeginWaitCursor() override { GetDefaultUiServices()->BeginWaitCursor(); }
  void EndWaitCursor() override { GetDefaultUiServices()->EndWaitCursor(); }
  bool GetClipboardText(std::string* pText) override {
    return GetDefaultUiServices()->GetClipboardText(pText);
  }
  bool SetClipboardText(const std::string& text) override {
    return GetDefaultUiServices()->SetClipboardText(text);
  }

  std::vector<CBox> m_boxes;
  std::deque<std::string> m_openFiles;
};

// The services of a script run, set once and left in place to the process's end: windows the
// plug-in closes while it is unloaded, after the script, may still ask something, and nobody is
// there to answer.
CScriptUiServices& ScriptServices() {
  static auto* pServices = [] {
    auto* p = new CScriptUiServices;
    SetUiServices(p);
    return p;
  }();
  return *pServices;
}

// A top-level window of the window layer with the discussion window's controls.
bool IsDiscussionWindow(QWidget* pWidget) {
  CWnd* pWnd = CWnd::FromHandle(pWidget);
  return pWnd != nullptr && pWidget->isWindow() && pWnd->GetDlgItem(kInputId) != nullptr &&
         pWnd->GetDlgItem(kDisplayId) != nullptr && pWnd->GetDlgItem(kMembersId) != nullptr &&
         pWnd->GetDlgItem(kSendId) != nullptr;
}

}  // namespace

struct CScriptWindows::CState {
  struct CBinding {
    GUID id;
    QPointer<QWidget> pWidget;
  };
  CScriptUiServices& services = ScriptServices();
  std::vector<CBinding> windows;

  // The discussion's open window, or null with the reason.
  CWnd* Window(const GUID& id, std::string* pWhy) {
    for (const CBinding& binding : windows) {
      if (binding.id != id) continue;
      CWnd* pWnd = binding.pWidget ? CWnd::FromHandle(binding.pWidget.data()) : nullptr;
      if (pWnd != nullptr && binding.pWidget->isVisible()) return pWnd;
    }
    *pWhy = "the discussion " + GuidToString(id) + " has no open window";
    return nullptr;
  }
  CWnd* Control(const GUID& id, int nId, std::string* pWhy) {
    CWnd* pWindow = Window(id, pWhy);
    if (pWindow == nullptr) return nullptr;
    CWnd* pControl = pWindow->GetDlgItem(nId);
    if (pControl == nullptr) *pWhy = "the window has no control " + std::to_string(nId);
    return pControl;
  }
  bool Bound(QWidget* pWidget) const {
    for (const CBinding& binding : windows)
      if (binding.pWidget == pWidget) return true;
    return false;
  }
};

CScriptWindows::CScriptWindows() : m_pState(std::make_unique<CState>()) {}

CScriptWindows::~CScriptWindows() = default;

std::string CScriptWindows::Open(IPluginDriver* pPlugin, const GUID& id) {
  if (pPlugin == nullptr) return "no plug-in is attached";
  pPlugin->ViewDiscussion(id);
  return Adopt(id);
}

std::string CScriptWindows::Adopt(const GUID& id) {
  ScriptSettle();
  for (QWidget* pWidget : QApplication::topLevelWidgets()) {
    if (!pWidget->isVisible() || m_pState->Bound(pWidget) || !IsDiscussionWindow(pWidget)) continue;
    m_pState->windows.push_back({id, pWidget});
    return {};
  }
  std::string why;
  if (m_pState->Window(id, &why) != nullptr) return {};  // already open: the plug-in showed it
  return "the plug-in showed no window for " + GuidToString(id);
}

std::string CScriptWindows::Type(const GUID& id, const std::string& text) {
  std::string why;
  CWnd* pInput = m_pState->Control(id, kInputId, &why);
  if (pInput == nullptr) return why;
  auto* pEditor = dynamic_cast<CRichEditCtrl*>(pInput);
  if (pEditor == nullptr) return "the window's input is no rich edit control";
  pEditor->SetFocus();
  pEditor->ReplaceSel(text.c_str(), TRUE);
  return {};
}

std::string CScriptWindows::Attach(const GUID& id, const std::string& path) {
  std::string why;
  CWnd* pWindow = m_pState->Window(id, &why);
  if (pWindow == nullptr) return why;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return path + " is not a file";
  m_pState->services.m_openFiles.assign(1, path);
  pWindow->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(kInsertFileCommand), 0), 0);
  const bool bAsked = m_pState->services.m_openFiles.empty();
  m_pState->services.m_openFiles.clear();
  return bAsked ? std::string() : "the window did not ask for a file";
}

std::string CScriptWindows::Press(const GUID& id, const std::string& button) {
  std::string why;
  CWnd* pButton = m_pState->Control(id, button == "send" ? kSendId : kCloseId, &why);
  if (pButton == nullptr) return why;
  auto* pWidget = qobject_cast<QAbstractButton*>(pButton->GetWidget());
  if (pWidget == nullptr) return "the window's " + button + " control is no button";
  if (!pWidget->isEnabled()) return "the window's " + button + " button is disabled";
  pWidget->click();
  return {};
}

std::string CScriptWindows::Close(const GUID& id) {
  std::string why;
  CWnd* pWindow = m_pState->Window(id, &why);
  if (pWindow == nullptr) return why;
  pWindow->GetWidget()->close();  // what the title bar's close button does
  ScriptSettle();
  if (m_pState->Window(id, &why) != nullptr) return "the window is still open";
  return {};
}

HWND CScriptWindows::Window(const GUID& id, std::string* pWhy) {
  CWnd* pWindow = m_pState->Window(id, pWhy);
  return pWindow != nullptr ? pWindow->GetSafeHwnd() : nullptr;
}

std::string CScriptWindows::Print(const GUID& id, const std::string& part, std::string* pPrint) {
  if (part == "boxes") {
    std::string text;
    const auto& boxes = m_pState->services.m_boxes;
    for (std::size_t i = 0; i < boxes.size(); ++i)
      text += "box " + std::to_string(i + 1) + ": " + ScriptQuoted(boxes[i].caption) + " " +
              ScriptQuoted(boxes[i].text) + "\n";
    *pPrint = text.empty() ? "boxes none\n" : text;
    return {};
  }
  std::string why;
  CWnd* pWindow = m_pState->Window(id, &why);
  if (pWindow == nullptr) return why;
  if (part == "title") {
    *pPrint = "title " + ScriptQuoted(pWindow->GetWindowText()) + "\n";
    return {};
  }
  if (part == "editor") {
    CWnd* pInput = m_pState->Control(id, kInputId, &why);
    if (pInput == nullptr) return why;
    *pPrint = "editor " + ScriptQuoted(Readable(pInput->GetWindowText())) + "\n";
    return {};
  }
  if (part == "display" || part == "lines") {
    CWnd* pDisplay = m_pState->Control(id, kDisplayId, &why);
    if (pDisplay == nullptr) return why;
    std::string text;
    std::size_t nLines = 0;
    const std::string all = Readable(pDisplay->GetWindowText());
    std::size_t start = 0;
    while (start < all.size()) {
      std::size_t end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      if (part == "display") text += "display: " + all.substr(start, end - start) + "\n";
      ++nLines;
      start = end + 1;
    }
    if (part == "lines")
      *pPrint = "display " + std::to_string(nLines) + " lines\n";
    else
      *pPrint = text.empty() ? "display none\n" : text;
    return {};
  }
  // members
  CWnd* pCaption = m_pState->Control(id, kMemberCountId, &why);
  if (pCaption == nullptr) return why;
  auto* pList = dynamic_cast<CListCtrl*>(m_pState->Control(id, kMembersId, &why));
  if (pList == nullptr) return why.empty() ? "the window's member list is no list" : why;
  std::string text = "members " + ScriptQuoted(pCaption->GetWindowText()) + "\n";
  for (int i = 0; i < pList->GetItemCount(); ++i)
    text += "member " + std::to_string(i + 1) + ": " + ScriptQuoted(pList->GetItemText(i, 0)) + "\n";
  *pPrint = text;
  return {};
}
