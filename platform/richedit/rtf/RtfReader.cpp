#include "platform/richedit/rtf/RtfReader.h"

#include "platform/richedit/rtf/RtfCodePages.h"
#include "platform/richedit/rtf/RtfControlWords.h"
#include "platform/richedit/rtf/RtfHiddenText.h"
#include "platform/richedit/rtf/RtfObjectFactory.h"
#include "platform/richedit/rtf/RtfPicture.h"
#include "platform/text/CodePage.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rtf {

namespace {

// Limits that keep memory bounded whatever the input claims.
constexpr std::size_t kMaxFonts = 4096;
constexpr std::size_t kMaxColours = 4096;
constexpr std::size_t kMaxDestinationText = 64 * 1024;  // a font name, a field code
constexpr std::size_t kMaxCachedFormats = 4096;
constexpr qsizetype kMaxEmbeddedBytes = CRtfReader::kMaxEmbeddedBytes;
constexpr int64_t kPixelBudget = CRtfReader::kPixelBudget;
constexpr int kMaxPictures = CRtfReader::kMaxPictures;
// Where the document keeps the number of the next free picture name, so that the readers of many
// messages appended to one document do not search the names each other took.
constexpr char kNextImageProperty[] = "rtfNextImage";
// Cannot clash with the names AddImageResource makes, which end in a number.
constexpr char kPlaceholderName[] = "rtfimage:placeholder";
constexpr int32_t kMaxIndentTwips = 31680;  // 22 inches
constexpr int kMaxFallbackCount = 255;

enum class EDest : uint8_t {
  Normal,  // document text
  Skip,    // everything up to the group's end is ignored
  FontTable,
  ColourTable,
  Picture,
  Field,  // between a field's instruction and its result
  FieldInst,
  Object,
  ObjClass,
  ObjData,
  NestTableProps,  // a nested row's properties: only its \nestrow counts
  Upr,             // a text in two spellings: its groups are UprAlt
  UprAlt,          // one spelling: skipped, unless \ud makes it the Unicode one
};

struct CCharProps {
  int32_t nFont = -1;  // -1: the document's default font (\deff)
  int32_t nHalfPoints = 24;
  bool bBold = false, bItalic = false, bUnderline = false, bStrike = false, bHidden = false;
  int32_t nColour = -1;     // index into the colour table, -1: automatic
  int32_t nBackground = 0;  // index into the colour table, 0: none
  int32_t nLink = -1;       // index into the reader's links, -1: none

  bool operator==(const CCharProps&) const = default;
};

struct CCharPropsHash {
  std::size_t operator()(const CCharProps& props) const {
    const uint64_t nFlags = (props.bBold ? 1u : 0u) | (props.bItalic ? 2u : 0u) |
                            (props.bUnderline ? 4u : 0u) | (props.bStrike ? 8u : 0u) |
                            (props.bHidden ? 16u : 0u);
    uint64_t nHash = static_cast<uint32_t>(props.nFont);
    for (uint64_t nPart : {static_cast<uint64_t>(static_cast<uint32_t>(props.nHalfPoints)), nFlags,
                           static_cast<uint64_t>(static_cast<uint32_t>(props.nColour)),
                           static_cast<uint64_t>(static_cast<uint32_t>(props.nBackground)),
                           static_cast<uint64_t>(static_cast<uint32_t>(props.nLink))})
      nHash = (nHash ^ nPart) * 0x100000001b3ull;
    return static_cast<std::size_t>(nHash ^ (nHash >> 29));
  }
};

// Paragraph format, with the defaults \pard returns to. It stays in twips until ApplyParagraph
// converts it to pixels.
struct CParaProps {
  int32_t nLeft = 0, nRight = 0, nFirst = 0, nBefore = 0, nAfter = 0;  // twips
  Qt::Alignment eAlign = Qt::AlignLeft;

  bool operator==(const CParaProps&) const = default;
};

struct CGroupState {
  CCharProps cp;
  CParaProps pp;
  int32_t nFallback = 1;  // \uc
  EDest eDest = EDest::Normal;
  EDest eUprOuter = EDest::Normal;  // where an \upr's Unicode spelling goes
  int32_t nFieldLink = -1;          // set on a field's group once its instruction named a link
  UINT nCodePage = kDefaultAnsiCodePage;  // of the group's font, for its text bytes
};

// A font table entry. CodePageOfFont prefers nCodePage, then nCharset, then the document's page,
// so -1 and 0 must stay distinct from real values here.
struct CFont {
  QString szName;
  int32_t nCharset = -1;
  int32_t nCodePage = 0;  // \cpg, 0 when absent
};

// Bytes and UTF-16 units of one destination's text, decoded in one code page per run.
struct CTextBuffer {
  std::string bytes;
  QString text;

  void AddByte(char ch) {
    if (bytes.size() + static_cast<std::size_t>(text.size()) < kMaxDestinationText)
      bytes.push_back(ch);
  }
  void Decode(UINT nCodePage) {
    if (bytes.empty()) return;
    AppendDecoded(nCodePage, bytes, &text);
    bytes.clear();
  }
  void Clear() {
    bytes.clear();
    text.clear();
  }
};

// Qt copies a character format for every insertion and hashes the copy unless the format it was
// given already knows its hash; comparing it with another format makes it learn it once.
void PrepareForDocument(const QTextCharFormat& format) {
  static const QTextCharFormat other = [] {
    QTextCharFormat f;
    f.setProperty(QTextFormat::UserProperty, true);
    return f;
  }();
  [[maybe_unused]] const bool bSame = format == other;
}

QTextBlockFormat ParagraphFormat(const CParaProps& props) {
  QTextBlockFormat format;
  format.setLeftMargin(props.nLeft / static_cast<double>(kTwipsPerPixel));
  format.setRightMargin(props.nRight / static_cast<double>(kTwipsPerPixel));
  format.setTextIndent(props.nFirst / static_cast<double>(kTwipsPerPixel));
  format.setTopMargin(props.nBefore / static_cast<double>(kTwipsPerPixel));
  format.setBottomMargin(props.nAfter / static_cast<double>(kTwipsPerPixel));
  format.setAlignment(props.eAlign);
  return format;
}

// Character formats by their properties: open addressing over a table that grows with the
// formats. An entry stays where it is until the next one is added.
class CFormatCache {
 public:
  const QTextCharFormat* Find(const CCharProps& props, std::size_t nHash) const {
    if (m_slots.empty()) return nullptr;
    const std::size_t nMask = m_slots.size() - 1;
    for (std::size_t i = nHash & nMask;; i = (i + 1) & nMask) {
      const int32_t nEntry = m_slots[i];
      if (nEntry < 0) return nullptr;
      const CEntry& entry = m_entries[static_cast<std::size_t>(nEntry)];
      if (entry.nHash == nHash && entry.props == props) return &entry.format;
    }
  }
  const QTextCharFormat& Add(const CCharProps& props, std::size_t nHash, QTextCharFormat format) {
    if ((m_entries.size() + 1) * 2 > m_slots.size()) Grow();
    m_entries.push_back(CEntry{props, nHash, std::move(format)});
    Place(m_entries.size() - 1);
    return m_entries.back().format;
  }
  std::size_t Size() const { return m_entries.size(); }
  void Clear() {
    m_entries.clear();
    m_slots.clear();
  }

 private:
  struct CEntry {
    CCharProps props;
    std::size_t nHash;
    QTextCharFormat format;
  };
  void Place(std::size_t nEntry) {
    const std::size_t nMask = m_slots.size() - 1;
    std::size_t i = m_entries[nEntry].nHash & nMask;
    while (m_slots[i] >= 0) i = (i + 1) & nMask;
    m_slots[i] = static_cast<int32_t>(nEntry);
  }
  void Grow() {
    m_slots.assign(std::max<std::size_t>(64, m_slots.size() * 2), -1);
    for (std::size_t i = 0; i < m_entries.size(); ++i) Place(i);
  }

  std::vector<CEntry> m_entries;
  std::vector<int32_t> m_slots;
};

// The decoder of the default page, found once: every reader starts with it.
const CCodePageDecoder& DefaultDecoder() {
  static const CCodePageDecoder decoder(kDefaultAnsiCodePage);
  return decoder;
}

bool IsControlByte(char ch) {
  return static_cast<unsigned char>(ch) < 0x20 && ch != '\t';
}

int32_t ClampTwips(int32_t nValue) {
  return std::clamp(nValue, -kMaxIndentTwips, kMaxIndentTwips);
}

// Replaces surrogates that are not part of a pair (a \u pair cut apart, a stray half).
void RepairSurrogates(QString* pText) {
  for (qsizetype i = 0; i < pText->size(); ++i) {
    const QChar ch = pText->at(i);
    // A proper pair is stepped over as one, so its low half is not taken for a stray on the next
    // turn.
    if (ch.isHighSurrogate() && i + 1 < pText->size() && pText->at(i + 1).isLowSurrogate()) {
      ++i;
    } else if (ch.isSurrogate()) {
      (*pText)[i] = QChar(QChar::ReplacementCharacter);
    }
  }
}

// The target of a HYPERLINK field instruction: HYPERLINK "url" or HYPERLINK \l "anchor", with
// switches such as \o "tooltip" anywhere among them.
QString LinkOfFieldInstruction(const QString& szInst) {
  const QString trimmed = szInst.trimmed();
  // Other fields, such as PAGE, give an empty string, which the caller takes as no link.
  if (!trimmed.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return QString();
  QString szUrl, szAnchor;
  // Starts just past the nine letters of HYPERLINK.
  qsizetype i = 9;
  bool bAnchorNext = false, bSkipNext = false;
  while (i < trimmed.size()) {
    while (i < trimmed.size() && trimmed[i].isSpace()) ++i;
    if (i >= trimmed.size()) break;
    QString szArg;
    if (trimmed[i] == u'"') {
      const qsizetype nEnd = trimmed.indexOf(u'"', i + 1);
      // A missing closing quote makes the argument run to the end of the instruction.
      szArg = trimmed.mid(i + 1, nEnd < 0 ? -1 : nEnd - i - 1);
      i = nEnd < 0 ? trimmed.size() : nEnd + 1;
    } else {
      qsizetype nEnd = i;
      while (nEnd < trimmed.size() && !trimmed[nEnd].isSpace()) ++nEnd;
      szArg = trimmed.mid(i, nEnd - i);
      i = nEnd;
      if (szArg.startsWith(u'\\')) {
        // \l names an anchor; \o (a tooltip) and \t (a target frame) take an argument that is
        // not the address; \m and \n stand alone.
        const QString szSwitch = szArg.toLower();
        // Both flags are set afresh by each switch, so a switch without an argument, such as \m,
        // clears what the one before it was waiting for.
        bAnchorNext = szSwitch == QLatin1String("\\l");
        bSkipNext = szSwitch == QLatin1String("\\o") || szSwitch == QLatin1String("\\t");
        continue;
      }
    }
    if (bSkipNext) {
      bSkipNext = false;
    } else if (bAnchorNext) {
      szAnchor = szArg;
      bAnchorNext = false;
    } else if (szUrl.isEmpty()) {
      szUrl = szArg;
    }
  }
  // The anchor is joined last, so its place does not matter: HYPERLINK "a.htm" \l "top" gives
  // a.htm#top, and \l "top" alone gives #top.
  if (!szAnchor.isEmpty()) szUrl += u'#' + szAnchor;
  return szUrl;
}

}  // namespace

class CRtfReaderState final : public IRtfTokenSink {
 public:
  CRtfReaderState(QTextCursor&& cursor, const CRtfObjectFactories* pFactories)
      : m_cursor(std::move(cursor)), m_pFactories(pFactories) {
    m_stack.reserve(CRtfReader::kMaxGroupDepth);
    m_cursor.beginEditBlock();
    if (m_cursor.hasSelection()) m_cursor.removeSelectedText();
    m_baseBlockFormat = m_cursor.blockFormat();
    m_blockFormat = m_baseBlockFormat;
  }

  void SetTokenizer(CRtfTokenizer* pTokenizer) { m_pTokenizer = pTokenizer; }
  void OnGroupOpen() override;
  void OnGroupClose() override;
  void OnControlWord(std::string_view szWord, bool bHasParam, int32_t nParam) override;
  void OnControlSymbol(char ch) override;
  void OnHexBytes(std::string_view bytes) override { AddBytes(bytes, true); }
  void OnText(std::string_view bytes) override { AddBytes(bytes, false); }
  void OnBinary(std::string_view bytes, bool bLast) override;
  CRtfReadResult Finish(bool bTokensComplete);
  bool Done() const { return m_bDone; }
  void SetPixelBudget(int64_t nPixels) { m_nPixelsLeft = nPixels; }
  void KeepFinalParagraph() { m_bKeepFinalPar = true; }
  QTextCursor Cursor() const { return m_cursor; }

 private:
  CGroupState& Top() { return m_stack.back(); }
  bool Ignoring() const {
    if (m_bDone || m_nOverflow > 0 || m_stack.empty()) return true;
    const EDest eDest = m_stack.back().eDest;
    return eDest == EDest::Skip || eDest == EDest::Upr || eDest == EDest::UprAlt ||
           eDest == EDest::NestTableProps;
  }
  UINT CodePageOfFont(int32_t nFont) const;
  UINT CodePageOfFontName(int32_t nFont) const;
  void SetFont(CGroupState& state, int32_t nFont);
  const CCodePageDecoder& DecoderOf(UINT nCodePage);
  void DecodeRun();
  void CodePagesChanged();
  void SyncTokenizer();
  void AddBytes(std::string_view bytes, bool bEscaped);
  void AddDocumentBytes(const CGroupState& state, std::string_view bytes);
  void AddUnit(char16_t ch);
  void AddUnits(std::u16string_view units);
  void AddDataNibbles(std::string_view bytes);
  void MarkTooLarge();
  void FlushRun();
  void AddHidden(const QString& text);
  void FlushHidden();
  void BeginContent(const CCharProps& next, const CParaProps& nextPara);
  void InsertParagraphEnd(const CParaProps* pUpcoming);
  QTextBlockFormat BlockFormatFor(const CParaProps& props);
  void BeginInsert();
  void BeginText(const CGroupState& state);
  void EndParagraph(const CGroupState& state);
  void ApplyParagraph();
  void EndFontEntry();
  void EndDestination(const CGroupState& closed);
  void InsertPicture();
  void BeginObjectResult();
  bool InsertObjectFromFactory();
  const QTextCharFormat& FormatOf(const CCharProps& props);
  QTextCharFormat MakeFormat(const CCharProps& props) const;
  void ForgetFormats();
  QString AddImageResource(const QImage& image);
  QString PlaceholderResource();

  QTextCursor m_cursor;
  const CRtfObjectFactories* m_pFactories;
  CRtfTokenizer* m_pTokenizer = nullptr;
  UINT m_nTokenizerCodePage = 0;
  CRtfReadResult m_result;
  // One entry for each open group within the depth limit; the last is the current one.
  std::vector<CGroupState> m_stack;
  // Groups opened beyond the depth limit. They have no stack entry, so their closing braces are
  // counted off here before the stack is popped again.
  int m_nOverflow = 0;
  bool m_bDone = false;
  bool m_bFirstWord = false;  // the next word is the first of the document
  bool m_bIgnorableNext = false;
  int32_t m_nFallbackLeft = 0;
  // Set when a \bin was itself the fallback; its data may come in several pieces and is dropped up
  // to the last.
  bool m_bSkipNextBinary = false;

  // Document settings.
  UINT m_nDocumentCodePage = kDefaultAnsiCodePage;
  // Once \ansicpg has named a page, \ansi, \mac, \pc and \pca no longer change it, whichever comes
  // first.
  bool m_bCodePageSet = false;
  int32_t m_nDefaultFont = 0;
  std::unordered_map<int32_t, CFont> m_fonts;
  std::vector<QColor> m_colours;
  // Link targets, indexed by nLink and nFieldLink. Entries are only ever added, so an index stays
  // valid for the whole read.
  std::vector<QString> m_links;

  // The run of document text not yet inserted, all in one character format and code page. Its
  // bytes are decoded as they come where each byte is a character, else when the run ends.
  CCharProps m_runProps;
  CCodePageDecoder m_runDecoder = DefaultDecoder();
  std::vector<CCodePageDecoder> m_decoders;  // of the pages this document used
  CTextBuffer m_run;
  bool m_bRunSurrogates = false;  // a \u put a surrogate into the run
  // Every character format made so far, by the properties it was made from: a document uses
  // few, and the same format object for the same properties is also cheapest for Qt (it tells an
  // equal format it has stored at once by the properties they share). Formats of links live only
  // as long as their field is the last one: each field has a link of its own.
  CFormatCache m_formats;
  CFormatCache m_linkFormats;
  CCharProps m_lastFormatProps;
  const QTextCharFormat* m_pLastFormat = nullptr;

  // Hidden text not yet inserted: runs in one format become one object character.
  QString m_hiddenText;
  QTextCharFormat m_hiddenFormat;
  bool m_bHiddenShown = false;  // the document was told how to show hidden text

  // Paragraphs: a \par is held back until more content follows, so that the final \par of a
  // document becomes the document's own last paragraph instead of an empty extra one.
  bool m_bParPending = false;
  CCharProps m_parMarkProps;     // the character format given at the held-back \par
  bool m_bKeepFinalPar = false;  // a piece, not a whole document: its final \par is kept
  bool m_bParagraphFormatSeen = false;
  CParaProps m_paraProps;
  // The block format at the cursor as the reader gave it, so that neither a new paragraph nor
  // an unchanged one asks the document for it again. Paragraph properties are merged into the
  // format of the block the read began in, and each merge is made once.
  QTextBlockFormat m_baseBlockFormat;
  QTextBlockFormat m_blockFormat;
  bool m_bBlockPropsKnown = false;
  CParaProps m_blockProps;
  bool m_bBlockFormatStale = false;  // m_blockProps changed; made when a paragraph needs it
  std::vector<std::pair<CParaProps, QTextBlockFormat>> m_blockFormats;

  // Table cells: what separates the next content from the cell or nested row before it. A row's
  // end drops them, so that a row has no separator after its last cell.
  int m_nPendingTabs = 0;
  bool m_bPendingLine = false;  // a nested row ended inside the cell
  int m_nFootnotes = 0;

  // Destinations being read.
  int32_t m_nFontEntry = -1;
  CTextBuffer m_fontName;
  // Bits for the red, green and blue words seen in the current entry. None seen makes the entry an
  // invalid colour, which stands for automatic.
  int m_colourParts = 0;
  int m_red = 0, m_green = 0, m_blue = 0;
  CTextBuffer m_destText;  // field instruction or object class
  CRtfPicture m_picture;
  bool m_bPictureTooLarge = false;
  bool m_bObjectTooLarge = false;  // a factory never sees data cut at the limit
  // First digit of a byte whose second has not come yet, or -1. It is a member because the two
  // digits may arrive in different OnText calls.
  int m_nHighNibble = -1;
  CRtfObject m_object;
  // The object has been offered to a factory, or its \result reached, so the end of the group must
  // not offer it again.
  bool m_bObjectDone = false;
  // Shared by all pictures of one read: each decoded image lowers what the next may use.
  int64_t m_nPixelsLeft = kPixelBudget;
  int m_nPictures = 0;
  bool m_bHavePlaceholder = false;
};

// A negative number stands for the default font. The fallbacks run from \cpg over \fcharset to the
// document's page, and a font missing from the table also uses the document's page.
UINT CRtfReaderState::CodePageOfFont(int32_t nFont) const {
  if (nFont < 0) nFont = m_nDefaultFont;
  const auto it = m_fonts.find(nFont);
  if (it == m_fonts.end()) return m_nDocumentCodePage;
  if (it->second.nCodePage > 0) return static_cast<UINT>(it->second.nCodePage);
  if (it->second.nCharset < 0) return m_nDocumentCodePage;
  return CodePageOfCharset(it->second.nCharset, m_nDocumentCodePage);
}

// A symbol font's text is glyph codes, but its name in the font table is ordinary text.
UINT CRtfReaderState::CodePageOfFontName(int32_t nFont) const {
  const UINT nCodePage = CodePageOfFont(nFont);
  return nCodePage == CP_SYMBOL ? kDefaultAnsiCodePage : nCodePage;
}

void CRtfReaderState::SetFont(CGroupState& state, int32_t nFont) {
  state.cp.nFont = nFont;
  state.nCodePage = CodePageOfFont(nFont);
}

// The document's page, its default font or its fonts' charsets changed: every open group's text
// and the run not yet decoded are in other pages from now on.
void CRtfReaderState::CodePagesChanged() {
  DecodeRun();
  m_runDecoder = DecoderOf(CodePageOfFont(m_runProps.nFont));
  for (CGroupState& state : m_stack) state.nCodePage = CodePageOfFont(state.cp.nFont);
  SyncTokenizer();
}

// The tokenizer pairs the bytes of double-byte characters by the page of the text it reads next.
void CRtfReaderState::SyncTokenizer() {
  if (!m_pTokenizer || m_stack.empty()) return;
  const CGroupState& state = m_stack.back();
  UINT nCodePage = state.nCodePage;
  if (state.eDest == EDest::FontTable)
    nCodePage = m_nFontEntry >= 0 ? CodePageOfFontName(m_nFontEntry) : m_nDocumentCodePage;
  if (nCodePage == m_nTokenizerCodePage) return;
  m_nTokenizerCodePage = nCodePage;
  m_pTokenizer->SetCodePage(nCodePage);
}

QTextCharFormat CRtfReaderState::MakeFormat(const CCharProps& props) const {
  QTextCharFormat format;
  const auto it = m_fonts.find(props.nFont < 0 ? m_nDefaultFont : props.nFont);
  if (it != m_fonts.end() && !it->second.szName.isEmpty())
    format.setFontFamilies({it->second.szName});
  format.setFontPointSize(props.nHalfPoints / 2.0);
  format.setFontWeight(props.bBold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(props.bItalic);
  format.setFontUnderline(props.bUnderline);
  format.setFontStrikeOut(props.bStrike);
  if (props.nColour >= 0 && static_cast<std::size_t>(props.nColour) < m_colours.size() &&
      m_colours[props.nColour].isValid())
    format.setForeground(m_colours[props.nColour]);
  if (props.nBackground > 0 && static_cast<std::size_t>(props.nBackground) < m_colours.size() &&
      m_colours[props.nBackground].isValid())
    format.setBackground(m_colours[props.nBackground]);
  if (props.nLink >= 0) {
    format.setAnchor(true);
    format.setAnchorHref(m_links[props.nLink]);
  }
  return format;
}

// The reference stays good until the next call.
const QTextCharFormat& CRtfReaderState::FormatOf(const CCharProps& props) {
  if (m_pLastFormat && props == m_lastFormatProps) return *m_pLastFormat;
  const std::size_t nHash = CCharPropsHash()(props);
  CFormatCache& cache = props.nLink >= 0 ? m_linkFormats : m_formats;
  const QTextCharFormat* pFormat = cache.Find(props, nHash);
  if (!pFormat) {
    if (cache.Size() >= kMaxCachedFormats) cache.Clear();  // a document of very many formats
    QTextCharFormat format = MakeFormat(props);
    PrepareForDocument(format);
    pFormat = &cache.Add(props, nHash, std::move(format));
  }
  m_lastFormatProps = props;
  m_pLastFormat = pFormat;
  return *pFormat;
}

// Fonts, colours or the default font changed: formats made before no longer hold.
void CRtfReaderState::ForgetFormats() {
  m_formats.Clear();
  m_linkFormats.Clear();
  m_pLastFormat = nullptr;
}

const CCodePageDecoder& CRtfReaderState::DecoderOf(UINT nCodePage) {
  for (const CCodePageDecoder& decoder : m_decoders)
    if (decoder.CodePage() == nCodePage) return decoder;
  return m_decoders.emplace_back(nCodePage);
}

void CRtfReaderState::DecodeRun() {
  if (m_run.bytes.empty()) return;
  m_runDecoder.Append(m_run.bytes, &m_run.text);
  m_run.bytes.clear();
}

void CRtfReaderState::FlushRun() {
  DecodeRun();
  if (m_run.text.isEmpty()) return;
  if (m_bRunSurrogates) {
    RepairSurrogates(&m_run.text);
    m_bRunSurrogates = false;
  }
  if (m_runProps.bHidden) {
    AddHidden(m_run.text);
  } else {
    FlushHidden();
    m_cursor.insertText(m_run.text, FormatOf(m_runProps));
  }
  m_run.text.resize(0);  // keeps its room for the next run
}

// Hidden runs in one format, with nothing shown between them and inside one group of hidden text,
// make one object character; the writer writes each as one group, which reads back as one.
void CRtfReaderState::AddHidden(const QString& text) {
  const QTextCharFormat& format = FormatOf(m_runProps);
  if (!m_hiddenText.isEmpty() && !(format == m_hiddenFormat)) FlushHidden();
  if (m_hiddenText.isEmpty()) m_hiddenFormat = format;
  m_hiddenText += text;
}

void CRtfReaderState::FlushHidden() {
  if (m_hiddenText.isEmpty()) return;
  if (!m_bHiddenShown) {
    ShowHiddenTextAsNothing(m_cursor.document());
    m_bHiddenShown = true;
  }
  QTextCharFormat format = m_hiddenFormat;
  format.setObjectType(kHiddenTextObjectType);
  format.setProperty(kHiddenTextProperty, m_hiddenText);
  m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
  m_hiddenText.clear();
}

// Called before anything is added to the document text in the format of next: a held-back \par
// becomes real now, and the separators of table cells before it. Separators are always shown,
// even before hidden text, so that cells never run together.
void CRtfReaderState::BeginContent(const CCharProps& next, const CParaProps& nextPara) {
  if (m_bParPending) {
    m_bParPending = false;
    InsertParagraphEnd(&nextPara);
  }
  if (m_nPendingTabs == 0 && !m_bPendingLine) return;
  QString szSeparators;
  if (m_bPendingLine) szSeparators += QChar(QChar::LineSeparator);
  szSeparators += QString(m_nPendingTabs, u'\t');
  m_nPendingTabs = 0;
  m_bPendingLine = false;
  if (next == m_runProps && !next.bHidden) {
    DecodeRun();
    m_run.text += szSeparators;
    return;
  }
  FlushRun();
  FlushHidden();
  CCharProps shown = next;
  shown.bHidden = false;
  m_cursor.insertText(szSeparators, FormatOf(shown));
}

// The paragraph mark and the paragraph it opens take the character format given at the \par,
// so text put into the new paragraph afterwards (typed, or streamed in as plain text) has it.
// The new paragraph starts in the properties of the content that opens it (those that come
// later are merged at its own end), or in those of the paragraph it ends.
void CRtfReaderState::InsertParagraphEnd(const CParaProps* pUpcoming) {
  FlushHidden();
  if (pUpcoming && m_bParagraphFormatSeen && !(m_bBlockPropsKnown && *pUpcoming == m_blockProps)) {
    m_blockProps = *pUpcoming;
    m_bBlockPropsKnown = true;
    m_bBlockFormatStale = true;
  }
  if (m_bBlockFormatStale) {
    m_blockFormat = BlockFormatFor(m_blockProps);
    m_bBlockFormatStale = false;
  }
  m_cursor.insertBlock(m_blockFormat, FormatOf(m_parMarkProps));
}

QTextBlockFormat CRtfReaderState::BlockFormatFor(const CParaProps& props) {
  for (const auto& [known, format] : m_blockFormats)
    if (known == props) return format;
  QTextBlockFormat format = m_baseBlockFormat;
  format.merge(ParagraphFormat(props));
  constexpr std::size_t kMaxBlockFormats = 32;
  if (m_blockFormats.size() >= kMaxBlockFormats) m_blockFormats.erase(m_blockFormats.begin());
  m_blockFormats.emplace_back(props, format);
  return format;
}

// Before a paragraph end, a picture or an object: the text before it goes in first.
void CRtfReaderState::BeginInsert() {
  FlushRun();
  CCharProps shown = Top().cp;
  shown.bHidden = false;  // pictures and objects are shown in hidden text too
  BeginContent(shown, Top().pp);
  FlushRun();
  FlushHidden();
  m_paraProps = Top().pp;
}

// Before text in the group's format: a run in another format is inserted first.
void CRtfReaderState::BeginText(const CGroupState& state) {
  if (!(state.cp == m_runProps)) {
    FlushRun();
    m_runProps = state.cp;
    if (m_runDecoder.CodePage() != state.nCodePage) m_runDecoder = DecoderOf(state.nCodePage);
  }
  if (m_bParPending || m_nPendingTabs > 0 || m_bPendingLine) BeginContent(state.cp, state.pp);
  m_paraProps = state.pp;
}

// \par and its kin. A paragraph mark in hidden text is hidden too: it stays in the hidden text
// and the paragraphs around it are shown as one.
void CRtfReaderState::EndParagraph(const CGroupState& state) {
  if (state.cp.bHidden) {
    AddUnit(u'\u2029');
    return;
  }
  m_nPendingTabs = 0;
  m_bPendingLine = false;
  BeginInsert();
  ApplyParagraph();
  m_bParPending = true;
  m_parMarkProps = state.cp;
}

void CRtfReaderState::ApplyParagraph() {
  if (!m_bParagraphFormatSeen) return;
  if (m_bBlockPropsKnown && m_blockProps == m_paraProps) return;
  m_cursor.mergeBlockFormat(ParagraphFormat(m_paraProps));
  m_blockProps = m_paraProps;
  m_bBlockPropsKnown = true;
  m_bBlockFormatStale = true;
}

void CRtfReaderState::AddBytes(std::string_view bytes, bool bEscaped) {
  if (m_bDone || m_nOverflow > 0 || m_stack.empty()) return;
  m_bIgnorableNext = false;
  if (m_nFallbackLeft > 0) {
    const std::size_t nSkip = std::min<std::size_t>(bytes.size(), m_nFallbackLeft);
    m_nFallbackLeft -= static_cast<int32_t>(nSkip);
    bytes.remove_prefix(nSkip);
  }
  if (bytes.empty() || Ignoring()) return;
  CGroupState& state = Top();
  switch (state.eDest) {
    case EDest::Normal:
      AddDocumentBytes(state, bytes);
      break;
    case EDest::FontTable:
      for (char ch : bytes) {
        // The tokenizer keeps the entry's page up to the next word or brace: a page that
        // changed inside a piece of text would pair bytes differently by where chunks end.
        if (ch == ';') {
          EndFontEntry();
        } else if (m_nFontEntry >= 0) {
          m_fontName.AddByte(ch);
        }
      }
      break;
    case EDest::ColourTable:
      for (char ch : bytes) {
        if (ch != ';') continue;
        if (m_colours.size() < kMaxColours)
          m_colours.push_back(m_colourParts ? QColor(m_red, m_green, m_blue) : QColor());
        m_colourParts = 0;
        m_red = m_green = m_blue = 0;
      }
      break;
    case EDest::FieldInst:
    case EDest::ObjClass:
      for (char ch : bytes) m_destText.AddByte(ch);
      break;
    case EDest::Picture:
    case EDest::ObjData:
      if (!bEscaped) AddDataNibbles(bytes);  // escapes are not hex data
      break;
    default:
      break;
  }
}

// Control characters other than the tab are not text; a piece of nothing else adds nothing.
void CRtfReaderState::AddDocumentBytes(const CGroupState& state, std::string_view bytes) {
  std::string filtered;
  if (std::find_if(bytes.begin(), bytes.end(), IsControlByte) != bytes.end()) {
    std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(filtered),
                 [](char ch) { return !IsControlByte(ch); });
    if (filtered.empty()) return;
    bytes = filtered;
  }
  BeginText(state);
  if (m_runDecoder.ReadsBytesAlone())
    m_runDecoder.Append(bytes, &m_run.text);
  else
    m_run.bytes.append(bytes);
}

void CRtfReaderState::AddUnit(char16_t ch) {
  AddUnits(std::u16string_view(&ch, 1));
}

void CRtfReaderState::AddUnits(std::u16string_view units) {
  CGroupState& state = Top();
  switch (state.eDest) {
    case EDest::Normal:
      // \u1 is no more text than a raw control byte.
      if (units.size() == 1 && units[0] < 0x20 && units[0] != u'\t') return;
      BeginText(state);
      DecodeRun();
      for (char16_t ch : units) {
        m_run.text.append(QChar(ch));
        if (QChar::isSurrogate(ch)) m_bRunSurrogates = true;
      }
      break;
    case EDest::FontTable:
      if (m_nFontEntry >= 0 &&
          m_fontName.text.size() < static_cast<qsizetype>(kMaxDestinationText)) {
        m_fontName.Decode(CodePageOfFontName(m_nFontEntry));
        for (char16_t ch : units) m_fontName.text.append(QChar(ch));
      }
      break;
    case EDest::FieldInst:
    case EDest::ObjClass:
      if (m_destText.text.size() < static_cast<qsizetype>(kMaxDestinationText)) {
        m_destText.Decode(state.nCodePage);
        for (char16_t ch : units) m_destText.text.append(QChar(ch));
      }
      break;
    default:
      break;
  }
}

// Hex digits of picture or object data; other characters (spaces) are skipped, and an odd digit
// at the end is dropped.
void CRtfReaderState::AddDataNibbles(std::string_view bytes) {
  QByteArray& data = Top().eDest == EDest::Picture ? m_picture.data : m_object.data;
  for (char ch : bytes) {
    const int nValue = HexValue(ch);
    if (nValue < 0) continue;
    if (m_nHighNibble < 0) {
      m_nHighNibble = nValue;
      continue;
    }
    // Past the limit the digits are still paired but not stored, and the flag keeps the shortened
    // data from being used.
    if (data.size() < kMaxEmbeddedBytes)
      data.append(static_cast<char>(m_nHighNibble * 16 + nValue));
    else
      MarkTooLarge();
    m_nHighNibble = -1;
  }
}

void CRtfReaderState::MarkTooLarge() {
  (Top().eDest == EDest::Picture ? m_bPictureTooLarge : m_bObjectTooLarge) = true;
}

void CRtfReaderState::EndFontEntry() {
  // Makes a second call harmless: the semicolon, the closing brace and the next \f may each try to
  // end the same entry.
  if (m_nFontEntry < 0) return;
  m_fontName.Decode(CodePageOfFontName(m_nFontEntry));
  auto it = m_fonts.find(m_nFontEntry);
  if (it != m_fonts.end()) it->second.szName = m_fontName.text.trimmed();
  m_fontName.Clear();
  m_nFontEntry = -1;
}

QString CRtfReaderState::AddImageResource(const QImage& image) {
  QTextDocument* pDocument = m_cursor.document();
  qlonglong nNext = pDocument->property(kNextImageProperty).toLongLong();
  QUrl url;
  // The stored number is only a starting point. Names already in the document are passed over: if
  // the property says 4 and rtfimage:5 exists, the image becomes rtfimage:6.
  do {
    url = QUrl(QStringLiteral("rtfimage:%1").arg(++nNext));
  } while (pDocument->resource(QTextDocument::ImageResource, url).isValid());
  pDocument->setProperty(kNextImageProperty, nNext);
  pDocument->addResource(QTextDocument::ImageResource, url, image);
  return url.toString();
}

// Every picture that cannot be drawn shows one shared image, stretched to its own size.
QString CRtfReaderState::PlaceholderResource() {
  if (!m_bHavePlaceholder) {
    QTextDocument* pDocument = m_cursor.document();
    const QUrl url(QString::fromLatin1(kPlaceholderName));
    // An earlier read may have added the image to this document already, in which case it is used
    // again.
    if (!pDocument->resource(QTextDocument::ImageResource, url).isValid())
      pDocument->addResource(QTextDocument::ImageResource, url, MakePlaceholder(QSize(64, 64)));
    m_bHavePlaceholder = true;
  }
  return QString::fromLatin1(kPlaceholderName);
}

// Called after the picture's group has been popped, so Top is the group around it and supplies the
// character and paragraph format.
void CRtfReaderState::InsertPicture() {
  if (m_nPictures >= kMaxPictures) {
    ++m_result.nDroppedPictures;  // past the limit a picture leaves no trace but the count
    return;
  }
  ++m_nPictures;
  QImage image;
  // Oversized data leaves the image null, which leads to the same placeholder as a failed decode;
  // the size shown still comes from the picture's own words.
  if (!m_bPictureTooLarge) image = DecodePicture(m_picture, m_nPixelsLeft);
  const QSize shown = ShownSize(m_picture, image);
  QString szName;
  if (image.isNull()) {
    ++m_result.nDroppedPictures;
    szName = PlaceholderResource();
  } else {
    // Cannot go below zero, since DecodePicture returns only images that fit what is left. At zero
    // it decodes nothing more.
    m_nPixelsLeft -= static_cast<int64_t>(image.width()) * image.height();
    szName = AddImageResource(image);
  }
  BeginInsert();
  QTextImageFormat format;
  format.merge(FormatOf(Top().cp));
  format.setName(szName);
  format.setWidth(shown.width());
  format.setHeight(shown.height());
  m_cursor.insertImage(format);
}

bool CRtfReaderState::InsertObjectFromFactory() {
  m_bObjectDone = true;
  if (!m_pFactories) return false;
  IRtfObjectFactory* pFactory = m_pFactories->FindByClass(m_object.szClass);
  if (!pFactory || m_bObjectTooLarge) return false;
  BeginInsert();
  const bool bInserted = pFactory->InsertObject(m_object, m_cursor);
  // What the factory put in is its own affair, paragraphs included.
  m_blockFormat = m_cursor.blockFormat();
  m_bBlockPropsKnown = false;
  m_bBlockFormatStale = false;
  return bInserted;
}

// \result inside an object: skipped when a factory rebuilt the object, read as text otherwise.
void CRtfReaderState::BeginObjectResult() {
  const bool bInserted = !m_bObjectDone && InsertObjectFromFactory();
  m_bObjectDone = true;
  Top().eDest = bInserted ? EDest::Skip : EDest::Normal;
}

void CRtfReaderState::EndDestination(const CGroupState& closed) {
  const EDest eParent = m_stack.empty() ? EDest::Skip : Top().eDest;
  if (closed.eDest == eParent) {
    if (closed.eDest == EDest::FontTable && m_nFontEntry >= 0) EndFontEntry();
    return;
  }
  switch (closed.eDest) {
    case EDest::FontTable:
      EndFontEntry();
      ForgetFormats();
      CodePagesChanged();
      break;
    case EDest::ColourTable:
      ForgetFormats();
      break;
    case EDest::Picture:
      if (eParent == EDest::Normal) InsertPicture();
      m_picture = CRtfPicture();
      m_bPictureTooLarge = false;
      break;
    case EDest::FieldInst: {
      m_destText.Decode(closed.nCodePage);
      const QString szLink = LinkOfFieldInstruction(m_destText.text);
      m_destText.Clear();
      if (!szLink.isEmpty() && !m_stack.empty()) {
        m_links.push_back(szLink);
        m_linkFormats.Clear();
        if (m_pLastFormat && m_lastFormatProps.nLink >= 0) m_pLastFormat = nullptr;
        Top().nFieldLink = static_cast<int32_t>(m_links.size() - 1);
      }
      break;
    }
    case EDest::ObjClass:
      m_destText.Decode(closed.nCodePage);
      m_object.szClass = m_destText.text.trimmed();
      m_destText.Clear();
      break;
    case EDest::Object:
      // An object without a \result group still reaches its factory.
      if (!m_bObjectDone && eParent == EDest::Normal) InsertObjectFromFactory();
      m_object = CRtfObject();
      m_bObjectTooLarge = false;
      m_bObjectDone = false;
      break;
    default:
      break;
  }
  if (closed.eDest == EDest::Picture || closed.eDest == EDest::ObjData) m_nHighNibble = -1;
}

void CRtfReaderState::OnGroupOpen() {
  if (m_bDone) return;
  m_nFallbackLeft = 0;
  m_bIgnorableNext = false;
  if (m_nOverflow > 0 || m_stack.size() >= static_cast<std::size_t>(CRtfReader::kMaxGroupDepth)) {
    ++m_nOverflow;
    ++m_result.nDroppedGroups;
    return;
  }
  if (m_stack.empty()) {
    m_stack.emplace_back();
    m_stack.back().nCodePage = m_nDocumentCodePage;
    m_bFirstWord = true;
    SyncTokenizer();
    return;
  }
  CGroupState state = Top();
  if (state.eDest == EDest::Upr) state.eDest = EDest::UprAlt;
  m_stack.push_back(state);
}

void CRtfReaderState::OnGroupClose() {
  if (m_bDone) return;
  m_nFallbackLeft = 0;
  m_bIgnorableNext = false;
  if (m_nOverflow > 0) {
    --m_nOverflow;
    return;
  }
  if (m_stack.empty()) return;  // a stray brace before the document
  const CGroupState closed = m_stack.back();
  m_stack.pop_back();
  EndDestination(closed);
  if (m_stack.empty()) {
    m_bDone = true;  // whatever follows the document's closing brace is not part of it
    m_result.bComplete = true;
    return;
  }
  if (closed.cp.bHidden && !Top().cp.bHidden && closed.eDest == EDest::Normal) {
    // A group of hidden text is one object character of its own, as the writer writes one.
    FlushRun();
    FlushHidden();
  }
  SyncTokenizer();
}

void CRtfReaderState::OnControlSymbol(char ch) {
  if (m_bDone || m_nOverflow > 0 || m_stack.empty()) return;
  if (m_nFallbackLeft > 0) {
    --m_nFallbackLeft;
    return;
  }
  if (Ignoring()) return;
  switch (ch) {
    case '*':
      m_bIgnorableNext = true;
      return;
    case '~':
      AddUnit(u'\u00a0');
      break;
    case '_':
      AddUnit(u'\u2011');
      break;
    case '-':
      AddUnit(u'\u00ad');
      break;
    default:
      break;
  }
  m_bIgnorableNext = false;
}

// \bin data arrives in pieces; only a picture or object keeps them, and only up to its limit.
void CRtfReaderState::OnBinary(std::string_view bytes, bool bLast) {
  if (m_bSkipNextBinary) {
    m_bSkipNextBinary = !bLast;
    return;
  }
  if (Ignoring()) return;
  const EDest eDest = Top().eDest;
  const bool bTooLarge = eDest == EDest::Picture ? m_bPictureTooLarge : m_bObjectTooLarge;
  QByteArray* pData = eDest == EDest::Picture   ? &m_picture.data
                      : eDest == EDest::ObjData ? &m_object.data
                                                : nullptr;
  if (!pData || bTooLarge) return;
  // Checked before appending, so the stored data does not grow past the limit even for a moment.
  if (pData->size() + static_cast<qsizetype>(bytes.size()) > kMaxEmbeddedBytes) {
    // Dropped whole: what was kept so far is of no use and is let go at once.
    MarkTooLarge();
    *pData = QByteArray();
    return;
  }
  pData->append(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void CRtfReaderState::OnControlWord(std::string_view szWord, bool bHasParam, int32_t nParam) {
  if (m_bDone || m_nOverflow > 0 || m_stack.empty()) return;
  const CWordInfo& info = FindControlWord(szWord);
  const EWord eWord = info.eWord;
  if (m_bFirstWord) {
    m_bFirstWord = false;
    m_result.bRtf = eWord == EWord::Rtf;
  }
  if (m_nFallbackLeft > 0) {
    // A control word standing in for the \u before it; a \bin takes its data with it.
    --m_nFallbackLeft;
    if (eWord == EWord::Bin && bHasParam && nParam > 0) m_bSkipNextBinary = true;
    return;
  }
  CGroupState& state = Top();
  if (Ignoring()) {
    // What a skipped group still decides: the font its raw bytes are in (a double-byte
    // character's trail may look like a brace), the Unicode spelling of an \upr, the end of a
    // nested row.
    if (eWord == EWord::Font && bHasParam) {
      SetFont(state, nParam);
      SyncTokenizer();
    } else if (eWord == EWord::Ud && state.eDest == EDest::UprAlt) {
      state.eDest = state.eUprOuter;
      SyncTokenizer();
    } else if (eWord == EWord::NestRow && state.eDest == EDest::NestTableProps) {
      m_nPendingTabs = 0;
      m_bPendingLine = true;
    }
    m_bIgnorableNext = false;
    return;
  }
  const bool bIgnorable = m_bIgnorableNext;
  m_bIgnorableNext = false;
  const bool bOn = !bHasParam || nParam != 0;

  // Words that open a destination decide what the rest of the group is.
  switch (eWord) {
    case EWord::FontTable:
      FlushRun();  // text before the table is in the fonts known before it
      state.eDest = EDest::FontTable;
      m_nFontEntry = -1;
      SyncTokenizer();
      return;
    case EWord::ColourTable:
      FlushRun();
      state.eDest = EDest::ColourTable;
      m_colours.clear();
      m_colourParts = 0;
      m_red = m_green = m_blue = 0;
      return;
    case EWord::Picture:
      state.eDest = state.eDest == EDest::Normal ? EDest::Picture : EDest::Skip;
      m_picture = CRtfPicture();
      m_bPictureTooLarge = false;
      m_nHighNibble = -1;
      return;
    case EWord::Field:
      state.eDest = state.eDest == EDest::Normal ? EDest::Field : EDest::Skip;
      return;
    case EWord::FieldInst:
      state.eDest = state.eDest == EDest::Field ? EDest::FieldInst : EDest::Skip;
      m_destText.Clear();
      return;
    case EWord::FieldResult:
      if (state.eDest != EDest::Field) {
        state.eDest = EDest::Skip;
        return;
      }
      state.eDest = EDest::Normal;
      if (state.nFieldLink >= 0) state.cp.nLink = state.nFieldLink;
      return;
    case EWord::Object:
      state.eDest = state.eDest == EDest::Normal ? EDest::Object : EDest::Skip;
      m_object = CRtfObject();
      m_bObjectTooLarge = false;
      m_bObjectDone = false;
      return;
    case EWord::ObjClass:
      state.eDest = state.eDest == EDest::Object ? EDest::ObjClass : EDest::Skip;
      m_destText.Clear();
      return;
    case EWord::ObjData:
      state.eDest = state.eDest == EDest::Object ? EDest::ObjData : EDest::Skip;
      m_object.data.clear();
      m_nHighNibble = -1;
      return;
    case EWord::Result:
      if (state.eDest == EDest::Object)
        BeginObjectResult();
      else
        state.eDest = EDest::Skip;
      return;
    case EWord::NestTableProps:
      state.eDest = state.eDest == EDest::Normal ? EDest::NestTableProps : EDest::Skip;
      return;
    case EWord::Upr:
      if (state.eDest == EDest::Normal || state.eDest == EDest::FontTable) {
        state.eUprOuter = state.eDest;
        state.eDest = EDest::Upr;
      } else {
        state.eDest = EDest::Skip;
      }
      return;
    case EWord::Ud:
      // Outside an \upr, a Unicode spelling is the only one: read as the text around it.
      if (state.eDest != EDest::Normal && state.eDest != EDest::FontTable)
        state.eDest = EDest::Skip;
      return;
    case EWord::PassThrough:
      return;
    case EWord::SkipDestination:
      state.eDest = EDest::Skip;
      return;
    default:
      break;
  }
  if (bIgnorable) {
    // \* before a word this reader does not read as a destination: skip the whole group.
    state.eDest = EDest::Skip;
    return;
  }

  switch (eWord) {
    case EWord::Ansi:
    case EWord::Mac:
    case EWord::Pc:
    case EWord::Pca:
      if (!m_bCodePageSet) {
        m_nDocumentCodePage = eWord == EWord::Ansi  ? 1252
                              : eWord == EWord::Mac ? 10000
                              : eWord == EWord::Pc  ? 437
                                                    : 850;
        CodePagesChanged();
      }
      break;
    case EWord::AnsiCpg:
      if (bHasParam && nParam > 0 && nParam <= 65535) {
        m_nDocumentCodePage = static_cast<UINT>(nParam);
        m_bCodePageSet = true;
        CodePagesChanged();
      }
      break;
    case EWord::Deff:
      if (bHasParam) {
        m_nDefaultFont = nParam;
        ForgetFormats();
        CodePagesChanged();
      }
      break;
    case EWord::Font:
      if (!bHasParam) break;
      if (state.eDest == EDest::FontTable) {
        EndFontEntry();
        if (m_fonts.size() < kMaxFonts || m_fonts.count(nParam)) {
          m_fonts[nParam] = CFont();
          m_nFontEntry = nParam;
        }
      } else {
        SetFont(state, nParam);
      }
      SyncTokenizer();
      break;
    case EWord::Charset:
      if (state.eDest == EDest::FontTable && m_nFontEntry >= 0 && bHasParam) {
        m_fonts[m_nFontEntry].nCharset = nParam;
        SyncTokenizer();
      }
      break;
    case EWord::Cpg:
      if (state.eDest == EDest::FontTable && m_nFontEntry >= 0 && bHasParam && nParam > 0 &&
          nParam <= 65535) {
        m_fonts[m_nFontEntry].nCodePage = nParam;
        SyncTokenizer();
      }
      break;
    case EWord::Red:
      m_red = std::clamp(nParam, 0, 255);
      m_colourParts |= 1;
      break;
    case EWord::Green:
      m_green = std::clamp(nParam, 0, 255);
      m_colourParts |= 2;
      break;
    case EWord::Blue:
      m_blue = std::clamp(nParam, 0, 255);
      m_colourParts |= 4;
      break;
    case EWord::Plain: {
      const int32_t nLink = state.cp.nLink;  // a field's result stays a link through \plain
      state.cp = CCharProps();
      state.cp.nLink = nLink;
      SetFont(state, state.cp.nFont);
      SyncTokenizer();
      break;
    }
    case EWord::FontSize:
      state.cp.nHalfPoints = bHasParam && nParam > 0 ? std::min(nParam, 3276) : 24;
      break;
    case EWord::Bold:
      state.cp.bBold = bOn;
      break;
    case EWord::Italic:
      state.cp.bItalic = bOn;
      break;
    case EWord::Underline:
      state.cp.bUnderline = bOn;
      break;
    case EWord::UnderlineNone:
      state.cp.bUnderline = false;
      break;
    case EWord::Strike:
      state.cp.bStrike = bOn;
      break;
    case EWord::Hidden:
      state.cp.bHidden = bOn;
      break;
    case EWord::Colour:
      state.cp.nColour = bHasParam ? std::max(nParam, -1) : -1;
      break;
    case EWord::Highlight:
      state.cp.nBackground = bHasParam ? std::max(nParam, 0) : 0;
      break;
    case EWord::Pard:
      state.pp = CParaProps();
      m_bParagraphFormatSeen = true;
      break;
    case EWord::Par:
      if (state.eDest == EDest::Normal) EndParagraph(state);
      break;
    case EWord::Cell:
      // A cell's end: its separator waits for the next cell's content, and the end of a nested
      // row inside the cell is the end of the cell too.
      if (state.eDest != EDest::Normal) break;
      m_bPendingLine = false;
      ++m_nPendingTabs;
      break;
    case EWord::NestCell:
      if (state.eDest == EDest::Normal) ++m_nPendingTabs;
      break;
    case EWord::NestRow:
      if (state.eDest != EDest::Normal) break;
      m_nPendingTabs = 0;
      m_bPendingLine = true;
      break;
    case EWord::Line:
      AddUnit(u'\u2028');
      break;
    case EWord::Tab:
      AddUnit(u'\t');
      break;
    case EWord::Char:
      AddUnit(info.ch);
      break;
    case EWord::FootnoteMark:
      // The mark in the text shows the footnote's number; the footnote's own copy of it is in
      // the footnote, which is not shown.
      if (state.eDest == EDest::Normal) AddUnits(QString::number(++m_nFootnotes).toStdU16String());
      break;
    case EWord::LeftIndent:
      state.pp.nLeft = ClampTwips(nParam);
      m_bParagraphFormatSeen = true;
      break;
    case EWord::RightIndent:
      state.pp.nRight = ClampTwips(nParam);
      m_bParagraphFormatSeen = true;
      break;
    case EWord::FirstIndent:
      state.pp.nFirst = ClampTwips(nParam);
      m_bParagraphFormatSeen = true;
      break;
    case EWord::SpaceBefore:
      state.pp.nBefore = ClampTwips(nParam);
      m_bParagraphFormatSeen = true;
      break;
    case EWord::SpaceAfter:
      state.pp.nAfter = ClampTwips(nParam);
      m_bParagraphFormatSeen = true;
      break;
    case EWord::AlignLeft:
      state.pp.eAlign = Qt::AlignLeft;
      m_bParagraphFormatSeen = true;
      break;
    case EWord::AlignCentre:
      state.pp.eAlign = Qt::AlignHCenter;
      m_bParagraphFormatSeen = true;
      break;
    case EWord::AlignRight:
      state.pp.eAlign = Qt::AlignRight;
      m_bParagraphFormatSeen = true;
      break;
    case EWord::AlignJustify:
      state.pp.eAlign = Qt::AlignJustify;
      m_bParagraphFormatSeen = true;
      break;
    case EWord::UnicodeCount:
      if (bHasParam) state.nFallback = std::clamp(nParam, 0, kMaxFallbackCount);
      break;
    case EWord::Unicode: {
      if (!bHasParam) break;
      int32_t nUnit = nParam < 0 ? nParam + 65536 : nParam;
      if (nUnit < 0 || nUnit > 0xffff) nUnit = QChar::ReplacementCharacter;
      AddUnit(static_cast<char16_t>(nUnit));
      m_nFallbackLeft = state.nFallback;
      break;
    }
    case EWord::PngBlip:
      m_picture.eKind = EPictureKind::Png;
      break;
    case EWord::JpegBlip:
      m_picture.eKind = EPictureKind::Jpeg;
      break;
    case EWord::DiBitmap:
      m_picture.eKind = EPictureKind::Dib;
      break;
    case EWord::WBitmap:
      m_picture.eKind = EPictureKind::DeviceBitmap;
      break;
    case EWord::Metafile:
    case EWord::EmfBlip:
      m_picture.eKind = EPictureKind::Metafile;
      break;
    case EWord::PicW:
      m_picture.nPicW = nParam;
      break;
    case EWord::PicH:
      m_picture.nPicH = nParam;
      break;
    case EWord::PicWGoal:
      m_picture.nGoalW = nParam;
      break;
    case EWord::PicHGoal:
      m_picture.nGoalH = nParam;
      break;
    case EWord::PicScaleX:
      m_picture.nScaleX = nParam;
      break;
    case EWord::PicScaleY:
      m_picture.nScaleY = nParam;
      break;
    case EWord::BitsPixel:
      m_picture.nBitsPixel = nParam;
      break;
    case EWord::WidthBytes:
      m_picture.nWidthBytes = nParam;
      break;
    case EWord::ObjW:
      m_object.nWidthTwips = nParam;
      break;
    case EWord::ObjH:
      m_object.nHeightTwips = nParam;
      break;
    default:
      break;  // unknown words are ignored
  }
}

CRtfReadResult CRtfReaderState::Finish(bool bTokensComplete) {
  // Groups left open at the end: their text is kept, pictures and objects cut short are not.
  FlushRun();
  if (m_bParPending) {
    m_bParPending = false;
    if (m_bKeepFinalPar || !m_cursor.atEnd()) InsertParagraphEnd(nullptr);
  } else {
    ApplyParagraph();
  }
  FlushHidden();
  m_cursor.endEditBlock();
  m_bDone = true;
  m_stack.clear();
  CRtfReadResult result = m_result;
  if (!bTokensComplete) result.bComplete = false;
  return result;
}

CRtfReader::CRtfReader(QTextCursor cursor, const CRtfObjectFactories* pFactories)
    : m_pState(std::make_unique<CRtfReaderState>(std::move(cursor), pFactories)),
      m_tokenizer(m_pState.get()) {
  m_pState->SetTokenizer(&m_tokenizer);
}

CRtfReader::~CRtfReader() {
  if (!m_pState->Done()) Finish();
}

void CRtfReader::Feed(std::string_view bytes) {
  if (!m_pState->Done()) m_tokenizer.Feed(bytes);
}

void CRtfReader::SetPixelBudget(int64_t nPixels) {
  m_pState->SetPixelBudget(nPixels);
}

void CRtfReader::KeepFinalParagraph() {
  m_pState->KeepFinalParagraph();
}

CRtfReadResult CRtfReader::Finish() {
  // Once the outermost brace has closed, the tokenizer is not asked: half a control word after the
  // document does not make it incomplete.
  const bool bTokensComplete = m_pState->Done() || m_tokenizer.Finish();
  return m_pState->Finish(bTokensComplete);
}

QTextCursor CRtfReader::Cursor() const {
  return m_pState->Cursor();
}

CRtfReadResult ReadRtf(QTextCursor& cursor, std::string_view bytes,
                       const CRtfObjectFactories* pFactories) {
  CRtfReader reader(std::move(cursor), pFactories);
  reader.Feed(bytes);
  CRtfReadResult result = reader.Finish();
  cursor = reader.Cursor();
  return result;
}

}  // namespace rtf
