/*
 * Turns variants into short text for logs and lookup keys. DescribeVariant chooses the form by
 * type and hands arrays to DescribeArray, which calls it back for variant and string elements, so
 * nested values expand recursively. The key functions return bare text that can be looked up in a
 * map.
 */
#include "tests/support/VariantText.h"

#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/text/CodePage.h"

#include <cstdio>

namespace pvtest {

namespace {

std::string DescribeArray(SAFEARRAY* psa, VARTYPE elementType) {
  if (!psa) return "[]";
  // Only the first dimension is read. Bounds are inclusive, so 0 and 1 give two elements, while 0
  // and -1 skip the loop and give "[]".
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(psa, 1, &lower)) || FAILED(SafeArrayGetUBound(psa, 1, &upper)))
    return "[?]";
  std::string out = "[";
  for (LONG i = lower; i <= upper; ++i) {
    if (i != lower) out += ", ";
    VARIANT element;
    VariantInit(&element);
    if (elementType == VT_VARIANT) {
      if (SUCCEEDED(SafeArrayGetElement(psa, &i, &element))) out += DescribeVariant(element);
    } else if (elementType == VT_BSTR) {
      BSTR text = nullptr;
      if (SUCCEEDED(SafeArrayGetElement(psa, &i, &text))) {
        // The element takes over the string copied out of the array, so the VariantClear at the
        // end of the pass frees it.
        element.vt = VT_BSTR;
        element.bstrVal = text;
        out += DescribeVariant(element);
      }
    } else if (elementType == VT_I4) {
      LONG value = 0;
      if (SUCCEEDED(SafeArrayGetElement(psa, &i, &value))) out += std::to_string(value);
    } else {
      out += "?";
    }
    VariantClear(&element);
  }
  return out + "]";
}

}  // namespace

std::string DescribeVariant(const VARIANT& v) {
  // The array flag is tested before the switch because it is combined with the element type:
  // VT_ARRAY | VT_I4 would match no case below.
  if (v.vt & VT_ARRAY) return DescribeArray(v.parray, v.vt & VT_TYPEMASK);
  switch (v.vt) {
    case VT_EMPTY:
      return "empty";
    case VT_NULL:
      return "null";
    case VT_I2:
      return std::to_string(v.iVal);
    case VT_I4:
      return std::to_string(v.lVal);
    case VT_INT:
      return std::to_string(v.intVal);
    case VT_UI1:
      return std::to_string(v.bVal);
    case VT_UI2:
      return std::to_string(v.uiVal);
    case VT_UI4:
      return std::to_string(v.ulVal);
    case VT_UINT:
      return std::to_string(v.uintVal);
    case VT_BOOL:
      return v.boolVal ? "true" : "false";
    case VT_DATE:
      return "date(" + std::to_string(v.date) + ")";
    case VT_BSTR:
      return "\"" + text::Utf16ToUtf8(BstrView(v.bstrVal)) + "\"";
    case VT_UNKNOWN:
      return v.punkVal ? "unknown" : "unknown(null)";
    case VT_DISPATCH:
      return "dispatch";
    case VT_BYREF | VT_UNKNOWN:
      return "byref-unknown";
    case VT_BYREF | VT_VARIANT:
      // The referenced variant is described in full behind "&", so a reference to the number 3
      // reads "&3".
      return v.pvarVal ? "&" + DescribeVariant(*v.pvarVal) : "&null";
    default:
      return "vt" + std::to_string(v.vt);
  }
}

std::string VariantKey(const VARIANT& v) {
  if (v.vt == VT_BSTR) return text::Utf16ToUtf8(BstrView(v.bstrVal));
  return DescribeVariant(v);
}

bool DiscussGuidOfText(const VARIANT& v, GUID* out) {
  *out = GUID_NULL;
  // The output already holds GUID_NULL here, so a refused value never leaves an earlier GUID
  // behind.
  if (v.vt != VT_BSTR || !v.bstrVal) return false;
  return GuidFromStringPrefix(BstrView(v.bstrVal), out);
}

std::string DiscussKey(const VARIANT& v) {
  GUID g;
  // GuidToString is reached only when a GUID was read; otherwise the key is the empty string.
  return DiscussGuidOfText(v, &g) ? GuidToString(g) : std::string();
}

std::string DescribeHandle(const void* handle) {
  if (!handle) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", handle);
  return buf;
}

CTestVariant::CTestVariant(const char* utf8Text) {
  m_held.v.vt = VT_BSTR;
  m_held.v.bstrVal = SysAllocStringUtf8(utf8Text);
}

CTestVariant::CTestVariant(int32_t value) {
  m_held.v.vt = VT_I4;
  m_held.v.lVal = value;
}

}  // namespace pvtest
