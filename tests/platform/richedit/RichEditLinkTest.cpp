// Automatic link detection and the link notifications of mouse events over links.
#include "tests/platform/richedit/RichEditFixture.h"

#include "platform/richedit/LinkDetection.h"

#include <QTextCursor>
#include <QTextDocument>

#include <string>
#include <utility>
#include <vector>

namespace pvtest {
namespace {

TEST(FindAddresses, FindsWebAndMailAddressesOnly) {
  struct Case {
    const char* szText;
    std::vector<std::string> addresses;
  };
  const Case cases[] = {
      {"see https://example.com/a?b=1. ok", {"https://example.com/a?b=1"}},
      {"HTTP://EXAMPLE.COM", {"HTTP://EXAMPLE.COM"}},
      {"mail mailto:bob@example.com, please", {"mailto:bob@example.com"}},
      {"(www.example.org)", {"www.example.org"}},
      {"ftp://files.example.net/x and http://a.b", {"ftp://files.example.net/x", "http://a.b"}},
      {"file:///etc/passwd", {}},
      {"plain words, http and www alone", {}},
      {"http:// nothing after", {}},
      {"www. www.", {}},
      {"nothttp://example.com", {}},
  };
  for (const Case& c : cases) {
    const QString szText = QString::fromUtf8(c.szText);
    std::vector<std::string> found;
    // Start and length count UTF-16 units of the QString, so the piece is cut out before it is
    // turned into UTF-8. Comparing whole vectors also checks the order and number of the
    // addresses.
    for (auto [nStart, nLength] : richedit::FindAddresses(szText))
      found.push_back(szText.mid(nStart, nLength).toStdString());
    EXPECT_EQ(found, c.addresses) << c.szText;
  }
}

class RichEditLinkTest : public RichEditFixture {
 protected:
  // Asks the Qt document for the anchor property of one character. The cursor goes behind the
  // character because charFormat looks back from the cursor.
  bool IsLink(long nPosition) {
    QTextCursor cursor(Edit()->document());
    cursor.setPosition(static_cast<int>(nPosition) + 1);
    return cursor.charFormat().isAnchor();
  }
  // The characters with the link effect, as ranges.
  std::vector<std::pair<long, long>> LinkRanges() {
    // Ranges are half open. A link character extends the last range if that range ends right where
    // it stands, else it starts a new one: characters 3 to 21 give {3, 22}. Two links with no
    // character between them would come out as one range.
    std::vector<std::pair<long, long>> ranges;
    const long nLength = m_edit.GetTextLength();
    for (long n = 0; n < nLength; ++n) {
      if (!IsLink(n)) continue;
      if (!ranges.empty() && ranges.back().second == n)
        ranges.back().second = n + 1;
      else
        ranges.emplace_back(n, n + 1);
    }
    return ranges;
  }
  // The middle of character nPosition, in the viewport.
  QPoint PointOf(long nPosition) {
    // Takes the caret's place before and after the character and averages the two, so a click
    // lands inside the glyph and not on an edge between neighbours. Both carets must be on the
    // same line for this to hold.
    QTextCursor cursor(Edit()->document());
    cursor.setPosition(static_cast<int>(nPosition));
    const QRect left = Edit()->cursorRect(cursor);
    cursor.setPosition(static_cast<int>(nPosition) + 1);
    const QRect right = Edit()->cursorRect(cursor);
    return QPoint((left.x() + right.x()) / 2, left.center().y());
  }
};

TEST_F(RichEditLinkTest, AddressesGetTheLinkEffectAsTheTextChanges) {
  ASSERT_TRUE(m_edit.SetAutoURLDetect(TRUE));
  m_edit.ReplaceSel("go https://example.com now");
  using Ranges = std::vector<std::pair<long, long>>;
  // "go " takes three characters and the address 19, which gives 3..22.
  EXPECT_EQ(LinkRanges(), (Ranges{{3, 22}}));
  CHARFORMAT cf = CharFormatOf(3, 22);
  EXPECT_TRUE(cf.dwMask & CFM_LINK);
  EXPECT_TRUE(cf.dwEffects & CFE_LINK);
  EXPECT_FALSE(CharFormatOf(0, 5).dwMask & CFM_LINK);  // partly a link
  QTextCursor cursor(Edit()->document());
  cursor.setPosition(4);
  EXPECT_EQ(cursor.charFormat().anchorHref(), QStringLiteral("https://example.com"));

  // A space typed into the address splits it; the part that is no address loses the link.
  m_edit.SetSel(15, 15);
  m_edit.ReplaceSel(" ");
  EXPECT_EQ(LinkRanges(), (Ranges{{3, 15}}));
  // Taking away the scheme ends the link.
  m_edit.SetSel(3, 11);
  m_edit.ReplaceSel("plain");
  EXPECT_TRUE(LinkRanges().empty());
  // A second paragraph is seen on its own, and "file:" is no link.
  m_edit.SetSel(-1, -1);
  m_edit.SetSel(m_edit.GetTextLength(), -1);
  m_edit.ReplaceSel("\r\nfile:///tmp/x mailto:me@example.org");
  ASSERT_EQ(LinkRanges().size(), 1u);
  // Giving the new address its link format must leave the user's selection alone: after the
  // insertion nothing is selected.
  EXPECT_EQ(m_edit.GetSelText(), "");
  m_edit.SetSel(LinkRanges()[0].first, LinkRanges()[0].second);
  EXPECT_EQ(m_edit.GetSelText(), "mailto:me@example.org");
}

TEST_F(RichEditLinkTest, TypedAddressesBecomeLinksAndUndoTakesBothBack) {
  m_edit.SetAutoURLDetect(TRUE);
  Edit()->setFocus();
  QTest::keyClicks(Edit(), "at www.example.org");
  using Ranges = std::vector<std::pair<long, long>>;
  EXPECT_EQ(LinkRanges(), (Ranges{{3, 18}}));
  QTest::keyClicks(Edit(), " x");
  EXPECT_EQ(LinkRanges(), (Ranges{{3, 18}}));  // what follows the space is no part of it
  // Drops the typing from the history, so the Undo below can take back only the insertion that
  // follows.
  m_edit.EmptyUndoBuffer();
  m_edit.SetSel(0, 0);
  m_edit.ReplaceSel("see http://a.example/ ", TRUE);
  // The inserted text is 22 characters long, so the old link moves from 3..18 to 25..40. The new
  // address has 17 characters and starts after "see ".
  EXPECT_EQ(LinkRanges(), (Ranges{{4, 21}, {25, 40}}));
  m_edit.Undo();
  EXPECT_EQ(m_edit.GetPlainText(), "at www.example.org x");
  EXPECT_EQ(LinkRanges(), (Ranges{{3, 18}}));
  // The links were undone with their text: nothing is left to redo them over.
  ASSERT_TRUE(Edit()->document()->isRedoAvailable());
  // A link format written as a new edit after the undo would have cleared Qt's redo history. Redo
  // has to bring back the text and both links together.
  Edit()->redo();
  EXPECT_EQ(LinkRanges(), (Ranges{{4, 21}, {25, 40}}));
}

TEST_F(RichEditLinkTest, LinksThatCameWithTheTextStayWhenDetectionGoesOff) {
  StreamIn(
      "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x.example\"}{\\fldrslt here}} and "
      "www.example.com}",
      SF_RTF);
  EXPECT_EQ(LinkRanges().size(), 1u);  // detection is off: only the field
  m_edit.SetAutoURLDetect(TRUE);
  // Turning detection on looks at the text already there, with no edit needed. Turning it off
  // again takes away the link it found and leaves the one from the field, "here" at 0..4.
  EXPECT_EQ(LinkRanges().size(), 2u);
  m_edit.SetAutoURLDetect(FALSE);
  using Ranges = std::vector<std::pair<long, long>>;
  EXPECT_EQ(LinkRanges(), (Ranges{{0, 4}}));
}

TEST_F(RichEditLinkTest, MouseEventsOverALinkSendEnLinkWithItsRange) {
  m_edit.SetAutoURLDetect(TRUE);
  m_edit.SetEventMask(ENM_LINK);
  m_edit.ReplaceSel("go https://example.com now");
  m_edit.SetSel(0, 1);

  QTest::mouseClick(Edit()->viewport(), Qt::LeftButton, {}, PointOf(1));  // "o" of "go"
  EXPECT_TRUE(m_parent.Links().empty());

  // The parent takes the button messages, so the click leaves the selection alone.
  m_parent.m_onNotify = [](const NMHDR* pHeader) -> LRESULT {
    const auto* pLink = reinterpret_cast<const ENLINK*>(pHeader);
    return pLink->msg == WM_LBUTTONDOWN || pLink->msg == WM_LBUTTONUP;
  };
  m_edit.SetSel(0, 1);
  m_parent.m_received.clear();
  QTest::mouseClick(Edit()->viewport(), Qt::LeftButton, {}, PointOf(8));
  std::vector<UINT> messages;
  for (const ENLINK& link : m_parent.Links()) {
    if (link.msg == WM_SETCURSOR || link.msg == WM_MOUSEMOVE) continue;
    messages.push_back(link.msg);
    EXPECT_EQ(link.chrg.cpMin, 3);
    EXPECT_EQ(link.chrg.cpMax, 22);
    EXPECT_EQ(link.nmhdr.idFrom, kEditId);
  }
  EXPECT_EQ(messages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  long nStart = 0, nEnd = 0;
  m_edit.GetSel(nStart, nEnd);
  EXPECT_EQ(nStart, 0);
  EXPECT_EQ(nEnd, 1);

  // Without ENM_LINK the parent hears nothing.
  m_edit.SetEventMask(ENM_NONE);
  m_parent.m_received.clear();
  QTest::mouseClick(Edit()->viewport(), Qt::LeftButton, {}, PointOf(8));
  EXPECT_TRUE(m_parent.Links().empty());
}

TEST_F(RichEditLinkTest, TheCursorIsAHandOverLinks) {
  m_edit.SetAutoURLDetect(TRUE);
  m_edit.ReplaceSel("go www.example.com now");
  QTest::mouseMove(Edit()->viewport(), PointOf(6));
  EXPECT_EQ(Edit()->viewport()->cursor().shape(), Qt::PointingHandCursor);
  // Character 20 is the "o" of "now", past the link's end at 18; the hand has to give way to the
  // text cursor again.
  QTest::mouseMove(Edit()->viewport(), PointOf(20));
  EXPECT_EQ(Edit()->viewport()->cursor().shape(), Qt::IBeamCursor);
}

}  // namespace
}  // namespace pvtest
