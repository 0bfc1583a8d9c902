#include "formatbar/FaceNameComboBox.h"

#include "formatbar/FormatBarPad.h"
#include "platform/ui/gdi/FontEnum.h"
#include "platform/ui/gdi/SysColors.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <map>

namespace {

constexpr UINT kGlyphStripId = 113;
constexpr int kGlyphWidth = 16;
constexpr int kGlyphHeight = 15;
constexpr int kTrueTypeGlyphX = 16;
constexpr int kLabelIndent = 22;
constexpr int kLabelEndRoom = 4;

int g_nFormatBarFontHeight = 0;

// Raster faces are left out: their sizes do not scale to what the editor is asked for.
int EnumFaceProc(const LOGFONT* lpelfe, const TEXTMETRIC*, DWORD dwFontType, LPARAM lParam) {
  if (dwFontType & RASTER_FONTTYPE) return 1;
  const auto* pElf = reinterpret_cast<const ENUMLOGFONTEX*>(lpelfe);
  reinterpret_cast<CFaceNameComboBox*>(lParam)->AddFace(
      pElf->elfLogFont, (dwFontType & TRUETYPE_FONTTYPE) ? kFaceTrueType : 0, pElf->elfScript);
  return 1;
}

}  // namespace

int GetFormatBarFontHeight() {
  return g_nFormatBarFontHeight;
}

void SetFormatBarFontHeight(int nHeight) {
  g_nFormatBarFontHeight = nHeight;
}

CFaceNameComboBox::CFaceNameComboBox() {
  m_bmpGlyphs.LoadBitmap(kGlyphStripId);
}

CFaceNameComboBox::~CFaceNameComboBox() {
  // While this object is still a face box, so that its items' entries are freed.
  DestroyWindow();
}

void CFaceNameComboBox::FillFaces(BYTE nCharSet) {
  const std::string shown = GetCurrentText();
  ResetContent();  // frees the entries of the items
  m_faces.clear();

  LOGFONT lf{};
  lf.lfCharSet = nCharSet;
  EnumFontFamiliesEx(GetFormatBarScreenDC(), &lf, &EnumFaceProc, reinterpret_cast<LPARAM>(this), 0);

  // A name reported more than once (in several character sets) tells them apart by script.
  std::map<std::string, int> reports;
  for (const auto& pEntry : m_faces) ++reports[pEntry->name];
  for (auto& pEntry : m_faces) {
    std::string label = pEntry->name;
    if (reports[pEntry->name] > 1 && !pEntry->script.empty()) label += " (" + pEntry->script + ")";
    const int nIndex = AddString(label.c_str());
    if (nIndex >= 0) SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pEntry.release()));
  }
  SetCurrentText(shown.c_str(), FALSE);
  m_faces.clear();
  FitListToLabels();
}

// Face names here are long ("DejaVu Sans Condensed (Central European)"): the dropped list is
// made as wide as its longest label, so that the names tell apart, while the box keeps its width.
void CFaceNameComboBox::FitListToLabels() {
  CDC* pDC = GetFormatBarScreenDC();
  if (pDC == nullptr) return;
  CGdiObject* pOld = pDC->SelectStockObject(GetFormatBarDefaultFont());
  LONG nWidest = 0;
  std::string label;
  for (int n = 0; n < GetCount(); ++n) {
    GetLBText(n, label);
    nWidest = std::max(nWidest, pDC->GetTextExtent(label).cx);
  }
  if (pOld != nullptr) pDC->SelectObject(pOld);
  SetDroppedWidth(static_cast<UINT>(kLabelIndent + nWidest + kLabelEndRoom));
}

void CFaceNameComboBox::AddFace(const LOGFONT& lf, DWORD dwFlags, const char* pszScript) {
  if (lf.lfCharSet == MAC_CHARSET) return;
  if (GetSystemMetrics(SM_DBCSENABLED) && lf.lfFaceName[0] == '@') return;
  auto pEntry = std::make_unique<FaceEntry>();
  pEntry->name.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  pEntry->script = pszScript != nullptr ? pszScript : "";
  pEntry->charSet = lf.lfCharSet;
  pEntry->pitchAndFamily = lf.lfPitchAndFamily;
  pEntry->flags = dwFlags;
  m_faces.push_back(std::move(pEntry));
}

void CFaceNameComboBox::SelectFace(const char* pszFaceName, BYTE nCharSet) {
  const char* pszName = pszFaceName != nullptr ? pszFaceName : "";
  const int nFirst = FindString(-1, pszName);
  // The items that begin with the name, from the top, until the search comes round again.
  for (int nIndex = nFirst; nIndex != CB_ERR;) {
    const FaceEntry* pEntry = GetFaceEntry(nIndex);
    if (pEntry != nullptr && (nCharSet == DEFAULT_CHARSET || pEntry->charSet == nCharSet) &&
        pEntry->name == pszName) {
      if (GetCurSel() != nIndex) SetCurSel(nIndex);
      return;
    }
    nIndex = FindString(nIndex, pszName);
    if (nIndex == nFirst) break;
  }
  SetCurrentText(pszName, TRUE);
}

const FaceEntry* CFaceNameComboBox::GetFaceEntry(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
  return reinterpret_cast<const FaceEntry*>(GetItemData(nIndex));
}

void CFaceNameComboBox::DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct) {
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  if (pDC == nullptr) return;
  const int nSaved = pDC->SaveDC();
  const CRect rcItem(lpDrawItemStruct->rcItem);
  COLORREF crBack = pDC->GetBkColor();
  if (lpDrawItemStruct->itemState & ODS_SELECTED) {
    crBack = GetSysColor(COLOR_HIGHLIGHT);
    pDC->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  pDC->SetBkMode(TRANSPARENT);
  pDC->FillSolidRect(&rcItem, crBack);

  const auto* pEntry = reinterpret_cast<const FaceEntry*>(lpDrawItemStruct->itemData);
  if (pEntry != nullptr && (pEntry->flags & kFaceTrueType) && m_bmpGlyphs.GetSafeHandle()) {
    CDC dcGlyphs;
    if (dcGlyphs.CreateCompatibleDC(pDC)) {
      CBitmap* pOld = dcGlyphs.SelectObject(&m_bmpGlyphs);
      // The glyph's white leaves the row's background as it is.
      pDC->BitBlt(rcItem.left, rcItem.top, kGlyphWidth, kGlyphHeight, &dcGlyphs, kTrueTypeGlyphX, 0,
                  SRCAND);
      dcGlyphs.SelectObject(pOld);
    }
  }
  std::string label;
  GetLBText(static_cast<int>(lpDrawItemStruct->itemID), label);
  pDC->TextOut(rcItem.left + kLabelIndent, rcItem.top, label);
  pDC->RestoreDC(nSaved);
}

void CFaceNameComboBox::MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct) {
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  lpMeasureItemStruct->itemWidth = static_cast<UINT>(std::max<LONG>(0, rcWindow.Width()));
  lpMeasureItemStruct->itemHeight =
      static_cast<UINT>(std::max(GetFormatBarFontHeight(), kGlyphHeight));
}

int CFaceNameComboBox::CompareItem(COMPAREITEMSTRUCT* lpCompareItemStruct) {
  std::string first;
  std::string second;
  GetLBText(static_cast<int>(lpCompareItemStruct->itemID1), first);
  GetLBText(static_cast<int>(lpCompareItemStruct->itemID2), second);
  // The labels in the system code page under the locale the pad set.
  const int nOrder = std::strcoll(first.c_str(), second.c_str());
  return nOrder < 0 ? -1 : nOrder > 0 ? 1 : 0;
}

void CFaceNameComboBox::DeleteItem(DELETEITEMSTRUCT* lpDeleteItemStruct) {
  delete reinterpret_cast<FaceEntry*>(lpDeleteItemStruct->itemData);
}
