// All the state the window layer keeps, in one object: the window registry's tables, the window
// objects alive, how deep Qt's delivery and message handling run, the keyboard and mouse state of
// the input being handled, the keys on their way, the capture, the timer that fires, the modal
// loops' queue, the cursor's confinement and shape, the replaceable services, and the Qt objects
// the layer installs. Widgets live on the thread of the application object, and so does the
// layer: there is one such object, ThreadState(), and a checked build stops a call from any other
// thread. The kernel's files reach their part through it and keep no state of their own; gdi/
// keeps the cursor's here. What stays in the later layers is theirs alone: settings any thread may
// change (the font catalog, the double-byte override, the resource module, as atomics), caches
// (stock objects, icons and cursors per module, the installed faces) and the menu registry.
#pragma once

#include "platform/com/Assert.h"
#include "platform/ui/kernel/Services.h"
#include "platform/ui/kernel/Wnd_p.h"

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QTimer;

namespace pvui {

// ---- the modal loops' queue (MessageQueue.cpp)

// One queued message and what is needed to hand the input back to Qt.
struct QueuedMessage {
  MSG msg{};
  size_t nDepth = 0;  // the loop it was taken for
  QEvent::Type type = QEvent::None;
  QPointer<QWidget> receiver;  // the widget Qt delivered the input to
  Qt::MouseButton button = Qt::NoButton;
  Qt::MouseButtons buttons;
  Qt::KeyboardModifiers modifiers;
  QPoint ptClient;  // at the message's window, inside the cursor clip
  QPoint ptScreen;
  QPointF ptReceiverLocal;  // as Qt delivered it
  QPointF ptReceiverScreen;
  std::unique_ptr<QEvent> pKey;  // a copy of a key event
};

// A GetMessage or PeekMessage waiting, or a DispatchMessage running, innermost last. Its index is
// the depth of the loop it belongs to: a loop run from inside one of them is one deeper.
struct Frame {
  bool bWait = false;
  bool bReplay = false;  // handing a queued input event back to Qt
  int nQtLevel = 0;      // the Qt event loop it runs in
};

// What the layer keeps of the loop of one depth.
struct LoopRecord {
  bool bInUse = false;
  int nQtLevel = 0;
  QueuedMessage lastRetrieved;
  // The window that held the capture when the loop last took a message: a loss of its capture
  // while the loop dispatches a message must still wake its next GetMessage.
  QPointer<QWidget> captureHolder;
  bool bWakePending = false;
  QPointer<QWidget> wakeWnd;  // a window destroyed meanwhile gives a wake-up without a window
};

struct ModalQueue {
  std::deque<QueuedMessage> messages;
  std::vector<Frame> frames;
  std::deque<LoopRecord> loops;       // by depth; a deque keeps references while it grows
  bool bCheckPosted = false;          // a look for ended loops is posted
  std::unique_ptr<QObject> pWatcher;  // looks for ended loops once control is back in Qt
};

// ---- input (ApplicationFilter.cpp, KeyTranslation.cpp, MouseTranslation.cpp)

// The keyboard and mouse as the input being handled has them (GetKeyState), and the widget that
// lost the focus last (the other side of WM_SETFOCUS).
struct InputState {
  Qt::KeyboardModifiers modifiers;
  Qt::MouseButtons buttons;  // as the last mouse event had them
  QPointer<QWidget> lastFocusOut;
};

// A key on its way. Qt asks the focus widget whether a shortcut may take the key
// (ShortcutOverride, passed on to the parents) before it delivers the press, and fires a
// button's mnemonic without a press at all; the layer offers the key to the window chain at the
// first of the two it sees and keeps the answer for the other.
struct KeyJourney {
  Delivery state = Delivery::kOffered;  // offered (let pass) or consumed by the chain
  QPointer<QWidget> widget;             // the focus widget it was offered at
  const QEvent* pEvent = nullptr;       // the shortcut question, while Qt passes it to the parents
  int nKey = 0;
  Qt::KeyboardModifiers modifiers;
};

struct KeyJourneys {
  // The key whose shortcut question its chain has answered, until its press or release comes.
  std::optional<KeyJourney> asked;
  // Presses the layer delivers through Qt now, innermost last (a handler may type keys itself).
  std::vector<const QEvent*> delivering;
};

// ---- the cursor (gdi/Cursor.cpp keeps its confinement and shape here)

struct CursorState {
  // The rectangle ClipCursor set: the windowing system cannot confine the pointer, so the
  // positions the layer reports are kept inside it.
  std::optional<RECT> clip;
  HCURSOR hCurrent = nullptr;
  CursorRequest* pRequest = nullptr;  // WM_SETCURSOR is being handled: SetCursor answers it
};

// ---- control ids (ControlIds.cpp)
// The id of every widget that carries one, both ways; kept once pWatcher exists (it hears of the
// widgets' ends).
struct ControlIdIndex {
  std::unordered_map<const QWidget*, int> idOf;
  std::unordered_multimap<int, QWidget*> byId;
  std::unique_ptr<QObject> pWatcher;
};

struct UiThreadState {
  // The window registry: a record per widget the layer has seen, dropped when the widget goes.
  std::unordered_map<const QWidget*, std::unique_ptr<WidgetRecord>> records;
  std::unique_ptr<QObject> pDestroyedWatcher;  // hears of every recorded widget's end

  // Window objects alive, each with a serial number, so that the message path notices an object
  // that a handler deleted (and a new object that happens to reuse its address).
  std::unordered_map<const CWnd*, unsigned long long> liveObjects;
  unsigned long long nNextSerial = 1;
  // Calls that came in from Qt's event delivery, and messages being handled: while either runs,
  // a widget may be on the stack below and is not deleted at once.
  int nQtEntries = 0;
  int nHandlerDepth = 0;

  // Message translation: the filters and what they track.
  std::unique_ptr<QObject> pWidgetTranslator;
  std::unique_ptr<QObject> pApplicationFilter;  // installed on the application once it exists
  InputState input;
  KeyJourneys keys;
  ControlIdIndex controlIds;
  std::vector<const QEvent*> eventsInQtHandling;  // handed to Qt by default processing

  QPointer<QWidget> capture;       // the window holding the mouse capture
  QTimer* pFiringTimer = nullptr;  // the timer whose WM_TIMER is being handled
  int nOwnerHops = 0;              // how far a command has travelled up the owner chain
  ModalQueue queue;
  CursorState cursor;
  IUiServices* pServices = nullptr;               // set by SetUiServices
  std::unique_ptr<IUiServices> pDefaultServices;  // the Qt defaults, made on first use
};

// The layer's state. Made at first use and never destroyed: window objects and widgets that
// outlive main (the desktop's object, a test's static widget) still reach it at exit.
UiThreadState& ThreadState();

}  // namespace pvui
