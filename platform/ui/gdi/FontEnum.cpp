// Font enumeration over the catalog in place: the reports and their order.
#include "platform/ui/gdi/FontEnum.h"

#include "platform/text/CodePage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace {

std::atomic<const IFontCatalog*> g_pCatalog{nullptr};

const IFontCatalog& CurrentCatalog() {
  const IFontCatalog* pCatalog = g_pCatalog.load();
  return pCatalog != nullptr ? *pCatalog : SystemFontCatalog();
}

// A face is asked for by its name, or by the name as a 32-byte record field holds it.
bool IsFaceNamed(const FontFaceRecord& face, std::string_view name) {
  return text::CompareNoCase(face.name, name) == 0 ||
         text::CompareNoCase(text::CutToBytes(face.name, LF_FACESIZE - 1), name) == 0;
}

const char* StyleOf(const TEXTMETRIC& tm) {
  const bool bBold = tm.tmWeight >= FW_BOLD;
  if (tm.tmItalic != 0) return bBold ? "Bold Italic" : "Italic";
  return bBold ? "Bold" : "Regular";
}

// One report: the face in one character set at one size. Returns the callback's answer.
int Report(const FontFaceRecord& face, BYTE charSet, const TEXTMETRIC& size, FONTENUMPROC lpProc,
           LPARAM lParam) {
  ENUMLOGFONTEX elf{};
  LOGFONT& lf = elf.elfLogFont;
  lf.lfHeight = size.tmHeight;
  lf.lfWidth = size.tmAveCharWidth;
  lf.lfWeight = size.tmWeight;
  lf.lfItalic = size.tmItalic;
  lf.lfCharSet = charSet;
  lf.lfPitchAndFamily = face.pitchAndFamily;
  text::CopyToField(lf.lfFaceName, sizeof lf.lfFaceName, face.name);
  text::CopyToField(elf.elfFullName, sizeof elf.elfFullName, face.name);
  text::CopyToField(elf.elfStyle, sizeof elf.elfStyle, StyleOf(size));
  text::CopyToField(elf.elfScript, sizeof elf.elfScript, FontScriptName(charSet));
  TEXTMETRIC tm = size;
  tm.tmCharSet = charSet;
  return lpProc(&elf.elfLogFont, &tm, face.fontType, lParam);
}

// The metrics of a face's first size; a face that has none is reported with empty metrics.
std::span<const TEXTMETRIC> FirstSize(const FontFaceRecord& face) {
  static const TEXTMETRIC kNoMetrics{};
  return face.sizes.empty() ? std::span<const TEXTMETRIC>(&kNoMetrics, 1)
                            : std::span<const TEXTMETRIC>(face.sizes.data(), 1);
}

// Each size of a raster face, the first of any other.
std::span<const TEXTMETRIC> EverySize(const FontFaceRecord& face) {
  return face.fontType == RASTER_FONTTYPE && !face.sizes.empty() ? face.sizes : FirstSize(face);
}

// What is reported of one face: each of these character sets at each of these sizes.
struct FacePlan {
  std::span<const BYTE> charSets;
  std::span<const TEXTMETRIC> sizes;
};

// Reports every face named pszFace (null or empty: every face) by its plan, character set by
// character set, until the callback answers 0.
template <typename PlanOf>
int Enumerate(const char* pszFace, PlanOf planOf, FONTENUMPROC lpProc, LPARAM lParam) {
  const bool bAllFaces = pszFace == nullptr || pszFace[0] == '\0';
  // A copy: the callback may enumerate again, or change the catalog.
  const std::vector<FontFaceRecord> faces = CurrentCatalog().ListFaces();
  int nResult = 1;
  for (const FontFaceRecord& face : faces) {
    if (!bAllFaces && !IsFaceNamed(face, pszFace)) continue;
    const FacePlan plan = planOf(face, bAllFaces);
    for (BYTE charSet : plan.charSets) {
      for (const TEXTMETRIC& size : plan.sizes) {
        nResult = Report(face, charSet, size, lpProc, lParam);
        if (nResult == 0) return 0;
      }
    }
  }
  return nResult;
}

}  // namespace

void SetFontCatalog(const IFontCatalog* pCatalog) {
  g_pCatalog.store(pCatalog);
}

const char* FontScriptName(BYTE charSet) {
  switch (charSet) {
    case ANSI_CHARSET:
      return "Western";
    case EASTEUROPE_CHARSET:
      return "Central European";
    case RUSSIAN_CHARSET:
      return "Cyrillic";
    case GREEK_CHARSET:
      return "Greek";
    case TURKISH_CHARSET:
      return "Turkish";
    case HEBREW_CHARSET:
      return "Hebrew";
    case ARABIC_CHARSET:
      return "Arabic";
    case BALTIC_CHARSET:
      return "Baltic";
    case VIETNAMESE_CHARSET:
      return "Vietnamese";
    case THAI_CHARSET:
      return "Thai";
    case GB2312_CHARSET:
      return "Chinese Simplified";
    case CHINESEBIG5_CHARSET:
      return "Chinese Traditional";
    case SHIFTJIS_CHARSET:
      return "Japanese";
    case HANGUL_CHARSET:
      return "Korean";
    case SYMBOL_CHARSET:
      return "Symbol";
    default:
      return "";
  }
}

int EnumFontFamiliesEx(CDC* /*pDC*/, const LOGFONT* lpLogfont, FONTENUMPROC lpProc, LPARAM lParam,
                       DWORD dwFlags) {
  if (lpLogfont == nullptr || lpProc == nullptr || lpLogfont->lfPitchAndFamily != 0 ||
      dwFlags != 0) {
    return 0;
  }
  // The field may fill all its bytes without a terminator.
  const std::string faceName(lpLogfont->lfFaceName,
                             strnlen(lpLogfont->lfFaceName, sizeof lpLogfont->lfFaceName));
  const BYTE wanted = lpLogfont->lfCharSet;
  return Enumerate(
      faceName.c_str(),
      [wanted](const FontFaceRecord& face, bool bAllFaces) {
        std::span<const BYTE> charSets = face.charSets;
        if (wanted != DEFAULT_CHARSET) {
          const auto it = std::find(charSets.begin(), charSets.end(), wanted);
          charSets = it != charSets.end() ? charSets.subspan(it - charSets.begin(), 1)
                                          : std::span<const BYTE>();
        }
        return FacePlan{charSets, bAllFaces ? FirstSize(face) : EverySize(face)};
      },
      lpProc, lParam);
}

int EnumFontFamilies(CDC* /*pDC*/, const char* lpszFamily, FONTENUMPROC lpProc, LPARAM lParam) {
  if (lpProc == nullptr) return 0;
  return Enumerate(
      lpszFamily,
      [](const FontFaceRecord& face, bool bAllFaces) {
        const std::span<const BYTE> charSets = face.charSets;
        const std::span<const BYTE> first = charSets.first(charSets.empty() ? 0 : 1);
        // A face's fonts: a scalable face in each character set, a raster face at each size.
        if (bAllFaces) return FacePlan{first, FirstSize(face)};
        if (face.fontType == RASTER_FONTTYPE) return FacePlan{first, EverySize(face)};
        return FacePlan{charSets, FirstSize(face)};
      },
      lpProc, lParam);
}
