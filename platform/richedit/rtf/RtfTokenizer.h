// Splits an RTF byte stream into groups, control words, control symbols, text and binary data.
// It is push-style: bytes arrive in chunks of any size (a token may straddle two chunks) and every
// token is handed to a sink as soon as it is complete. \bin data is passed on in the pieces it
// arrives in, never collected, so memory stays bounded by the chunk size whatever a \bin claims;
// numbers are clamped to 32 bits and words to 32 letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rtf {

// The value of a hexadecimal digit, or -1 for any other character.
int HexValue(char ch);

class IRtfTokenSink {
 public:
  virtual void OnGroupOpen() = 0;
  virtual void OnGroupClose() = 0;
  // A control word such as \fs24; szWord holds at most kMaxWordLength letters.
  virtual void OnControlWord(std::string_view szWord, bool bHasParam, int32_t nParam) = 0;
  // A control symbol other than \', \\, \{ and \} (those arrive as OnHexByte or OnText).
  virtual void OnControlSymbol(char ch) = 0;
  virtual void OnHexByte(uint8_t byte) = 0;
  // Plain bytes of text; line breaks in the source are already removed.
  virtual void OnText(std::string_view bytes) = 0;
  // A piece of a \bin block's data (after the OnControlWord("bin") that announced it), as much
  // as the current chunk holds; bLast marks the piece that completes the block. A block cut
  // short by the end of the input never gets its last piece.
  virtual void OnBinary(std::string_view bytes, bool bLast) = 0;

 protected:
  ~IRtfTokenSink() = default;
};

class CRtfTokenizer {
 public:
  static constexpr std::size_t kMaxWordLength = 32;
  static constexpr int kMaxParamDigits = 10;

  explicit CRtfTokenizer(IRtfTokenSink* pSink) : m_pSink(pSink) {}

  void Feed(std::string_view bytes);
  // Ends the stream: a pending control word is delivered, a half-read escape or a \bin block
  // cut short by the end of the input is dropped. Returns false when something was cut short.
  bool Finish();

 private:
  enum class EState { Text, Backslash, Word, ParamSign, Param, Hex1, Hex2, Binary };

  void EmitWord();
  std::size_t FeedText(std::string_view bytes, std::size_t i);

  IRtfTokenSink* m_pSink;
  EState m_eState = EState::Text;
  char m_szWord[kMaxWordLength];
  std::size_t m_nWordLength = 0;
  bool m_bNegative = false;
  int m_nDigits = 0;
  int64_t m_nParam = 0;
  uint8_t m_nHexHigh = 0;
  int64_t m_nBinaryLeft = 0;
};

}  // namespace rtf
