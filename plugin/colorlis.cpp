#include "plugin/colorlis.h"

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/SysColors.h"

#include <array>

namespace {

// The default 20-colour palette: the sixteen colours of the classic palette and, at 8 to 11,
// the four that the system adds.
constexpr std::array<COLORREF, 20> kDefaultPalette{
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
    RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164),
    RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};

// The palette index of each fixed colour command, 32782 to 32797, in menu order.
constexpr std::array<int, 16> kPaletteIndex{0, 1, 2, 3, 4, 5, 6, 12, 7, 13, 14, 15, 16, 17, 18, 19};

constexpr int kItemWidth = 50;
constexpr int kItemHeight = 16;

}  // namespace

CColorMenu::CColorMenu() {
  CreatePopupMenu();
  for (UINT nID = ID_COLOR_FIRST; nID <= ID_COLOR_LAST; ++nID) {
    AppendMenu(MF_OWNERDRAW, nID, reinterpret_cast<const char*>(static_cast<UINT_PTR>(nID)));
  }
}

CColorMenu::~CColorMenu() {
  DestroyMenu();
}

COLORREF CColorMenu::GetColor(UINT nID) {
  if (nID < ID_COLOR_FIRST || nID >= ID_COLOR_AUTO) return GetSysColor(COLOR_WINDOWTEXT);
  return kDefaultPalette[kPaletteIndex[nID - ID_COLOR_FIRST]];
}

void CColorMenu::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
  lpMIS->itemWidth = kItemWidth;
  lpMIS->itemHeight = kItemHeight;
}

void CColorMenu::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  if (pDC == nullptr) return;
  const COLORREF color = GetColor(LOWORD(lpDIS->itemID));

  CRect rc(lpDIS->rcItem);
  const bool bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
  pDC->FillSolidRect(&rc, bSelected ? GetSysColor(COLOR_HIGHLIGHT) : pDC->GetBkColor());

  // The swatch is inset, so it stays visible on the highlight.
  rc.DeflateRect(5, 1);
  CBrush brush(color);
  CBrush* pOldBrush = pDC->SelectObject(&brush);
  pDC->Rectangle(&rc);
  pDC->SelectObject(pOldBrush);
}
