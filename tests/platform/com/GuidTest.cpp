/*
 * Checks the conversions between GUIDs and their braced text, narrow and wide, and the creation of
 * new GUIDs. Almost every test measures against kPlugin, whose fields the first test pins down one
 * by one. The strict parsers take exactly 38 characters, while the prefix form reads the same
 * shape and ignores what follows it. A failed parse is reported by the return value.
 */
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Being constexpr, the literal is parsed at compile time.
constexpr GUID kPlugin = GuidLiteral("{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}");

TEST(Guid, LiteralFieldsFollowTheTextOrder) {
  EXPECT_EQ(kPlugin.Data1, 0xD3CFF443u);
  EXPECT_EQ(kPlugin.Data2, 0x4D86u);
  EXPECT_EQ(kPlugin.Data3, 0x4C6Bu);
  // The last two text groups are bytes in written order, so B937 gives B9, 37. The first three
  // groups are numbers instead, whose bytes in memory depend on the machine.
  const uint8_t tail[8] = {0xB9, 0x37, 0xE3, 0x0E, 0xDD, 0xAB, 0xCD, 0x81};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(kPlugin.Data4[i], tail[i]) << i;
}

TEST(Guid, TextRoundTripIsUpperCase) {
  GUID g{};
  ASSERT_TRUE(GuidFromString(std::string_view("{d3cff443-4d86-4c6b-b937-e30eddabcd81}"), &g));
  EXPECT_EQ(g, kPlugin);
  EXPECT_EQ(GuidToString(g), "{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}");
  EXPECT_EQ(GuidToWideString(g), u"{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}");

  GUID wide{};
  ASSERT_TRUE(
      GuidFromString(std::u16string_view(u"{D3cfF443-4D86-4C6B-B937-E30EDDABCD81}"), &wide));
  EXPECT_EQ(wide, kPlugin);
  EXPECT_EQ(GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, MalformedTextsAreRefused) {
  // The full form is 38 characters: 32 digits, four hyphens and two braces. The last case has 35
  // characters, two bytes for one letter and the brace, 38 in all, so only the digit check can
  // refuse it.
  const char* const cases[] = {
      "",
      "D3CFF443-4D86-4C6B-B937-E30EDDABCD81",          // no braces
      "{D3CFF443-4D86-4C6B-B937-E30EDDABCD81",         // 37 characters
      "{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}x",       // trailing text
      " {D3CFF443-4D86-4C6B-B937-E30EDDABCD81}",       // leading space
      "(D3CFF443-4D86-4C6B-B937-E30EDDABCD81)",        // wrong brackets
      "{D3CFF443-4D86-4C6B-B937-E30EDDABCD8G}",        // not a hex digit
      "{D3CFF443-4D86-4C6B-B937_E30EDDABCD81}",        // wrong separator
      "{D3CFF4434-D86-4C6B-B937-E30EDDABCD81}",        // hyphen moved
      "{D3CFF443-4D86-4C6B-B937-E30EDDABCD 1}",        // space inside
      "{D3CFF443-4D86-4C6B-B937-E30EDDABCD\xC3\xA9}",  // non-ASCII, right length in bytes
  };
  for (const char* text : cases) {
    // Starts from a real value so that an output zeroed on failure is noticed.
    GUID g = kPlugin;
    EXPECT_FALSE(GuidFromString(std::string_view(text), &g)) << text;
    EXPECT_EQ(g, kPlugin) << "output changed for " << text;
  }
  // A wide character whose low byte is a hex digit is still not one.
  std::u16string wide = u"{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}";
  // Cutting the character to 8 bits before the digit check would turn it back into the original
  // 'D' and accept the text.
  wide[1] = static_cast<char16_t>(0x0144);  // low byte 'D'
  GUID g{};
  EXPECT_FALSE(GuidFromString(std::u16string_view(wide), &g));
  EXPECT_FALSE(GuidFromString(std::string_view("{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}"), nullptr));
}

TEST(Guid, PrefixAcceptsTextAfterTheBrace) {
  GUID g{};
  EXPECT_TRUE(GuidFromStringPrefix(u"{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.0.4", &g));
  EXPECT_EQ(g, kPlugin);
  EXPECT_TRUE(GuidFromStringPrefix(u"{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}", &g));
  // With one digit missing the text is still longer than 38 characters, but the brace stands where
  // the last digit belongs.
  EXPECT_FALSE(GuidFromStringPrefix(u"{D3CFF443-4D86-4C6B-B937-E30EDDABCD8}.0.4", &g));
  EXPECT_FALSE(GuidFromStringPrefix(u"x{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}", &g));
  EXPECT_FALSE(GuidFromStringPrefix(u"{D3CFF443", &g));
}

TEST(Guid, StringFromGuid2NeedsRoomForTheTerminator) {
  OLECHAR buf[40];
  std::fill(std::begin(buf), std::end(buf), u'#');
  EXPECT_EQ(StringFromGUID2(kPlugin, buf, 38), 0);
  EXPECT_EQ(buf[0], u'#');  // nothing written when too small
  EXPECT_EQ(StringFromGUID2(kPlugin, nullptr, 40), 0);
  // The 38 characters and the terminator make 39, and the returned count includes the terminator.
  // A result of 0 means failure.
  EXPECT_EQ(StringFromGUID2(kPlugin, buf, 39), 39);
  // The view finds its length by the terminator, so this also checks that one was written.
  EXPECT_EQ(std::u16string_view(buf), u"{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}");
  EXPECT_EQ(buf[39], u'#');
}

TEST(Guid, ClsidFromString) {
  CLSID c{};
  EXPECT_EQ(CLSIDFromString(u"{d3cff443-4d86-4c6b-b937-e30eddabcd81}", &c), S_OK);
  EXPECT_EQ(c, kPlugin);
  EXPECT_EQ(CLSIDFromString(u"{d3cff443-4d86-4c6b-b937-e30eddabcd81}x", &c), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(u"{d3cff443-4d86-4c6b-b937-e30eddabcd8}", &c), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(u"TEWPlugin.DiscussPlugin", &c), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(u"{d3cff443-4d86-4c6b-b937-e30eddabcd81}", nullptr), E_POINTER);
  // A null text is not an error but stands for GUID_NULL; c held another value before.
  EXPECT_EQ(CLSIDFromString(nullptr, &c), S_OK);
  EXPECT_EQ(c, GUID_NULL);
}

TEST(Guid, CoCreateGuidGivesDistinctVersion4Guids) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    GUID g{};
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    // The top four bits of Data3 hold the version, 4, and the top two bits of Data4[0] are binary
    // 10, the variant.
    EXPECT_EQ(g.Data3 & 0xF000, 0x4000);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    seen.insert(GuidToString(g));
  }
  // The set drops duplicates, so a repeated GUID would make it smaller than 64.
  EXPECT_EQ(seen.size(), 64u);
  EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
}

}  // namespace
