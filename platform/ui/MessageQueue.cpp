// Posted messages and the thread's message queue of the modal loops. PostMessage queues a
// message as a posted Qt event (Qt drops it with its widget; the layer drops it for a window that
// is being destroyed). While GetMessage or PeekMessage runs, the application-wide filter takes
// mouse and key input of every widget out of Qt's handling and queues it here as MSGs; posted
// messages, timers and painting are served meanwhile as usual.
#include "platform/ui/WndInternal.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>

#include <deque>

namespace pvui {
namespace {

// One queued message and what DispatchMessage needs to hand the input back to Qt.
struct QueuedMessage {
  MSG msg{};
  QEvent::Type type = QEvent::None;
  Qt::MouseButton button = Qt::NoButton;
  Qt::MouseButtons buttons;
  Qt::KeyboardModifiers modifiers;
  QPoint ptClient;
  QPoint ptScreen;
  std::unique_ptr<QEvent> pKey;  // a copy of a key event
};

std::deque<QueuedMessage> g_queue;
int g_nWaiting = 0;    // GetMessage / PeekMessage calls taking input
int g_nReplaying = 0;  // DispatchMessage handing input back to Qt
QueuedMessage g_lastRetrieved;
// The window that held the capture when a loop last took a message: a loss of its capture while
// that loop is busy between two GetMessage calls must still wake it.
QPointer<QWidget> g_loopCaptureHolder;

DWORD MessageTime() {
  return static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch());
}

bool SameMessage(const MSG& a, const MSG& b) {
  return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam &&
         a.lParam == b.lParam && a.time == b.time;
}

void Retrieve(MSG* lpMsg, bool bRemove) {
  *lpMsg = g_queue.front().msg;
  if (!bRemove) return;
  g_lastRetrieved = std::move(g_queue.front());
  g_queue.pop_front();
}

}  // namespace

bool ModalQueueActive() {
  return g_nWaiting > 0 && g_nReplaying == 0;
}

bool ReplayingInput() {
  return g_nReplaying > 0;
}

bool QueueInputEvent(QWidget* pReceiver, QEvent* pEvent) {
  const QEvent::Type type = pEvent->type();
  switch (type) {
    case QEvent::ShortcutOverride:
      // A shortcut must not fire either: claim the key so that it comes as a key press.
      pEvent->accept();
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* pKey = static_cast<QKeyEvent*>(pEvent);
      const bool bSystem = (pKey->modifiers() & Qt::AltModifier) != 0;
      QueuedMessage queued;
      const QPoint ptCursor = ClampToClip(QCursor::pos());
      queued.msg = {pReceiver,
                    type == QEvent::KeyPress ? (bSystem ? WM_SYSKEYDOWN : WM_KEYDOWN)
                                             : (bSystem ? WM_SYSKEYUP : WM_KEYUP),
                    VirtualKeyFromQt(pKey->key()),
                    static_cast<LPARAM>(1 | (bSystem ? 1u << 29 : 0)),
                    MessageTime(),
                    {ptCursor.x(), ptCursor.y()}};
      queued.type = type;
      queued.pKey.reset(pKey->clone());
      g_queue.push_back(std::move(queued));
      pEvent->accept();
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* pMouse = static_cast<QMouseEvent*>(pEvent);
      pEvent->accept();
      const UINT message = MouseMessage(type, pMouse->button());
      if (message == 0) return true;  // other buttons are swallowed too
      // Input goes to the window holding the capture, at positions kept inside the clip.
      CWnd* pCapture = CWnd::GetCapture();
      QWidget* pTarget = pCapture != nullptr ? pCapture->GetWidget() : pReceiver;
      if (pTarget == nullptr) pTarget = pReceiver;
      QueuedMessage queued;
      queued.ptScreen = ClampToClip(pMouse->globalPosition().toPoint());
      queued.ptClient = pTarget->mapFromGlobal(queued.ptScreen);
      WPARAM nFlags = 0;
      if (pMouse->buttons() & Qt::LeftButton) nFlags |= MK_LBUTTON;
      if (pMouse->buttons() & Qt::RightButton) nFlags |= MK_RBUTTON;
      if (pMouse->modifiers() & Qt::ShiftModifier) nFlags |= MK_SHIFT;
      if (pMouse->modifiers() & Qt::ControlModifier) nFlags |= MK_CONTROL;
      queued.msg = {pTarget,       message,
                    nFlags,        PointParam(queued.ptClient),
                    MessageTime(), {queued.ptScreen.x(), queued.ptScreen.y()}};
      queued.type = type;
      queued.button = pMouse->button();
      queued.buttons = pMouse->buttons();
      queued.modifiers = pMouse->modifiers();
      g_queue.push_back(std::move(queued));
      return true;
    }
    default:
      return false;
  }
}

void WakeModalLoop(HWND hWnd) {
  const bool bHolderOfALoop = hWnd != nullptr && hWnd == g_loopCaptureHolder.data();
  if (g_nWaiting == 0 && !bHolderOfALoop) return;
  if (bHolderOfALoop) g_loopCaptureHolder = nullptr;
  QueuedMessage queued;
  const QPoint ptCursor = ClampToClip(QCursor::pos());
  queued.msg = {hWnd, WM_NULL, 0, 0, MessageTime(), {ptCursor.x(), ptCursor.y()}};
  g_queue.push_back(std::move(queued));
  if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance())
    pDispatcher->wakeUp();
}

}  // namespace pvui

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* pWidget = pvui::LiveHandle(hWnd);
  if (pWidget == nullptr || QCoreApplication::instance() == nullptr) return FALSE;
  pvui::EnsureApplicationFilter();
  QCoreApplication::postEvent(pWidget, new pvui::PostedMessageEvent(message, wParam, lParam));
  return TRUE;
}

BOOL GetMessage(MSG* lpMsg) {
  if (lpMsg == nullptr || QCoreApplication::instance() == nullptr) return FALSE;
  pvui::EnsureApplicationFilter();
  ++pvui::g_nWaiting;
  while (pvui::g_queue.empty() && !QCoreApplication::closingDown())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  --pvui::g_nWaiting;
  if (pvui::g_queue.empty()) return FALSE;
  pvui::Retrieve(lpMsg, true);
  CWnd* pCapture = CWnd::GetCapture();
  pvui::g_loopCaptureHolder = pCapture != nullptr ? pCapture->GetWidget() : nullptr;
  return TRUE;
}

BOOL PeekMessage(MSG* lpMsg, BOOL bRemove) {
  if (lpMsg == nullptr || QCoreApplication::instance() == nullptr) return FALSE;
  pvui::EnsureApplicationFilter();
  ++pvui::g_nWaiting;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  --pvui::g_nWaiting;
  if (pvui::g_queue.empty()) return FALSE;
  pvui::Retrieve(lpMsg, bRemove != FALSE);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr) return 0;
  QWidget* pWidget = pvui::LiveHandle(lpMsg->hwnd);
  if (pWidget == nullptr) return 0;
  pvui::QueuedMessage& last = pvui::g_lastRetrieved;
  if (last.type == QEvent::None || !pvui::SameMessage(last.msg, *lpMsg))
    return SendMessage(pWidget, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
  // Input taken from Qt goes back through Qt, so that the window's translation and, where the
  // window leaves it to default processing, the widget's own handling see it.
  pvui::QtEntryScope scope;
  ++pvui::g_nReplaying;
  if (last.pKey != nullptr) {
    QCoreApplication::sendEvent(pWidget, last.pKey.get());
  } else {
    QMouseEvent event(last.type, QPointF(last.ptClient), QPointF(last.ptScreen), last.button,
                      last.buttons, last.modifiers);
    QCoreApplication::sendEvent(pWidget, &event);
  }
  --pvui::g_nReplaying;
  last = pvui::QueuedMessage();
  return 0;
}
