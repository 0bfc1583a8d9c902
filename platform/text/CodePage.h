// Text in the system's code pages. The system multi-byte code page (CP_ACP) is UTF-8 on this
// platform; other code pages (documents name them, such as 936 or 1252) go through iconv.
#pragma once

#include "platform/com/ComTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr UINT CP_ACP = 0;      // the system multi-byte code page: UTF-8 here
inline constexpr UINT CP_OEMCP = 1;    // the OEM page: 437 here
inline constexpr UINT CP_SYMBOL = 42;  // glyph codes, not text: bytes map to U+F000 + byte
inline constexpr UINT CP_UTF8 = 65001;

namespace text {

// UTF-8 and UTF-16. Malformed input (bad, overlong or cut-off sequences, encoded surrogates, code
// points above U+10FFFF, lone surrogates) becomes U+FFFD: one for each longest prefix of a sequence
// that went wrong, and one for each byte that cannot start one, after which decoding resumes.
// Nothing is dropped silently and nothing reads past the input.
PV_COM_API std::u16string Utf8ToUtf16(std::string_view utf8);
PV_COM_API std::string Utf16ToUtf8(std::u16string_view utf16);

// True when iconv (or this library itself) can convert the code page.
PV_COM_API bool IsCodePageSupported(UINT codePage);
// Bytes in a code page to UTF-16 and back. CP_SYMBOL encodes U+F000..U+F0FF back to their bytes. A
// byte sequence the page cannot decode becomes U+FFFD; a character the page cannot encode becomes
// '?'. The output is replaced, not appended to. False only for an unsupported page (or a null
// output).
PV_COM_API bool DecodeCodePage(UINT codePage, std::string_view bytes, std::u16string* out);
PV_COM_API bool EncodeCodePage(UINT codePage, std::u16string_view text, std::string* out);
// True when byte b starts a two-byte character in the double-byte code page (932, 936, 949,
// 950, 1361); false for every other page.
PV_COM_API bool IsLeadByte(UINT codePage, unsigned char b);

// Case-insensitive comparison of two texts in the system code page: <0, 0 or >0.
PV_COM_API int CompareNoCase(std::string_view a, std::string_view b);
// The characters CompareNoCase compares, for a text compared many times: two folded texts
// compare as their texts do (std::u32string's own order gives CompareNoCase's sign).
PV_COM_API std::u32string FoldNoCase(std::string_view s);

// The longest prefix of a UTF-8 text that fits in maxBytes bytes without cutting a character.
PV_COM_API std::string_view CutToBytes(std::string_view utf8, std::size_t maxBytes);
// Copies text into a fixed field of fieldSize bytes, cut at a character boundary so that the text
// and its terminator fit. Returns the bytes copied, without the terminator. A field of 0 bytes
// receives nothing.
PV_COM_API std::size_t CopyToField(char* field, std::size_t fieldSize, std::string_view utf8);

}  // namespace text
