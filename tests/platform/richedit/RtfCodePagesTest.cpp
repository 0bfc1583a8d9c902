// The reader's decoding tables against iconv, from which they are made: every byte of a
// single-byte page and every pair of a double-byte page reads as the converter reads it, and so
// do runs of random bytes, where a broken pair must leave the next byte to start afresh.
#include "platform/richedit/rtf/RtfCodePages.h"
#include "platform/text/CodePage.h"
#include "tests/platform/richedit/RtfTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QString ByIconv(UINT nCodePage, std::string_view bytes) {
  std::u16string decoded;
  EXPECT_TRUE(text::DecodeCodePage(nCodePage, bytes, &decoded));
  return QString::fromStdU16String(decoded);
}

QString ByDecoder(const rtf::CCodePageDecoder& decoder, std::string_view bytes) {
  QString text;
  decoder.Append(bytes, &text);
  return text;
}

// Random bytes, mostly high ones so that pairs (valid and broken) are common.
std::string RandomBytes(unsigned* pSeed, std::size_t nLength) {
  std::string bytes;
  for (std::size_t i = 0; i < nLength; ++i) {
    *pSeed = *pSeed * 1103515245u + 12345u;
    const unsigned nValue = (*pSeed >> 16) & 0xff;
    bytes += static_cast<char>(nValue < 0x20 ? nValue + 0x60 : nValue | (nValue & 1 ? 0x80 : 0));
  }
  return bytes;
}

class RtfCodePageTables : public testing::TestWithParam<UINT> {};

TEST_P(RtfCodePageTables, ReadAsIconvDoes) {
  const UINT nCodePage = GetParam();
  const rtf::CCodePageDecoder decoder(nCodePage);
  ASSERT_TRUE(decoder.IsTabulated());
  const bool bDoubleByte = text::IsLeadByte(nCodePage, 0x81) || text::IsLeadByte(nCodePage, 0xa1);
  EXPECT_EQ(decoder.ReadsBytesAlone(), !bDoubleByte);
  for (int nFirst = 0x20; nFirst < 0x100; ++nFirst) {
    std::string single(1, static_cast<char>(nFirst));
    ASSERT_EQ(ByDecoder(decoder, single), ByIconv(nCodePage, single)) << nFirst;
    if (!bDoubleByte) continue;
    for (int nSecond = 0x20; nSecond < 0x100; ++nSecond) {
      const std::string pair{static_cast<char>(nFirst), static_cast<char>(nSecond)};
      ASSERT_EQ(ByDecoder(decoder, pair), ByIconv(nCodePage, pair)) << nFirst << ' ' << nSecond;
    }
  }
  unsigned nSeed = nCodePage;
  for (int nRun = 0; nRun < 2000; ++nRun) {
    const std::string bytes = RandomBytes(&nSeed, 1 + nRun % 23);
    ASSERT_EQ(ByDecoder(decoder, bytes), ByIconv(nCodePage, bytes))
        << pvtest::ToHex(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, RtfCodePageTables,
                         testing::Values(437u, 874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1256u,
                                         1257u, 10000u, 932u, 936u, 949u, 950u),
                         [](const testing::TestParamInfo<UINT>& info) {
                           return "Cp" + std::to_string(info.param);
                         });

// Pages whose converter combines characters, pages of longer sequences and Johab (whose 0x5c is
// the won sign) go through iconv.
TEST(RtfCodePageDecoder, CombiningAndLongerSequencesStayWithIconv) {
  for (UINT nCodePage : {1255u, 1258u, 54936u, 65001u, 1361u}) {
    const rtf::CCodePageDecoder decoder(nCodePage);
    EXPECT_FALSE(decoder.IsTabulated()) << nCodePage;
    EXPECT_FALSE(decoder.ReadsBytesAlone()) << nCodePage;
  }
  // Vietnamese: a letter and the combining tone mark after it read as one character.
  EXPECT_EQ(ByDecoder(rtf::CCodePageDecoder(1258), "a\xec"), ByIconv(1258, "a\xec"));
}

TEST(RtfCodePageDecoder, UnsupportedPageReadsAs1252) {
  EXPECT_EQ(ByDecoder(rtf::CCodePageDecoder(777), "caf\xe9"), QString::fromUtf16(u"caf\u00e9"));
}

}  // namespace
