// BSTR: a UTF-16 text with a 32-bit byte-length prefix, allocated by this library so that host and
// plug-in can free each other's strings. A null BSTR is the empty text.
#pragma once

#include "platform/com/ComTypes.h"

#include <string>
#include <string_view>

// Characters are copied from text (which may contain zeros); a null text with a length allocates
// that many zeroed characters. Every BSTR ends with a zero character beyond its length.
// A length whose bytes (with prefix and terminator) do not fit 32 bits, or memory running out,
// gives null; the ReAlloc functions then answer FALSE and leave the old text in place.
PV_COM_API BSTR SysAllocString(LPCOLESTR text);
PV_COM_API BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
PV_COM_API BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength);
PV_COM_API BOOL SysReAllocString(BSTR* target, LPCOLESTR text);
PV_COM_API BOOL SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length);
PV_COM_API void SysFreeString(BSTR text);
PV_COM_API UINT SysStringLen(BSTR text);      // characters, 0 for null
PV_COM_API UINT SysStringByteLen(BSTR text);  // bytes, 0 for null

// Conveniences for code of our own. A malformed UTF-8 sequence becomes U+FFFD.
PV_COM_API BSTR SysAllocStringUtf8(std::string_view utf8);
inline std::u16string_view BstrView(BSTR text) {
  return {text ? text : u"", SysStringLen(text)};
}
