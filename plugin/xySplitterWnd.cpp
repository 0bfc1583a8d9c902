#include "plugin/xySplitterWnd.h"

#include "platform/ui/gdi/DC.h"
#include "platform/ui/kernel/MessageMap.h"
#include "plugin/DiscussTrace_p.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

const CSplitterBar::TraceNames kVerticalNames{
    "CySplitterWnd::BindWithControl",  "CySplitterWnd::Unbind",
    "CySplitterWnd::DetachAllPanes",   "CySplitterWnd::RecalcLayout",
    "CySplitterWnd::GetMouseClipRect", "CySplitterWnd::OnSetCursor",
    "CySplitterWnd::OnLButtonDown"};
const CSplitterBar::TraceNames kHorizontalNames{
    "CxSplitterWnd::BindWithControl",  "CxSplitterWnd::Unbind",
    "CxSplitterWnd::DetachAllPanes",   "CxSplitterWnd::RecalcLayout",
    "CxSplitterWnd::GetMouseClipRect", "CxSplitterWnd::OnSetCursor",
    "CxSplitterWnd::OnLButtonDown"};

// Every keyboard message: key down and up, characters, system keys and dead keys.
constexpr UINT kKeyLast = 0x0109;
bool IsKeyMessage(UINT message) {
  return message >= WM_KEYDOWN && message <= kKeyLast;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSplitterBar, CWnd)
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CSplitterBar::CSplitterBar(Axis axis, const TraceNames& names) : m_axis(axis), m_names(names) {}

CSplitterBar::~CSplitterBar() {
  *m_pAlive = false;
}

BOOL CSplitterBar::BindWithControl(CWnd* pParent, UINT nID, HCURSOR hCursor) {
  DISCUSS_TRACE(m_names.szBind);
  m_pParent = pParent;
  m_hCursor = hCursor;
  if (pParent != nullptr && SubclassDlgItem(nID, pParent)) {
    ModifyStyle(0, SS_NOTIFY);  // a static control gets mouse input only with it
  }
  DISCUSS_RETURN(TRUE);
}

void CSplitterBar::Unbind() {
  DISCUSS_TRACE(m_names.szUnbind);
  DetachAllPanes();
  if (m_hWnd != nullptr) UnsubclassWindow();
}

BOOL CSplitterBar::DetachAllPanes() {
  DISCUSS_TRACE(m_names.szDetachAllPanes);
  m_arrLeading.clear();
  m_arrTrailing.clear();
  DISCUSS_RETURN(TRUE);
}

int CSplitterBar::Along(POINT pt) const {
  return m_axis == Axis::Vertical ? pt.y : pt.x;
}
LONG& CSplitterBar::Lead(RECT& rc) const {
  return m_axis == Axis::Vertical ? rc.top : rc.left;
}
LONG& CSplitterBar::Trail(RECT& rc) const {
  return m_axis == Axis::Vertical ? rc.bottom : rc.right;
}
void CSplitterBar::OffsetAlong(CRect& rc, int nDelta) const {
  if (m_axis == Axis::Vertical) {
    rc.OffsetRect(0, nDelta);
  } else {
    rc.OffsetRect(nDelta, 0);
  }
}

CWnd* CSplitterBar::GetPane(int32_t nID, CRect* pRect) const {
  CWnd* pPane = m_pParent->GetDlgItem(nID);
  if (pPane == nullptr) return nullptr;
  pPane->GetWindowRect(pRect);
  m_pParent->ScreenToClient(pRect);
  return pPane;
}

void CSplitterBar::RecalcLayout() {
  DISCUSS_TRACE(m_names.szRecalcLayout);
  if (m_hWnd == nullptr || m_pParent == nullptr || !m_pParent->IsWindow()) return;
  CRect rcBar;
  GetWindowRect(&rcBar);
  m_pParent->ScreenToClient(&rcBar);

  const auto movePane = [this](CWnd* pPane, CRect rc) {
    // A pane squeezed past the bar keeps no negative size.
    Trail(rc) = std::max(Trail(rc), Lead(rc));
    pPane->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                        SWP_NOZORDER | SWP_NOREDRAW);
  };
  for (int32_t nID : m_arrLeading) {
    CRect rc;
    CWnd* pPane = GetPane(nID, &rc);
    if (pPane == nullptr) continue;
    Trail(rc) = Lead(rcBar) - 1;  // one pixel row (or column) free before the bar
    movePane(pPane, rc);
  }
  for (int32_t nID : m_arrTrailing) {
    CRect rc;
    CWnd* pPane = GetPane(nID, &rc);
    if (pPane == nullptr) continue;
    Lead(rc) = Trail(rcBar) + 1;  // and one after it
    Lead(rc) = std::min(Lead(rc), Trail(rc));
    movePane(pPane, rc);
  }
  m_pParent->Invalidate(TRUE);
}

BOOL CSplitterBar::GetMouseClipRect(LPRECT lpRect, CPoint point) {
  DISCUSS_TRACE(m_names.szGetMouseClipRect);
  if (lpRect == nullptr || m_hWnd == nullptr || m_pParent == nullptr || !m_pParent->IsWindow())
    DISCUSS_RETURN(FALSE);

  CRect rcBar;
  GetWindowRect(&rcBar);
  CRect rcClient;
  m_pParent->GetClientRect(&rcClient);
  m_pParent->ClientToScreen(&rcClient);

  LONG nLo = Lead(rcClient) + m_nMinLeading;
  for (int32_t nID : m_arrLeading) {
    CWnd* pPane = m_pParent->GetDlgItem(nID);
    if (pPane == nullptr) continue;
    CRect rc;
    pPane->GetWindowRect(&rc);
    nLo = std::max(nLo, Lead(rc) + m_nMinLeading);
  }
  LONG nHi = Trail(rcClient) - m_nMinTrailing;
  for (int32_t nID : m_arrTrailing) {
    CWnd* pPane = m_pParent->GetDlgItem(nID);
    if (pPane == nullptr) continue;
    CRect rc;
    pPane->GetWindowRect(&rc);
    nHi = std::min(nHi, Trail(rc) - m_nMinTrailing);
  }
  if (nLo >= nHi) DISCUSS_RETURN(FALSE);

  // The cursor's range keeps the bar's leading edge at or past lo and its trailing edge at or
  // before hi, wherever on the bar it was pressed.
  CRect rcClip = rcBar;
  Lead(rcClip) = nLo + Along(point);
  Trail(rcClip) = Lead(rcBar) + Along(point) + nHi - Trail(rcBar) + 1;
  // Room narrower than the bar leaves no position that keeps both minimums.
  if (Trail(rcClip) <= Lead(rcClip)) DISCUSS_RETURN(FALSE);
  *lpRect = rcClip;
  DISCUSS_RETURN(TRUE);
}

BOOL CSplitterBar::OnSetCursor(CWnd* /*pWnd*/, UINT /*nHitTest*/, UINT /*message*/) {
  DISCUSS_TRACE(m_names.szOnSetCursor);
  ::SetCursor(m_hCursor);
  DISCUSS_RETURN(TRUE);
}

int CSplitterBar::DragPosition(const MSG& msg) const {
  // Mouse messages carry their window's client coordinates as two signed 16-bit values; while the
  // bar holds the capture that window is the bar.
  CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
  if (msg.hwnd != m_hWnd) {
    if (CWnd* pFrom = CWnd::FromHandle(msg.hwnd)) pFrom->ClientToScreen(&pt);
    ScreenToClient(&pt);
  }
  return Along(pt);
}

void CSplitterBar::OnLButtonDown(UINT /*nFlags*/, CPoint point) {
  DISCUSS_TRACE(m_names.szOnLButtonDown);
  CRect rcClip;
  if (CWnd::GetCapture() != nullptr || !GetMouseClipRect(&rcClip, point)) DISCUSS_RETURN();

  ClipCursor(&rcClip);
  SetCapture();
  CWnd* pParent = m_pParent;
  // Watched through the loop: a message dispatched there may close the parent.
  const QPointer<QWidget> pParentWidget = pParent->GetWidget();
  CDC* pDC = pParent->GetDC();

  CRect rcBar;
  GetWindowRect(&rcBar);
  // Where the pointer cannot be confined, the positions the loop uses are: the range of the bar's
  // client coordinates that the clip rectangle allows.
  ScreenToClient(&rcClip);
  const int nMin = Lead(rcClip);
  const int nMax = Trail(rcClip) - 1;
  pParent->ScreenToClient(&rcBar);
  const CSize size(rcBar.Width(), rcBar.Height());
  if (pDC != nullptr) pDC->DrawDragRect(&rcBar, size, nullptr, size);
  CRect rcLast = rcBar;
  int nDelta = 0;

  const std::shared_ptr<bool> pAlive = m_pAlive;
  MSG msg;
  while (GetMessage(&msg)) {
    if (!*pAlive || CWnd::GetCapture() != this) break;
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONDOWN) break;
    if (IsKeyMessage(msg.message)) {
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
      continue;  // swallowed while dragging
    }
    if (msg.message == WM_MOUSEMOVE) {
      nDelta = std::clamp(DragPosition(msg), nMin, nMax) - Along(point);
      CRect rcNew = rcBar;
      OffsetAlong(rcNew, nDelta);
      if (pDC != nullptr) pDC->DrawDragRect(&rcNew, size, &rcLast, size);
      rcLast = rcNew;
      continue;
    }
    DispatchMessage(&msg);
    if (!*pAlive) break;
  }
  const bool bParentAlive = !pParentWidget.isNull();
  if (pDC != nullptr) {
    if (bParentAlive) pDC->DrawDragRect(&rcLast, size, nullptr, size);  // erases it
    delete pDC;  // what ReleaseDC does, without asking a parent that may be gone
  }
  if (!*pAlive) {
    // The bar went away with a window closed meanwhile: nothing of it may be touched.
    ClipCursor(nullptr);
    return;
  }
  if (CWnd::GetCapture() == this) CWnd::ReleaseCapture();
  ClipCursor(nullptr);

  if (nDelta == 0 || !bParentAlive || m_hWnd == nullptr) DISCUSS_RETURN();
  MoveWindow(&rcLast, FALSE);
  RecalcLayout();
  pParent->SendMessage(WM_SPLITTER_MOVED, static_cast<WPARAM>(static_cast<INT_PTR>(nDelta)),
                       static_cast<LPARAM>(GetDlgCtrlID()));
  DISCUSS_RETURN();
}

CySplitterWnd::CySplitterWnd() : CSplitterBar(Axis::Vertical, kVerticalNames) {}

void CySplitterWnd::SetMinHeight(int nMinAbove, int nMinBelow) {
  DISCUSS_TRACE("CySplitterWnd::SetMinHeight");
  m_nMinLeading = nMinAbove;
  m_nMinTrailing = nMinBelow;
}

CxSplitterWnd::CxSplitterWnd() : CSplitterBar(Axis::Horizontal, kHorizontalNames) {}

void CxSplitterWnd::SetMinWidth(int nMinLeft, int nMinRight) {
  DISCUSS_TRACE("CxSplitterWnd::SetMinWidth");
  m_nMinLeading = nMinLeft;
  m_nMinTrailing = nMinRight;
}
