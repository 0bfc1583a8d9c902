// Posted messages and the thread's message queue of the modal loops. PostMessage queues a
// message as a posted Qt event (Qt drops it with its widget; the layer drops it for a window that
// is being destroyed). While GetMessage or PeekMessage runs, the application-wide filter takes
// mouse and key input of every widget out of Qt's handling and queues it here as MSGs; posted
// messages, timers and painting are served meanwhile as usual. Only input of the event loop the
// wait was entered from is taken: a dialog, message box or menu that a timer opens meanwhile runs
// an event loop of its own and gets its input from Qt. Loops nest (a handler called by
// DispatchMessage may run one), so each loop has its own part of the queue; what a loop left
// there when control went back to Qt is handed to its widgets then.
#include "platform/ui/kernel/UiThreadState_p.h"
#include "platform/ui/kernel/VirtualKeys_p.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>

#include <algorithm>
#include <deque>

namespace pvui {
namespace {

ModalQueue& Queue() {
  return ThreadState().queue;
}

int QtLevel() {
  return QThread::currentThread()->loopLevel();
}

LoopRecord& Loop(size_t nDepth) {
  std::deque<LoopRecord>& loops = Queue().loops;
  while (loops.size() <= nDepth) loops.emplace_back();
  return loops[nDepth];
}

// Keeps a frame on the stack for the length of a call.
class FrameScope {
 public:
  FrameScope(bool bWait, bool bReplay) { Queue().frames.push_back({bWait, bReplay, QtLevel()}); }
  ~FrameScope() {
    std::vector<Frame>& frames = Queue().frames;
    PV_ASSERT(!frames.empty());
    frames.pop_back();
  }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;
};

// The frame that decides where input goes now: the innermost one, while Qt runs the event loop
// it was entered from.
const Frame* RoutingFrame() {
  const std::vector<Frame>& frames = Queue().frames;
  if (frames.empty() || frames.back().nQtLevel != QtLevel()) return nullptr;
  return &frames.back();
}

DWORD MessageTime() {
  return static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch());
}

bool SameMessage(const MSG& a, const MSG& b) {
  return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam &&
         a.lParam == b.lParam && a.time == b.time;
}

std::deque<QueuedMessage>::iterator FirstFor(size_t nDepth) {
  std::deque<QueuedMessage>& messages = Queue().messages;
  return std::find_if(messages.begin(), messages.end(),
                      [nDepth](const QueuedMessage& queued) { return queued.nDepth == nDepth; });
}

bool HasMessageFor(size_t nDepth) {
  return FirstFor(nDepth) != Queue().messages.end();
}

void PushWake(size_t nDepth, HWND hWnd) {
  QueuedMessage queued;
  queued.msg = MessageAtCursor(hWnd, WM_NULL, 0, 0);
  queued.nDepth = nDepth;
  Queue().messages.push_back(std::move(queued));
  if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance())
    pDispatcher->wakeUp();
}

// Input a loop left behind goes to the widget Qt gave it to, now, as Qt would have delivered it;
// input of a widget that is gone is dropped, and so are wake-ups.
void HandBack(QueuedMessage& queued) {
  QWidget* pReceiver = queued.receiver.data();
  if (pReceiver == nullptr || IsDestroying(pReceiver)) return;
  if (queued.pKey != nullptr) {
    QCoreApplication::sendEvent(pReceiver, queued.pKey.get());
  } else if (queued.type != QEvent::None) {
    QMouseEvent event(queued.type, queued.ptReceiverLocal, queued.ptReceiverScreen, queued.button,
                      queued.buttons, queued.modifiers);
    QCoreApplication::sendEvent(pReceiver, &event);
  }
}

// A loop of depth d has ended when control is back in the Qt event loop it ran in (or an outer
// one) and none of its calls is running.
void ReturnAbandonedInput() {
  const int nLevel = QtLevel();
  ModalQueue& queue = Queue();
  for (size_t nDepth = queue.frames.size(); nDepth < queue.loops.size(); ++nDepth) {
    LoopRecord& loop = queue.loops[nDepth];
    if (!loop.bInUse || nLevel > loop.nQtLevel) continue;
    std::deque<QueuedMessage> left;
    for (auto it = queue.messages.begin(); it != queue.messages.end();) {
      if (it->nDepth == nDepth) {
        left.push_back(std::move(*it));
        it = queue.messages.erase(it);
      } else {
        ++it;
      }
    }
    loop = LoopRecord();
    for (QueuedMessage& queued : left) HandBack(queued);
  }
}

// Looks for ended loops once control is back in Qt: at the next posted events, and whenever
// Qt is about to wait (a nested event loop that was running then may have ended since).
class CLoopWatcher : public QObject {
 public:
  static QEvent::Type CheckType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  bool event(QEvent* pEvent) override {
    if (pEvent->type() != CheckType()) return QObject::event(pEvent);
    Queue().bCheckPosted = false;
    ReturnAbandonedInput();
    return true;
  }
};

QObject* Watcher() {
  std::unique_ptr<QObject>& pWatcher = Queue().pWatcher;
  if (pWatcher == nullptr) {
    pWatcher = std::make_unique<CLoopWatcher>();
    if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance())
      QObject::connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, pWatcher.get(), [] {
        if (!Queue().loops.empty()) ReturnAbandonedInput();
      });
  }
  return pWatcher.get();
}

void PostLoopCheck() {
  ModalQueue& queue = Queue();
  if (queue.bCheckPosted) return;
  queue.bCheckPosted = true;
  QCoreApplication::postEvent(Watcher(), new QEvent(CLoopWatcher::CheckType()));
}

// Starts a wait of the loop at the current depth; false without an application.
bool EnterWait(MSG* lpMsg, size_t* pnDepth) {
  if (lpMsg == nullptr || QCoreApplication::instance() == nullptr) return false;
  EnsureApplicationFilter();
  Watcher();
  *pnDepth = Queue().frames.size();
  LoopRecord& loop = Loop(*pnDepth);
  loop.bInUse = true;
  loop.nQtLevel = QtLevel();
  return true;
}

void Retrieve(size_t nDepth, MSG* lpMsg, bool bRemove) {
  auto it = FirstFor(nDepth);
  PV_ASSERT(it != Queue().messages.end());
  *lpMsg = it->msg;
  if (!bRemove) return;
  Loop(nDepth).lastRetrieved = std::move(*it);
  Queue().messages.erase(it);
}

}  // namespace

bool ModalQueueActive() {
  const Frame* pFrame = RoutingFrame();
  return pFrame != nullptr && pFrame->bWait;
}

bool ReplayingInput() {
  const Frame* pFrame = RoutingFrame();
  return pFrame != nullptr && pFrame->bReplay;
}

bool QueueInputEvent(QWidget* pReceiver, QEvent* pEvent) {
  const QEvent::Type type = pEvent->type();
  ModalQueue& queue = Queue();
  PV_ASSERT(!queue.frames.empty());  // only a waiting loop takes input
  const size_t nDepth = queue.frames.size() - 1;
  switch (type) {
    case QEvent::ShortcutOverride:
      // A shortcut must not fire either: claim the key so that it comes as a key press.
      pEvent->accept();
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // The same message the window's own translation makes of the key.
      auto* pKey = static_cast<QKeyEvent*>(pEvent);
      QueuedMessage queued;
      queued.msg = MessageAtCursor(pReceiver, KeyMessage(pKey), VirtualKeyFromQt(pKey->key()),
                                   KeyParam(pKey));
      queued.nDepth = nDepth;
      queued.type = type;
      queued.receiver = pReceiver;
      queued.pKey.reset(pKey->clone());
      queue.messages.push_back(std::move(queued));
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
      queued.msg = {pTarget,
                    message,
                    MouseKeyFlags(pMouse->buttons(), pMouse->modifiers()),
                    PointParam(queued.ptClient),
                    MessageTime(),
                    {queued.ptScreen.x(), queued.ptScreen.y()}};
      queued.nDepth = nDepth;
      queued.type = type;
      queued.receiver = pReceiver;
      queued.button = pMouse->button();
      queued.buttons = pMouse->buttons();
      queued.modifiers = pMouse->modifiers();
      queued.ptReceiverLocal = pMouse->position();
      queued.ptReceiverScreen = pMouse->globalPosition();
      queue.messages.push_back(std::move(queued));
      return true;
    }
    default:
      return false;
  }
}

void WakeModalLoop(HWND hWnd) {
  // The loop whose capture holder lost the capture: woken now when it waits, at its next wait
  // when the loss comes from a message it is dispatching. A loss with no call of the loop
  // running comes from the loop's own code, which knows of it, or from code after the loop has
  // ended: no wake-up is owed then, and none may reach the next, unrelated loop.
  ModalQueue& queue = Queue();
  for (size_t nDepth = 0; hWnd != nullptr && nDepth < queue.loops.size(); ++nDepth) {
    LoopRecord& loop = queue.loops[nDepth];
    if (loop.captureHolder.data() != hWnd) continue;
    loop.captureHolder = nullptr;
    if (nDepth >= queue.frames.size()) continue;
    if (queue.frames[nDepth].bWait) {
      PushWake(nDepth, hWnd);
    } else {
      loop.bWakePending = true;
      loop.wakeWnd = static_cast<QWidget*>(hWnd);
    }
    return;
  }
  // Any other change of the capture wakes the innermost waiting loop.
  for (size_t nDepth = queue.frames.size(); nDepth-- > 0;) {
    if (queue.frames[nDepth].bWait) {
      PushWake(nDepth, hWnd);
      return;
    }
  }
}

MSG MessageAtCursor(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const QPoint ptCursor = ClampToClip(QCursor::pos());
  return MSG{hWnd, message, wParam, lParam, MessageTime(), {ptCursor.x(), ptCursor.y()}};
}

QPoint ClampToClip(QPoint pt) {
  const std::optional<RECT>& clip = ThreadState().cursor.clip;
  if (!clip) return pt;
  const RECT& r = *clip;
  // Right and bottom are exclusive; an empty rectangle holds the pointer at its corner.
  const long long nRight = std::max<long long>(r.left, static_cast<long long>(r.right) - 1);
  const long long nBottom = std::max<long long>(r.top, static_cast<long long>(r.bottom) - 1);
  return QPoint(static_cast<int>(std::clamp<long long>(pt.x(), r.left, nRight)),
                static_cast<int>(std::clamp<long long>(pt.y(), r.top, nBottom)));
}

void ForgetPendingWakes() {
  for (LoopRecord& loop : Queue().loops) {
    loop.bWakePending = false;
    loop.wakeWnd = nullptr;
  }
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
  size_t nDepth = 0;
  if (!pvui::EnterWait(lpMsg, &nDepth)) return FALSE;
  pvui::LoopRecord& loop = pvui::Loop(nDepth);
  if (loop.bWakePending) {
    loop.bWakePending = false;
    *lpMsg = pvui::MessageAtCursor(loop.wakeWnd.data(), WM_NULL, 0, 0);
    loop.wakeWnd = nullptr;
    return TRUE;
  }
  {
    pvui::FrameScope frame(true, false);
    while (!pvui::HasMessageFor(nDepth) && !QCoreApplication::closingDown())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  if (!pvui::HasMessageFor(nDepth)) return FALSE;
  pvui::Retrieve(nDepth, lpMsg, true);
  CWnd* pCapture = CWnd::GetCapture();
  pvui::Loop(nDepth).captureHolder = pCapture != nullptr ? pCapture->GetWidget() : nullptr;
  pvui::PostLoopCheck();
  return TRUE;
}

BOOL PeekMessage(MSG* lpMsg, BOOL bRemove) {
  size_t nDepth = 0;
  if (!pvui::EnterWait(lpMsg, &nDepth)) return FALSE;
  {
    pvui::FrameScope frame(true, false);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  pvui::PostLoopCheck();
  if (!pvui::HasMessageFor(nDepth)) return FALSE;
  pvui::Retrieve(nDepth, lpMsg, bRemove != FALSE);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr) return 0;
  QWidget* pWidget = pvui::LiveHandle(lpMsg->hwnd);
  if (pWidget == nullptr) return 0;
  // The input the loop of this depth took last, moved here: a loop run by the handler takes
  // messages of its own meanwhile.
  pvui::ModalQueue& queue = pvui::Queue();
  const size_t nDepth = queue.frames.size();
  pvui::QueuedMessage replay;
  if (nDepth < queue.loops.size()) {
    pvui::QueuedMessage& last = queue.loops[nDepth].lastRetrieved;
    if (last.type != QEvent::None && pvui::SameMessage(last.msg, *lpMsg)) replay = std::move(last);
    last = pvui::QueuedMessage();
  }
  if (replay.type == QEvent::None) {
    pvui::FrameScope frame(false, false);
    return SendMessage(pWidget, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
  }
  // Input taken from Qt goes back through Qt, so that the window's translation and, where the
  // window leaves it to default processing, the widget's own handling see it.
  {
    pvui::QtEntryScope scope;
    pvui::FrameScope frame(false, true);
    if (replay.pKey != nullptr) {
      QCoreApplication::sendEvent(pWidget, replay.pKey.get());
    } else {
      QMouseEvent event(replay.type, QPointF(replay.ptClient), QPointF(replay.ptScreen),
                        replay.button, replay.buttons, replay.modifiers);
      QCoreApplication::sendEvent(pWidget, &event);
    }
  }
  pvui::PostLoopCheck();
  return 0;
}
