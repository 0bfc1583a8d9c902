// The writer: what it emits for text, formats, pictures, links and objects, that its output reads
// back to the same document, and that it streams in chunks a sink can stop.
#include "platform/richedit/rtf/RtfWriter.h"

#include "platform/richedit/rtf/RtfReader.h"
#include "tests/platform/richedit/FakeObjectFactory.h"
#include "tests/platform/richedit/RtfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QTextBlockFormat>

using namespace pvtest;

namespace {

// Describe prints family and point size as stored, so a run lacking them would show an empty
// family and size 0. Texts that are compared through it get both from here.
QTextCharFormat Chars(const QString& szFamily, qreal nPoints) {
  QTextCharFormat format;
  format.setFontFamilies({szFamily});
  format.setFontPointSize(nPoints);
  format.setFontWeight(QFont::Normal);
  return format;
}

// A document with every property the writer carries, all set explicitly so that the read-back
// document can be compared with it directly.
void BuildRichDocument(QTextDocument* pDocument) {
  // A new QTextDocument already holds one empty block, so the first format is set on that block.
  // Calling insertBlock here would leave an empty paragraph in front.
  QTextCursor cursor(pDocument);
  QTextBlockFormat first;
  // Margins are in pixels and the writer emits twips, 15 to a pixel: 48 becomes \li720 and -24
  // becomes \fi-360. OutputIsAsciiWithUnicodeEscapes searches for these numbers, so change both
  // together.
  first.setLeftMargin(48);
  first.setTextIndent(-24);
  first.setRightMargin(10);
  first.setTopMargin(8);
  first.setBottomMargin(16);
  first.setAlignment(Qt::AlignHCenter);
  cursor.setBlockFormat(first);
  QTextCharFormat plain = Chars(QStringLiteral("Arial"), 12);
  cursor.insertText(QStringLiteral("Plain, "), plain);
  QTextCharFormat bold = plain;
  bold.setFontWeight(QFont::Bold);
  cursor.insertText(QStringLiteral("bold"), bold);
  // 15.5 points is a whole number of half points, the unit of RTF's \fs, so the size can come back
  // exactly.
  QTextCharFormat mixed = Chars(QString::fromUtf16(u"\u5b8b\u4f53"), 15.5);
  mixed.setFontItalic(true);
  mixed.setFontUnderline(true);
  mixed.setFontStrikeOut(true);
  mixed.setForeground(QColor(200, 10, 20));
  mixed.setBackground(QColor(250, 240, 0));
  // One run holds the characters that need their own spelling in RTF: CJK, a surrogate pair, a
  // code unit above 32767, braces, a backslash, a tab, a line separator and a no-break space.
  cursor.insertText(QString::fromUtf16(u" \u4f60\u597d \U0001F600 \uff01 {x}\\y\tz\u2028w\u00a0v"),
                    mixed);
  QTextBlockFormat second;
  second.setAlignment(Qt::AlignRight);
  cursor.insertBlock(second);
  QTextCharFormat link = Chars(QStringLiteral("Courier New"), 10);
  link.setAnchor(true);
  link.setAnchorHref(QStringLiteral("http://example.com/?q=a&b={c}"));
  cursor.insertText(QStringLiteral("a link"), link);
  // Same target, different weight: the link has to survive a format change in its middle.
  QTextCharFormat linkBold = link;
  linkBold.setFontWeight(QFont::Bold);
  cursor.insertText(QStringLiteral(" continues"), linkBold);
  cursor.insertText(QStringLiteral(" after "), plain);
  // The resource is stored under the name the image format uses below. Describe looks the pixels
  // up by that name, and without them it would print a null picture for the original.
  pDocument->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:small")),
                         SmallImage());
  QTextImageFormat image;
  // Describe prints font family and size for image fragments too, so the picture's character gets
  // the same ones as the text around it.
  image.merge(plain);
  image.setName(QStringLiteral("mem:small"));
  // The shown size differs from the 3x2 pixels on purpose, so that a writer mixing up the two is
  // noticed.
  image.setWidth(30);
  image.setHeight(20);
  cursor.insertImage(image);
  QTextBlockFormat third;
  third.setAlignment(Qt::AlignJustify);
  cursor.insertBlock(third);
  cursor.insertText(QStringLiteral("last"), plain);
}

std::string Write(const QTextDocument& document,
                  const rtf::CRtfObjectFactories* pFactories = nullptr) {
  rtf::CRtfWriteOptions options;
  options.pFactories = pFactories;
  return rtf::WriteRtfToString(document, options);
}

TEST(RtfWriter, RichDocumentReadsBackTheSame) {
  QTextDocument original;
  BuildRichDocument(&original);
  const std::string rtf = Write(original);
  QTextDocument copy;
  const rtf::CRtfReadResult result = ReadInto(&copy, rtf);
  EXPECT_TRUE(result.bComplete);
  // Equality covers only what Describe prints: margins are rounded to whole pixels, for instance,
  // and of a picture only the sizes and the first pixel are compared.
  EXPECT_EQ(Describe(copy), Describe(original));
}

// A quote cannot stand inside the field's quoted argument: it is written percent-encoded.
TEST(RtfWriter, QuoteInALinkIsPercentEncoded) {
  QTextDocument document;
  QTextCharFormat link;
  link.setAnchor(true);
  link.setAnchorHref(QStringLiteral("http://example.com/?q=\"a\""));
  QTextCursor(&document).insertText(QStringLiteral("x"), link);
  QTextDocument copy;
  ReadInto(&copy, Write(document));
  // Reading does not turn %22 back into a quote, so this link's text differs from the original's.
  EXPECT_EQ(FormatOf(copy, "x").anchorHref(), QStringLiteral("http://example.com/?q=%22a%22"));
}

TEST(RtfWriter, OutputIsAsciiWithUnicodeEscapes) {
  QTextDocument document;
  BuildRichDocument(&document);
  const std::string rtf = Write(document);
  // Without the cast, a platform with signed char would see bytes from 0x80 up as negative
  // numbers, and they would pass the comparison.
  for (char ch : rtf) ASSERT_LT(static_cast<unsigned char>(ch), 0x80);
  // rfind with position 0 can match only at the very start, which makes this a prefix check.
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1", 0), 0u);
  EXPECT_NE(rtf.find("\\u20320 ?\\u22909 ?"), std::string::npos);
  // Outside the basic plane: a surrogate pair, the high half without a fallback of its own.
  EXPECT_NE(rtf.find("\\uc0\\u-10179\\uc1\\u-8704 ?"), std::string::npos);
  EXPECT_NE(rtf.find("\\u-255 ?"), std::string::npos);  // U+FF01 is above 32767
  EXPECT_NE(rtf.find("\\{x\\}\\\\y\\tab z\\line w\\~v"), std::string::npos);
  // The empty entry before the first semicolon is colour 0, the automatic one, so the document's
  // own colours count from 1.
  EXPECT_NE(rtf.find("{\\colortbl ;\\red200\\green10\\blue20;\\red250\\green240\\blue0;}"),
            std::string::npos);
  // Font names outside ASCII are escaped like text; the semicolon ends the name in the font table.
  EXPECT_NE(rtf.find("\\fnil\\fcharset0 \\u23435 ?\\u20307 ?;}"), std::string::npos);
  EXPECT_NE(rtf.find("\\pard\\qc\\li720\\ri150\\fi-360\\sb120\\sa240"), std::string::npos);
  EXPECT_NE(rtf.find("{\\field{\\*\\fldinst{ HYPERLINK \"http://example.com/?q=a&b=\\{c\\}\"}}"
                     "{\\fldrslt{"),
            std::string::npos);
  // \picw and \pich give the pixels of the data, the goals the shown size in twips: 30 by 20
  // pixels at 15 twips each is 450 by 300.
  EXPECT_NE(rtf.find("{\\pict\\pngblip\\picw3\\pich2\\picwgoal450\\pichgoal300"),
            std::string::npos);
}

// What a rich edit control wrote, read, written again and read again, is the same document.
TEST(RtfWriter, ReadDocumentRoundTrips) {
  // One space after a control word belongs to the word, so the doubled spaces in this source each
  // leave a single space in the text. The \'xx bytes are decoded by the font's charset, 134 being
  // simplified Chinese.
  const std::string source =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Segoe UI;}"
      "{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}{\\colortbl ;\\red255\\green0\\blue0;}"
      "\\viewkind4\\uc1\\pard\\sa200\\f0\\fs18 Hello \\b bold\\b0 , \\cf1\\i red\\cf0\\i0  "
      "{\\field{\\*\\fldinst{HYPERLINK \"http://x.example/\"}}{\\fldrslt{\\ul link}}}\\par"
      "\\pard\\li720\\qr\\f1\\fs24 \\'c4\\'e3\\'ba\\'c3\\f0\\highlight1  \\u8364?"
      "{\\pict\\pngblip\\picwgoal600\\pichgoal300 " +
      ToHex(EncodeImage(SmallImage(), "PNG")) + "}\\par}";
  QTextDocument first;
  ReadInto(&first, source);
  QTextDocument second;
  ReadInto(&second, Write(first));
  EXPECT_EQ(Describe(second), Describe(first));
  // Comparing the two descriptions alone would also pass if the first read had lost something, so
  // the text is checked against a literal. The closing \par adds no empty paragraph.
  EXPECT_EQ(Text(second), QString::fromUtf16(u"Hello bold, red link\n\u4f60\u597d \u20ac\ufffc"));
}

// Empty paragraphs, also the last one, and a replacement character that stands for no object.
// A symbol font's name is plain text both ways; only text in that font is glyph codes, and the
// font goes back out with its charset.
TEST(RtfWriter, SymbolFontKeepsItsNameAndCharset) {
  QTextDocument read;
  ReadInto(&read, R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fnil\fcharset2 Symbol;}}\f1 a\f0 b})");
  // A character in a charset 2 font is read as a glyph code in the private use area: 'a' is 0x61
  // and becomes 0xF000 + 0x61 = U+F061. The 'b' in Arial stays a letter.
  EXPECT_EQ(Text(read), QString::fromUtf16(u"\uf061b"));
  EXPECT_EQ(Family(FormatAt(read, 0)), QStringLiteral("Symbol"));

  const std::string rtf = Write(read);
  EXPECT_NE(rtf.find("\\fnil\\fcharset2 Symbol;}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\fnil\\fcharset0 Arial;}"), std::string::npos) << rtf;
  QTextDocument again;
  ReadInto(&again, rtf);
  EXPECT_EQ(Describe(again), Describe(read));

  // Plain text that only carries the family of a symbol font stays plain text.
  QTextDocument plain;
  QTextCursor cursor(&plain);
  // These characters include RTF's own syntax, and the family name alone must not turn them into
  // glyph codes.
  cursor.insertText(QStringLiteral("l;{x}\\"), Chars(QStringLiteral("Wingdings"), 12));
  QTextDocument plainAgain;
  ReadInto(&plainAgain, Write(plain));
  EXPECT_EQ(Describe(plainAgain), Describe(plain));
}

TEST(RtfWriter, EmptyParagraphsAndBareReplacementCharacterSurvive) {
  // "a\n\nb\n" makes four paragraphs, the last one empty. A final paragraph end lost in writing or
  // reading would show up as a missing block.
  for (const char16_t* szText : {u"", u"a\n", u"\n\n", u"a\n\nb\n", u"x\ufffcy"}) {
    QTextDocument document;
    document.setPlainText(QString::fromUtf16(szText));
    QTextDocument copy;
    ReadInto(&copy, Write(document));
    EXPECT_EQ(Text(copy), Text(document));
    EXPECT_EQ(copy.blockCount(), document.blockCount());
  }
}

TEST(RtfWriter, StreamsInChunksAndStopsWhenTheSinkSaysSo) {
  QTextDocument document;
  BuildRichDocument(&document);
  const std::string whole = Write(document);
  rtf::CRtfWriteOptions options;
  options.nChunkSize = 64;
  std::string joined;
  int nChunks = 0;
  EXPECT_TRUE(rtf::WriteRtf(
      document,
      [&](std::string_view chunk) {
        ++nChunks;
        // The chunk size is a threshold rather than a hard limit: a chunk may run over it, here by
        // up to 200 bytes.
        EXPECT_LE(chunk.size(), 64u + 200u);
        joined.append(chunk);
        return true;
      },
      options));
  EXPECT_EQ(joined, whole);
  EXPECT_GT(nChunks, 10);

  int nCalls = 0;
  // The sink accepts the first chunk and refuses the second. The count staying at 2 shows that it
  // is not called again after a refusal, which WriteRtf reports by returning false.
  EXPECT_FALSE(rtf::WriteRtf(
      document, [&](std::string_view) { return ++nCalls < 2; }, options));
  EXPECT_EQ(nCalls, 2);
}

TEST(RtfWriter, WritesTheCursorsRange) {
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText(QStringLiteral("Hello "), Chars(QStringLiteral("Arial"), 12));
  QTextCharFormat bold = Chars(QStringLiteral("Arial"), 12);
  bold.setFontWeight(QFont::Bold);
  cursor.insertText(QStringLiteral("bold world"), bold);
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("second"));
  cursor.setPosition(6);
  // "Hello " fills positions 0 to 5, "bold world" 6 to 15, and the paragraph separator sits at 16,
  // so an end of 17 takes it in.
  cursor.setPosition(17, QTextCursor::KeepAnchor);  // "bold world" and the paragraph end

  std::string rtf;
  rtf::WriteRtf(cursor, [&](std::string_view chunk) {
    rtf.append(chunk);
    return true;
  });
  QTextDocument copy;
  // Inserting between two brackets shows that the selected paragraph end arrives as a real break,
  // with the closing bracket pushed to a new line.
  copy.setPlainText(QStringLiteral("[]"));
  QTextCursor insertAt(&copy);
  insertAt.setPosition(1);
  rtf::ReadRtf(insertAt, rtf);
  EXPECT_EQ(Text(copy), QStringLiteral("[bold world\n]"));
  EXPECT_TRUE(FormatOf(copy, "world").fontWeight() >= QFont::DemiBold);

  // A cursor without a selection stands for an empty range, not for the whole document.
  QTextCursor empty(&document);
  std::string nothing;
  rtf::WriteRtf(empty, [&](std::string_view chunk) {
    nothing.append(chunk);
    return true;
  });
  QTextDocument fromNothing;
  ReadInto(&fromNothing, nothing);
  EXPECT_EQ(Text(fromNothing), QString());
}

TEST(RtfWriter, ImageWithoutDataKeepsItsPlace) {
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextImageFormat image;
  // No resource is registered under this name, so the writer has only the format's width and
  // height to go by.
  image.setName(QStringLiteral("mem:missing"));
  image.setWidth(40);
  image.setHeight(20);
  cursor.insertImage(image);
  QTextDocument copy;
  ReadInto(&copy, Write(document));
  EXPECT_EQ(Text(copy), QString::fromUtf16(u"\ufffc"));
  const QTextImageFormat read = FormatAt(copy, 0).toImageFormat();
  EXPECT_EQ(QSize(qRound(read.width()), qRound(read.height())), QSize(40, 20));
}

// "a", an object of the fake factory holding data, "b".
void InsertObjectBetweenLetters(pvtest::CFakeFactory& factory, QTextDocument* pDocument,
                                const QByteArray& data) {
  QTextCursor cursor(pDocument);
  cursor.insertText(QStringLiteral("a"));
  rtf::CRtfObject object;
  object.data = data;
  ASSERT_TRUE(factory.InsertObject(object, cursor));
  cursor.insertText(QStringLiteral("b"));
  factory.m_nInserts = 0;
}

TEST_F(RtfObjects, ObjectsAreWrittenThroughTheirFactoryWithAResultPicture) {
  QTextDocument document;
  rtf::CRtfObject object;
  object.data = QByteArray("\x01\x02payload", 9);
  InsertObjectBetweenLetters(factory, &document, object.data);

  const std::string rtf = Write(document, &factories);
  EXPECT_NE(rtf.find("{\\object\\objemb\\objw450\\objh300{\\*\\objclass Fake.Object}"
                     "{\\*\\objdata\r\n01027061796c6f6164\r\n}{\\result{\\pict\\pngblip"),
            std::string::npos)
      << rtf;

  QTextDocument withFactory;
  ReadInto(&withFactory, rtf, &factories);
  EXPECT_EQ(factory.m_nInserts, 1);
  EXPECT_EQ(factory.m_last.data, object.data);
  EXPECT_EQ(FormatAt(withFactory, 1).objectType(), kFakeObjectType);

  // A reader without the class shows the result: here a placeholder at the object's size.
  QTextDocument without;
  ReadInto(&without, rtf);
  EXPECT_EQ(Text(without), QString::fromUtf16(u"a\ufffcb"));
  const QTextImageFormat result = FormatAt(without, 1).toImageFormat();
  EXPECT_EQ(QSize(qRound(result.width()), qRound(result.height())), QSize(30, 20));

  // Without its factory the writer cannot save the object: a placeholder picture keeps its
  // place, and the caller is told.
  int nUnsaved = -1;
  rtf::CRtfWriteOptions options;
  options.pUnsavedObjects = &nUnsaved;
  const std::string unsaved = rtf::WriteRtfToString(document, options);
  EXPECT_EQ(unsaved.find("\\object"), std::string::npos);
  EXPECT_EQ(nUnsaved, 1);
  QTextDocument placeholder;
  EXPECT_EQ(ReadInto(&placeholder, unsaved).nDroppedPictures, 0);
  EXPECT_EQ(Text(placeholder), QString::fromUtf16(u"a\ufffcb"));
  EXPECT_TRUE(FormatAt(placeholder, 1).isImageFormat());
  nUnsaved = -1;
  options.pFactories = &factories;
  rtf::WriteRtfToString(document, options);
  EXPECT_EQ(nUnsaved, 0);
}

// Asked for, an object's data goes as \binN and its bytes, braces, backslashes and zeros among
// them; the reader takes it back whole, also when the bytes arrive in small pieces.
TEST_F(RtfObjects, BinaryObjectDataReadsBackWhole) {
  QTextDocument document;
  rtf::CRtfObject object;
  object.data = QByteArray("\x00}{\\bin2 \xff\r\n", 11);
  for (int i = 0; i < 5000; ++i) object.data.append(char(i * 7));
  InsertObjectBetweenLetters(factory, &document, object.data);

  std::vector<std::size_t> chunks;
  std::string rtf;
  rtf::CRtfWriteOptions options;
  options.pFactories = &factories;
  options.nChunkSize = 1024;
  options.bBinaryObjectData = true;
  ASSERT_TRUE(rtf::WriteRtf(
      document,
      [&](std::string_view chunk) {
        chunks.push_back(chunk.size());
        rtf.append(chunk);
        return true;
      },
      options));
  const std::string expected = "{\\*\\objdata\\bin" + std::to_string(object.data.size()) + " " +
                               object.data.toStdString() + "}{\\result";
  EXPECT_NE(rtf.find(expected), std::string::npos);
  EXPECT_LE(*std::max_element(chunks.begin(), chunks.end()), options.nChunkSize);

  for (const std::size_t nPiece : {rtf.size(), std::size_t{1}, std::size_t{777}}) {
    SCOPED_TRACE(nPiece);
    factory.m_last = rtf::CRtfObject();
    QTextDocument copy;
    QTextCursor end(&copy);
    rtf::CRtfReader reader(end, &factories);
    for (std::size_t at = 0; at < rtf.size(); at += nPiece)
      reader.Feed(std::string_view(rtf).substr(at, nPiece));
    EXPECT_TRUE(reader.Finish().bComplete);
    EXPECT_EQ(factory.m_last.data, object.data);
    EXPECT_EQ(Text(copy), QString::fromUtf16(u"a\ufffcb"));
  }
}

TEST_F(RtfObjects, ResultPictureComesFromTheFactory) {
  factory.m_result = SmallImage();
  QTextDocument document;
  QTextCursor cursor(&document);
  ASSERT_TRUE(factory.InsertObject(rtf::CRtfObject(), cursor));
  QTextDocument without;
  // Read without factories, so the result picture is what gets shown, not the object.
  ReadInto(&without, Write(document, &factories));
  const QImage shown =
      without
          .resource(QTextDocument::ImageResource, QUrl(FormatAt(without, 0).toImageFormat().name()))
          .value<QImage>();
  // This is the size of the pixel data, not the shown size, so it is the factory's own picture
  // that came through.
  EXPECT_EQ(shown.size(), QSize(3, 2));
}

}  // namespace
