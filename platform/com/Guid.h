// GUIDs: the 16-byte identifiers of classes, interfaces and discussions.
#pragma once

#include "platform/com/ComTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);
static_assert(offsetof(GUID, Data2) == 4 && offsetof(GUID, Data3) == 6 &&
              offsetof(GUID, Data4) == 8);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
constexpr bool IsEqualGUID(const GUID& a, const GUID& b) {
  return a == b;
}
constexpr bool IsEqualIID(const IID& a, const IID& b) {
  return a == b;
}

// Number of characters of the braced text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
inline constexpr std::size_t kGuidTextLength = 38;

namespace guid_detail {
constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses exactly 38 characters of braced text; the character type may be char or char16_t.
template <typename Ch>
constexpr bool ParseBraced(const Ch* text, GUID& out) {
  constexpr int kHyphens[] = {9, 14, 19, 24};
  if (text[0] != '{' || text[37] != '}') return false;
  for (int h : kHyphens)
    if (text[h] != '-') return false;
  uint8_t bytes[16] = {};
  int nibble = 0;
  for (int i = 1; i < 37; ++i) {
    if (i == 9 || i == 14 || i == 19 || i == 24) continue;
    const Ch c = text[i];
    if (c > 0x7F) return false;
    const int v = HexValue(static_cast<char>(c));
    if (v < 0) return false;
    bytes[nibble / 2] = static_cast<uint8_t>(bytes[nibble / 2] << 4 | v);
    ++nibble;
  }
  out.Data1 =
      uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  out.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  out.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
  for (int i = 0; i < 8; ++i) out.Data4[i] = bytes[8 + i];
  return true;
}
}  // namespace guid_detail

// A GUID written in source as its braced text; malformed text fails to compile.
consteval GUID GuidLiteral(const char (&text)[kGuidTextLength + 1]) {
  GUID g{};
  if (!guid_detail::ParseBraced(text, g)) throw "malformed GUID literal";
  return g;
}

// Braced text in and out. Parsing accepts exactly the braced form, any case of hex digits;
// the text may continue after the closing brace only with the Prefix variants.
PV_COM_API bool GuidFromString(std::string_view text, GUID* out);
PV_COM_API bool GuidFromString(std::u16string_view text, GUID* out);
PV_COM_API bool GuidFromStringPrefix(std::u16string_view text, GUID* out);
PV_COM_API std::string GuidToString(const GUID& g);         // upper-case hex digits
PV_COM_API std::u16string GuidToWideString(const GUID& g);  // upper-case hex digits

// Writes the braced text and a terminator into buf; returns the characters written including
// the terminator (39), or 0 when cchMax is too small.
PV_COM_API int StringFromGUID2(const GUID& g, OLECHAR* buf, int cchMax);
// CLSIDFromString: a zero-terminated braced GUID; CO_E_CLASSSTRING for any other text (there
// are no ProgIDs in this registry), GUID_NULL for a null text, E_POINTER for a null out.
PV_COM_API HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out);

// A fresh version-4 GUID from the kernel's cryptographic random source.
PV_COM_API HRESULT CoCreateGuid(GUID* out);
