// Font enumeration: the installed faces, once per character set each supports, with the name of
// the script, the font type and text metrics, as the system's extended enumeration reports them.
//
// The faces come from a catalog. The system catalog reads the desktop's font database (Qt's, on
// fontconfig): each family's writing systems become character sets (Latin gives Western, and
// Central European, Turkish, Baltic and Vietnamese when the face has their letters), outline
// fonts are TrueType, bitmap fonts are raster with their own pixel sizes; each face of the Chinese,
// Japanese or Korean character sets comes again as its vertical variant "@name". The list is read
// once and again when Qt's font database changes. Which bitmap fonts there are is the desktop's
// choice (fontconfig may reject them all). Tests put a catalog of fixed faces in its place.
#pragma once

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"

#include <string>
#include <vector>

// Character sets beyond those of GdiObjects.h.
inline constexpr BYTE MAC_CHARSET = 77;
inline constexpr BYTE SHIFTJIS_CHARSET = 128;
inline constexpr BYTE HANGUL_CHARSET = 129;
inline constexpr BYTE CHINESEBIG5_CHARSET = 136;
inline constexpr BYTE GREEK_CHARSET = 161;
inline constexpr BYTE TURKISH_CHARSET = 162;
inline constexpr BYTE VIETNAMESE_CHARSET = 163;
inline constexpr BYTE HEBREW_CHARSET = 177;
inline constexpr BYTE ARABIC_CHARSET = 178;
inline constexpr BYTE BALTIC_CHARSET = 186;
inline constexpr BYTE RUSSIAN_CHARSET = 204;
inline constexpr BYTE THAI_CHARSET = 222;
inline constexpr BYTE EASTEUROPE_CHARSET = 238;

// Font types (the third argument of an enumeration callback).
inline constexpr DWORD RASTER_FONTTYPE = 0x0001;
inline constexpr DWORD DEVICE_FONTTYPE = 0x0002;
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

inline constexpr int LF_FULLFACESIZE = 64;

// What an extended enumeration reports of a face: the logical font (face name, character set,
// pitch and family, height of the size reported), its full name, style and script name (UTF-8,
// zero-ended, cut at a character boundary).
struct ENUMLOGFONTEX {
  LOGFONT elfLogFont;
  char elfFullName[LF_FULLFACESIZE];
  char elfStyle[LF_FACESIZE];
  char elfScript[LF_FACESIZE];
};

// The callback: the record is an ENUMLOGFONTEX; return 0 to stop the enumeration.
using FONTENUMPROC = int (*)(const LOGFONT* lpelfe, const TEXTMETRIC* lpntme, DWORD FontType,
                             LPARAM lParam);

// One face of a catalog.
struct FontFaceRecord {
  std::string name;            // the family name, UTF-8
  DWORD fontType = 0;          // TRUETYPE_FONTTYPE (outline), RASTER_FONTTYPE, or 0 (vector)
  BYTE pitchAndFamily = 0;     // FIXED_PITCH / VARIABLE_PITCH | FF_*
  std::vector<BYTE> charSets;  // the character sets it supports, in the order they are reported
                               // (a face with none is never reported)
  // Raster faces: the metrics of each size the face has, in the order it has them. Scalable
  // faces: the metrics of one size (what a request for the face at its default height gets).
  std::vector<TEXTMETRIC> sizes;
};

class IFontCatalog {
 public:
  virtual ~IFontCatalog() = default;
  virtual std::vector<FontFaceRecord> ListFaces() const = 0;
};

// The catalog of the desktop's fonts (needs the application object).
PV_UI_API const IFontCatalog& SystemFontCatalog();
// Puts pCatalog in place of the system's for every enumeration; null puts the system's back.
PV_UI_API void SetFontCatalog(const IFontCatalog* pCatalog);

// The script name reported with a character set: "Western", "Central European", "Cyrillic",
// "Greek", "Turkish", "Hebrew", "Arabic", "Baltic", "Vietnamese", "Thai", "Chinese Simplified",
// "Chinese Traditional", "Japanese", "Korean", "Symbol"; empty for any other.
PV_UI_API const char* FontScriptName(BYTE charSet);

// The extended enumeration. lpLogfont->lfCharSet chooses the character set (DEFAULT_CHARSET:
// all); an empty lfFaceName reports every face once per character set (for raster faces, with
// the metrics of their first size), a face name reports only that face: once per character set
// for a scalable face, once per size and character set for a raster face (its sizes in order
// within each character set). Face names compare without regard to case, and a name cut to the
// record's field finds its face. The catalog's order is kept. lfPitchAndFamily and dwFlags must
// be 0. The result is the callback's last answer, 1 when nothing was reported, 0 for a null
// record or callback or a non-zero lfPitchAndFamily or dwFlags. The faces are the display's:
// pDC is not read and may be null.
PV_UI_API int EnumFontFamiliesEx(CDC* pDC, const LOGFONT* lpLogfont, FONTENUMPROC lpProc,
                                 LPARAM lParam, DWORD dwFlags);

// The plain enumeration: lpszFamily null reports each face once (its first character set);
// a name reports that face's fonts: a scalable face once per character set, a raster face once
// per size. Same callback and result.
PV_UI_API int EnumFontFamilies(CDC* pDC, const char* lpszFamily, FONTENUMPROC lpProc,
                               LPARAM lParam);

// System metrics.
inline constexpr int SM_DBCSENABLED = 42;
// SM_DBCSENABLED: 1 when the user's language writes with double-byte character sets (Chinese,
// Japanese, Korean by the locale of LC_CTYPE), or as SetDoubleByteSystem set it; else 0. Any
// other index: 0.
PV_UI_API int GetSystemMetrics(int nIndex);
// Whether a locale name as setlocale gives it ("zh_CN.UTF-8", "ja", "C") is of Chinese, Japanese
// or Korean.
PV_UI_API bool IsDoubleByteLocale(const char* pszLocale);
// Overrides what SM_DBCSENABLED answers: 0 or 1; -1 goes back to the locale's answer.
PV_UI_API void SetDoubleByteSystem(int nEnabled);
