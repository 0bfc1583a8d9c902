// Fuzzes reading identifier texts. The first byte picks the requested kind, the default
// qualifiers and the element limit; the rest is the text, once as UTF-8 and once as raw UTF-16
// (so that zeros and lone surrogates reach the reader), then split at line ends into an array of
// texts and into an array of variants. Whatever is read must make a block that loads back into
// the same bytes and converts back into texts. Any crash, leak, undefined behaviour or
// difference is a bug.
#include "identifiers/IdentifierList.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool bCondition) {
  if (!bCondition) std::abort();
}

VARIANT TextValue(BSTR text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}

std::vector<std::u16string_view> Lines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(u'\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The list's block must pass its own loader unchanged, and its texts must come out.
void CheckList(const CIdentifierList& list) {
  BYTE* pBuffer = nullptr;
  int32_t nLength = 0;
  Check(list.GetBuffer(&pBuffer, &nLength));
  CIdentifierList copy;
  if (list.GetCount() == 0) return;
  Check(copy.LoadBuffer(pBuffer, nLength) == list.GetCount());
  BYTE* pCopy = nullptr;
  int32_t nCopy = 0;
  copy.GetBuffer(&pCopy, &nCopy);
  Check(nCopy == nLength && std::memcmp(pCopy, pBuffer, static_cast<std::size_t>(nLength)) == 0);

  VARIANT out;
  VariantInit(&out);
  Check(list.ToVariant(&out, true));
  CIdentifierList reread;
  reread.AddFromVariant(&out);  // any result; it must only be safe
  VariantClear(&out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  const BYTE nKind = static_cast<BYTE>(data[0] % 12);
  const int32_t a0 = (data[0] & 0x10) ? -1 : 0;
  const BYTE b0 = static_cast<BYTE>(data[0] >> 5);
  const int32_t nMax = (data[0] & 0x80) ? 2 : kIdAllElements;
  const std::string_view utf8(reinterpret_cast<const char*>(data + 1), size - 1);

  BSTR texts[2] = {SysAllocStringUtf8(utf8),
                   SysAllocStringByteLen(utf8.data(), static_cast<UINT>(utf8.size() & ~1u))};
  for (BSTR text : texts) {
    Check(text != nullptr);
    CIdentifierList list;
    VARIANT value = TextValue(text);
    const int32_t nSingle = list.AddFromVariant(&value, nKind, a0, b0, nMax);
    Check(nSingle <= 1 && nSingle == list.GetCount());
    CheckList(list);

    const std::vector<std::u16string_view> lines = Lines(BstrView(text));
    SAFEARRAY* pTexts = SafeArrayCreateVector(VT_BSTR, 3, static_cast<ULONG>(lines.size()));
    SAFEARRAY* pValues = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(lines.size()));
    Check(pTexts && pValues);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const LONG iText = static_cast<LONG>(3 + i);
      const LONG iValue = static_cast<LONG>(i);
      BSTR line = SysAllocStringLen(lines[i].data(), static_cast<UINT>(lines[i].size()));
      Check(line != nullptr);
      SafeArrayPutElement(pTexts, &iText, line);
      VARIANT element = TextValue(line);
      SafeArrayPutElement(pValues, &iValue, &element);
      SysFreeString(line);
    }
    const int32_t nVisited =
        static_cast<int32_t>(std::min<std::size_t>(lines.size(), static_cast<std::size_t>(nMax)));
    for (SAFEARRAY* pArray : {pTexts, pValues}) {
      VARIANT arrayValue;
      VariantInit(&arrayValue);
      arrayValue.vt = VT_ARRAY | (pArray == pTexts ? VT_BSTR : VT_VARIANT);
      arrayValue.parray = pArray;
      CIdentifierList arrayList;
      const int32_t nAdded = arrayList.AddFromVariant(&arrayValue, nKind, a0, b0, nMax);
      Check(nAdded <= nVisited);
      CheckList(arrayList);
    }
    SafeArrayDestroy(pTexts);
    SafeArrayDestroy(pValues);
    SysFreeString(text);
  }
  return 0;
}
