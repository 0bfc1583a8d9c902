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

struct CByteTable;
struct CPairTable;

// The decoding of one code page, found once and used for many runs. An unsupported page falls
// back to 1252 so that the text is never lost.
class CCodePageDecoder {
 public:
  explicit CCodePageDecoder(UINT nCodePage = kDefaultAnsiCodePage);

  UINT CodePage() const { return m_nCodePage; }
  // True when every byte is a character on its own (a single-byte page read from a table): the
  // pieces of a run may then be decoded as they come. Otherwise the bytes of a run are decoded
  // together, so that a double-byte character whose two bytes were written differently (escaped
  // and raw), or a character of several bytes, is still one character.
  bool ReadsBytesAlone() const { return m_pTable != nullptr; }
  // True when the page is read from a table made once instead of through iconv every time.
  bool IsTabulated() const { return m_pTable != nullptr || m_pPairs != nullptr; }
  void Append(std::string_view bytes, QString* pOut) const;

 private:
  UINT m_nCodePage;
  const CByteTable* m_pTable;  // a single-byte page
  const CPairTable* m_pPairs;  // a double-byte page; both null: through iconv
};

// Bytes of one run of text in one code page, decoded together.
void AppendDecoded(UINT nCodePage, std::string_view bytes, QString* pOut);

}  // namespace rtf
