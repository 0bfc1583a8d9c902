// The window object over a QWidget: attaching and letting go, creating and destroying, identity
// and relations, rectangles, moving and sizing, state, styles and text.
#include "platform/ui/kernel/Wnd.h"

#include "platform/ui/gdi/DC.h"
#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/kernel/Wnd_p.h"

#include <QApplication>
#include <QIcon>
#include <QThread>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The style bits a window keeps for itself live in its widget's property, as a template's do.
using pvui::kControlIdProperty;
using pvui::kWindowStyleProperty;
// Style bits that the widget's own state answers.
constexpr DWORD kStateStyles = WS_VISIBLE | WS_DISABLED | WS_CHILD;

// ShowWindow commands beyond the ones the system names.
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
constexpr int kShowNoActivate = 4;
constexpr int kMinimize = 6;
constexpr int kShowMinNoActive = 7;
constexpr int kShowNa = 8;

QSize FrameExtra(const QWidget* pWidget) {
  if (!pWidget->isWindow()) return QSize(0, 0);
  QSize extra = pWidget->frameGeometry().size() - pWidget->size();
  return QSize(std::max(0, extra.width()), std::max(0, extra.height()));
}

QRect OuterScreenRect(const QWidget* pWidget) {
  if (pWidget->isWindow()) {
    // The frame placed around where the client area is now: while a window is being moved and
    // sized at once (maximizing), its size is reported before its own position follows, and a
    // rectangle from the old position would not match the client mapping of the same moment.
    const QRect frame = pWidget->frameGeometry();
    const QPoint frameToClient = pWidget->geometry().topLeft() - frame.topLeft();
    return QRect(pWidget->mapToGlobal(QPoint(0, 0)) - frameToClient, frame.size());
  }
  return QRect(pWidget->mapToGlobal(QPoint(0, 0)), pWidget->size());
}

DWORD StoredStyle(const QWidget* pWidget) {
  QVariant v = pWidget->property(kWindowStyleProperty);
  return v.isValid() ? static_cast<DWORD>(v.toUInt()) : 0;
}

// Widgets may be deleted at once only when nothing of Qt's delivery is running inside them.
bool CanDeleteNow() {
  return !pvui::InsideQtDelivery() && QThread::currentThread()->loopLevel() == 0;
}

}  // namespace

CWnd::CWnd() : m_pImpl(std::make_unique<Impl>()) {
  pvui::RegisterLiveObject(this);
}

CWnd::~CWnd() {
  if (m_hWnd != nullptr) {
    pvui::WidgetRecord* pRecord = pvui::FindRecord(static_cast<QWidget*>(m_hWnd));
    if (pRecord != nullptr && pRecord->pPermanent == this && m_pImpl->bOwnsWidget &&
        !pRecord->bDestroying)
      DestroyWindow();
    // Still attached (not its own widget, or a destruction already under way): let go.
    if (m_hWnd != nullptr) Detach();
  }
  pvui::UnregisterLiveObject(this);
}

QWidget* CWnd::GetWidget() const {
  return pvui::LiveWidget(m_hWnd);
}

// ---- attaching ---------------------------------------------------------------------------------

namespace pvui {

// Attaches the object; sends WM_CREATE when asked and the widget has not had one. The handle may
// come from outside (a host's window): an address where no widget lives is refused.
static BOOL AttachObject(CWnd* pWnd, HWND hWnd, bool bSendCreate, bool bOwned) {
  QWidget* pWidget = LiveHandle(hWnd);
  if (pWidget == nullptr || pWnd->m_hWnd != nullptr) return FALSE;
  WidgetRecord* pRecord = &EnsureRecord(pWidget);
  if (pRecord->pPermanent != nullptr) return FALSE;
  pRecord->pPermanent = pWnd;
  CWndAccess::SetHandle(pWnd, pWidget);
  auto& impl = CWndAccess::Impl(pWnd);
  impl.bOwnsWidget = bOwned;
  impl.bMouseTrackingBefore = pWidget->hasMouseTracking();
  // Windows hear every mouse move (and show their cursor), not only those with a button down.
  pWidget->setMouseTracking(true);
  EnsureApplicationFilter();
  InstallTranslation(pWidget);
  ConnectButtonsBelow(pWidget);
  ConnectScrollBars(pWidget);
  ApplyMinimumTrackSize(pWnd, pWidget);
  if (bSendCreate && !pRecord->bCreateSent) {
    pRecord->bCreateSent = true;
    QPointer<QWidget> guard(pWidget);
    LRESULT lResult = CallWindowProc(pWnd, WM_CREATE, 0, 0);
    if (lResult == -1) return FALSE;
    if (guard.isNull()) return FALSE;
  }
  return TRUE;
}

}  // namespace pvui

BOOL CWnd::Attach(HWND hWnd) {
  return pvui::AttachObject(this, hWnd, true, false);
}

BOOL CWnd::CreateFromWidget(HWND hWnd) {
  if (pvui::AttachObject(this, hWnd, true, true)) return TRUE;
  if (m_hWnd == hWnd && hWnd != nullptr) DestroyWindow();  // the create handler refused
  return FALSE;
}

HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (hWnd == nullptr) return nullptr;
  pvui::WidgetRecord* pRecord = pvui::FindRecord(static_cast<QWidget*>(hWnd));
  if (pRecord != nullptr && pRecord->pPermanent == this) {
    pRecord->pPermanent = nullptr;
    QWidget* pWidget = pRecord->pWidget;
    pvui::RemoveTranslation(pWidget);
    if (!pRecord->bDestroying) pWidget->setMouseTracking(m_pImpl->bMouseTrackingBefore);
  }
  m_hWnd = nullptr;
  m_pImpl->bOwnsWidget = false;
  return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!pvui::AttachObject(this, hWnd, false, false)) return FALSE;
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (pParent == nullptr) return FALSE;
  CWnd* pControl = pParent->GetDlgItem(static_cast<int>(nID));
  return pControl != nullptr && SubclassWindow(pControl->m_hWnd);
}

HWND CWnd::UnsubclassWindow() {
  return Detach();
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::CreateChild(CWnd* pParent, UINT nID, const RECT& rect, DWORD dwStyle) {
  QWidget* pParentWidget = pParent != nullptr ? pParent->GetWidget() : nullptr;
  if (pParentWidget == nullptr || m_hWnd != nullptr) return FALSE;
  auto* pWidget = new QWidget(pParentWidget);
  pWidget->setProperty(kControlIdProperty, static_cast<int>(nID));
  pWidget->setProperty(kWindowStyleProperty, static_cast<uint>(dwStyle & ~kStateStyles));
  PlaceWidget(pWidget, rect);
  pWidget->setEnabled((dwStyle & WS_DISABLED) == 0);
  // Without WS_VISIBLE it stays hidden even when its parent is shown.
  if ((dwStyle & WS_VISIBLE) == 0) pWidget->hide();
  if (!CreateFromWidget(pWidget)) return FALSE;
  if (QWidget* pLive = GetWidget()) {
    pvui::ReportSize(this, pLive, nullptr);
    if ((dwStyle & WS_VISIBLE) != 0) pLive->show();
  }
  return m_hWnd != nullptr;
}

// ---- destroying --------------------------------------------------------------------------------

BOOL CWnd::DestroyWindow() {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return FALSE;
  if (pvui::EnsureRecord(pWidget).bDestroyStarted) return FALSE;
  QPointer<QWidget> guard(pWidget);

  // The window and the windows inside it go together; asking again for any of them meanwhile
  // (from a WM_DESTROY handler) does nothing.
  std::vector<QPointer<QWidget>> tree;
  tree.emplace_back(pWidget);
  for (QWidget* pChild : pWidget->findChildren<QWidget*>()) tree.emplace_back(pChild);
  for (auto& p : tree) pvui::EnsureRecord(p).bDestroyStarted = true;

  for (auto& p : tree)
    if (p) pvui::ForgetCaptureOf(p);

  // Objects of the window and the windows inside it, outermost first.
  std::vector<std::pair<QWidget*, CWnd*>> objects;
  for (auto& p : tree) {
    if (!p) continue;
    pvui::WidgetRecord* pRecord = &pvui::EnsureRecord(p);
    if (pRecord->pPermanent != nullptr) objects.emplace_back(p.data(), pRecord->pPermanent);
  }
  auto stillAttached = [](QWidget* pW, CWnd* pObject) {
    pvui::WidgetRecord* pRecord = pvui::FindRecord(pW);
    return pRecord != nullptr && pRecord->pPermanent == pObject;
  };
  for (auto& [pW, pObject] : objects)
    if (stillAttached(pW, pObject)) pvui::CallWindowProc(pObject, WM_DESTROY, 0, 0);

  // From here on the widgets count as gone: no messages, no timers, no new objects.
  for (auto& p : tree) {
    if (!p) continue;
    pvui::WidgetRecord* pRecord = &pvui::EnsureRecord(p);
    pvui::KillAllTimers(pRecord);
  }
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    auto [pW, pObject] = *it;
    if (!stillAttached(pW, pObject)) continue;
    pvui::CallWindowProc(pObject, WM_NCDESTROY, 0, 0);
    if (!stillAttached(pW, pObject)) continue;
    pObject->Detach();
    pvui::RecordOf(pW).bDestroying = true;
    pObject->PostNcDestroy();  // may delete the object (this one too)
  }
  for (auto& p : tree) {
    if (!p) continue;
    pvui::EnsureRecord(p).bDestroying = true;
  }

  if (guard) {
    if (CanDeleteNow()) {
      delete guard.data();
    } else {
      guard->hide();
      guard->deleteLater();
    }
  }
  return TRUE;
}

void CWnd::PostNcDestroy() {}

// ---- identity and relations ------------------------------------------------------------------

int CWnd::GetDlgCtrlID() const {
  return ControlIdOf(GetWidget());
}

int CWnd::SetDlgCtrlID(int nID) {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return 0;
  int nOld = pWidget->property(kControlIdProperty).toInt();
  pWidget->setProperty(kControlIdProperty, nID);
  return nOld;
}

CWnd* CWnd::GetDlgItem(int nID) const {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return nullptr;
  QWidget* pControl = pvui::FindControl(pWidget, nID);
  return pControl != nullptr ? FromHandle(pControl) : nullptr;
}

CWnd* CWnd::GetParent() const {
  QWidget* pWidget = GetWidget();
  return pWidget != nullptr ? FromHandle(pWidget->parentWidget()) : nullptr;
}

CWnd* CWnd::GetOwner() const {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return nullptr;
  pvui::WidgetRecord* pRecord = pvui::FindRecord(pWidget);
  if (pRecord != nullptr && !pRecord->owner.isNull()) return FromHandle(pRecord->owner.data());
  return GetParent();
}

void CWnd::SetOwner(CWnd* pOwner) {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return;
  pvui::EnsureRecord(pWidget).owner = pOwner != nullptr ? pOwner->GetWidget() : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
  QWidget* pWidget = GetWidget();
  return pWidget != nullptr ? FromHandle(pWidget->window()) : nullptr;
}

CWnd* CWnd::GetDesktopWindow() {
  // The desktop has no widget: a window made with it as parent is a top-level window.
  static CWnd desktop;
  return &desktop;
}

BOOL CWnd::IsChild(const CWnd* pWnd) const {
  QWidget* pWidget = GetWidget();
  QWidget* pOther = pWnd != nullptr ? pWnd->GetWidget() : nullptr;
  return pWidget != nullptr && pOther != nullptr && pOther != pWidget &&
         pWidget->isAncestorOf(pOther);
}

BOOL CWnd::IsWindow() const {
  return GetWidget() != nullptr;
}

// ---- geometry ----------------------------------------------------------------------------------

void CWnd::GetWindowRect(LPRECT lpRect) const {
  if (lpRect == nullptr) return;
  QWidget* pWidget = GetWidget();
  *lpRect = RectFromQRect(pWidget != nullptr ? OuterScreenRect(pWidget) : QRect());
}

void CWnd::GetClientRect(LPRECT lpRect) const {
  if (lpRect == nullptr) return;
  QWidget* pWidget = GetWidget();
  *lpRect = RectFromQRect(pWidget != nullptr ? QRect(QPoint(0, 0), pWidget->size()) : QRect());
}

namespace {

void MapPoint(const QWidget* pWidget, LPPOINT lpPoint, bool bToScreen) {
  if (lpPoint == nullptr || pWidget == nullptr) return;
  const QPoint p(lpPoint->x, lpPoint->y);
  const QPoint mapped = bToScreen ? pWidget->mapToGlobal(p) : pWidget->mapFromGlobal(p);
  lpPoint->x = mapped.x();
  lpPoint->y = mapped.y();
}

void MapRect(const QWidget* pWidget, LPRECT lpRect, bool bToScreen) {
  if (lpRect == nullptr) return;
  MapPoint(pWidget, reinterpret_cast<LPPOINT>(&lpRect->left), bToScreen);
  MapPoint(pWidget, reinterpret_cast<LPPOINT>(&lpRect->right), bToScreen);
}

}  // namespace

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
  MapPoint(GetWidget(), lpPoint, false);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
  MapRect(GetWidget(), lpRect, false);
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const {
  MapPoint(GetWidget(), lpPoint, true);
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
  MapRect(GetWidget(), lpRect, true);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return FALSE;
  QPointer<QWidget> guard(pWidget);
  const bool bMove = (nFlags & SWP_NOMOVE) == 0;
  const bool bSize = (nFlags & SWP_NOSIZE) == 0;
  pvui::WidgetRecord* pRecord = &pvui::EnsureRecord(pWidget);
  CWnd* pTarget = FromHandle(pWidget);

  if (bSize) pvui::ApplyMinimumTrackSize(pTarget, pWidget);
  if (!guard) return FALSE;
  ++pRecord->nInSetWindowPos;
  const QRect before = OuterScreenRect(pWidget);
  if (bMove) pWidget->move(x, y);  // a top-level window's position is its frame's
  if (bSize && guard) {
    QSize extra = FrameExtra(pWidget);
    pWidget->resize(std::max(0, std::max(0, cx) - extra.width()),
                    std::max(0, std::max(0, cy) - extra.height()));
  }
  if (!guard) return FALSE;
  --pRecord->nInSetWindowPos;

  if ((nFlags & SWP_NOZORDER) == 0) {
    QWidget* pAfter = pWndInsertAfter != nullptr ? pWndInsertAfter->GetWidget() : nullptr;
    if (pAfter != nullptr && pAfter != pWidget && pAfter->parentWidget() == pWidget->parentWidget())
      pWidget->stackUnder(pAfter);
    else if (pWndInsertAfter == nullptr)
      pWidget->raise();
  }
  if ((nFlags & SWP_NOACTIVATE) == 0 && pWidget->isWindow() && pWidget->isVisible())
    pWidget->activateWindow();
  // Qt repaints what a move or resize uncovers by itself; without SWP_NOREDRAW the whole window
  // is repainted, and SWP_NOCOPYBITS asks for the whole of it as well instead of moved pixels.
  if ((nFlags & SWP_NOREDRAW) == 0 || (nFlags & SWP_NOCOPYBITS) != 0) pWidget->update();

  if (bMove || bSize) {
    pTarget = FromHandle(pWidget);
    if (pTarget == nullptr) return TRUE;
    pvui::ReportSize(pTarget, pWidget, nullptr);  // a hidden widget's resize event waits for show
    if (!guard) return TRUE;
    if (OuterScreenRect(pWidget) != before || !pWidget->isVisible())
      pvui::ReportPositionChanged(FromHandle(pWidget), pWidget, nFlags);
  }
  return TRUE;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  SetWindowPos(nullptr, x, y, nWidth, nHeight,
               SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
  if (lpRect == nullptr) return;
  // The size in 64 bits: a rectangle may span every int; an inverted one is empty.
  auto extent = [](LONG nStart, LONG nEnd) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(nEnd) - nStart, 0,
                                                  std::numeric_limits<int>::max()));
  };
  MoveWindow(lpRect->left, lpRect->top, extent(lpRect->left, lpRect->right),
             extent(lpRect->top, lpRect->bottom), bRepaint);
}

namespace pvui {

void ApplyMinimumTrackSize(CWnd* pWnd, QWidget* pWidget) {
  WidgetRecord* pRecord = &EnsureRecord(pWidget);
  if (pWnd == nullptr || pRecord->pPermanent != pWnd || pRecord->bApplyingMinimum) return;
  // A minimum someone else set since the layer's last answer is the widget's own from now on.
  if (pWidget->minimumSize() != pRecord->appliedMinimumSize)
    pRecord->baseMinimumSize = pWidget->minimumSize();
  const QSize extra = FrameExtra(pWidget);
  MINMAXINFO info{};
  info.ptMinTrackSize = {pRecord->baseMinimumSize.width() + extra.width(),
                         pRecord->baseMinimumSize.height() + extra.height()};
  info.ptMaxTrackSize = {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  info.ptMaxSize = {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  QPointer<QWidget> guard(pWidget);
  pRecord->bApplyingMinimum = true;
  CallWindowProc(pWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  if (!guard) return;
  QSize minimum(std::clamp<LONG>(info.ptMinTrackSize.x - extra.width(), 0, QWIDGETSIZE_MAX),
                std::clamp<LONG>(info.ptMinTrackSize.y - extra.height(), 0, QWIDGETSIZE_MAX));
  if (minimum != pWidget->minimumSize()) pWidget->setMinimumSize(minimum);
  if (WidgetRecord* pLive = FindRecord(pWidget)) {
    pLive->appliedMinimumSize = pWidget->minimumSize();
    pLive->bApplyingMinimum = false;
  }
}

bool ReportSize(CWnd* pWnd, QWidget* pWidget, QEvent* pQtEvent) {
  WidgetRecord* pRecord = &EnsureRecord(pWidget);
  if (pWnd == nullptr || pRecord->lastReportedSize == pWidget->size()) return false;
  pRecord->lastReportedSize = pWidget->size();
  WPARAM nType = pWidget->isMinimized()   ? SIZE_MINIMIZED
                 : pWidget->isMaximized() ? SIZE_MAXIMIZED
                                          : SIZE_RESTORED;
  const LPARAM lSize =
      MAKELPARAM(static_cast<WORD>(pWidget->width()), static_cast<WORD>(pWidget->height()));
  if (pQtEvent == nullptr) {
    CallWindowProc(pWnd, WM_SIZE, nType, lSize);
    return false;
  }
  return QtEventDone(SendEventMessage(pWnd, pWidget, pQtEvent, WM_SIZE, nType, lSize));
}

void ReportPositionChanged(CWnd* pWnd, QWidget* pWidget, UINT nFlags) {
  if (pWnd == nullptr) return;
  QRect outer = OuterScreenRect(pWidget);
  QPoint topLeft = outer.topLeft();
  if (!pWidget->isWindow() && pWidget->parentWidget() != nullptr)
    topLeft = pWidget->parentWidget()->mapFromGlobal(topLeft);
  WINDOWPOS pos{pWidget, nullptr, topLeft.x(), topLeft.y(), outer.width(), outer.height(), nFlags};
  CallWindowProc(pWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

}  // namespace pvui

// ---- state -------------------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return FALSE;
  const BOOL bWasVisible = !pWidget->isHidden();
  const bool bWindow = pWidget->isWindow();
  switch (nCmdShow) {
    case SW_HIDE:
      pWidget->hide();
      break;
    case kShowMaximized:
      bWindow ? pWidget->showMaximized() : pWidget->show();
      break;
    case kShowMinimized:
    case kMinimize:
    case kShowMinNoActive:
      bWindow ? pWidget->showMinimized() : pWidget->show();
      break;
    case kShowNoActivate:
    case kShowNa:
      pWidget->setAttribute(Qt::WA_ShowWithoutActivating, true);
      pWidget->show();
      pWidget->setAttribute(Qt::WA_ShowWithoutActivating, false);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      bWindow ? pWidget->showNormal() : pWidget->show();
      break;
    default:
      pWidget->show();
      break;
  }
  return bWasVisible;
}

BOOL CWnd::IsWindowVisible() const {
  QWidget* pWidget = GetWidget();
  return pWidget != nullptr && pWidget->isVisible();
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return FALSE;
  const BOOL bWasDisabled = !pWidget->isEnabled();
  pWidget->setEnabled(bEnable != FALSE);
  return bWasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
  QWidget* pWidget = GetWidget();
  return pWidget != nullptr && pWidget->isEnabled();
}

BOOL CWnd::IsIconic() const {
  QWidget* pWidget = GetWidget();
  return pWidget != nullptr && pWidget->isMinimized();
}

BOOL CWnd::IsZoomed() const {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return FALSE;
  pvui::WidgetRecord* pRecord = pvui::FindRecord(pWidget);
  return pWidget->isMaximized() || (pRecord != nullptr && pRecord->bRestoringFromMaximized);
}

void CWnd::SetWindowText(const char* lpszString) {
  SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString != nullptr ? lpszString : ""));
}

std::string CWnd::GetWindowText() const {
  auto* pThis = const_cast<CWnd*>(this);
  LRESULT nLength = pThis->SendMessage(WM_GETTEXTLENGTH);
  if (nLength <= 0) return std::string();
  std::string text(static_cast<size_t>(nLength) + 1, '\0');
  LRESULT nCopied = pThis->SendMessage(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(nCopied, 0, nLength)));
  return text;
}

int CWnd::GetWindowText(char* lpszStringBuf, int nMaxCount) const {
  if (lpszStringBuf == nullptr || nMaxCount <= 0) return 0;
  return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(
      WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpszStringBuf)));
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return nullptr;
  pvui::WidgetRecord* pRecord = &pvui::EnsureRecord(pWidget);
  HICON& slot = bBigIcon ? pRecord->hIconBig : pRecord->hIconSmall;
  HICON hOld = std::exchange(slot, hIcon);
  // Qt keeps one icon per window: the big one when there is one.
  HICON hShown = pRecord->hIconBig != nullptr ? pRecord->hIconBig : pRecord->hIconSmall;
  pWidget->setWindowIcon(hShown != nullptr ? *static_cast<QIcon*>(hShown) : QIcon());
  return hOld;
}

CWnd* CWnd::SetFocus() {
  CWnd* pOld = GetFocus();
  if (QWidget* pWidget = GetWidget()) pWidget->setFocus(Qt::OtherFocusReason);
  return pOld;
}

CWnd* CWnd::GetFocus() {
  return FromHandle(QApplication::focusWidget());
}

DWORD CWnd::GetStyle() const {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return 0;
  DWORD dwStyle = StoredStyle(pWidget) & ~kStateStyles;
  if (!pWidget->isHidden()) dwStyle |= WS_VISIBLE;
  if (!pWidget->isEnabled()) dwStyle |= WS_DISABLED;
  if (!pWidget->isWindow()) dwStyle |= WS_CHILD;
  return dwStyle;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return FALSE;
  const DWORD dwOld = GetStyle();
  const DWORD dwNew = (dwOld & ~dwRemove) | dwAdd;
  if (dwNew == dwOld) return FALSE;
  pWidget->setProperty(kWindowStyleProperty, static_cast<uint>(dwNew & ~kStateStyles));
  if (((dwOld ^ dwNew) & WS_DISABLED) != 0) pWidget->setEnabled((dwNew & WS_DISABLED) == 0);
  if (((dwOld ^ dwNew) & WS_VISIBLE) != 0) pWidget->setVisible((dwNew & WS_VISIBLE) != 0);
  if (nFlags != 0)
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 nFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CWnd::Invalidate(BOOL) {
  if (QWidget* pWidget = GetWidget()) pWidget->update();
}

void CWnd::UpdateWindow() {
  if (QWidget* pWidget = GetWidget()) pWidget->repaint();
}

CDC* CWnd::GetDC() {
  return CDC::CreateForWindow(GetWidget());
}

int CWnd::ReleaseDC(CDC* pDC) {
  if (pDC == nullptr) return 0;
  delete pDC;
  return 1;
}
