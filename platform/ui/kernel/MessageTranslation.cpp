// Translation of the Qt events the system handles into messages. An event filter on every
// attached widget (and on the viewport of a scrolling one) turns its events into messages for
// its window object; what the handler leaves to default processing gets Qt's own handling, the
// rest is consumed. An application-wide filter delivers posted messages, asks PreTranslateMessage
// of the window chain before a key reaches its widget, and feeds the modal loops' queue.
#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/kernel/UiThreadState_p.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pvui {
namespace {

constexpr const char* kButtonConnectedProperty = "pvClickConnected";

// Key codes of the punctuation keys.
constexpr UINT kVkOem1 = 0xBA;  // ; :
constexpr UINT kVkOemPlus = 0xBB;
constexpr UINT kVkOemComma = 0xBC;
constexpr UINT kVkOemMinus = 0xBD;
constexpr UINT kVkOemPeriod = 0xBE;
constexpr UINT kVkOem2 = 0xBF;  // / ?
constexpr UINT kVkOem3 = 0xC0;  // ` ~
constexpr UINT kVkOem4 = 0xDB;  // [ {
constexpr UINT kVkOem5 = 0xDC;  // \ |
constexpr UINT kVkOem6 = 0xDD;  // ] }
constexpr UINT kVkOem7 = 0xDE;  // ' "

// WM_SETCURSOR for the window under the mouse; a handler's cursor is put on the widget.
void SendSetCursor(CWnd* pWnd, QWidget* pTarget, QWidget* pSource, LRESULT nHitTest,
                   UINT nMouseMessage) {
  CursorRequest request;
  request.bActive = true;
  CursorRequest*& pCurrent = ThreadState().cursor.pRequest;
  CursorRequest* pPrevious = pCurrent;
  pCurrent = &request;
  QPointer<QWidget> guard(pSource);
  LRESULT bHandled =
      CallWindowProc(pWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(pTarget),
                     MAKELPARAM(static_cast<WORD>(nHitTest), static_cast<WORD>(nMouseMessage)));
  PV_ASSERT(pCurrent == &request);
  pCurrent = pPrevious;
  if (bHandled == 0 || !request.bSet || !guard) return;
  if (request.hCursor != nullptr)
    guard->setCursor(*static_cast<QCursor*>(request.hCursor));
  else
    guard->unsetCursor();
}

// A press on what a top-level window calls its caption moves the window, as the window system's
// own caption would. False where the platform does not let a program start the move.
bool StartCaptionMove(QWidget* pTarget) {
  QWindow* pWindow = pTarget->isWindow() ? pTarget->windowHandle() : nullptr;
  return pWindow != nullptr && pWindow->startSystemMove();
}

bool TranslateMouse(CWnd* pWnd, QWidget* pTarget, QWidget* pSource, QMouseEvent* pEvent) {
  InputState& input = ThreadState().input;
  input.modifiers = pEvent->modifiers();
  input.buttons = pEvent->buttons();
  const UINT message = MouseMessage(pEvent->type(), pEvent->button());
  if (message == 0) return false;
  const QPoint ptScreen = pEvent->globalPosition().toPoint();
  const QPoint ptClient = pTarget->mapFromGlobal(ptScreen);
  LRESULT nHitTest = HTCLIENT;
  if (message != WM_LBUTTONUP && message != WM_RBUTTONUP) {
    nHitTest = CallWindowProc(pWnd, WM_NCHITTEST, 0, PointParam(ptScreen));
    if ((pWnd = CWnd::FromHandlePermanent(pTarget)) == nullptr) return true;
    SendSetCursor(pWnd, pTarget, pSource, nHitTest, message);
    if ((pWnd = CWnd::FromHandlePermanent(pTarget)) == nullptr) return true;
    if (message == WM_LBUTTONDOWN && nHitTest == HTCAPTION && StartCaptionMove(pTarget))
      return true;
  }
  if (message == WM_LBUTTONDBLCLK && nHitTest != HTCLIENT)
    return QtEventDone(SendEventMessage(pWnd, pSource, pEvent, WM_NCLBUTTONDBLCLK,
                                        static_cast<WPARAM>(nHitTest), PointParam(ptScreen)));
  return QtEventDone(SendEventMessage(pWnd, pSource, pEvent, message,
                                      MouseKeyFlags(pEvent->buttons(), pEvent->modifiers()),
                                      PointParam(ptClient)));
}

bool TranslateKey(CWnd* pWnd, QWidget* pTarget, QKeyEvent* pEvent) {
  ThreadState().input.modifiers = pEvent->modifiers();
  const UINT nVirtKey = VirtualKeyFromQt(pEvent->key());
  const bool bSystem = IsSystemKey(pEvent);
  // A key without a code of its own (a letter of another alphabet, say) only types.
  if (nVirtKey != 0) {
    if (QtEventDone(SendEventMessage(pWnd, pTarget, pEvent, bSystem ? WM_SYSKEYDOWN : WM_KEYDOWN,
                                     nVirtKey, KeyParam(pEvent), true)))
      return true;
    if ((pWnd = CWnd::FromHandlePermanent(pTarget)) == nullptr) return true;
  }
  // The character the key types, when key-down was left to default processing.
  const QString text = pEvent->text();
  if (bSystem || text.isEmpty()) return false;
  return QtEventDone(SendEventMessage(pWnd, pTarget, pEvent, WM_CHAR, text.at(0).unicode(),
                                      KeyParam(pEvent), true));
}

// The windowing system restores a maximized window itself (its caption's double click, its
// restore button); the window hears it as the system's restore command.
bool TranslateRestore(CWnd* pWnd, QWidget* pTarget, QWindowStateChangeEvent* pEvent) {
  const Qt::WindowStates now = pTarget->windowState();
  if (!pTarget->isWindow() || !(pEvent->oldState() & Qt::WindowMaximized) ||
      (now & (Qt::WindowMaximized | Qt::WindowMinimized)))
    return false;
  WidgetRecord* pRecord = FindRecord(pTarget);
  pRecord->bRestoringFromMaximized = true;
  QPointer<QWidget> guard(pTarget);
  CallWindowProc(pWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  if (guard && (pRecord = FindRecord(pTarget)) != nullptr) pRecord->bRestoringFromMaximized = false;
  return false;
}

// An activated top-level window hears that it has the focus, once, even though Qt gives the
// keyboard to one of its children; Qt's own activation handling goes on.
bool TranslateActivation(CWnd* pWnd, QWidget* pTarget, bool bActive) {
  WidgetRecord* pRecord = FindRecord(pTarget);
  if (!pTarget->isWindow() || pRecord->bActivationFocusSent == bActive) return false;
  pRecord->bActivationFocusSent = bActive;
  if (!bActive) return false;
  QWidget* pOld = ThreadState().input.lastFocusOut.data();
  CallWindowProc(pWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(pOld != pTarget ? pOld : nullptr), 0);
  return false;
}

bool TranslateEvent(CWnd* pWnd, QWidget* pTarget, QWidget* pSource, QEvent* pEvent) {
  switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return TranslateMouse(pWnd, pTarget, pSource, static_cast<QMouseEvent*>(pEvent));
    case QEvent::ContextMenu: {
      auto* pMenu = static_cast<QContextMenuEvent*>(pEvent);
      ThreadState().input.modifiers = pMenu->modifiers();
      return QtEventDone(SendEventMessage(pWnd, pSource, pEvent, WM_CONTEXTMENU,
                                          reinterpret_cast<WPARAM>(pTarget),
                                          PointParam(pMenu->globalPos())));
    }
    default:
      break;
  }
  if (pSource != pTarget) return false;  // the viewport's other events are the widget's own
  switch (pEvent->type()) {
    case QEvent::KeyPress:
      return TranslateKey(pWnd, pTarget, static_cast<QKeyEvent*>(pEvent));
    case QEvent::Resize: {
      QPointer<QWidget> guard(pTarget);
      bool bConsumed = ReportSize(pWnd, pTarget, pEvent);
      WidgetRecord* pRecord = guard ? FindRecord(pTarget) : nullptr;
      if (pRecord != nullptr && pRecord->nInSetWindowPos == 0)
        ReportPositionChanged(CWnd::FromHandlePermanent(pTarget), pTarget,
                              SWP_NOMOVE | SWP_NOZORDER);
      return bConsumed;
    }
    case QEvent::Move: {
      WidgetRecord* pRecord = FindRecord(pTarget);
      if (pRecord != nullptr && pRecord->nInSetWindowPos == 0)
        ReportPositionChanged(pWnd, pTarget, SWP_NOSIZE | SWP_NOZORDER);
      return false;
    }
    case QEvent::FocusIn: {
      WidgetRecord* pRecord = FindRecord(pTarget);
      if (pRecord->bActivationFocusSent &&
          static_cast<QFocusEvent*>(pEvent)->reason() == Qt::ActiveWindowFocusReason)
        return false;  // its activation has told it already
      QWidget* pOld = ThreadState().input.lastFocusOut.data();
      return QtEventDone(
          SendEventMessage(pWnd, pTarget, pEvent, WM_SETFOCUS,
                           reinterpret_cast<WPARAM>(pOld != pTarget ? pOld : nullptr), 0));
    }
    case QEvent::WindowActivate:
      return TranslateActivation(pWnd, pTarget, true);
    case QEvent::WindowDeactivate:
      return TranslateActivation(pWnd, pTarget, false);
    case QEvent::FocusOut: {
      QWidget* pNew = QApplication::focusWidget();
      return QtEventDone(
          SendEventMessage(pWnd, pTarget, pEvent, WM_KILLFOCUS,
                           reinterpret_cast<WPARAM>(pNew != pTarget ? pNew : nullptr), 0));
    }
    case QEvent::Close:
      // Default processing of WM_CLOSE destroys the window; Qt's own close never runs.
      SendEventMessage(pWnd, pTarget, pEvent, WM_CLOSE, 0, 0);
      pEvent->ignore();
      return true;
    case QEvent::Paint:
      return QtEventDone(SendEventMessage(pWnd, pTarget, pEvent, WM_PAINT, 0, 0));
    case QEvent::Hide:
      ForgetCaptureOf(pTarget);
      return false;
    case QEvent::WindowStateChange:
      return TranslateRestore(pWnd, pTarget, static_cast<QWindowStateChangeEvent*>(pEvent));
    default:
      return false;
  }
}

class CWidgetTranslator : public QObject {
 public:
  bool eventFilter(QObject* pObject, QEvent* pEvent) override {
    if (!pObject->isWidgetType()) return false;
    const std::vector<const QEvent*>& inQt = ThreadState().eventsInQtHandling;
    if (std::find(inQt.begin(), inQt.end(), pEvent) != inQt.end())
      return false;  // default processing of its own message is handing it to Qt
    auto* pSource = static_cast<QWidget*>(pObject);
    QWidget* pTarget = pSource;
    WidgetRecord* pRecord = FindRecord(pSource);
    if (pRecord == nullptr || pRecord->pPermanent == nullptr) {
      auto* pArea = qobject_cast<QAbstractScrollArea*>(pSource->parentWidget());
      if (pArea == nullptr || pArea->viewport() != pSource) return false;
      pTarget = pArea;
      pRecord = FindRecord(pArea);
    }
    if (pRecord == nullptr || pRecord->pPermanent == nullptr || pRecord->bDestroying) return false;
    QtEntryScope scope;
    return TranslateEvent(pRecord->pPermanent, pTarget, pSource, pEvent);
  }
};

QObject* WidgetTranslator() {
  std::unique_ptr<QObject>& pTranslator = ThreadState().pWidgetTranslator;
  if (pTranslator == nullptr) pTranslator = std::make_unique<CWidgetTranslator>();
  return pTranslator.get();
}

bool HasWindowObjectInChain(QWidget* pWidget) {
  for (QWidget* p = pWidget; p != nullptr; p = p->isWindow() ? nullptr : p->parentWidget())
    if (CWnd::FromHandlePermanent(p) != nullptr) return true;
  return false;
}

bool SameKey(const KeyJourney& journey, const QKeyEvent* pKey) {
  return journey.nKey == pKey->key() && journey.modifiers == pKey->modifiers();
}

// Offers a key to the window and the windows above it as the key message it will become:
// consumed when one of them takes it, else offered (let pass). *pbGone tells that the widget
// went meanwhile.
Delivery OfferToChain(QWidget* pWidget, QKeyEvent* pKey, bool* pbGone) {
  QPoint ptCursor = ClampToClip(QCursor::pos());
  MSG msg{pWidget,
          IsSystemKey(pKey) ? WM_SYSKEYDOWN : WM_KEYDOWN,
          VirtualKeyFromQt(pKey->key()),
          KeyParam(pKey),
          static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch()),
          {ptCursor.x(), ptCursor.y()}};
  QtEntryScope scope;
  QPointer<QWidget> guard(pWidget);
  const bool bConsumed = PreTranslateThroughParents(pWidget, &msg);
  *pbGone = guard.isNull();
  return bConsumed ? Delivery::kConsumed : Delivery::kOffered;
}

// Qt asks the focus widget whether a shortcut may take the key (and passes the question on to
// the parents): its window chain is asked first, and its answer kept for the press that follows.
// A consumed key is claimed from the shortcuts, so that its press comes and is swallowed.
bool OfferShortcutOverride(QWidget* pWidget, QKeyEvent* pKey) {
  std::optional<KeyJourney>& asked = ThreadState().keys.asked;
  if (asked && asked->pEvent == pKey && SameKey(*asked, pKey) && asked->widget != nullptr &&
      asked->widget != pWidget && pWidget->isAncestorOf(asked->widget))
    return false;  // the same question passed on to a parent: answered already
  asked.reset();
  if (!HasWindowObjectInChain(pWidget) || VirtualKeyFromQt(pKey->key()) == 0) return false;
  bool bGone = false;
  const Delivery state = OfferToChain(pWidget, pKey, &bGone);
  if (!bGone) asked = KeyJourney{state, pWidget, pKey, pKey->key(), pKey->modifiers()};
  switch (state) {
    case Delivery::kConsumed:
      pKey->accept();
      return true;
    case Delivery::kOffered:
      return false;  // a shortcut may still take it
    case Delivery::kDelivered:
    case Delivery::kDefaulted:
      break;
  }
  PV_ASSERT(!"a window chain either consumes a key or lets it pass");
  return false;
}

// Where a key press stands when Qt delivers it to pWidget. The answer its window chain gave to
// the shortcut question at the same widget holds (the chain is asked once per key); a key that
// was not asked is offered now.
Delivery PressState(QWidget* pWidget, QKeyEvent* pKey) {
  KeyJourneys& keys = ThreadState().keys;
  if (std::find(keys.delivering.begin(), keys.delivering.end(), pKey) != keys.delivering.end())
    return Delivery::kDelivered;
  const std::optional<KeyJourney> asked = std::exchange(keys.asked, std::nullopt);
  const bool bAsked = asked && SameKey(*asked, pKey) && asked->widget == pWidget;
  if (bAsked && asked->state == Delivery::kConsumed) return Delivery::kConsumed;
  if (!HasWindowObjectInChain(pWidget)) return Delivery::kDefaulted;
  if (bAsked) return asked->state;
  if (VirtualKeyFromQt(pKey->key()) == 0) return Delivery::kDefaulted;
  bool bGone = false;
  const Delivery state = OfferToChain(pWidget, pKey, &bGone);
  return bGone ? Delivery::kConsumed : state;
}

// The layer delivers a key press that its window chain let pass through Qt itself, so that Qt's
// propagation of it to the parents does not ask the chain again.
void DeliverKey(QWidget* pWidget, QKeyEvent* pKey) {
  std::vector<const QEvent*>& delivering = ThreadState().keys.delivering;
  QtEntryScope scope;
  delivering.push_back(pKey);
  QCoreApplication::instance()->notify(pWidget, pKey);
  // Deliveries nest (a handler may type keys of its own), each inside the one before.
  PV_ASSERT(!delivering.empty() && delivering.back() == pKey);
  delivering.pop_back();
}

bool OfferKeyPress(QWidget* pWidget, QKeyEvent* pKey) {
  switch (PressState(pWidget, pKey)) {
    case Delivery::kDelivered:  // the layer's own delivery passing it on to the parents
    case Delivery::kDefaulted:  // no window object wants it: Qt's alone
      return false;
    case Delivery::kConsumed:
      pKey->accept();
      return true;
    case Delivery::kOffered:
      DeliverKey(pWidget, pKey);
      pKey->accept();
      return true;
  }
  return false;
}

class CApplicationFilter : public QObject {
 public:
  bool eventFilter(QObject* pObject, QEvent* pEvent) override {
    const QEvent::Type type = pEvent->type();
    if (type == PostedMessageType()) {
      DeliverPosted(pObject, static_cast<PostedMessageEvent*>(pEvent));
      return true;
    }
    if (!pObject->isWidgetType()) return false;
    auto* pWidget = static_cast<QWidget*>(pObject);
    InputState& input = ThreadState().input;
    switch (type) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        input.modifiers = static_cast<QKeyEvent*>(pEvent)->modifiers();
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        input.modifiers = static_cast<QMouseEvent*>(pEvent)->modifiers();
        input.buttons = static_cast<QMouseEvent*>(pEvent)->buttons();
        break;
      case QEvent::FocusOut:
        input.lastFocusOut = pWidget;
        break;
      case QEvent::Polish:
        if (qobject_cast<QAbstractButton*>(pWidget) != nullptr) ConnectButton(pWidget);
        break;
      default:
        break;
    }
    if (ReplayingInput()) return false;
    if (ModalQueueActive() && QueueInputEvent(pWidget, pEvent)) return true;
    switch (type) {
      case QEvent::ShortcutOverride:
        return OfferShortcutOverride(pWidget, static_cast<QKeyEvent*>(pEvent));
      case QEvent::KeyPress:
        return OfferKeyPress(pWidget, static_cast<QKeyEvent*>(pEvent));
      case QEvent::KeyRelease:
        ThreadState().keys.asked.reset();  // the key's press went to a shortcut
        return false;
      default:
        return false;
    }
  }

 private:
  static void DeliverPosted(QObject* pObject, PostedMessageEvent* pPosted) {
    if (!pObject->isWidgetType()) return;
    QWidget* pWidget = LiveWidget(static_cast<QWidget*>(pObject));
    if (pWidget == nullptr) return;  // the window went while the message waited
    QtEntryScope scope;
    CallWindowProc(CWnd::FromHandle(pWidget), pPosted->nMessage, pPosted->nWParam,
                   pPosted->nLParam);
  }
};

WORD ScrollCode(int nAction) {
  switch (nAction) {
    case QAbstractSlider::SliderSingleStepAdd:
      return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
      return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
      return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
      return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
      return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
      return SB_BOTTOM;
    default:
      return SB_THUMBTRACK;
  }
}

void ConnectScrollBar(QAbstractScrollArea* pArea, QScrollBar* pBar, UINT nMessage) {
  if (pBar == nullptr || pBar->property(kButtonConnectedProperty).toBool()) return;
  pBar->setProperty(kButtonConnectedProperty, true);
  auto send = [pArea, nMessage](WORD nCode, int nPos) {
    CWnd* pWnd = CWnd::FromHandlePermanent(pArea);
    if (pWnd == nullptr) return;
    QtEntryScope scope;
    CallWindowProc(pWnd, nMessage, MAKEWPARAM(nCode, static_cast<WORD>(nPos)), 0);
  };
  QObject::connect(pBar, &QAbstractSlider::actionTriggered, pArea, [pBar, send](int nAction) {
    send(ScrollCode(nAction), pBar->sliderPosition());
  });
  QObject::connect(pBar, &QAbstractSlider::sliderReleased, pArea,
                   [pBar, send]() { send(SB_ENDSCROLL, pBar->value()); });
}

}  // namespace

LPARAM PointParam(QPoint p) {
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x())),
                    static_cast<WORD>(static_cast<SHORT>(p.y())));
}

WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM nFlags = 0;
  if (buttons & Qt::LeftButton) nFlags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) nFlags |= MK_RBUTTON;
  if (modifiers & Qt::ShiftModifier) nFlags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) nFlags |= MK_CONTROL;
  return nFlags;
}

UINT MouseMessage(QEvent::Type type, Qt::MouseButton button) {
  const bool bLeft = button == Qt::LeftButton;
  const bool bRight = button == Qt::RightButton;
  switch (type) {
    case QEvent::MouseButtonPress:
      return bLeft ? WM_LBUTTONDOWN : bRight ? WM_RBUTTONDOWN : 0;
    case QEvent::MouseButtonRelease:
      return bLeft ? WM_LBUTTONUP : bRight ? WM_RBUTTONUP : 0;
    case QEvent::MouseButtonDblClick:
      return bLeft ? WM_LBUTTONDBLCLK : bRight ? WM_RBUTTONDBLCLK : 0;
    case QEvent::MouseMove:
      return WM_MOUSEMOVE;
    default:
      return 0;
  }
}

QEvent::Type PostedMessageType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

bool QtEventDone(Delivery delivery) {
  switch (delivery) {
    case Delivery::kConsumed:
    case Delivery::kDelivered:
      return true;
    case Delivery::kDefaulted:
      return false;
    case Delivery::kOffered:
      break;
  }
  PV_ASSERT(!"a message's event has ended: consumed, delivered or defaulted");
  return true;
}

Delivery SendEventMessage(CWnd* pWnd, QWidget* pReceiver, QEvent* pEvent, UINT message,
                          WPARAM wParam, LPARAM lParam, bool bDeferQt) {
  PV_ASSERT(pEvent != nullptr && pReceiver != nullptr);
  MessageContext context;
  context.message = message;
  context.wParam = wParam;
  context.lParam = lParam;
  context.pQtEvent = pEvent;
  context.pQtReceiver = pReceiver;
  context.bDeferQt = bDeferQt;
  CallWindowProc(pWnd, context);
  // A handler that never asked for default processing consumed the event.
  return context.delivery == Delivery::kOffered ? Delivery::kConsumed : context.delivery;
}

void DefaultQtEvent(MessageContext& context) {
  PV_ASSERT(context.pQtEvent != nullptr);
  switch (context.delivery) {
    case Delivery::kOffered:
      if (context.bDeferQt) {
        context.delivery = Delivery::kDefaulted;
      } else {
        context.delivery = Delivery::kDelivered;
        RunQtHandling(context.pQtReceiver, context.pQtEvent);  // may end the window object
      }
      return;
    case Delivery::kDelivered:
    case Delivery::kDefaulted:
      return;  // asked before
    case Delivery::kConsumed:
      break;
  }
  PV_ASSERT(!"default processing of a message whose handler has returned");
}

void RunQtHandling(QWidget* pReceiver, QEvent* pEvent) {
  std::vector<const QEvent*>& inQt = ThreadState().eventsInQtHandling;
  inQt.push_back(pEvent);
  QCoreApplication::sendEvent(pReceiver, pEvent);
  // Handovers nest (Qt's handling may deliver other events), each inside the one before.
  PV_ASSERT(!inQt.empty() && inQt.back() == pEvent);
  inQt.pop_back();
  // Qt's delivery above already passed an input event on to the parents that wanted it.
  if (pEvent->isInputEvent() || pEvent->type() == QEvent::ContextMenu) pEvent->accept();
}

void InstallTranslation(QWidget* pWidget) {
  pWidget->installEventFilter(WidgetTranslator());
  if (auto* pArea = qobject_cast<QAbstractScrollArea*>(pWidget))
    pArea->viewport()->installEventFilter(WidgetTranslator());
}

void RemoveTranslation(QWidget* pWidget) {
  pWidget->removeEventFilter(WidgetTranslator());
  if (auto* pArea = qobject_cast<QAbstractScrollArea*>(pWidget))
    pArea->viewport()->removeEventFilter(WidgetTranslator());
}

void EnsureApplicationFilter() {
  std::unique_ptr<QObject>& pFilter = ThreadState().pApplicationFilter;
  if (pFilter != nullptr || QCoreApplication::instance() == nullptr) return;
  pFilter = std::make_unique<CApplicationFilter>();
  QCoreApplication::instance()->installEventFilter(pFilter.get());
}

bool PreTranslateThroughParents(QWidget* pWidget, MSG* pMsg) {
  QPointer<QWidget> current(pWidget);
  while (current) {
    QPointer<QWidget> next(current->isWindow() ? nullptr : current->parentWidget());
    CWnd* pWnd = CWnd::FromHandlePermanent(current.data());
    if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg)) return true;
    current = next;
  }
  return false;
}

bool IsSystemKey(const QKeyEvent* pKey) {
  return (pKey->modifiers() & Qt::AltModifier) != 0 || pKey->key() == Qt::Key_Alt;
}

LPARAM KeyParam(const QKeyEvent* pKey) {
  DWORD n = 1 | ((pKey->nativeScanCode() & 0xFF) << 16);
  if (IsSystemKey(pKey)) n |= 1u << 29;
  if (pKey->isAutoRepeat()) n |= 1u << 30;
  return static_cast<LPARAM>(n);
}

UINT VirtualKeyFromQt(int nQtKey) {
  if ((nQtKey >= Qt::Key_A && nQtKey <= Qt::Key_Z) || (nQtKey >= Qt::Key_0 && nQtKey <= Qt::Key_9))
    return static_cast<UINT>(nQtKey);  // the same codes
  if (nQtKey >= Qt::Key_F1 && nQtKey <= Qt::Key_F24)
    return 0x70 + static_cast<UINT>(nQtKey - Qt::Key_F1);
  switch (nQtKey) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Menu:
      return 0x5D;  // the application (context-menu) key
    // The punctuation keys of the US layout, shifted or not.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
      return kVkOem1;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      return kVkOemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less:
      return kVkOemComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return kVkOemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater:
      return kVkOemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question:
      return kVkOem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
      return kVkOem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
      return kVkOem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
      return kVkOem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
      return kVkOem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
      return kVkOem7;
    default:
      return 0;
  }
}

CWnd* NotifyTarget(QWidget* pControl) {
  WidgetRecord* pRecord = FindRecord(pControl);
  if (pRecord != nullptr && !pRecord->owner.isNull())
    return CWnd::FromHandle(pRecord->owner.data());
  if (pControl->isWindow()) return nullptr;
  for (QWidget* p = pControl->parentWidget(); p != nullptr; p = p->parentWidget()) {
    if (CWnd* pWnd = CWnd::FromHandlePermanent(p)) return pWnd;
    if (p->isWindow()) break;
  }
  return CWnd::FromHandle(pControl->parentWidget());
}

void ConnectButton(QWidget* pWidget) {
  auto* pButton = qobject_cast<QAbstractButton*>(pWidget);
  if (pButton == nullptr || pButton->property(kButtonConnectedProperty).toBool()) return;
  pButton->setProperty(kButtonConnectedProperty, true);
  QObject::connect(pButton, &QAbstractButton::clicked, pButton, [pButton]() {
    QVariant id = pButton->property(kControlIdProperty);
    if (!id.isValid() || IsDestroying(pButton)) return;
    QtEntryScope scope;
    CWnd* pTarget = NotifyTarget(pButton);
    if (pTarget == nullptr) return;
    pTarget->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id.toInt()), BN_CLICKED),
                         reinterpret_cast<LPARAM>(static_cast<QWidget*>(pButton)));
  });
}

void ConnectButtonsBelow(QWidget* pWidget) {
  ConnectButton(pWidget);
  for (QAbstractButton* pButton : pWidget->findChildren<QAbstractButton*>()) ConnectButton(pButton);
}

void ConnectScrollBars(QWidget* pWidget) {
  auto* pArea = qobject_cast<QAbstractScrollArea*>(pWidget);
  if (pArea == nullptr) return;
  ConnectScrollBar(pArea, pArea->verticalScrollBar(), WM_VSCROLL);
  ConnectScrollBar(pArea, pArea->horizontalScrollBar(), WM_HSCROLL);
}

}  // namespace pvui

SHORT GetKeyState(int nVirtKey) {
  constexpr SHORT kDown = static_cast<SHORT>(0x8000);
  const pvui::InputState& input = pvui::ThreadState().input;
  const Qt::KeyboardModifiers modifiers = input.modifiers;
  switch (nVirtKey) {
    case VK_SHIFT:
      return (modifiers & Qt::ShiftModifier) ? kDown : 0;
    case VK_CONTROL:
      return (modifiers & Qt::ControlModifier) ? kDown : 0;
    case VK_MENU:
      return (modifiers & Qt::AltModifier) ? kDown : 0;
    case 1:
      return (input.buttons & Qt::LeftButton) ? kDown : 0;
    case 2:
      return (input.buttons & Qt::RightButton) ? kDown : 0;
    default:
      return 0;
  }
}
