// BSTR allocation. Layout of one allocation: a 32-bit byte length, the characters, then one zero
// character that is not counted. The BSTR points at the first character.
#include "platform/com/Bstr.h"

#include "platform/text/CodePage.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kPrefix = sizeof(uint32_t);
constexpr std::size_t kTerminator = sizeof(OLECHAR);
// The byte length must fit the 32-bit prefix.
// One byte more is kept for the padding of an odd length.
constexpr std::size_t kMaxByteLength =
    std::numeric_limits<uint32_t>::max() - kPrefix - kTerminator - 1;

char* Block(BSTR text) {
  return reinterpret_cast<char*>(text) - kPrefix;
}

// A BSTR of byteLength bytes copied from bytes (zeros when bytes is null); null when the length
// is too large or memory runs out.
BSTR AllocBytes(const void* bytes, std::size_t byteLength) {
  if (byteLength > kMaxByteLength) return nullptr;
  // An odd byte length is padded with a zero byte so that a whole zero character still follows
  // the last complete one: the text reads as zero-terminated whatever its length.
  const std::size_t padding = byteLength % sizeof(OLECHAR);
  char* block = static_cast<char*>(std::malloc(kPrefix + byteLength + padding + kTerminator));
  if (!block) return nullptr;
  const uint32_t prefix = static_cast<uint32_t>(byteLength);
  std::memcpy(block, &prefix, kPrefix);
  char* chars = block + kPrefix;
  if (bytes)
    std::memcpy(chars, bytes, byteLength);
  else
    std::memset(chars, 0, byteLength);
  std::memset(chars + byteLength, 0, padding + kTerminator);
  return reinterpret_cast<BSTR>(chars);
}

BSTR AllocChars(LPCOLESTR text, std::size_t length) {
  if (length > kMaxByteLength / sizeof(OLECHAR)) return nullptr;
  return AllocBytes(text, length * sizeof(OLECHAR));
}

std::size_t ZeroTerminatedLength(LPCOLESTR text) {
  std::size_t n = 0;
  while (text[n] != u'\0') ++n;
  return n;
}

// Replaces *target with a fresh copy; the old string is freed only after the copy is made, so
// text may point into it.
BOOL Replace(BSTR* target, LPCOLESTR text, std::size_t length) {
  if (!target) return FALSE;
  BSTR fresh = AllocChars(text, length);
  if (!fresh) return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

}  // namespace

BSTR SysAllocString(LPCOLESTR text) {
  if (!text) return nullptr;
  return AllocChars(text, ZeroTerminatedLength(text));
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
  return AllocChars(text, length);
}

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength) {
  return AllocBytes(bytes, byteLength);
}

BOOL SysReAllocString(BSTR* target, LPCOLESTR text) {
  return Replace(target, text, text ? ZeroTerminatedLength(text) : 0);
}

BOOL SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length) {
  return Replace(target, text, length);
}

void SysFreeString(BSTR text) {
  if (text) std::free(Block(text));
}

UINT SysStringByteLen(BSTR text) {
  if (!text) return 0;
  uint32_t prefix;
  std::memcpy(&prefix, Block(text), kPrefix);
  return prefix;
}

UINT SysStringLen(BSTR text) {
  return SysStringByteLen(text) / sizeof(OLECHAR);
}

BSTR SysAllocStringUtf8(std::string_view utf8) {
  const std::u16string wide = text::Utf8ToUtf16(utf8);
  if (wide.size() > kMaxByteLength / sizeof(OLECHAR)) return nullptr;
  return AllocChars(wide.data(), wide.size());
}
