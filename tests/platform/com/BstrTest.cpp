#include "platform/com/Bstr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The 32-bit prefix as it lies in memory before the characters.
uint32_t StoredPrefix(BSTR text) {
  uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<const char*>(text) - sizeof prefix, sizeof prefix);
  return prefix;
}

TEST(Bstr, AllocCopiesTextAndStoresByteLengthBeforeIt) {
  BSTR s = SysAllocString(u"hello");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 5u);
  EXPECT_EQ(SysStringByteLen(s), 10u);
  EXPECT_EQ(StoredPrefix(s), 10u);
  EXPECT_EQ(BstrView(s), u"hello");
  EXPECT_EQ(s[5], u'\0');
  SysFreeString(s);
}

TEST(Bstr, EmbeddedZerosCountAsCharacters) {
  const OLECHAR text[] = {u'a', u'\0', u'b', u'\0'};
  BSTR s = SysAllocStringLen(text, 4);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 4u);
  EXPECT_EQ(BstrView(s), std::u16string_view(text, 4));
  EXPECT_EQ(s[4], u'\0');
  SysFreeString(s);
}

TEST(Bstr, NullTextWithLengthGivesZeroedCharacters) {
  BSTR s = SysAllocStringLen(nullptr, 7);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 7u);
  for (UINT i = 0; i <= 7; ++i) EXPECT_EQ(s[i], u'\0') << i;
  SysFreeString(s);
}

TEST(Bstr, EmptyTextIsAllocatedAndNullIsEmpty) {
  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], u'\0');
  SysFreeString(empty);

  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  EXPECT_TRUE(BstrView(nullptr).empty());
  SysFreeString(nullptr);  // freeing the empty text is allowed
}

TEST(Bstr, ByteLengthMayBeOdd) {
  BSTR s = SysAllocStringByteLen("abc", 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringByteLen(s), 3u);
  EXPECT_EQ(SysStringLen(s), 1u);
  EXPECT_EQ(std::memcmp(s, "abc", 3), 0);
  // Zero-terminated as bytes, and as characters: the odd byte and a zero pad byte make one more
  // character, and a whole zero character follows it, so a reader that looks for the end stays
  // inside the allocation.
  EXPECT_EQ(reinterpret_cast<const char*>(s)[3], '\0');
  BSTR copy = SysAllocString(s);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(SysStringLen(copy), 2u);
  EXPECT_EQ(copy[0], s[0]);
  EXPECT_EQ(copy[1], u'c');
  SysFreeString(copy);
  SysFreeString(s);
}

TEST(Bstr, LengthsTooLargeForThePrefixGiveNull) {
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
  EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
  // Just above the largest length whose bytes, prefix and terminator fit 32 bits.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x7FFFFFFDu), nullptr);
  EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFFu), nullptr);
  EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFAu), nullptr);
}

TEST(Bstr, ReAllocReplacesAndMayReadFromTheOldText) {
  BSTR s = SysAllocString(u"abcdef");
  ASSERT_TRUE(SysReAllocStringLen(&s, s + 2, 3));  // a part of itself
  EXPECT_EQ(BstrView(s), u"cde");
  ASSERT_TRUE(SysReAllocString(&s, s));
  EXPECT_EQ(BstrView(s), u"cde");
  ASSERT_TRUE(SysReAllocString(&s, nullptr));
  EXPECT_EQ(SysStringLen(s), 0u);
  SysFreeString(s);

  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
  BSTR kept = SysAllocString(u"kept");
  EXPECT_FALSE(SysReAllocStringLen(&kept, nullptr, 0xFFFFFFFFu));
  EXPECT_EQ(BstrView(kept), u"kept");  // a failed reallocation leaves the old text
  SysFreeString(kept);
}

TEST(Bstr, Utf8Conversion) {
  struct Case {
    std::string_view utf8;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {"", u""},
      {"plain", u"plain"},
      {std::string_view("a\0b", 3), std::u16string_view(u"a\0b", 3)},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xE8\xAE\xA8\xE8\xAE\xBA", u"\u8BA8\u8BBA"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xFF", u"\uFFFD"},            // never a UTF-8 byte
      {"\xE2\x82", u"\uFFFD"},        // cut off at the end
      {"\xE2\x82x", u"\uFFFDx"},      // cut off before another character
      {"\xC0\x80", u"\uFFFD\uFFFD"},  // overlong zero
      {"\x80z", u"\uFFFDz"},          // a stray continuation byte
  };
  for (const Case& c : cases) {
    BSTR s = SysAllocStringUtf8(c.utf8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(BstrView(s), c.expected) << testing::PrintToString(std::string(c.utf8));
    EXPECT_EQ(s[SysStringLen(s)], u'\0');
    SysFreeString(s);
  }
}

}  // namespace
