// The message-map macros: a class that declared DECLARE_MESSAGE_MAP() lists its handlers between
// BEGIN_MESSAGE_MAP(theClass, baseClass) and END_MESSAGE_MAP() in its source file. Every entry
// holds a thunk that unpacks the message's parameters and calls the handler by name (write the
// plain member name: ON_COMMAND(32799, OnBold)). Handler signatures are listed in Wnd.h.
#pragma once

#include "platform/ui/kernel/Wnd.h"

#define BEGIN_MESSAGE_MAP(theClass, baseClass)        \
  const AFX_MSGMAP* theClass::GetMessageMap() const { \
    return GetThisMessageMap();                       \
  }                                                   \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {   \
    using ThisClass = theClass;                       \
    using TheBaseClass = baseClass;                   \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                       \
  { 0, 0, 0, 0, nullptr }                                                                       \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

// A thunk: the body sees pThis (the object as ThisClass), wParam, lParam and pResult.
#define PV_MSG_THUNK(body)                                                        \
  [](CWnd* pWnd_, UINT, WPARAM wParam, LPARAM lParam, LRESULT* pResult) -> bool { \
    ThisClass* pThis = static_cast<ThisClass*>(pWnd_);                            \
    (void)pThis;                                                                  \
    (void)wParam;                                                                 \
    (void)lParam;                                                                 \
    (void)pResult;                                                                \
    body;                                                                         \
    return true;                                                                  \
  }
#define PV_MSG_ENTRY(message, body) {(message), 0, 0, 0, PV_MSG_THUNK(body)},
// Mouse positions: two signed 16-bit values in the low and high halves of lParam.
#define PV_MSG_POINT CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))
#define PV_MSG_KEYARGS                                                              \
  static_cast<UINT>(wParam), static_cast<UINT>(LOWORD(static_cast<DWORD>(lParam))), \
      static_cast<UINT>(HIWORD(static_cast<DWORD>(lParam)))

#define ON_WM_CREATE() PV_MSG_ENTRY(WM_CREATE, *pResult = pThis->OnCreate())
#define ON_WM_DESTROY() PV_MSG_ENTRY(WM_DESTROY, pThis->OnDestroy())
#define ON_WM_NCDESTROY() PV_MSG_ENTRY(WM_NCDESTROY, pThis->OnNcDestroy())
#define ON_WM_CLOSE() PV_MSG_ENTRY(WM_CLOSE, pThis->OnClose())
#define ON_WM_SIZE()                                                                        \
  PV_MSG_ENTRY(WM_SIZE,                                                                     \
               pThis->OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)), \
                             HIWORD(static_cast<DWORD>(lParam))))
#define ON_WM_GETMINMAXINFO() \
  PV_MSG_ENTRY(WM_GETMINMAXINFO, pThis->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)))
#define ON_WM_WINDOWPOSCHANGED() \
  PV_MSG_ENTRY(WM_WINDOWPOSCHANGED, pThis->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)))
#define ON_WM_SETFOCUS() \
  PV_MSG_ENTRY(WM_SETFOCUS, pThis->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
#define ON_WM_KILLFOCUS() \
  PV_MSG_ENTRY(WM_KILLFOCUS, pThis->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
#define ON_WM_TIMER() PV_MSG_ENTRY(WM_TIMER, pThis->OnTimer(static_cast<UINT_PTR>(wParam)))
#define ON_WM_PAINT() PV_MSG_ENTRY(WM_PAINT, pThis->OnPaint())
#define ON_WM_ERASEBKGND() \
  PV_MSG_ENTRY(WM_ERASEBKGND, *pResult = pThis->OnEraseBkgnd(reinterpret_cast<CDC*>(wParam)))
#define ON_WM_LBUTTONDOWN() \
  PV_MSG_ENTRY(WM_LBUTTONDOWN, pThis->OnLButtonDown(static_cast<UINT>(wParam), PV_MSG_POINT))
#define ON_WM_LBUTTONUP() \
  PV_MSG_ENTRY(WM_LBUTTONUP, pThis->OnLButtonUp(static_cast<UINT>(wParam), PV_MSG_POINT))
#define ON_WM_LBUTTONDBLCLK() \
  PV_MSG_ENTRY(WM_LBUTTONDBLCLK, pThis->OnLButtonDblClk(static_cast<UINT>(wParam), PV_MSG_POINT))
#define ON_WM_RBUTTONDOWN() \
  PV_MSG_ENTRY(WM_RBUTTONDOWN, pThis->OnRButtonDown(static_cast<UINT>(wParam), PV_MSG_POINT))
#define ON_WM_RBUTTONUP() \
  PV_MSG_ENTRY(WM_RBUTTONUP, pThis->OnRButtonUp(static_cast<UINT>(wParam), PV_MSG_POINT))
#define ON_WM_MOUSEMOVE() \
  PV_MSG_ENTRY(WM_MOUSEMOVE, pThis->OnMouseMove(static_cast<UINT>(wParam), PV_MSG_POINT))
#define ON_WM_KEYDOWN() PV_MSG_ENTRY(WM_KEYDOWN, pThis->OnKeyDown(PV_MSG_KEYARGS))
#define ON_WM_SYSKEYDOWN() PV_MSG_ENTRY(WM_SYSKEYDOWN, pThis->OnSysKeyDown(PV_MSG_KEYARGS))
#define ON_WM_CHAR() PV_MSG_ENTRY(WM_CHAR, pThis->OnChar(PV_MSG_KEYARGS))
#define ON_WM_NCHITTEST() PV_MSG_ENTRY(WM_NCHITTEST, *pResult = pThis->OnNcHitTest(PV_MSG_POINT))
#define ON_WM_NCLBUTTONDBLCLK()    \
  PV_MSG_ENTRY(WM_NCLBUTTONDBLCLK, \
               pThis->OnNcLButtonDblClk(static_cast<UINT>(wParam), PV_MSG_POINT))
#define ON_WM_SETCURSOR()                                                                      \
  PV_MSG_ENTRY(WM_SETCURSOR,                                                                   \
               *pResult = pThis->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), \
                                             LOWORD(static_cast<DWORD>(lParam)),               \
                                             HIWORD(static_cast<DWORD>(lParam))))
#define ON_WM_CONTEXTMENU() \
  PV_MSG_ENTRY(             \
      WM_CONTEXTMENU,       \
      pThis->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), PV_MSG_POINT))
#define ON_WM_DRAWITEM()                                                                  \
  PV_MSG_ENTRY(WM_DRAWITEM, pThis->OnDrawItem(static_cast<int>(wParam),                   \
                                              reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); \
               *pResult = TRUE)
#define ON_WM_MEASUREITEM()                                                                        \
  PV_MSG_ENTRY(WM_MEASUREITEM, pThis->OnMeasureItem(static_cast<int>(wParam),                      \
                                                    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); \
               *pResult = TRUE)
#define ON_WM_VSCROLL()                                                         \
  PV_MSG_ENTRY(WM_VSCROLL, pThis->OnVScroll(LOWORD(static_cast<DWORD>(wParam)), \
                                            HIWORD(static_cast<DWORD>(wParam)), \
                                            CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))
#define ON_WM_HSCROLL()                                                         \
  PV_MSG_ENTRY(WM_HSCROLL, pThis->OnHScroll(LOWORD(static_cast<DWORD>(wParam)), \
                                            HIWORD(static_cast<DWORD>(wParam)), \
                                            CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))
#define ON_WM_CAPTURECHANGED()    \
  PV_MSG_ENTRY(WM_CAPTURECHANGED, \
               pThis->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))

#define ON_MESSAGE(message, memberFxn) \
  PV_MSG_ENTRY(message, *pResult = pThis->memberFxn(wParam, lParam))

// Commands: WM_COMMAND entries by id (range) and notification code; wParam carries the id.
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, (id), (id), PV_MSG_THUNK(pThis->memberFxn())},
#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn) \
  {WM_COMMAND, 0, (idFirst), (idLast),               \
   PV_MSG_THUNK(pThis->memberFxn(static_cast<UINT>(LOWORD(wParam))))},
// Update handlers receive the CCmdUI in lParam.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)      \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (id), (id), \
   PV_MSG_THUNK(pThis->memberFxn(reinterpret_cast<CCmdUI*>(lParam)))},
#define ON_UPDATE_COMMAND_UI_RANGE(idFirst, idLast, memberFxn) \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (idFirst), (idLast),      \
   PV_MSG_THUNK(pThis->memberFxn(reinterpret_cast<CCmdUI*>(lParam)))},
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  {WM_COMMAND, (wNotifyCode), (id), (id), PV_MSG_THUNK(pThis->memberFxn())},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)

// Notifications: WM_NOTIFY entries by code and control id (range); lParam is the NMHDR.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)             \
  {WM_NOTIFY, static_cast<UINT>(wNotifyCode), (id), (id), \
   PV_MSG_THUNK(pThis->memberFxn(reinterpret_cast<NMHDR*>(lParam), pResult))},
#define ON_NOTIFY_RANGE(wNotifyCode, idFirst, idLast, memberFxn)                              \
  {WM_NOTIFY, static_cast<UINT>(wNotifyCode), (idFirst), (idLast),                            \
   PV_MSG_THUNK(pThis->memberFxn(static_cast<UINT>(reinterpret_cast<NMHDR*>(lParam)->idFrom), \
                                 reinterpret_cast<NMHDR*>(lParam), pResult))},

// Reflection: a control's own entries for what it sends its parent.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                     \
  {CN_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(wNotifyCode), 0, 0, \
   PV_MSG_THUNK(pThis->memberFxn(reinterpret_cast<NMHDR*>(lParam), pResult))},
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                     \
  {CN_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(wNotifyCode), 0, 0, \
   PV_MSG_THUNK(pThis->memberFxn())},
