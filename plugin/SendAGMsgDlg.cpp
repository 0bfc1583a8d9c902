#include "plugin/SendAGMsgDlg.h"

#include "anchorlayout/AnchorLayout.h"
#include "common/DiscussId.h"
#include "msglist/StoredKeys.h"
#include "platform/com/Bstr.h"
#include "platform/com/Date.h"
#include "platform/com/SafeArray.h"
#include "platform/text/CodePage.h"
#include "platform/ui/kernel/MessageMap.h"
#include "platform/ui/kernel/Services.h"
#include "platform/ui/resources/Resources.h"
#include "plugin/DiscussTrace_p.h"
#include "plugin/MsgHeader.h"
#include "plugin/SEHTranslator.h"
#include "plugin/TEWEventSink.h"
#include "plugin/TEWPlugin.h"
#include "plugin/colorlis.h"
#include "tewzip/TewZip.h"

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The caption of every message box the window shows.
constexpr char kMessageCaption[] = "TEW提示";

// The notification masks of the two editors: the display reports links, scrolling and the rest
// the scroll lock needs; the input reports dropped files.
constexpr DWORD kDisplayEventMask = 0x042000B5;
constexpr DWORD kInputEventMask = 0x00200000;

// The format toolbar's slots: seven buttons, then five separators (slots 8 and 10 hold the
// face-name and point-size boxes).
constexpr UINT kToolBarSlots[] = {
    CSendAGMsgDlg::ID_CLEAR_DISPLAY,
    CSendAGMsgDlg::ID_INSERT_FILE,
    CSendAGMsgDlg::ID_BOLD,
    CSendAGMsgDlg::ID_ITALIC,
    CSendAGMsgDlg::ID_UNDERLINE,
    CSendAGMsgDlg::ID_TEXT_COLOR,
    CSendAGMsgDlg::ID_DISCUSS_OPTION,
    ID_SEPARATOR,
    ID_SEPARATOR,
    ID_SEPARATOR,
    ID_SEPARATOR,
    ID_SEPARATOR,
};

// Tooltip texts: a string resource is read up to this many bytes; narrow requests take at most
// kNarrowTooltipBytes of its first half, wide ones up to their field less its terminator.
constexpr int kTooltipStringBytes = 256;
constexpr std::size_t kNarrowTooltipBytes = 39;

// A body streamed from memory.
struct MemorySource {
  std::string_view bytes;
  std::size_t nRead = 0;
};

DWORD ReadMemory(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb) {
  auto* pSource = reinterpret_cast<MemorySource*>(dwCookie);
  const std::size_t nLeft = pSource->bytes.size() - pSource->nRead;
  const std::size_t n = std::min<std::size_t>(nLeft, cb > 0 ? static_cast<std::size_t>(cb) : 0);
  std::memcpy(pbBuff, pSource->bytes.data() + pSource->nRead, n);
  pSource->nRead += n;
  *pcb = static_cast<LONG>(n);
  return 0;
}

// A body streamed from a file, a buffer of kFileChunk bytes at a time.
struct FileSource {
  int fd;
};

DWORD ReadFile(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb) {
  auto* pSource = reinterpret_cast<FileSource*>(dwCookie);
  const std::size_t nWant =
      std::min<std::size_t>(CSendAGMsgDlg::kFileChunk, cb > 0 ? static_cast<std::size_t>(cb) : 0);
  ssize_t n;
  do {
    n = ::read(pSource->fd, pbBuff, nWant);
  } while (n < 0 && errno == EINTR);
  // A failing read ends the body where it is; nothing is reported.
  *pcb = n > 0 ? static_cast<LONG>(n) : 0;
  return n < 0 ? 1 : 0;
}

// The values read from an item, emptied however the reading ends.
struct ItemValues {
  VARIANT sender, time, body, files;
  ItemValues() {
    VariantInit(&sender);
    VariantInit(&time);
    VariantInit(&body);
    VariantInit(&files);
  }
  ~ItemValues() {
    VariantClear(&sender);
    VariantClear(&time);
    VariantClear(&body);
    VariantClear(&files);
  }
  ItemValues(const ItemValues&) = delete;
  ItemValues& operator=(const ItemValues&) = delete;
};

// An item's body array read in place: every read of its data locks it once more, and the
// locks are given back, as many as were taken, when the reading is over.
class CBodyBytes {
 public:
  explicit CBodyBytes(const VARIANT& body)
      : m_psa(body.vt == (VT_ARRAY | VT_UI1) ? body.parray : nullptr) {}
  ~CBodyBytes() {
    for (; m_nLocks > 0; --m_nLocks) SafeArrayUnaccessData(m_psa);
  }
  CBodyBytes(const CBodyBytes&) = delete;
  CBodyBytes& operator=(const CBodyBytes&) = delete;

  // The array's bytes; throws CBodyAccessError when they cannot be reached.
  std::string_view Data() {
    void* pData = nullptr;
    if (m_psa == nullptr || SafeArrayGetDim(m_psa) != 1 ||
        FAILED(SafeArrayAccessData(m_psa, &pData)))
      throw CBodyAccessError();
    ++m_nLocks;
    if (pData == nullptr) return {};
    return {static_cast<const char*>(pData), m_psa->rgsabound[0].cElements};
  }

 private:
  SAFEARRAY* m_psa;
  int m_nLocks = 0;
};

// A message time: the item's date value is local time; its whole seconds as a calendar time.
std::time_t ItemTime(const VARIANT& time) {
  std::time_t t = 0;
  if (time.vt != VT_DATE || !TimeFromDate(time.date, &t)) return 0;
  return t;
}

// A fixed text field of a host record, which need not end in a zero within its bytes.
std::string_view FieldText(const char* field, std::size_t nSize) {
  return {field, strnlen(field, nSize)};
}

// The UTF-8 of a text value; empty for anything else.
std::string TextOf(const VARIANT& v) {
  if (v.vt != VT_BSTR || v.bstrVal == nullptr) return {};
  return text::Utf16ToUtf8(BstrView(v.bstrVal));
}

CRect ChildRect(const CWnd* pParent, const CWnd* pChild) {
  CRect rc;
  if (pChild != nullptr && pChild->GetSafeHwnd() != nullptr) {
    pChild->GetWindowRect(&rc);
    pParent->ScreenToClient(&rc);
  }
  return rc;
}

// The caption with every occurrence of from replaced by to.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

}  // namespace

int CSendAGMsgDlg::s_nWidestWidth = 0;

BEGIN_MESSAGE_MAP(CSendAGMsgDlg, CDialog)
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SETFOCUS()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(WM_SPLITTER_MOVED, OnSplitterMoved)
ON_COMMAND(IDC_HISTORY, ToggleHistory)
ON_COMMAND(IDC_PANEL_TOGGLE, ToggleMemberPanel)
ON_COMMAND(IDC_EDIT_MEMBERS, EditMembers)
ON_COMMAND(ID_BOLD, OnBold)
ON_COMMAND(ID_ITALIC, OnItalic)
ON_COMMAND(ID_UNDERLINE, OnUnderline)
ON_COMMAND(ID_TEXT_COLOR, OnTextColorMenu)
ON_COMMAND_RANGE(ID_COLOR_FIRST, ID_COLOR_LAST, OnTextColor)
ON_COMMAND(ID_INSERT_FILE, OnInsertFile)
ON_COMMAND(ID_CLEAR_DISPLAY, OnClearDisplay)
ON_COMMAND(ID_DISCUSS_OPTION, ToggleDiscussFlag)
ON_COMMAND(ID_MEMBERS_ICONS, OnMembersIcons)
ON_COMMAND(ID_MEMBERS_SMALL_ICONS, OnMembersSmallIcons)
ON_UPDATE_COMMAND_UI(ID_BOLD, OnUpdateBold)
ON_UPDATE_COMMAND_UI(ID_ITALIC, OnUpdateItalic)
ON_UPDATE_COMMAND_UI(ID_UNDERLINE, OnUpdateUnderline)
ON_UPDATE_COMMAND_UI(ID_INSERT_FILE, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(ID_CLEAR_DISPLAY, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(ID_DISCUSS_OPTION, OnUpdateDiscussOption)
ON_NOTIFY(FBN_APPLYFORMAT, AFX_IDW_TOOLBAR, OnApplyFormat)
ON_NOTIFY(FBN_QUERYFORMAT, AFX_IDW_TOOLBAR, OnQueryFormat)
ON_NOTIFY(NM_RETURN, AFX_IDW_TOOLBAR, OnToolBarReturn)
ON_NOTIFY(NM_DBLCLK, IDC_MEMBERS, OnMembersDblClk)
ON_NOTIFY(NM_RCLICK, IDC_MEMBERS, OnMembersRClick)
ON_CBN_DROPDOWN(IDC_MEMBER_COMBO, FillMemberCombo)
END_MESSAGE_MAP()

CSendAGMsgDlg::CSendAGMsgDlg() : CDialog(IDD, nullptr) {
  DISCUSS_TRACE("CSendAGMsgDlg::CSendAGMsgDlg");
  VariantInit(&m_varDiscussId);
  m_evtFile.DoneListeners().Subscribe(this, &CSendAGMsgDlg::DeleteTempFile, &m_guard);
  m_evtError.DoneListeners().Subscribe(this, &CSendAGMsgDlg::ShowSendError, &m_guard);
  m_dlgHistory.OnItemActivated.Subscribe(this, &CSendAGMsgDlg::InsertStoredMsg, &m_guard);
}

CSendAGMsgDlg::~CSendAGMsgDlg() {
  DISCUSS_TRACE("CSendAGMsgDlg::~CSendAGMsgDlg");
  // Deleted while its window lives (the plug-in goes, or forgets every discussion): the window
  // goes now, without asking the owner to remove what it is removing already.
  m_pPlugin = nullptr;
  if (GetSafeHwnd() != nullptr) DestroyWindow();
  if (m_pEventSink != nullptr) std::exchange(m_pEventSink, nullptr)->ExternalRelease();
  VariantClear(&m_varDiscussId);
}

BOOL CSendAGMsgDlg::SetDiscussId(const VARIANT* pId) {
  DISCUSS_TRACE("CSendAGMsgDlg::SetDiscussId");
  if (pId == nullptr) DISCUSS_RETURN(FALSE);
  VARIANT copy;
  VariantInit(&copy);
  if (FAILED(VariantCopy(&copy, pId))) DISCUSS_RETURN(FALSE);
  VariantClear(&m_varDiscussId);
  m_varDiscussId = copy;
  DISCUSS_RETURN(TRUE);
}

void CSendAGMsgDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MEMBERS, m_lstMembers);
  DDX_Control(pDX, IDC_MEMBER_COMBO, m_cboMembers);
  DDX_Control(pDX, IDC_INPUT, m_edtInput);
  DDX_Control(pDX, IDC_DISPLAY, m_edtDisplay);
  DDX_Text(pDX, IDC_INPUT, m_strInput);
}

BOOL CSendAGMsgDlg::OnChildNotify(UINT message, WPARAM, LPARAM, LRESULT*) {
  return message == WM_RBUTTONDOWN ? TRUE : FALSE;
}

// ---- set-up ------------------------------------------------------------------------------------

BOOL CSendAGMsgDlg::OnInitDialog() {
  DISCUSS_TRACE("CSendAGMsgDlg::OnInitDialog");
  CDialog::OnInitDialog();

  // The host's events about users and discussions reach the window through its own sink.
  m_pEventSink = new CTEWEventSink;
  m_pEventSink->Addvise(GetModule(&GUID_HostEvents));
  m_pEventSink->OnStatusChange().Subscribe(this, &CSendAGMsgDlg::OnObjectStatusChange, &m_guard);
  m_pEventSink->OnProfileChange().Subscribe(this, &CSendAGMsgDlg::OnObjectProfileChange, &m_guard);

  m_pUserInfo = static_cast<IHostUserInfo*>(GetModule(&GUID_HostUserInfo));
  m_pUserInfo2 = static_cast<IHostUserInfo2*>(GetModule(&GUID_HostUserInfo2));
  if (m_pUserInfo == nullptr || m_pUserInfo2 == nullptr) {
    // Without the host's user records the window can show nobody: it stays hidden, and nothing
    // else of the set-up runs.
    EndDialog(3);
    DISCUSS_RETURN(FALSE);
  }

  SetIcon(GetHostIcon(IDI_WINDOW, TRUE), FALSE);
  SetIcon(GetHostIcon(IDI_WINDOW, FALSE), TRUE);

  if (m_edtDisplay.GetSafeHwnd() != nullptr) {
    m_edtDisplay.SetReadOnly(TRUE);
    // Nobody edits the display: the messages the window writes into it build no undo history.
    m_edtDisplay.SetUndoLimit(0);
    m_edtDisplay.InitOle();
    m_edtDisplay.SetEventMask(kDisplayEventMask);
    m_edtDisplay.SetAutoURLDetect(TRUE);
    m_edtDisplay.m_bReadOnlyMenu = true;
    m_edtDisplay.SetScrollTracking(true);
  }
  if (m_edtInput.GetSafeHwnd() != nullptr) {
    m_edtInput.InitOle();
    m_edtInput.DragAcceptFiles(TRUE);
    m_edtInput.SetEventMask(kInputEventMask);
    m_edtInput.SetShowOnly(true);
  }

  CreateToolBar();
  PositionToolBar();
  ReadDiscussFlag();
  if (m_wndToolBar.GetSafeHwnd() != nullptr) m_wndToolBar.OnUpdateCmdUI(this, TRUE);
  RefreshDiscuss();
  LoadRecentMsgs();

  // A new window opens a little apart from the last one, 390 pixels wide.
  CRect rc;
  GetWindowRect(&rc);
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  const int dy = std::rand() % kPlacementRange;
  const int dx = std::rand() % kPlacementRange;
  rc.OffsetRect(dx, dy);
  MoveWindow(rc.left, rc.top, kOpenWidth, rc.Height(), TRUE);
  m_nMinWidth = kOpenWidth;
  m_nMinHeight = rc.Height();
  m_bMinValid = TRUE;

  SetupAnchors();
  ToggleMemberPanel();
  SetMemberImages();

  SetTimer(kFlagTimer, kTimerPeriod);
  SetTimer(kMemberTimer, kTimerPeriod);

  if (m_edtInput.GetSafeHwnd() != nullptr) m_edtInput.SetFocus();

  m_wndSplitter.BindWithControl(this, IDC_SPLITTER, LoadCursor(IDC_SPLITTER_CURSOR));
  m_wndSplitter.SetMinHeight(kSplitterMinAbove, kSplitterMinBelow);

  if (m_lstMembers.GetSafeHwnd() != nullptr)
    m_lstMembers.SetExtendedStyle(m_lstMembers.GetExtendedStyle() | LVS_EX_GRIDLINES |
                                  LVS_EX_FLATSB);
  FillUsersToList();

  GUID guid{};
  if (DiscussGuidOf(m_varDiscussId, &guid))
    DISCUSS_PRINT("DISCUSS GUID:", "GUID: %s", GuidToString(guid).c_str());
  DISCUSS_RETURN(FALSE);
}

BOOL CSendAGMsgDlg::CreateToolBar() {
  DISCUSS_TRACE("CSendAGMsgDlg::CreateToolBar");
  if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS,
                             AFX_IDW_TOOLBAR))
    DISCUSS_RETURN(FALSE);
  if (!m_wndToolBar.LoadBitmap(IDB_TOOLBAR) ||
      !m_wndToolBar.SetButtons(kToolBarSlots, static_cast<int>(std::size(kToolBarSlots)))) {
    m_wndToolBar.DestroyWindow();
    DISCUSS_RETURN(FALSE);
  }
  m_wndToolBar.LayOutBoxes();
  DISCUSS_RETURN(TRUE);
}

void CSendAGMsgDlg::PositionToolBar() {
  if (m_wndToolBar.GetSafeHwnd() == nullptr) return;
  CWnd* pPlace = GetDlgItem(IDC_TOOLBAR_PLACE);
  if (pPlace == nullptr) return;
  const CRect rc = ChildRect(this, pPlace);
  m_wndToolBar.MoveWindow(&rc, TRUE);
}

void CSendAGMsgDlg::SetupAnchors() {
  DISCUSS_TRACE("CSendAGMsgDlg::SetupAnchors");
  static constexpr struct {
    int nID;
    int nAnchors;
  } kAnchors[] = {
      {IDOK, ANCHOR_RIGHT | ANCHOR_BOTTOM},
      {IDCANCEL, ANCHOR_RIGHT | ANCHOR_BOTTOM},
      {IDC_DISPLAY, ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM},
      {IDC_INPUT, ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM},
      {IDC_SPLITTER, ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM},
      {IDC_TOOLBAR_PLACE, ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM},
      {IDC_HISTORY, ANCHOR_LEFT | ANCHOR_BOTTOM},
      {IDC_SEND_HINT, ANCHOR_LEFT | ANCHOR_BOTTOM},
      {IDC_CLOSE_HINT, ANCHOR_LEFT | ANCHOR_BOTTOM},
      {IDC_EDIT_MEMBERS, ANCHOR_TOP | ANCHOR_RIGHT},
      {IDC_PANEL_TOGGLE, ANCHOR_TOP | ANCHOR_RIGHT},
      {IDC_MEMBERS, ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM},
      // Registered twice: the later entry wins, so the button follows the right and bottom.
      {IDC_EDIT_MEMBERS, ANCHOR_RIGHT | ANCHOR_BOTTOM},
  };
  if (!m_pLayout) m_pLayout = std::make_unique<CAnchorLayout>();
  m_pLayout->AttachWindow(this);
  m_pLayout->ClearControls();
  for (const auto& control : kAnchors) m_pLayout->AddControl(control.nID, control.nAnchors);
}

// ---- layout ------------------------------------------------------------------------------------

void CSendAGMsgDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (m_pLayout) m_pLayout->Reposition();
  PositionToolBar();
  if (cx > s_nWidestWidth) s_nWidestWidth = cx;
}

void CSendAGMsgDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  CDialog::OnGetMinMaxInfo(lpMMI);
  if (!m_bMinValid || lpMMI == nullptr) return;
  lpMMI->ptMinTrackSize.x = m_nMinWidth + (m_bShowMembers ? kPanelWidth : 0);
  lpMMI->ptMinTrackSize.y = m_nMinHeight;
}

void CSendAGMsgDlg::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CDialog::OnWindowPosChanged(lpwndpos);
  // The history dialog hangs under the window and follows it.
  if (m_dlgHistory.GetSafeHwnd() != nullptr) m_dlgHistory.DockBelowOwner();
}

void CSendAGMsgDlg::OnSetFocus(CWnd* pOldWnd) {
  CDialog::OnSetFocus(pOldWnd);
  if (m_edtInput.GetSafeHwnd() != nullptr) m_edtInput.SetFocus();
}

void CSendAGMsgDlg::ToggleMemberPanel() {
  DISCUSS_TRACE("CSendAGMsgDlg::ToggleMemberPanel");
  const bool bMaximized = IsZoomed() != FALSE;
  CRect rc;
  if (bMaximized) {
    GetWindowRect(&rc);
    SetWindowPos(nullptr, rc.left, rc.top, rc.Width() - kPanelWidth, rc.Height(),
                 SWP_NOZORDER | SWP_NOREDRAW);
  }

  m_bShowMembers = !m_bShowMembers;
  m_pLayout.reset();
  CWnd* pMembers = GetDlgItem(IDC_MEMBERS);
  if (pMembers != nullptr && GetDlgItem(IDC_DISPLAY) != nullptr) {
    GetWindowRect(&rc);
    const int nWidth = rc.Width() + (m_bShowMembers ? kPanelWidth : -kPanelWidth);
    SetWindowPos(nullptr, 0, 0, nWidth, rc.Height(), SWP_NOMOVE | SWP_NOZORDER);
  }
  SetupAnchors();

  if (CWnd* pToggle = GetDlgItem(IDC_PANEL_TOGGLE)) {
    const std::string caption = pToggle->GetWindowText();
    pToggle->SetWindowText(
        (m_bShowMembers ? ReplaceAll(caption, ">>", "<<") : ReplaceAll(caption, "<<", ">>"))
            .c_str());
  }
  const int nShow = m_bShowMembers ? SW_SHOW : SW_HIDE;
  if (pMembers != nullptr) pMembers->ShowWindow(nShow);
  if (CWnd* pEdit = GetDlgItem(IDC_EDIT_MEMBERS)) pEdit->ShowWindow(nShow);

  if (bMaximized) {
    GetWindowRect(&rc);
    MoveWindow(rc.left, rc.top, s_nWidestWidth - rc.left, rc.Height(), TRUE);
  }
}

LRESULT CSendAGMsgDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool bRestore =
      (message == WM_NCLBUTTONDBLCLK && wParam == static_cast<WPARAM>(HTCAPTION)) ||
      (message == WM_SYSCOMMAND && wParam == SC_RESTORE);
  if (bRestore && IsZoomed()) {
    ShowWindow(SW_RESTORE);
    CRect rc;
    GetWindowRect(&rc);
    // Without the panel the window comes back at the width it opened with.
    if (!m_bShowMembers) rc.right = rc.left + kOpenWidth;
    MoveWindow(&rc, TRUE);
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CSendAGMsgDlg::OnSplitterMoved(WPARAM wParam, LPARAM) {
  DISCUSS_TRACE("CSendAGMsgDlg::OnSplitterMoved");
  const int d = static_cast<int>(static_cast<INT_PTR>(wParam));
  if (d == 0) DISCUSS_RETURN(1);
  CWnd* pPlace = GetDlgItem(IDC_TOOLBAR_PLACE);
  CWnd* pBar = GetDlgItem(IDC_SPLITTER);
  if (m_edtDisplay.GetSafeHwnd() == nullptr || m_edtInput.GetSafeHwnd() == nullptr)
    DISCUSS_RETURN(1);

  const bool bClip = (GetStyle() & WS_CLIPCHILDREN) != 0;
  ModifyStyle(WS_CLIPCHILDREN, 0);
  CRect rcDisplay = ChildRect(this, &m_edtDisplay);
  CRect rcInput = ChildRect(this, &m_edtInput);
  CRect rcTool = m_wndToolBar.GetSafeHwnd() != nullptr ? ChildRect(this, &m_wndToolBar)
                                                       : ChildRect(this, pPlace);

  // Neither editor becomes lower than 50 pixels.
  const int a = d > 0 ? std::min<int>(d, rcInput.Height() - kMinEditorHeight)
                      : std::max<int>(d, kMinEditorHeight - rcDisplay.Height());
  rcDisplay.bottom += a;
  m_edtDisplay.MoveWindow(&rcDisplay, TRUE);
  rcInput.top += a;
  m_edtInput.MoveWindow(&rcInput, TRUE);
  rcTool.OffsetRect(0, a);
  if (pPlace != nullptr) pPlace->MoveWindow(&rcTool, TRUE);
  if (m_wndToolBar.GetSafeHwnd() != nullptr) m_wndToolBar.MoveWindow(&rcTool, TRUE);
  if (a != d && pBar != nullptr) {
    // The bar went further than the editors may: it goes back to where they now meet.
    CRect rcBar = ChildRect(this, pBar);
    rcBar.OffsetRect(0, a - d);
    pBar->MoveWindow(&rcBar, TRUE);
  }

  Invalidate(TRUE);
  if (bClip) ModifyStyle(0, WS_CLIPCHILDREN);
  DISCUSS_RETURN(1);
}

// ---- timers, closing ---------------------------------------------------------------------------

void CSendAGMsgDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kFlagTimer) {
    ReadDiscussFlag();
    if (m_wndToolBar.GetSafeHwnd() != nullptr) m_wndToolBar.OnUpdateCmdUI(this, TRUE);
  }
  // An open drop-down list is not rebuilt under the user.
  if (nIDEvent == kMemberTimer && !IsMemberComboActive()) RefreshDiscuss();
  CDialog::OnTimer(nIDEvent);
}

BOOL CSendAGMsgDlg::IsMemberComboActive() const {
  return m_cboMembers.GetSafeHwnd() != nullptr &&
         (m_cboMembers.HasFocus() || m_cboMembers.GetDroppedState());
}

void CSendAGMsgDlg::OnCancel() {
  DISCUSS_TRACE("CSendAGMsgDlg::OnCancel");
  CDialog::OnCancel();
  PostMessage(WM_CLOSE);
}

void CSendAGMsgDlg::OnClose() {
  DISCUSS_TRACE("CSendAGMsgDlg::OnClose");
  for (CDiscussRichEdit* pEditor : {&m_edtDisplay, &m_edtInput}) {
    if (pEditor->GetSafeHwnd() == nullptr) continue;
    pEditor->Clear();
    pEditor->EmptyUndoBuffer();
  }
  CDialog::OnClose();
  DestroyWindow();
}

void CSendAGMsgDlg::OnDestroy() {
  DISCUSS_TRACE("CSendAGMsgDlg::OnDestroy");
  KillTimer(kFlagTimer);
  KillTimer(kMemberTimer);
  m_wndSplitter.Unbind();
  m_pLayout.reset();
  if (CTEWEventSink* pSink = std::exchange(m_pEventSink, nullptr)) {
    SEHTranslator::Guard([&] {
      pSink->OnStatusChange().Unsubscribe(this, &CSendAGMsgDlg::OnObjectStatusChange);
      pSink->OnProfileChange().Unsubscribe(this, &CSendAGMsgDlg::OnObjectProfileChange);
    });
    SEHTranslator::Guard([&] { pSink->Unadvise(); });
    SEHTranslator::Guard([&] { pSink->ExternalRelease(); });
  }
  CDialog::OnDestroy();
}

void CSendAGMsgDlg::PostNcDestroy() {
  DISCUSS_TRACE("CSendAGMsgDlg::PostNcDestroy");
  GUID guid{};
  const bool bKey = DiscussGuidOf(m_varDiscussId, &guid);
  SEHTranslator::Guard([&] { m_evtFile.Unadvise(); });
  CDialog::PostNcDestroy();
  // The owner deletes this object: nothing of it is touched after the call.
  if (CTEWPlugin* pPlugin = m_pPlugin; pPlugin != nullptr && bKey) pPlugin->RemoveDiscuss(&guid);
}

// ---- the display -------------------------------------------------------------------------------

void CSendAGMsgDlg::AddMsg(const VARIANT& sender, const char* lpszText, const char* lpszFile,
                           std::time_t time, BOOL bRtf) {
  AddMsg(sender, lpszText != nullptr ? std::string_view(lpszText) : std::string_view(), lpszFile,
         time, bRtf);
}

void CSendAGMsgDlg::AddMsg(const VARIANT& sender, std::string_view text, const char* lpszFile,
                           std::time_t time, BOOL bRtf) {
  DISCUSS_TRACE("CSendAGMsgDlg::AddMsg");
  if (m_edtDisplay.GetSafeHwnd() == nullptr) return;
  UserInfo info{};
  info.cbSize = kUserInfoSize;
  // A sender the host does not know shows with an empty name.
  if (m_pUserInfo != nullptr) m_pUserInfo->GetUserInfo(sender, &info);

  m_edtDisplay.SetReadOnly(FALSE);
  MsgHeaderPieces pieces;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    LoadStringResource(IDS_HEADER_FIRST + static_cast<UINT>(i), &pieces[i]);
  const std::string header =
      BuildMsgHeader(pieces, FieldText(info.szName, sizeof info.szName),
                     FieldText(info.szSecondText, sizeof info.szSecondText), FormatMsgTime(time));

  // The header starts a paragraph of its own past the last line: a body that did not end its
  // paragraph gets the paragraph end first, or the header would join the body's last line. Both
  // are read from the text, not its display lines, so that messages put into a display that is
  // not shown yet (the stored ones at set-up) are laid out once, when it shows.
  long nStart = m_edtDisplay.GetTextLength();
  const bool bEndParagraph = nStart > 0 && m_edtDisplay.GetTextRange(nStart - 1, nStart) != "\r\n";
  {
    // The message is laid out and scrolled once, when all of it is in.
    CRichEditBatch batch(m_edtDisplay);
    m_edtDisplay.SetSel(nStart, nStart);
    if (bEndParagraph) StreamText(SF_TEXT, "\n");
    long nSelStart = 0;
    long nSelEnd = 0;
    m_edtDisplay.GetSel(nSelStart, nSelEnd);
    nStart = nSelEnd;
    StreamText(SF_RTF, header);
    m_edtDisplay.GetSel(nSelStart, nSelEnd);
    IndentDisplayRange(nStart, nSelEnd, kHeaderIndent);
    nStart = nSelEnd;

    const int nFormat = (bRtf ? SF_RTF : SF_TEXT) | SFF_SELECTION;
    if (lpszFile != nullptr && *lpszFile != '\0') {
      // A file that cannot be opened adds no body; one that fails while read ends it there.
      const int fd = TewOpenRegularFile(lpszFile);
      if (fd >= 0) {
        FileSource source{fd};
        EDITSTREAM fileStream{reinterpret_cast<DWORD_PTR>(&source), 0, ReadFile};
        m_edtDisplay.StreamIn(nFormat, fileStream);
        ::close(fd);
      }
    } else {
      StreamText(bRtf ? SF_RTF : SF_TEXT, text.substr(0, std::min(text.find('\0'), text.size())));
    }
    m_edtDisplay.GetSel(nSelStart, nSelEnd);
    IndentDisplayRange(nStart, nSelEnd, kBodyIndent);
  }

  // A display scrolled down to its last line shows a page of what came before it. A display not
  // on screen has not been scrolled by anyone: it shows at the end of its text (the control moves
  // its view there when it shows).
  if (m_edtDisplay.IsWindowVisible() &&
      m_edtDisplay.GetLineCount() == m_edtDisplay.GetFirstVisibleLine() + 1)
    m_edtDisplay.SendMessage(WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(SB_PAGEUP), 0), 0);
  m_edtDisplay.SetReadOnly(TRUE);
}

void CSendAGMsgDlg::StreamText(int nFormat, std::string_view bytes) {
  MemorySource source{bytes};
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&source), 0, ReadMemory};
  m_edtDisplay.StreamIn(nFormat | SFF_SELECTION, es);
}

void CSendAGMsgDlg::IndentDisplayRange(long nStart, long nEnd, LONG nIndent) {
  m_edtDisplay.SetSel(nStart, nEnd);
  PARAFORMAT pf{};
  pf.cbSize = sizeof(PARAFORMAT);
  m_edtDisplay.GetParaFormat(pf);
  pf.dwMask = PFM_STARTINDENT;
  pf.dxStartIndent = nIndent;
  m_edtDisplay.SetParaFormat(pf);
  m_edtDisplay.SetSel(nEnd, nEnd);
}

void CSendAGMsgDlg::AddItemMsg(ITEWPluginData* pItem) {
  DISCUSS_TRACE("CSendAGMsgDlg::AddItemMsg");
  if (pItem == nullptr) return;
  ItemValues values;
  pItem->GetSender(&values.sender);
  pItem->GetTime(&values.time);
  pItem->GetBody(&values.body);
  pItem->GetFiles(&values.files);

  CBodyBytes body(values.body);
  const std::string_view bytes = body.Data();
  // The flag byte, then the text up to its zero byte, never past the array's own end.
  const bool bRtf = !bytes.empty() && bytes[0] == 1;
  std::string_view text = body.Data();
  text = text.empty() ? text : text.substr(1);
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  const std::string file = TextOf(values.files);
  AddMsg(values.sender, text, file.c_str(), ItemTime(values.time), bRtf ? TRUE : FALSE);
}

ULONG CSendAGMsgDlg::FetchRecentKeys(ITEWPluginDataStore* pStore, VARIANT* pKeys) {
  const ComPtr<IEnumVARIANT> pEnum = OpenStoredKeys(pStore, m_varDiscussId);
  if (!pEnum) return 0;
  ULONG nFetched = 0;
  if (FAILED(pEnum->Next(kRecentMessages, pKeys, &nFetched))) nFetched = 0;
  // An enumerator is believed only as far as the room it was given.
  return std::min(nFetched, kRecentMessages);
}

void CSendAGMsgDlg::LoadRecentMsgs() {
  DISCUSS_TRACE("CSendAGMsgDlg::LoadRecentMsgs");
  LONG n = 0;
  if (m_pPlugin == nullptr || !m_pPlugin->GetDiscussCount(m_varDiscussId, &n)) return;
  if (n >= static_cast<LONG>(kRecentMessages)) return;
  ITEWPluginDataStore* pStore = m_pPlugin->GetPluginDataStore();
  if (pStore == nullptr) return;

  struct Keys {
    VARIANT v[kRecentMessages];
    Keys() {
      for (VARIANT& key : v) VariantInit(&key);
    }
    ~Keys() {
      for (VARIANT& key : v) VariantClear(&key);
    }
  } keys;
  const LONG f = static_cast<LONG>(FetchRecentKeys(pStore, keys.v));
  if (f - n < 1) return;
  // A stored item still pending in the discussion's record is the record's to show.
  const Discuss_DocView* pView = m_pPlugin->FindDiscuss(&m_varDiscussId);
  // The oldest of those the host has not counted first; a count below zero shows no more than
  // was fetched.
  for (LONG i = std::min(f - n - 1, f - 1); i >= 0; --i) {
    if (pView != nullptr && pView->IsStoredAndUnshown(keys.v[i])) continue;
    ITEWPluginData* pItem = nullptr;
    if (FAILED(pStore->GetDataItem(keys.v[i], 1, &pItem)) || pItem == nullptr) continue;
    struct Release {
      ITEWPluginData* p;
      ~Release() { p->Release(); }
    } release{pItem};
    AddItemMsg(pItem);
  }
}

// ---- the option flag, members, history ---------------------------------------------------------

BOOL CSendAGMsgDlg::GetDiscussRecord(DiscussInfo* pInfo) {
  *pInfo = DiscussInfo{};
  pInfo->cbSize = kDiscussInfoSize;
  pInfo->nOption = 1;
  pInfo->pMembers = nullptr;
  return m_pUserInfo != nullptr && SUCCEEDED(m_pUserInfo->GetDiscussInfo(m_varDiscussId, pInfo));
}

void CSendAGMsgDlg::ReadDiscussFlag() {
  DiscussInfo info;
  if (GetDiscussRecord(&info)) m_nDiscussFlag = info.nOption;
}

void CSendAGMsgDlg::ToggleDiscussFlag() {
  DISCUSS_TRACE("CSendAGMsgDlg::ToggleDiscussFlag");
  DiscussInfo info;
  if (GetDiscussRecord(&info)) {
    info.nOption = info.nOption == 0 ? 1 : 0;
    m_pUserInfo->SetDiscussInfo(m_varDiscussId, &info);
    m_nDiscussFlag = info.nOption;
  }
  if (auto* pNotify = static_cast<IHostNotify*>(GetModule(&GUID_HostNotify)))
    pNotify->NotifyChange(2, m_varDiscussId);
}

void CSendAGMsgDlg::OnUpdateDiscussOption(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_nDiscussFlag == 0 ? 1 : 0);
}

void CSendAGMsgDlg::EditMembers() {
  DISCUSS_TRACE("CSendAGMsgDlg::EditMembers");
  auto* pEditor = static_cast<IHostDiscussEditor*>(GetModule(&GUID_HostDiscussEditor));
  if (pEditor == nullptr) return;
  VARIANT v;
  VariantInit(&v);
  if (FAILED(VariantCopy(&v, &m_varDiscussId))) return;
  if (pEditor->EditDiscuss(&v, m_hWnd) != S_OK) {
    VariantClear(&v);
    return;
  }
  const std::string strNow = TextOf(m_varDiscussId);
  const std::string strEdited = TextOf(v);
  GUID guidNow{};
  GUID guidEdited{};
  // Only an identifier of a discussion is taken over; the registry follows its GUID, so that the
  // window is found and removed under the discussion it now shows.
  if (v.vt == VT_BSTR && strEdited != strNow && DiscussGuidOf(v, &guidEdited) &&
      DiscussGuidOf(m_varDiscussId, &guidNow) &&
      (m_pPlugin == nullptr || guidEdited == guidNow ||
       m_pPlugin->RefileDiscuss(guidNow, guidEdited))) {
    VariantClear(&m_varDiscussId);
    m_varDiscussId = v;
    VariantInit(&v);
    std::string text;
    LoadStringResource(IDS_DISCUSS_CHANGED, &text);
    MessageBox(m_hWnd, text.c_str(), kMessageCaption, MB_OK | MB_ICONINFORMATION);
  }
  VariantClear(&v);
}

void CSendAGMsgDlg::ToggleHistory() {
  DISCUSS_TRACE("CSendAGMsgDlg::ToggleHistory");
  m_dlgHistory.SetStoreOwner(CLSID_TEWPlugin);
  if (m_dlgHistory.GetSafeHwnd() != nullptr && m_dlgHistory.IsWindowVisible()) {
    m_dlgHistory.ShowWindow(SW_HIDE);
    return;
  }
  if (m_dlgHistory.GetSafeHwnd() == nullptr) m_dlgHistory.ShowList(m_hWnd, FALSE);
  m_dlgHistory.LoadList(&m_varDiscussId);
  if (m_dlgHistory.GetSafeHwnd() != nullptr) m_dlgHistory.ShowWindow(SW_SHOW);
}

void CSendAGMsgDlg::SetMemberListType(DWORD dwType) {
  if (m_lstMembers.GetSafeHwnd() != nullptr) m_lstMembers.ModifyStyle(LVS_TYPEMASK, dwType);
}

void CSendAGMsgDlg::OnMembersIcons() {
  SetMemberListType(LVS_ICON);
}

void CSendAGMsgDlg::OnMembersSmallIcons() {
  SetMemberListType(LVS_SMALLICON);
}

// ---- formatting commands -----------------------------------------------------------------------

void CSendAGMsgDlg::OnBold() {
  m_edtInput.OnCharEffect(CFM_BOLD, CFE_BOLD);
}
void CSendAGMsgDlg::OnItalic() {
  m_edtInput.OnCharEffect(CFM_ITALIC, CFE_ITALIC);
}
void CSendAGMsgDlg::OnUnderline() {
  m_edtInput.OnCharEffect(CFM_UNDERLINE, CFE_UNDERLINE);
}
void CSendAGMsgDlg::OnUpdateBold(CCmdUI* pCmdUI) {
  m_edtInput.OnUpdateCharEffect(pCmdUI, CFM_BOLD, CFE_BOLD);
}
void CSendAGMsgDlg::OnUpdateItalic(CCmdUI* pCmdUI) {
  m_edtInput.OnUpdateCharEffect(pCmdUI, CFM_ITALIC, CFE_ITALIC);
}
void CSendAGMsgDlg::OnUpdateUnderline(CCmdUI* pCmdUI) {
  m_edtInput.OnUpdateCharEffect(pCmdUI, CFM_UNDERLINE, CFE_UNDERLINE);
}
void CSendAGMsgDlg::OnUpdateAlwaysEnabled(CCmdUI*) {}

void CSendAGMsgDlg::OnTextColorMenu() {
  DISCUSS_TRACE("CSendAGMsgDlg::OnTextColorMenu");
  const int nIndex =
      m_wndToolBar.GetSafeHwnd() != nullptr ? m_wndToolBar.CommandToIndex(ID_TEXT_COLOR) : -1;
  if (nIndex < 0) return;
  CRect rc;
  m_wndToolBar.GetItemRect(nIndex, &rc);
  m_wndToolBar.ClientToScreen(&rc);
  CColorMenu menu;
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, rc.left, rc.bottom, this);
}

void CSendAGMsgDlg::OnTextColor(UINT nID) {
  m_edtInput.SetTextColor(CColorMenu::GetColor(nID));
}

void CSendAGMsgDlg::OnInsertFile() {
  DISCUSS_TRACE("CSendAGMsgDlg::OnInsertFile");
  std::string filter;
  LoadStringResource(IDS_FILE_FILTER, &filter);
  std::vector<std::string> paths;
  if (!GetUiServices()->GetOpenFileNames(m_hWnd, filter, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                         &paths) ||
      paths.empty())
    return;
  const std::string& path = paths.front();
  std::string upper = path;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // A plain substring test: "x.BMP.txt" is a picture too.
  if (upper.find(".BMP") != std::string::npos)
    m_edtInput.InsertFromFile(path.c_str());
  else
    m_edtInput.InsertFileObject(path.c_str());
}

void CSendAGMsgDlg::OnClearDisplay() {
  DISCUSS_TRACE("CSendAGMsgDlg::OnClearDisplay");
  if (m_edtDisplay.GetSafeHwnd() == nullptr) return;
  m_edtDisplay.SetReadOnly(FALSE);
  m_edtDisplay.SetSel(0, -1);
  m_edtDisplay.Clear();
  m_edtDisplay.SetReadOnly(TRUE);
}

// ---- notifications and keys --------------------------------------------------------------------

void CSendAGMsgDlg::OnApplyFormat(NMHDR* pNMHDR, LRESULT* pResult) {
  m_edtInput.SetCharFormat(reinterpret_cast<NMFORMATBAR*>(pNMHDR)->cf);
  *pResult = 1;
}

void CSendAGMsgDlg::OnQueryFormat(NMHDR* pNMHDR, LRESULT* pResult) {
  reinterpret_cast<NMFORMATBAR*>(pNMHDR)->cf = m_edtInput.GetCharFormatSelection();
  *pResult = 1;
}

void CSendAGMsgDlg::OnToolBarReturn(NMHDR*, LRESULT*) {
  if (m_edtInput.GetSafeHwnd() != nullptr) m_edtInput.SetFocus();
}

bool CSendAGMsgDlg::TooltipText(const NMHDR* pHeader, UINT uFlags, std::string* pText) const {
  UINT nID = static_cast<UINT>(pHeader->idFrom);
  if (uFlags & TTF_IDISHWND) {
    CWnd* pTool = CWnd::FromHandle(reinterpret_cast<HWND>(pHeader->idFrom));
    nID = pTool != nullptr ? static_cast<UINT>(pTool->GetDlgCtrlID()) : 0;
  }
  if (nID == 0) return false;
  char buf[kTooltipStringBytes];
  const int nLength = LoadString(nID, buf, sizeof buf);
  // The first half in bytes, cut back to a whole character.
  *pText = std::string(text::CutToBytes(std::string_view(buf, static_cast<std::size_t>(nLength)),
                                        static_cast<std::size_t>(nLength) / 2));
  return true;
}

BOOL CSendAGMsgDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
  if (pHeader == nullptr || (pHeader->code != TTN_NEEDTEXTA && pHeader->code != TTN_NEEDTEXTW))
    return CDialog::OnNotify(wParam, lParam, pResult);

  std::string text;
  if (pHeader->code == TTN_NEEDTEXTA) {
    auto* pInfo = reinterpret_cast<NMTTDISPINFOA*>(pHeader);
    if (!TooltipText(pHeader, pInfo->uFlags, &text)) return FALSE;
    text::CopyToField(pInfo->szText, kNarrowTooltipBytes + 1, text);
    pInfo->lpszText = pInfo->szText;
  } else {
    auto* pInfo = reinterpret_cast<NMTTDISPINFOW*>(pHeader);
    if (!TooltipText(pHeader, pInfo->uFlags, &text)) return FALSE;
    std::u16string wide = text::Utf8ToUtf16(text);
    std::size_t n = std::min(wide.size(), std::size(pInfo->szText) - 1);
    // A pair of surrogates stays whole.
    if (n > 0 && n < wide.size() && wide[n - 1] >= 0xD800 && wide[n - 1] < 0xDC00) --n;
    std::copy_n(wide.begin(), n, pInfo->szText);
    pInfo->szText[n] = u'\0';
    pInfo->lpszText = pInfo->szText;
  }
  *pResult = 0;
  if (CWnd* pTip = CWnd::FromHandle(pHeader->hwndFrom))
    pTip->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return TRUE;
}

BOOL CSendAGMsgDlg::PreTranslateMessage(MSG* pMsg) {
  const bool bCtrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool bAlt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && bCtrl) {
    OnOK();
    return TRUE;
  }
  if (pMsg->message == WM_SYSKEYDOWN && bAlt) {
    switch (pMsg->wParam) {
      case 'S':
        OnOK();
        return TRUE;
      case 'C':
        PostMessage(WM_CLOSE);
        return TRUE;
      case 'H':
        ToggleHistory();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}
