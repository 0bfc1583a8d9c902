// Which code page the bytes of an RTF text are in: a font's \fcharset (or \cpg) wins over the
// document's \ansicpg.
#pragma once

#include "platform/com/ComTypes.h"

#include <QString>

#include <string_view>

namespace rtf {

inline constexpr UINT kDefaultAnsiCodePage = 1252;

// The code page of a font charset; nDocumentCodePage answers charset 1 ("the default") and any
// charset this table does not know.
UINT CodePageOfCharset(int nCharset, UINT nDocumentCodePage);

// Fonts whose characters are glyph codes rather than text (charset 2), known by their names: a
// document keeps only the family of its text, and these must be written back with charset 2.
bool IsSymbolFontFamily(const QString& szFamily);

// Bytes of one run of text in one code page, decoded together so that a double-byte character
// whose two bytes were written differently (escaped and raw) is still one character. An
// unsupported page falls back to 1252 so that the text is never lost.
void AppendDecoded(UINT nCodePage, std::string_view bytes, QString* pOut);

}  // namespace rtf
