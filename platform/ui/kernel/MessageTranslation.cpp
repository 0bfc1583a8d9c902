// Translation of the Qt events the system handles into messages. An event filter on every
// attached widget (and on the viewport of a scrolling one) turns its events into messages for
// its window object: keys (KeyTranslation.cpp) and mouse input (MouseTranslation.cpp), context
// menus, sizes and moves, focus and activation, closing, painting, a restore by the windowing
// system. What the handler leaves to default processing gets Qt's own handling, the rest is
// consumed. Buttons and scroll bars report to their windows through Qt's signals. The
// application-wide filter is ApplicationFilter.cpp.
#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/kernel/MessageTranslation_p.h"
#include "platform/ui/kernel/UiThreadState_p.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <memory>
#include <vector>

namespace pvui {
namespace {

constexpr const char* kButtonConnectedProperty = "pvClickConnected";

// The windowing system restores a maximized window itself (its caption's double click, its
// restore button); the window hears it as the system's restore command.
bool TranslateRestore(CWnd* pWnd, QWidget* pTarget, QWindowStateChangeEvent* pEvent) {
  const Qt::WindowStates now = pTarget->windowState();
  if (!pTarget->isWindow() || !(pEvent->oldState() & Qt::WindowMaximized) ||
      (now & (Qt::WindowMaximized | Qt::WindowMinimized)))
    return false;
  RecordOf(pTarget).bRestoringFromMaximized = true;
  QPointer<QWidget> guard(pTarget);
  CallWindowProc(pWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  if (WidgetRecord* pRecord = guard ? FindRecord(pTarget) : nullptr)
    pRecord->bRestoringFromMaximized = false;
  return false;
}

// An activated top-level window hears that it has the focus, once, even though Qt gives the
// keyboard to one of its children; Qt's own activation handling goes on.
bool TranslateActivation(CWnd* pWnd, QWidget* pTarget, bool bActive) {
  WidgetRecord& record = RecordOf(pTarget);
  if (!pTarget->isWindow() || record.bActivationFocusSent == bActive) return false;
  record.bActivationFocusSent = bActive;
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
      if (RecordOf(pTarget).bActivationFocusSent &&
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

// The events TranslateEvent makes messages of; every other event goes on to Qt untouched, and
// most events a widget gets are of those (polishing, layout requests, children, timers).
bool IsTranslated(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Close:
    case QEvent::Paint:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
      return true;
    default:
      return false;
  }
}

class CWidgetTranslator : public QObject {
 public:
  bool eventFilter(QObject* pObject, QEvent* pEvent) override {
    if (!IsTranslated(pEvent->type()) || !pObject->isWidgetType()) return false;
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
