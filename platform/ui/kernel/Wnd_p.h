// The window layer's inner bookkeeping, shared by the files that make up CWnd: the record kept
// per widget, the message being handled by a window object, the entry points that Qt calls into,
// and the queue of the modal loops. Not part of the layer's interface.
#pragma once

#include "platform/ui/kernel/Wnd.h"

#include <QEvent>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QEvent;
class QKeyEvent;
class QTimer;

namespace pvui {

// A window's timer goes with the window: stopped, and deleted at once or, when its own WM_TIMER
// is being handled, once control is back in Qt (Qt is still inside the timer's signal).
struct TimerDisposal {
  void operator()(QTimer* pTimer) const;
};
using OwnedTimer = std::unique_ptr<QTimer, TimerDisposal>;

// What the layer knows about one widget it has seen.
struct WidgetRecord {
  QWidget* pWidget = nullptr;
  CWnd* pPermanent = nullptr;        // the attached object, which its owner's code owns
  std::unique_ptr<CWnd> pTemporary;  // the plain object handed out for an unattached widget
  QPointer<QWidget> owner;           // set by SetOwner; the parent is the owner otherwise
  std::map<UINT_PTR, OwnedTimer> timers;
  QSize lastReportedSize{-1, -1};    // the client size last sent with WM_SIZE
  QSize baseMinimumSize{0, 0};       // the widget's own minimum, without the window's answer
  QSize appliedMinimumSize{-1, -1};  // the minimum the layer set last (another change is the base)
  int nInSetWindowPos = 0;           // position changes of SetWindowPos are reported once, by it
  bool bApplyingMinimum = false;
  bool bCreateSent = false;
  bool bDestroying = false;
  bool bDestroyStarted = false;  // DestroyWindow runs for it (a handler asking again is ignored)
  // While the restore command made from a window manager's restore is handled, the window still
  // counts as maximized, as it does when the command comes before the change.
  bool bRestoringFromMaximized = false;
  // A top-level window heard WM_SETFOCUS for its activation (Qt gives the keyboard to a child).
  bool bActivationFocusSent = false;
  HICON hIconSmall = nullptr;
  HICON hIconBig = nullptr;
};

// The record of a widget, or null when the layer has none (or the widget is gone).
WidgetRecord* FindRecord(const QWidget* pWidget);
// The record of a widget that has one: a widget whose events the layer translates, or one whose
// record the caller has seen and which is still alive. Checked.
WidgetRecord& RecordOf(const QWidget* pWidget);
// The record of a live widget (never null), made on first use; it goes away with the widget.
WidgetRecord& EnsureRecord(QWidget* pWidget);
// True for a widget whose window is being destroyed (its deletion may still be pending).
bool IsDestroying(const QWidget* pWidget);
// The widget behind a handle of a live widget, null for one whose window is being destroyed.
QWidget* LiveWidget(HWND hWnd);
// As LiveWidget, for handles that come from outside the layer's objects: null for an address
// where no widget is alive now.
QWidget* LiveHandle(HWND hWnd);

// Where an event from Qt stands on its way through the layer; the code switches on it.
//  - A key is offered to the pre-translation of its window chain, which consumes it or lets it
//    pass; the layer then delivers a key that passed through Qt itself, once (see
//    KeyTranslation.cpp). A key no window object wants is left to Qt (defaulted).
//  - A message made of an event is offered to its handler, which consumes the event (it never
//    asks for default processing), leaves it to default processing (defaulted: Qt's own handling
//    runs once the layer lets the event go on) or, asking for default processing, has the event
//    delivered to Qt's own handling at once, inside Default().
enum class Delivery {
  kOffered,
  kConsumed,
  kDelivered,
  kDefaulted,
};

// True when an event must not go on to Qt once its message ended so: the handler consumed it, or
// Qt's own handling already ran inside Default().
bool QtEventDone(Delivery delivery);

// One message being handled by a window object: what Default() gives to DefWindowProc, and the
// Qt event it was made from, if any, whose own handling runs when default processing is asked.
struct MessageContext {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // The Qt event the message was made from (null for a message sent by code) and the widget it
  // was delivered to. Default processing hands the event to Qt's own handling at once, so that
  // what a handler does after Default() sees its effect; a key press waits instead (bDeferQt)
  // until its character message (WM_CHAR) has been asked too, since Qt types the character while
  // it handles the key.
  QEvent* pQtEvent = nullptr;
  QWidget* pQtReceiver = nullptr;
  bool bDeferQt = false;
  Delivery delivery = Delivery::kOffered;  // of pQtEvent
  MessageContext* pPrevious = nullptr;
};

// Sends a message made from a Qt event delivered to pReceiver; how the event ended: consumed,
// delivered (Qt's handling ran inside Default) or defaulted (Qt's handling is still to run).
Delivery SendEventMessage(CWnd* pWnd, QWidget* pReceiver, QEvent* pEvent, UINT message,
                          WPARAM wParam, LPARAM lParam, bool bDeferQt = false);
// Default processing of the Qt-made message being handled: its event goes to Qt's own handling,
// at once or, deferred, when the layer lets it go on. Asked again, it does nothing more.
void DefaultQtEvent(MessageContext& context);
// Qt's own handling of an event, now: the layer's filter lets it through this once.
void RunQtHandling(QWidget* pReceiver, QEvent* pEvent);

// Calls the window's WindowProc with the message recorded as the one being handled.
LRESULT CallWindowProc(CWnd* pWnd, MessageContext& context);
LRESULT CallWindowProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Counts the calls that came in from Qt's event delivery (event filters, timers, signals): while
// one runs, or while any message is being handled, a widget cannot be deleted at once (Qt or a
// handler may still be inside it); it is hidden and deleted when control is back in Qt.
struct QtEntryScope {
  QtEntryScope();
  ~QtEntryScope();
  QtEntryScope(const QtEntryScope&) = delete;
  QtEntryScope& operator=(const QtEntryScope&) = delete;
};
bool InsideQtDelivery();
// Window objects as they come and go (the message path checks that an object survived).
void RegisterLiveObject(const CWnd* pWnd);
void UnregisterLiveObject(const CWnd* pWnd);
// The map entry for a message, code and id, from the most derived map to the base maps.
const AFX_MSGMAP_ENTRY* FindMessageEntry(const CWnd* pWnd, UINT nMessage, UINT nCode, UINT nID);
bool OnWndMsg(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

// Message translation: the per-widget event filter and the application-wide one.
void InstallTranslation(QWidget* pWidget);
void RemoveTranslation(QWidget* pWidget);
void EnsureApplicationFilter();
// The table of control ids (ControlIds.cpp): started with the application filter, which tells it
// of every change of a widget's id; the nearest widget below pParent with the id, as GetDlgItem
// searches (direct children first, then deeper ones, never into another window).
void StartControlIdIndex();
void ControlIdChanged(QWidget* pWidget);
QWidget* FindControl(QWidget* pParent, int nID);
// The parameters of mouse messages: a position as two signed 16-bit halves, the MK_ flags, and
// the message of a Qt mouse event (0 for buttons the system does not use).
LPARAM PointParam(QPoint p);
WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
UINT MouseMessage(QEvent::Type type, Qt::MouseButton button);
// Key messages of a Qt key event: the system ones (WM_SYSKEYDOWN...) while Alt is held or is the
// key; WM_KEYUP or WM_SYSKEYUP for a release, the key-down message for a press and for Qt's
// shortcut question about it; the parameter with repeat count 1, the scan code, Alt held (bit 29)
// and auto-repeat (bit 30).
bool IsSystemKey(const QKeyEvent* pKey);
UINT KeyMessage(const QKeyEvent* pKey);
LPARAM KeyParam(const QKeyEvent* pKey);

// The text a window shows (its caption, a control's text), in UTF-8.
std::string ReadWidgetText(const QWidget* pWidget);
void WriteWidgetText(QWidget* pWidget, const char* pszUtf8);

// Sends WM_COMMAND with BN_CLICKED to the window a button reports to, when clicked.
void ConnectButton(QWidget* pButton);
void ConnectButtonsBelow(QWidget* pWidget);
// Sends WM_VSCROLL / WM_HSCROLL to a scrolling window when its scroll bars are operated.
void ConnectScrollBars(QWidget* pWidget);
// The window object a control reports to: the nearest window above it that has one.
CWnd* NotifyTarget(QWidget* pControl);

// Minimum size: asks the window (WM_GETMINMAXINFO) and applies the answer to the widget.
void ApplyMinimumTrackSize(CWnd* pWnd, QWidget* pWidget);
// Sends WM_SIZE with the client size when it differs from the one sent last; with the resize
// event it was made from (or null), true when that event must not go on to Qt.
bool ReportSize(CWnd* pWnd, QWidget* pWidget, QEvent* pQtEvent);
// Sends WM_WINDOWPOSCHANGED with the widget's current place.
void ReportPositionChanged(CWnd* pWnd, QWidget* pWidget, UINT nFlags);

// Timers and capture for a widget that goes away.
void KillAllTimers(WidgetRecord* pRecord);
void ForgetCaptureOf(QWidget* pWidget);

// A message posted to a window, delivered through Qt's queue of posted events.
QEvent::Type PostedMessageType();
class PostedMessageEvent : public QEvent {
 public:
  PostedMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
      : QEvent(PostedMessageType()), nMessage(message), nWParam(wParam), nLParam(lParam) {}
  UINT nMessage;
  WPARAM nWParam;
  LPARAM nLParam;
};

// The modal queue: input taken while a loop waits, and the wake-up when the capture changes.
bool ModalQueueActive();
bool QueueInputEvent(QWidget* pReceiver, QEvent* pEvent);
// True while DispatchMessage hands a queued input event back to Qt.
bool ReplayingInput();
void WakeModalLoop(HWND hWnd);
// A window takes the capture: wake-ups still owed to loops whose holder lost it are void.
void ForgetPendingWakes();
// The cursor confinement applied to a screen position.
QPoint ClampToClip(QPoint ptScreen);
// A message stamped now, with the cursor where it is (inside the confinement).
MSG MessageAtCursor(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The cursor a WM_SETCURSOR handler chose, applied to the widget after the handler returns.
struct CursorRequest {
  bool bActive = false;
  bool bSet = false;
  HCURSOR hCursor = nullptr;
};

}  // namespace pvui

// The inner state of a window object.
struct CWnd::Impl {
  bool bOwnsWidget = false;                  // made by this object: it goes with the object
  pvui::MessageContext* pCurrent = nullptr;  // the message being handled (innermost)
  bool bMouseTrackingBefore = false;         // restored when the object lets the widget go
};

// Gives the layer's files the object's inner state.
struct CWndAccess {
  static CWnd::Impl& Impl(const CWnd* pWnd) { return *pWnd->m_pImpl; }
  static void SetHandle(CWnd* pWnd, HWND hWnd) { pWnd->m_hWnd = hWnd; }
};
