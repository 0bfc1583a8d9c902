#include "msglist/MsgListBox.h"

#include "platform/ui/gdi/DC.h"
#include "platform/ui/resources/Resources.h"
#include "platform/ui/gdi/SysColors.h"

#include <QListWidget>

#include <algorithm>

namespace {

// Both texts are shown as they stand: an '&' is no mnemonic here.
constexpr UINT kTitleFormat = DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_LEFT | DT_TOP;
constexpr UINT kTextFormat = DT_WORDBREAK | DT_NOPREFIX | DT_LEFT | DT_TOP;

// The height of one line: that of a space in the context's font.
int LineHeight(const CDC& dc) {
  return static_cast<int>(dc.GetTextExtent(" ", 1).cy);
}

}  // namespace

int CMsgListBox::AddEntry(const MsgListItem& entry) {
  // The entry comes first: the row is measured from it as it is added.
  m_entries.push_back(entry);
  const int nRow = AddString("");
  if (nRow < 0) m_entries.pop_back();
  return nRow;
}

BOOL CMsgListBox::RemoveEntry(int nIndex) {
  if (nIndex < 0 || nIndex >= GetEntryCount()) return FALSE;
  m_entries.erase(m_entries.begin() + nIndex);
  DeleteString(static_cast<UINT>(nIndex));
  return TRUE;
}

void CMsgListBox::RemoveAllEntries() {
  ResetContent();
  m_entries.clear();
}

const MsgListItem* CMsgListBox::GetEntry(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetEntryCount()) return nullptr;
  return &m_entries[static_cast<std::size_t>(nIndex)];
}

int CMsgListBox::RowFromScreenPoint(CPoint ptScreen) const {
  const QListWidget* pList = GetListWidget();
  if (pList == nullptr) return LB_ERR;
  // Rows lie in the viewport, inside the box's frame.
  const QPoint pt = pList->viewport()->mapFromGlobal(QPoint(ptScreen.x, ptScreen.y));
  BOOL bOutside = FALSE;
  return ItemFromPoint(CPoint(pt.x(), pt.y()), bOutside);
}

void CMsgListBox::PreSubclassWindow() {
  CListBox::PreSubclassWindow();
  if (QListWidget* pList = GetListWidget()) {
    pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
}

void CMsgListBox::DrawItem(DRAWITEMSTRUCT* lpDIS) {
  if (lpDIS == nullptr || lpDIS->itemID == static_cast<UINT>(-1) ||
      lpDIS->itemID >= m_entries.size() || lpDIS->rcItem.top < 0)
    return;
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  if (pDC == nullptr) return;
  const MsgListItem& entry = m_entries[lpDIS->itemID];
  CRect rc(lpDIS->rcItem);

  // A selected row looks selected only while the list has the focus.
  const CWnd* pFocus = GetFocus();
  const bool bSelected = (lpDIS->itemState & ODS_SELECTED) != 0 && pFocus != nullptr &&
                         pFocus->GetSafeHwnd() == GetSafeHwnd();
  if (bSelected) {
    pDC->DrawFocusRect(&rc);
    pDC->FillSolidRect(&rc, GetSysColor(COLOR_HIGHLIGHT));
  } else {
    pDC->FillSolidRect(&rc, lpDIS->itemID % 2 == 0 ? kEvenRowColor : kOddRowColor);
  }

  rc.DeflateRect(kRowMargin, kRowMargin);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(bSelected ? GetSysColor(COLOR_WINDOW) : RGB(0, 0, 0));

  if (m_hIcon == nullptr) m_hIcon = LoadIcon(kRowIconId, kRowIconSize);
  if (m_hIcon != nullptr)
    pDC->DrawIconEx(rc.left, rc.top, m_hIcon, kRowIconSize, kRowIconSize, 0, nullptr, DI_NORMAL);

  CRect rcTitle(rc);
  rcTitle.left += kRowIconSize;
  pDC->DrawText(entry.szTitle, -1, &rcTitle, kTitleFormat);

  rc.top += LineHeight(*pDC);
  pDC->DrawText(entry.szText, -1, &rc, kTextFormat);
}

void CMsgListBox::MeasureItem(MEASUREITEMSTRUCT* lpMIS) {
  if (lpMIS == nullptr || lpMIS->itemID >= m_entries.size()) return;
  MsgListItem& entry = m_entries[lpMIS->itemID];
  QWidget* pWidget = GetWidget();
  CDC dc;
  CFont font;
  if (pWidget == nullptr || !dc.CreateScreenDC() || !font.CreateFromQFont(pWidget->font())) return;
  dc.SelectObject(&font);

  // The text is laid out in the width it is drawn in: the row's inside, within its margins.
  int nWidth = static_cast<int>(std::min<UINT>(lpMIS->itemWidth, 0x7FFF));
  if (nWidth == 0) {
    CRect rcClient;
    GetClientRect(&rcClient);
    nWidth = rcClient.Width();
  }
  CRect rcText(0, 0, std::max(0, nWidth - 2 * kRowMargin), 0);
  const int nTextHeight = dc.DrawText(entry.szText, -1, &rcText, kTextFormat | DT_CALCRECT);
  entry.nHeight = LineHeight(dc) + nTextHeight;
  lpMIS->itemHeight = static_cast<UINT>(entry.nHeight + 2 * kRowMargin);
}
