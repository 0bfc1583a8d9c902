#include "formatbar/FaceNameComboBox.h"

#include "formatbar/FormatBarPad.h"
#include "platform/ui/gdi/FontEnum.h"
#include "platform/ui/gdi/SysColors.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

bool SameFont(const LOGFONT& a, const LOGFONT& b) {
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfWeight == b.lfWeight &&
         a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
         a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         a.lfPitchAndFamily == b.lfPitchAndFamily &&
         std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

// The font the labels are measured in: the pad's default font on its screen context, as it is now
// (the default font follows the application's).
bool LabelFont(CDC* pDC, LOGFONT& rFont) {
  if (pDC == nullptr) return false;
  CGdiObject* pOld = pDC->SelectStockObject(GetFormatBarDefaultFont());
  CFont* pFont = pDC->GetCurrentFont();
  rFont = LOGFONT{};
  const bool bHave = pFont != nullptr && pFont->GetLogFont(&rFont) != 0;
  if (pOld != nullptr) pDC->SelectObject(pOld);
  return bHave;
}

}  // namespace

// Every format bar lists the same faces: their labels are sorted in the locale and measured once,
// and again only when the enumeration reports other faces (the system's fonts changed, or another
// catalog), the collation is another locale's or the default font is another.
std::shared_ptr<const CFaceNameComboBox::SortedFaces> CFaceNameComboBox::SortFaces(
    const std::vector<std::unique_ptr<FaceEntry>>& faces) {
  static std::shared_ptr<const SortedFaces> s_pLast;
  CDC* pDC = GetFormatBarScreenDC();
  LOGFONT font{};
  const bool bMeasurable = LabelFont(pDC, font);
  const char* pszCollation = std::setlocale(LC_COLLATE, nullptr);
  const std::string collation = pszCollation != nullptr ? pszCollation : "";
  const auto sameFaces = [&faces](const SortedFaces& sorted) {
    return std::equal(faces.begin(), faces.end(), sorted.reported.begin(), sorted.reported.end(),
                      [](const std::unique_ptr<FaceEntry>& pEntry, const auto& reported) {
                        return pEntry->name == reported.first && pEntry->script == reported.second;
                      });
  };
  if (s_pLast && sameFaces(*s_pLast) && s_pLast->collation == collation &&
      s_pLast->pDC == pDC && s_pLast->bMeasured == bMeasurable &&
      (!bMeasurable || SameFont(s_pLast->font, font)))
    return s_pLast;

  auto pSorted = std::make_shared<SortedFaces>();
  pSorted->collation = collation;
  pSorted->pDC = pDC;
  pSorted->font = font;
  pSorted->bMeasured = bMeasurable;
  // A name reported more than once (in several character sets) tells them apart by script.
  std::map<std::string, int> reports;
  for (const auto& pEntry : faces) ++reports[pEntry->name];
  std::vector<std::string> labels;
  labels.reserve(faces.size());
  pSorted->reported.reserve(faces.size());
  for (const auto& pEntry : faces) {
    pSorted->reported.emplace_back(pEntry->name, pEntry->script);
    std::string label = pEntry->name;
    if (reports[pEntry->name] > 1 && !pEntry->script.empty()) label += " (" + pEntry->script + ")";
    labels.push_back(std::move(label));
  }
  // The labels in the system code page under the locale the pad set; labels that collate alike
  // keep the enumeration's order.
  pSorted->order.resize(faces.size());
  for (std::size_t n = 0; n < faces.size(); ++n) pSorted->order[n] = n;
  std::stable_sort(pSorted->order.begin(), pSorted->order.end(),
                   [&labels](std::size_t a, std::size_t b) {
                     return std::strcoll(labels[a].c_str(), labels[b].c_str()) < 0;
                   });
  pSorted->labels.reserve(faces.size());
  for (std::size_t n : pSorted->order) pSorted->labels.push_back(labels[n]);

  // Face names here are long ("DejaVu Sans Condensed (Central European)"): the dropped list is
  // made as wide as its longest label, so that the names tell apart, while the box keeps its
  // width.
  if (bMeasurable) {
    CGdiObject* pOld = pDC->SelectStockObject(GetFormatBarDefaultFont());
    for (const std::string& label : pSorted->labels)
      pSorted->nWidest = std::max(pSorted->nWidest, pDC->GetTextExtent(label).cx);
    if (pOld != nullptr) pDC->SelectObject(pOld);
  }
  s_pLast = pSorted;
  return pSorted;
}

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

  // A snapshot: the list stays whole while the items are made, whatever happens meanwhile.
  const std::shared_ptr<const SortedFaces> pSorted = SortFaces(m_faces);
  std::vector<ComboItem> items;
  items.reserve(pSorted->labels.size());
  for (std::size_t n = 0; n < pSorted->labels.size(); ++n) {
    items.push_back(
        {pSorted->labels[n], reinterpret_cast<DWORD_PTR>(m_faces[pSorted->order[n]].get())});
  }
  // The items own their entries from the moment they are in the list.
  if (InsertItems(-1, items) != CB_ERR) {
    for (auto& pEntry : m_faces) static_cast<void>(pEntry.release());
  }
  m_faces.clear();
  SetCurrentText(shown.c_str(), FALSE);
  if (pSorted->bMeasured)
    SetDroppedWidth(static_cast<UINT>(kLabelIndent + pSorted->nWidest + kLabelEndRoom));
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
