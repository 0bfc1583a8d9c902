// The control's text model, display lines, selection, modes, view and notifications.
#include "tests/platform/richedit/RichEditFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace pvtest {
namespace {

// Every line ends with a paragraph end, the last one too, so the text finishes with an empty
// paragraph.
std::string ManyLines(int nLines) {
  std::string text;
  for (int i = 0; i < nLines; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

using RichEditCtrlTest = RichEditFixture;

TEST_F(RichEditCtrlTest, PicturesAndParagraphEndsAreOnePositionEach) {
  // The positions are a 0, picture 1, b 2, paragraph end 3 and c 4. The plain text is also five
  // characters long, but only by chance: it drops the picture and spells the paragraph end with
  // two, so an index into it is not a position.
  StreamIn("{\\rtf1 a" + PictureRtf() + "b\\par c}", SF_RTF);
  // a, picture, b, paragraph end, c
  EXPECT_EQ(m_edit.GetTextLength(), 5);
  EXPECT_EQ(m_edit.GetPlainText(), "ab\r\nc");
  m_edit.SetSel(1, 2);
  EXPECT_EQ(m_edit.GetSelectionType(), SEL_OBJECT);
  EXPECT_EQ(m_edit.GetSelText(), "");
  m_edit.SetSel(0, 5);
  EXPECT_EQ(m_edit.GetSelText(), "ab\r\nc");
  EXPECT_EQ(m_edit.LineIndex(1), 4);
  // The paragraph end belongs to the line it closes, and the next line begins one position later.
  EXPECT_EQ(m_edit.LineFromChar(3), 0);
  EXPECT_EQ(m_edit.LineFromChar(4), 1);
}

TEST_F(RichEditCtrlTest, LinesAreTheDisplayLinesOfWrappedParagraphs) {
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
  m_edit.ReplaceSel((words + "\r\nlast").c_str());
  const int nLines = m_edit.GetLineCount();
  ASSERT_GT(nLines, 3);  // the first paragraph wraps
  const long nLength = m_edit.GetTextLength();
  int nPrevious = -1;
  long nSum = 0;
  for (int i = 0; i < nLines; ++i) {
    const int nStart = m_edit.LineIndex(i);
    // Strictly rising starts: no line is empty or reported twice in this text.
    EXPECT_GT(nStart, nPrevious) << "line " << i;
    EXPECT_EQ(m_edit.LineFromChar(nStart), i);
    nSum += m_edit.LineLength(nStart);  // the length of the line that holds the position
    nPrevious = nStart;
  }
  EXPECT_EQ(m_edit.LineIndex(nLines - 1), nLength - 4);  // "last" is its own line
  // No line counts its paragraph end, and there is just one here, so the lengths add up to one
  // less than the text.
  EXPECT_EQ(nSum, nLength - 1);                          // everything but the paragraph end
  // An index past the last line gives the end of the text, however far past it is.
  EXPECT_EQ(m_edit.LineIndex(nLines), nLength);
  EXPECT_EQ(m_edit.LineIndex(nLines + 100), nLength);

  m_edit.SetSel(0, -1);
  m_edit.ReplaceSel("ab\r\ncdefgh");
  // Positions 0 to 2 are "ab" with its end and 3 to 9 are "cdefgh" with the end of the text. So 2
  // still gives the first length, and 100 is taken as the last line.
  for (const auto& [nIndex, nLength] : {std::pair{0, 2}, {2, 2}, {3, 6}, {5, 6}, {9, 6}, {100, 6}})
    EXPECT_EQ(m_edit.LineLength(nIndex), nLength) << "at " << nIndex;
  m_edit.SetSel(1, 1);
  EXPECT_EQ(m_edit.LineLength(-1), 2);  // the caret's line
}

// The display lines as a walk of the laid-out paragraphs gives them: the first position of each.
std::vector<int> LineStartsOf(QTextEdit* pEdit) {
  QTextDocument* pDocument = pEdit->document();
  // Qt lays a document out lazily. Asking for the rectangle of the last block forces the layout of
  // everything before it, without which the line counts below could be out of date.
  pDocument->documentLayout()->blockBoundingRect(pDocument->lastBlock());
  std::vector<int> starts;
  for (QTextBlock block = pDocument->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* pLayout = block.layout();
    // A block with no laid-out lines still counts as one line that starts at the block itself.
    const int nLines = std::max(1, pLayout->lineCount());
    for (int i = 0; i < nLines; ++i)
      starts.push_back(block.position() +
                       (i < pLayout->lineCount() ? pLayout->lineAt(i).textStart() : 0));
  }
  return starts;
}

TEST_F(RichEditCtrlTest, LineNumbersFollowEveryChangeOfTheLayout) {
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i) + " ";
  QScrollBar* pBar = Edit()->verticalScrollBar();
  // Compares the control's line numbers with an independent walk of the layout. It is called after
  // each kind of change, so numbers the control remembers from an earlier layout show up as a
  // mismatch. A fatal failure leaves this lambda but not the test.
  auto check = [&](const char* szAfter) {
    SCOPED_TRACE(szAfter);
    const std::vector<int> starts = LineStartsOf(Edit());
    // Checked first and fatally, because the loops below use the size of the expected list as the
    // bound.
    ASSERT_EQ(m_edit.GetLineCount(), static_cast<int>(starts.size()));
    for (int i = 0; i < static_cast<int>(starts.size()); ++i) {
      ASSERT_EQ(m_edit.LineIndex(i), starts[i]) << "line " << i;
      ASSERT_EQ(m_edit.LineFromChar(starts[i]), i) << "line " << i;
    }
    // The first visible line, wherever the view is.
    for (int nValue : {0, pBar->maximum() / 3, pBar->maximum()}) {
      pBar->setValue(nValue);
      const int nLine = m_edit.GetFirstVisibleLine();
      ASSERT_GE(nLine, 0);
      ASSERT_LT(nLine, static_cast<int>(starts.size()));
      // The rectangle is in viewport coordinates, where 0 is the top edge. The first visible line
      // must reach below that edge, and the line before it must end at or above it.
      const QRect rect = Edit()->cursorRect([&] {
        QTextCursor at(Edit()->document());
        at.setPosition(starts[nLine]);
        return at;
      }());
      EXPECT_GT(rect.bottom(), 0) << "at " << nValue;  // shown, at least in part
      if (nLine > 0) {
        QTextCursor before(Edit()->document());
        before.setPosition(starts[nLine - 1]);
        EXPECT_LE(Edit()->cursorRect(before).bottom(), 0) << "at " << nValue;  // above the view
      }
    }
  };
  for (int i = 0; i < 20; ++i) {
    // The caret is behind the last insertion and a start of -1 leaves it there, so each round
    // appends.
    m_edit.SetSel(-1, -1);
    m_edit.ReplaceSel((words + "\r\nshort\r\n").c_str());
  }
  check("appending");
  m_edit.SetSel(5, 200);
  m_edit.Clear();
  check("a deletion inside");
  Edit()->resize(150, 240);
  // Lets the resize reach the layout, so that the text is wrapped to the new width before it is
  // compared.
  QCoreApplication::processEvents();
  check("narrowing");
  m_edit.SetSel(0, 0);
  m_edit.ReplaceSel((words + words).c_str());
  check("an insertion at the start");
  // The insertion at the start was made after the narrowing, so undo returns to the earlier text
  // at the new width.
  m_edit.Undo();
  check("undo");
  // Without wrapping every paragraph is one line, so the line count drops without any change to
  // the text.
  Edit()->setLineWrapMode(QTextEdit::NoWrap);
  QCoreApplication::processEvents();
  check("no wrapping");
}

TEST_F(RichEditCtrlTest, SelectionRules) {
  m_edit.ReplaceSel("0123456789");
  struct Case {
    long nStart, nEnd, nWantStart, nWantEnd;
  };
  // A reversed pair is put in order, an end of -1 means the end of the text, and positions past
  // the end are pulled back to 10.
  const Case cases[] = {
      {2, 5, 2, 5},   {5, 2, 2, 5},       {3, -1, 3, 10}, {3, 999, 3, 10},
      {0, -1, 0, 10}, {999, 999, 10, 10}, {4, 4, 4, 4},
  };
  for (const Case& c : cases) {
    m_edit.SetSel(c.nStart, c.nEnd);
    // Values that no selection can have, so an output that was never written is noticed.
    long nStart = -7, nEnd = -7;
    m_edit.GetSel(nStart, nEnd);
    EXPECT_EQ(nStart, c.nWantStart) << c.nStart << ", " << c.nEnd;
    EXPECT_EQ(nEnd, c.nWantEnd) << c.nStart << ", " << c.nEnd;
  }
  // A start of -1 drops the selection and leaves the caret where it was.
  m_edit.SetSel(2, 6);
  // The caret was at 6, the end of the selection. The 0 given as the end is ignored when the start
  // is -1.
  m_edit.SetSel(-1, 0);
  CHARRANGE cr{};
  m_edit.GetSel(cr);
  EXPECT_EQ(cr.cpMin, 6);
  EXPECT_EQ(cr.cpMax, 6);
}

TEST_F(RichEditCtrlTest, ReplaceSelAndClearWorkOnTheSelection) {
  m_edit.ReplaceSel("hello world");
  m_edit.SetSel(0, 5);
  m_edit.ReplaceSel("bye\r\nnow");
  EXPECT_EQ(m_edit.GetPlainText(), "bye\r\nnow world");
  long nStart = 0, nEnd = 0;
  m_edit.GetSel(nStart, nEnd);
  // 3 for "bye", 1 for the paragraph end and 3 for "now": the line break was given as two
  // characters but moves the caret by one position.
  EXPECT_EQ(nStart, 7);  // the caret after the new text
  EXPECT_EQ(nEnd, 7);
  m_edit.SetSel(7, 13);
  m_edit.Clear();
  EXPECT_EQ(m_edit.GetPlainText(), "bye\r\nnow");
}

TEST_F(RichEditCtrlTest, ReadOnlyRefusesTheUserAndKeepsNoUndo) {
  m_edit.ReplaceSel("text", TRUE);
  EXPECT_TRUE(m_edit.CanUndo());
  // Switching to read-only also throws away the undo history that the check above has just shown
  // to exist.
  ASSERT_TRUE(m_edit.SetReadOnly(TRUE));
  EXPECT_TRUE(m_edit.GetOptions() & ECO_READONLY);
  EXPECT_FALSE(m_edit.CanUndo());
  Edit()->setFocus();
  m_edit.SetSel(-1, -1);
  QTest::keyClicks(Edit(), "xyz");
  m_edit.SetSel(0, -1);
  m_edit.Clear();
  m_edit.SendMessage(WM_CUT);
  EXPECT_EQ(m_edit.GetPlainText(), "text");
  // The program still writes into a read-only display, and that builds no undo history.
  m_edit.SetSel(-1, -1);
  // Undo is asked for and still not recorded, because the mode takes precedence over the argument.
  m_edit.ReplaceSel(" more", TRUE);
  EXPECT_EQ(m_edit.GetPlainText(), "text more");
  EXPECT_FALSE(m_edit.CanUndo());
  // The option switches it back.
  EXPECT_FALSE(m_edit.SetOptions(ECOOP_XOR, ECO_READONLY) & ECO_READONLY);
  EXPECT_FALSE(Edit()->isReadOnly());
}

TEST_F(RichEditCtrlTest, UndoLimitZeroKeepsNoHistoryAlsoWhileWritable) {
  m_edit.ReplaceSel("text", TRUE);
  EXPECT_EQ(m_edit.SetUndoLimit(0), 0u);
  EXPECT_FALSE(m_edit.CanUndo()) << "the history went";
  m_edit.SetReadOnly(TRUE);
  m_edit.SetReadOnly(FALSE);
  m_edit.ReplaceSel(" more", TRUE);
  EXPECT_FALSE(m_edit.CanUndo());
  EXPECT_EQ(m_edit.SetUndoLimit(100), 100u);
  m_edit.ReplaceSel(" again", TRUE);
  ASSERT_TRUE(m_edit.CanUndo());
  m_edit.Undo();
  EXPECT_EQ(m_edit.GetPlainText(), "text more");
}

TEST_F(RichEditCtrlTest, UndoTakesBackAnEditUntilTheBufferIsEmptied) {
  m_edit.ReplaceSel("one", TRUE);
  m_edit.ReplaceSel(" two", TRUE);
  ASSERT_TRUE(m_edit.CanUndo());
  // Takes back only " two": the two replacements are separate steps.
  EXPECT_EQ(m_edit.SendMessage(WM_UNDO), TRUE);
  EXPECT_EQ(m_edit.GetPlainText(), "one");
  m_edit.EmptyUndoBuffer();
  EXPECT_FALSE(m_edit.CanUndo());
  // The result tells whether there was anything to undo, and the text stays as it was when there
  // was not.
  EXPECT_EQ(m_edit.SendMessage(WM_UNDO), FALSE);
  EXPECT_EQ(m_edit.GetPlainText(), "one");
  // Text put in without undo cannot be taken back either.
  m_edit.ReplaceSel(" three", FALSE);
  EXPECT_FALSE(m_edit.CanUndo());
}

TEST_F(RichEditCtrlTest, BackgroundColourAnswersWithThePreviousOne) {
  EXPECT_EQ(m_edit.SetBackgroundColor(FALSE, RGB(10, 20, 30)), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(Edit()->palette().color(QPalette::Base), QColor(10, 20, 30));
  EXPECT_EQ(m_edit.SetBackgroundColor(FALSE, RGB(1, 2, 3)), RGB(10, 20, 30));
  // TRUE selects the system colour, and the colour passed with it is not used. The next call
  // therefore reports the window colour as the previous one and not black.
  EXPECT_EQ(m_edit.SetBackgroundColor(TRUE, 0), RGB(1, 2, 3));
  EXPECT_EQ(m_edit.SetBackgroundColor(FALSE, RGB(4, 5, 6)), GetSysColor(COLOR_WINDOW));
}

TEST_F(RichEditCtrlTest, AutoVScrollOptionTogglesWithXorAndKeepsTheOthers) {
  // SetOptions answers with the options after the change, so most steps below check the result
  // directly.
  const UINT nStart = m_edit.GetOptions();
  ASSERT_TRUE(nStart & ECO_AUTOVSCROLL);
  const UINT nOff = m_edit.SetOptions(ECOOP_XOR, ECO_AUTOVSCROLL);
  EXPECT_EQ(nOff, nStart & ~ECO_AUTOVSCROLL);
  EXPECT_EQ(m_edit.SetOptions(ECOOP_XOR, ECO_AUTOVSCROLL), nStart);
  EXPECT_EQ(m_edit.SetOptions(ECOOP_OR, ECO_NOHIDESEL), nStart | ECO_NOHIDESEL);
  // AND keeps just the named flags, so ECO_NOHIDESEL from the step before is gone as well. SET
  // then replaces whatever is left.
  EXPECT_EQ(m_edit.SetOptions(ECOOP_AND, ECO_AUTOVSCROLL), ECO_AUTOVSCROLL);
  EXPECT_EQ(m_edit.SetOptions(ECOOP_SET, ECO_READONLY), ECO_READONLY);
  EXPECT_TRUE(Edit()->isReadOnly());
  // An unknown operation changes nothing and answers with the current options.
  EXPECT_EQ(m_edit.SetOptions(99, 0), ECO_READONLY);  // not an operation
}

// A read-only display of 200 lines, scrolled to the top. Each test starts from there and moves the
// bar itself.
class RichEditViewTest : public RichEditFixture {
 protected:
  void SetUp() override {
    RichEditFixture::SetUp();
    m_edit.SetReadOnly(TRUE);
    StreamIn(ManyLines(200), SF_TEXT);
    Bar()->setValue(0);
  }
  QScrollBar* Bar() { return Edit()->verticalScrollBar(); }
  void Append(const std::string& text) {
    // An empty selection at the very end, so the stream adds text and replaces none. The leading
    // \par gives the text a paragraph of its own, which makes the document taller each time.
    m_edit.SetSel(m_edit.GetTextLength(), -1);
    StreamIn("{\\rtf1 \\par " + text + "}", SF_RTF | SFF_SELECTION);
  }
};

TEST_F(RichEditViewTest, AppendingWithAutoScrollOffKeepsTheView) {
  // Turns the option off only because a new control has it on. XOR would turn it on otherwise.
  m_edit.SetOptions(ECOOP_XOR, ECO_AUTOVSCROLL);
  Bar()->setValue(Bar()->maximum() / 2);
  const int nBefore = Bar()->value();
  const int nMaxBefore = Bar()->maximum();
  for (int i = 0; i < 5; ++i) Append("appended " + std::to_string(i));
  // Shows that text really was added below, otherwise an unmoved view would prove nothing.
  EXPECT_GT(Bar()->maximum(), nMaxBefore);
  EXPECT_EQ(Bar()->value(), nBefore);
  // Even a view at the bottom stays put: the reader may be about to scroll up.
  Bar()->setValue(Bar()->maximum());
  const int nBottom = Bar()->value();
  Append("one more");
  EXPECT_EQ(Bar()->value(), nBottom);
  EXPECT_LT(Bar()->value(), Bar()->maximum());
}

TEST_F(RichEditViewTest, AppendingWithAutoScrollOnKeepsTheBottom) {
  // The option is left on, its initial state, and the view has to be at the bottom beforehand to
  // be kept there.
  Bar()->setValue(Bar()->maximum());
  const int nMaxBefore = Bar()->maximum();
  for (int i = 0; i < 5; ++i) Append("appended " + std::to_string(i));
  EXPECT_GT(Bar()->maximum(), nMaxBefore);
  EXPECT_EQ(Bar()->value(), Bar()->maximum());
}

// Text put into a control that has not shown yet is laid out once, when it shows, and the view
// then moves as the insertions would have moved it: to the end, from a view at the bottom.
// Meanwhile the bar is kept, so that a text that fills the view is not laid out at the whole
// width first and again beside the bar.
TEST_F(RichEditCtrlTest, AHiddenControlIsLaidOutWhenItShowsAndThenFollowsTheText) {
  CRichEditParent hidden;
  CRichEditCtrl edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 320, 240), &hidden, kEditId));
  QTextEdit* pEdit = edit.GetTextEdit();
  for (int i = 0; i < 20; ++i) {
    edit.SetSel(edit.GetTextLength(), -1);
    StreamIn(ManyLines(10), SF_TEXT | SFF_SELECTION, 4096, &edit);
  }
  EXPECT_EQ(pEdit->document()->lastBlock().previous().layout()->lineCount(), 0);
  hidden.Widget()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(hidden.Widget()));
  QScrollBar* pBar = pEdit->verticalScrollBar();
  EXPECT_GT(pBar->maximum(), 0);
  EXPECT_EQ(pBar->value(), pBar->maximum());
  EXPECT_EQ(pEdit->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_TRUE(pBar->isVisible());
  // Lines as a shown control has them: 200 of them, and the last ones in view.
  EXPECT_EQ(edit.GetLineCount(), 201);
  EXPECT_GT(edit.GetFirstVisibleLine(), 150);
}

// A short text in a control that was hidden leaves no bar once it shows.
TEST_F(RichEditCtrlTest, AShortTextPutInWhileHiddenShowsWithoutABar) {
  CRichEditParent hidden;
  CRichEditCtrl edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 320, 240), &hidden, kEditId));
  StreamIn("one line", SF_TEXT, 4096, &edit);
  hidden.Widget()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(hidden.Widget()));
  QCoreApplication::processEvents();
  EXPECT_FALSE(edit.GetTextEdit()->verticalScrollBar()->isVisible());
  EXPECT_EQ(edit.GetTextEdit()->verticalScrollBar()->maximum(), 0);
}

TEST_F(RichEditCtrlTest, TextRangeReadsPositionsWithParagraphEnds) {
  StreamIn("{\\rtf1 ab\\par cd}", SF_RTF);
  EXPECT_EQ(m_edit.GetTextRange(1, 4), "b\r\nc");
  EXPECT_EQ(m_edit.GetTextRange(2, 3), "\r\n");
  EXPECT_EQ(m_edit.GetTextRange(3, 100), "cd");
  EXPECT_EQ(m_edit.GetTextRange(-5, 1), "a");
  EXPECT_EQ(m_edit.GetTextRange(4, 2), "");
}

TEST_F(RichEditViewTest, ScrollInfoDescribesTheBar) {
  SCROLLINFO si{};
  ASSERT_TRUE(m_edit.GetScrollInfo(SB_VERT, &si));
  EXPECT_EQ(si.nMin, 0);
  // Windows counts nMax to the last unit shown, while Qt's maximum is the largest position. A
  // maximum of 900 with a page of 100 gives an nMax of 999, and 999 - 100 + 1 is 900 again.
  EXPECT_EQ(si.nMax - static_cast<int>(si.nPage) + 1, Bar()->maximum());
  EXPECT_EQ(static_cast<int>(si.nPage), Bar()->pageStep());
  EXPECT_EQ(si.nPos, 0);
  m_edit.SendMessage(WM_VSCROLL, SB_BOTTOM);
  ASSERT_TRUE(m_edit.GetScrollInfo(SB_VERT, &si));
  EXPECT_EQ(si.nPos, si.nMax - static_cast<int>(si.nPage) + 1);  // the largest position
  EXPECT_EQ(m_edit.GetScrollPos(SB_VERT), si.nPos);
  EXPECT_FALSE(m_edit.GetScrollInfo(SB_VERT, nullptr));
}

TEST_F(RichEditViewTest, ScrollRequestsScrollOnceEach) {
  // Steps and pages are read from the bar, because they depend on the font and the size of the
  // control.
  const int nStep = Bar()->singleStep();
  const int nPage = Bar()->pageStep();
  struct Case {
    UINT nCode;
    int nFrom;
    int nWant;
  };
  const int nMax = Bar()->maximum();
  const Case cases[] = {
      {SB_LINEDOWN, 100, 100 + nStep},
      {SB_LINEUP, 100, 100 - nStep},
      {SB_PAGEDOWN, 100, 100 + nPage},
      {SB_PAGEUP, 400, 400 - nPage},
      {SB_TOP, 300, 0},
      {SB_BOTTOM, 0, nMax},
      {SB_LINEUP, 0, 0},
      {SB_THUMBPOSITION, 0, 123},
  };
  for (const Case& c : cases) {
    Bar()->setValue(c.nFrom);
    // The thumb position travels in the high word of wParam, so a message can carry at most 65535.
    const UINT nPos = c.nCode == SB_THUMBPOSITION ? static_cast<UINT>(c.nWant) : 0;
    m_edit.SendMessage(WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(c.nCode), static_cast<WORD>(nPos)));
    EXPECT_EQ(Bar()->value(), c.nWant) << "code " << c.nCode;
  }
  // The bar's own buttons: the window layer reports them as WM_VSCROLL, and the view still moves
  // by one step only.
  Bar()->setValue(500);
  // If the report as WM_VSCROLL were carried out as a request again, the view would move twice.
  // The exact sums below rule that out.
  Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Bar()->value(), 500 + nStep);
  Bar()->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(Bar()->value(), 500 + nStep - nPage);
}

TEST_F(RichEditViewTest, FirstVisibleLineAndLineScroll) {
  EXPECT_EQ(m_edit.GetFirstVisibleLine(), 0);
  // The argument is relative to the current view: 10, then 10 - 4 = 6, and going back 100 stops at
  // the first line.
  ASSERT_TRUE(m_edit.LineScroll(10));
  EXPECT_EQ(m_edit.GetFirstVisibleLine(), 10);
  m_edit.LineScroll(-4);
  EXPECT_EQ(m_edit.GetFirstVisibleLine(), 6);
  m_edit.LineScroll(-100);
  EXPECT_EQ(m_edit.GetFirstVisibleLine(), 0);
}

TEST_F(RichEditCtrlTest, TheEventMaskChoosesWhatTheParentHears) {
  m_edit.ReplaceSel("quiet");
  m_edit.SetSel(0, 2);
  EXPECT_TRUE(m_parent.m_received.empty());
  EXPECT_EQ(m_edit.SetEventMask(ENM_CHANGE | ENM_SELCHANGE), ENM_NONE);
  EXPECT_EQ(m_edit.GetEventMask(), ENM_CHANGE | ENM_SELCHANGE);

  m_edit.SetSel(1, 3);
  ASSERT_EQ(m_parent.m_received.size(), 1u);
  EXPECT_EQ(m_parent.m_received[0].nCode, EN_SELCHANGE);
  const SELCHANGE sel = m_parent.m_received[0].Record<SELCHANGE>();
  EXPECT_EQ(sel.chrg.cpMin, 1);
  EXPECT_EQ(sel.chrg.cpMax, 3);
  EXPECT_EQ(sel.seltyp, SEL_TEXT | SEL_MULTICHAR);
  m_edit.SetSel(1, 3);  // the same selection again is no change
  EXPECT_EQ(m_parent.m_received.size(), 1u);

  // One change, however many steps it takes inside.
  m_parent.m_received.clear();
  StreamIn("{\\rtf1 a\\par b\\par c}", SF_RTF | SFF_SELECTION, 1);
  EXPECT_EQ(m_parent.Count(WM_COMMAND, EN_CHANGE_RICH), 1);

  m_edit.SetEventMask(ENM_NONE);
  m_parent.m_received.clear();
  m_edit.ReplaceSel("more");
  EXPECT_TRUE(m_parent.m_received.empty());
}

TEST_F(RichEditCtrlTest, ScrollingTellsTheParentWithEnVScroll) {
  m_edit.ReplaceSel(ManyLines(100).c_str());
  // Leaves room for a page down, since a view already at the bottom could not move. It comes
  // before the mask is set, so it is not reported.
  m_edit.SendMessage(WM_VSCROLL, SB_TOP);
  m_edit.SetEventMask(ENM_SCROLL);
  m_parent.m_received.clear();
  m_edit.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(m_parent.Codes(WM_COMMAND), std::vector<UINT>{EN_VSCROLL});
  m_edit.SetEventMask(ENM_CHANGE);
  m_edit.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  // The list was not cleared, so the count still includes the first scroll. It stays at 1 because
  // the new mask leaves ENM_SCROLL out.
  EXPECT_EQ(m_parent.Count(WM_COMMAND, EN_VSCROLL), 1);
}

TEST_F(RichEditCtrlTest, AParentMayDestroyTheControlWhileHearingOfAChange) {
  // On the heap, so that the parent's handler can delete it in the middle of a call. The handler
  // captures the pointer by reference and clears it, which stops a second deletion and shows the
  // test that the handler ran.
  auto* pCtrl = new CRichEditCtrl;
  ASSERT_TRUE(pCtrl->Create(WS_VISIBLE, CRect(0, 0, 50, 50), &m_parent, kEditId));
  pCtrl->SetEventMask(ENM_CHANGE | ENM_SELCHANGE | ENM_SCROLL);
  m_parent.m_onCommand = [&pCtrl](UINT nCode) {
    if (nCode != EN_CHANGE_RICH || pCtrl == nullptr) return;
    delete pCtrl;
    pCtrl = nullptr;
  };
  // The control is deleted while its own ReplaceSel is still running. After the notification
  // returns, the call must not touch its members again, and the pending selection and scroll
  // messages have to be dropped.
  pCtrl->ReplaceSel(ManyLines(40).c_str());  // a change, a new caret and a new view pending
  EXPECT_EQ(pCtrl, nullptr);
  // One message: the change itself and nothing after the deletion.
  EXPECT_EQ(m_parent.m_received.size(), 1u);
}

TEST_F(RichEditCtrlTest, TypingNotifiesTheParent) {
  m_edit.SetEventMask(ENM_CHANGE);
  Edit()->setFocus();
  QTest::keyClicks(Edit(), "ab");
  EXPECT_EQ(m_edit.GetPlainText(), "ab");
  // One notification for each key, because each typed character is a change of its own.
  EXPECT_EQ(m_parent.Count(WM_COMMAND, EN_CHANGE_RICH), 2);
}

}  // namespace
}  // namespace pvtest
