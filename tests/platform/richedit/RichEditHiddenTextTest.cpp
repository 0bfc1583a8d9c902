// Hidden text in the control: one character position, like an embedded object, left out of the
// control's text, given no room on the screen, and streamed out again as it came in.
#include "platform/richedit/rtf/RtfReader.h"
#include "tests/platform/richedit/RichEditFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <string>

namespace pvtest {
namespace {

class RichEditHiddenTextTest : public RichEditFixture {};

int CaretX(QTextEdit* pEdit, int nPosition) {
  QTextCursor cursor(pEdit->document());
  cursor.setPosition(nPosition);
  return pEdit->cursorRect(cursor).x();
}

TEST_F(RichEditHiddenTextTest, IsOnePositionShownAsNothingAndStreamsOutAgain) {
  StreamIn("{\\rtf1 visible {\\v hidden words}text\\par}", SF_RTF);
  EXPECT_EQ(m_edit.GetPlainText(), "visible text");
  EXPECT_EQ(m_edit.GetTextLength(), 13);  // "visible ", the hidden run, "text"
  m_edit.SetSel(9, 13);
  EXPECT_EQ(m_edit.GetSelText(), "text");
  m_edit.SetSel(7, 10);
  EXPECT_EQ(m_edit.GetSelText(), " t");

  EXPECT_EQ(CaretX(Edit(), 9), CaretX(Edit(), 8));  // no room between "visible " and "text"
  EXPECT_GT(CaretX(Edit(), 10), CaretX(Edit(), 9));

  const std::string szOut = StreamOut(SF_RTF);
  EXPECT_NE(szOut.find("{\\v hidden words}"), std::string::npos) << szOut;
  CRichEditCtrl other;
  ASSERT_TRUE(other.Create(WS_VISIBLE, CRect(0, 0, 100, 100), &m_parent, kEditId + 1));
  StreamIn(szOut, SF_RTF, 4096, &other);
  EXPECT_EQ(StreamOut(SF_RTF, &other), szOut);
}

// A document read before anything lays it out gets the same look once it is laid out.
TEST(RtfHiddenTextLayout, TakesNoRoomInALayoutMadeLater) {
  QTextDocument document;
  QTextCursor cursor(&document);
  rtf::ReadRtf(cursor, "{\\rtf1 ab{\\v a long hidden text}cd}");
  ASSERT_EQ(document.characterCount(), 6);  // a, b, the hidden run, c, d and the end
  document.setTextWidth(1000);
  document.documentLayout();
  const QTextLine line = document.firstBlock().layout()->lineAt(0);
  ASSERT_TRUE(line.isValid());
  EXPECT_DOUBLE_EQ(line.cursorToX(3), line.cursorToX(2));
  EXPECT_GT(line.cursorToX(4), line.cursorToX(3));

  QTextDocument visible;
  visible.setDefaultFont(document.defaultFont());
  QTextCursor(&visible).insertText(QStringLiteral("abcd"),
                                   document.begin().begin().fragment().charFormat());
  visible.setTextWidth(1000);
  visible.documentLayout();
  EXPECT_DOUBLE_EQ(line.naturalTextWidth(),
                   visible.firstBlock().layout()->lineAt(0).naturalTextWidth());
}

}  // namespace
}  // namespace pvtest
