// Text in code pages: the UTF-8 system page handled here, the other pages through iconv.
#include "platform/text/CodePage.h"

#include <QChar>

#include <iconv.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace text {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// One unit of UTF-8 input: a well-formed character, or a malformed stretch that stands for one
// U+FFFD. A malformed stretch is the longest prefix of a possible sequence (the "maximal
// subpart"), or a single byte that cannot begin one, so that decoding resumes at the first byte
// that broke the sequence.
struct Utf8Unit {
  std::size_t nLength;
  char32_t cp;
  bool bValid;
};

Utf8Unit NextUtf8Unit(const unsigned char* p, std::size_t nAvailable) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {1, b0, true};

  // The ranges of the second byte exclude overlong forms (E0, F0), UTF-16 surrogates (ED) and
  // code points above U+10FFFF (F4).
  std::size_t nTrail;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    nTrail = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    nTrail = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    nTrail = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {1, kReplacement, false};
  }

  for (std::size_t i = 1; i <= nTrail; ++i) {
    if (i >= nAvailable || p[i] < lo || p[i] > hi) return {i, kReplacement, false};
    cp = (cp << 6) | (p[i] & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  return {nTrail + 1, cp, true};
}

Utf8Unit NextUtf8Unit(std::string_view utf8, std::size_t pos) {
  return NextUtf8Unit(reinterpret_cast<const unsigned char*>(utf8.data()) + pos, utf8.size() - pos);
}

void AppendUtf16(char32_t cp, std::u16string* out) {
  if (cp < 0x10000) {
    out->push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The number of UTF-16 units of the character at pos: 2 for a surrogate pair, else 1.
std::size_t Utf16UnitsAt(std::u16string_view text, std::size_t pos) {
  return IsHighSurrogate(text[pos]) && pos + 1 < text.size() && IsLowSurrogate(text[pos + 1]) ? 2
                                                                                              : 1;
}

bool IsUtf8Page(UINT codePage) {
  return codePage == CP_ACP || codePage == CP_UTF8;
}

// Code pages that iconv converts, by the names glibc gives them.
struct IconvPage {
  UINT nCodePage;
  const char* szName;
};

constexpr IconvPage kIconvPages[] = {
    {CP_OEMCP, "CP437"},    {437, "CP437"},         {874, "CP874"},        {932, "CP932"},
    {936, "CP936"},         {949, "CP949"},         {950, "CP950"},        {1250, "CP1250"},
    {1251, "CP1251"},       {1252, "CP1252"},       {1253, "CP1253"},      {1254, "CP1254"},
    {1255, "CP1255"},       {1256, "CP1256"},       {1257, "CP1257"},      {1258, "CP1258"},
    {1361, "JOHAB"},        {10000, "MACINTOSH"},   {20127, "ASCII"},      {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {54936, "GB18030"},
};

const char* IconvNameOf(UINT codePage) {
  for (const IconvPage& page : kIconvPages) {
    if (page.nCodePage == codePage) return page.szName;
  }
  return nullptr;
}

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr const char* kUtf16Native = "UTF-16LE";
#else
constexpr const char* kUtf16Native = "UTF-16BE";
#endif

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);
const std::size_t kIconvError = static_cast<std::size_t>(-1);

// A conversion descriptor keeps shift state and may not be shared between threads, so each
// thread keeps its own, opened on first use of a page and closed when the thread ends. A page
// that iconv cannot open is remembered too, so it is not tried again on every call.
class CIconvCache {
 public:
  CIconvCache() = default;
  CIconvCache(const CIconvCache&) = delete;
  CIconvCache& operator=(const CIconvCache&) = delete;
  ~CIconvCache() {
    for (const Entry& entry : m_entries) {
      if (entry.cd != kNoDescriptor) iconv_close(entry.cd);
    }
  }

  // The descriptor from the page to UTF-16 (bEncode false) or back; kNoDescriptor when the page
  // is not one that iconv converts here.
  iconv_t Get(UINT codePage, bool bEncode) {
    for (const Entry& entry : m_entries) {
      if (entry.nCodePage == codePage && entry.bEncode == bEncode) return entry.cd;
    }
    iconv_t cd = kNoDescriptor;
    if (const char* szName = IconvNameOf(codePage)) {
      cd = bEncode ? iconv_open(szName, kUtf16Native) : iconv_open(kUtf16Native, szName);
    }
    m_entries.push_back({codePage, bEncode, cd});
    return cd;
  }

 private:
  struct Entry {
    UINT nCodePage;
    bool bEncode;
    iconv_t cd;
  };
  std::vector<Entry> m_entries;
};

iconv_t IconvFor(UINT codePage, bool bEncode) {
  thread_local CIconvCache t_cache;
  return t_cache.Get(codePage, bEncode);
}

// Runs iconv over the whole input, appending the output through append(bytes, count). At a
// sequence it cannot convert it calls onBad(in, left), which appends the replacement and returns
// how many input bytes to skip; an incomplete sequence at the end gets one replacement too.
template <typename Append, typename OnBad>
void RunIconv(iconv_t cd, const char* pInput, std::size_t nInput, Append append, OnBad onBad) {
  alignas(char16_t) char buffer[4096];
  // Some converters (1255, 1258) hold back a character to combine it with the next; flushing
  // writes it out and returns to the initial state, before a replacement and at the end.
  auto flush = [&] {
    char* pOut = buffer;
    std::size_t nRoom = sizeof buffer;
    iconv(cd, nullptr, nullptr, &pOut, &nRoom);
    append(buffer, sizeof buffer - nRoom);
  };
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // start from the initial state
  char* pIn = const_cast<char*>(pInput);
  std::size_t nLeft = nInput;
  while (nLeft > 0) {
    char* pOut = buffer;
    std::size_t nRoom = sizeof buffer;
    const std::size_t nResult = iconv(cd, &pIn, &nLeft, &pOut, &nRoom);
    const int nError = errno;
    append(buffer, sizeof buffer - nRoom);
    if (nResult != kIconvError || nError == E2BIG) continue;
    flush();
    if (nError == EILSEQ) {
      const std::size_t nSkip = std::min(onBad(pIn, nLeft), nLeft);
      pIn += nSkip;
      nLeft -= nSkip;
      continue;
    }
    // EINVAL: the input ends inside a sequence. Anything else is unexpected; either way the
    // rest cannot be converted and stands for one replacement.
    onBad(pIn, nLeft);
    return;
  }
  flush();
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const Utf8Unit unit = NextUtf8Unit(utf8, pos);
    AppendUtf16(unit.cp, &out);
    pos += unit.nLength;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t pos = 0; pos < utf16.size();) {
    const std::size_t nUnits = Utf16UnitsAt(utf16, pos);
    char32_t cp = utf16[pos];
    if (nUnits == 2) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[pos + 1] - 0xDC00);
    } else if (IsHighSurrogate(utf16[pos]) || IsLowSurrogate(utf16[pos])) {
      cp = kReplacement;
    }
    AppendUtf8(cp, &out);
    pos += nUnits;
  }
  return out;
}

bool IsCodePageSupported(UINT codePage) {
  return IsUtf8Page(codePage) || codePage == CP_SYMBOL ||
         IconvFor(codePage, false) != kNoDescriptor;
}

bool DecodeCodePage(UINT codePage, std::string_view bytes, std::u16string* out) {
  if (out == nullptr) return false;
  if (IsUtf8Page(codePage)) {
    *out = Utf8ToUtf16(bytes);
    return true;
  }
  if (codePage == CP_SYMBOL) {
    out->clear();
    for (const char c : bytes) out->push_back(static_cast<char16_t>(0xF000 + uint8_t(c)));
    return true;
  }
  const iconv_t cd = IconvFor(codePage, false);
  if (cd == kNoDescriptor) return false;

  out->clear();
  out->reserve(bytes.size());
  RunIconv(
      cd, bytes.data(), bytes.size(),
      [out](const char* pBytes, std::size_t nBytes) {
        const std::size_t nOld = out->size();
        out->resize(nOld + nBytes / sizeof(char16_t));
        std::memcpy(out->data() + nOld, pBytes, nBytes / sizeof(char16_t) * sizeof(char16_t));
      },
      [out](const char*, std::size_t) {
        out->push_back(kReplacement);
        return std::size_t{1};
      });
  return true;
}

bool EncodeCodePage(UINT codePage, std::u16string_view text, std::string* out) {
  if (out == nullptr) return false;
  if (IsUtf8Page(codePage)) {
    *out = Utf16ToUtf8(text);
    return true;
  }
  if (codePage == CP_SYMBOL) {
    out->clear();
    for (std::size_t pos = 0; pos < text.size(); pos += Utf16UnitsAt(text, pos)) {
      const char16_t c = text[pos];
      out->push_back(c >= 0xF000 && c <= 0xF0FF ? static_cast<char>(c - 0xF000) : '?');
    }
    return true;
  }
  const iconv_t cd = IconvFor(codePage, true);
  if (cd == kNoDescriptor) return false;

  out->clear();
  out->reserve(text.size());
  RunIconv(
      cd, reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t),
      [out](const char* pBytes, std::size_t nBytes) { out->append(pBytes, nBytes); },
      [out](const char* pIn, std::size_t nLeft) {
        // The character the page lacks (a surrogate pair counts once, a lone surrogate too).
        out->push_back('?');
        std::u16string_view rest(reinterpret_cast<const char16_t*>(pIn), nLeft / sizeof(char16_t));
        return rest.empty() ? nLeft : Utf16UnitsAt(rest, 0) * sizeof(char16_t);
      });
  return true;
}

bool IsLeadByte(UINT codePage, unsigned char b) {
  switch (codePage) {
    case 932:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
      return b >= 0x81 && b <= 0xFE;
    case 1361:
      return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default:
      return false;
  }
}

namespace {

// One character of s at pos on simple case folding, and its length in bytes. A malformed byte
// keeps its own identity (above every character, ordered by its value) so that two different byte
// strings that are both malformed do not compare equal.
char32_t FoldedAt(std::string_view s, std::size_t pos, std::size_t* pLength) {
  const Utf8Unit unit = NextUtf8Unit(s, pos);
  if (!unit.bValid) {
    *pLength = 1;
    return 0x110000 + static_cast<unsigned char>(s[pos]);
  }
  *pLength = unit.nLength;
  return QChar::toCaseFolded(unit.cp);
}

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t posA = 0, posB = 0;
  while (posA < a.size() && posB < b.size()) {
    std::size_t nA = 0, nB = 0;
    const char32_t ca = FoldedAt(a, posA, &nA);
    const char32_t cb = FoldedAt(b, posB, &nB);
    if (ca != cb) return ca < cb ? -1 : 1;
    posA += nA;
    posB += nB;
  }
  if (posA < a.size()) return 1;
  if (posB < b.size()) return -1;
  return 0;
}

std::u32string FoldNoCase(std::string_view s) {
  std::u32string folded;
  folded.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    std::size_t n = 0;
    folded += FoldedAt(s, pos, &n);
    pos += n;
  }
  return folded;
}

std::string_view CutToBytes(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8;
  // Walk forward unit by unit: walking back from the cut over continuation bytes would misjudge
  // malformed text, and a unit never reaches past the input.
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t nLength = NextUtf8Unit(utf8, pos).nLength;
    if (pos + nLength > maxBytes) break;
    pos += nLength;
  }
  return utf8.substr(0, pos);
}

std::size_t CopyToField(char* field, std::size_t fieldSize, std::string_view utf8) {
  if (field == nullptr || fieldSize == 0) return 0;
  const std::string_view fitting = CutToBytes(utf8, fieldSize - 1);
  if (!fitting.empty()) std::memcpy(field, fitting.data(), fitting.size());
  field[fitting.size()] = '\0';
  return fitting.size();
}

}  // namespace text
