#include "platform/richedit/rtf/RtfWriter.h"

#include "platform/richedit/rtf/RtfCodePages.h"
#include "platform/richedit/rtf/RtfHiddenText.h"
#include "platform/richedit/rtf/RtfObjectFactory.h"
#include "platform/richedit/rtf/RtfPicture.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace rtf {

namespace {

// In half points, so 24 is 12 points, the size RTF assumes where no \fs has been given.
constexpr int kDefaultHalfPoints = 24;
constexpr std::size_t kLineLength = 200;  // a line break in the output (readers ignore it)

// Character properties as written, in table indices.
struct CWrittenChar {
  // These defaults are the state of a reader straight after the header: font 0 through \deff0, 12
  // points, no styles. EmitChars() compares against them, so they must stay in step with what
  // Write() puts out.
  int nFont = 0;
  int nHalfPoints = kDefaultHalfPoints;
  bool bBold = false, bItalic = false, bUnderline = false, bStrike = false;
  int nColour = 0;      // 0: automatic
  int nBackground = 0;  // 0: none
};

// What a reader restores at a closing brace. Open() saves it and Close() takes it back, so that
// m_chars and m_nFallback follow the reader through nested groups.
struct CScope {
  CWrittenChar chars;
  int nFallback;
};

// Just the first family counts, since an RTF run names one font; a missing or empty name falls
// back to the default.
QString FamilyOf(const QTextCharFormat& format, const QString& szDefault) {
  const QStringList families = format.fontFamilies().toStringList();
  if (!families.isEmpty() && !families.first().isEmpty()) return families.first();
  return szDefault;
}

// The clamp comes before the conversion, so an absurdly large margin cannot overflow the int.
int Twips(qreal pixels) {
  return static_cast<int>(std::lround(std::clamp<qreal>(pixels, -100000, 100000) * kTwipsPerPixel));
}

QString LinkOf(const QTextCharFormat& format) {
  return format.isAnchor() ? format.anchorHref() : QString();
}

class CRtfWriter {
 public:
  CRtfWriter(const QTextDocument& document, int nStart, int nEnd, const RtfSink& sink,
             const CRtfWriteOptions& options)
      : m_document(document), m_nStart(nStart), m_nEnd(nEnd), m_sink(sink), m_options(options) {
    // Put() appends before it tests the size, so the buffer can pass nChunkSize by the length of
    // the last piece; the spare room avoids a reallocation for that.
    m_buffer.reserve(m_options.nChunkSize + 256);
    // Without a font of its own the document still needs a name in the font table.
    m_szDefaultFamily = document.defaultFont().family();
    if (m_szDefaultFamily.isEmpty()) m_szDefaultFamily = QStringLiteral("Arial");
    // pointSizeF() is -1 for a font sized in pixels; the default of 24 half points then applies.
    const qreal nDefaultPoints = document.defaultFont().pointSizeF();
    m_nDefaultHalfPoints =
        nDefaultPoints > 0 ? static_cast<int>(std::lround(nDefaultPoints * 2)) : kDefaultHalfPoints;
  }

  bool Write(bool bFinalPar);

 private:
  template <typename Visit>
  void ForEachPiece(Visit visit) const;
  void CollectTables();
  int FontIndex(const QString& szFamily);
  int ColourIndex(const QColor& colour);
  CWrittenChar CharOf(const QTextCharFormat& format);

  void Put(std::string_view bytes);
  void PutChar(char ch);
  void PutWord(std::string_view szWord);
  void PutWord(std::string_view szWord, long long nParam);
  void PutUnicode(const QString& text, bool bDestination);
  void PutTextChar(char16_t ch);
  void PutHex(const QByteArray& data);
  void PutObjectData(const QByteArray& data);
  void SetFallback(int nFallback);
  void Open();
  void Close();
  void EmitChars(const CWrittenChar& wanted);
  void EmitBlockFormat(const QTextBlockFormat& format);
  void EndParagraph();
  void SetLink(const QString& szLink);
  void EmitPicture(const QImage& image, QSize shown);
  void EmitImage(const QTextImageFormat& format);
  bool EmitObject(const QTextCharFormat& format);
  void EmitHidden(const QTextCharFormat& format);
  void Flush();

  const QTextDocument& m_document;
  // Document positions; the character at m_nEnd is no longer part of the range.
  int m_nStart, m_nEnd;
  const RtfSink& m_sink;
  CRtfWriteOptions m_options;
  std::string m_buffer;
  bool m_bStopped = false;
  // The last output was a control word that still lacks its delimiter. Plain text must put a space
  // first, or its letters or digits would join the word; a backslash or brace ends the word by
  // itself.
  bool m_bNeedDelimiter = false;
  bool m_bFontTable = false;  // writing the font table
  std::size_t m_nColumn = 0;

  QString m_szDefaultFamily;
  int m_nDefaultHalfPoints = kDefaultHalfPoints;
  std::vector<QString> m_fonts;
  // Parallel to m_fonts, index for index.
  std::vector<bool> m_symbolFonts;  // written with charset 2
  std::unordered_map<QString, int> m_fontIndex;
  // Entry i is written as colour i + 1, because index 0 means automatic or none.
  std::vector<QRgb> m_colours;
  std::unordered_map<QRgb, int> m_colourIndex;

  CWrittenChar m_chars;
  int m_nFallback = 1;
  std::vector<CScope> m_scopes;
  // The href of the field now open, empty when there is none.
  QString m_szLink;
  int m_nUnsavedObjects = 0;
  QImage m_unsavedPlaceholder;
  std::unordered_map<qint64, QByteArray> m_pngCache;  // by QImage::cacheKey: a picture used
                                                      // again is encoded once
};

// The buffer is emptied whether or not the sink accepted it, and after a refusal the sink is not
// called again.
void CRtfWriter::Flush() {
  if (m_buffer.empty() || m_bStopped) return;
  if (!m_sink(m_buffer)) m_bStopped = true;
  m_buffer.clear();
}

// nChunkSize is a threshold and not a maximum, as a piece is never split: with 4096, a buffer of
// 4090 bytes that receives a 130-byte hex line goes out as one chunk of 4220.
void CRtfWriter::Put(std::string_view bytes) {
  if (m_bStopped) return;
  m_buffer.append(bytes);
  m_nColumn += bytes.size();
  if (m_buffer.size() >= m_options.nChunkSize) Flush();
}

void CRtfWriter::PutChar(char ch) {
  Put(std::string_view(&ch, 1));
}

void CRtfWriter::PutWord(std::string_view szWord) {
  PutChar('\\');
  Put(szWord);
  m_bNeedDelimiter = true;
}

void CRtfWriter::PutWord(std::string_view szWord, long long nParam) {
  // The longest 64-bit number takes 20 characters with its sign, so to_chars cannot run out of
  // room.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, nParam);
  PutChar('\\');
  Put(szWord);
  Put(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  m_bNeedDelimiter = true;
}

void CRtfWriter::SetFallback(int nFallback) {
  if (nFallback == m_nFallback) return;
  m_nFallback = nFallback;
  PutWord("uc", nFallback);
}

// Must be paired with Close(). Braces written directly with Put(), as in the header, bypass
// m_scopes and leave the remembered state alone.
void CRtfWriter::Open() {
  m_scopes.push_back(CScope{m_chars, m_nFallback});
  PutChar('{');
  m_bNeedDelimiter = false;
}

void CRtfWriter::Close() {
  PutChar('}');
  m_bNeedDelimiter = false;
  m_chars = m_scopes.back().chars;
  m_nFallback = m_scopes.back().nFallback;
  m_scopes.pop_back();
}

void CRtfWriter::PutTextChar(char16_t ch) {
  // Bytes of text in a charset-2 font read as glyph codes: there even ASCII goes out as \u, so
  // that it reads back as the same text. Font names are text in any font.
  if (!m_bFontTable && m_symbolFonts[static_cast<std::size_t>(m_chars.nFont)] && ch >= 0x20 &&
      ch < 0x7f) {
    SetFallback(1);
    PutWord("u", ch);
    Put(" ?");
    m_bNeedDelimiter = false;
    return;
  }
  switch (ch) {
    case u'\\':
      Put("\\\\");
      m_bNeedDelimiter = false;
      return;
    case u'{':
      Put("\\{");
      m_bNeedDelimiter = false;
      return;
    case u'}':
      Put("\\}");
      m_bNeedDelimiter = false;
      return;
    case u'\t':
      PutWord("tab");
      return;
    case u'\u2028':
      PutWord("line");
      return;
    case u'\u00a0':
      Put("\\~");
      m_bNeedDelimiter = false;
      return;
    case u'\u00ad':
      Put("\\-");
      m_bNeedDelimiter = false;
      return;
    case u'\u2011':
      Put("\\_");
      m_bNeedDelimiter = false;
      return;
    default:
      break;
  }
  // Other control characters have no meaning as RTF text and are dropped; tab was handled above.
  if (ch < 0x20) return;
  if (ch < 0x7f) {
    const char byte = static_cast<char>(ch);
    // A space ends every control word before text, even where another character would do:
    // some readers take whatever follows a word as its delimiter.
    if (m_bNeedDelimiter) PutChar(' ');
    m_bNeedDelimiter = false;
    if (m_nColumn >= kLineLength && byte != ' ') {
      Put("\r\n");
      m_nColumn = 0;
    }
    PutChar(byte);
    return;
  }
  // A high surrogate takes no fallback: the '?' after its low half stands for the pair.
  const bool bHigh = QChar::isHighSurrogate(ch);
  SetFallback(bHigh ? 0 : 1);
  PutWord("u", ch > 32767 ? static_cast<int>(ch) - 65536 : static_cast<int>(ch));
  if (!bHigh) {
    Put(" ?");
    m_bNeedDelimiter = false;
  }
}

// bDestination is for names inside a table entry or a class name, where semicolons and control
// characters are left out instead of written.
void CRtfWriter::PutUnicode(const QString& text, bool bDestination) {
  for (QChar ch : text) {
    const char16_t unit = ch.unicode();
    // Inside a table entry the ';' ends the entry and cannot be escaped.
    if (bDestination && (unit == u';' || unit < 0x20)) continue;
    PutTextChar(unit);
  }
}

void CRtfWriter::PutHex(const QByteArray& data) {
  static const char kDigits[] = "0123456789abcdef";
  // This break also ends the control word before the data, which spares the delimiter space.
  Put("\r\n");
  // Room for 64 bytes as 128 hex digits plus the line break.
  char line[130];
  qsizetype i = 0;
  while (i < data.size() && !m_bStopped) {
    std::size_t n = 0;
    for (; n < 128 && i < data.size(); n += 2, ++i) {
      const auto byte = static_cast<uint8_t>(data[i]);
      line[n] = kDigits[byte >> 4];
      line[n + 1] = kDigits[byte & 15];
    }
    line[n++] = '\r';
    line[n++] = '\n';
    Put(std::string_view(line, n));
  }
  m_nColumn = 0;
  m_bNeedDelimiter = false;
}

void CRtfWriter::PutObjectData(const QByteArray& data) {
  if (!m_options.bBinaryObjectData || data.isEmpty()) {
    PutHex(data);
    return;
  }
  PutWord("bin", data.size());
  PutChar(' ');  // the word's delimiter; the data follows it at once
  // Straight to the sink in its chunks, past the buffer: the data is the bulk of such a document.
  Flush();
  std::string_view left(data.constData(), static_cast<std::size_t>(data.size()));
  while (!left.empty() && !m_bStopped) {
    const std::string_view chunk = left.substr(0, m_options.nChunkSize);
    if (!m_sink(chunk)) m_bStopped = true;
    left.remove_prefix(chunk.size());
  }
  m_nColumn = 0;
  m_bNeedDelimiter = false;
}

// Visits each block first with bBlock true and no text, then its fragments cut to the range. Both
// passes go through here, so the second meets the same formats the first one collected.
template <typename Visit>
void CRtfWriter::ForEachPiece(Visit visit) const {
  for (QTextBlock block = m_document.findBlock(m_nStart); block.isValid(); block = block.next()) {
    // A block that starts exactly at the end is still visited. With "ab" and "cd" as paragraphs
    // and the range 0 to 3, the second block starts at 3 and adds no text, but its visit writes
    // the \par that the selection includes.
    if (block.position() > m_nEnd) break;
    visit(block, QString(), QTextCharFormat(), true);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int nFrom = std::max(fragment.position(), m_nStart);
      const int nTo = std::min(fragment.position() + fragment.length(), m_nEnd);
      // Fragments outside the range give an empty or reversed span. One at position 10 with length
      // 5 and the range 12 to 14 gives mid(2, 2).
      if (nFrom >= nTo) continue;
      visit(block, fragment.text().mid(nFrom - fragment.position(), nTo - nFrom),
            fragment.charFormat(), false);
    }
  }
}

// Adds the family on first use. An index handed out after the font table has been written would
// point at nothing, so CollectTables() must have seen every family before.
int CRtfWriter::FontIndex(const QString& szFamily) {
  const auto it = m_fontIndex.find(szFamily);
  if (it != m_fontIndex.end()) return it->second;
  const int nIndex = static_cast<int>(m_fonts.size());
  m_fonts.push_back(szFamily);
  m_symbolFonts.push_back(IsSymbolFontFamily(szFamily));
  m_fontIndex.emplace(szFamily, nIndex);
  return nIndex;
}

int CRtfWriter::ColourIndex(const QColor& colour) {
  // rgb() leaves out the alpha, so colours that differ just in transparency share one entry.
  const QRgb rgb = colour.rgb();
  const auto it = m_colourIndex.find(rgb);
  if (it != m_colourIndex.end()) return it->second;
  m_colours.push_back(rgb);
  const int nIndex = static_cast<int>(m_colours.size());  // entry 0 is the automatic colour
  m_colourIndex.emplace(rgb, nIndex);
  return nIndex;
}

// Turns a format into table indices, adding missing fonts and colours as a side effect;
// CollectTables() calls it for that effect alone.
CWrittenChar CRtfWriter::CharOf(const QTextCharFormat& format) {
  CWrittenChar chars;
  chars.nFont = FontIndex(FamilyOf(format, m_szDefaultFamily));
  // Zero when the format sets no point size; the document's default applies then. 11.5 points
  // become 23 half points.
  const qreal nPoints = format.fontPointSize();
  chars.nHalfPoints = nPoints > 0
                          ? static_cast<int>(std::lround(std::min<qreal>(nPoints, 1638) * 2))
                          : m_nDefaultHalfPoints;
  chars.bBold = format.fontWeight() >= QFont::DemiBold;
  chars.bItalic = format.fontItalic();
  chars.bUnderline = format.fontUnderline();
  chars.bStrike = format.fontStrikeOut();
  if (format.foreground().style() != Qt::NoBrush)
    chars.nColour = ColourIndex(format.foreground().color());
  if (format.background().style() != Qt::NoBrush)
    chars.nBackground = ColourIndex(format.background().color());
  return chars;
}

void CRtfWriter::CollectTables() {
  // Registered first so that it gets index 0, the font that \deff0 in the header names.
  FontIndex(m_szDefaultFamily);
  ForEachPiece([&](const QTextBlock&, const QString&, const QTextCharFormat& format, bool bBlock) {
    if (!bBlock) CharOf(format);
  });
}

// Writes the difference between the reader's state and the wanted one. A style is switched off
// with parameter 0, as in \b0, because a missing word would leave it on.
void CRtfWriter::EmitChars(const CWrittenChar& wanted) {
  if (wanted.nFont != m_chars.nFont) PutWord("f", wanted.nFont);
  if (wanted.nHalfPoints != m_chars.nHalfPoints) PutWord("fs", wanted.nHalfPoints);
  if (wanted.bBold != m_chars.bBold) wanted.bBold ? PutWord("b") : PutWord("b", 0);
  if (wanted.bItalic != m_chars.bItalic) wanted.bItalic ? PutWord("i") : PutWord("i", 0);
  if (wanted.bUnderline != m_chars.bUnderline) wanted.bUnderline ? PutWord("ul") : PutWord("ul", 0);
  if (wanted.bStrike != m_chars.bStrike) wanted.bStrike ? PutWord("strike") : PutWord("strike", 0);
  if (wanted.nColour != m_chars.nColour) PutWord("cf", wanted.nColour);
  if (wanted.nBackground != m_chars.nBackground) PutWord("highlight", wanted.nBackground);
  m_chars = wanted;
}

void CRtfWriter::EmitBlockFormat(const QTextBlockFormat& format) {
  // \pard resets the paragraph properties a reader carries over from the previous paragraph, so
  // left alignment and zero margins need no word. It leaves character properties alone, and
  // m_chars stays valid.
  PutWord("pard");
  const Qt::Alignment eAlign = format.alignment() & Qt::AlignHorizontal_Mask;
  if (eAlign & Qt::AlignHCenter)
    PutWord("qc");
  else if (eAlign & Qt::AlignRight)
    PutWord("qr");
  else if (eAlign & Qt::AlignJustify)
    PutWord("qj");
  if (const int n = Twips(format.leftMargin())) PutWord("li", n);
  if (const int n = Twips(format.rightMargin())) PutWord("ri", n);
  if (const int n = Twips(format.textIndent())) PutWord("fi", n);
  if (const int n = Twips(format.topMargin())) PutWord("sb", n);
  if (const int n = Twips(format.bottomMargin())) PutWord("sa", n);
}

// Opens or closes the HYPERLINK field that text with a link href is written in.
void CRtfWriter::SetLink(const QString& szLink) {
  // Neighbouring fragments with the same href stay in one field, even where their formats differ.
  if (szLink == m_szLink) return;
  if (!m_szLink.isEmpty()) {
    Close();  // the inner group of the result
    Close();  // \fldrslt
    Close();  // \field
  }
  m_szLink = szLink;
  if (szLink.isEmpty()) return;
  Open();
  PutWord("field");
  Open();
  Put("\\*");
  PutWord("fldinst");
  Open();
  Put(" HYPERLINK \"");
  m_bNeedDelimiter = false;
  QString szEscaped = szLink;
  // A quote inside the address would end the quoted argument early.
  szEscaped.replace(u'"', QLatin1String("%22"));
  PutUnicode(szEscaped, false);
  PutChar('"');
  Close();
  Close();
  Open();
  PutWord("fldrslt");
  // Left open on purpose: the link's text goes in here, and three groups stay open until the next
  // SetLink() with another href closes them.
  Open();
}

// The pixel size goes into \picw and \pich, the size on the page into the goal words in twips, so
// a scaled picture keeps its full resolution.
void CRtfWriter::EmitPicture(const QImage& image, QSize shown) {
  QByteArray& png = m_pngCache[image.cacheKey()];
  if (png.isEmpty()) {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
  }
  Open();
  PutWord("pict");
  PutWord("pngblip");
  PutWord("picw", image.width());
  PutWord("pich", image.height());
  PutWord("picwgoal", static_cast<long long>(shown.width()) * kTwipsPerPixel);
  PutWord("pichgoal", static_cast<long long>(shown.height()) * kTwipsPerPixel);
  PutHex(png);
  Close();
}

void CRtfWriter::EmitImage(const QTextImageFormat& format) {
  const QVariant resource = m_document.resource(QTextDocument::ImageResource, QUrl(format.name()));
  QImage image;
  if (resource.typeId() == QMetaType::QImage)
    image = resource.value<QImage>();
  else if (resource.typeId() == QMetaType::QByteArray)
    image.loadFromData(resource.toByteArray());
  QSize shown(static_cast<int>(std::lround(format.width())),
              static_cast<int>(std::lround(format.height())));
  const QSize natural = image.isNull() ? QSize(32, 32) : image.size();
  // A missing side follows from the other in proportion: a 200 by 100 picture with just the width
  // 50 set is shown 50 by 25. With neither set, the natural size is used.
  if (shown.width() <= 0 && shown.height() <= 0) {
    shown = natural;
  } else if (shown.width() <= 0) {
    shown.setWidth(std::max(1, natural.width() * shown.height() / std::max(1, natural.height())));
  } else if (shown.height() <= 0) {
    shown.setHeight(std::max(1, natural.height() * shown.width() / std::max(1, natural.width())));
  }
  // A picture whose data is gone still keeps its place and size.
  if (image.isNull()) image = MakePlaceholder(shown);
  EmitPicture(image, shown);
}

bool CRtfWriter::EmitObject(const QTextCharFormat& format) {
  if (!m_options.pFactories || format.objectType() < QTextFormat::UserObject) return false;
  CRtfObject object;
  if (!m_options.pFactories->SaveObject(format, &object)) return false;
  QSize shown = object.result.isNull() ? QSize(32, 32) : object.result.size();
  if (object.nWidthTwips > 0) shown.setWidth(std::max(1, object.nWidthTwips / kTwipsPerPixel));
  if (object.nHeightTwips > 0) shown.setHeight(std::max(1, object.nHeightTwips / kTwipsPerPixel));
  Open();
  PutWord("object");
  PutWord("objemb");
  PutWord("objw", static_cast<long long>(shown.width()) * kTwipsPerPixel);
  PutWord("objh", static_cast<long long>(shown.height()) * kTwipsPerPixel);
  Open();
  Put("\\*");
  PutWord("objclass");
  PutChar(' ');
  m_bNeedDelimiter = false;
  PutUnicode(object.szClass, true);
  Close();
  Open();
  Put("\\*");
  PutWord("objdata");
  PutObjectData(object.data);
  Close();
  // Readers without the class show the result picture instead.
  Open();
  PutWord("result");
  EmitPicture(object.result.isNull() ? MakePlaceholder(shown) : object.result, shown);
  Close();
  Close();
  return true;
}

// Hidden text goes back as it came, in a \v group of the object character's format; its
// paragraph marks are hidden too.
void CRtfWriter::EmitHidden(const QTextCharFormat& format) {
  const QString szText = HiddenTextOf(format);
  if (szText.isEmpty()) return;
  Open();
  PutWord("v");
  for (QChar ch : szText) {
    if (ch == QChar::ParagraphSeparator)
      PutWord("par");
    else
      PutTextChar(ch.unicode());
  }
  Close();
}

// The field is closed before \par, so a link that runs over several paragraphs becomes one field
// in each.
void CRtfWriter::EndParagraph() {
  SetLink(QString());
  PutWord("par");
  Put("\r\n");
  m_nColumn = 0;
  m_bNeedDelimiter = false;
}

bool CRtfWriter::Write(bool bFinalPar) {
  CollectTables();
  Put("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1");
  Put("{\\fonttbl");
  m_bFontTable = true;
  for (std::size_t i = 0; i < m_fonts.size(); ++i) {
    Put("{");
    PutWord("f", static_cast<long long>(i));
    PutWord("fnil");
    PutWord("fcharset", m_symbolFonts[i] ? 2 : 0);
    PutChar(' ');
    m_bNeedDelimiter = false;
    PutUnicode(m_fonts[i], true);
    Put(";}");
  }
  m_bFontTable = false;
  Put("}\r\n{\\colortbl ;");
  for (QRgb rgb : m_colours) {
    PutWord("red", qRed(rgb));
    PutWord("green", qGreen(rgb));
    PutWord("blue", qBlue(rgb));
    PutChar(';');
  }
  Put("}\r\n");
  m_bNeedDelimiter = false;
  m_nColumn = 0;
  if (m_nDefaultHalfPoints != kDefaultHalfPoints) {
    PutWord("fs", m_nDefaultHalfPoints);
    m_chars.nHalfPoints = m_nDefaultHalfPoints;
  }

  bool bFirstBlock = true;
  ForEachPiece([&](const QTextBlock& block, const QString& text, const QTextCharFormat& format,
                   bool bBlock) {
    if (m_bStopped) return;
    if (bBlock) {
      if (!bFirstBlock) EndParagraph();
      bFirstBlock = false;
      EmitBlockFormat(block.blockFormat());
      return;
    }
    SetLink(LinkOf(format));
    EmitChars(CharOf(format));
    for (QChar ch : text) {
      if (ch.unicode() != QChar::ObjectReplacementCharacter) {
        PutTextChar(ch.unicode());
      } else if (format.isImageFormat()) {
        EmitImage(format.toImageFormat());
      } else if (IsHiddenText(format)) {
        EmitHidden(format);
      } else if (format.objectType() == QTextFormat::NoObject) {
        PutTextChar(ch.unicode());  // the character itself, standing for no object
      } else if (!EmitObject(format)) {
        // No factory saves it: a placeholder keeps its place, and the caller hears of it.
        if (m_unsavedPlaceholder.isNull()) m_unsavedPlaceholder = MakePlaceholder(QSize(32, 32));
        EmitPicture(m_unsavedPlaceholder, QSize(32, 32));
        ++m_nUnsavedObjects;
      }
    }
  });
  // A whole document ends with a \par, as rich edit controls write it: a reader takes it for
  // the document's own last paragraph end, so an empty last paragraph survives the round trip.
  if (bFinalPar) EndParagraph();
  SetLink(QString());
  Put("}\r\n");
  Flush();
  if (m_options.pUnsavedObjects) *m_options.pUnsavedObjects = m_nUnsavedObjects;
  return !m_bStopped;
}

}  // namespace

bool WriteRtf(const QTextDocument& document, const RtfSink& sink, const CRtfWriteOptions& options) {
  // characterCount() includes the final paragraph separator, which is no text: an empty document
  // counts 1 and gives the range 0 to 0.
  CRtfWriter writer(document, 0, std::max(0, document.characterCount() - 1), sink, options);
  return writer.Write(true);
}

bool WriteRtf(const QTextCursor& range, const RtfSink& sink, const CRtfWriteOptions& options) {
  if (!range.document()) return sink("{\\rtf1\\ansi}");
  CRtfWriter writer(*range.document(), range.selectionStart(), range.selectionEnd(), sink, options);
  // No final \par, so a selection inside one paragraph can be inserted without breaking the line
  // it lands in.
  return writer.Write(false);
}

std::string WriteRtfToString(const QTextDocument& document, const CRtfWriteOptions& options) {
  std::string out;
  // The result can be ignored, as this sink accepts every chunk.
  WriteRtf(
      document,
      [&](std::string_view chunk) {
        out.append(chunk);
        return true;
      },
      options);
  return out;
}

}  // namespace rtf
