// Character and paragraph format records against the control's text.
#include "tests/platform/richedit/RichEditFixture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>
#include <string>

namespace pvtest {
namespace {

// Sets cbSize because a record of another size is not read, and zeroes all else, so a test fills
// in just the value fields it needs. dwEffects may hold bits that dwMask leaves out;
// ApplyingTouchesOnlyTheMaskedAttributes depends on that.
CHARFORMAT Record(DWORD dwMask, DWORD dwEffects = 0) {
  CHARFORMAT cf{};
  cf.cbSize = sizeof(cf);
  cf.dwMask = dwMask;
  cf.dwEffects = dwEffects;
  return cf;
}

class RichEditFormatTest : public RichEditFixture {
 protected:
  // The base SetUp has to run first, since it creates the control that ReplaceSel writes to. The
  // 11 characters put the words at 0..3, 4..7 and 8..11, the ranges the tests use.
  void SetUp() override {
    RichEditFixture::SetUp();
    m_edit.ReplaceSel("aaa bbb ccc");
  }
  // Leaves the selection at nStart..nEnd. The ASSERT returns from this helper only: a refused
  // format fails the test, but the lines after the call still run.
  void Apply(long nStart, long nEnd, CHARFORMAT cf) {
    m_edit.SetSel(nStart, nEnd);
    ASSERT_TRUE(m_edit.SetSelectionCharFormat(cf));
  }
  // Reads the Qt document directly, past the control's own conversion to a record.
  // QTextCursor::charFormat describes the character before the cursor, so character 0 is read from
  // position 1.
  QTextCharFormat QtFormatAt(int nPosition) {
    QTextCursor cursor(Edit()->document());
    cursor.setPosition(nPosition + 1);
    return cursor.charFormat();
  }
};

TEST_F(RichEditFormatTest, AMixedSelectionKeepsOnlyTheUniformBitsInTheMask) {
  CHARFORMAT bold = Record(CFM_BOLD | CFM_SIZE, CFE_BOLD);
  bold.yHeight = 280;
  Apply(4, 7, bold);
  // The range joins "aaa " in the default format with "bbb" in bold at 280 twips (14 points).
  // Weight and size differ within it and lose their mask bits; face, italic and colour are the
  // same throughout and keep theirs.
  const CHARFORMAT cf = CharFormatOf(0, 7);
  EXPECT_FALSE(cf.dwMask & CFM_BOLD);
  EXPECT_FALSE(cf.dwMask & CFM_SIZE);
  EXPECT_TRUE(cf.dwMask & CFM_FACE);
  EXPECT_TRUE(cf.dwMask & CFM_ITALIC);
  EXPECT_TRUE(cf.dwMask & CFM_COLOR);
  // Inside the bold part everything is uniform.
  const CHARFORMAT inside = CharFormatOf(4, 7);
  EXPECT_EQ(inside.dwMask, CFM_ALL);
  EXPECT_TRUE(inside.dwEffects & CFE_BOLD);
  EXPECT_EQ(inside.yHeight, 280);
  // A record of another size is not read.
  CHARFORMAT wrong{};
  wrong.cbSize = 40;
  m_edit.SetSel(0, 3);
  EXPECT_EQ(m_edit.GetSelectionCharFormat(wrong), 0u);
}

TEST_F(RichEditFormatTest, ApplyingTouchesOnlyTheMaskedAttributes) {
  CHARFORMAT first = Record(CFM_ITALIC | CFM_COLOR, CFE_ITALIC);
  first.crTextColor = RGB(200, 0, 0);
  // The whole text becomes italic and red first, so that the middle word has attributes to lose if
  // the second record reached further than its mask.
  Apply(0, 11, first);
  // Effects and colour outside the mask are ignored.
  CHARFORMAT second = Record(CFM_BOLD, CFE_BOLD | CFE_UNDERLINE | CFE_AUTOCOLOR);
  // Blue and 600 twips both differ from what the text has. If they matched it, the checks below
  // could not tell an ignored field from an applied one.
  second.crTextColor = RGB(0, 0, 255);
  second.yHeight = 600;
  Apply(4, 7, second);
  const CHARFORMAT cf = CharFormatOf(4, 7);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  EXPECT_TRUE(cf.dwEffects & CFE_ITALIC);
  EXPECT_FALSE(cf.dwEffects & CFE_UNDERLINE);
  EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);
  EXPECT_EQ(cf.crTextColor, RGB(200, 0, 0));
  EXPECT_NE(cf.yHeight, 600);
  EXPECT_FALSE(CharFormatOf(0, 3).dwEffects & CFE_BOLD);
}

TEST_F(RichEditFormatTest, AutoColourIsTheAbsenceOfAnExplicitColour) {
  EXPECT_TRUE(CharFormatOf(0, 3).dwEffects & CFE_AUTOCOLOR);
  CHARFORMAT colour = Record(CFM_COLOR);  // no effects: the automatic colour goes
  colour.crTextColor = RGB(1, 2, 3);
  Apply(0, 3, colour);
  CHARFORMAT cf = CharFormatOf(0, 3);
  EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);
  EXPECT_EQ(cf.crTextColor, RGB(1, 2, 3));
  EXPECT_EQ(QtFormatAt(0).foreground().color(), QColor(1, 2, 3));
  // Mixed explicit and automatic colour is no uniform colour.
  EXPECT_FALSE(CharFormatOf(0, 7).dwMask & CFM_COLOR);

  Apply(0, 3, Record(CFM_COLOR, CFE_AUTOCOLOR));
  cf = CharFormatOf(0, 3);
  EXPECT_TRUE(cf.dwEffects & CFE_AUTOCOLOR);
  // The record still carries a usable colour, the system's window text, although the text itself
  // has none. The next check shows that this colour was not written into the document as an
  // explicit one.
  EXPECT_EQ(cf.crTextColor, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(QtFormatAt(0).foreground().style(), Qt::NoBrush);
}

TEST_F(RichEditFormatTest, HeightsInTwipsComeBackAsTheyWereSet) {
  // There are 20 twips to a point, so 190, 210, 230 and 470 are 9.5, 10.5, 11.5 and 23.5 points. A
  // conversion through whole points would bring 190 back as 180 or 200.
  const LONG heights[] = {20, 180, 190, 200, 210, 230, 240, 470, 1000, 32760};
  for (LONG nHeight : heights) {
    CHARFORMAT cf = Record(CFM_SIZE);
    cf.yHeight = nHeight;
    Apply(0, 3, cf);
    EXPECT_EQ(CharFormatOf(0, 3).yHeight, nHeight);
  }
  // Nothing below one twip: the size stays.
  CHARFORMAT none = Record(CFM_SIZE);
  none.yHeight = 0;
  Apply(0, 3, none);
  none.yHeight = -200;
  Apply(0, 3, none);
  // 32760 is the last height of the loop. Apply asserts success, so the calls with 0 and -200 are
  // accepted and simply change nothing.
  EXPECT_EQ(CharFormatOf(0, 3).yHeight, 32760);
}

TEST_F(RichEditFormatTest, CharSetPitchAndOffsetRoundTrip) {
  CHARFORMAT cf = Record(CFM_FACE | CFM_CHARSET | CFM_OFFSET);
  std::strcpy(cf.szFaceName, "Noto Sans");
  cf.bCharSet = 134;
  cf.bPitchAndFamily = 0x22;
  // A negative offset lowers the text: 60 twips are 3 points below the baseline. The sign has to
  // survive the round trip.
  cf.yOffset = -60;
  Apply(0, 3, cf);
  const CHARFORMAT read = CharFormatOf(0, 3);
  EXPECT_STREQ(read.szFaceName, "Noto Sans");
  EXPECT_EQ(read.bCharSet, 134);
  EXPECT_EQ(read.bPitchAndFamily, 0x22);
  EXPECT_EQ(read.yOffset, -60);
  // Text that names no character set gets the default one, and differing ones are not uniform.
  EXPECT_EQ(CharFormatOf(4, 7).bCharSet, 1);
  EXPECT_FALSE(CharFormatOf(0, 7).dwMask & CFM_CHARSET);
}

TEST_F(RichEditFormatTest, FaceNamesAreCutAtACharacterBoundary) {
  // 11 CJK characters are 33 bytes: the record holds 31 and its terminator.
  const QString szLong =
      QStringLiteral("\u5fae\u8f6f\u96c5\u9ed1\u5b8b\u4f53\u9ed1\u4f53\u6977\u4f53\u4eff");
  // The long name is set through Qt because a record has no room for it; only reading it back goes
  // through the control.
  QTextCursor cursor(Edit()->document());
  cursor.setPosition(0);
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  QTextCharFormat format;
  format.setFontFamilies({szLong});
  cursor.mergeCharFormat(format);
  CHARFORMAT cf = CharFormatOf(0, 3);
  // Ten characters take 30 bytes. The eleventh needs three more and just one is free before the
  // terminator, so it is dropped whole instead of leaving a broken UTF-8 sequence in byte 31.
  EXPECT_EQ(std::strlen(cf.szFaceName), 30u);
  EXPECT_EQ(QString::fromUtf8(cf.szFaceName), szLong.left(10));

  // 10 of them and one letter are 31 bytes: the whole name fits and comes back.
  const std::string szFits = szLong.left(10).toStdString() + "X";
  CHARFORMAT fits = Record(CFM_FACE);
  // Copies 32 bytes, 30 of CJK text, the X and the terminator, which fill the field exactly.
  std::memcpy(fits.szFaceName, szFits.c_str(), szFits.size() + 1);
  Apply(4, 7, fits);
  EXPECT_EQ(std::string(CharFormatOf(4, 7).szFaceName), szFits);

  // A record whose name fills the field without a terminator is read no further than the field.
  CHARFORMAT full = Record(CFM_FACE);
  std::memset(full.szFaceName, 'F', sizeof(full.szFaceName));
  full.bCharSet = 0xEE;  // right after the field
  Apply(8, 11, full);
  const QTextCharFormat written = QtFormatAt(8);
  // The check goes through Qt, since a record read back could hold only 31 of the 32 letters. A
  // 33rd character here would have come from bCharSet, whose non-zero byte cannot pass for a
  // terminator.
  EXPECT_EQ(written.fontFamilies().toStringList().value(0), QString(32, u'F'));
}

TEST_F(RichEditFormatTest, AtTheCaretTheFormatIsWhatTypingGets) {
  m_edit.SetSel(11, 11);
  Apply(11, 11, Record(CFM_UNDERLINE, CFE_UNDERLINE));
  // CharFormatOf selects 11..11 again before it reads, so the format waiting at the caret must
  // survive a SetSel to the same place. The typed "!" then takes it.
  EXPECT_TRUE(CharFormatOf(11, 11).dwEffects & CFE_UNDERLINE);
  m_edit.SetSel(11, 11);
  m_edit.ReplaceSel("!");
  EXPECT_TRUE(CharFormatOf(11, 12).dwEffects & CFE_UNDERLINE);
  EXPECT_FALSE(CharFormatOf(0, 11).dwEffects & CFE_UNDERLINE);
  EXPECT_FALSE(CharFormatOf(0, 12).dwMask & CFM_UNDERLINE);
}

TEST_F(RichEditFormatTest, TheDefaultFormatIsWhatAnEmptyControlTypesIn) {
  m_edit.SetSel(0, -1);
  m_edit.Clear();
  CHARFORMAT cf = Record(CFM_FACE | CFM_SIZE | CFM_BOLD, CFE_BOLD);
  std::strcpy(cf.szFaceName, "Courier New");
  cf.yHeight = 360;
  ASSERT_TRUE(m_edit.SetDefaultCharFormat(cf));
  CHARFORMAT read = Record(0);
  m_edit.GetDefaultCharFormat(read);
  EXPECT_STREQ(read.szFaceName, "Courier New");
  EXPECT_EQ(read.yHeight, 360);
  EXPECT_TRUE(read.dwEffects & CFE_BOLD);
  m_edit.ReplaceSel("typed");
  const CHARFORMAT typed = CharFormatOf(0, 5);
  EXPECT_STREQ(typed.szFaceName, "Courier New");
  EXPECT_EQ(typed.yHeight, 360);
  EXPECT_TRUE(typed.dwEffects & CFE_BOLD);
}

TEST_F(RichEditFormatTest, ParagraphStartIndentAppliesToTheSelectedParagraphs) {
  m_edit.SetSel(-1, -1);
  m_edit.SetSel(11, 11);
  m_edit.ReplaceSel("\r\nsecond\r\nthird");
  PARAFORMAT pf{};
  pf.cbSize = sizeof(pf);
  pf.dwMask = PFM_STARTINDENT;
  pf.dxStartIndent = 720;
  m_edit.SetSel(2, 14);  // the first two paragraphs
  ASSERT_TRUE(m_edit.SetParaFormat(pf));

  PARAFORMAT read{};
  read.cbSize = sizeof(read);
  // The selection is still 2..14, so this reads back the two paragraphs just changed. Once the
  // third one, without an indent, is selected too, the start indent is no longer uniform and its
  // bit goes.
  EXPECT_TRUE(m_edit.GetParaFormat(read) & PFM_STARTINDENT);
  EXPECT_EQ(read.dxStartIndent, 720);
  EXPECT_EQ(read.dxOffset, 0);
  m_edit.SetSel(0, -1);
  EXPECT_FALSE(m_edit.GetParaFormat(read) & PFM_STARTINDENT);
  EXPECT_TRUE(read.dwMask & PFM_ALIGNMENT);

  // An offset indent adds to the start; later lines hang by the offset.
  pf.dwMask = PFM_STARTINDENT | PFM_OFFSETINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS;
  // With PFM_OFFSETINDENT the value is relative: the first paragraph already starts at 720, and
  // 360 more make the 1080 expected below.
  pf.dxStartIndent = 360;
  pf.dxOffset = 300;
  pf.wAlignment = PFA_CENTER;
  pf.cTabCount = 2;
  pf.rgxTabs[0] = 720;
  pf.rgxTabs[1] = 1440;
  m_edit.SetSel(0, 0);
  ASSERT_TRUE(m_edit.SetParaFormat(pf));
  // A caret lies in one paragraph, where nothing can differ, so right indent and numbering are
  // reported too although no call here set them.
  EXPECT_EQ(m_edit.GetParaFormat(read), PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET |
                                            PFM_ALIGNMENT | PFM_TABSTOPS | PFM_NUMBERING);
  EXPECT_EQ(read.dxStartIndent, 1080);
  EXPECT_EQ(read.dxOffset, 300);
  EXPECT_EQ(read.wAlignment, PFA_CENTER);
  ASSERT_EQ(read.cTabCount, 2);
  EXPECT_EQ(read.rgxTabs[1], 1440);
  // A tab count past the record is held to it.
  pf.dwMask = PFM_TABSTOPS;
  pf.cTabCount = 500;
  EXPECT_TRUE(m_edit.SetParaFormat(pf));
  m_edit.GetParaFormat(read);
  EXPECT_LE(read.cTabCount, kMaxTabStops);
}

}  // namespace
}  // namespace pvtest
