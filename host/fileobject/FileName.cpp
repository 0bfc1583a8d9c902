#include "host/fileobject/FileName.h"

#include "platform/text/CodePage.h"

namespace fileobject {

namespace {

// An extension this long or shorter survives the cut of a long name.
constexpr std::size_t kMaxKeptExtensionBytes = 32;

bool IsUnwanted(char16_t ch) {
  if (ch < 0x20 || ch == 0x7f) return true;       // C0 controls, NUL, DEL
  if (ch >= 0x80 && ch <= 0x9f) return true;      // C1 controls
  if (ch == 0x2028 || ch == 0x2029) return true;  // line and paragraph separators
  if (ch >= 0x202a && ch <= 0x202e) return true;  // embedding and override marks
  if (ch >= 0x2066 && ch <= 0x2069) return true;  // isolate marks
  if (ch == 0x200e || ch == 0x200f) return true;  // direction marks
  return ch == u'/' || ch == u'\\';
}

bool IsSpace(char16_t ch) {
  return ch == u' ' || ch == 0x00a0 || ch == 0x3000;
}

}  // namespace

std::string_view LastPathComponent(std::string_view szPath) {
  const std::size_t nSeparator = szPath.find_last_of("/\\");
  return nSeparator == std::string_view::npos ? szPath : szPath.substr(nSeparator + 1);
}

std::string CleanFileName(std::string_view szName) {
  const std::u16string wszWhole = text::Utf8ToUtf16(LastPathComponent(szName));
  std::u16string wszClean;
  wszClean.reserve(wszWhole.size());
  for (char16_t ch : wszWhole)
    if (!IsUnwanted(ch)) wszClean.push_back(ch);
  std::size_t nBegin = 0, nEnd = wszClean.size();
  while (nBegin < nEnd && IsSpace(wszClean[nBegin])) ++nBegin;
  while (nEnd > nBegin && IsSpace(wszClean[nEnd - 1])) --nEnd;
  std::string szClean =
      text::Utf16ToUtf8(std::u16string_view(wszClean).substr(nBegin, nEnd - nBegin));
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
