// The scroll lock of the display editor: reading further up than five scroll units above the
// bottom stops the view following appended text, coming back within them starts it again, each
// once; a resize only takes in the new range.
#include "tests/plugin/KWRichEditFixture.h"

#include <QScrollBar>
#include <QTextEdit>

#include <string>

namespace {

class KWRichEditScrollLockTest : public pvtest::KWRichEditTest {
 protected:
  void SetUp() override {
    KWRichEditTest::SetUp();
    std::string strLines;
    for (int i = 0; i < 300; ++i) strLines += "received line " + std::to_string(i) + "\n";
    m_host.SetText(strLines.c_str());
    Edit().SetScrollTracking(true);
    ASSERT_GT(Bottom(), 100);
  }

  QScrollBar* Bar() { return m_host.TextEdit()->verticalScrollBar(); }
  int Bottom() {
    SCROLLINFO si{};
    si.cbSize = sizeof(SCROLLINFO);
    si.fMask = SIF_ALL;
    Edit().GetScrollInfo(SB_VERT, &si, SIF_ALL);
    return si.nMax - static_cast<int>(si.nPage);
  }
  bool AutoScroll() { return (Edit().GetOptions() & ECO_AUTOVSCROLL) != 0; }
  // Moves the view without telling the editor (its event mask has no scroll notifications).
  void MoveView(int nPos) {
    Bar()->setValue(nPos);
    QApplication::processEvents();
    ASSERT_EQ(Edit().GetScrollPos(SB_VERT), nPos);
  }
  // The control's vertical-scroll notification, as its parent hands it back to it.
  void Notify() {
    m_host.Parent().SendMessage(
        WM_COMMAND, MAKEWPARAM(pvtest::CEditorHost<CDiscussRichEdit>::kEditId, EN_VSCROLL),
        reinterpret_cast<LPARAM>(Edit().GetSafeHwnd()));
  }
};

TEST_F(KWRichEditScrollLockTest, NotificationsFlipAutomaticScrollingOncePerZone) {
  ASSERT_TRUE(AutoScroll());
  const int nBottom = Bottom();
  const struct {
    int nAbove;  // scroll units above the bottom
    bool bAuto;
  } steps[] = {
      {0, true}, {5, true}, {6, false}, {6, false},   {40, false},
      {5, true}, {5, true}, {0, true},  {200, false}, {1, true},
  };
  for (const auto& s : steps) {
    MoveView(nBottom - s.nAbove);
    Notify();
    EXPECT_EQ(AutoScroll(), s.bAuto) << s.nAbove << " above the bottom";
  }
}

// The user's own scrolling counts from where the view was when the scroll began.
TEST_F(KWRichEditScrollLockTest, ScrollBarMessagesUseThePositionBeforeTheyScroll) {
  const int nBottom = Bottom();
  MoveView(nBottom);
  Notify();  // the editor learns the range
  MoveView(nBottom - 60);
  Edit().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
  EXPECT_FALSE(AutoScroll());
  Edit().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
  EXPECT_FALSE(AutoScroll());
  MoveView(nBottom - 3);
  Edit().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0));
  EXPECT_TRUE(AutoScroll());
}

TEST_F(KWRichEditScrollLockTest, ResizeNeverFlipsAutomaticScrolling) {
  MoveView(0);  // far above the bottom, automatic scrolling still on
  m_host.ParentWidget()->resize(300, 150);
  Edit().MoveWindow(0, 0, 300, 150);
  QApplication::processEvents();
  EXPECT_TRUE(AutoScroll());

  Notify();  // now the editor decides: off
  ASSERT_FALSE(AutoScroll());
  MoveView(Bottom());
  Edit().MoveWindow(0, 0, 390, 200);
  QApplication::processEvents();
  EXPECT_FALSE(AutoScroll());
}

TEST_F(KWRichEditScrollLockTest, WithoutTrackingNothingFlips) {
  Edit().SetScrollTracking(false);
  MoveView(0);
  Notify();
  Edit().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
  EXPECT_TRUE(AutoScroll());
}

// The real path: with scroll notifications on, the user's scrolling reaches the editor by
// itself, and text appended while reading further up leaves the view where it is.
TEST_F(KWRichEditScrollLockTest, ReadingFurtherUpKeepsTheViewWhileTextArrives) {
  Edit().SetEventMask(ENM_SCROLL);
  Bar()->setValue(Bottom() - 60);
  QApplication::processEvents();
  ASSERT_FALSE(AutoScroll());
  const int nReading = Edit().GetScrollPos(SB_VERT);

  const long nEnd = Edit().GetTextLength();
  Edit().SetSel(nEnd, nEnd);
  Edit().ReplaceSel("a new message\n");
  QApplication::processEvents();
  EXPECT_EQ(Edit().GetScrollPos(SB_VERT), nReading);
}

}  // namespace
