// CSendAGMsgDlg: the window of one discussion, a modeless top-level dialog from the host's
// template 110.
//
// The plug-in's CreateDiscuss makes the object, gives it its owner and the discussion's
// identifier and creates the window with the desktop as parent; the window sets itself up in
// OnInitDialog. The upper editor (1003) shows the conversation, each message a header line
// (sender, second text, time) and its body; the lower one (1002) is where the user writes. The
// member panel at the right (list 1060 and button 1131) widens the window by 115 pixels while it
// shows; a splitter bar (1184) shares the height between the editors. Once the native window is
// gone the window asks its owner to remove it (RemoveDiscuss), which deletes the object.
#pragma once

#include "common/ListenerList.h"
#include "common/TEWPluginDataEvent.h"
#include "formatbar/FontToolBar.h"
#include "kestrum/HostModules.h"
#include "platform/com/Variant.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/dialogs/Dialog.h"
#include "plugin/DiscussMsgList.h"
#include "plugin/KWRichEdit.h"
#include "plugin/MyComboBox.h"
#include "plugin/xySplitterWnd.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class CAnchorLayout;
class CTEWEventSink;
class CTEWPlugin;
struct NMTTDISPINFOA;
struct NMTTDISPINFOW;

// The failure of reading an item's body in place: the body array's data could not be reached.
// Goes to the caller of AddItemMsg and LoadRecentMsgs, as a dispatch error of the item would.
class CBodyAccessError : public std::runtime_error {
 public:
  static constexpr int32_t kCode = 1003;
  CBodyAccessError() : std::runtime_error("Unexpected Failure in FastSort method") {}
  int32_t GetCode() const { return kCode; }
};

class CSendAGMsgDlg : public CDialog {
 public:
  static constexpr UINT IDD = 110;

  // The template's controls the window uses.
  static constexpr int IDC_INPUT = 1002;
  static constexpr int IDC_DISPLAY = 1003;
  static constexpr int IDC_HISTORY = 1004;
  static constexpr int IDC_TOOLBAR_PLACE = 1020;
  static constexpr int IDC_MEMBERS = 1060;
  static constexpr int IDC_MEMBER_COUNT = 1061;
  static constexpr int IDC_PANEL_TOGGLE = 1062;
  static constexpr int IDC_MEMBER_COMBO = 1116;
  static constexpr int IDC_SEND_HINT = 1120;
  static constexpr int IDC_CLOSE_HINT = 1127;
  static constexpr int IDC_EDIT_MEMBERS = 1131;
  static constexpr int IDC_SPLITTER = 1184;

  // The format toolbar's commands.
  static constexpr UINT ID_CLEAR_DISPLAY = 32826;
  static constexpr UINT ID_INSERT_FILE = 32825;
  static constexpr UINT ID_BOLD = 32799;
  static constexpr UINT ID_ITALIC = 32800;
  static constexpr UINT ID_TEXT_COLOR = 32801;
  static constexpr UINT ID_UNDERLINE = 32802;
  static constexpr UINT ID_DISCUSS_OPTION = 40128;
  // The member list's view modes.
  static constexpr UINT ID_MEMBERS_ICONS = 40029;
  static constexpr UINT ID_MEMBERS_SMALL_ICONS = 40030;

  // Resources.
  static constexpr UINT IDI_WINDOW = 117;
  static constexpr UINT IDC_SPLITTER_CURSOR = 179;
  static constexpr UINT IDB_TOOLBAR = 210;
  static constexpr UINT IDS_HEADER_FIRST = 1674;  // 1674 to 1678: pieces of the header
  static constexpr UINT IDS_FILE_FILTER = 1354;
  static constexpr UINT IDS_DISCUSS_CHANGED = 1470;

  // Timers: the option flag (10) and the member list (11), every second.
  static constexpr UINT_PTR kFlagTimer = 10;
  static constexpr UINT_PTR kMemberTimer = 11;
  static constexpr UINT kTimerPeriod = 1000;

  // Layout: the width a window opens with, what the member panel adds, the room each editor
  // keeps when the splitter moves, and the reach of the random placement.
  static constexpr int kOpenWidth = 390;
  static constexpr int kPanelWidth = 115;
  static constexpr int kMinEditorHeight = 50;
  static constexpr int kPlacementRange = 80;
  // The splitter's own limits above and below it.
  static constexpr int kSplitterMinAbove = 91;
  static constexpr int kSplitterMinBelow = 150;

  // Indents of a message's header and body, in twips.
  static constexpr LONG kHeaderIndent = 0;
  static constexpr LONG kBodyIndent = 200;
  // How a body file is read.
  static constexpr std::size_t kFileChunk = 4096;
  // How many stored messages a window shows when it opens, at most.
  static constexpr ULONG kRecentMessages = 3;

  CSendAGMsgDlg();
  ~CSendAGMsgDlg() override;

  // What CreateDiscuss gives the window before it creates it: its owner (not owned; it outlives
  // its windows) and a copy of the discussion's identifier (FALSE when it could not be copied).
  void SetPlugin(CTEWPlugin* pPlugin) { m_pPlugin = pPlugin; }
  CTEWPlugin* GetPlugin() const { return m_pPlugin; }
  BOOL SetDiscussId(const VARIANT* pId);
  const VARIANT& GetDiscussId() const { return m_varDiscussId; }

  // ---- the display
  // Appends one message: the header with the sender's name, second text and the local time of
  // day, then the body (the file's content when lpszFile names one, else the text), as RTF when
  // bRtf, else as plain text.
  void AddMsg(const VARIANT& sender, const char* lpszText, const char* lpszFile, std::time_t time,
              BOOL bRtf);
  // The same with a body of known length (it need not end in a zero byte).
  void AddMsg(const VARIANT& sender, std::string_view text, const char* lpszFile, std::time_t time,
              BOOL bRtf);
  // Shows one item (nothing for null). Throws CBodyAccessError when its body cannot be read.
  void AddItemMsg(ITEWPluginData* pItem);
  // Shows the discussion's last stored messages, oldest first, as far as the host's count of
  // the discussion leaves room for them. Throws CBodyAccessError as AddItemMsg does.
  void LoadRecentMsgs();

  // ---- the layout
  BOOL CreateToolBar();
  void PositionToolBar();
  void SetupAnchors();
  void ToggleMemberPanel();

  // ---- the option flag, the history, the member panel's commands
  void ReadDiscussFlag();
  void ToggleDiscussFlag();
  void EditMembers();
  void ToggleHistory();

  // Whether the member combo box has the keyboard focus (its edit field or its dropped list
  // included): the member list is then not rebuilt under the user.
  BOOL IsMemberComboActive() const;

  // State the set-up and the commands leave.
  int32_t GetDiscussFlag() const { return m_nDiscussFlag; }
  BOOL IsMemberPanelShown() const { return m_bShowMembers; }
  BOOL IsMinimumValid() const { return m_bMinValid; }
  int GetMinWidth() const { return m_nMinWidth; }
  int GetMinHeight() const { return m_nMinHeight; }
  CTEWEventSink* GetEventSink() const { return m_pEventSink; }
  CAnchorLayout* GetAnchorLayout() const { return m_pLayout.get(); }
  CDiscussRichEdit& GetInputEditor() { return m_edtInput; }
  CDiscussRichEdit& GetDisplayEditor() { return m_edtDisplay; }
  CFontToolBar& GetToolBar() { return m_wndToolBar; }
  CDiscussMsgList& GetHistoryDialog() { return m_dlgHistory; }
  CySplitterWnd& GetSplitter() { return m_wndSplitter; }
  CListCtrl& GetMemberList() { return m_lstMembers; }
  CMyComboBox& GetMemberCombo() { return m_cboMembers; }
  const CLivenessGuard& GetGuard() const { return m_guard; }

  // The widest client width any discussion window of the process has reported.
  static int GetWidestWidth() { return s_nWidestWidth; }
  static void SetWidestWidth(int nWidth) { s_nWidestWidth = nWidth; }

  // ---- composing and sending (SendAGMsgDlgSend.cpp)
  // The limits of a message: embedded objects, attached bytes in all, the summary, where
  // streaming the rich text stops, and the rich text a message may not reach.
  static constexpr LONG kMaxObjects = 50;
  static constexpr uint64_t kMaxAttachmentBytes = 10485760;
  static constexpr std::size_t kSummaryBytes = 128;
  static constexpr std::size_t kRtfStreamStop = 32768;
  static constexpr std::size_t kRtfLimit = 10240;
  // Strings: the summary of a message with objects, an empty message, a rich text too long, and
  // a send the host reported failed (the codes -2 to -7 and -1000 have texts of their own).
  static constexpr UINT IDS_OBJECT_SUMMARY = 1366;
  static constexpr UINT IDS_SEND_EMPTY = 1364;
  static constexpr UINT IDS_SEND_TOO_LONG = 1365;
  static constexpr UINT IDS_SEND_FAILED = 1355;

  // Nonzero when the input's embedded objects and attached bytes are within the limits;
  // otherwise the user has been told and the answer is 0.
  BOOL JudgeOverMaxFileSize();
  // Done listeners of the file sink and the error sink: the message file of the last send goes;
  // a failure code is shown.
  void DeleteTempFile(int32_t nCode, VARIANT* pValue);
  void ShowSendError(int32_t nCode, VARIANT* pValue);
  // Listener of the history dialog: the stored item under the key goes into the input at the
  // selection, in the format the user is typing in.
  void InsertStoredMsg(const VARIANT* pKey);
  // The message file of the last send, until its item is done; empty when none.
  const std::string& GetTempFile() const { return m_strTempFile; }

 protected:
  // Sends the input as one item through the owner; the button, Ctrl+Enter and Alt+S reach it.
  void OnOK() override;

 private:
  // Writes the input's rich text to the message file (zipped when the zip library can) and
  // gives its path. Not written: nothing is left on disk. Too large: the user has been told.
  enum class MessageFile { kWritten, kNotWritten, kTooLarge };
  MessageFile WriteMessageFile(std::string* pPath);
  // A message box of the window with the error icon.
  void ShowSendMessage(const std::string& text);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;

  void OnSize(UINT nType, int cx, int cy);
  void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  void OnSetFocus(CWnd* pOldWnd);
  void OnTimer(UINT_PTR nIDEvent);
  void OnClose();
  void OnDestroy();
  LRESULT OnSplitterMoved(WPARAM wParam, LPARAM lParam);

  // Commands and their states.
  void OnBold();
  void OnItalic();
  void OnUnderline();
  void OnUpdateBold(CCmdUI* pCmdUI);
  void OnUpdateItalic(CCmdUI* pCmdUI);
  void OnUpdateUnderline(CCmdUI* pCmdUI);
  void OnTextColorMenu();
  void OnTextColor(UINT nID);
  void OnInsertFile();
  void OnClearDisplay();
  void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
  void OnUpdateDiscussOption(CCmdUI* pCmdUI);
  void OnMembersIcons();
  void OnMembersSmallIcons();

  // Notifications of the format toolbar and tooltip requests.
  void OnApplyFormat(NMHDR* pNMHDR, LRESULT* pResult);
  void OnQueryFormat(NMHDR* pNMHDR, LRESULT* pResult);
  void OnToolBarReturn(NMHDR* pNMHDR, LRESULT* pResult);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  DECLARE_MESSAGE_MAP()

 private:
  // The tooltip text of a request's control: the first half of its string resource.
  bool TooltipText(const NMHDR* pHeader, UINT uFlags, std::string* pText) const;
  void SetMemberListType(DWORD dwType);
  // Streams bytes (SF_RTF or SF_TEXT) into the display over its selection.
  void StreamText(int nFormat, std::string_view bytes);
  // Sets the start indent of the display's range [nStart, nEnd) and leaves the caret at nEnd.
  void IndentDisplayRange(long nStart, long nEnd, LONG nIndent);
  // Fetches up to kRecentMessages item keys of the discussion; the caller clears them.
  ULONG FetchRecentKeys(ITEWPluginDataStore* pStore, VARIANT* pKeys);
  // The discussion's record without its members; FALSE when the host could not give it.
  BOOL GetDiscussRecord(DiscussInfo* pInfo);

  // Declared first, destroyed last: listeners that outlive the window find it dead.
  CLivenessGuard m_guard;
  VARIANT m_varDiscussId;
  CTEWPlugin* m_pPlugin = nullptr;
  int32_t m_nDiscussFlag = 0;
  BOOL m_bMembersFilled = FALSE;
  BOOL m_bShowMembers = TRUE;
  CTEWEventSink* m_pEventSink = nullptr;  // counted: the window holds one reference
  int m_nOnline = 0;
  int m_nOffline = 0;
  int32_t m_nSelfState = 1;
  CListCtrl m_lstMembers;
  CMyComboBox m_cboMembers;
  CDiscussRichEdit m_edtInput;
  CDiscussRichEdit m_edtDisplay;
  std::string m_strInput;
  BOOL m_bMinValid = FALSE;
  int m_nMinHeight = 0;
  int m_nMinWidth = 0;
  CTEWPluginDataEvent m_evtFile;
  CTEWPluginDataEvent m_evtError;
  CySplitterWnd m_wndSplitter;
  std::string m_strTempFile;
  std::unique_ptr<CAnchorLayout> m_pLayout;
  CDiscussMsgList m_dlgHistory;
  CFontToolBar m_wndToolBar;
  IHostUserInfo* m_pUserInfo = nullptr;    // borrowed from the host
  IHostUserInfo2* m_pUserInfo2 = nullptr;  // borrowed from the host

  static int s_nWidestWidth;

  // ---- the member list (SendAGMsgDlgMembers.cpp) -----------------------------------------------
 public:
  // The list, its counts and the caption rebuilt from the host's discussion record.
  void FillUsersToList();
  // A member's entry after a change of its online state (the list re-sorted and recounted), or
  // of its profile (its text and image only).
  void ChangeListUser(const VARIANT* pId);
  void ChangeListUserProfile(const VARIANT* pId);
  // The host sink's listeners: a status change (kind, identifier, a long not used) and a
  // profile change (kind, identifier) of a user (kind 1) or a discussion (kind 4).
  void OnObjectStatusChange(int32_t nType, VARIANT* pId, int32_t nUnused);
  void OnObjectProfileChange(int32_t nType, VARIANT* pId);
  // Whether the user the identifier names is among the discussion's members; false on any error.
  bool IsLocalGroupUser(const VARIANT* pId);
  // The host's number of the one user an identifier names (kind 1 or 2), 0 for anything else.
  static int32_t GetUserUin(const VARIANT* pId);
  // Rebuilds the list when the own online state has changed since it was last looked at.
  void JudgeSelfState();
  // The title, the first fill, the own state, and the close of a filled discussion that has
  // lost every member.
  void RefreshDiscuss();
  // The list's order: 1 when the member numbered lParam1 sorts after lParam2, else 0: online
  // members first, then away, then offline, each group by name ignoring case. lParamSort 0 asks
  // the host for both members' states and names; the window passes what its entries show.
  static int CompareMembers(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
  // The host's image lists for the list (three pictures per face: online, offline, away).
  void SetMemberImages();
  // The combo box's lines when it drops down: the count, then the members grouped by state.
  void FillMemberCombo();

  BOOL IsMembersFilled() const { return m_bMembersFilled; }
  int GetOnlineCount() const { return m_nOnline; }
  int GetOfflineCount() const { return m_nOffline; }
  int32_t GetSelfState() const { return m_nSelfState; }

  // What the entries show of each member, and what the counts were last taken from.
  struct CMemberCache;
  struct CMemberCacheDeleter {
    void operator()(CMemberCache* p) const;
  };

 protected:
  // The member list's double-click and right-click.
  void OnMembersDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  void OnMembersRClick(NMHDR* pNMHDR, LRESULT* pResult);

 private:
  CMemberCache& Members();
  // The selected entries' identifiers as one value (one text, or an array of texts).
  void SelectedMemberIds(VARIANT* pOut) const;
  void ShowMemberCaption(uint32_t nMembers);
  // What the counts know of a member an event names that is not (or no longer) a member.
  void NoteCountedMember(const VARIANT* pId);

  std::unique_ptr<CMemberCache, CMemberCacheDeleter> m_pMembers;
};
