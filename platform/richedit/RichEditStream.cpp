// Streaming the control's content in and out through the owner's callback, a chunk at a time:
// RTF through the RTF reader and writer (with the control's object factories, so that objects
// travel inside it), or plain text in the system code page.
#include "platform/richedit/RichEditCtrl.h"

#include "platform/com/ComTypes.h"
#include "platform/richedit/LinkDetection.h"
#include "platform/richedit/RichEditState_p.h"
#include "platform/richedit/ole/EmbeddedObject.h"
#include "platform/richedit/rtf/RtfReader.h"
#include "platform/richedit/rtf/RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr LONG kChunkBytes = 4096;
// The most one stream may bring in; what follows is refused and the stream ends with
// E_OUTOFMEMORY as its error.
constexpr std::size_t kMaxStreamInBytes = std::size_t{256} << 20;

constexpr std::string_view kRtfSignature = "{\\rtf";

// Whether the bytes seen so far tell RTF from text: RTF begins with "{\rtf", perhaps after
// white space.
bool Decidable(std::string_view bytes, bool bEnd) {
  const std::size_t nFirst = bytes.find_first_not_of(" \t\r\n");
  if (nFirst == std::string_view::npos) return bEnd;
  const std::string_view rest = bytes.substr(nFirst);
  return bEnd || rest.size() >= kRtfSignature.size() ||
         kRtfSignature.substr(0, rest.size()) != rest;
}

bool IsRtf(std::string_view bytes) {
  const std::size_t nFirst = bytes.find_first_not_of(" \t\r\n");
  return nFirst != std::string_view::npos && bytes.substr(nFirst).starts_with(kRtfSignature);
}

// Takes the stream's bytes and puts them in at the cursor: RTF through the reader once the
// first bytes show it is RTF, everything else as text.
class CStreamInserter {
 public:
  // bPiece: the bytes go in at the selection, so every paragraph end they have is kept.
  CStreamInserter(const QTextCursor& cursor, bool bMayBeRtf, bool bPiece,
                  const rtf::CRtfObjectFactories* pFactories)
      : m_cursor(cursor), m_bDecided(!bMayBeRtf), m_bPiece(bPiece), m_pFactories(pFactories) {}

  void Feed(std::string_view bytes) {
    if (m_bDecided) {
      Deliver(bytes);
      return;
    }
    m_prefix.append(bytes);
    if (Decidable(m_prefix, false)) Decide();
  }

  // Ends the insertion; the position where the inserted content ends.
  int Finish() {
    if (!m_bDecided) Decide();
    if (m_pReader != nullptr) {
      m_pReader->Finish();
      return m_pReader->Cursor().position();
    }
    QTextCharFormat format = m_cursor.charFormat();
    if (m_cursor.hasSelection()) {
      QTextCursor first(m_cursor.document());
      first.setPosition(m_cursor.selectionStart() + 1);
      format = first.charFormat();
    }
    m_cursor.insertText(richedit::FromControlText(m_text), richedit::TextFormatOf(format));
    return m_cursor.position();
  }

 private:
  void Decide() {
    m_bDecided = true;
    if (IsRtf(m_prefix)) {
      m_pReader = std::make_unique<rtf::CRtfReader>(m_cursor, m_pFactories);
      if (m_bPiece) m_pReader->KeepFinalParagraph();
    }
    Deliver(m_prefix);
    m_prefix.clear();
  }

  void Deliver(std::string_view bytes) {
    if (m_pReader != nullptr)
      m_pReader->Feed(bytes);
    else
      m_text.append(bytes);
  }

  QTextCursor m_cursor;
  bool m_bDecided;
  bool m_bPiece;
  const rtf::CRtfObjectFactories* m_pFactories;
  std::string m_prefix;
  std::string m_text;
  std::unique_ptr<rtf::CRtfReader> m_pReader;
};

// Hands bytes to the owner's callback, a chunk at a time, until it answers non-zero or takes
// nothing more.
class CStreamWriter {
 public:
  explicit CStreamWriter(EDITSTREAM& es) : m_es(es), m_buffer(kChunkBytes) {}

  bool Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const LONG cb = static_cast<LONG>(std::min<std::size_t>(bytes.size(), kChunkBytes));
      // The callback's buffer is writable: it gets a copy, never the writer's own text.
      std::copy_n(bytes.data(), cb, m_buffer.data());
      LONG nWritten = 0;
      const DWORD dwAnswer = m_es.pfnCallback(m_es.dwCookie, m_buffer.data(), cb, &nWritten);
      if (dwAnswer != 0) {
        m_es.dwError = dwAnswer;
        return false;
      }
      nWritten = std::clamp<LONG>(nWritten, 0, cb);
      if (nWritten == 0) return false;  // the receiver takes no more
      m_nMoved += nWritten;
      bytes.remove_prefix(static_cast<std::size_t>(nWritten));
    }
    return true;
  }

  long Moved() const { return m_nMoved; }

 private:
  EDITSTREAM& m_es;
  std::vector<BYTE> m_buffer;
  long m_nMoved = 0;
};

}  // namespace

// Declared in this order: the edit block ends first, then the view moves, then the parent hears.
struct CRichEditBatch::Impl {
  explicit Impl(CRichEditState* pState, QTextDocument* pDocument)
      : scope(pState), view(pState), cursor(pDocument) {
    cursor.beginEditBlock();
  }
  ~Impl() { cursor.endEditBlock(); }
  richedit::COperationScope scope;
  richedit::CInsertionView view;
  QTextCursor cursor;
};

CRichEditBatch::CRichEditBatch(CRichEditCtrl& ctrl) {
  if (QTextEdit* pEdit = ctrl.GetTextEdit())
    m_pImpl = std::make_unique<Impl>(ctrl.State(), pEdit->document());
}

CRichEditBatch::~CRichEditBatch() = default;

long CRichEditCtrl::StreamIn(int nFormat, EDITSTREAM& es) {
  es.dwError = 0;
  QTextEdit* pEdit = GetTextEdit();
  const int nKind = nFormat & static_cast<int>(SF_TEXT | SF_RTF);
  if (pEdit == nullptr || es.pfnCallback == nullptr ||
      (nKind != static_cast<int>(SF_TEXT) && nKind != static_cast<int>(SF_RTF)))
    return 0;
  CRichEditState* pState = m_pState.get();
  richedit::COperationScope scope(pState);
  richedit::CInsertionView view(pState);
  QTextDocument* pDocument = pEdit->document();
  QTextCursor block(pDocument);
  block.beginEditBlock();  // the whole stream is one step to undo

  QTextCursor cursor = pEdit->textCursor();
  if (!(nFormat & SFF_SELECTION)) {
    // The content goes, with the formats of its last paragraph.
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.setCharFormat(QTextCharFormat());
  }
  const int nStart = cursor.selectionStart();
  CStreamInserter inserter(cursor, nKind == static_cast<int>(SF_RTF),
                           (nFormat & SFF_SELECTION) != 0, pState->objects.Factories());
  std::vector<BYTE> buffer(kChunkBytes);
  std::size_t nTotal = 0;
  for (;;) {
    LONG cb = 0;
    const DWORD dwAnswer = es.pfnCallback(es.dwCookie, buffer.data(), kChunkBytes, &cb);
    if (dwAnswer != 0) {
      es.dwError = dwAnswer;
      break;
    }
    if (cb <= 0) break;
    cb = std::min(cb, kChunkBytes);
    if (nTotal + static_cast<std::size_t>(cb) > kMaxStreamInBytes) {
      es.dwError = static_cast<DWORD>(E_OUTOFMEMORY);
      break;
    }
    nTotal += static_cast<std::size_t>(cb);
    inserter.Feed(std::string_view(reinterpret_cast<const char*>(buffer.data()),
                                   static_cast<std::size_t>(cb)));
  }
  const int nEnd = inserter.Finish();
  // What the reader put in beside an object (its paragraph end, its text) is text only.
  richedit::SeparateTextFromObjects(pDocument, nStart, nEnd);
  // The addresses in what came in get their links inside the stream's own edit step, so the
  // document is laid out once for both; the change the step reports then needs no detection.
  const bool bLinksNow = pState->bAutoUrlDetect;
  if (bLinksNow) {
    const int nLast = pDocument->characterCount() - 1;
    richedit::DetectLinks(pDocument, std::min(nStart, nLast), std::min(nEnd, nLast));
  }
  const int nDirtyFrom = pState->nDirtyFrom;
  const int nDirtyTo = pState->nDirtyTo;
  block.endEditBlock();
  if (bLinksNow) {
    pState->nDirtyFrom = nDirtyFrom;
    pState->nDirtyTo = nDirtyTo;
  }

  QTextCursor caret(pDocument);
  caret.setPosition(std::clamp(nEnd, 0, pDocument->characterCount() - 1));
  pEdit->setTextCursor(caret);
  return std::max(0, nEnd - nStart);
}

long CRichEditCtrl::StreamOut(int nFormat, EDITSTREAM& es) {
  es.dwError = 0;
  const QTextEdit* pEdit = GetTextEdit();
  const int nKind = nFormat & static_cast<int>(SF_TEXT | SF_RTF);
  if (pEdit == nullptr || es.pfnCallback == nullptr ||
      (nKind != static_cast<int>(SF_TEXT) && nKind != static_cast<int>(SF_RTF)))
    return 0;
  const bool bSelection = (nFormat & SFF_SELECTION) != 0;
  CStreamWriter writer(es);
  if (nKind == static_cast<int>(SF_TEXT)) {
    writer.Write(bSelection ? GetSelText() : GetPlainText());
    return writer.Moved();
  }
  rtf::CRtfWriteOptions options;
  options.pFactories = m_pState->objects.Factories();
  options.nChunkSize = kChunkBytes;
  options.bBinaryObjectData = (nFormat & static_cast<int>(SFF_BINARYOBJECTS)) != 0;
  const rtf::RtfSink sink = [&writer](std::string_view chunk) { return writer.Write(chunk); };
  if (bSelection)
    rtf::WriteRtf(pEdit->textCursor(), sink, options);
  else
    rtf::WriteRtf(*pEdit->document(), sink, options);
  return writer.Moved();
}
