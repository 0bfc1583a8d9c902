// The reader on small documents: text, character and paragraph formats, code pages, Unicode
// escapes with their fallbacks, and reading at a cursor or in chunks.
#include "platform/richedit/rtf/RtfReader.h"
#include "tests/platform/richedit/RtfTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace pvtest;

namespace {

struct CFormatExpectation {
  const char16_t* szAt;  // the first character of this text is checked
  std::optional<bool> bBold = {};
  std::optional<bool> bItalic = {};
  std::optional<bool> bUnderline = {};
  std::optional<bool> bStrike = {};
  std::optional<qreal> nPoints = {};
  const char16_t* szFamily = nullptr;
  std::optional<QRgb> foreground = {};  // 0 means: automatic colour
  std::optional<QRgb> background = {};  // 0 means: none
};

struct CReadCase {
  const char* szName;
  std::string rtf;
  std::u16string expected;
  std::vector<CFormatExpectation> formats;
};

void PrintTo(const CReadCase& c, std::ostream* pOut) {
  *pOut << c.szName;
}

class RtfReadTable : public testing::TestWithParam<CReadCase> {};

TEST_P(RtfReadTable, GivesTextAndFormats) {
  const CReadCase& c = GetParam();
  QTextDocument document;
  const rtf::CRtfReadResult result = ReadInto(&document, c.rtf);
  EXPECT_TRUE(result.bRtf);
  EXPECT_EQ(Text(document), QString::fromStdU16String(c.expected));
  for (const CFormatExpectation& e : c.formats) {
    const QString szAt = QString::fromUtf16(e.szAt);
    SCOPED_TRACE(szAt.toStdString());
    ASSERT_GE(Text(document).indexOf(szAt), 0);
    const QTextCharFormat f = FormatAt(document, static_cast<int>(Text(document).indexOf(szAt)));
    if (e.bBold) {
      EXPECT_EQ(f.fontWeight() >= QFont::DemiBold, *e.bBold);
    }
    if (e.bItalic) {
      EXPECT_EQ(f.fontItalic(), *e.bItalic);
    }
    if (e.bUnderline) {
      EXPECT_EQ(f.fontUnderline(), *e.bUnderline);
    }
    if (e.bStrike) {
      EXPECT_EQ(f.fontStrikeOut(), *e.bStrike);
    }
    if (e.nPoints) {
      EXPECT_DOUBLE_EQ(f.fontPointSize(), *e.nPoints);
    }
    if (e.szFamily) {
      EXPECT_EQ(Family(f), QString::fromUtf16(e.szFamily));
    }
    if (e.foreground) {
      if (*e.foreground == 0)
        EXPECT_EQ(f.foreground().style(), Qt::NoBrush);
      else
        EXPECT_EQ(f.foreground().color().rgb(), *e.foreground);
    }
    if (e.background) {
      if (*e.background == 0)
        EXPECT_EQ(f.background().style(), Qt::NoBrush);
      else
        EXPECT_EQ(f.background().color().rgb(), *e.background);
    }
  }
}

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 128, 0);

INSTANTIATE_TEST_SUITE_P(
    Documents, RtfReadTable,
    testing::Values(
        CReadCase{"PlainText", R"({\rtf1 Hello world})", u"Hello world", {}},
        CReadCase{"BoldItalicScopedToGroups",
                  R"({\rtf1 a\b b\b0 c{\i d}e})",
                  u"abcde",
                  {{.szAt = u"a", .bBold = false},
                   {.szAt = u"b", .bBold = true},
                   {.szAt = u"c", .bBold = false},
                   {.szAt = u"d", .bItalic = true},
                   {.szAt = u"e", .bItalic = false}}},
        CReadCase{"PlainResetsCharacterFormat",
                  R"({\rtf1\b\i\ul\strike\fs40 x\plain y})",
                  u"xy",
                  {{.szAt = u"x",
                    .bBold = true,
                    .bItalic = true,
                    .bUnderline = true,
                    .bStrike = true,
                    .nPoints = 20},
                   {.szAt = u"y",
                    .bBold = false,
                    .bItalic = false,
                    .bUnderline = false,
                    .bStrike = false,
                    .nPoints = 12}}},
        CReadCase{"UnderlineVariantsAndUlnone",
                  R"({\rtf1\uldb a\ulnone b\ul c\ul0 d})",
                  u"abcd",
                  {{.szAt = u"a", .bUnderline = true},
                   {.szAt = u"b", .bUnderline = false},
                   {.szAt = u"c", .bUnderline = true},
                   {.szAt = u"d", .bUnderline = false}}},
        CReadCase{
            "FontTableAndDefaultFont",
            R"({\rtf1\deff1{\fonttbl{\f0\fswiss Arial;}{\f1\froman\fcharset0 Times New Roman;}}d\f0 a\plain t})",
            u"dat",
            {{.szAt = u"d", .szFamily = u"Times New Roman"},
             {.szAt = u"a", .szFamily = u"Arial"},
             {.szAt = u"t", .szFamily = u"Times New Roman"}}},
        CReadCase{"FontTableWithoutEntryGroups",
                  R"({\rtf1{\fonttbl\f0\fswiss Arial;\f1\fmodern Courier New;}\f1 c})",
                  u"c",
                  {{.szAt = u"c", .szFamily = u"Courier New"}}},
        CReadCase{
            "ColourTableWithAutomaticFirstEntry",
            R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1 r\cf0 a\cf2\highlight1 b\highlight0 c\cb1 d})",
            u"rabcd",
            {{.szAt = u"r", .foreground = kRed, .background = 0},
             {.szAt = u"a", .foreground = 0},
             {.szAt = u"b", .foreground = kBlue, .background = kRed},
             {.szAt = u"c", .background = 0},
             {.szAt = u"d", .background = kRed}}},
        CReadCase{"ColourTableWithRealFirstEntry",
                  R"({\rtf1{\colortbl\red0\green128\blue0;}\cf0 g\cf7 x})",
                  u"gx",
                  {{.szAt = u"g", .foreground = kGreen}, {.szAt = u"x", .foreground = 0}}},
        CReadCase{"BreaksAndSymbols",
                  R"({\rtf1 a\par b\line c\tab d\~e\emdash\lquote f\rquote\_\-g\
h})",
                  u"a\nb\u2028c\td\u00a0e\u2014\u2018f\u2019\u2011\u00adg\nh",
                  {}},
        CReadCase{"EscapedBracesAndBackslash", R"({\rtf1 \{a\\b\}})", u"{a\\b}", {}},
        CReadCase{
            "UnknownWordsIgnored", R"({\rtf1 a\foo123 b\nouicompat\viewkind4 c})", u"abc", {}},
        CReadCase{"IgnorableDestinationsSkippedWhole",
                  R"({\rtf1 a{\*\unknown x{y}z}b{\*\generator Riched20;}{\info{\title T}}c})",
                  u"abc",
                  {}},
        CReadCase{"KnownDestinationsWithoutTextSkipped",
                  R"({\rtf1{\stylesheet{\s0 Normal;}}{\header H}a{\footnote F}b})",
                  u"ab",
                  {}},
        CReadCase{"TextAfterTheDocumentIgnored", R"({\rtf1 a}junk{\rtf1 more})", u"a", {}},
        CReadCase{"CodePage1252",
                  R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80\'93})",
                  u"caf\u00e9 \u20ac\u201c",
                  {}},
        CReadCase{"DefaultCodePageIs1252", R"({\rtf1 \'e9})", u"\u00e9", {}},
        CReadCase{"CodePage936ByDocument",
                  R"({\rtf1\ansi\ansicpg936 \'c4\'e3\'ba\'c3})",
                  u"\u4f60\u597d",
                  {}},
        CReadCase{
            "CodePage936ByFontCharsetWinsOverAnsicpg",
            R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fnil\fcharset0 Arial;}{\f1\fnil\fcharset134 \'cb\'ce\'cc\'e5;}}\f1 \'c4\'e3\f0 \'e9})",
            u"\u4f60\u00e9",
            {{.szAt = u"\u4f60", .szFamily = u"\u5b8b\u4f53"},
             {.szAt = u"\u00e9", .szFamily = u"Arial"}}},
        CReadCase{"EscapedLeadByteWithRawTrailByte",
                  R"({\rtf1\ansi\ansicpg936 \'b0A\'81@z})",
                  u"\u7646\u4e02z",
                  {}},
        CReadCase{"LeadByteSplitAcrossGroupsOfOneFont",
                  R"({\rtf1\ansi\ansicpg936 {\'c4}\'e3})",
                  u"\u4f60",
                  {}},
        CReadCase{
            "UprFontNameReadOnce",
            R"({\rtf1{\fonttbl{\upr{\f0\fnil\fcharset134 \'cb\'ce\'cc\'e5;}{\*\ud{\f0\fnil\fcharset134 \u23435?\u20307?;}}}}\f0 x})",
            u"x",
            {{.szAt = u"x", .szFamily = u"\u5b8b\u4f53"}}},
        CReadCase{"CharsetOneMeansDocumentPage",
                  R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fnil\fcharset1 X;}}\f0 \'cf\'f0\'e8})",
                  u"\u041f\u0440\u0438",
                  {}},
        CReadCase{
            "Charset204", R"({\rtf1{\fonttbl{\f0\fnil\fcharset204 X;}}\f0 \'cf})", u"\u041f", {}},
        CReadCase{
            "AnsiCpg65001IsUtf8", R"({\rtf1\ansi\ansicpg65001 \'e4\'bd\'a0!})", u"\u4f60!", {}},
        CReadCase{"UnicodeWithDefaultFallbackOfOne",
                  R"({\rtf1 \u20320?\u22909?!})",
                  u"\u4f60\u597d!",
                  {}},
        CReadCase{"UnicodeUc0HasNoFallback",
                  R"({\rtf1\uc0 \u20320 x\u22909\'e9})",
                  u"\u4f60x\u597d\u00e9",
                  {}},
        CReadCase{"UnicodeUc2SkipsEscapesAndWords",
                  R"({\rtf1\uc2 \u20320\'c4\'e3z\u22909\tab\'e3y\u22909\bin2 ab?!})",
                  u"\u4f60z\u597dy\u597d!",
                  {}},
        CReadCase{"BraceEndsFallbackSkip", R"({\rtf1\uc2 {\u20320?}ab})", u"\u4f60ab", {}},
        CReadCase{"UcIsScopedToItsGroup", R"({\rtf1 {\uc3 x}\u20320?y})", u"x\u4f60y", {}},
        CReadCase{"SpaceAfterFallbackIsText", R"({\rtf1 \u20320? x})", u"\u4f60 x", {}},
        CReadCase{"NegativeUnicodeValues", R"({\rtf1 \u-255?\u-3?})", u"\uff01\ufffd", {}},
        CReadCase{"SurrogatePairSigned", R"({\rtf1 \u-10179?\u-8704?})", u"\U0001F600", {}},
        CReadCase{
            "SurrogatePairUnsignedWithUc0", R"({\rtf1\uc0 \u55357 \u56832 x})", u"\U0001F600x", {}},
        CReadCase{"LoneSurrogateReplaced", R"({\rtf1 \u-10179?a})", u"\ufffda", {}},
        CReadCase{"BinaryDataInTextIsNotText", R"({\rtf1 a\bin3 x}yb})", u"ab", {}},
        CReadCase{"BinaryZeroLength", R"({\rtf1 a\bin0 b})", u"ab", {}},
        // Raw double-byte text: a lead byte takes the next byte as its trail, even a backslash
        // or a brace.
        CReadCase{"RawShiftJisTrailIsBackslash",
                  R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 MS Mincho;}}\f0 )"
                  "\x95\x5c\x8e\xa6"
                  R"( end\par})",
                  u"\u8868\u793a end",
                  {}},
        CReadCase{"RawShiftJisTrailIsBrace",
                  R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 MS Mincho;}}\f0 )"
                  "\x93\xfa\x96\x7b"
                  R"( end\par\b bold})",
                  u"\u65e5\u672c end\nbold",
                  {{.szAt = u"bold", .bBold = true}}},
        CReadCase{"RawGbkAndBig5TrailBytes",
                  R"({\rtf1\ansi\ansicpg936{\fonttbl{\f1\fcharset136 PMingLiU;}})"
                  "\x81\x5c\x81\x7b\x81\x7d"
                  R"(\f1 )"
                  "\xa4\x5c"
                  R"(})",
                  u"\u4e57\u4e84\u4e87\u4e48",
                  {}},
        CReadCase{"RawDoubleByteInSkippedGroupKeepsItsBraces",
                  R"({\rtf1{\fonttbl{\f0\fcharset128 M;}}\f0 a{\*\comment )"
                  "\x93\x7b"
                  R"(}b{\info{\title\f0 )"
                  "\x93\x7d"
                  R"(}}c})",
                  u"abc",
                  {}},
        CReadCase{"RawDoubleByteFontName",
                  R"({\rtf1{\fonttbl{\f0\fcharset128 )"
                  "\x95\x5c"
                  R"(;}}\f0 x})",
                  u"x",
                  {{.szAt = u"x", .szFamily = u"\u8868"}}},
        // A line break after a lead byte ends it: the next line's control word stays one.
        CReadCase{"LeadByteBeforeLineBreak",
                  "{\\rtf1{\\fonttbl{\\f0\\fcharset128 M;}}\\f0 a\x95\r\n\\par b}",
                  u"a\ufffd\nb",
                  {}},
        // Table rows are one paragraph each, their cells apart by tabs and nothing after the
        // last; a nested table's cells are cells too, and its fallback for other readers is not
        // read beside them.
        CReadCase{"TableRowsWithoutTrailingTab",
                  R"({\rtf1\trowd\cellx1000\cellx2000\pard\intbl A\cell B\cell\row)"
                  R"(\trowd\cellx1000\cellx2000\pard\intbl\cell D\cell\row\pard after\par})",
                  u"A\tB\n\tD\nafter",
                  {}},
        CReadCase{"NestedTableCellsStayApart",
                  R"({\rtf1\ansi\trowd\cellx5000\pard\intbl\itap2 A\nestcell B\nestcell)"
                  R"({\*\nesttableprops\trowd\cellx2000\cellx4000\nestrow}{\nonesttables A B\par})"
                  R"(\pard\intbl\itap1 C\cell\row})",
                  u"A\tB\u2028C",
                  {}},
        CReadCase{"NestedTableOfTwoRows",
                  R"({\rtf1\trowd\cellx5000\cellx9000\pard\intbl\itap2 A\nestcell B\nestcell)"
                  R"({\*\nesttableprops\trowd\cellx1\cellx2\nestrow}C\nestcell D\nestcell)"
                  R"({\*\nesttableprops\trowd\cellx1\cellx2\nestrow}{\nonesttables\par x})"
                  R"(\pard\intbl\itap1\cell E\cell\row})",
                  u"A\tB\u2028C\tD\tE",
                  {}},
        // A footnote's mark shows its number; the footnote itself is not shown.
        CReadCase{"FootnoteMarksShowTheirNumbers",
                  R"({\rtf1\ansi one\chftn{\footnote\chftn The note.} two{\super\chftn})"
                  R"({\footnote{\super\chftn} Another.}\par})",
                  u"one1 two2",
                  {}},
        // \upr: the Unicode spelling under \*\ud wins over the code-page one.
        CReadCase{"UprReadsTheUnicodeSpelling",
                  R"({\rtf1 a{\upr{caf? }{\*\ud{caf\u233 ? }}}b})",
                  u"acaf\u00e9 b",
                  {}},
        // The space after \u233 ends the word and the '?' stands in for it: nothing is left.
        CReadCase{"UprWithoutSpaceAfterTheFallback",
                  R"({\rtf1 a{\upr{caf? }{\*\ud{caf\u233 ?}}}b})",
                  u"acaf\u00e9b",
                  {}},
        CReadCase{"LoneUdIsRead", R"({\rtf1 x{\*\ud{\u233 ?}}y})", u"x\u00e9y", {}}),
    [](const testing::TestParamInfo<CReadCase>& info) { return std::string(info.param.szName); });

// \par ends a paragraph; its properties stay until \pard.
TEST(RtfReader, ParagraphPropertiesCarryOverParUntilPard) {
  QTextDocument document;
  ReadInto(&document,
           R"({\rtf1\pard\li720\fi-360\ri150\sb120\sa240\qc a\par b\par\pard\qr c\par\pard\qj d})");
  ASSERT_EQ(document.blockCount(), 4);
  const QTextBlockFormat a = document.findBlockByNumber(0).blockFormat();
  EXPECT_DOUBLE_EQ(a.leftMargin(), 48);
  EXPECT_DOUBLE_EQ(a.textIndent(), -24);
  EXPECT_DOUBLE_EQ(a.rightMargin(), 10);
  EXPECT_DOUBLE_EQ(a.topMargin(), 8);
  EXPECT_DOUBLE_EQ(a.bottomMargin(), 16);
  EXPECT_EQ(a.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  const QTextBlockFormat b = document.findBlockByNumber(1).blockFormat();
  EXPECT_DOUBLE_EQ(b.leftMargin(), 48);
  EXPECT_EQ(b.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  const QTextBlockFormat c = document.findBlockByNumber(2).blockFormat();
  EXPECT_DOUBLE_EQ(c.leftMargin(), 0);
  EXPECT_EQ(c.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(document.findBlockByNumber(3).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignJustify);
}

// The last \par of a document read at the end is the document's own last paragraph; in the
// middle of existing text, or in a piece put in at the selection, it breaks the paragraph.
TEST(RtfReader, FinalParBreaksOnlyInsideExistingTextOrAPiece) {
  QTextDocument atEnd;
  ReadInto(&atEnd, R"({\rtf1 one\par two\par})");
  EXPECT_EQ(Text(atEnd), QStringLiteral("one\ntwo"));

  QTextDocument inside;
  inside.setPlainText(QStringLiteral("ab"));
  QTextCursor cursor(&inside);
  cursor.setPosition(1);
  rtf::ReadRtf(cursor, R"({\rtf1 X\par})");
  EXPECT_EQ(Text(inside), QStringLiteral("aX\nb"));

  QTextDocument appended;
  appended.setPlainText(QStringLiteral("ab"));
  for (const char* szPiece : {R"({\rtf1 X\par})", R"({\rtf1 Y\par})"}) {
    QTextCursor end(&appended);
    end.movePosition(QTextCursor::End);
    rtf::CRtfReader reader(end);
    reader.KeepFinalParagraph();
    reader.Feed(szPiece);
    reader.Finish();
  }
  EXPECT_EQ(Text(appended), QStringLiteral("abX\nY\n"));
}

TEST(RtfReader, ReplacesTheSelection) {
  QTextDocument document;
  document.setPlainText(QStringLiteral("Hello cruel world"));
  QTextCursor cursor(&document);
  cursor.setPosition(6);
  cursor.setPosition(11, QTextCursor::KeepAnchor);
  rtf::ReadRtf(cursor, R"({\rtf1\b kind})");
  EXPECT_EQ(Text(document), QStringLiteral("Hello kind world"));
  EXPECT_TRUE(FormatOf(document, QStringLiteral("kind")).fontWeight() >= QFont::DemiBold);
  EXPECT_FALSE(FormatOf(document, QStringLiteral("Hello")).fontWeight() >= QFont::DemiBold);
  EXPECT_EQ(cursor.position(), 10);
}

// A document fed one byte at a time reads as when fed whole: no token may depend on where a
// chunk ends, not even the pairing of raw double-byte text (after the ';' of the Shift-JIS
// entry, 0xc5 is a lead byte of the document's page but a character of the entry's).
TEST(RtfReader, ChunkedInputReadsLikeWholeInput) {
  const std::string rtf =
      R"({\rtf1\ansi\ansicpg936\deff0{\fonttbl{\f0\fnil\fcharset134 \'cb\'ce\'cc\'e5;}{\f1 Arial;})"
      "{\\f2\\fcharset128 \x95\x5c;\xc5}}"
      R"({\colortbl;\red255\green0\blue0;}\pard\li-720\qc\fs-28 \'c4\'e3\'b0A)"
      "\x81\x5c\x81\x7b"
      R"(\b\cf1 bold\b0)"
      R"( \uc2\u-10179\'aa\'bb\u-8704\'cc\'dd x\par{\*\ignored {deep}}\f1\i tail\bin4 {}\}x)"
      R"({\field{\*\fldinst HYPERLINK "http://a.example/"}{\fldrslt link}}\u20320?})";
  QTextDocument whole;
  ReadInto(&whole, rtf);
  for (std::size_t nChunk : {1u, 2u, 3u, 7u}) {
    QTextDocument chunked;
    QTextCursor cursor(&chunked);
    rtf::CRtfReader reader(cursor);
    for (std::size_t i = 0; i < rtf.size(); i += nChunk)
      reader.Feed(std::string_view(rtf).substr(i, nChunk));
    const rtf::CRtfReadResult result = reader.Finish();
    EXPECT_TRUE(result.bComplete);
    EXPECT_EQ(Describe(chunked), Describe(whole)) << "chunk " << nChunk;
  }
  EXPECT_EQ(Text(whole),
            QString::fromUtf16(u"\u4f60\u7646\u4e57\u4e84bold\U0001F600 x\ntailxlink\u4f60"));
}

// What a Windows rich edit control writes for a short formatted message.
TEST(RtfReader, ReadsARichEditMessage) {
  const char* szRtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 "
      "Segoe UI;}{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f2\\fnil\\fcharset2 "
      "Symbol;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green77\\blue187;}\r\n"
      "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
      "\\pard\\sa200\\sl276\\slmult1\\f0\\fs18\\lang9 Hello \\b bold\\b0 , \\i italic\\i0 , "
      "\\cf1 red\\cf0  and \\ul underlined\\ulnone .\\par\r\n"
      "\\pard\\li720\\cf2\\f1\\fs24\\lang2052 \\'c4\\'e3\\'ba\\'c3\\cf0\\f0\\lang9  \\u8364? "
      "5\\par\r\n"
      "}\r\n\0";
  QTextDocument document;
  const rtf::CRtfReadResult result = ReadInto(&document, szRtf);
  EXPECT_TRUE(result.bRtf);
  EXPECT_TRUE(result.bComplete);
  EXPECT_EQ(Text(document),
            QString::fromUtf16(u"Hello bold, italic, red and underlined.\n\u4f60\u597d \u20ac 5"));
  EXPECT_EQ(Family(FormatOf(document, "Hello")), QStringLiteral("Segoe UI"));
  EXPECT_DOUBLE_EQ(FormatOf(document, "Hello").fontPointSize(), 9);
  EXPECT_TRUE(FormatOf(document, "bold").fontWeight() >= QFont::DemiBold);
  EXPECT_FALSE(FormatOf(document, ", i").fontWeight() >= QFont::DemiBold);
  EXPECT_TRUE(FormatOf(document, "italic").fontItalic());
  EXPECT_EQ(FormatOf(document, "red").foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(FormatOf(document, " and").foreground().style(), Qt::NoBrush);
  EXPECT_TRUE(FormatOf(document, "underlined").fontUnderline());
  const QTextCharFormat chinese = FormatOf(document, QString::fromUtf16(u"\u4f60"));
  EXPECT_EQ(Family(chinese), QString::fromUtf16(u"\u5b8b\u4f53"));
  EXPECT_EQ(chinese.foreground().color(), QColor(0, 77, 187));
  EXPECT_DOUBLE_EQ(document.firstBlock().blockFormat().bottomMargin(), 200.0 / 15);
  EXPECT_DOUBLE_EQ(document.lastBlock().blockFormat().leftMargin(), 48);
  EXPECT_DOUBLE_EQ(document.lastBlock().blockFormat().bottomMargin(), 0);
}

}  // namespace
