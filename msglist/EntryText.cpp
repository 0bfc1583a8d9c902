/*
 * Cleans an entry's fixed-size text fields in place: each is read up to its first zero or its end,
 * rebuilt in a separate string and written back, with a detour through UTF-16 where the length
 * limit counts UTF-16 units.
 */
#include "msglist/EntryText.h"

#include "platform/text/CodePage.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

bool IsTrimmedSpace(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

}  // namespace

void TerminateEntryField(char* pField, std::size_t nFieldSize) {
  if (pField == nullptr || nFieldSize == 0) return;
  const std::string text(pField, strnlen(pField, nFieldSize));
  text::CopyToField(pField, nFieldSize, text);
}

void NormaliseEntryText(char* pField, std::size_t nFieldSize) {
  if (pField == nullptr || nFieldSize == 0) return;
  std::string text;
  // Line breaks are removed, not replaced, so "a\r\nb" becomes "ab"; doing this before trimming
  // exposes spaces that stood before a final line break.
  for (const char c : std::string_view(pField, strnlen(pField, nFieldSize)))
    if (c != '\r' && c != '\n') text.push_back(c);
  std::size_t nBegin = 0;
  std::size_t nEnd = text.size();
  while (nBegin < nEnd && IsTrimmedSpace(text[nBegin])) ++nBegin;
  while (nEnd > nBegin && IsTrimmedSpace(text[nEnd - 1])) --nEnd;

  std::u16string wide = text::Utf8ToUtf16(std::string_view(text).substr(nBegin, nEnd - nBegin));
  if (wide.size() > kMsgListTextUnits) {
    std::size_t nKeep = kMsgListTextUnits;
    if (IsHighSurrogate(wide[nKeep - 1])) --nKeep;  // its other half lies beyond the cut
    wide.resize(nKeep);
  }
  text::CopyToField(pField, nFieldSize, text::Utf16ToUtf8(wide));
}

void NormaliseEntry(MsgListItem* pEntry) {
  if (pEntry == nullptr) return;
  // The title keeps its line breaks and outer spaces.
  TerminateEntryField(pEntry->szTitle, sizeof pEntry->szTitle);
  NormaliseEntryText(pEntry->szText, sizeof pEntry->szText);
}
