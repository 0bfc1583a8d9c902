#include "platform/richedit/rtf/RtfReader.h"

#include "platform/richedit/rtf/RtfCodePages.h"
#include "platform/richedit/rtf/RtfObjectFactory.h"
#include "platform/richedit/rtf/RtfPicture.h"
#include "platform/text/CodePage.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace rtf {

namespace {

// Limits that keep memory bounded whatever the input claims.
constexpr std::size_t kMaxFonts = 4096;
constexpr std::size_t kMaxColours = 4096;
constexpr std::size_t kMaxDestinationText = 64 * 1024;  // a font name, a field code
constexpr qsizetype kMaxEmbeddedBytes = CRtfReader::kMaxEmbeddedBytes;
constexpr int64_t kPixelBudget = CRtfReader::kPixelBudget;
constexpr int kMaxPictures = CRtfReader::kMaxPictures;
// Where the document keeps the number of the next free picture name, so that the readers of many
// messages appended to one document do not search the names each other took.
constexpr char kNextImageProperty[] = "rtfNextImage";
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
};

enum class EWord : uint8_t {
  Unknown,
  Rtf,
  Ansi,
  Mac,
  Pc,
  Pca,
  AnsiCpg,
  Deff,
  FontTable,
  ColourTable,
  Font,
  Charset,
  Cpg,
  Red,
  Green,
  Blue,
  Plain,
  FontSize,
  Bold,
  Italic,
  Underline,
  UnderlineNone,
  Strike,
  Colour,
  Highlight,
  Pard,
  Par,
  Line,
  Tab,
  LeftIndent,
  FirstIndent,
  RightIndent,
  AlignLeft,
  AlignCentre,
  AlignRight,
  AlignJustify,
  SpaceAfter,
  SpaceBefore,
  Unicode,
  UnicodeCount,
  Char,
  Picture,
  PngBlip,
  JpegBlip,
  DiBitmap,
  WBitmap,
  Metafile,
  EmfBlip,
  PicW,
  PicH,
  PicWGoal,
  PicHGoal,
  PicScaleX,
  PicScaleY,
  BitsPixel,
  WidthBytes,
  Field,
  FieldInst,
  FieldResult,
  Object,
  ObjClass,
  ObjData,
  ObjW,
  ObjH,
  Result,
  PassThrough,
  SkipDestination,
  Bin,
};

struct CWordInfo {
  EWord eWord;
  char16_t ch;  // the character of EWord::Char
};

const std::unordered_map<std::string_view, CWordInfo>& WordTable() {
  static const std::unordered_map<std::string_view, CWordInfo> table = [] {
    std::unordered_map<std::string_view, CWordInfo> t;
    auto add = [&](std::string_view name, EWord e) { t.emplace(name, CWordInfo{e, 0}); };
    auto chr = [&](std::string_view name, char16_t c) {
      t.emplace(name, CWordInfo{EWord::Char, c});
    };
    add("rtf", EWord::Rtf);
    add("urtf", EWord::Rtf);
    add("ansi", EWord::Ansi);
    add("mac", EWord::Mac);
    add("pc", EWord::Pc);
    add("pca", EWord::Pca);
    add("ansicpg", EWord::AnsiCpg);
    add("deff", EWord::Deff);
    add("fonttbl", EWord::FontTable);
    add("colortbl", EWord::ColourTable);
    add("f", EWord::Font);
    add("fcharset", EWord::Charset);
    add("cpg", EWord::Cpg);
    add("red", EWord::Red);
    add("green", EWord::Green);
    add("blue", EWord::Blue);
    add("plain", EWord::Plain);
    add("fs", EWord::FontSize);
    add("b", EWord::Bold);
    add("i", EWord::Italic);
    for (std::string_view name : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave",
                                  "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd",
                                  "ulthldash", "ululdbwave", "ulw", "ulwave"})
      add(name, EWord::Underline);
    add("ulnone", EWord::UnderlineNone);
    add("strike", EWord::Strike);
    add("striked", EWord::Strike);
    add("cf", EWord::Colour);
    add("highlight", EWord::Highlight);
    add("cb", EWord::Highlight);
    add("chcbpat", EWord::Highlight);
    add("pard", EWord::Pard);
    add("par", EWord::Par);
    add("page", EWord::Par);
    add("sect", EWord::Par);
    add("row", EWord::Par);
    add("line", EWord::Line);
    add("tab", EWord::Tab);
    chr("cell", u'\t');
    add("li", EWord::LeftIndent);
    add("fi", EWord::FirstIndent);
    add("ri", EWord::RightIndent);
    add("ql", EWord::AlignLeft);
    add("qc", EWord::AlignCentre);
    add("qr", EWord::AlignRight);
    add("qj", EWord::AlignJustify);
    add("sa", EWord::SpaceAfter);
    add("sb", EWord::SpaceBefore);
    add("u", EWord::Unicode);
    add("uc", EWord::UnicodeCount);
    chr("emdash", u'\u2014');
    chr("endash", u'\u2013');
    chr("bullet", u'\u2022');
    chr("lquote", u'\u2018');
    chr("rquote", u'\u2019');
    chr("ldblquote", u'\u201c');
    chr("rdblquote", u'\u201d');
    chr("emspace", u'\u2003');
    chr("enspace", u'\u2002');
    chr("qmspace", u'\u2005');
    chr("zwj", u'\u200d');
    chr("zwnj", u'\u200c');
    chr("ltrmark", u'\u200e');
    chr("rtlmark", u'\u200f');
    add("pict", EWord::Picture);
    add("pngblip", EWord::PngBlip);
    add("jpegblip", EWord::JpegBlip);
    add("dibitmap", EWord::DiBitmap);
    add("wbitmap", EWord::WBitmap);
    add("wmetafile", EWord::Metafile);
    add("emfblip", EWord::EmfBlip);
    add("macpict", EWord::Metafile);
    add("pmmetafile", EWord::Metafile);
    add("picw", EWord::PicW);
    add("pich", EWord::PicH);
    add("picwgoal", EWord::PicWGoal);
    add("pichgoal", EWord::PicHGoal);
    add("picscalex", EWord::PicScaleX);
    add("picscaley", EWord::PicScaleY);
    add("wbmbitspixel", EWord::BitsPixel);
    add("wbmwidthbytes", EWord::WidthBytes);
    add("field", EWord::Field);
    add("fldinst", EWord::FieldInst);
    add("fldrslt", EWord::FieldResult);
    add("object", EWord::Object);
    add("objclass", EWord::ObjClass);
    add("objdata", EWord::ObjData);
    add("objw", EWord::ObjW);
    add("objh", EWord::ObjH);
    add("result", EWord::Result);
    // Groups whose content is ordinary text for a reader that knows no better.
    add("shppict", EWord::PassThrough);
    add("shprslt", EWord::PassThrough);
    // \upr holds a name twice: in the code page, then in Unicode under \*\ud, which is
    // skipped as unknown; the code-page spelling is read and decoded like any other.
    add("upr", EWord::PassThrough);
    add("bin", EWord::Bin);
    // Destinations that carry no text of the document.
    for (std::string_view name : {"stylesheet",
                                  "info",
                                  "header",
                                  "headerl",
                                  "headerr",
                                  "headerf",
                                  "footer",
                                  "footerl",
                                  "footerr",
                                  "footerf",
                                  "footnote",
                                  "annotation",
                                  "atnid",
                                  "atnauthor",
                                  "xe",
                                  "tc",
                                  "txe",
                                  "rxe",
                                  "pn",
                                  "pnseclvl",
                                  "listtable",
                                  "listoverridetable",
                                  "revtbl",
                                  "rsidtbl",
                                  "generator",
                                  "filetbl",
                                  "colorschememapping",
                                  "themedata",
                                  "datastore",
                                  "latentstyles",
                                  "pgdsctbl",
                                  "template",
                                  "comment",
                                  "doccomm",
                                  "author",
                                  "operator",
                                  "title",
                                  "subject",
                                  "keywords",
                                  "buptim",
                                  "creatim",
                                  "printim",
                                  "revtim",
                                  "nonshppict",
                                  "falt",
                                  "panose",
                                  "fonttype",
                                  "fontemb",
                                  "fontfile",
                                  "private",
                                  "objalias",
                                  "objsect",
                                  "objname",
                                  "objtime",
                                  "bkmkstart",
                                  "bkmkend",
                                  "shpinst",
                                  "sp",
                                  "sn",
                                  "sv",
                                  "picprop",
                                  "blipuid",
                                  "mmathPr",
                                  "xmlnstbl",
                                  "userprops",
                                  "wgrffmtfilter",
                                  "fldtype",
                                  "docvar",
                                  "ftnsep",
                                  "ftnsepc",
                                  "ftncn",
                                  "aftnsep",
                                  "aftnsepc",
                                  "aftncn",
                                  "background"})
      add(name, EWord::SkipDestination);
    return t;
  }();
  return table;
}

struct CCharProps {
  int32_t nFont = -1;  // -1: the document's default font (\deff)
  int32_t nHalfPoints = 24;
  bool bBold = false, bItalic = false, bUnderline = false, bStrike = false;
  int32_t nColour = -1;     // index into the colour table, -1: automatic
  int32_t nBackground = 0;  // index into the colour table, 0: none
  int32_t nLink = -1;       // index into the reader's links, -1: none

  bool operator==(const CCharProps&) const = default;
};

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
  int32_t nFieldLink = -1;  // set on a field's group once its instruction named a link
};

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
    AppendDecoded(nCodePage, bytes, &text);
    bytes.clear();
  }
  void Clear() {
    bytes.clear();
    text.clear();
  }
};

int32_t ClampTwips(int32_t nValue) {
  return std::clamp(nValue, -kMaxIndentTwips, kMaxIndentTwips);
}

// Replaces surrogates that are not part of a pair (a \u pair cut apart, a stray half).
void RepairSurrogates(QString* pText) {
  for (qsizetype i = 0; i < pText->size(); ++i) {
    const QChar ch = pText->at(i);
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
  if (!trimmed.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return QString();
  QString szUrl, szAnchor;
  qsizetype i = 9;
  bool bAnchorNext = false, bSkipNext = false;
  while (i < trimmed.size()) {
    while (i < trimmed.size() && trimmed[i].isSpace()) ++i;
    if (i >= trimmed.size()) break;
    QString szArg;
    if (trimmed[i] == u'"') {
      const qsizetype nEnd = trimmed.indexOf(u'"', i + 1);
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
  if (!szAnchor.isEmpty()) szUrl += u'#' + szAnchor;
  return szUrl;
}

}  // namespace

class CRtfReaderState {
 public:
  CRtfReaderState(const QTextCursor& cursor, const CRtfObjectFactories* pFactories)
      : m_cursor(cursor), m_pFactories(pFactories) {
    m_stack.reserve(CRtfReader::kMaxGroupDepth);
    m_cursor.beginEditBlock();
    if (m_cursor.hasSelection()) m_cursor.removeSelectedText();
  }

  void OnGroupOpen();
  void OnGroupClose();
  void OnControlWord(std::string_view szWord, bool bHasParam, int32_t nParam);
  void OnControlSymbol(char ch);
  void OnHexByte(uint8_t byte);
  void OnText(std::string_view bytes);
  void OnBinary(std::string_view bytes, bool bLast);
  CRtfReadResult Finish(bool bTokensComplete);
  bool Done() const { return m_bDone; }
  void SetPixelBudget(int64_t nPixels) { m_nPixelsLeft = nPixels; }
  void KeepFinalParagraph() { m_bKeepFinalPar = true; }
  QTextCursor Cursor() const { return m_cursor; }

 private:
  CGroupState& Top() { return m_stack.back(); }
  bool Ignoring() const {
    return m_bDone || m_nOverflow > 0 || m_stack.empty() || m_stack.back().eDest == EDest::Skip;
  }
  UINT CodePageOfFont(int32_t nFont) const;
  UINT CodePageOfFontName(int32_t nFont) const;
  void AddByte(char ch);
  void AddUnit(char16_t ch);
  void AddDataNibbles(std::string_view bytes);
  void MarkTooLarge();
  void FlushRun();
  void BeginContent();
  void InsertParagraphEnd();
  void BeginInsert();
  void BeginText(const CGroupState& state);
  void ApplyParagraph();
  void EndFontEntry();
  void EndDestination(const CGroupState& closed);
  void InsertPicture();
  void BeginObjectResult();
  bool InsertObjectFromFactory();
  QTextCharFormat FormatOf(const CCharProps& props);
  QString AddImageResource(const QImage& image);
  QString PlaceholderResource();

  QTextCursor m_cursor;
  const CRtfObjectFactories* m_pFactories;
  CRtfReadResult m_result;
  std::vector<CGroupState> m_stack;
  int m_nOverflow = 0;
  bool m_bDone = false;
  bool m_bFirstWord = false;  // the next word is the first of the document
  bool m_bIgnorableNext = false;
  int32_t m_nFallbackLeft = 0;
  bool m_bSkipNextBinary = false;

  // Document settings.
  UINT m_nDocumentCodePage = kDefaultAnsiCodePage;
  bool m_bCodePageSet = false;
  int32_t m_nDefaultFont = 0;
  std::unordered_map<int32_t, CFont> m_fonts;
  std::vector<QColor> m_colours;
  std::vector<QString> m_links;

  // The run of document text not yet inserted, all in one character format.
  CCharProps m_runProps;
  CTextBuffer m_run;
  bool m_bHaveCachedFormat = false;
  CCharProps m_cachedProps;
  QTextCharFormat m_cachedFormat;

  // Paragraphs: a \par is held back until more content follows, so that the final \par of a
  // document becomes the document's own last paragraph instead of an empty extra one.
  bool m_bParPending = false;
  CCharProps m_parMarkProps;     // the character format given at the held-back \par
  bool m_bKeepFinalPar = false;  // a piece, not a whole document: its final \par is kept
  bool m_bParagraphFormatSeen = false;
  CParaProps m_paraProps;

  // Destinations being read.
  int32_t m_nFontEntry = -1;
  CTextBuffer m_fontName;
  int m_colourParts = 0;
  int m_red = 0, m_green = 0, m_blue = 0;
  CTextBuffer m_destText;  // field instruction or object class
  CRtfPicture m_picture;
  bool m_bPictureTooLarge = false;
  bool m_bObjectTooLarge = false;  // a factory never sees data cut at the limit
  int m_nHighNibble = -1;
  CRtfObject m_object;
  bool m_bObjectDone = false;
  int64_t m_nPixelsLeft = kPixelBudget;
  int m_nPictures = 0;
  bool m_bHavePlaceholder = false;
};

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

QTextCharFormat CRtfReaderState::FormatOf(const CCharProps& props) {
  if (m_bHaveCachedFormat && props == m_cachedProps) return m_cachedFormat;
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
  m_cachedProps = props;
  m_cachedFormat = format;
  m_bHaveCachedFormat = true;
  return format;
}

void CRtfReaderState::FlushRun() {
  m_run.Decode(CodePageOfFont(m_runProps.nFont));
  if (m_run.text.isEmpty()) return;
  RepairSurrogates(&m_run.text);
  m_cursor.insertText(m_run.text, FormatOf(m_runProps));
  m_run.text.clear();
}

// Called before anything is added to the document text: a held-back \par becomes real now.
void CRtfReaderState::BeginContent() {
  if (m_bParPending) {
    m_bParPending = false;
    InsertParagraphEnd();
  }
}

// The paragraph mark and the paragraph it opens take the character format given at the \par,
// so text put into the new paragraph afterwards (typed, or streamed in as plain text) has it.
void CRtfReaderState::InsertParagraphEnd() {
  m_cursor.insertBlock(m_cursor.blockFormat(), FormatOf(m_parMarkProps));
}

// Before a paragraph end, a picture or an object: the text before it goes in first.
void CRtfReaderState::BeginInsert() {
  FlushRun();
  BeginContent();
  m_paraProps = Top().pp;
}

// Before text in the group's format: a run in another format is inserted first.
void CRtfReaderState::BeginText(const CGroupState& state) {
  if (!(state.cp == m_runProps)) {
    FlushRun();
    m_runProps = state.cp;
  }
  BeginContent();
  m_paraProps = state.pp;
}

void CRtfReaderState::ApplyParagraph() {
  if (!m_bParagraphFormatSeen) return;
  QTextBlockFormat format;
  format.setLeftMargin(m_paraProps.nLeft / static_cast<double>(kTwipsPerPixel));
  format.setRightMargin(m_paraProps.nRight / static_cast<double>(kTwipsPerPixel));
  format.setTextIndent(m_paraProps.nFirst / static_cast<double>(kTwipsPerPixel));
  format.setTopMargin(m_paraProps.nBefore / static_cast<double>(kTwipsPerPixel));
  format.setBottomMargin(m_paraProps.nAfter / static_cast<double>(kTwipsPerPixel));
  format.setAlignment(m_paraProps.eAlign);
  m_cursor.mergeBlockFormat(format);
}

void CRtfReaderState::AddByte(char ch) {
  const CGroupState& state = Top();
  switch (state.eDest) {
    case EDest::Normal:
      // Control characters other than the tab are not text.
      if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') return;
      BeginText(state);
      m_run.bytes.push_back(ch);
      break;
    case EDest::FontTable:
      if (ch == ';') {
        EndFontEntry();
      } else if (m_nFontEntry >= 0) {
        m_fontName.AddByte(ch);
      }
      break;
    case EDest::ColourTable:
      if (ch == ';') {
        if (m_colours.size() < kMaxColours)
          m_colours.push_back(m_colourParts ? QColor(m_red, m_green, m_blue) : QColor());
        m_colourParts = 0;
        m_red = m_green = m_blue = 0;
      }
      break;
    case EDest::FieldInst:
    case EDest::ObjClass:
      m_destText.AddByte(ch);
      break;
    case EDest::Picture:
    case EDest::ObjData:
      AddDataNibbles(std::string_view(&ch, 1));
      break;
    default:
      break;
  }
}

void CRtfReaderState::AddUnit(char16_t ch) {
  CGroupState& state = Top();
  switch (state.eDest) {
    case EDest::Normal:
      if (ch < 0x20 && ch != u'\t') return;  // \u1 is no more text than a raw control byte
      BeginText(state);
      m_run.Decode(CodePageOfFont(m_runProps.nFont));
      m_run.text.append(QChar(ch));
      break;
    case EDest::FontTable:
      if (m_nFontEntry >= 0 &&
          m_fontName.text.size() < static_cast<qsizetype>(kMaxDestinationText)) {
        m_fontName.Decode(CodePageOfFontName(m_nFontEntry));
        m_fontName.text.append(QChar(ch));
      }
      break;
    case EDest::FieldInst:
    case EDest::ObjClass:
      if (m_destText.text.size() < static_cast<qsizetype>(kMaxDestinationText)) {
        m_destText.Decode(CodePageOfFont(state.cp.nFont));
        m_destText.text.append(QChar(ch));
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
    if (!pDocument->resource(QTextDocument::ImageResource, url).isValid())
      pDocument->addResource(QTextDocument::ImageResource, url, MakePlaceholder(QSize(64, 64)));
    m_bHavePlaceholder = true;
  }
  return QString::fromLatin1(kPlaceholderName);
}

void CRtfReaderState::InsertPicture() {
  if (m_nPictures >= kMaxPictures) {
    ++m_result.nDroppedPictures;  // past the limit a picture leaves no trace but the count
    return;
  }
  ++m_nPictures;
  QImage image;
  if (!m_bPictureTooLarge) image = DecodePicture(m_picture, m_nPixelsLeft);
  const QSize shown = ShownSize(m_picture, image);
  QString szName;
  if (image.isNull()) {
    ++m_result.nDroppedPictures;
    szName = PlaceholderResource();
  } else {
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
  return pFactory->InsertObject(m_object, m_cursor);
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
      m_bHaveCachedFormat = false;
      break;
    case EDest::ColourTable:
      m_bHaveCachedFormat = false;
      break;
    case EDest::Picture:
      if (eParent == EDest::Normal) InsertPicture();
      m_picture = CRtfPicture();
      m_bPictureTooLarge = false;
      break;
    case EDest::FieldInst: {
      m_destText.Decode(CodePageOfFont(closed.cp.nFont));
      const QString szLink = LinkOfFieldInstruction(m_destText.text);
      m_destText.Clear();
      if (!szLink.isEmpty() && !m_stack.empty()) {
        m_links.push_back(szLink);
        Top().nFieldLink = static_cast<int32_t>(m_links.size() - 1);
      }
      break;
    }
    case EDest::ObjClass:
      m_destText.Decode(CodePageOfFont(closed.cp.nFont));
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
    m_bFirstWord = true;
    return;
  }
  const CGroupState state = Top();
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
  }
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
    case '|':
    case ':':
      break;
    default:
      break;
  }
  m_bIgnorableNext = false;
}

void CRtfReaderState::OnHexByte(uint8_t byte) {
  if (m_bDone || m_nOverflow > 0 || m_stack.empty()) return;
  m_bIgnorableNext = false;
  if (m_nFallbackLeft > 0) {
    --m_nFallbackLeft;
    return;
  }
  if (Ignoring()) return;
  const EDest eDest = Top().eDest;
  if (eDest == EDest::Picture || eDest == EDest::ObjData) return;  // escapes are not hex data
  AddByte(static_cast<char>(byte));
}

void CRtfReaderState::OnText(std::string_view bytes) {
  if (m_bDone || m_nOverflow > 0 || m_stack.empty()) return;
  m_bIgnorableNext = false;
  if (m_nFallbackLeft > 0) {
    const std::size_t nSkip = std::min<std::size_t>(bytes.size(), m_nFallbackLeft);
    m_nFallbackLeft -= static_cast<int32_t>(nSkip);
    bytes.remove_prefix(nSkip);
  }
  if (bytes.empty() || Ignoring()) return;
  CGroupState& state = Top();
  if (state.eDest == EDest::Picture || state.eDest == EDest::ObjData) {
    AddDataNibbles(bytes);
    return;
  }
  if (state.eDest == EDest::Normal && state.cp == m_runProps && !m_bParPending) {
    // The common case: a run of text in the format of the text before it.
    m_paraProps = state.pp;
    for (char ch : bytes)
      if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\t') m_run.bytes.push_back(ch);
    return;
  }
  for (char ch : bytes) AddByte(ch);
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
  const auto& table = WordTable();
  const auto it = table.find(szWord);
  const EWord eWord = it == table.end() ? EWord::Unknown : it->second.eWord;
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
  if (Ignoring()) return;
  const bool bIgnorable = m_bIgnorableNext;
  m_bIgnorableNext = false;
  CGroupState& state = Top();
  const bool bOn = !bHasParam || nParam != 0;

  // Words that open a destination decide what the rest of the group is.
  switch (eWord) {
    case EWord::FontTable:
      state.eDest = EDest::FontTable;
      m_nFontEntry = -1;
      return;
    case EWord::ColourTable:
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
      if (!m_bCodePageSet) m_nDocumentCodePage = 1252;
      break;
    case EWord::Mac:
      if (!m_bCodePageSet) m_nDocumentCodePage = 10000;
      break;
    case EWord::Pc:
      if (!m_bCodePageSet) m_nDocumentCodePage = 437;
      break;
    case EWord::Pca:
      if (!m_bCodePageSet) m_nDocumentCodePage = 850;
      break;
    case EWord::AnsiCpg:
      if (bHasParam && nParam > 0 && nParam <= 65535) {
        m_nDocumentCodePage = static_cast<UINT>(nParam);
        m_bCodePageSet = true;
      }
      break;
    case EWord::Deff:
      if (bHasParam) m_nDefaultFont = nParam;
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
        state.cp.nFont = nParam;
      }
      break;
    case EWord::Charset:
      if (state.eDest == EDest::FontTable && m_nFontEntry >= 0 && bHasParam)
        m_fonts[m_nFontEntry].nCharset = nParam;
      break;
    case EWord::Cpg:
      if (state.eDest == EDest::FontTable && m_nFontEntry >= 0 && bHasParam && nParam > 0 &&
          nParam <= 65535)
        m_fonts[m_nFontEntry].nCodePage = nParam;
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
      if (state.eDest != EDest::Normal) break;
      BeginInsert();
      ApplyParagraph();
      m_bParPending = true;
      m_parMarkProps = state.cp;
      break;
    case EWord::Line:
      AddUnit(u'\u2028');
      break;
    case EWord::Tab:
      AddUnit(u'\t');
      break;
    case EWord::Char:
      AddUnit(it->second.ch);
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
    if (m_bKeepFinalPar || !m_cursor.atEnd()) InsertParagraphEnd();
  } else {
    ApplyParagraph();
  }
  m_cursor.endEditBlock();
  m_bDone = true;
  m_stack.clear();
  CRtfReadResult result = m_result;
  if (!bTokensComplete) result.bComplete = false;
  return result;
}

CRtfReader::CRtfReader(const QTextCursor& cursor, const CRtfObjectFactories* pFactories)
    : m_pState(std::make_unique<CRtfReaderState>(cursor, pFactories)), m_tokenizer(this) {}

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
  const bool bTokensComplete = m_pState->Done() || m_tokenizer.Finish();
  return m_pState->Finish(bTokensComplete);
}

QTextCursor CRtfReader::Cursor() const {
  return m_pState->Cursor();
}

void CRtfReader::OnGroupOpen() {
  m_pState->OnGroupOpen();
}
void CRtfReader::OnGroupClose() {
  m_pState->OnGroupClose();
}
void CRtfReader::OnControlWord(std::string_view szWord, bool bHasParam, int32_t nParam) {
  m_pState->OnControlWord(szWord, bHasParam, nParam);
}
void CRtfReader::OnControlSymbol(char ch) {
  m_pState->OnControlSymbol(ch);
}
void CRtfReader::OnHexBytes(std::string_view bytes) {
  for (char ch : bytes) m_pState->OnHexByte(static_cast<uint8_t>(ch));
}
void CRtfReader::OnText(std::string_view bytes) {
  m_pState->OnText(bytes);
}
void CRtfReader::OnBinary(std::string_view bytes, bool bLast) {
  m_pState->OnBinary(bytes, bLast);
}

CRtfReadResult ReadRtf(QTextCursor& cursor, std::string_view bytes,
                       const CRtfObjectFactories* pFactories) {
  CRtfReader reader(cursor, pFactories);
  reader.Feed(bytes);
  CRtfReadResult result = reader.Finish();
  cursor = reader.Cursor();
  return result;
}

}  // namespace rtf
