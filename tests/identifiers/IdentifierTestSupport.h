// Small helpers for the identifier tests: a VARIANT that frees itself, and readable forms of what
// a list holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "identifiers/IdentifierList.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "platform/text/CodePage.h"

namespace pvtest {

class COwnedVariant {
 public:
  COwnedVariant() { VariantInit(&m_v); }
  explicit COwnedVariant(std::u16string_view text) {
    VariantInit(&m_v);
    m_v.vt = VT_BSTR;
    m_v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  ~COwnedVariant() { VariantClear(&m_v); }
  COwnedVariant(const COwnedVariant&) = delete;
  COwnedVariant& operator=(const COwnedVariant&) = delete;

  VARIANT* Ptr() { return &m_v; }
  VARIANT& Get() { return m_v; }

 private:
  VARIANT m_v;
};

inline std::string Utf8(std::u16string_view text) {
  return text::Utf16ToUtf8(text);
}

// The text of record i in the chosen form, or "<none>" when there is none.
inline std::string FormOf(const CIdentifierList& list, int32_t i, bool bLong) {
  BSTR text = CIdentifierList::FormatItem(list.GetItem(i), bLong);
  if (!text) return "<none>";
  std::string out = Utf8(BstrView(text));
  SysFreeString(text);
  return out;
}

// Every record's short form.
inline std::vector<std::string> ShortForms(const CIdentifierList& list) {
  std::vector<std::string> forms;
  for (int32_t i = 0; i < list.GetCount(); ++i) forms.push_back(FormOf(list, i, false));
  return forms;
}

// The used bytes of the list's block.
inline std::vector<BYTE> BlockOf(const CIdentifierList& list) {
  BYTE* p = nullptr;
  int32_t n = 0;
  list.GetBuffer(&p, &n);
  return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>{};
}

// A one-dimensional array of texts with the given lower bound.
inline SAFEARRAY* MakeTextArray(const std::vector<std::u16string>& texts, LONG lLbound = 0) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, lLbound, static_cast<ULONG>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const LONG index = lLbound + static_cast<LONG>(i);
    BSTR text = SysAllocStringLen(texts[i].data(), static_cast<UINT>(texts[i].size()));
    SafeArrayPutElement(psa, &index, text);
    SysFreeString(text);
  }
  return psa;
}

}  // namespace pvtest
