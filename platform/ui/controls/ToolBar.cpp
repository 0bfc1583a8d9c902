// CToolBar: the slots, glyphs and styles live in the bar object; its widget draws them and turns
// the mouse into clicks and tooltip requests, asking the object each time, so that a widget whose
// object has gone (its deletion deferred by Qt) draws an empty bar and does nothing.
#include "platform/ui/controls/ToolBar.h"

#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/kernel/Wnd_p.h"
#include "platform/ui/resources/Resources.h"

#include <qdrawutil.h>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>
#include <cstring>

struct CToolBar::Slot {
  UINT nID = ID_SEPARATOR;
  UINT nStyle = TBBS_SEPARATOR;
  int iImage = kToolBarSeparatorWidth;  // a button's glyph, a separator's width

  bool IsButton() const { return (nStyle & TBBS_SEPARATOR) == 0; }
  bool IsEnabledButton() const { return IsButton() && (nStyle & TBBS_DISABLED) == 0; }
  int Width() const {
    // Bounded so that the slots' coordinates stay within what a widget can have.
    return IsButton() ? kToolBarButtonWidth : std::clamp(iImage, 0, QWIDGETSIZE_MAX);
  }
};

struct CToolBar::Impl {
  std::vector<Slot> items;
  std::vector<QPixmap> glyphs;
  DWORD dwCtrlStyle = 0;  // TBSTYLE_*
  DWORD dwBarStyle = 0;   // CBRS_*
  QPointer<Widget> widget;

  bool InRange(int nIndex) const {
    return nIndex >= 0 && static_cast<std::size_t>(nIndex) < items.size();
  }
  QRect SlotRect(int nIndex) const {
    long long x = 0;
    for (int n = 0; n < nIndex; ++n) x += items[static_cast<std::size_t>(n)].Width();
    const int nLeft = static_cast<int>(std::min<long long>(x, QWIDGETSIZE_MAX));
    const int nWidth =
        std::min(items[static_cast<std::size_t>(nIndex)].Width(), QWIDGETSIZE_MAX - nLeft);
    return QRect(nLeft, kToolBarMargin, nWidth, kToolBarButtonHeight);
  }
  // The slot under a point of the client area, -1 for none.
  int SlotAt(QPoint point) const {
    if (point.y() < kToolBarMargin || point.y() >= kToolBarMargin + kToolBarButtonHeight) return -1;
    long long x = 0;
    for (std::size_t n = 0; n < items.size(); ++n) {
      const long long nRight = x + items[n].Width();
      if (point.x() >= x && point.x() < nRight) return static_cast<int>(n);
      x = nRight;
    }
    return -1;
  }
};

class CToolBar::Widget : public QWidget {
 public:
  Widget(CToolBar* pBar, QWidget* pParent) : QWidget(pParent), m_pBar(pBar) {}

  // The object lets go of its widget when it goes.
  void ForgetBar() {
    m_pBar = nullptr;
    ForgetSlots();
  }
  // The slots were replaced: nothing is hovered or pressed any longer.
  void ForgetSlots() {
    m_nHot = -1;
    m_nPressed = -1;
    m_bPressedOver = false;
    update();
  }
  void UpdateSlot(int nIndex) {
    if (m_pBar != nullptr && m_pBar->m_pImpl->InRange(nIndex))
      update(m_pBar->m_pImpl->SlotRect(nIndex));
  }

 protected:
  bool event(QEvent* pEvent) override {
    if (pEvent->type() == QEvent::ToolTip) {
      ShowToolTip(static_cast<QHelpEvent*>(pEvent));
      return true;
    }
    return QWidget::event(pEvent);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Button));
    if (m_pBar == nullptr) return;
    const Impl& impl = *m_pBar->m_pImpl;
    for (std::size_t n = 0; n < impl.items.size(); ++n)
      PaintSlot(painter, impl, static_cast<int>(n));
    if (impl.dwBarStyle & CBRS_BORDER_BOTTOM) {
      painter.setPen(pal.color(QPalette::Dark));
      painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
  }

  void mousePressEvent(QMouseEvent* pEvent) override {
    pEvent->accept();  // a press on the bar is not its parent's
    if (pEvent->button() != Qt::LeftButton || m_pBar == nullptr) return;
    const Impl& impl = *m_pBar->m_pImpl;
    const int nIndex = impl.SlotAt(pEvent->position().toPoint());
    if (nIndex < 0 || !impl.items[static_cast<std::size_t>(nIndex)].IsEnabledButton()) return;
    m_nPressed = nIndex;
    m_bPressedOver = true;
    UpdateSlot(nIndex);
  }
  // A double click is a second press of the button.
  void mouseDoubleClickEvent(QMouseEvent* pEvent) override { mousePressEvent(pEvent); }

  void mouseMoveEvent(QMouseEvent* pEvent) override {
    pEvent->accept();
    if (m_pBar == nullptr) return;
    const int nIndex = m_pBar->m_pImpl->SlotAt(pEvent->position().toPoint());
    if (nIndex != m_nHot) {
      UpdateSlot(m_nHot);
      m_nHot = nIndex;
      UpdateSlot(m_nHot);
    }
    if (m_nPressed >= 0 && m_bPressedOver != (nIndex == m_nPressed)) {
      m_bPressedOver = nIndex == m_nPressed;
      UpdateSlot(m_nPressed);
    }
  }

  void mouseReleaseEvent(QMouseEvent* pEvent) override {
    pEvent->accept();
    if (pEvent->button() != Qt::LeftButton || m_nPressed < 0 || m_pBar == nullptr) return;
    const int nIndex = m_nPressed;
    m_nPressed = -1;
    m_bPressedOver = false;
    UpdateSlot(nIndex);
    const Impl& impl = *m_pBar->m_pImpl;
    // The button may have been disabled, or the slots changed, while the mouse was down.
    if (impl.SlotAt(pEvent->position().toPoint()) != nIndex ||
        !impl.items[static_cast<std::size_t>(nIndex)].IsEnabledButton())
      return;
    const UINT nID = impl.items[static_cast<std::size_t>(nIndex)].nID;
    CWnd* pOwner = m_pBar->GetOwner();
    if (pOwner != nullptr)
      pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), BN_CLICKED),
                          reinterpret_cast<LPARAM>(static_cast<HWND>(this)));
  }

  void leaveEvent(QEvent* pEvent) override {
    UpdateSlot(m_nHot);
    m_nHot = -1;
    QWidget::leaveEvent(pEvent);
  }

 private:
  void PaintSlot(QPainter& painter, const Impl& impl, int nIndex) {
    const Slot& slot = impl.items[static_cast<std::size_t>(nIndex)];
    const QRect r = impl.SlotRect(nIndex);
    const QPalette& pal = palette();
    if (!slot.IsButton()) {
      // An etched line; a control placed over a wide separator hides it.
      const int x = r.left() + r.width() / 2 - 1;
      painter.setPen(pal.color(QPalette::Dark));
      painter.drawLine(x, r.top() + 1, x, r.bottom() - 1);
      painter.setPen(pal.color(QPalette::Light));
      painter.drawLine(x + 1, r.top() + 1, x + 1, r.bottom() - 1);
      return;
    }
    const bool bDisabled = (slot.nStyle & TBBS_DISABLED) != 0;
    const bool bIndeterminate = (slot.nStyle & TBBS_INDETERMINATE) != 0;
    const bool bChecked = (slot.nStyle & TBBS_CHECKED) != 0 || bIndeterminate;
    const bool bPressed = !bDisabled && nIndex == m_nPressed && m_bPressedOver;
    const bool bDown = bPressed || bChecked;
    const bool bFlat = (impl.dwCtrlStyle & TBSTYLE_FLAT) != 0;
    const bool bRaised = !bDown && (!bFlat || (!bDisabled && nIndex == m_nHot));
    if (bChecked && !bPressed) {
      // A checked button lies on a lighter face.
      const QColor face = pal.color(QPalette::Button);
      const QColor light = pal.color(QPalette::Light);
      painter.fillRect(r.adjusted(1, 1, -1, -1),
                       QColor((face.red() + light.red()) / 2, (face.green() + light.green()) / 2,
                              (face.blue() + light.blue()) / 2));
    }
    if (bDown || bRaised) qDrawShadePanel(&painter, r, pal, bDown, 1);
    if (slot.iImage < 0 || static_cast<std::size_t>(slot.iImage) >= impl.glyphs.size()) return;
    QPixmap glyph = impl.glyphs[static_cast<std::size_t>(slot.iImage)];
    if (bDisabled || bIndeterminate) {
      QStyleOption option;
      option.initFrom(this);
      glyph = style()->generatedIconPixmap(QIcon::Disabled, glyph, &option);
    }
    const int nShift = bDown ? 1 : 0;
    painter.drawPixmap(r.left() + (kToolBarButtonWidth - kToolBarGlyphWidth) / 2 + nShift,
                       r.top() + (kToolBarButtonHeight - kToolBarGlyphHeight) / 2 + nShift, glyph);
  }

  void ShowToolTip(QHelpEvent* pHelp) {
    const int nIndex = m_pBar != nullptr ? m_pBar->m_pImpl->SlotAt(pHelp->pos()) : -1;
    const bool bTips = m_pBar != nullptr && ((m_pBar->m_pImpl->dwBarStyle & CBRS_TOOLTIPS) ||
                                             (m_pBar->m_pImpl->dwCtrlStyle & TBSTYLE_TOOLTIPS));
    CWnd* pOwner = m_pBar != nullptr ? m_pBar->GetOwner() : nullptr;
    if (!bTips || nIndex < 0 || pOwner == nullptr ||
        !m_pBar->m_pImpl->items[static_cast<std::size_t>(nIndex)].IsButton()) {
      QToolTip::hideText();
      pHelp->ignore();
      return;
    }
    const QRect area = m_pBar->m_pImpl->SlotRect(nIndex);
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = this;
    info.hdr.idFrom = m_pBar->m_pImpl->items[static_cast<std::size_t>(nIndex)].nID;
    info.hdr.code = TTN_NEEDTEXTA;
    info.lpszText = info.szText;
    QPointer<Widget> self(this);
    pOwner->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    if (!self) return;
    const QString text = AnswerOf(info);
    if (text.isEmpty()) {
      QToolTip::hideText();
      pHelp->ignore();
      return;
    }
    QToolTip::showText(pHelp->globalPos(), text, this, area);
  }

  // The owner's text: in szText, read no further than its end, or wherever it pointed.
  static QString AnswerOf(const NMTTDISPINFOA& info) {
    const char* pszText = info.lpszText;
    if (pszText == nullptr) return QString();
    const char* pszField = info.szText;
    const char* pszFieldEnd = pszField + sizeof(info.szText);
    if (pszText >= pszField && pszText < pszFieldEnd)
      return QString::fromUtf8(
          pszText, static_cast<qsizetype>(
                       strnlen(pszText, static_cast<std::size_t>(pszFieldEnd - pszText))));
    return QString::fromUtf8(pszText);
  }

  CToolBar* m_pBar;  // null once the object has gone
  int m_nHot = -1;   // the slot under the mouse
  int m_nPressed = -1;
  bool m_bPressedOver = false;  // the mouse is over the pressed button
};

namespace {

// A command-state update that changes one button of the bar instead of a window.
class CToolCmdUI : public CCmdUI {
 public:
  CToolCmdUI(CToolBar* pBar, int nIndex) : m_pBar(pBar), m_nIndex(nIndex) {
    m_pOther = pBar;
    m_nID = pBar->GetItemID(nIndex);
  }

  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    ChangeState(TBBS_DISABLED, bOn ? 0 : TBBS_DISABLED);
  }
  void SetCheck(int nCheck) override {
    ChangeState(TBBS_CHECKED | TBBS_INDETERMINATE,
                nCheck == 0 ? 0 : (nCheck == 2 ? TBBS_INDETERMINATE : TBBS_CHECKED));
  }
  void SetText(const char*) override {}  // a button shows no text

 private:
  void ChangeState(UINT nMask, UINT nBits) {
    // A handler may have changed the slots meanwhile: only a button with the id is changed.
    if (m_pBar->GetItemID(m_nIndex) != m_nID) return;
    const UINT nStyle = m_pBar->GetButtonStyle(m_nIndex);
    if (nStyle & TBBS_SEPARATOR) return;
    m_pBar->SetButtonStyle(m_nIndex, (nStyle & ~nMask) | nBits);
  }

  CToolBar* m_pBar;
  int m_nIndex;
};

}  // namespace

CToolBar::CToolBar() : m_pImpl(new Impl()) {}

CToolBar::~CToolBar() {
  if (m_pImpl->widget) m_pImpl->widget->ForgetBar();
  delete m_pImpl;
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
  QWidget* pParent = pParentWnd != nullptr ? pParentWnd->GetWidget() : nullptr;
  if (pParent == nullptr || m_hWnd != nullptr) return FALSE;
  m_pImpl->dwCtrlStyle = dwCtrlStyle;
  m_pImpl->dwBarStyle = dwStyle & 0xFFFF;
  auto* pWidget = new Widget(this, pParent);
  m_pImpl->widget = pWidget;
  // Across the top of the parent until the parent places it.
  const RECT rect{0, 0, pParent->width(), CalcFixedLayout().cy};
  if (!AttachNewControl(this, pWidget, rect, nID, dwStyle)) return FALSE;
  CWndAccess::Impl(this).bOwnsWidget = true;
  // A bar that makes its own controls makes them here; -1 undoes the creation.
  if (SendMessage(WM_CREATE) == -1) {
    DestroyWindow();
    return FALSE;
  }
  return GetWidget() != nullptr;
}

BOOL CToolBar::LoadBitmap(UINT nIDResource) {
  QPixmap strip;
  if (!LoadBitmapResource(nIDResource, &strip)) return FALSE;
  std::vector<QPixmap> glyphs;
  for (int x = 0; x + kToolBarGlyphWidth <= strip.width(); x += kToolBarGlyphWidth)
    glyphs.push_back(strip.copy(x, 0, kToolBarGlyphWidth, kToolBarGlyphHeight));
  m_pImpl->glyphs = std::move(glyphs);
  if (m_pImpl->widget) m_pImpl->widget->update();
  return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  if (nIDCount < 0 || (lpIDArray == nullptr && nIDCount > 0)) return FALSE;
  std::vector<Slot> items(static_cast<std::size_t>(nIDCount));
  int nGlyph = 0;
  for (std::size_t n = 0; n < items.size(); ++n) {
    if (lpIDArray[n] == ID_SEPARATOR) continue;  // the default slot is a separator
    items[n] = Slot{lpIDArray[n], TBBS_BUTTON, nGlyph++};
  }
  m_pImpl->items = std::move(items);
  if (m_pImpl->widget) m_pImpl->widget->ForgetSlots();
  return TRUE;
}

int CToolBar::GetCount() const {
  return static_cast<int>(m_pImpl->items.size());
}

UINT CToolBar::GetItemID(int nIndex) const {
  return m_pImpl->InRange(nIndex) ? m_pImpl->items[static_cast<std::size_t>(nIndex)].nID : 0;
}

int CToolBar::CommandToIndex(UINT nID) const {
  for (std::size_t n = 0; n < m_pImpl->items.size(); ++n)
    if (m_pImpl->items[n].nID == nID) return static_cast<int>(n);
  return -1;
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
  if (!m_pImpl->InRange(nIndex)) return;
  const Slot& slot = m_pImpl->items[static_cast<std::size_t>(nIndex)];
  nID = slot.nID;
  nStyle = slot.nStyle;
  iImage = slot.iImage;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  if (!m_pImpl->InRange(nIndex)) return;
  Slot& slot = m_pImpl->items[static_cast<std::size_t>(nIndex)];
  if (slot.nID == nID && slot.nStyle == nStyle && slot.iImage == iImage) return;
  slot = Slot{nID, nStyle, iImage};
  // The slots after it may have moved.
  if (m_pImpl->widget) m_pImpl->widget->update();
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  return m_pImpl->InRange(nIndex) ? m_pImpl->items[static_cast<std::size_t>(nIndex)].nStyle : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  if (!m_pImpl->InRange(nIndex)) return;
  Slot& slot = m_pImpl->items[static_cast<std::size_t>(nIndex)];
  if (slot.nStyle == nStyle) return;
  const bool bWidthChanges = ((slot.nStyle ^ nStyle) & TBBS_SEPARATOR) != 0;
  slot.nStyle = nStyle;
  if (!m_pImpl->widget) return;
  if (bWidthChanges)
    m_pImpl->widget->update();
  else
    m_pImpl->widget->UpdateSlot(nIndex);
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  if (lpRect == nullptr) return;
  *lpRect = m_pImpl->InRange(nIndex) ? RectFromQRect(m_pImpl->SlotRect(nIndex)) : RECT{0, 0, 0, 0};
}

SIZE CToolBar::CalcFixedLayout() const {
  long long nWidth = 0;
  for (const Slot& slot : m_pImpl->items) nWidth += slot.Width();
  return SIZE{static_cast<LONG>(std::min<long long>(nWidth, QWIDGETSIZE_MAX)),
              kToolBarButtonHeight + 2 * kToolBarMargin};
}

void CToolBar::OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHndler) {
  if (pTarget == nullptr) return;
  // Handlers may change the slots: the count is read again for every button.
  for (int n = 0; n < GetCount(); ++n) {
    if (GetButtonStyle(n) & TBBS_SEPARATOR) continue;
    CToolCmdUI state(this, n);
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}
