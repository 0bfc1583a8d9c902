// Hidden text (\v): read into one object character per run of one format that carries the text,
// and written back as hidden text, so that a round trip loses nothing. (That a display gives it
// no room is shown with the control, which has a layout.)
#include "platform/richedit/rtf/RtfHiddenText.h"
#include "platform/richedit/rtf/RtfReader.h"
#include "platform/richedit/rtf/RtfWriter.h"
#include "tests/platform/richedit/RtfTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pvtest;

namespace {

// The hidden texts of a document, in order, and the characters that carry them.
std::vector<QString> HiddenTexts(const QTextDocument& document, QString* pCarriers = nullptr) {
  std::vector<QString> texts;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!rtf::IsHiddenText(fragment.charFormat())) continue;
      for (int i = 0; i < fragment.length(); ++i) {
        texts.push_back(rtf::HiddenTextOf(fragment.charFormat()));
        if (pCarriers) *pCarriers += fragment.text();
      }
    }
  }
  return texts;
}

struct CHiddenCase {
  const char* szName;
  std::string body;     // of a document with one font, so that formats compare after writing
  std::u16string text;  // as stored, U+FFFC where hidden text is
  std::vector<std::u16string> hidden;
};

void PrintTo(const CHiddenCase& c, std::ostream* pOut) {
  *pOut << c.szName;
}

class RtfHiddenText : public testing::TestWithParam<CHiddenCase> {};

TEST_P(RtfHiddenText, IsKeptAndWrittenBack) {
  const CHiddenCase& c = GetParam();
  QTextDocument document;
  ReadInto(&document, R"({\rtf1{\fonttbl{\f0 Arial;}})" + c.body + "}");
  EXPECT_EQ(Text(document), QString::fromStdU16String(c.text));
  std::vector<QString> expected;
  for (const std::u16string& hidden : c.hidden)
    expected.push_back(QString::fromStdU16String(hidden));
  QString szCarriers;
  EXPECT_EQ(HiddenTexts(document, &szCarriers), expected);
  EXPECT_EQ(szCarriers,
            QString(static_cast<qsizetype>(expected.size()), QChar::ObjectReplacementCharacter));

  const std::string written = rtf::WriteRtfToString(document);
  EXPECT_NE(written.find("{\\v"), std::string::npos) << written;
  QTextDocument again;
  ReadInto(&again, written);
  EXPECT_EQ(Text(again), Text(document)) << written;
  EXPECT_EQ(HiddenTexts(again), expected) << written;
  EXPECT_EQ(Describe(again), Describe(document)) << written;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RtfHiddenText,
    testing::Values(
        CHiddenCase{"AGroup", R"(a{\v secret}b\par)", u"a\ufffcb", {u"secret"}},
        CHiddenCase{"SwitchedOnAndOff", R"(a\v b c\v0 d)", u"a\ufffcd", {u"b c"}},
        CHiddenCase{"InItsOwnFormat", R"(a{\v\b\fs40 x}{\v\i y})", u"a\ufffc\ufffc", {u"x", u"y"}},
        // Runs that differ only in what the document called them read as one; groups of hidden
        // text stay apart, as the writer writes one for each.
        CHiddenCase{"OneFormatIsOneCharacter",
                    R"({\colortbl;\red1\green2\blue3;\red1\green2\blue3;}{\v\cf1 a\cf2 b})",
                    u"\ufffc",
                    {u"ab"}},
        CHiddenCase{"GroupsStayApart", R"(x{\v a}{\v b}y)", u"x\ufffc\ufffcy", {u"a", u"b"}},
        // A hidden paragraph mark is hidden too: the paragraphs around it show as one.
        CHiddenCase{"ParagraphMark", R"(a{\v h\par i}b\par c)", u"a\ufffcb\nc", {u"h\u2029i"}},
        CHiddenCase{"EscapesAndUnicode",
                    R"(x{\v caf\'e9 \u20320?\{\}}y)",
                    u"x\ufffcy",
                    {u"caf\u00e9 \u4f60{}"}},
        // The separator of table cells is shown even where hidden text follows it.
        CHiddenCase{"InATableCell",
                    R"(\trowd\cellx1\cellx2\pard\intbl A\cell{\v h}B\cell\row)",
                    u"A\t\ufffcB",
                    {u"h"}}),
    [](const testing::TestParamInfo<CHiddenCase>& info) { return std::string(info.param.szName); });

// Reading the same hidden text in pieces gives the same characters.
TEST(RtfHiddenTextChunks, ReadsLikeWholeInput) {
  const std::string rtf = R"({\rtf1 a{\v one}{\v\b two}{\pict\pngblip 00}b{\v\par three\'e9}c})";
  QTextDocument whole;
  ReadInto(&whole, rtf);
  QTextDocument chunked;
  rtf::CRtfReader reader{QTextCursor(&chunked)};
  for (std::size_t i = 0; i < rtf.size(); ++i) reader.Feed(std::string_view(rtf).substr(i, 1));
  reader.Finish();
  EXPECT_EQ(Text(chunked), Text(whole));
  EXPECT_EQ(HiddenTexts(chunked), HiddenTexts(whole));
  EXPECT_EQ(HiddenTexts(whole).size(), 3u);
}

}  // namespace
