#include "formatbar/PointSizeComboBox.h"

#include "formatbar/FormatBarPad.h"
#include "platform/ui/gdi/FontEnum.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The sizes a scalable face offers, in points.
constexpr int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22};
// The resolution when there is no screen context to ask.
constexpr int kDefaultPixelsPerInch = 96;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// a × b / c rounded half away from zero, as the platform's MulDiv; -1 when c is 0.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The 64-bit product cannot overflow. Magnitudes are rounded and the sign put back: -5 × 1 / 2
  // gives (5 + 1) / 2 = 3, so -3.
  const long long nProduct = static_cast<long long>(a) * b;
  const long long nHalf = std::llabs(static_cast<long long>(c)) / 2;
  const bool bNegative = (nProduct < 0) != (c < 0);
  const long long nQuotient =
      (std::llabs(nProduct) + nHalf) / std::llabs(static_cast<long long>(c));
  const long long nResult = bNegative ? -nQuotient : nQuotient;
  return nResult > INT_MAX || nResult < INT_MIN ? -1 : static_cast<int>(nResult);
}

}  // namespace

std::string CPointSizeComboBox::TwipsToText(int nTwips) {
  if (nTwips < 0) return std::string();
  // Counts half points, rounded: 204 gives 20, shown as "10", and 205 gives 21, shown as "10.5".
  const long nHalfPoints = (static_cast<long>(nTwips) + 5) / 10;
  char buffer[32];
  if (nHalfPoints % 2 == 0)
    std::snprintf(buffer, sizeof buffer, "%ld", nHalfPoints / 2);
  else
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(nHalfPoints) * 0.5);
  return buffer;
}

void CPointSizeComboBox::ShowTwips(int nTwips) {
  if (nTwips != ReadTwips()) SetCurrentText(TwipsToText(nTwips).c_str(), TRUE);
  m_nLastTwips = nTwips;
}

int CPointSizeComboBox::ReadTwips() const {
  const std::string text = GetCurrentText();
  const char* p = text.c_str();
  while (IsBlank(*p)) ++p;
  if (*p == '\0') return kEmpty;
  char* pEnd = nullptr;
  const double dPoints = std::strtod(p, &pEnd);
  if (pEnd == p) return kNotANumber;
  while (IsBlank(*pEnd)) ++pEnd;
  if (*pEnd != '\0' || !std::isfinite(dPoints)) return kNotANumber;
  if (dPoints < 0) return 0;
  const double dTwips = dPoints * 20;
  // 2^31 and above do not fit; below it the cut-off twips do.
  if (dTwips >= 2147483648.0) return kNotANumber;
  return static_cast<int>(dTwips);
}

void CPointSizeComboBox::FillSizes(const char* pszFaceName) {
  ResetContent();
  if (pszFaceName == nullptr || *pszFaceName == '\0') return;
  CDC* pDC = GetFormatBarScreenDC();
  // Kept in a member because the static callback reaches only this object, through lParam.
  m_nPixelsPerInch = pDC != nullptr ? pDC->GetDeviceCaps(LOGPIXELSY) : kDefaultPixelsPerInch;
  EnumFontFamilies(pDC, pszFaceName, &EnumSizeProc, reinterpret_cast<LPARAM>(this));
}

int CPointSizeComboBox::EnumSizeProc(const LOGFONT*, const TEXTMETRIC* lpntme, DWORD dwFontType,
                                     LPARAM lParam) {
  auto* pThis = reinterpret_cast<CPointSizeComboBox*>(lParam);
  // At 96 pixels per inch, a height of 16 with 3 of internal leading gives 13 × 1440 / 96 = 195
  // twips, listed as "10".
  if ((dwFontType & RASTER_FONTTYPE) && !(dwFontType & TRUETYPE_FONTTYPE)) {
    // The em height of the size in pixels, as twips on this screen.
    pThis->AddRasterSize(
        MulDiv(lpntme->tmHeight - lpntme->tmInternalLeading, 1440, pThis->m_nPixelsPerInch));
    return 1;
  }
  // A scalable font: any size will do, and the standard ones are offered instead of the rest.
  if (pThis->GetCount() > 0) pThis->ResetContent();
  for (int nPoints : kStandardSizes) pThis->AddString(std::to_string(nPoints).c_str());
  // Zero ends the enumeration, so the standard sizes are added only once.
  return 0;
}

void CPointSizeComboBox::AddRasterSize(int nTwips) {
  const std::string text = TwipsToText(nTwips);
  // Duplicates are judged by the text: after 195, a size of 200 also reads "10" and is left out.
  if (FindStringExact(-1, text.c_str()) != CB_ERR) return;
  // InsertString appends at -1, which is right when no listed size is larger. With 160 and 240
  // listed, 195 goes in before 240.
  int nBefore = -1;
  for (int n = 0; n < GetCount(); ++n) {
    if (static_cast<DWORD>(GetItemData(n)) > static_cast<DWORD>(nTwips)) {
      nBefore = n;
      break;
    }
  }
  const int nIndex = InsertString(nBefore, text.c_str());
  // The twips stay with the item for the comparisons of later insertions.
  if (nIndex >= 0) SetItemData(nIndex, static_cast<DWORD>(nTwips));
}
