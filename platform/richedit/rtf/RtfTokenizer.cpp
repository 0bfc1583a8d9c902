#include "platform/richedit/rtf/RtfTokenizer.h"

#include "platform/text/CodePage.h"

#include <algorithm>
#include <array>
#include <limits>

namespace rtf {

namespace {

constexpr uint8_t kText = 0, kStop = 1, kLead = 2;

bool IsLetter(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}
bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

using CByteClasses = std::array<uint8_t, 256>;

CByteClasses MakeClasses(UINT nCodePage) {
  CByteClasses classes{};
  for (int b = 0; b < 256; ++b)
    if (text::IsLeadByte(nCodePage, static_cast<unsigned char>(b))) classes[b] = kLead;
  for (char ch : {'\\', '{', '}', '\r', '\n'}) classes[static_cast<unsigned char>(ch)] = kStop;
  return classes;
}

const uint8_t* ClassesOf(UINT nCodePage) {
  static const CByteClasses kSingle = MakeClasses(0);
  static const CByteClasses k932 = MakeClasses(932), k936 = MakeClasses(936),
                            k949 = MakeClasses(949), k950 = MakeClasses(950),
                            k1361 = MakeClasses(1361);
  switch (nCodePage) {
    case 932:
      return k932.data();
    case 936:
      return k936.data();
    case 949:
      return k949.data();
    case 950:
      return k950.data();
    case 1361:
      return k1361.data();
    default:
      return kSingle.data();
  }
}

}  // namespace

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

CRtfTokenizer::CRtfTokenizer(IRtfTokenSink* pSink) : m_pSink(pSink), m_pClasses(ClassesOf(0)) {}

void CRtfTokenizer::SetCodePage(UINT nCodePage) {
  m_pClasses = ClassesOf(nCodePage);
}

void CRtfTokenizer::FlushHex() {
  if (m_nHex == 0) return;
  const std::size_t n = m_nHex;
  m_nHex = 0;
  m_pSink->OnHexBytes(std::string_view(m_hex, n));
}

void CRtfTokenizer::EmitWord() {
  FlushHex();
  std::string_view szWord(m_szWord, m_nWordLength);
  const bool bHasParam = m_nDigits > 0;
  int64_t nValue = m_bNegative ? -m_nParam : m_nParam;
  nValue = std::clamp<int64_t>(nValue, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max());
  m_eState = EState::Text;
  m_pSink->OnControlWord(szWord, bHasParam, static_cast<int32_t>(nValue));
  if (szWord == "bin" && bHasParam && nValue > 0) {
    m_eState = EState::Binary;
    m_nBinaryLeft = nValue;
  }
}

// Hands the longest run of ordinary text starting at i to the sink in one piece. A lead byte
// takes its trail with it; one that ends the chunk leaves the tokenizer waiting for its trail.
std::size_t CRtfTokenizer::FeedText(std::string_view bytes, std::size_t i) {
  FlushHex();  // first: the sink may change the code page on them
  const std::size_t nStart = i;
  const uint8_t* pClasses = m_pClasses;
  while (i < bytes.size()) {
    const uint8_t nClass = pClasses[static_cast<unsigned char>(bytes[i])];
    if (nClass == kText) {
      ++i;
    } else if (nClass == kStop) {
      break;
    } else if (i + 1 == bytes.size()) {
      ++i;
      m_eState = EState::Trail;
    } else {
      const char trail = bytes[i + 1];
      i += trail == '\r' || trail == '\n' ? 1 : 2;
    }
  }
  if (i > nStart) m_pSink->OnText(bytes.substr(nStart, i - nStart));
  return i;
}

void CRtfTokenizer::Feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char ch = bytes[i];
    switch (m_eState) {
      case EState::Text:
        if (ch == '{') {
          FlushHex();
          m_pSink->OnGroupOpen();
          ++i;
        } else if (ch == '}') {
          FlushHex();
          m_pSink->OnGroupClose();
          ++i;
        } else if (ch == '\\') {
          m_eState = EState::Backslash;
          ++i;
        } else if (ch == '\r' || ch == '\n') {
          ++i;
        } else {
          i = FeedText(bytes, i);
        }
        break;
      case EState::Trail:
        // The trail of a lead byte that ended the previous chunk.
        m_eState = EState::Text;
        if (ch != '\r' && ch != '\n') {
          m_pSink->OnText(bytes.substr(i, 1));
          ++i;
        }
        break;
      case EState::Backslash:
        ++i;
        if (IsLetter(ch)) {
          m_szWord[0] = ch;
          m_nWordLength = 1;
          m_bNegative = false;
          m_nDigits = 0;
          m_nParam = 0;
          m_eState = EState::Word;
        } else if (ch == '\'') {
          m_eState = EState::Hex1;
        } else if (ch == '\\' || ch == '{' || ch == '}') {
          FlushHex();
          m_eState = EState::Text;
          m_pSink->OnText(std::string_view(&bytes[i - 1], 1));
        } else if (ch == '\r' || ch == '\n') {
          // A backslash before a line break is an old spelling of \par.
          FlushHex();
          m_eState = EState::Text;
          m_pSink->OnControlWord("par", false, 0);
        } else {
          FlushHex();
          m_eState = EState::Text;
          m_pSink->OnControlSymbol(ch);
        }
        break;
      case EState::Word:
        if (IsLetter(ch)) {
          // Over-long words are kept to their first letters: they are unknown either way.
          if (m_nWordLength < kMaxWordLength) m_szWord[m_nWordLength++] = ch;
          ++i;
        } else if (ch == '-') {
          m_bNegative = true;
          m_eState = EState::ParamSign;
          ++i;
        } else if (IsDigit(ch)) {
          m_eState = EState::Param;
        } else {
          if (ch == ' ') ++i;
          EmitWord();
        }
        break;
      case EState::ParamSign:
        if (IsDigit(ch)) {
          m_eState = EState::Param;
        } else {
          // "\word-" without digits: the word stands alone, the dash is dropped.
          m_bNegative = false;
          if (ch == ' ') ++i;
          EmitWord();
        }
        break;
      case EState::Param:
        if (IsDigit(ch)) {
          // Digits past the tenth still belong to the token but no longer change the value,
          // which is already out of the 32-bit range and gets clamped.
          if (m_nDigits < kMaxParamDigits + 1) m_nParam = m_nParam * 10 + (ch - '0');
          if (m_nDigits < std::numeric_limits<int>::max()) ++m_nDigits;
          ++i;
        } else {
          if (ch == ' ') ++i;
          EmitWord();
        }
        break;
      case EState::Hex1: {
        const int nValue = HexValue(ch);
        if (nValue < 0) {
          m_eState = EState::Text;  // a broken escape is dropped; the byte is read again as text
        } else {
          m_nHexHigh = static_cast<uint8_t>(nValue);
          m_eState = EState::Hex2;
          ++i;
        }
        break;
      }
      case EState::Hex2: {
        const int nValue = HexValue(ch);
        m_eState = EState::Text;
        if (nValue >= 0) {
          ++i;
          m_hex[m_nHex++] = static_cast<char>(m_nHexHigh * 16 + nValue);
          if (m_nHex == sizeof m_hex) FlushHex();
        }
        break;
      }
      case EState::Binary: {
        FlushHex();
        const std::size_t nTake =
            static_cast<std::size_t>(std::min<int64_t>(m_nBinaryLeft, bytes.size() - i));
        const std::string_view piece = bytes.substr(i, nTake);
        i += nTake;
        m_nBinaryLeft -= static_cast<int64_t>(nTake);
        if (m_nBinaryLeft == 0) m_eState = EState::Text;
        m_pSink->OnBinary(piece, m_nBinaryLeft == 0);
        break;
      }
    }
  }
  // Escapes are handed on by the chunk at the latest, so that a sink sees every byte it was fed.
  FlushHex();
}

bool CRtfTokenizer::Finish() {
  FlushHex();
  bool bComplete = true;
  switch (m_eState) {
    case EState::Word:
    case EState::ParamSign:
    case EState::Param:
      EmitWord();
      if (m_eState == EState::Binary) {
        bComplete = false;  // \binN as the very last token: its data never came
        m_eState = EState::Text;
      }
      break;
    case EState::Backslash:
    case EState::Hex1:
    case EState::Hex2:
      bComplete = false;
      break;
    case EState::Binary:
      bComplete = false;
      break;
    case EState::Text:
    case EState::Trail:  // a lead byte without its trail was text already
      break;
  }
  m_eState = EState::Text;
  return bComplete;
}

}  // namespace rtf
