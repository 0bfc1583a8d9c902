#include "msglist/EntryText.h"

#include "tests/msglist/MsgListFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using pvtest::Repeat;

// The field's text after normalising what was written into it (at most the field's bytes, not
// necessarily ending in a zero).
std::string Normalised(const std::string& bytes) {
  MsgListItem entry{};
  std::memcpy(entry.szText, bytes.data(), std::min(bytes.size(), sizeof entry.szText));
  NormaliseEntryText(entry.szText, sizeof entry.szText);
  EXPECT_LT(strnlen(entry.szText, sizeof entry.szText), sizeof entry.szText)
      << "the text ends inside its field";
  return entry.szText;
}

TEST(EntryTextTest, NormalisingRemovesLineBreaksTrimsAndKeepsSixtyFourCharacters) {
  const std::string kEmoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
  const std::string kReplacement = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"200 characters", Repeat("abcdefghij", 20), Repeat("abcdefghij", 6) + "abcd"},
      {"line breaks inside", "one\r\ntwo\nthree\r", "onetwothree"},
      {"white space at both ends", " \t hello world \t ", "hello world"},
      {"only line breaks and spaces", "\r\n  \n\t \r\n ", ""},
      {"line breaks between spaces at the ends", " \r\n x \r\n ", "x"},
      {"a pair that would be cut in half goes whole", Repeat("a", 63) + kEmoji, Repeat("a", 63)},
      {"a pair that fits stays", Repeat("a", 62) + kEmoji + "b", Repeat("a", 62) + kEmoji},
      {"a field filled to its end without a zero", Repeat("x", 131), Repeat("x", 64)},
      // 130 bytes that are no text become 64 replacement characters of three bytes each: only
      // as many as fit the field are kept.
      {"undecodable bytes cannot overflow the field", std::string(130, '\xFF'),
       Repeat(kReplacement, 43)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Normalised(c.in), c.out);
  }
}

TEST(EntryTextTest, AHeadingFilledToItsEndIsCutAtACharacterBoundary) {
  const std::string kHan = "\xE4\xB8\xAD";  // 中, three bytes
  MsgListItem entry{};
  std::memcpy(entry.szTitle, Repeat(kHan, 22).data(), sizeof entry.szTitle);  // 65 of 66 bytes
  std::memcpy(entry.szText, "  text  ", 8);
  NormaliseEntry(&entry);
  EXPECT_EQ(std::string(entry.szTitle), Repeat(kHan, 21)) << "the cut character and no overrun";
  EXPECT_EQ(std::string(entry.szText), "text");
}

}  // namespace
