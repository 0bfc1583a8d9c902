// Splits an RTF byte stream into groups, control words, control symbols, text and binary data.
// It is push-style: bytes arrive in chunks of any size (a token may straddle two chunks) and every
// token is handed to a sink as soon as it is complete. \bin data is passed on in the pieces it
// arrives in, never collected, so memory stays bounded by the chunk size whatever a \bin claims;
// numbers are clamped to 32 bits and words to 32 letters.
#pragma once

#include "platform/com/ComTypes.h"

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
  // A control symbol other than \', \\, \{ and \} (those arrive as OnHexBytes or OnText).
  virtual void OnControlSymbol(char ch) = 0;
  // The bytes of consecutive \'hh escapes, in one piece as far as the chunk holds them.
  virtual void OnHexBytes(std::string_view bytes) = 0;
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

  explicit CRtfTokenizer(IRtfTokenSink* pSink);

  // The code page raw text is in from here on, which a sink may change from inside a callback.
  // In a double-byte page (932, 936, 949, 950, 1361) a raw lead byte takes the next byte as its
  // trail whatever it is, even '\', '{' or '}', which are ordinary trail bytes there; only a
  // line break after a lead byte is not taken. Any other page reads every byte on its own.
  void SetCodePage(UINT nCodePage);
  void Feed(std::string_view bytes);
  // Ends the stream: a pending control word is delivered, a half-read escape or a \bin block
  // cut short by the end of the input is dropped. Returns false when something was cut short.
  bool Finish();

 private:
  enum class EState { Text, Backslash, Word, ParamSign, Param, Hex1, Hex2, Binary, Trail };

  void EmitWord();
  void FlushHex();
  std::size_t FeedText(std::string_view bytes, std::size_t i);

  IRtfTokenSink* m_pSink;
  // What each byte is in raw text: 0 text, 1 a byte that ends a run of text, 2 a lead byte.
  const uint8_t* m_pClasses;
  EState m_eState = EState::Text;
  char m_szWord[kMaxWordLength];
  std::size_t m_nWordLength = 0;
  bool m_bNegative = false;
  int m_nDigits = 0;
  int64_t m_nParam = 0;
  uint8_t m_nHexHigh = 0;
  int64_t m_nBinaryLeft = 0;
  char m_hex[256];  // escaped bytes not yet handed on
  std::size_t m_nHex = 0;
};

}  // namespace rtf
