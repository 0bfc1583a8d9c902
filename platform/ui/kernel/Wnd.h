// CWnd: a window object over a QWidget, with a control id, rectangles in screen and client
// coordinates, numbered messages reaching a virtual WindowProc, handler dispatch through a
// message map, command routing to the owner, command-state updates, notifications and timers.
//
// A window object is attached to one QWidget (its HWND). Qt events that the system handles are
// translated into messages (MessageTranslation.cpp, with KeyTranslation.cpp and
// MouseTranslation.cpp) and go through WindowProc. A handler that
// passes its message to default processing (Default / DefWindowProc) gets Qt's own handling of
// the event at that moment; one that does not consumes the event. (A key press is the exception:
// Qt handles it, typing its character, once both WM_KEYDOWN and WM_CHAR were left to default.)
// Before a key reaches its widget, PreTranslateMessage of every window object from that widget
// up to its top-level window is asked once; TRUE consumes the key.
//
// A widget's control id is its int property "controlId"; the style bits a window keeps for itself
// (WS_CLIPCHILDREN, SS_NOTIFY, the list-view type bits, ...) live in its property "windowStyle",
// which templates may set too; WS_VISIBLE, WS_DISABLED and WS_CHILD come from the widget's state.
//
// Ownership: a window object does not own its widget unless it created it (CreateChild,
// CreateFromWidget for dialogs made from templates). A widget without a window object gets a
// plain CWnd when one is asked for (FromHandle, GetDlgItem), owned by the window layer and
// deleted with the widget. A widget deleted by Qt (with its parent) still gives its object
// WM_DESTROY, WM_NCDESTROY and PostNcDestroy, after the object has let go of it.
//
// Destroying: DestroyWindow sends WM_DESTROY to the window and then to the windows inside it,
// WM_NCDESTROY and PostNcDestroy to the inner ones first, and deletes the widget. While a
// message is being handled or Qt is delivering an event, the widget is hidden at once and
// deleted when control is back in Qt's event loop; FromHandle gives null for it meanwhile and
// messages for it are dropped.
#pragma once

#include "platform/ui/kernel/Messages.h"
#include "platform/ui/kernel/UiTypes.h"

#include <memory>
#include <string>

class QWidget;
class CWnd;
class CCmdUI;
class CDC;

// One message as the thread's queue holds it (PreTranslateMessage, modal loops).
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;  // the cursor in screen coordinates
};

// ---- the message map -------------------------------------------------------------------------
//
// A class that handles messages declares DECLARE_MESSAGE_MAP() and lists its handlers once:
//
//   BEGIN_MESSAGE_MAP(CySplitterWnd, CWnd)
//     ON_WM_SETCURSOR()
//     ON_WM_LBUTTONDOWN()
//     ON_MESSAGE(2024, OnSplitterMoved)
//     ON_COMMAND(32799, OnBold)
//   END_MESSAGE_MAP()
//
// Each entry holds a thunk that calls the handler with the message's unpacked arguments. Lookup
// goes from the most derived class's map to the base maps; the first matching entry handles.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_*, or WM_COMMAND / WM_NOTIFY for command and notification entries
  UINT nCode;     // notification code (WM_COMMAND high word, NMHDR code); CN_UPDATE_COMMAND_UI
  UINT nID;       // first control or command id (0 for plain messages)
  UINT nLastID;   // last id of a range (equal to nID otherwise)
  // Calls the handler; returns false when the handler declined (update handlers never do).
  bool (*pfnThunk)(CWnd* pThis, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
};
struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;  // ends with an entry whose pfnThunk is null
};
// Asks OnCmdMsg whether a command has a handler without running it (pass it as pExtra with
// nCode 0): filled with the window and the entry that would handle it.
struct AFX_CMDHANDLERINFO {
  CWnd* pTarget;
  const AFX_MSGMAP_ENTRY* pEntry;
};
// Internal code for command-state update entries.
inline constexpr UINT CN_UPDATE_COMMAND_UI = static_cast<UINT>(-1);
// Internal code for entries that a control handles for itself (reflected from its parent).
inline constexpr UINT CN_REFLECT_BASE = 0xBC00;

// Handler signatures, as the macros in platform/ui/kernel/MessageMap.h call them:
//   ON_WM_CREATE           int OnCreate()
//   ON_WM_DESTROY          void OnDestroy()
//   ON_WM_NCDESTROY        void OnNcDestroy()
//   ON_WM_CLOSE            void OnClose()
//   ON_WM_SIZE             void OnSize(UINT nType, int cx, int cy)
//   ON_WM_GETMINMAXINFO    void OnGetMinMaxInfo(MINMAXINFO* lpMMI)
//   ON_WM_WINDOWPOSCHANGED void OnWindowPosChanged(WINDOWPOS* lpwndpos)
//   ON_WM_SETFOCUS         void OnSetFocus(CWnd* pOldWnd)
//   ON_WM_KILLFOCUS        void OnKillFocus(CWnd* pNewWnd)
//   ON_WM_TIMER            void OnTimer(UINT_PTR nIDEvent)
//   ON_WM_PAINT            void OnPaint()
//   ON_WM_ERASEBKGND       BOOL OnEraseBkgnd(CDC* pDC)
//   ON_WM_LBUTTONDOWN, ON_WM_LBUTTONUP, ON_WM_LBUTTONDBLCLK, ON_WM_RBUTTONDOWN, ON_WM_RBUTTONUP,
//   ON_WM_MOUSEMOVE        void OnLButtonDown(UINT nFlags, CPoint point)   (client coordinates)
//   ON_WM_KEYDOWN, ON_WM_SYSKEYDOWN  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
//   ON_WM_CHAR             void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
//   ON_WM_NCHITTEST        LRESULT OnNcHitTest(CPoint point)               (screen coordinates)
//   ON_WM_NCLBUTTONDBLCLK  void OnNcLButtonDblClk(UINT nHitTest, CPoint point)
//   ON_WM_SETCURSOR        BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
//   ON_WM_CONTEXTMENU      void OnContextMenu(CWnd* pWnd, CPoint point)    (screen coordinates)
//   ON_WM_DRAWITEM         void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDIS)
//   ON_WM_MEASUREITEM      void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMIS)
//   ON_WM_VSCROLL, ON_WM_HSCROLL  void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
//   ON_WM_CAPTURECHANGED   void OnCaptureChanged(CWnd* pWnd)
//   ON_MESSAGE(msg, fn)    LRESULT fn(WPARAM wParam, LPARAM lParam)
//   ON_COMMAND(id, fn)     void fn()
//   ON_COMMAND_RANGE(first, last, fn)            void fn(UINT nID)
//   ON_UPDATE_COMMAND_UI(id, fn)                 void fn(CCmdUI* pCmdUI)
//   ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)  void fn(CCmdUI* pCmdUI)
//   ON_CONTROL(code, id, fn), ON_BN_CLICKED(id, fn), ON_CBN_*(id, fn)   void fn()
//   ON_NOTIFY(code, id, fn)                      void fn(NMHDR* pNMHDR, LRESULT* pResult)
//   ON_NOTIFY_RANGE(code, first, last, fn)       void fn(UINT nID, NMHDR* pNMHDR, LRESULT* pResult)
//   ON_NOTIFY_REFLECT(code, fn)                  void fn(NMHDR* pNMHDR, LRESULT* pResult)
//   ON_CONTROL_REFLECT(code, fn)                 void fn()

#define DECLARE_MESSAGE_MAP()                       \
 public:                                            \
  static const AFX_MSGMAP* GetThisMessageMap();     \
  const AFX_MSGMAP* GetMessageMap() const override; \
                                                    \
 private:

class PV_UI_API CWnd {
 public:
  CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  virtual ~CWnd();

  // The window object of a widget: its attached object, else a plain one owned by the layer.
  // Null for a null handle or a widget that is being destroyed.
  static CWnd* FromHandle(HWND hWnd);
  // The attached object only, or null.
  static CWnd* FromHandlePermanent(HWND hWnd);

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  QWidget* GetWidget() const;

  // ---- attaching, creating, destroying
  BOOL Attach(HWND hWnd);
  HWND Detach();
  // Takes over an existing widget: its messages now reach this object's WindowProc.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();
  virtual void PreSubclassWindow();
  // Takes over a widget that this object has just made (a dialog's template): as Attach, and the
  // widget goes with the object (the object's destruction destroys the window).
  BOOL CreateFromWidget(HWND hWnd);
  // A plain child window (an empty QWidget) with the id, at rect in the parent's client area.
  BOOL CreateChild(CWnd* pParent, UINT nID, const RECT& rect,
                   DWORD dwStyle = WS_CHILD | WS_VISIBLE);
  // Sends WM_DESTROY and WM_NCDESTROY (then PostNcDestroy) and deletes the widget.
  virtual BOOL DestroyWindow();

  // ---- identity and relations
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  CWnd* GetDlgItem(int nID) const;  // a direct or deeper child with that control id, or null
  CWnd* GetParent() const;
  CWnd* GetOwner() const;  // the owner (set by SetOwner), else the parent
  void SetOwner(CWnd* pOwner);
  CWnd* GetTopLevelParent() const;
  static CWnd* GetDesktopWindow();
  BOOL IsChild(const CWnd* pWnd) const;
  BOOL IsWindow() const;  // attached to a live widget

  // ---- geometry: outer (frame included) and client rectangles
  void GetWindowRect(LPRECT lpRect) const;  // screen coordinates
  void GetClientRect(LPRECT lpRect) const;  // client coordinates (left = top = 0)
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  // x, y in the parent's client coordinates (screen for top-level windows); SWP_* flags.
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);

  // ---- state
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;                       // maximized
  void SetWindowText(const char* lpszString);  // UTF-8
  std::string GetWindowText() const;
  int GetWindowText(char* lpszStringBuf, int nMaxCount) const;  // cut at a character boundary
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetCapture();
  static CWnd* GetCapture();
  static BOOL ReleaseCapture();
  DWORD GetStyle() const;
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  void Invalidate(BOOL bErase = TRUE);
  void UpdateWindow();
  CDC* GetDC();  // a context for drawing on the window; give it back with ReleaseDC
  int ReleaseDC(CDC* pDC);

  // ---- messages
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Sends WM_COMMAND with the id (and BN_CLICKED) or WM_NOTIFY with the header to the owner.
  LRESULT SendNotify(NMHDR* pHeader);

  // ---- timers: WM_TIMER with the id every nElapse ms until killed; killing twice is harmless
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse);
  BOOL KillTimer(UINT_PTR nIDEvent);

  // ---- the overridable message path
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Asked first for messages a control sends its parent; true when the control handled it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Command routing: this window's map; a frame or dialog then asks its owner.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra);
  virtual void PostNcDestroy();
  // Runs the update handlers of every child control (CCmdUI) and of this window's map.
  void UpdateDialogControls(CWnd* pTarget, BOOL bDisableIfNoHndler);

  virtual const AFX_MSGMAP* GetMessageMap() const;
  static const AFX_MSGMAP* GetThisMessageMap();

 protected:
  // Default processing of the message being handled.
  LRESULT Default();

  // Handlers that derived classes call for the default processing of their message (as in
  // "CWnd::OnSize(nType, cx, cy)"); each runs Default(). Owner drawing and measuring first give
  // the control that asked for it the chance to draw itself (OnChildNotify).
  int OnCreate() { return static_cast<int>(Default()); }
  void OnDestroy() { Default(); }
  void OnNcDestroy() { Default(); }
  void OnClose() { Default(); }
  void OnSize(UINT, int, int) { Default(); }
  void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
  void OnWindowPosChanged(WINDOWPOS*) { Default(); }
  void OnSetFocus(CWnd*) { Default(); }
  void OnKillFocus(CWnd*) { Default(); }
  void OnTimer(UINT_PTR) { Default(); }
  void OnPaint() { Default(); }
  BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
  void OnLButtonDown(UINT, CPoint) { Default(); }
  void OnLButtonUp(UINT, CPoint) { Default(); }
  void OnLButtonDblClk(UINT, CPoint) { Default(); }
  void OnRButtonDown(UINT, CPoint) { Default(); }
  void OnRButtonUp(UINT, CPoint) { Default(); }
  void OnMouseMove(UINT, CPoint) { Default(); }
  void OnKeyDown(UINT, UINT, UINT) { Default(); }
  void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
  void OnChar(UINT, UINT, UINT) { Default(); }
  LRESULT OnNcHitTest(CPoint) { return Default(); }
  void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
  BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
  void OnContextMenu(CWnd*, CPoint) { Default(); }
  void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDIS);
  void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMIS);
  void OnVScroll(UINT, UINT, CWnd*) { Default(); }
  void OnHScroll(UINT, UINT, CWnd*) { Default(); }
  void OnCaptureChanged(CWnd*) { Default(); }

 private:
  struct Impl;
  std::unique_ptr<Impl> m_pImpl;
  friend struct CWndAccess;
};

// A command-state update: an update handler enables, checks or renames one command's item.
class PV_UI_API CCmdUI {
 public:
  UINT m_nID = 0;
  CWnd* m_pOther = nullptr;  // the control or toolbar that shows the command, if any
  BOOL m_bEnableChanged = FALSE;
  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);  // 0 unchecked, 1 checked, 2 indeterminate
  virtual void SetText(const char* lpszText);
  // Runs the target's handler for m_nID; false when it has none (disable-if-no-handler applies).
  BOOL DoUpdate(CWnd* pTarget, BOOL bDisableIfNoHndler);
};

// The thread's message queue, for modal loops: GetMessage waits for the next message (input of
// every window, posted messages, timers) and takes it out of Qt's handling; DispatchMessage hands
// it to its window. While a loop runs, input taken by GetMessage never reaches Qt's own handlers.
// Input of an event loop that Qt runs meanwhile (a dialog, message box or menu a timer opens) is
// that loop's own; a loop run by a handler that DispatchMessage called takes its own messages;
// input a loop leaves in the queue goes to its widgets once control is back in Qt. Losing the
// capture wakes the loop of its holder: at once while it waits, at its next GetMessage when the
// loss happens while it dispatches a message; a loss outside the loop's calls wakes nobody.
PV_UI_API BOOL GetMessage(MSG* lpMsg);
PV_UI_API BOOL PeekMessage(MSG* lpMsg, BOOL bRemove);
PV_UI_API LRESULT DispatchMessage(const MSG* lpMsg);
PV_UI_API LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
PV_UI_API BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The state of a key at the moment of the input being handled: the high bit set while it is down
// (VK_SHIFT, VK_CONTROL, VK_MENU, and the mouse buttons 1 left, 2 right).
PV_UI_API SHORT GetKeyState(int nVirtKey);

// The cursor: position, confinement (ClipCursor(nullptr) frees it) and shape.
PV_UI_API BOOL GetCursorPos(LPPOINT lpPoint);
PV_UI_API BOOL SetCursorPos(int x, int y);
PV_UI_API BOOL ClipCursor(const RECT* lpRect);
PV_UI_API BOOL GetClipCursor(LPRECT lpRect);  // the confinement rectangle, or the whole screen
PV_UI_API HCURSOR SetCursor(HCURSOR hCursor);
