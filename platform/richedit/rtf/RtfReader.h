// Reads RTF into a QTextDocument at a cursor. The reader is push-style: Feed() takes the bytes
// as a stream delivers them, in chunks of any size, and Finish() ends the document. Text replaces
// the cursor's selection, as a paste would. Malformed input never fails the read: what could be
// read is inserted and the rest is dropped, with the reason in the result.
#pragma once

#include "platform/richedit/rtf/RtfTokenizer.h"

#include <QTextCursor>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace rtf {

class CRtfObjectFactories;
class CRtfReaderState;

struct CRtfReadResult {
  bool bRtf = false;         // the input began with {\rtf
  bool bComplete = false;    // the outer group closed and nothing was cut short
  int nDroppedGroups = 0;    // groups nested deeper than the reader follows
  int nDroppedPictures = 0;  // not drawn: undrawable, over the pixel budget or the limit
};

class CRtfReader final {
 public:
  static constexpr int kMaxGroupDepth = 512;
  // The most data one picture or embedded object may carry; larger ones are dropped whole.
  static constexpr std::size_t kMaxEmbeddedBytes = 64 * 1024 * 1024;
  // Decoded pixels one document may bring; pictures past it show a placeholder.
  static constexpr int64_t kPixelBudget = 64 * 1024 * 1024;
  // Pictures one document may bring, placeholders included; later ones are dropped.
  static constexpr int kMaxPictures = 4096;

  // The reader works on its own copy of the cursor; one moved in spares the document a second
  // cursor to keep up to date while it reads.
  explicit CRtfReader(QTextCursor cursor, const CRtfObjectFactories* pFactories = nullptr);
  ~CRtfReader();
  CRtfReader(const CRtfReader&) = delete;
  CRtfReader& operator=(const CRtfReader&) = delete;

  // A smaller budget than kPixelBudget, for a caller that holds many documents; before Feed().
  void SetPixelBudget(int64_t nPixels);
  // The input is a piece put in at the selection, not a whole document: its final \par ends a
  // paragraph even at the end of the document (a whole document's final \par is the document's
  // own last paragraph end instead). Before Feed().
  void KeepFinalParagraph();
  void Feed(std::string_view bytes);
  CRtfReadResult Finish();
  // Where the inserted text ends.
  QTextCursor Cursor() const;

 private:
  // The state takes the tokens itself: it tells the tokenizer the code page of the text.
  std::unique_ptr<CRtfReaderState> m_pState;
  CRtfTokenizer m_tokenizer;
};

// Reads a whole document in one call.
CRtfReadResult ReadRtf(QTextCursor& cursor, std::string_view bytes,
                       const CRtfObjectFactories* pFactories = nullptr);

}  // namespace rtf
