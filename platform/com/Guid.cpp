// GUID text forms and fresh GUIDs.
#include "platform/com/Guid.h"

#include <sys/random.h>

#include <cerrno>

namespace {

// Writes the 38 characters of the braced form (no terminator) into out.
template <typename Ch>
void FormatBraced(const GUID& g, Ch* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Shifts put the most significant byte first whatever the machine's byte order: Data1 0x00020400
  // becomes 00 02 04 00 and prints as 00020400. Data4 is already in text order.
  const uint8_t bytes[16] = {static_cast<uint8_t>(g.Data1 >> 24),
                             static_cast<uint8_t>(g.Data1 >> 16),
                             static_cast<uint8_t>(g.Data1 >> 8),
                             static_cast<uint8_t>(g.Data1),
                             static_cast<uint8_t>(g.Data2 >> 8),
                             static_cast<uint8_t>(g.Data2),
                             static_cast<uint8_t>(g.Data3 >> 8),
                             static_cast<uint8_t>(g.Data3),
                             g.Data4[0],
                             g.Data4[1],
                             g.Data4[2],
                             g.Data4[3],
                             g.Data4[4],
                             g.Data4[5],
                             g.Data4[6],
                             g.Data4[7]};
  int pos = 0;
  out[pos++] = '{';
  for (int i = 0; i < 16; ++i) {
    // A hyphen goes before bytes 4, 6, 8 and 10, grouping the digits 8-4-4-4-12; 32 digits, 4
    // hyphens and 2 braces make 38.
    if (i == 4 || i == 6 || i == 8 || i == 10) out[pos++] = '-';
    out[pos++] = static_cast<Ch>(kDigits[bytes[i] >> 4]);
    out[pos++] = static_cast<Ch>(kDigits[bytes[i] & 0xF]);
  }
  out[pos] = '}';
}

}  // namespace

bool GuidFromString(std::string_view text, GUID* out) {
  GUID g{};
  // The length is checked before ParseBraced, which reads indices 0 to 37 with no bound of its
  // own. Parsing into a local leaves *out unchanged on failure.
  if (!out || text.size() != kGuidTextLength || !guid_detail::ParseBraced(text.data(), g))
    return false;
  *out = g;
  return true;
}

bool GuidFromString(std::u16string_view text, GUID* out) {
  GUID g{};
  if (!out || text.size() != kGuidTextLength || !guid_detail::ParseBraced(text.data(), g))
    return false;
  *out = g;
  return true;
}

bool GuidFromStringPrefix(std::u16string_view text, GUID* out) {
  if (text.size() < kGuidTextLength) return false;
  // GuidFromString insists on exactly 38 characters, so the tail is cut off here and is not
  // examined.
  return GuidFromString(text.substr(0, kGuidTextLength), out);
}

std::string GuidToString(const GUID& g) {
  // Sized up front because FormatBraced writes by index and cannot grow the string.
  std::string s(kGuidTextLength, '\0');
  FormatBraced(g, s.data());
  return s;
}

std::u16string GuidToWideString(const GUID& g) {
  std::u16string s(kGuidTextLength, u'\0');
  FormatBraced(g, s.data());
  return s;
}

int StringFromGUID2(const GUID& g, OLECHAR* buf, int cchMax) {
  constexpr int kNeeded = static_cast<int>(kGuidTextLength) + 1;
  // A zero or negative cchMax is refused here too, and buf is left unwritten.
  if (!buf || cchMax < kNeeded) return 0;
  FormatBraced(g, buf);
  buf[kGuidTextLength] = u'\0';
  return kNeeded;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out) {
  if (!out) return E_POINTER;
  // A null text names no class, as on the original platform.
  if (!text) {
    *out = GUID_NULL;
    return S_OK;
  }
  // Measure no further than one character past a braced GUID, so an unterminated or long text
  // is refused without being read to its end.
  std::size_t length = 0;
  while (length <= kGuidTextLength && text[length] != u'\0') ++length;
  GUID g{};
  // A longer text stops the count at 39, so it fails here like a short one, with *out unchanged.
  if (length != kGuidTextLength || !guid_detail::ParseBraced(text, g)) return CO_E_CLASSSTRING;
  *out = g;
  return S_OK;
}

HRESULT CoCreateGuid(GUID* out) {
  if (!out) return E_POINTER;
  uint8_t bytes[16];
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked; after 10 bytes, the next pass asks for the
  // remaining 6 at bytes + 10.
  while (filled < sizeof bytes) {
    const ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n < 0) {
      // A signal interrupted the call before it delivered anything, so the same request is
      // repeated.
      if (errno == EINTR) continue;
      return E_FAIL;
    }
    filled += static_cast<std::size_t>(n);
  }
  GUID g;
  g.Data1 =
      uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  g.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  // Version 4 (random) in the top nibble of Data3, variant 10xx in the top bits of Data4[0].
  g.Data3 = static_cast<uint16_t>(((bytes[6] << 8 | bytes[7]) & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  // Must follow the loop, which would overwrite it. The mask clears the top two bits and 0x80 sets
  // them to 10: 0xFF becomes 0xBF, so the fourth group starts with 8, 9, A or B.
  g.Data4[0] = static_cast<uint8_t>((g.Data4[0] & 0x3F) | 0x80);
  *out = g;
  return S_OK;
}
