// Variant values as short texts for call logs: 3, "88.0.1", empty, ["a", "b"], byref-unknown.
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/Variant.h"
#include "platform/com/VariantHolder.h"

#include <string>

namespace pvtest {

// Texts are quoted; numbers bare; arrays in brackets; anything else by its type.
std::string DescribeVariant(const VARIANT& v);
// The value as a lookup key: a text as it stands (unquoted), anything else as DescribeVariant.
std::string VariantKey(const VARIANT& v);
// The GUID a discussion identifier given as a plain text (VT_BSTR) begins with, or GUID_NULL when
// it is no such text. Narrower than the plug-in's own reading (common/DiscussId.h), which also
// takes a text by reference: the fakes refuse any other form, so a caller that passes one shows.
bool DiscussGuidOfText(const VARIANT& v, GUID* out);
// The braced GUID text (upper case) a discussion identifier begins with, or "" for none.
std::string DiscussKey(const VARIANT& v);
// A handle as the logs show it: null or 0x... .
std::string DescribeHandle(const void* handle);

// A VARIANT of the test's own that frees what it holds.
class CTestVariant {
 public:
  CTestVariant() = default;
  explicit CTestVariant(const char* utf8Text);
  explicit CTestVariant(int32_t value);

  VARIANT* operator&() { return &m_held.v; }
  VARIANT& Get() { return m_held.v; }
  const VARIANT& Get() const { return m_held.v; }

 private:
  CVariantHolder m_held;
};

}  // namespace pvtest
