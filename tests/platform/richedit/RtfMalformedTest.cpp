// Broken and hostile input ends in a clean result: what could be read is inserted, the rest
// dropped, with bounded time and memory.
#include "platform/richedit/rtf/RtfReader.h"
#include "platform/richedit/rtf/RtfTokenizer.h"
#include "tests/platform/richedit/RtfTestSupport.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include <algorithm>

using namespace pvtest;

namespace {

// Runs the reader and its tokenizer on damaged or oversized input and checks both the text that
// survives and the flags and counters reported. Most inputs sit in one table, where a row pairs an
// RTF string with the expected text and whether the document counts as complete, and a single
// parameterised test reads them. The later tests cover what a table cannot show: counts of dropped
// groups, a picture whose header lies about its size, and the way \bin data passes through in
// pieces.
struct CMalformedCase {
  const char* szName;
  std::string rtf;
  std::u16string expected;
  bool bComplete;
};

// GoogleTest finds this overload by argument type and prints the name instead of dumping the
// struct's bytes.
void PrintTo(const CMalformedCase& c, std::ostream* pOut) {
  *pOut << c.szName;
}

// Nested(2, "x") gives {{x}}. Placed inside a document, the innermost group is one level deeper
// than nDepth.
std::string Nested(int nDepth, const std::string& inner) {
  return std::string(static_cast<std::size_t>(nDepth), '{') + inner +
         std::string(static_cast<std::size_t>(nDepth), '}');
}

class RtfMalformed : public testing::TestWithParam<CMalformedCase> {};

TEST_P(RtfMalformed, EndsCleanly) {
  const CMalformedCase& c = GetParam();
  QTextDocument document;
  const rtf::CRtfReadResult result = ReadInto(&document, c.rtf);
  EXPECT_EQ(Text(document), QString::fromStdU16String(c.expected));
  // Complete means that the outer group was closed: text after a stray brace does no harm, while a
  // \bin count that swallows the final brace makes it false.
  EXPECT_EQ(result.bComplete, c.bComplete);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RtfMalformed,
    testing::Values(
        CMalformedCase{"Empty", "", u"", false},
        CMalformedCase{"NotRtfAtAll", "just text", u"", false},
        CMalformedCase{"UnclosedDocument", R"({\rtf1 abc{\b def)", u"abcdef", false},
        CMalformedCase{"StrayClosingBraces", R"(}}{\rtf1 a}}}b)", u"a", true},
        CMalformedCase{"TruncatedHexAtEnd", R"({\rtf1 a\'4)", u"a", false},
        CMalformedCase{"BackslashAtEnd", R"({\rtf1 a\)", u"a", false},
        CMalformedCase{"BrokenHexDigitIsReadAsText", R"({\rtf1 a\'4xb\'zz})", u"axbzz", true},
        CMalformedCase{
            "HugeParametersAreClamped",
            R"({\rtf1\fs99999999999999999999999 a\li-99999999999999\u99999999999 ?b{\uc99999999 \u65?cdef}\ansicpg-5 \'e9})",
            u"a\ufffdbA\u00e9", true},
        CMalformedCase{"ThousandDigitNumber", "{\\rtf1\\fs" + std::string(1000, '9') + " x}", u"x",
                       true},
        CMalformedCase{"OverlongControlWord", "{\\rtf1\\" + std::string(5000, 'b') + " x}", u"x",
                       true},
        CMalformedCase{"BinPastTheEnd", R"({\rtf1 a\bin1000000 xyz)", u"a", false},
        CMalformedCase{"BinMaximalLength", R"({\rtf1 a\bin2147483647 xyz})", u"a", false},
        CMalformedCase{"BinNegativeLength", R"({\rtf1 a\bin-5 b})", u"ab", true},
        CMalformedCase{"BinWordIsLastToken", R"({\rtf1 a\bin5)", u"a", false},
        CMalformedCase{"OddHexRunInPicture", R"({\rtf1{\pict\pngblip 89504}x})", u"\ufffcx", true},
        CMalformedCase{"FontTableNeverClosed", R"({\rtf1{\fonttbl{\f0 Arial;}x)", u"", false},
        CMalformedCase{"FieldWithoutResult", R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}}a})", u"a",
                       true},
        CMalformedCase{"ObjectWithoutAnything", R"({\rtf1{\object}{\objdata 00}{\result r}a})",
                       u"a", true},
        CMalformedCase{"DeepNestingBeyondTheCap", "{\\rtf1 a" + Nested(100000, "x") + "b}", u"ab",
                       true},
        CMalformedCase{"DeepNestingWithinTheCap",
                       "{\\rtf1 a" + Nested(rtf::CRtfReader::kMaxGroupDepth - 1, "x") + "b}",
                       u"axb", true},
        CMalformedCase{"DeepNestingNeverClosed", "{\\rtf1 a" + std::string(100000, '{') + "x", u"a",
                       false},
        CMalformedCase{"ControlCharactersByUnicodeAreNotText", R"({\rtf1 a\u1 ?b\u13 ?c\u9 ?})",
                       u"abc\t", true},
        CMalformedCase{"NulBytesAreNotText", std::string("{\\rtf1 a\0b\\'00c}", 16), u"abc", true}),
    [](const testing::TestParamInfo<CMalformedCase>& info) {
      // The name becomes part of the test's name, so it must be unique and hold letters and digits
      // without spaces.
      return std::string(info.param.szName);
    });

TEST(RtfMalformedResult, ReportsDroppedGroupsAndHeader) {
  QTextDocument document;
  const rtf::CRtfReadResult deep =
      ReadInto(&document, "{\\rtf1 " + Nested(rtf::CRtfReader::kMaxGroupDepth + 9, "") + "}");
  // The document's own group plus kMaxGroupDepth + 9 nested ones is 10 over the cap, and the
  // dropped groups are counted one by one, not as a single chain.
  EXPECT_EQ(deep.nDroppedGroups, 10);
  EXPECT_TRUE(deep.bRtf);
  const rtf::CRtfReadResult plain = ReadInto(&document, "{\\b x}");
  EXPECT_FALSE(plain.bRtf);
}

// The CRC-32 of PNG chunks (and zlib).
uint32_t Crc32(const char* pData, std::size_t nSize) {
  // Starting from all ones and inverting at the end are both part of this CRC; the nine digits
  // "123456789" give cbf43926.
  uint32_t nCrc = 0xffffffffu;
  for (std::size_t i = 0; i < nSize; ++i) {
    // The cast stops a byte above 127 from being sign-extended into the upper bits where char is
    // signed.
    nCrc ^= static_cast<uint8_t>(pData[i]);
    // 0 - 1 is a mask of all ones and 0 - 0 is zero, so the polynomial is applied just when the
    // bit shifted out was set.
    for (int nBit = 0; nBit < 8; ++nBit) nCrc = (nCrc >> 1) ^ (0xedb88320u & (0u - (nCrc & 1)));
  }
  return ~nCrc;
}

// A picture that claims a huge size is not decoded: the reader keeps a placeholder instead of
// allocating what the header asks for.
TEST(RtfMalformedResult, HugePictureHeaderIsNotAllocated) {
  QByteArray png = EncodeImage(SmallImage(), "PNG");
  // Width and height in the IHDR chunk become 65536 each, with the chunk's CRC to match, so
  // that only the size can stop the decoder.
  const char huge[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
  // Width starts at byte 16, after the 8-byte signature, the chunk length and the chunk type.
  // Eight bytes replace eight, so later offsets hold.
  png.replace(16, 8, huge, 8);
  // The CRC covers the 4-byte type at offset 12 and the 13 bytes of IHDR data, but not the length
  // before them.
  const uint32_t nCrc = Crc32(png.constData() + 12, 17);  // chunk type and data
  // PNG stores numbers high byte first, and the CRC follows the data at 12 + 17 = 29.
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(nCrc >> (24 - 8 * i));
  QBuffer buffer(&png);
  buffer.open(QIODevice::ReadOnly);
  // Reads the size without decoding. 65536 x 65536 is 2 to the 32nd, which wraps to 0 in 32-bit
  // arithmetic, so a size check has to multiply in a wider type.
  ASSERT_EQ(QImageReader(&buffer, "png").size(), QSize(65536, 65536));  // the header is valid

  QTextDocument document;
  const rtf::CRtfReadResult result =
      ReadInto(&document, "{\\rtf1{\\pict\\pngblip " + ToHex(png) + "}}");
  EXPECT_EQ(result.nDroppedPictures, 1);
  EXPECT_EQ(Text(document), QString::fromUtf16(u"\ufffc"));
}

// A \bin block is passed on in the pieces the stream brings: a huge block costs no more memory
// than one chunk, whoever keeps or drops it.
TEST(RtfTokenizerBinary, PassesDataOnAsItArrives) {
  struct CSink final : rtf::IRtfTokenSink {
    void OnGroupOpen() override {}
    void OnGroupClose() override {}
    void OnControlWord(std::string_view, bool, int32_t) override {}
    void OnControlSymbol(char) override {}
    void OnHexBytes(std::string_view) override {}
    void OnText(std::string_view bytes) override { text.append(bytes); }
    void OnBinary(std::string_view bytes, bool bLast) override {
      nBytes += bytes.size();
      nLargest = std::max(nLargest, bytes.size());
      nLast += bLast ? 1 : 0;
      bLastWasLast = bLast;
    }
    std::string text;
    std::size_t nBytes = 0, nLargest = 0;
    int nLast = 0;
    bool bLastWasLast = false;
  } sink;
  rtf::CRtfTokenizer tokenizer(&sink);
  tokenizer.Feed("{\\rtf1 a\\bin100000 ");
  const std::string chunk(1000, 'x');
  for (int i = 0; i < 100; ++i) tokenizer.Feed(chunk);
  tokenizer.Feed("b}");
  EXPECT_TRUE(tokenizer.Finish());
  EXPECT_EQ(sink.nBytes, 100000u);
  EXPECT_LE(sink.nLargest, chunk.size());
  EXPECT_EQ(sink.nLast, 1);
  EXPECT_TRUE(sink.bLastWasLast);
  EXPECT_EQ(sink.text, "ab");
}

// Records what a tokenizer hands on: text as it comes, escaped bytes as <hh> each, so that the
// record does not depend on how the pieces were cut.
struct CRecordingSink final : rtf::IRtfTokenSink {
  void OnGroupOpen() override { record += '{'; }
  void OnGroupClose() override { record += '}'; }
  void OnControlWord(std::string_view szWord, bool, int32_t) override {
    record += "\\" + std::string(szWord) + ' ';
  }
  void OnControlSymbol(char ch) override { record += std::string("\\") + ch; }
  void OnHexBytes(std::string_view bytes) override {
    ++nHexPieces;
    for (char ch : bytes) record += "<" + ToHex(QByteArray(1, ch)) + ">";
  }
  void OnText(std::string_view bytes) override { record.append(bytes); }
  void OnBinary(std::string_view, bool) override {}
  std::string record;
  int nHexPieces = 0;
};

std::string Tokenized(UINT nCodePage, std::string_view input, std::size_t nChunk,
                      int* pHexPieces = nullptr) {
  CRecordingSink sink;
  rtf::CRtfTokenizer tokenizer(&sink);
  tokenizer.SetCodePage(nCodePage);
  for (std::size_t i = 0; i < input.size(); i += nChunk) tokenizer.Feed(input.substr(i, nChunk));
  tokenizer.Finish();
  if (pHexPieces) *pHexPieces = sink.nHexPieces;
  return sink.record;
}

// In a double-byte page a raw lead byte takes the next byte as its trail, a backslash or a brace
// too, wherever the chunks end; a line break after a lead byte is not taken. Consecutive escapes
// come in one piece.
TEST(RtfTokenizerText, DoubleBytePairsAndEscapesInOnePiece) {
  const std::string input = "\\'41\\'42{\x95\x5c\x93\x7b\x93\x7d}\\par \x95\r\n\\b x";
  const std::string expected = "<41><42>{\x95\x5c\x93\x7b\x93\x7d}\\par \x95\\b x";
  int nHexPieces = 0;
  EXPECT_EQ(Tokenized(932, input, input.size(), &nHexPieces), expected);
  EXPECT_EQ(nHexPieces, 1);
  for (std::size_t nChunk : {1u, 2u, 3u, 5u})
    EXPECT_EQ(Tokenized(932, input, nChunk), expected) << "chunk " << nChunk;
  // In a single-byte page the same bytes are a control symbol and a group.
  EXPECT_EQ(Tokenized(1252, input, input.size()), "<41><42>{\x95\\\x93{\x93}}\\par \x95\\b x");
}

// Pieces of one \bin picture are joined; a \bin that a \u's fallback skips is skipped whole
// even when it spans many chunks.
TEST(RtfTokenizerBinary, ReaderJoinsAndSkipsPieces) {
  const QByteArray png = EncodeImage(SmallImage(), "PNG");
  const std::string rtf = "{\\rtf1{\\pict\\pngblip\\bin" + std::to_string(png.size()) + " " +
                          png.toStdString() + "}x\\u20320\\bin9 {{{}}}}}}y}";
  QTextDocument document;
  rtf::CRtfReader reader{QTextCursor(&document)};
  // Three bytes at a time cut through control words, the picture's data and the nine skipped
  // bytes.
  for (std::size_t i = 0; i < rtf.size(); i += 3) reader.Feed(std::string_view(rtf).substr(i, 3));
  EXPECT_TRUE(reader.Finish().bComplete);
  EXPECT_EQ(Text(document), QString::fromUtf16(u"\ufffcx\u4f60y"));
  const QImage image = document
                           .resource(QTextDocument::ImageResource,
                                     QUrl(FormatAt(document, 0).toImageFormat().name()))
                           .value<QImage>();
  EXPECT_EQ(image.size(), QSize(3, 2));
}

}  // namespace
