#include "platform/richedit/rtf/RtfCodePages.h"

#include "platform/text/CodePage.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rtf {

// Charsets 1 and unknown numbers both return the document's own page, so with a 1251 document
// charset 1 gives 1251 while charset 128 still gives 932.
UINT CodePageOfCharset(int nCharset, UINT nDocumentCodePage) {
  switch (nCharset) {
    case 0:
      return 1252;
    case 1:
      return nDocumentCodePage;
    case 2:
      return CP_SYMBOL;
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 130:
      return 1361;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 254:
      return 437;
    case 255:
      return 437;  // the OEM page on this platform
    default:
      return nDocumentCodePage;
  }
}

bool IsSymbolFontFamily(const QString& szFamily) {
  static const char* const kFamilies[] = {"Symbol",   "Wingdings", "Wingdings 2", "Wingdings 3",
                                          "Webdings", "Marlett",   "MT Extra",    "MS Outlook"};
  // The whole name must match, ignoring case: "WINGDINGS" is found, "Wingdings 4" is not.
  for (const char* szKnown : kFamilies)
    if (szFamily.compare(QLatin1String(szKnown), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// A single-byte page as the table of its 256 characters, made from iconv's own answers the first
// time the page is read: a run then costs one look-up a byte instead of a conversion. Pages whose
// converter combines a character with the next (1255, 1258) and pages of several bytes a
// character keep going through iconv.
struct CByteTable {
  char16_t chars[256] = {};
};

// A double-byte page the same way: for every byte from 0x80 up and every byte after it, the
// character and whether the two bytes made it together, or the first byte alone (a lead byte
// whose pair is not valid, which the next byte then starts afresh). Bytes below 0x80 are ASCII.
// A pair the converter reads in any other way is marked, and a run that holds one goes through
// iconv whole.
struct CPairTable {
  static constexpr uint32_t kPair = 0x10000;
  static constexpr uint32_t kIrregular = 0x20000;
  uint32_t entries[128][256] = {};  // [first byte - 0x80][second byte]: character | flags
  char16_t last[128] = {};          // a byte from 0x80 up that ends the run
};

namespace {

bool MayBeTabulated(UINT nCodePage) {
  switch (nCodePage) {
    case CP_ACP:
    case CP_UTF8:
    case 1255:
    case 1258:
    case 54936:
      return false;
    default:
      for (int b = 0x80; b < 0x100; ++b)
        if (text::IsLeadByte(nCodePage, static_cast<unsigned char>(b))) return false;
      return true;
  }
}

// What iconv makes of one byte on its own; false unless it is one UTF-16 unit.
bool DecodeByte(UINT nCodePage, int nByte, char16_t* pUnit) {
  const char byte = static_cast<char>(nByte);
  std::u16string decoded;
  if (!text::DecodeCodePage(nCodePage, std::string_view(&byte, 1), &decoded) || decoded.size() != 1)
    return false;
  *pUnit = decoded[0];
  return true;
}

std::unique_ptr<CByteTable> MakeByteTable(UINT nCodePage) {
  if (!MayBeTabulated(nCodePage)) return nullptr;
  auto pTable = std::make_unique<CByteTable>();
  for (int b = 0; b < 256; ++b) {
    if (!DecodeByte(nCodePage, b, &pTable->chars[b])) return nullptr;
    // ASCII reads the same in every text page, as the whole-run shortcut below has it.
    if (b < 0x80 && nCodePage != CP_SYMBOL) pTable->chars[b] = static_cast<char16_t>(b);
  }
  return pTable;
}

bool IsDoubleBytePage(UINT nCodePage) {
  return text::IsLeadByte(nCodePage, 0x81) || text::IsLeadByte(nCodePage, 0xa1);
}

// What iconv made of "first second \n": the entry for the pair, or kIrregular.
uint32_t PairEntry(const CPairTable& table, int nSecond, std::u16string_view piece) {
  if (piece.size() == 1) return piece[0] | CPairTable::kPair;
  // The first byte alone: the second must then read as it does on its own.
  const char16_t second =
      nSecond < 0x80 ? static_cast<char16_t>(nSecond) : table.last[nSecond - 0x80];
  if (piece.size() == 2 && piece[1] == second) return piece[0];
  return CPairTable::kIrregular;
}

// Every pair of one first byte in one conversion, each pair followed by a line break, which is
// no trail byte in any of these pages and so keeps the pairs apart. False when the pieces do not
// come apart that way; the row is then read a pair at a time.
bool DecodeRow(UINT nCodePage, int nFirst, CPairTable* pTable) {
  std::string pairs;
  for (int nSecond = 0; nSecond < 0x100; ++nSecond) {
    if (nSecond == '\n') continue;
    pairs += static_cast<char>(nFirst);
    pairs += static_cast<char>(nSecond);
    pairs += '\n';
  }
  std::u16string decoded;
  if (!text::DecodeCodePage(nCodePage, pairs, &decoded)) return false;
  uint32_t* pEntries = pTable->entries[nFirst - 0x80];
  std::size_t nAt = 0;
  for (int nSecond = 0; nSecond < 0x100; ++nSecond) {
    if (nSecond == '\n') continue;
    const std::size_t nEnd = decoded.find(u'\n', nAt);
    if (nEnd == std::u16string::npos) return false;
    pEntries[nSecond] =
        PairEntry(*pTable, nSecond, std::u16string_view(decoded).substr(nAt, nEnd - nAt));
    if (pEntries[nSecond] == CPairTable::kIrregular) return false;
    nAt = nEnd + 1;
  }
  return nAt == decoded.size();
}

void DecodeRowByPairs(UINT nCodePage, int nFirst, CPairTable* pTable) {
  uint32_t* pEntries = pTable->entries[nFirst - 0x80];
  std::u16string decoded;
  for (int nSecond = 0; nSecond < 0x100; ++nSecond) {
    if (nSecond == '\n') continue;
    const char bytes[] = {static_cast<char>(nFirst), static_cast<char>(nSecond), '\n'};
    pEntries[nSecond] = CPairTable::kIrregular;
    if (!text::DecodeCodePage(nCodePage, std::string_view(bytes, 3), &decoded) || decoded.empty() ||
        decoded.back() != u'\n')
      continue;
    pEntries[nSecond] =
        PairEntry(*pTable, nSecond, std::u16string_view(decoded).substr(0, decoded.size() - 1));
  }
}

std::unique_ptr<CPairTable> MakePairTable(UINT nCodePage) {
  if (!IsDoubleBytePage(nCodePage)) return nullptr;
  auto pTable = std::make_unique<CPairTable>();
  for (int nByte = 0; nByte < 0x100; ++nByte) {
    char16_t unit = 0;
    if (!DecodeByte(nCodePage, nByte, &unit) || (nByte < 0x80 && unit != nByte))
      return nullptr;  // not ASCII below 0x80 (Johab's won sign): left to iconv
    if (nByte >= 0x80) pTable->last[nByte - 0x80] = unit;
  }
  for (int nFirst = 0x80; nFirst < 0x100; ++nFirst) {
    if (!DecodeRow(nCodePage, nFirst, pTable.get()))
      DecodeRowByPairs(nCodePage, nFirst, pTable.get());
    // A line break never pairs; the first byte before it reads as it does alone.
    pTable->entries[nFirst - 0x80][static_cast<unsigned char>('\n')] = pTable->last[nFirst - 0x80];
  }
  return pTable;
}

// Tables are made once for the process and never change; the lock only guards the list.
template <typename Table>
const Table* TableOf(UINT nCodePage, std::unique_ptr<Table> (*make)(UINT)) {
  struct CEntry {
    UINT nCodePage;
    std::unique_ptr<Table> pTable;
  };
  static std::mutex mutex;
  static std::vector<CEntry> tables;
  const std::lock_guard<std::mutex> lock(mutex);
  for (const CEntry& entry : tables)
    if (entry.nCodePage == nCodePage) return entry.pTable.get();
  tables.push_back(CEntry{nCodePage, make(nCodePage)});
  return tables.back().pTable.get();
}

const CByteTable* ByteTableOf(UINT nCodePage) {
  return TableOf(nCodePage, &MakeByteTable);
}

bool IsAscii(std::string_view bytes) {
  for (char ch : bytes)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}

}  // namespace

CCodePageDecoder::CCodePageDecoder(UINT nCodePage)
    : m_nCodePage(nCodePage), m_pTable(ByteTableOf(nCodePage)), m_pPairs(nullptr) {
  if (m_pTable) return;
  if (IsDoubleBytePage(nCodePage))
    m_pPairs = TableOf(nCodePage, &MakePairTable);
  else if (!text::IsCodePageSupported(nCodePage))
    m_pTable = ByteTableOf(kDefaultAnsiCodePage);  // an unsupported page reads as 1252
}

void CCodePageDecoder::Append(std::string_view bytes, QString* pOut) const {
  if (bytes.empty()) return;
  if (m_pTable) {
    const qsizetype nOld = pOut->size();
    pOut->resize(nOld + static_cast<qsizetype>(bytes.size()));
    char16_t* pChars = reinterpret_cast<char16_t*>(pOut->data()) + nOld;
    for (char ch : bytes) *pChars++ = m_pTable->chars[static_cast<unsigned char>(ch)];
    return;
  }
  if (m_pPairs) {
    const qsizetype nOld = pOut->size();
    pOut->resize(nOld + static_cast<qsizetype>(bytes.size()));  // at most a character a byte
    char16_t* pChars = reinterpret_cast<char16_t*>(pOut->data()) + nOld;
    char16_t* const pStart = pChars;
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto first = static_cast<unsigned char>(bytes[i]);
      if (first < 0x80) {
        *pChars++ = first;
        ++i;
      } else if (i + 1 == bytes.size()) {
        *pChars++ = m_pPairs->last[first - 0x80];
        ++i;
      } else {
        const uint32_t entry =
            m_pPairs->entries[first - 0x80][static_cast<unsigned char>(bytes[i + 1])];
        if (entry & CPairTable::kIrregular) break;
        *pChars++ = static_cast<char16_t>(entry);
        i += entry & CPairTable::kPair ? 2 : 1;
      }
    }
    const bool bIrregular = i < bytes.size();
    pOut->resize(bIrregular ? nOld : nOld + (pChars - pStart));
    if (!bIrregular) return;
  }
  // Plain ASCII reads the same in every text code page: the common case needs no conversion.
  if (IsAscii(bytes)) {
    pOut->append(QLatin1StringView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return;
  }
  std::u16string decoded;
  if (!text::DecodeCodePage(m_nCodePage, bytes, &decoded) &&
      !text::DecodeCodePage(kDefaultAnsiCodePage, bytes, &decoded)) {
    // Not even 1252 is available: keep the bytes as Latin-1 rather than dropping them.
    pOut->append(QLatin1StringView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return;
  }
  pOut->append(QStringView(decoded.data(), static_cast<qsizetype>(decoded.size())));
}

void AppendDecoded(UINT nCodePage, std::string_view bytes, QString* pOut) {
  CCodePageDecoder(nCodePage).Append(bytes, pOut);
}

}  // namespace rtf
