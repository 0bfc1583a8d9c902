// Keys: a key's journey from Qt's first question about it to the window object's messages.
//
// Qt delivers a key press up to three times. It first asks the focus widget, and then its
// parents, whether a shortcut may take the key (ShortcutOverride); then it delivers the press to
// the focus widget, which the application filter stops; the layer delivers the press again from
// its own hand, and Qt passes it on to the parents that want it. The key is offered to the
// PreTranslateMessage of its window chain once, at the first of these the filter sees, and the
// answer (consumed, or let pass: offered) holds for the rest of the way: a consumed key is
// claimed from the shortcuts and its press swallowed, a key that passed is delivered without
// asking again. The widget translator then makes its messages: WM_KEYDOWN (WM_SYSKEYDOWN while
// Alt is held) and, when that was left to default processing, WM_CHAR with the character; Qt
// types it when both were.
#include "platform/ui/kernel/MessageTranslation_p.h"
#include "platform/ui/kernel/UiThreadState_p.h"
#include "platform/ui/kernel/VirtualKeys_p.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace pvui {
namespace {

bool HasWindowObjectInChain(QWidget* pWidget) {
  for (QWidget* p = pWidget; p != nullptr; p = p->isWindow() ? nullptr : p->parentWidget())
    if (CWnd::FromHandlePermanent(p) != nullptr) return true;
  return false;
}

bool SameKey(const KeyJourney& journey, const QKeyEvent* pKey) {
  return journey.nKey == pKey->key() && journey.modifiers == pKey->modifiers();
}

// The key's messages are asked first of the window the key came to, then of each window above it
// up to its top-level window; true when one of them consumed it.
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

// Offers a key to the window and the windows above it as the key message it will become:
// consumed when one of them takes it, else offered (let pass). *pbGone tells that the widget
// went meanwhile.
Delivery OfferToChain(QWidget* pWidget, QKeyEvent* pKey, bool* pbGone) {
  MSG msg =
      MessageAtCursor(pWidget, KeyMessage(pKey), VirtualKeyFromQt(pKey->key()), KeyParam(pKey));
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

}  // namespace

bool TranslateKey(CWnd* pWnd, QWidget* pTarget, QKeyEvent* pEvent) {
  ThreadState().input.modifiers = pEvent->modifiers();
  const UINT nVirtKey = VirtualKeyFromQt(pEvent->key());
  // A key without a code of its own (a letter of another alphabet, say) only types.
  if (nVirtKey != 0) {
    if (QtEventDone(SendEventMessage(pWnd, pTarget, pEvent, KeyMessage(pEvent), nVirtKey,
                                     KeyParam(pEvent), true)))
      return true;
    if ((pWnd = CWnd::FromHandlePermanent(pTarget)) == nullptr) return true;
  }
  // The character the key types, when key-down was left to default processing.
  const QString text = pEvent->text();
  if (IsSystemKey(pEvent) || text.isEmpty()) return false;
  return QtEventDone(SendEventMessage(pWnd, pTarget, pEvent, WM_CHAR, text.at(0).unicode(),
                                      KeyParam(pEvent), true));
}

bool FilterKey(QWidget* pWidget, QKeyEvent* pKey) {
  switch (pKey->type()) {
    case QEvent::ShortcutOverride:
      return OfferShortcutOverride(pWidget, pKey);
    case QEvent::KeyPress:
      return OfferKeyPress(pWidget, pKey);
    case QEvent::KeyRelease:
      ThreadState().keys.asked.reset();  // the key's press went to a shortcut
      return false;
    default:
      return false;
  }
}

bool IsSystemKey(const QKeyEvent* pKey) {
  return (pKey->modifiers() & Qt::AltModifier) != 0 || pKey->key() == Qt::Key_Alt;
}

UINT KeyMessage(const QKeyEvent* pKey) {
  const bool bSystem = IsSystemKey(pKey);
  if (pKey->type() == QEvent::KeyRelease) return bSystem ? WM_SYSKEYUP : WM_KEYUP;
  return bSystem ? WM_SYSKEYDOWN : WM_KEYDOWN;
}

LPARAM KeyParam(const QKeyEvent* pKey) {
  DWORD n = 1 | ((pKey->nativeScanCode() & 0xFF) << 16);
  if (IsSystemKey(pKey)) n |= 1u << 29;
  if (pKey->isAutoRepeat()) n |= 1u << 30;
  return static_cast<LPARAM>(n);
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
