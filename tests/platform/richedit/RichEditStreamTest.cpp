// Streaming the control's content in and out in chunks through the owner's callback.
#include "tests/platform/richedit/RichEditFixture.h"

#include <string>

namespace pvtest {
namespace {

const std::string kSample =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Courier New;}}"
    "{\\colortbl ;\\red200\\green0\\blue0;\\red0\\green0\\blue255;}"
    "\\pard\\f0\\fs20 Sender \\b bold\\b0  \\i italic\\i0  \\cf1 red\\cf0\\par"
    "\\pard\\li720 \\f1\\fs28 indented \\u20320?\\u22909? caf\\'e9\\par"
    "\\pard last}";

class RichEditStreamTest : public RichEditFixture {
 protected:
  // A second control beside the first.
  void SetUp() override {
    // The base goes first because m_other is created as a child of m_parent.
    RichEditFixture::SetUp();
    ASSERT_TRUE(m_other.Create(WS_VISIBLE, CRect(0, 0, 100, 100), &m_parent, kEditId + 1));
  }
  CRichEditCtrl m_other;
};

TEST_F(RichEditStreamTest, RtfInOneByteAndFourKilobyteChunksGivesTheSameDocument) {
  const long nBig = StreamIn(kSample, SF_RTF, 4096);
  const std::string szBig = StreamOut(SF_RTF);
  const long nSmall = StreamIn(kSample, SF_RTF, 1, &m_other);
  EXPECT_EQ(nSmall, nBig);
  EXPECT_EQ(StreamOut(SF_RTF, &m_other), szBig);
  EXPECT_EQ(m_other.GetPlainText(), m_edit.GetPlainText());
  EXPECT_EQ(m_edit.GetPlainText(),
            "Sender bold italic red\r\nindented \u4f60\u597d caf\u00e9\r\nlast");
  // The stream's result counts characters of the document, not bytes of RTF.
  EXPECT_EQ(nBig, m_edit.GetTextLength());
}

TEST_F(RichEditStreamTest, RtfOutAndInAgainIsTheSameDocument) {
  StreamIn(kSample, SF_RTF);
  const std::string szOut = StreamOut(SF_RTF);
  ASSERT_EQ(szOut.rfind("{\\rtf", 0), 0u);
  StreamIn(szOut, SF_RTF, 4096, &m_other);
  EXPECT_EQ(StreamOut(SF_RTF, &m_other), szOut);
  // "Sender " takes positions 0 to 6, so 7 to 11 is exactly the word "bold".
  m_other.SetSel(7, 11);
  CHARFORMAT cf{};
  cf.cbSize = sizeof(cf);
  m_other.GetSelectionCharFormat(cf);
  EXPECT_TRUE(cf.dwMask & CFM_BOLD);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  PARAFORMAT pf{};
  pf.cbSize = sizeof(pf);
  // The first paragraph has 22 characters plus one position for its end, so the indented one
  // starts at 23 and 24 lies inside it.
  m_other.SetSel(24, 24);
  m_other.GetParaFormat(pf);
  EXPECT_EQ(pf.dxStartIndent, 720);
}

TEST_F(RichEditStreamTest, TheSelectionGoesInAndOutAlone) {
  StreamIn("first second third", SF_TEXT);
  m_edit.SetSel(6, 12);
  // The result counts only what came in, the three characters of "2nd", which also puts the caret
  // at 6 + 3 = 9.
  EXPECT_EQ(StreamIn("{\\rtf1 \\b 2nd\\b0}", SF_RTF | SFF_SELECTION), 3);
  EXPECT_EQ(m_edit.GetPlainText(), "first 2nd third");
  long nStart = 0, nEnd = 0;
  m_edit.GetSel(nStart, nEnd);
  EXPECT_EQ(nStart, 9);  // the caret after what came in
  m_edit.SetSel(6, 9);
  EXPECT_EQ(StreamOut(SF_TEXT | SFF_SELECTION), "2nd");
  StreamIn(StreamOut(SF_RTF | SFF_SELECTION), SF_RTF, 4096, &m_other);
  EXPECT_EQ(m_other.GetPlainText(), "2nd");
  // Without the flag the whole content is replaced.
  StreamIn("{\\rtf1 all new}", SF_RTF);
  EXPECT_EQ(m_edit.GetPlainText(), "all new");
}

TEST_F(RichEditStreamTest, RtfAtTheSelectionKeepsEveryParagraphEndItHas) {
  // Messages appended one by one, each ending its paragraph.
  for (const char* szPiece : {"one", "two", "three"}) {
    // The caret has to be at the end before each piece, so that it lands in the empty paragraph
    // the previous \par opened.
    m_edit.SetSel(-1, -1);
    StreamIn(std::string("{\\rtf1 ") + szPiece + "\\par}", SF_RTF | SFF_SELECTION);
  }
  EXPECT_EQ(m_edit.GetPlainText(), "one\r\ntwo\r\nthree\r\n");

  // At a caret each \par makes a paragraph end: "a\par" between x and y gives "xa", an end, then
  // "y". When the whole content is replaced, the final \par only closes the last paragraph, so
  // "a\par" gives plain "a".
  struct Case {
    const char* szBefore;
    long nCaret;  // -1: the whole content is replaced
    const char* szRtf;
    const char* szAfter;
  };
  const Case cases[] = {
      {"", 0, "{\\rtf1 a\\par}", "a\r\n"},
      {"xy", 2, "{\\rtf1 a\\par\\par}", "xya\r\n\r\n"},
      {"xy", 1, "{\\rtf1 a\\par}", "xa\r\ny"},
      {"xy", 2, "{\\rtf1 a}", "xya"},
      // The document always has a last paragraph: the final end of a whole document is its.
      {"xy", -1, "{\\rtf1 a\\par}", "a"},
      {"xy", -1, "{\\rtf1 a\\par\\par}", "a\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.szBefore << " / " << c.nCaret << " / " << c.szRtf);
    StreamIn(c.szBefore, SF_TEXT);
    m_edit.SetSel(c.nCaret, c.nCaret);
    StreamIn(c.szRtf, c.nCaret < 0 ? SF_RTF : SF_RTF | SFF_SELECTION);
    EXPECT_EQ(m_edit.GetPlainText(), c.szAfter);
  }

  // A document written and read back whole does not grow.
  StreamIn("{\\rtf1 a\\par b\\par}", SF_RTF | SFF_SELECTION);
  // Writing and reading must agree on the last paragraph's end. If only one side counted it, the
  // copy would differ from the original by one line end.
  const std::string szOut = StreamOut(SF_RTF);
  StreamIn(szOut, SF_RTF, 4096, &m_other);
  EXPECT_EQ(m_other.GetPlainText(), m_edit.GetPlainText());
}

TEST_F(RichEditStreamTest, TextAfterAParagraphEndTakesTheFormatGivenAtIt) {
  // The entry before the first semicolon is empty and has index 0, so \cf1 is blue and \cf2 is
  // navy.
  const std::string szColours = "{\\colortbl ;\\red0\\green0\\blue255;\\red0\\green0\\blue128;}";
  // The empty paragraph after a paragraph end given in navy, 12 points.
  StreamIn("{\\rtf1" + szColours + "\\cf1\\fs18 A\\cf2\\fs24\\par\\par}", SF_RTF);
  // "A" is position 0 and its paragraph end is 1, so 2 is the empty last paragraph, where no
  // character carries the format.
  m_edit.SetSel(2, 2);
  CHARFORMAT cf{};
  cf.cbSize = sizeof(cf);
  m_edit.GetSelectionCharFormat(cf);
  EXPECT_EQ(cf.crTextColor, RGB(0, 0, 128));
  // \fs counts half-points and yHeight twips: \fs24 is 12 points, times 20 is 240.
  EXPECT_EQ(cf.yHeight, 240);
  StreamIn("hello", SF_TEXT | SFF_SELECTION);
  EXPECT_EQ(m_edit.GetPlainText(), "A\r\nhello");
  cf = CharFormatOf(2, 7);
  EXPECT_EQ(cf.crTextColor, RGB(0, 0, 128));
  EXPECT_EQ(cf.yHeight, 240);

  // A header appended at the end, then a plain-text body on its own line in what it left.
  StreamIn("", SF_TEXT);
  // The raw line break before the closing brace is no text in RTF, so \par alone ends the header's
  // paragraph.
  StreamIn("{\\rtf1" + szColours + "\\cf1\\fs18 Member (12:00)\\cf2\\fs24\\par\r\n}",
           SF_RTF | SFF_SELECTION);
  // No SetSel comes between: the body relies on the caret and the format that the header left
  // behind.
  StreamIn("the body", SF_TEXT | SFF_SELECTION);
  EXPECT_EQ(m_edit.GetPlainText(), "Member (12:00)\r\nthe body");
  cf = CharFormatOf(16, 24);
  EXPECT_EQ(cf.crTextColor, RGB(0, 0, 128));
  EXPECT_EQ(cf.yHeight, 240);
  cf = CharFormatOf(0, 6);
  EXPECT_EQ(cf.crTextColor, RGB(0, 0, 255));
  EXPECT_EQ(cf.yHeight, 180);
}

TEST_F(RichEditStreamTest, PlainTextUsesTheCodePageAndParagraphEnds) {
  // 3 + 1 + 3 + 1 + 7 = 15: both "\r\n" and a lone "\n" count as one paragraph end, and the three
  // UTF-8 bytes at the end are one character.
  EXPECT_EQ(StreamIn("one\r\ntwo\nthree \xe4\xbd\xa0", SF_TEXT), 15);
  EXPECT_EQ(m_edit.GetLineCount(), 3);
  EXPECT_EQ(StreamOut(SF_TEXT), "one\r\ntwo\r\nthree \xe4\xbd\xa0");
  // Text handed to the RTF format that is no RTF comes in as text.
  StreamIn("not {\\rtf at all", SF_RTF);
  EXPECT_EQ(m_edit.GetPlainText(), "not {\\rtf at all");
  // Objects are left out of plain text.
  StreamIn("{\\rtf1 a" + PictureRtf() + "b}", SF_RTF);
  // The picture takes one position in the text, so a, picture and b make 3.
  EXPECT_EQ(m_edit.GetTextLength(), 3);
  EXPECT_EQ(StreamOut(SF_TEXT), "ab");
}

TEST_F(RichEditStreamTest, ACallbackThatAnswersNonZeroStopsTheStream) {
  CStreamBuffer source;
  source.data = "abcdefghij";
  source.nChunk = 3;
  source.nStopAfter = 2;
  source.dwStopAnswer = 7;
  EDITSTREAM in{reinterpret_cast<DWORD_PTR>(&source), 0, &CStreamBuffer::In};
  // Two chunks of three bytes arrive before the answer 7 ends the stream. Those six characters
  // stay in the document, and the answer is handed on in dwError.
  EXPECT_EQ(m_edit.StreamIn(SF_TEXT, in), 6);
  EXPECT_EQ(in.dwError, 7u);
  EXPECT_EQ(m_edit.GetPlainText(), "abcdef");

  // 10000 characters cannot fit one buffer of 4096, so stopping at the first call really cuts the
  // output short.
  std::string szLong(10000, 'x');
  StreamIn(szLong, SF_TEXT);
  CStreamBuffer sink;
  sink.nStopAfter = 1;
  sink.dwStopAnswer = 5;
  EDITSTREAM out{reinterpret_cast<DWORD_PTR>(&sink), 0, &CStreamBuffer::Out};
  const long nMoved = m_edit.StreamOut(SF_RTF, out);
  EXPECT_EQ(nMoved, static_cast<long>(sink.data.size()));
  EXPECT_EQ(out.dwError, 5u);
  EXPECT_EQ(sink.nCalls, 1);
  EXPECT_LE(sink.data.size(), 4096u);
  EXPECT_FALSE(sink.data.empty());
}

TEST_F(RichEditStreamTest, StreamsWithoutCallbackOrFormatMoveNothing) {
  m_edit.ReplaceSel("kept");
  EDITSTREAM none{0, 0, nullptr};
  EXPECT_EQ(m_edit.StreamIn(SF_TEXT, none), 0);
  EXPECT_EQ(m_edit.StreamOut(SF_TEXT, none), 0);
  CStreamBuffer source;
  source.data = "text";
  EDITSTREAM in{reinterpret_cast<DWORD_PTR>(&source), 0, &CStreamBuffer::In};
  // 0x40 contains neither SF_TEXT nor SF_RTF, so nothing is read and the old text stays.
  EXPECT_EQ(m_edit.StreamIn(0x40, in), 0);
  EXPECT_EQ(m_edit.GetPlainText(), "kept");
}

// A callback that claims more bytes than the buffer holds is held to the buffer.
DWORD Overclaiming(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb) {
  auto* pCalls = reinterpret_cast<int*>(dwCookie);
  // The cookie counts the calls; zero bytes from the second call on tell the reader that the data
  // has ended.
  if ((*pCalls)++ > 0) {
    *pcb = 0;
    return 0;
  }
  // Only the cb bytes that exist are written; just the count reported afterwards is four times too
  // large.
  std::fill(pbBuff, pbBuff + cb, static_cast<BYTE>('z'));
  *pcb = cb * 4;
  return 0;
}

TEST_F(RichEditStreamTest, ACallbackClaimingMoreThanTheBufferIsHeldToIt) {
  int nCalls = 0;
  EDITSTREAM in{reinterpret_cast<DWORD_PTR>(&nCalls), 0, &Overclaiming};
  // Taking the claim at its word would give 16384 characters and read past the end of the buffer.
  EXPECT_EQ(m_edit.StreamIn(SF_TEXT, in), 4096);
  EXPECT_EQ(m_edit.GetTextLength(), 4096);
}

// How often the document reports a change: each report lays the text out again.
class ChangeCounter {
 public:
  explicit ChangeCounter(QTextDocument* pDocument) {
    QObject::connect(pDocument, &QTextDocument::contentsChange, &m_context,
                     [this](int, int, int) { ++m_nChanges; });
  }
  int Changes() const { return m_nChanges; }

 private:
  QObject m_context;
  int m_nChanges = 0;
};

TEST_F(RichEditStreamTest, LinksOfStreamedTextComeInTheStreamsOwnStep) {
  m_edit.SetAutoURLDetect(TRUE);
  ChangeCounter counter(Edit()->document());
  StreamIn("{\\rtf1 see www.example.org now}", SF_RTF | SFF_SELECTION);
  EXPECT_EQ(counter.Changes(), 1);
  QTextCursor cursor(Edit()->document());
  cursor.setPosition(6);
  EXPECT_TRUE(cursor.charFormat().isAnchor());
  EXPECT_EQ(cursor.charFormat().anchorHref(), QStringLiteral("www.example.org"));
}

TEST_F(RichEditStreamTest, ABatchOfChangesIsOneChangeAndOneStepToUndo) {
  m_edit.SetAutoURLDetect(TRUE);
  StreamIn("first", SF_TEXT);
  ChangeCounter counter(Edit()->document());
  {
    CRichEditBatch batch(m_edit);
    m_edit.SetSel(m_edit.GetTextLength(), -1);
    StreamIn("{\\rtf1\\par second at www.example.org}", SF_RTF | SFF_SELECTION);
    m_edit.SetSel(6, 12);
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_STARTINDENT;
    pf.dxStartIndent = 200;
    m_edit.SetParaFormat(pf);
    m_edit.SetSel(m_edit.GetTextLength(), -1);
    StreamIn(" third", SF_TEXT | SFF_SELECTION);
    EXPECT_EQ(counter.Changes(), 0);  // nothing laid out yet
  }
  EXPECT_EQ(counter.Changes(), 1);
  EXPECT_EQ(m_edit.GetPlainText(), "first\r\nsecond at www.example.org third");
  QTextCursor cursor(Edit()->document());
  cursor.setPosition(20);
  EXPECT_TRUE(cursor.charFormat().isAnchor());
  m_edit.Undo();
  EXPECT_EQ(m_edit.GetPlainText(), "first");
}

}  // namespace
}  // namespace pvtest
