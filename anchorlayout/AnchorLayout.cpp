#include "anchorlayout/AnchorLayout.h"

#include "platform/ui/kernel/Wnd.h"

BOOL CAnchorLayout::AttachWindow(CWnd* pWnd) {
  m_pWnd = pWnd;
  return TRUE;
}

void CAnchorLayout::ClearControls() {
  m_arrControls.clear();
}

BOOL CAnchorLayout::AddControl(int nID, int nAnchors) {
  if (m_pWnd == nullptr || !m_pWnd->IsWindow()) return FALSE;
  CWnd* pChild = m_pWnd->GetDlgItem(nID);
  if (pChild == nullptr) return FALSE;

  CRect rcWnd;
  CRect rcChild;
  m_pWnd->GetWindowRect(&rcWnd);
  pChild->GetWindowRect(&rcChild);
  m_arrControls.push_back(ANCHOR_RECORD{nID, nAnchors, rcChild.left - rcWnd.left,
                                        rcChild.top - rcWnd.top, rcWnd.right - rcChild.right,
                                        rcWnd.bottom - rcChild.bottom, rcChild.Width(),
                                        rcChild.Height()});
  return TRUE;
}

void CAnchorLayout::Reposition() {
  if (m_pWnd == nullptr || !m_pWnd->IsWindow()) return;

  CRect rcWnd;
  m_pWnd->GetWindowRect(&rcWnd);
  for (const ANCHOR_RECORD& rec : m_arrControls) {
    CWnd* pChild = m_pWnd->GetDlgItem(rec.nID);
    if (pChild == nullptr) continue;  // destroyed since registration

    CRect rc;
    pChild->GetWindowRect(&rc);
    const bool bLeft = (rec.nAnchors & ANCHOR_LEFT) != 0;
    const bool bTop = (rec.nAnchors & ANCHOR_TOP) != 0;
    const bool bRight = (rec.nAnchors & ANCHOR_RIGHT) != 0;
    const bool bBottom = (rec.nAnchors & ANCHOR_BOTTOM) != 0;
    // Each axis is solved alone: one anchored edge moves the child at its recorded size, both
    // stretch it, and neither keeps its current extent. With a window from 0 to 400 and a child
    // from 10 to 310, widening to 500 gives 10 to 410 for both edges and 110 to 410 for the right
    // alone.
    if (bLeft) {
      rc.left = rcWnd.left + rec.nLeft;
      if (!bRight) rc.right = rc.left + rec.nWidth;
    }
    if (bTop) {
      rc.top = rcWnd.top + rec.nTop;
      if (!bBottom) rc.bottom = rc.top + rec.nHeight;
    }
    if (bRight) {
      rc.right = rcWnd.right - rec.nRight;
      if (!bLeft) rc.left = rc.right - rec.nWidth;
    }
    if (bBottom) {
      rc.bottom = rcWnd.bottom - rec.nBottom;
      if (!bTop) rc.top = rc.bottom - rec.nHeight;
    }

    // Child positions are in the client coordinates of the window that holds the child: the laid
    // out window itself for its direct controls.
    CWnd* pHolder = pChild->GetParent();
    (pHolder != nullptr ? pHolder : m_pWnd)->ScreenToClient(&rc);
    pChild->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                         SWP_NOZORDER | SWP_NOCOPYBITS);
  }
}
