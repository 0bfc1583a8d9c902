/*
 * Maps RTF font charset numbers to Windows code pages and turns runs of encoded bytes into
 * Unicode. A caller gets a page from CodePageOfCharset and passes it with a whole run to
 * AppendDecoded, which appends to the output and never clears it.
 */
#include "platform/richedit/rtf/RtfCodePages.h"

#include "platform/text/CodePage.h"

#include <string>

namespace rtf {

// Charsets 1 and unknown numbers both return the document's own page, so with a 1251 document
// charset 1 gives 1251 while charset 128 still gives 932.
UINT CodePageOfCharset(int nCharset, UINT nDocumentCodePage) {
  switch (nCharset) {
    case 0:
      return 1252;
    case 1:
      return nDocumentCodePage;
    case 2:
      return CP_SYMBOL;
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 130:
      return 1361;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 254:
      return 437;
    case 255:
      return 437;  // the OEM page on this platform
    default:
      return nDocumentCodePage;
  }
}

bool IsSymbolFontFamily(const QString& szFamily) {
  static const char* const kFamilies[] = {"Symbol",   "Wingdings", "Wingdings 2", "Wingdings 3",
                                          "Webdings", "Marlett",   "MT Extra",    "MS Outlook"};
  // The whole name must match, ignoring case: "WINGDINGS" is found, "Wingdings 4" is not.
  for (const char* szKnown : kFamilies)
    if (szFamily.compare(QLatin1String(szKnown), Qt::CaseInsensitive) == 0) return true;
  return false;
}

void AppendDecoded(UINT nCodePage, std::string_view bytes, QString* pOut) {
  if (bytes.empty()) return;
  // Symbol bytes skip the ASCII shortcut, because a value below 0x80 is a glyph number there and
  // not a letter.
  if (nCodePage != CP_SYMBOL) {
    // Plain ASCII reads the same in every text code page: the common case needs no conversion.
    bool bAscii = true;
    for (char ch : bytes) {
      if (static_cast<unsigned char>(ch) >= 0x80) {
        bAscii = false;
        break;
      }
    }
    if (bAscii) {
      pOut->append(QLatin1StringView(bytes.data(), static_cast<qsizetype>(bytes.size())));
      return;
    }
  }
  std::u16string decoded;
  if (!text::DecodeCodePage(nCodePage, bytes, &decoded) &&
      !text::DecodeCodePage(kDefaultAnsiCodePage, bytes, &decoded)) {
    // Not even 1252 is available: keep the bytes as Latin-1 rather than dropping them.
    pOut->append(QLatin1StringView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return;
  }
  pOut->append(QStringView(decoded.data(), static_cast<qsizetype>(decoded.size())));
}

}  // namespace rtf
