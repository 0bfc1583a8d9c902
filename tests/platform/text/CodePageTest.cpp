// Text in code pages: strict UTF-8, the iconv pages, lead bytes, comparison and cutting texts to
// byte-sized fields.
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Hex(std::u16string_view text) {
  std::string out;
  char buf[8];
  for (char16_t c : text) {
    std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", unsigned(c));
    out += buf;
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  char buf[8];
  for (char c : bytes) {
    std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", unsigned(uint8_t(c)));
    out += buf;
  }
  return out;
}

struct Utf8Case {
  const char* szName;
  std::string bytes;
  std::u16string expected;
};

// One U+FFFD per maximal subpart of a bad sequence; decoding resumes at the byte that broke it.
TEST(Utf8ToUtf16, DecodesWellFormedAndReplacesEachBadSequenceOnce) {
  const Utf8Case cases[] = {
      {"empty", "", u""},
      {"ascii", "abc", u"abc"},
      {"two-byte", "\xC3\xA9", u"\u00E9"},
      {"three-byte", "\xE4\xB8\xAD", u"\u4E2D"},
      {"four-byte becomes a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"overlong two-byte", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"overlong C1", "\xC1\xBF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"overlong four-byte", "\xF0\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"F5 lead", "\xF5\x80", u"\uFFFD\uFFFD"},
      {"FE FF", "\xFE\xFF", u"\uFFFD\uFFFD"},
      {"lone continuation", "a\x80z", u"a\uFFFDz"},
      {"truncated three-byte at end", "a\xE4\xB8", u"a\uFFFD"},
      {"truncated four-byte at end", "\xF0\x9F\x98", u"\uFFFD"},
      {"lead alone at end", "\xC3", u"\uFFFD"},
      {"broken by ascii",
       "\xE4\xB8"
       "A",
       u"\uFFFDA"},
      {"broken by a new lead", "\xE4\xC3\xA9", u"\uFFFD\u00E9"},
      // The example of the Unicode standard's chapter on conversion.
      {"mixed", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(Hex(text::Utf8ToUtf16(c.bytes)), Hex(c.expected)) << c.szName;
  }
}

TEST(Utf16ToUtf8, EncodesPairsAndReplacesLoneSurrogates) {
  const struct {
    const char* szName;
    std::u16string text;
    std::string expected;
  } cases[] = {
      {"bmp", u"a\u00E9\u4E2D", "a\xC3\xA9\xE4\xB8\xAD"},
      {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"lone high", std::u16string{u'a', char16_t(0xD800), u'b'},
       "a\xEF\xBF\xBD"
       "b"},
      {"lone low", std::u16string{char16_t(0xDC00)}, "\xEF\xBF\xBD"},
      {"high at end", std::u16string{u'x', char16_t(0xDBFF)}, "x\xEF\xBF\xBD"},
      {"high then pair", std::u16string{char16_t(0xD800), char16_t(0xD83D), char16_t(0xDE00)},
       "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"reversed pair", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(text::Utf16ToUtf8(c.text)), Hex(c.expected)) << c.szName;
  }
}

TEST(Utf8, WellFormedTextRoundTrips) {
  const std::string original =
      "plain \xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 \xEF\xBF\xBF";
  EXPECT_EQ(text::Utf16ToUtf8(text::Utf8ToUtf16(original)), original);
}

struct DecodeCase {
  UINT nCodePage;
  std::string bytes;
  std::u16string expected;
};

// One characteristic byte sequence per page: a page mapped to the wrong iconv name shows here.
TEST(DecodeCodePage, EachSupportedPageDecodesItsOwnCharacters) {
  const DecodeCase cases[] = {
      {CP_ACP, "\xE4\xB8\xAD", u"\u4E2D"},
      {CP_UTF8, "\xC3\xA9", u"\u00E9"},
      {CP_OEMCP, "\x80", u"\u00C7"},
      {437, "\x80\xB0", u"\u00C7\u2591"},
      {874, "\xA1", u"\u0E01"},
      {932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
      {936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
      {949, "\xB0\xA1\x81\x41", u"\uAC00\uAC02"},  // and a Unified Hangul extension
      {950, "\xA4\xA4\xA3\xE1", u"\u4E2D\u20AC"},  // and the euro of the variant
      {1250, "\x8A", u"\u0160"},
      {1251, "\xC0", u"\u0410"},
      {1252, "\x80\x9F", u"\u20AC\u0178"},
      {1253, "\xC1", u"\u0391"},
      {1254, "\xD0", u"\u011E"},
      {1255, "\xE0\xF9\xC8", u"\u05D0\u05E9\u05B8"},
      {1256, "\xC7", u"\u0627"},
      {1257, "\xC0", u"\u0104"},
      {1258,
       "\xC3"
       "a\xEC",
       u"\u0102\u00E1"},  // a and the combining acute compose
      {1361, "\x88\x61", u"\uAC00"},
      {10000, "\x80", u"\u00C4"},
      {20127, "abc", u"abc"},
      {28591, "\xE9", u"\u00E9"},
      {28592, "\xA1", u"\u0104"},
      {28593, "\xA1", u"\u0126"},
      {28594, "\xA2", u"\u0138"},
      {28595, "\xB0", u"\u0410"},
      {28596, "\xC7", u"\u0627"},
      {28597, "\xC1", u"\u0391"},
      {28598, "\xE0", u"\u05D0"},
      {28599, "\xD0", u"\u011E"},
      {28603, "\xC0", u"\u0104"},
      {28605, "\xA4", u"\u20AC"},
      {54936, "\x81\x30\x81\x30", u"\u0080"},
  };
  for (const DecodeCase& c : cases) {
    std::u16string out = u"stale";
    EXPECT_TRUE(text::IsCodePageSupported(c.nCodePage)) << c.nCodePage;
    ASSERT_TRUE(text::DecodeCodePage(c.nCodePage, c.bytes, &out)) << c.nCodePage;
    EXPECT_EQ(Hex(out), Hex(c.expected)) << "page " << c.nCodePage;
  }
}

// Bad bytes become U+FFFD and decoding goes on with the next byte; a sequence cut off at the end
// becomes one U+FFFD.
TEST(DecodeCodePage, UndecodableBytesBecomeReplacementAndDecodingContinues) {
  const DecodeCase cases[] = {
      {936, "a\xD6", u"a\uFFFD"},              // lead byte at the end
      {936, "\xD6\xD0\xCE", u"\u4E2D\uFFFD"},  // second character cut off
      {936,
       "\x81\x20"
       "b",
       u"\uFFFD b"},                           // lead byte with a bad trail
      {936, "\xFF\xD6\xD0", u"\uFFFD\u4E2D"},  // never a lead byte
      {932, "\x93", u"\uFFFD"},                // cut off
      {932, "\xA0\x93\xFA", u"\uFFFD\u65E5"},  // unassigned single byte
      {1252, "a\x81z", u"a\uFFFDz"},           // unassigned in the page
      {20127, "a\x80z", u"a\uFFFDz"},          // ASCII has no high half
      {54936, "\x81\x30\x81", u"\uFFFD"},      // four-byte form cut off
  };
  for (const DecodeCase& c : cases) {
    std::u16string out;
    ASSERT_TRUE(text::DecodeCodePage(c.nCodePage, c.bytes, &out)) << c.nCodePage;
    EXPECT_EQ(Hex(out), Hex(c.expected)) << "page " << c.nCodePage << " bytes " << Hex(c.bytes);
  }
}

// The Microsoft variant of Shift-JIS: the yen and overline positions are ASCII, and the NEC and
// IBM extensions decode.
TEST(DecodeCodePage, Page932IsTheMicrosoftVariant) {
  std::u16string out;
  ASSERT_TRUE(text::DecodeCodePage(932, "\x5C\x7E\x87\x40\x81\x60\xB1", &out));
  EXPECT_EQ(Hex(out), Hex(u"\\~\u2460\uFF5E\uFF71"));
}

TEST(DecodeCodePage, LongInputDecodesWhole) {
  // Longer than one conversion buffer, so the conversion resumes after a full output.
  std::string bytes;
  std::u16string expected;
  for (int i = 0; i < 5000; ++i) {
    bytes +=
        "\xD6\xD0"
        "a";
    expected += u"\u4E2Da";
  }
  bytes += "\xD6";
  expected += u"\uFFFD";
  std::u16string out;
  ASSERT_TRUE(text::DecodeCodePage(936, bytes, &out));
  EXPECT_EQ(out, expected);
}

TEST(DecodeCodePage, SymbolPageMapsEveryByteToGlyphCodes) {
  std::u16string out;
  ASSERT_TRUE(text::DecodeCodePage(CP_SYMBOL, std::string("\x00\x41\xFF", 3), &out));
  EXPECT_EQ(Hex(out), Hex(u"\uF000\uF041\uF0FF"));

  std::string bytes;
  ASSERT_TRUE(text::EncodeCodePage(CP_SYMBOL, u"\uF041\uF0FFA\U0001F600", &bytes));
  EXPECT_EQ(Hex(bytes), Hex(std::string_view("\x41\xFF??")));
}

TEST(CodePage, UnsupportedPageIsRefusedAndLeavesNoOutput) {
  for (UINT page : {2u, 1200u, 12345u, 65000u, 65002u}) {
    std::u16string decoded = u"kept";
    std::string encoded = "kept";
    EXPECT_FALSE(text::IsCodePageSupported(page)) << page;
    EXPECT_FALSE(text::DecodeCodePage(page, "abc", &decoded)) << page;
    EXPECT_FALSE(text::EncodeCodePage(page, u"abc", &encoded)) << page;
    EXPECT_EQ(decoded, u"kept");
    EXPECT_EQ(encoded, "kept");
  }
  EXPECT_FALSE(text::DecodeCodePage(936, "abc", nullptr));
  EXPECT_FALSE(text::EncodeCodePage(936, u"abc", nullptr));
}

TEST(EncodeCodePage, UnencodableCharactersBecomeOneQuestionMarkEach) {
  const struct {
    UINT nCodePage;
    std::u16string text;
    std::string expected;
  } cases[] = {
      {936, u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
      {936, u"a\U0001F600b", "a?b"},  // GBK has no emoji; GB18030 has every character
      {54936, u"a\U0001F600b",
       "a\x94\x39\xFC\x36"
       "b"},
      {1252, u"\u20AC\u0178", "\x80\x9F"},
      {1252, u"a\u4E2Db", "a?b"},
      {1252, u"a\U0001F600b", "a?b"},  // a pair is one character
      {1252, std::u16string{u'a', char16_t(0xD800), u'b'}, "a?b"},
      {1252, std::u16string{u'a', char16_t(0xDC00)}, "a?"},
      {1252, std::u16string{u'a', char16_t(0xD800)}, "a?"},  // cut off at the end
      {932, u"\u65E5\u672C", "\x93\xFA\x96\x7B"},
      {20127, u"caf\u00E9", "caf?"},
      {CP_UTF8, std::u16string{u'a', char16_t(0xD800)}, "a\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string out = "stale";
    ASSERT_TRUE(text::EncodeCodePage(c.nCodePage, c.text, &out)) << c.nCodePage;
    EXPECT_EQ(Hex(out), Hex(c.expected)) << "page " << c.nCodePage << " text " << Hex(c.text);
  }
}

TEST(IsLeadByte, FollowsEachDoubleBytePagesRanges) {
  const struct {
    UINT nCodePage;
    unsigned char b;
    bool bLead;
  } cases[] = {
      {936, 0x80, false},   {936, 0x81, true},   {936, 0xFE, true},   {936, 0xFF, false},
      {949, 0x81, true},    {950, 0xA4, true},   {950, 0x7F, false},  {932, 0x80, false},
      {932, 0x81, true},    {932, 0x9F, true},   {932, 0xA0, false},  {932, 0xB1, false},
      {932, 0xDF, false},   {932, 0xE0, true},   {932, 0xFC, true},   {932, 0xFD, false},
      {1361, 0x83, false},  {1361, 0x84, true},  {1361, 0xD3, true},  {1361, 0xD4, false},
      {1361, 0xD8, true},   {1361, 0xDE, true},  {1361, 0xDF, false}, {1361, 0xE0, true},
      {1361, 0xF9, true},   {1361, 0xFA, false}, {1252, 0x81, false}, {CP_ACP, 0xE4, false},
      {54936, 0x81, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::IsLeadByte(c.nCodePage, c.b), c.bLead)
        << "page " << c.nCodePage << " byte " << int(c.b);
  }
}

int Sign(int n) {
  return (n > 0) - (n < 0);
}

TEST(CompareNoCase, IgnoresCaseAndOrdersByCharacter) {
  const struct {
    std::string a, b;
    int nSign;
  } cases[] = {
      {"", "", 0},
      {"abc", "ABC", 0},
      {"\xC3\x84rger", "\xC3\xA4RGER", 0},                          // Ärger
      {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82", 0},  // final sigma folds too
      {"a", "B", -1},
      {"b", "A", 1},
      {"ab", "A", 1},
      {"A", "ab", -1},
      {"z", "\xC3\xA9", -1},
      {"\xFF", "\xFF", 0},
      {"\xFF", "\xFE", 1},  // two malformed texts are not equal
      {"a\xFF", "A\xFF", 0},
      {"\xEF\xBF\xBD", "\xFF", -1},  // a real U+FFFD is not a malformed byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(text::CompareNoCase(c.a, c.b)), c.nSign) << Hex(c.a) << " vs " << Hex(c.b);
    EXPECT_EQ(Sign(text::CompareNoCase(c.b, c.a)), -c.nSign) << Hex(c.b) << " vs " << Hex(c.a);
    // Folded once, the texts compare the same way.
    EXPECT_EQ(Sign(text::FoldNoCase(c.a).compare(text::FoldNoCase(c.b))), c.nSign) << Hex(c.a);
  }
}

// "a" (1 byte), "é" (2), "中" (3) and "😀" (4): 10 bytes in all.
const std::string kMixed = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";

TEST(CutToBytes, CutsOnlyBetweenCharacters) {
  const struct {
    std::size_t nMax;
    std::size_t nKept;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3},   {4, 3},   {5, 3},    {6, 6},
               {7, 6}, {8, 6}, {9, 6}, {10, 10}, {11, 10}, {1000, 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(text::CutToBytes(kMixed, c.nMax), kMixed.substr(0, c.nKept)) << c.nMax;
  }
}

TEST(CutToBytes, MalformedBytesAtTheCutStayInsideTheInput) {
  // Exactly sized heap buffers, so a read past the end shows under the address sanitizer.
  const struct {
    std::string bytes;
    std::size_t nMax;
    std::size_t nKept;
  } cases[] = {
      {"ab\xF0\x9F", 3, 2},  // truncated sequence at the end stays whole
      {"ab\xE4\xB8", 3, 2},
      {"\x80\x80\x80", 2, 2},  // lone continuation bytes are units of their own
      {"a\xE4\xB8"
       "bc",
       3, 3},  // a broken sequence is one unit; 'b' starts the next
      {"\xFF\xFE\xFD", 1, 1},
      {"\xF4\x90\x80\x80", 3, 3},  // above U+10FFFF: four separate units
  };
  for (const auto& c : cases) {
    auto buffer = std::make_unique<char[]>(c.bytes.size());
    std::memcpy(buffer.get(), c.bytes.data(), c.bytes.size());
    const std::string_view input(buffer.get(), c.bytes.size());
    const std::string_view cut = text::CutToBytes(input, c.nMax);
    EXPECT_EQ(cut.data(), input.data());
    EXPECT_EQ(cut.size(), c.nKept) << Hex(c.bytes) << " max " << c.nMax;
  }
}

TEST(CopyToField, TerminatesAndCutsAtCharacterBoundaries) {
  const struct {
    std::size_t nFieldSize;
    std::size_t nCopied;
  } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 3}, {6, 3}, {7, 6}, {10, 6}, {11, 10}, {12, 10}};
  for (const auto& c : cases) {
    char field[16];
    std::memset(field, '#', sizeof field);
    const std::size_t nCopied = text::CopyToField(field, c.nFieldSize, kMixed);
    EXPECT_EQ(nCopied, c.nCopied) << c.nFieldSize;
    EXPECT_EQ(std::string(field), kMixed.substr(0, c.nCopied)) << c.nFieldSize;
    for (std::size_t i = c.nFieldSize; i < sizeof field; ++i) {
      EXPECT_EQ(field[i], '#') << "wrote past a field of " << c.nFieldSize << " at " << i;
    }
  }
}

TEST(CopyToField, ZeroSizedFieldReceivesNothing) {
  char field[2] = {'#', '#'};
  EXPECT_EQ(text::CopyToField(field, 0, "abc"), 0u);
  EXPECT_EQ(field[0], '#');
  EXPECT_EQ(text::CopyToField(nullptr, 8, "abc"), 0u);
  EXPECT_EQ(text::CopyToField(field, 2, ""), 0u);
  EXPECT_EQ(field[0], '\0');
}

TEST(CodePage, ConcurrentThreadsConvertIndependently) {
  // Each thread keeps its own converters; shared ones would mix their states.
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        std::u16string decoded;
        std::string encoded;
        const UINT page = (t + i) % 2 ? 936 : 1252;
        const std::string bytes = page == 936 ? "\xD6\xD0\xCE\xC4" : "\x80\x9F";
        if (!text::DecodeCodePage(page, bytes, &decoded) ||
            !text::EncodeCodePage(page, decoded, &encoded) || encoded != bytes) {
          ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
