#include "host/fileobject/FileName.h"

#include "platform/text/CodePage.h"

#include <QChar>
#include <QString>

namespace fileobject {

namespace {

// An extension this long or shorter survives the cut of a long name.
constexpr std::size_t kMaxKeptExtensionBytes = 32;

bool IsUnwanted(char32_t ch) {
  if (ch < 0x20 || ch == 0x7f) return true;       // C0 controls, NUL, DEL
  if (ch >= 0x80 && ch <= 0x9f) return true;      // C1 controls
  if (ch == 0x2028 || ch == 0x2029) return true;  // line and paragraph separators
  if (ch == u'/' || ch == u'\\') return true;
  // Format characters are invisible: direction marks, embeddings, overrides and isolates that
  // make a shown name lie about its order, and zero-width characters, byte order marks and soft
  // hyphens that make one name look like another, or like none.
  return QChar::category(ch) == QChar::Other_Format;
}

// The code points of a UTF-16 text (a lone surrogate stays one of its own).
std::u32string CodePointsOf(std::u16string_view wsz) {
  std::u32string out;
  out.reserve(wsz.size());
  for (std::size_t i = 0; i < wsz.size(); ++i) {
    const char16_t ch = wsz[i];
    if (QChar::isHighSurrogate(ch) && i + 1 < wsz.size() && QChar::isLowSurrogate(wsz[i + 1])) {
      out.push_back(QChar::surrogateToUcs4(ch, wsz[i + 1]));
      ++i;
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

}  // namespace

std::string_view LastPathComponent(std::string_view szPath) {
  const std::size_t nSeparator = szPath.find_last_of("/\\");
  return nSeparator == std::string_view::npos ? szPath : szPath.substr(nSeparator + 1);
}

std::string CleanFileName(std::string_view szName) {
  std::u32string clean = CodePointsOf(text::Utf8ToUtf16(LastPathComponent(szName)));
  std::erase_if(clean, IsUnwanted);
  // Every kind of space is trimmed at the ends: a name of spaces alone shows as nothing.
  std::size_t nBegin = 0, nEnd = clean.size();
  while (nBegin < nEnd && QChar::isSpace(clean[nBegin])) ++nBegin;
  while (nEnd > nBegin && QChar::isSpace(clean[nEnd - 1])) --nEnd;
  const QString qszClean = QString::fromUcs4(clean.data() + nBegin, nEnd - nBegin);
  std::string szClean = qszClean.toStdString();
  if (szClean.empty() || szClean == "." || szClean == "..") return kStandInFileName;
  if (szClean.size() <= kMaxFileNameBytes) return szClean;

  std::string szExtension;
  const std::size_t nDot = szClean.rfind('.');
  if (nDot != std::string::npos && nDot > 0 && szClean.size() - nDot <= kMaxKeptExtensionBytes)
    szExtension = szClean.substr(nDot);
  std::string szCut(
      text::CutToBytes(std::string_view(szClean).substr(0, szClean.size() - szExtension.size()),
                       kMaxFileNameBytes - szExtension.size()));
  return szCut + szExtension;
}

}  // namespace fileobject
