#include "host/fileobject/FileName.h"

#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fileobject::CleanFileName;
using fileobject::kMaxFileNameBytes;
using fileobject::kStandInFileName;

std::string Repeat(const std::string& piece, int nTimes) {
  std::string out;
  for (int i = 0; i < nTimes; ++i) out += piece;
  return out;
}

// A clean name can be joined to a folder and stays a single name in it.
void ExpectUsableName(const std::string& szName) {
  EXPECT_FALSE(szName.empty());
  EXPECT_NE(szName, ".");
  EXPECT_NE(szName, "..");
  EXPECT_LE(szName.size(), kMaxFileNameBytes);
  EXPECT_EQ(szName.find('/'), std::string::npos);
  for (unsigned char ch : szName) EXPECT_TRUE(ch >= 0x20 && ch != 0x7f) << int(ch);
  EXPECT_EQ(text::Utf16ToUtf8(text::Utf8ToUtf16(szName)), szName) << "not well-formed UTF-8";
}

TEST(CleanFileNameTest, ReducesAnyNameToOneSafeComponent) {
  const struct {
    std::string szIn;
    std::string szExpected;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"报告 2024.docx", "报告 2024.docx"},
      {"../../x", "x"},
      {"/etc/passwd", "passwd"},
      {"a\\b", "b"},
      {"C:\\Users\\me\\photo.jpg", "photo.jpg"},
      {std::string("evil\0.txt", 9), "evil.txt"},
      {"line\nbreak\r.txt", "linebreak.txt"},
      {"tab\there", "tabhere"},
      {"  spaced out  ", "spaced out"},
      {"\u202Etxt.exe", "txt.exe"},  // a right-to-left override would make it look like a .txt
      // Invisible format characters: a name that looks like another, or like none.
      {"in\u200Bvoice.pdf", "invoice.pdf"},
      {"\uFEFFreport.pdf", "report.pdf"},
      {"soft\u00ADhyphen.txt", "softhyphen.txt"},
      {"\u061Cletter.txt", "letter.txt"},
      {"tag\U000E0041.txt", "tag.txt"},  // outside the basic plane
      // Every kind of space is trimmed at the ends, kept inside.
      {"report.pdf\u2003", "report.pdf"},
      {"\u2009\u3000a\u2003b\u00A0", "a\u2003b"},
      {"\u2003", kStandInFileName},
      {"\u200B\u2003.\u2003", kStandInFileName},
      {"\xff\xfe.txt", "\uFFFD\uFFFD.txt"},
      {"", kStandInFileName},
      {".", kStandInFileName},
      {"..", kStandInFileName},
      {"folder/", kStandInFileName},
      {"a/..", kStandInFileName},
      {"\n\t", kStandInFileName},
      {"...", "..."},  // an ordinary name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szIn);
    const std::string szClean = CleanFileName(c.szIn);
    EXPECT_EQ(szClean, c.szExpected);
    ExpectUsableName(szClean);
  }
}

TEST(CleanFileNameTest, LongNamesAreCutAtACharacterKeepingTheExtension) {
  // 100 three-byte characters: 300 bytes, longer than a file system name may be.
  const std::string szCjk = Repeat("文", 100);
  const struct {
    std::string szIn;
    std::string szSuffix;
  } cases[] = {
      {szCjk + ".txt", ".txt"},       {szCjk, "文"},
      {Repeat("a", 300), "a"},        {Repeat("é", 150) + ".tar.gz", ".gz"},
      {"x." + Repeat("e", 300), "e"},  // an extension too long to keep is cut with the rest
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szIn.size());
    const std::string szClean = CleanFileName(c.szIn);
    ExpectUsableName(szClean);
    EXPECT_GT(szClean.size(), kMaxFileNameBytes - 4);  // cut only as far as needed
    EXPECT_EQ(szClean.substr(szClean.size() - c.szSuffix.size()), c.szSuffix);
  }
}

}  // namespace
