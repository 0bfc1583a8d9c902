// The application-wide filter: it sees every event of every widget before the widget does. It
// delivers posted messages, keeps the keyboard and mouse state of the input being handled (and
// the widget that lost the focus last), connects buttons as they are polished, feeds the modal
// loops' queue while one waits, and hands keys to their journey (KeyTranslation.cpp).
#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/kernel/MessageTranslation_p.h"
#include "platform/ui/kernel/UiThreadState_p.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <memory>

namespace pvui {
namespace {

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
      case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(pEvent)->propertyName() ==
            kControlIdProperty)
          ControlIdChanged(pWidget);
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
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return FilterKey(pWidget, static_cast<QKeyEvent*>(pEvent));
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

}  // namespace

QEvent::Type PostedMessageType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void EnsureApplicationFilter() {
  std::unique_ptr<QObject>& pFilter = ThreadState().pApplicationFilter;
  if (pFilter != nullptr || QCoreApplication::instance() == nullptr) return;
  pFilter = std::make_unique<CApplicationFilter>();
  QCoreApplication::instance()->installEventFilter(pFilter.get());
  StartControlIdIndex();
}

}  // namespace pvui
